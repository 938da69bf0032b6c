// The main window's convert, split, encryption and self-extracting commands
// as a user runs them from the window, on archives made by the tools; the
// results are checked with the peers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/dialogs/LConvertDialog.h"
#include "app/dialogs/LEncryptionDialog.h"
#include "app/dialogs/LSplitZipDialog.h"
#include "archive/LArchiveBase.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "ui/drawn/LTabbedToolBar.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

class MainDialogConvertTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        MakeFolders(dir / "src/docs");
        ASSERT_TRUE(WriteFile(dir / "src/docs/a.txt", "alpha\n"));
        ASSERT_TRUE(WriteFile(dir / "src/big.bin", Noise(150000)));
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        ASSERT_TRUE(WaitFor([&] { return LTopLevelOf(window.get()) != nullptr && LTopLevelOf(window.get())->isVisible(); }));
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }
    std::string Zip(const std::string& name, std::vector<std::string> options = {}) {
        std::vector<std::string> argv = {"zip", "-q", "-r", "-0"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {dir / name, "docs", "big.bin"});
        EXPECT_EQ(RunTool(argv, dir / "src").exitCode, 0);
        return dir / name;
    }

    ScopedTempDir dir;
    std::unique_ptr<MainDialog> window;
};

// The password tool deletes only an empty archive the window made itself;
// the file of an archive whose listing never came is kept.
TEST_F(MainDialogConvertTest, OnlyAnEmptyNewArchiveIsDeleted) {
    MainDialog& main = *window;
    const std::string kept = Zip("kept.zip");
    const std::string before = ReadFile(kept);
    ASSERT_TRUE(main.LoadArchiveFile(kept.c_str(), false));  // no listing: no items
    ASSERT_EQ(main.archive->items, nullptr);
    main.archive->isEmpty = true;
    main.SendCommand(3021);
    EXPECT_EQ(ReadFile(kept), before);

    const std::string fresh = dir / "New.zip";
    ASSERT_TRUE(WriteFile(fresh, std::string("PK\5\6", 4) + std::string(18, '\0')));
    ASSERT_TRUE(main.LoadArchiveFile(fresh.c_str(), false));
    main.archive->isEmpty = true;
    main.SendCommand(3021);
    EXPECT_FALSE(PathExists(fresh));
}

TEST_F(MainDialogConvertTest, SelfExtractingArchivesSayTheyCannotBeMade) {
    MainDialog& main = *window;
    const std::string path = Zip("a.zip");
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    answers.AnswerBox(1);
    ASSERT_TRUE(main.LoadArchiveFile(path.c_str(), false));
    main.SendCommand(3091);  // nothing listed
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    main.SendCommand(3092);
    ASSERT_EQ(answers.boxes().size(), 2u);
    EXPECT_EQ(answers.boxes()[0].headline, "Empty Archive.");
    EXPECT_EQ(answers.boxes()[1].text, "The component \"zipextractingstub\" is not available on this system.");
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"a.zip", "src"}));
}

// Encrypting a split zip: joined, encrypted, and cut again into parts of the
// size it had; the window shows the set again.
TEST_F(MainDialogConvertTest, EncryptingASplitZipKeepsItsParts) {
    MainDialog& main = *window;
    const std::string path = Zip("set.zip", {"-s", "64k"});
    ASSERT_TRUE(PathExists(dir / "set.z02"));
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    ASSERT_TRUE(main.archive->multiVolume);
    ScriptedAnswerer answers;
    answers.AnswerBox(1);  // "Encryption Added"
    answers.AnswerBox(1);  // the notice of the set opened again
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& dialog) {
        dialog.SetControlText(kEncryptionNewId, "pw");
        dialog.SetControlText(kEncryptionRetypeId, "pw");
        dialog.SendCommand(kLCommandOK);
    });
    main.SendCommand(3021);
    EXPECT_TRUE(responder.ScriptDone());
    ASSERT_EQ(answers.boxes().size(), 2u);
    EXPECT_EQ(answers.boxes()[0].headline, "Encryption Added");
    EXPECT_EQ(answers.boxes()[1].headline, "Splitzip Archive");
    EXPECT_EQ(ReadFile(dir / "set.z01").size(), 65536u);
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", "-ppw", path}).exitCode, 0);
    EXPECT_NE(RunTool({"7zz", "t", "-bso0", "-bsp0", "-pwrong", path}).exitCode, 0);
    EXPECT_EQ(std::string(main.currentArchivePath.c_str()), path);
}

// Splitting and converting from the window open the new file in it; the
// extract hint's count reads the same afterwards.
TEST_F(MainDialogConvertTest, SplitAndConvertOpenTheirResult) {
    MainDialog& main = *window;
    const std::string path = Zip("pack.zip");
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    SettingsWriteStringCurrentUser("Settings", "ExtractFilesBubbleCount", "2");
    ScriptedAnswerer answers;
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& dialog) {
        LPullDownListSelect(&dialog, kSplitSizeListId, kSplitCustomIndex);
        dialog.SendCommand(kSplitSizeListId);
        dialog.SetControlText(kSplitCustomFieldId, "0");
        dialog.SendCommand(kLCommandOK);  // refused: no size
        dialog.SetControlText(kSplitCustomFieldId, "");
        dialog.SendCommand(kLCommandCancel);
    });
    main.SendCommand(3022);
    EXPECT_EQ(std::string(main.currentArchivePath.c_str()), path);

    responder.Then([&](LWindow& dialog) { dialog.SendCommand(kLCommandOK); });
    main.SendCommand(3105);
    EXPECT_TRUE(responder.ScriptDone());
    EXPECT_EQ(std::string(main.currentArchivePath.c_str()), dir / "pack.7z");
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", dir / "pack.7z"}).exitCode, 0);
    char count[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "ExtractFilesBubbleCount", "", count);
    EXPECT_STREQ(count, "2");
}

// A zip with a password converted to 7z: the new archive has the password,
// and the window opens it with that password without asking again.
TEST_F(MainDialogConvertTest, AConversionWithAPasswordOpensWithoutAskingAgain) {
    MainDialog& main = *window;
    const std::string path = Zip("locked.zip", {"-P", "abc"});
    ScriptedAnswerer answers;
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& dialog) {  // asked once, when the zip opens
        dialog.SetControlText(102, "abc");
        dialog.SendCommand(kLCommandOK);
    });
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    responder.Then([&](LWindow& dialog) { dialog.SendCommand(kLCommandOK); });
    // The opening of the new archive shows no Extract hint and counts none.
    SettingsWriteStringCurrentUser("Settings", "ExtractFilesBubbleCount", "3");
    main.SendCommand(3105);
    char bubbles[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "ExtractFilesBubbleCount", "", bubbles);
    EXPECT_STREQ(bubbles, "3");
    EXPECT_EQ(responder.titles(), (std::vector<std::string>{"Password Required", "Convert to 7z file"}));
    EXPECT_TRUE(answers.boxes().empty());
    EXPECT_EQ(std::string(main.currentArchivePath.c_str()), dir / "locked.7z");
    ASSERT_NE(main.archive, nullptr);
    EXPECT_STREQ(main.archive->password.c_str(), "abc");
    EXPECT_TRUE(main.archive->hasPassword);
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", "-pabc", dir / "locked.7z"}).exitCode, 0);
}

// The start screen's Encrypt, Split and Convert tiles: the archive the user
// picks in the panel opens, and the tile's tool goes on with it.
TEST_F(MainDialogConvertTest, TheStartScreenTilesOpenThePickedArchiveAndGoOnWithTheirTool) {
    MainDialog& main = *window;
    ScriptedPanelRunner panels;
    ScriptedAnswerer answers;
    ScriptedModalResponder responder;

    // Encrypt: the password given in the Encryption Manager protects the
    // picked archive.
    const std::string plain = Zip("plain.zip");
    panels.Choose({plain});
    responder.Then([&](LWindow& dialog) {
        dialog.SetControlText(kEncryptionNewId, "pw");
        dialog.SetControlText(kEncryptionRetypeId, "pw");
        dialog.SendCommand(kLCommandOK);
    });
    answers.AnswerBox(1);  // "Encryption Added"
    main.SendCommand(3152);
    EXPECT_TRUE(responder.ScriptDone());
    EXPECT_EQ(std::string(main.currentArchivePath.c_str()), plain);
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", "-ppw", plain}).exitCode, 0);
    EXPECT_NE(RunTool({"7zz", "t", "-bso0", "-bsp0", "-pwrong", plain}).exitCode, 0);

    // Split: parts of one megabyte, and the window shows the new set.
    ASSERT_TRUE(WriteFile(dir / "src/large.bin", Noise(3 << 20)));
    const std::string large = dir / "large.zip";
    ASSERT_EQ(RunTool({"zip", "-q", "-0", large, "large.bin"}, dir / "src").exitCode, 0);
    panels.Choose({large});
    responder.Then([&](LWindow& dialog) {
        LPullDownListSelect(&dialog, kSplitSizeListId, kSplitCustomIndex);
        dialog.SendCommand(kSplitSizeListId);
        dialog.SetControlText(kSplitCustomFieldId, "1");
        dialog.SendCommand(kLCommandOK);
    });
    answers.AnswerBox(1);  // the notice of the set opened
    main.SendCommand(3159);
    EXPECT_TRUE(responder.ScriptDone());
    const std::string set = main.currentArchivePath.c_str();
    EXPECT_NE(set, large);
    EXPECT_TRUE(main.archive->multiVolume);
    EXPECT_EQ(ReadFile(set.substr(0, set.size() - 4) + ".z01").size(), 1u << 20);
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", set}).exitCode, 0);
    EXPECT_EQ(ReadFile(large).size() > (3u << 20), true) << "the picked archive stays";

    // Convert: the picked archive opens on the Tools tab, whose Convert
    // button the bubble points at.
    const std::string other = Zip("other.zip");
    panels.Choose({other});
    main.SendCommand(3151);
    EXPECT_EQ(std::string(main.currentArchivePath.c_str()), other);
    ASSERT_NE(main.toolBar, nullptr);
    EXPECT_EQ(main.toolBar->GetActiveTab(), 2);
    EXPECT_TRUE(panels.ScriptDone());
    for (const LFilePanelRequest& request : panels.requests()) EXPECT_EQ(request.title, "Select Archive");
    ASSERT_EQ(answers.boxes().size(), 2u);
    EXPECT_EQ(answers.boxes()[0].headline, "Encryption Added");
}

}  // namespace
}  // namespace tessary::test
