// The main window as the program shows it: set up once launching has
// finished, with its menu bar, status bar and placement, and ended by a quit.
#include <QImage>
#include <QTimer>
#include <QMenuBar>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/MainDialog.h"
#include "app/tasks/LProgressTask.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::WaitFor;

namespace {

// Returns a value of the main window's settings section as text. A name that was not stored gives
// the empty default, so a test can tell "nothing saved" with empty().
std::string Read(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kLMainWindowSection, name, "", value);
    return value;
}

// Stores a placement for the next start to find, so it has to run before Start(). Numbers go in as
// decimal text, and maximized is passed on as it stands, "0" in the quit test.
void WritePlacement(int x, int y, int width, int height, const char* maximized) {
    SettingsWriteStringCurrentUser(kLMainWindowSection, "X", std::to_string(x).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Y", std::to_string(y).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Width", std::to_string(width).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Height", std::to_string(height).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Maximized", maximized);
}

// Starts each test without a stored placement and with a quit handler that just counts, so a quit
// inside a test leaves the test process running. The window is not built until Start(), which
// gives a test time to write settings first.
class MainWindowSetUp : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Removes the whole section, or a placement saved by an earlier test would decide where
        // this window opens.
        SettingsDeleteKey(kSettingsCurrentUser, kLMainWindowSection);
        LSetApplicationQuitHandler([this] { ++quits; });
    }
    void TearDown() override {
        // The window goes while the quit handler and the Qt test environment are still there. The
        // handler captures this fixture, so it is taken out before the fixture ends.
        window.reset();
        LSetApplicationQuitHandler(nullptr);
        WindowTest::TearDown();
    }
    MainDialog& Start() {
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        return *window;
    }
    // Looks the top-level widget up again on each call. It can still be null early in the start,
    // which is why the waits test the pointer before isVisible().
    QWidget* Top() const { return LTopLevelOf(window.get()); }

    std::unique_ptr<MainDialog> window;
    int quits = 0;
};

}  // namespace

TEST_F(MainWindowSetUp, ShowsTitledWindowWithItsMenuBar) {
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    EXPECT_EQ(Top()->windowTitle().toStdString(), "Tessary");
    EXPECT_EQ(LMainWindow::Instance(), &main);
    std::vector<std::string> titles;
    for (int i = 0; i < LMainMenuBarMenuCount(); ++i) {
        char title[260];
        LMainMenuBarMenuTitle(i, title);
        titles.emplace_back(title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Tessary", "Window", "Help"}));
    Top()->grab().save("/tmp/i36shots/main-window.png");
}

TEST_F(MainWindowSetUp, QuitSavesPlacementAndEndsTheProgram) {
    WritePlacement(100, 50, 1200, 700, "0");
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    main.SendCommand(kLCommandQuit);
    // The count is checked with no wait: the quit handler has to run before SendCommand() returns,
    // and the placement must be stored by then too.
    EXPECT_EQ(quits, 1);
    // The five values must come back just as WritePlacement() stored them. A frame or menu bar
    // offset added on the way in or out would show here, for instance as a Y other than 50.
    EXPECT_EQ(Read("X"), "100");
    EXPECT_EQ(Read("Y"), "50");
    EXPECT_EQ(Read("Width"), "1200");
    EXPECT_EQ(Read("Height"), "700");
    EXPECT_EQ(Read("Maximized"), "0");
}

namespace {

// Shared by the test and the task: the test fills in target, the task fills in the rest. It must
// outlive DoModal(), since the task keeps a plain pointer to it.
struct Rewrite {
    std::string target;
    bool stopped = false;
    int chunks = 0;
};

// Rewrites the target chunk by chunk beside it, until asked to stop; a stop
// leaves the target as it was.
LTaskResult RewriteUntilStopped(LWaitable& progress, Rewrite* job) {
    LReplacementFile file;
    if (!file.Create(job->target.c_str())) return LTaskResult::Failed;
    const std::string chunk(4096, 'n');
    // The desktop asks the program to end while the work runs (the signal's
    // handler runs inside one of the dialog's passes).
    QTimer::singleShot(0, [] {
        LAppleEvent quit;
        quit.kind = LAppleEvent::Kind::Quit;
        quit.reason = LAppleEvent::QuitReason::LogOut;
        LMainWindow::Instance()->HandleAppleEvent(quit);
    });
    // The bound ends the loop even if no stop arrives: 100000 chunks of 4096 bytes are 409,600,000
    // bytes. In that case Commit() would run and the test's checks would fail.
    for (int step = 0; step < 100000; ++step) {
        // Asked before every write, so a stop costs at most the chunk in hand. Returning here
        // skips Commit(), the step that puts the new contents in the target's place.
        if (progress.IsSignalled()) {
            job->stopped = true;
            return LTaskResult::Cancelled;
        }
        // A short write counts as a failure just as -1 does, and again leaves without Commit().
        if (write(file.Descriptor(), chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
            return LTaskResult::Failed;
        }
        ++job->chunks;
    }
    return file.Commit() ? LTaskResult::Done : LTaskResult::Failed;
}

}  // namespace

TEST_F(MainWindowSetUp, AQuitDuringAProgressTaskStopsTheTaskFirstAndLeavesItsFileWhole) {
    tessary::test::ScopedTempDir folder;
    const std::string target = folder / "archive.zip";
    {
        std::FILE* file = std::fopen(target.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fputs("original contents", file);
        std::fclose(file);
    }
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));

    Rewrite job{target};
    LProgressTask<LTaskResult, Rewrite> task(RewriteUntilStopped, "Building archive ...");
    task.argument = &job;
    // Returns once the task is over, so job and task.result can be read straight after it. The
    // quit event arrives during this call.
    task.DoModal(main.view);
    EXPECT_TRUE(job.stopped) << "the task was asked to stop";
    EXPECT_EQ(task.result, LTaskResult::Cancelled);
    EXPECT_EQ(quits, 0) << "the program waits for the task";

    // The quit was put off, not dropped: the count was 0 right after the task and must reach 1
    // once events are handled again.
    ASSERT_TRUE(WaitFor([&] { return quits == 1; }));
    EXPECT_TRUE(main.quitBySystem);
    EXPECT_FALSE(Read("Width").empty()) << "the placement was saved";
    std::ifstream in(target);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "original contents");
    // Counts what is left in the folder: the archive alone gives 1, a replacement file left behind
    // would give 2.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1) << "no half-written file beside the archive";
}
