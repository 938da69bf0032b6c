// The engines' long operations in the real progress window: a zip archive
// made by the zip tool extracted with the window up, and cancelled from it.
#include <QAbstractButton>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LModalDialog.h"

namespace tessary::test {
namespace {

// Extracts a real zip archive with the progress window up and checks the files written, or that a
// press on Cancel ends the work early. ExtractAll returns only when the operation is over, so
// Watch has to be called first: its timer fires while the window is up, notes the title and
// presses the button. The fixture installs the window runner for each test and removes it in
// TearDown, where no modal window may be left.
class ArchiveInProgressWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        LInstallProgressWindowRunner(true);
        ASSERT_EQ(RunTool({"mkdir", "-p", "tree"}, dir.path()).exitCode, 0);
        for (int i = 0; i < 40; ++i) {
            const std::string name = "tree/file-" + std::to_string(i) + ".bin";
            // 40 files of 200000 bytes make 8000000 bytes to extract, which gives the watcher time
            // to find the window. The index goes into Noise so that the files can be told apart.
            ASSERT_TRUE(WriteFile(dir / name, Noise(200000, static_cast<std::uint32_t>(i))));
        }
        ASSERT_EQ(RunTool({"zip", "-q", "-r", "-1", "./files.zip", "tree"}, dir.path()).exitCode, 0);
        archivePath = dir / "files.zip";
        archive.reset(CreateArchiveForExtension("zip", archivePath.c_str()));
        ASSERT_TRUE(archive && archive->ready && archive->SetArchivePath(archivePath.c_str()));
        ASSERT_EQ(RunTool({"mkdir", "out"}, dir.path()).exitCode, 0);
    }
    void TearDown() override {
        LInstallProgressWindowRunner(false);
        WindowTest::TearDown();
        EXPECT_EQ(TopModalWindow(), nullptr);
    }

    // Watches the modal windows while the operation runs: records the first
    // title seen and, when asked, presses its Cancel at once.
    void Watch(bool cancel) {
        watcher.setInterval(1);
        QObject::connect(&watcher, &QTimer::timeout, [this, cancel] {
            QWidget* window = TopModalWindow();
            if (!window) return;
            if (seenTitle.empty()) seenTitle = window->windowTitle().toStdString();
            // The timer keeps firing each millisecond, so a button that is missing or still
            // disabled is simply tried again at the next tick.
            if (QAbstractButton* button = FindButton(window, "Cancel"); cancel && button && button->isEnabled()) {
                button->click();
            }
        });
        watcher.start();
    }

    ScopedTempDir dir;
    std::string archivePath;
    std::unique_ptr<LArchiveBase> archive;
    QTimer watcher;
    std::string seenTitle;
    ScriptedAnswerer answerer;
};

TEST_F(ArchiveInProgressWindow, ExtractionRunsInTheWindowToTheEnd) {
    Watch(false);
    EXPECT_EQ(archive->ExtractAll(archivePath.c_str(), (dir / "out").c_str(), LExtractOptions()), LArchiveResult::Done);
    watcher.stop();
    EXPECT_EQ(seenTitle, "Extracting");
    // The first, a middle and the last file stand for all 40, compared byte for byte with their
    // sources.
    for (int i : {0, 17, 39}) {
        const std::string name = "tree/file-" + std::to_string(i) + ".bin";
        EXPECT_TRUE(ReadFile(dir / ("out/" + name)) == ReadFile(dir / name)) << name;
    }
}

TEST_F(ArchiveInProgressWindow, CancelInTheWindowStopsTheExtraction) {
    Watch(true);
    EXPECT_EQ(archive->ExtractAll(archivePath.c_str(), (dir / "out").c_str(), LExtractOptions()),
              LArchiveResult::Cancelled);
    watcher.stop();
    EXPECT_EQ(seenTitle, "Extracting");
    EXPECT_LT(FolderEntries(dir / "out/tree").size(), 40u) << "stopped before the end";
}

}  // namespace
}  // namespace tessary::test
