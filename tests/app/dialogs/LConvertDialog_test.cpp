// The Convert dialog: its titles and the checks of the path (as tables), and
// a conversion run through the window, checked with the peers.
#include "app/dialogs/LConvertDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"
#include "foundation/settings/Settings.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

// Checks the conversion dialog on two levels: its title and path functions called directly from
// tables, with no window, and whole conversions in which queued callbacks fill in the path and
// press OK. The window tests make a zip with the command line tool, read it into an archive
// object, run the dialog on that and let 7zz judge the 7z it wrote. Callbacks and box answers are
// queued before Run, in the order in which the windows and boxes come up.
class ConvertDialogTest : public WindowTest {};

TEST(ConvertChoices, TitlesAndPathChecks) {
    struct Title {
        const char* archive;
        bool split;
        const char* target;
        const char* title;
    };
    // A split archive gets the merge title. Otherwise the two extensions are compared without
    // regard to case, so ".ZIP" to ".zip" is a conversion to a standard zip, while differing ones
    // name the target without its dot, as ".rar" to ".tgz" gives "Convert to tgz file".
    for (const Title& t : {Title{".zip", true, ".zip", "Merge split zip to single zip file"},
                           Title{".ZIP", false, ".zip", "Convert to standard zip file"},
                           Title{".zip", false, ".7z", "Convert to 7z file"},
                           Title{".7z", false, ".zip", "Convert to zip file"},
                           Title{".rar", false, ".tgz", "Convert to tgz file"}}) {
        LShortString title;
        LConvertDialogTitle(title, t.archive, t.split, t.target);
        EXPECT_STREQ(title.c_str(), t.title);
    }

    ScopedTempDir dir;
    const std::string folder = dir.path();
    struct Path {
        std::string text;
        const char* message;  // null: accepted
        std::string fixed;
    };
    // A name without an extension gets ".zip", so "plain" becomes "plain.zip", while an accepted
    // extension keeps its case, as in "a.TGZ". The .lzh and .rar targets and a path that ends at
    // the folder are refused as files. A folder that does not exist and a bare "a.zip" with no
    // folder are refused as folders.
    const Path paths[] = {
        {folder + "/a.7z", nullptr, folder + "/a.7z"},
        {folder + "/a.TGZ", nullptr, folder + "/a.TGZ"},
        {folder + "/plain", nullptr, folder + "/plain.zip"},
        {folder + "/a.lzh", kConvertInvalidFileText, ""},
        {folder + "/a.rar", kConvertInvalidFileText, ""},
        {folder + "/", kConvertInvalidFileText, ""},
        {folder + "/missing/a.zip", "Invalid Folder", ""},
        {"a.zip", "Invalid Folder", ""},
    };
    for (const Path& p : paths) {
        LShortString target;
        const LConvertPathCheck check = LCheckConvertPath(p.text.c_str(), target);
        // EXPECT_STREQ takes two null pointers as equal, so the accepted rows, whose message is
        // null, need no branch of their own here.
        EXPECT_STREQ(check.message, p.message) << p.text;
        EXPECT_EQ(check.control, p.message ? kConvertPathId : 0) << p.text;
        if (p.message == nullptr) {
            EXPECT_EQ(std::string(target.c_str()), p.fixed);
        }
    }
}

// A zip converted to 7z through the dialog: the proposal, the title, a
// refused path, an existing target asked about, the progress tasks, and a
// 7z the peer tests fine holding the same files.
TEST_F(ConvertDialogTest, ConvertsAZipTo7z) {
    ScopedTempDir dir;
    MakeFolders(dir / "src/docs");
    ASSERT_TRUE(WriteFile(dir / "src/docs/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(dir / "src/b.txt", "beta\n"));
    // Run from inside src, so the entries are named "docs/a.txt" and "b.txt" with no leading
    // folder. The comparison of the two trees at the end relies on that.
    ASSERT_EQ(RunTool({"zip", "-q", "-r", dir / "pack.zip", "docs", "b.txt"}, dir / "src").exitCode, 0);
    // Puts a file where the dialog will write. It makes the overwrite question come up, and as it
    // is no 7z, the later peer test can pass only if it was really replaced.
    ASSERT_TRUE(WriteFile(dir / "pack.7z", "an older file"));
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(".zip", (dir / "pack.zip").c_str()));
    archive->SetArchivePath((dir / "pack.zip").c_str());
    ASSERT_EQ(archive->ReadContents((dir / "pack.zip").c_str(), nullptr), LArchiveResult::Done);
    // With "2" stored, the dialog asks before it replaces a file; the single box checked below
    // depends on it.
    SettingsWriteStringCurrentUser("Convert", "Overwrite", "2");

    BubbleRecorder bubbles;
    ScriptedAnswerer answers;
    answers.AnswerBox(1);  // "Overwrite"
    ScriptedModalResponder responder;
    ProgressTaskRecorder tasks;
    std::string proposal, title;
    // One callback presses OK twice in the same window. The first path is refused and leaves the
    // window open for the second, which starts the conversion.
    responder.Then([&](LWindow& window) {
        char text[kLShortStringSize] = {};
        window.GetControlText(kConvertPathId, text);
        proposal = text;
        title = window.title.c_str();
        window.SetControlText(kConvertPathId, (dir / "pack.lzh").c_str());
        window.SendCommand(kLCommandOK);
        window.SetControlText(kConvertPathId, (dir / "pack.7z").c_str());
        window.SendCommand(kLCommandOK);
    });
    LConvertDialog dialog(*archive, (dir / "pack.zip").c_str(), ".7z", "");
    ASSERT_TRUE(dialog.Run(nullptr));
    EXPECT_EQ(proposal, dir / "pack.7z");
    EXPECT_EQ(title, "Convert to 7z file");
    // Exactly one bubble is expected, for the refused .lzh path. The existing target is asked
    // about in a box, so it must not add a line here.
    EXPECT_EQ(bubbles.Lines(), std::vector<std::string>{std::string("104:") + kConvertInvalidFileText});
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].text, "The archive file \"" + (dir / "pack.7z") + "\" already exists. Do you wish to overwrite it?");
    // Only the last title is compared, which leaves room for other tasks before the adding.
    EXPECT_EQ(tasks.titles.back(), "Adding Files ...");
    EXPECT_EQ(std::string(dialog.ConvertedPath()), dir / "pack.7z");
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", dir / "pack.7z"}).exitCode, 0);
    // 7zz wants the output folder joined to its -o switch, so the two make one argument.
    ASSERT_EQ(RunTool({"7zz", "x", "-bso0", "-bsp0", "-o" + (dir / "out"), dir / "pack.7z"}).exitCode, 0);
    EXPECT_EQ(TreeContents(dir / "out"), TreeContents(dir / "src"));
    // The setting outlives this test, so it is moved off "2" for whatever runs next.
    SettingsWriteStringCurrentUser("Convert", "Overwrite", "3");
}

// An encrypted zip whose password is not known: "Password Required" until
// the archive takes one ("Incorrect Password" between), then a 7z that carries
// the password.
TEST_F(ConvertDialogTest, AsksForThePasswordAndCarriesIt) {
    ScopedTempDir dir;
    MakeFolders(dir / "src");
    ASSERT_TRUE(WriteFile(dir / "src/a.txt", "alpha\n"));
    // Encryption by the zip tool's -P covers the file data and not the names, which is why reading
    // the contents below succeeds with no password given.
    ASSERT_EQ(RunTool({"zip", "-q", "-P", "abc", dir / "locked.zip", "a.txt"}, dir / "src").exitCode, 0);
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(".zip", (dir / "locked.zip").c_str()));
    archive->SetArchivePath((dir / "locked.zip").c_str());
    ASSERT_EQ(archive->ReadContents((dir / "locked.zip").c_str(), nullptr), LArchiveResult::Done);
    // Marks the archive as protected by hand before the dialog is run on it.
    archive->hasPassword = true;
    ScriptedAnswerer answers;
    answers.AnswerBox(1);  // "Incorrect Password"
    ScriptedModalResponder responder;
    // The three callbacks belong to three windows in turn: the convert window, the password window
    // given a wrong entry, and the password window shown again after the "Incorrect Password" box.
    responder.Then([&](LWindow& window) {
        window.SetControlText(kConvertPathId, (dir / "locked.7z").c_str());
        window.SendCommand(kLCommandOK);
    });
    responder.Then([&](LWindow& window) {
        window.SetControlText(102, "wrong");
        window.SendCommand(kLCommandOK);
    });
    responder.Then([&](LWindow& window) {
        window.SetControlText(102, "abc");
        window.SendCommand(kLCommandOK);
    });
    // The last argument is already "abc", where the test above passes an empty one, yet the
    // password windows must still come up, as the titles below show.
    LConvertDialog dialog(*archive, (dir / "locked.zip").c_str(), ".7z", "abc");
    ASSERT_TRUE(dialog.Run(nullptr));
    EXPECT_EQ(responder.titles(),
              (std::vector<std::string>{"Convert to 7z file", "Password Required", "Password Required"}));
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Incorrect Password");
    EXPECT_EQ(answers.boxes()[0].text, "The password entered is not valid for this archive.");
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", "-pabc", dir / "locked.7z"}).exitCode, 0);
    // A plain 7z would pass the test with -pabc as well, because the password would go unused.
    // Failing with a wrong password is what proves the new archive is encrypted.
    EXPECT_NE(RunTool({"7zz", "t", "-bso0", "-bsp0", "-pwrong", dir / "locked.7z"}).exitCode, 0);
}

}  // namespace
}  // namespace tessary::test
