// How the Convert, Split Zip and Encryption Manager windows look: each is
// grabbed as it is shown (the pictures go to "shots" in the test's own
// folder for a person to look at) and sampled: at least its designed size,
// its labels drawn, its fields lighter than the window, and its group box's
// frame.
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/dialogs/LConvertDialog.h"
#include "app/dialogs/LEncryptionDialog.h"
#include "app/dialogs/LSplitZipDialog.h"
#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

// Runs the dialogs modally against small stored zips and samples pixels of the grabbed pictures.
// Each test queues its steps on a ScriptedModalResponder before calling Run, because Run does not
// return until the window is dismissed. A step receives the open window, passes it to Look for the
// shared checks, and must then send Cancel, which is why Run is expected to give false. SetUp
// supplies the source file and the archive that the tests start from.
class ArchiveDialogLooks : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        std::filesystem::create_directories(dir / "shots");
        MakeFolders(dir / "src");
        ASSERT_TRUE(WriteFile(dir / "src/a.txt", std::string(300000, 'a')));
        // Stored with -0, the zip stays above 300000 bytes; deflate would shrink a run of one
        // letter to a tiny file.
        ASSERT_EQ(RunTool({"zip", "-q", "-0", dir / "pack.zip", "a.txt"}, dir / "src").exitCode, 0);
        archive.reset(CreateArchiveForExtension(".zip", (dir / "pack.zip").c_str()));
        archive->SetArchivePath((dir / "pack.zip").c_str());
    }

    // The picture of the window, and what every one of them shows.
    QImage Look(LWindow& window, const char* name, int width, int height, std::int32_t label, std::int32_t field) {
        // The checks below use EXPECT, so one failure does not hide the others, and the caller
        // still gets the picture to sample further. The sizes are minimums: a larger window
        // passes.
        const QImage image = GrabDialog(window, dir / "shots" + "/" + name + ".png");
        QWidget* top = LWindowViewWidget(&window)->window();
        EXPECT_GE(top->width(), width) << name;
        EXPECT_GE(top->height(), height) << name;
        EXPECT_TRUE(HasDarkPixel(image, ControlRect(window, label))) << name << ": the label is not drawn";
        const QRect box = ControlRect(window, field);
        // Samples near the right end at mid-height, away from text that starts at the left.
        // QRect::right() is left + width - 1, so a field at x 100 and 200 wide is sampled at x
        // 293.
        const QColor inside(image.pixel(box.right() - 6, box.center().y()));
        // The bottom left corner stands for the bare window colour, so no control may cover that
        // point. The comparison below is strict: equal lightness fails.
        const QColor background(image.pixel(2, image.height() - 3));
        EXPECT_GT(inside.lightness(), background.lightness()) << name << ": the field does not stand out";
        const QRect ok = ControlRect(window, kLCommandOK);
        EXPECT_TRUE(HasDarkPixel(image, ok)) << name << ": the OK button has no caption";
        return image;
    }

    // Declared before the archive, so it is destroyed after it and the folder outlives the object
    // that refers to a file in it.
    ScopedTempDir dir;
    std::unique_ptr<LArchiveBase> archive;
};

TEST_F(ArchiveDialogLooks, ConvertDialog) {
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) {
        Look(window, "convert", 480, 125, kConvertPathLabelId, kConvertPathId);
        window.SendCommand(kLCommandCancel);
    });
    LConvertDialog dialog(*archive, (dir / "pack.zip").c_str(), ".7z", "");
    EXPECT_FALSE(dialog.Run(nullptr));
}

// The Convert dialog's "Password Required" window, shown when the archive's
// password is not known: its texts, the field beside "Password:", and
// Cancel going back to the Convert dialog.
TEST_F(ArchiveDialogLooks, ConvertPasswordPage) {
    // Reuses a.txt from SetUp; the encrypted zip then replaces the fixture's archive for this
    // test.
    ASSERT_EQ(RunTool({"zip", "-q", "-0", "-P", "abc", dir / "locked.zip", "a.txt"}, dir / "src").exitCode, 0);
    archive.reset(CreateArchiveForExtension(".zip", (dir / "locked.zip").c_str()));
    archive->SetArchivePath((dir / "locked.zip").c_str());
    ASSERT_EQ(archive->ReadContents((dir / "locked.zip").c_str(), nullptr), LArchiveResult::Done);
    archive->hasPassword = true;
    ScriptedModalResponder responder;
    std::string title, explanation, label;
    QRect labelRect, fieldRect;
    // The steps nest: OK opens the password window inside this SendCommand, the second step runs
    // there to its Cancel, and only then does this step go on to check that its own window
    // survived.
    responder.Then([&](LWindow& window) {
        window.SetControlText(kConvertPathId, (dir / "out.7z").c_str());
        window.SendCommand(kLCommandOK);
        EXPECT_FALSE(window.destroying) << "Cancel on the password keeps the Convert dialog";
        window.SendCommand(kLCommandCancel);
    });
    // Copies texts and positions into the test's locals, since the window is gone by the time Run
    // returns and they are compared.
    responder.Then([&](LWindow& window) {
        title = window.title.c_str();
        char text[kLShortStringSize] = {};
        window.GetControlText(101, text);
        explanation = text;
        window.GetControlText(103, text);
        label = text;
        labelRect = ControlRect(window, 103);
        fieldRect = ControlRect(window, 102);
        // The label sampled here is the explanation, 101; "Password:" is 103 and is checked by
        // text and position only.
        Look(window, "convert-password", 480, 149, 101, 102);
        window.SendCommand(kLCommandCancel);
    });
    LConvertDialog dialog(*archive, (dir / "locked.zip").c_str(), ".7z", "");
    EXPECT_FALSE(dialog.Run(nullptr));
    // Confirms that both queued steps ran, so the password window really appeared.
    EXPECT_TRUE(responder.ScriptDone());
    EXPECT_EQ(title, "Password Required");
    EXPECT_EQ(explanation,
              "This archive is protected by a password.  Please enter the password for this archive to complete this "
              "operation.");
    EXPECT_EQ(label, "Password:");
    EXPECT_LT(labelRect.right(), fieldRect.left());
    // The centres may differ by up to 4 pixels: 60 against 64 passes, 60 against 65 fails.
    EXPECT_LE(std::abs(labelRect.center().y() - fieldRect.center().y()), 4);
    EXPECT_FALSE(PathExists(dir / "out.7z"));
}

TEST_F(ArchiveDialogLooks, SplitZipDialog) {
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) {
        const QImage image = Look(window, "split", 560, 287, kSplitSizeLabelId, kSplitTargetFieldId);
        // A dark pixel shows only that something is drawn in the rectangle, not that the size is
        // right.
        EXPECT_TRUE(HasDarkPixel(image, ControlRect(window, kSplitArchiveSizeId))) << "the size is not shown";
        EXPECT_TRUE(HasDarkPixel(image, ControlRect(window, kSplitSizeListId))) << "the list shows no size";
        window.SendCommand(kLCommandCancel);
    });
    LSplitZipDialog dialog((dir / "pack.zip").c_str());
    EXPECT_FALSE(dialog.Run(nullptr));
}

TEST_F(ArchiveDialogLooks, EncryptionDialog) {
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) {
        const QImage image = Look(window, "encryption", 640, 355, kEncryptionNewLabelId, kEncryptionNewId);
        // The group box's frame runs along its left edge, below its title.
        const QRect group = ControlRect(window, kEncryptionGroupId);
        const QColor background(image.pixel(2, image.height() - 3));
        bool frame = false;
        // Scans six pixels inward at mid-height, since the line may not sit exactly on the edge:
        // with left at 20 it tries x 20 to 25. A pixel of any colour other than the background
        // counts, so a pale frame passes too.
        for (int x = group.left(); x < group.left() + 6 && !frame; ++x)
            frame = QColor(image.pixel(x, group.center().y())) != background;
        EXPECT_TRUE(frame) << "the group box has no frame";
        EXPECT_TRUE(HasDarkPixel(image, ControlRect(window, kEncryptionAddId))) << "the radio's text is not drawn";
        window.SendCommand(kLCommandCancel);
    });
    LEncryptionDialog dialog(*archive, false);
    EXPECT_FALSE(dialog.Run(nullptr));
}

}  // namespace
}  // namespace tessary::test
