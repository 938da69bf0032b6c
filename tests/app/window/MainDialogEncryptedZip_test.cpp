// An encrypted zip (zip -P) and a zip of folders (zip -r) in the main window,
// used the ways a user does: every road that reads entries asks for the
// password, copying a folder row puts the folder on the clipboard, and what
// was copied can still be pasted after the archive was renamed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/ExtractOptionsDialog.h"
#include "app/dialogs/LZipPasswordDialog.h"
#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/DialogTestKit.h"
#include "ui/framework/LClipboard.h"

namespace tessary::test {
namespace {

class MainDialogEncryptedZipTest : public MainWindowFixture {
protected:
    std::string MakeLockedZip() {
        const std::string path = dir / "locked.zip";
        const ToolRun made = RunTool({"zip", "-qr", "-P", "secret", path, "docs", "top.txt"}, source);
        EXPECT_EQ(made.exitCode, 0) << made.errorOutput;
        return path;
    }
    void TypePassword(const std::string& text) {
        responder.Then([text](LWindow& dialog) {
            EXPECT_STREQ(dialog.title.c_str(), "Password Required");
            dialog.SetControlText(LZipPasswordDialog::kPasswordId, text.c_str());
            dialog.SendCommand(kLCommandOK);
        });
    }
    void CancelPassword() {
        responder.Then([](LWindow& dialog) {
            EXPECT_STREQ(dialog.title.c_str(), "Password Required");
            dialog.SendCommand(kLCommandCancel);
        });
    }
    void AnswerOptions(const std::string& folder) {
        MakeFolders(folder);
        responder.Then([folder](LWindow& dialog) {
            dialog.SetControlText(kExtractFolderField, folder.c_str());
            dialog.SendCommand(kLCommandOK);
        });
    }
    std::vector<std::string> ClipboardFiles() {
        LStringList paths(8);
        LClipboardGetFiles(&paths);
        std::vector<std::string> files;
        for (std::uint64_t i = 0; i < paths.count; ++i) files.emplace_back(paths[i]);
        return files;
    }
    static std::string Diff(const std::string& a, const std::string& b) {
        const ToolRun run = RunTool({"diff", "-r", a, b}, "/");
        return run.exitCode == 0 ? "" : run.output + run.errorOutput;
    }

    ScriptedModalResponder responder;
    ScriptedAnswerer answerer;
    UrlOpenRecorder opened;
};

// Each road that reads entries: what it runs (the dialogs it shows before the
// password come from `before`), and the file it leaves when it went through.
TEST_F(MainDialogEncryptedZipTest, EveryRoadAsksForThePasswordUntilRightAndCancelChangesNothing) {
    const std::string locked = MakeLockedZip();
    struct Road {
        std::string name;
        std::function<void()> before;  // dialogs answered ahead of the password
        std::function<void()> run;
        std::function<std::string()> made;  // the file the road leaves
        std::string from;                    // the source file it must equal
    };
    const std::string all = dir / "all", selected = dir / "selected";
    const std::vector<Road> roads = {
        {"extract all", [&] { AnswerOptions(all); }, [&] { window->OnCommand(3032, 0); },
         [&] { return all + "/locked/docs/sub/b.txt"; }, source + "/docs/sub/b.txt"},
        {"extract selected", [&] { AnswerOptions(selected); },
         [&] {
             SelectRows({"top.txt"});
             window->OnCommand(3033, 0);
         },
         [&] { return selected + "/locked/top.txt"; }, source + "/top.txt"},
        {"open item", [] {},
         [&] {
             SelectRows({"top.txt"});
             window->OnCommand(3072, 0);
         },
         [&] {
             for (auto it = opened.opened().rbegin(); it != opened.opened().rend(); ++it)
                 if (it->ends_with("/top.txt")) return *it;
             return std::string();
         },
         source + "/top.txt"},
        {"work folder", [] {}, [&] { window->ExtractToWorkFolder(); },
         [&] { return std::string(window->archive->workingFolder.c_str()) + "/docs/a.txt"; }, source + "/docs/a.txt"},
        {"copy", [] {},
         [&] {
             SelectRows({"top.txt"});
             window->OnCommand(3089, 0);
         },
         [&] {
             const std::vector<std::string> files = ClipboardFiles();
             return files.size() == 1 ? files[0] : std::string();
         },
         source + "/top.txt"},
        {"drag out", [] {},
         [&] {
             SelectRows({"top.txt"});
             window->ExtractForDrag(false);
         },
         [&] { return std::string(window->dragPath.c_str()); }, source + "/top.txt"},
    };
    auto exists = [](const std::string& path) {
        struct stat info = {};
        return !path.empty() && stat(path.c_str(), &info) == 0;
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        LClipboardSetFiles(LStringList(1));
        const std::size_t boxesBefore = answerer.boxes().size();
        const std::size_t dialogsBefore = responder.titles().size();
        Start();
        // Listing a zip needs no password: nobody is asked at the open.
        ASSERT_TRUE(Open(locked));
        EXPECT_EQ(responder.titles().size(), dialogsBefore);
        EXPECT_TRUE(window->archive->IsPasswordProtected(locked.c_str()));

        // Cancel: nothing read, nothing said, the archive still encrypted.
        road.before();
        CancelPassword();
        road.run();
        EXPECT_TRUE(responder.ScriptDone());
        EXPECT_FALSE(exists(road.made())) << road.made();
        EXPECT_EQ(answerer.boxes().size(), boxesBefore);
        EXPECT_TRUE(window->archive->HasPassword());

        // A wrong password is said so and asked again; the right one goes on.
        road.before();
        TypePassword("wrong");
        answerer.AnswerBox(1);
        TypePassword("secret");
        road.run();
        EXPECT_TRUE(responder.ScriptDone());
        ASSERT_EQ(answerer.boxes().size(), boxesBefore + 1);
        EXPECT_EQ(answerer.boxes().back().headline, "Incorrect Password");
        EXPECT_EQ(answerer.boxes().back().text, "The password entered is not valid for this archive.");
        ASSERT_TRUE(exists(road.made())) << road.made();
        EXPECT_EQ(ReadFile(road.made()), ReadFile(road.from));

        // Once known, the password is not asked again.
        RunTool({"rm", "-rf", all + "/locked", selected + "/locked"}, "/");
        const std::size_t asked = responder.titles().size();
        road.before();
        road.run();
        EXPECT_EQ(responder.titles().size(), asked + (road.name.starts_with("extract") ? 1u : 0u));
        EXPECT_EQ(answerer.boxes().size(), boxesBefore + 1);
        window.reset();
    }
}

// A folder row of an archive made by zip -r (which stores "docs/" as an entry
// of its own) copied, the archive renamed, and the copy pasted into another
// archive: unzip lists the folder's files there.
TEST_F(MainDialogEncryptedZipTest, AFolderRowIsCopiedWholeAndStillPastesAfterARename) {
    const std::string first = MakeArchive("first.zip");
    const ToolRun listed = RunTool({"unzip", "-l", first});
    ASSERT_NE(listed.output.find(" docs/\n"), std::string::npos) << listed.output;
    Start();
    ASSERT_TRUE(Open(first));
    SelectRows({"docs"});
    window->OnCommand(3089, 0);
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    const std::vector<std::string> files = ClipboardFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].ends_with("/docs")) << files[0];
    EXPECT_EQ(Diff(source + "/docs", files[0]), "");

    // Renamed in the tree, as F2 on the root does: the copy stays.
    ASSERT_TRUE(window->RenameTreeItem(Root(), "renamed"));
    ASSERT_TRUE(ReadFile(dir / "renamed.zip").size() > 0);
    EXPECT_EQ(Diff(source + "/docs", files[0]), "");

    // Pasted into a second archive.
    const std::string second = MakeArchive("second.zip", {"zeta.bin"});
    ASSERT_TRUE(Open(second));
    SettingsWriteStringCurrentUser("Settings", "DontShowAddSuccess", "1");
    window->OnCommand(3087, 0);
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].headline << ": " << answerer.boxes()[0].text;
    const ToolRun pasted = RunTool({"unzip", "-l", second});
    EXPECT_NE(pasted.output.find(" docs/a.txt\n"), std::string::npos) << pasted.output;
    EXPECT_NE(pasted.output.find(" docs/sub/b.txt\n"), std::string::npos) << pasted.output;
    EXPECT_EQ(RunTool({"unzip", "-tq", second}).exitCode, 0);
}

}  // namespace
}  // namespace tessary::test
