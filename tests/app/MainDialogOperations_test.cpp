// Routines the main window's commands share: the Open File hint after an
// extraction, a quick zip whose new archive cannot be set up, and the folder
// chooser of Add Folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainDialog.h"
#include "app/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

class MainDialogOperationsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        MakeFolders(dir / "src/docs");
        ASSERT_TRUE(WriteFile(dir / "src/docs/a.txt", "alpha"));
        ASSERT_TRUE(WriteFile(dir / "src/top.txt", "top"));
        ASSERT_EQ(RunTool({"zip", "-qr", dir / "t.zip", "docs", "top.txt"}, dir / "src").exitCode, 0);
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        ASSERT_TRUE(WaitFor([&] { return LTopLevelOf(window.get()) != nullptr; }));
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }
    std::string ShownTip() {
        LCocoaTooltipImpl* tip = LWindowBubbleTip(window.get())->ExistingTooltip();
        return tip != nullptr && tip->IsShown() ? tip->Text().toStdString() : "";
    }

    ScopedTempDir dir;
    std::unique_ptr<MainDialog> window;
};

// With its split-test variable on, a finished extraction points at Open File
// five times and then no more; with it off, never.
TEST_F(MainDialogOperationsTest, TheOpenFileHintFollowsAnExtractionFiveTimes) {
    MainDialog& main = *window;
    ASSERT_TRUE(main.OpenArchive((dir / "t.zip").c_str(), false));
    ASSERT_TRUE(WaitFor([&] {
        std::int32_t x = 0, y = 0;
        return main.toolBar != nullptr && main.toolBar->BubbleTipPoint(3072, &x, &y);
    }));
    SettingsWriteStringCurrentUser("Settings", "ShowExtractionSuccessful", "0");
    ScriptedAnswerer answerer;
    const std::string hint = "Select a file from the list and click here to Open it";
    for (const char* variant : {"TESSARYOpentbbubbleoff", "TESSARYOpentbbubbleon"}) {
        SettingsWriteStringCurrentUser("Software", "SVar", variant);
        SettingsDeleteValue(kSettingsCurrentUser, "Settings", "ShowBubbleOpenTB");
        const bool on = std::string(variant).ends_with("on");
        for (int time = 1; time <= 6; ++time) {
            LWindowBubbleTip(window.get())->Hide();
            main.ShowExtractionComplete(true, true, dir.path().c_str());
            EXPECT_EQ(ShownTip(), on && time <= 5 ? hint : "") << variant << " " << time;
        }
        EXPECT_EQ(SettingsReadInt("Settings", "ShowBubbleOpenTB", 0), on ? 5 : 0) << variant;
    }
    EXPECT_TRUE(answerer.boxes().empty());
}

// A quick zip whose new archive cannot be made says so and records
// "quickzip" as the last failure.
TEST_F(MainDialogOperationsTest, AQuickZipThatCannotBeSetUpIsRecordedAsTheLastFailure) {
    // A Music folder whose own path fits the program's limit while no
    // archive path inside it does.
    std::string deep = dir / std::string(120, 'm');
    deep += "/" + std::string(250 - deep.size(), 'n');
    MakeFolders(deep);
    LShortString config;
    ASSERT_TRUE(GetConfigFolder(config));
    ASSERT_TRUE(WriteFile(std::string(config.c_str()) + "/user-dirs.dirs", "XDG_MUSIC_DIR=\"" + deep + "\"\n"));
    SettingsWriteStringCurrentUser("Settings", "ZelvoDontPrompt", "1");
    SettingsWriteStringCurrentUser("Settings", "ZelvoCreateNew", "1");
    SettingsWriteStringCurrentUser("UsageStats", "LastFailed", "");
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);
    window->SendCommand(3016);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Error setting up the archive");
    char failed[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("UsageStats", "LastFailed", "", failed);
    EXPECT_STREQ(failed, "quickzip");
    std::filesystem::remove(std::string(config.c_str()) + "/user-dirs.dirs");
}

// Add Folder asks with its prompt; a cancelled chooser reads the archive
// again, so the views show what is on disk.
TEST_F(MainDialogOperationsTest, ACancelledFolderChooserReadsTheArchiveAgain) {
    MainDialog& main = *window;
    ASSERT_TRUE(main.OpenArchive((dir / "t.zip").c_str(), false));
    ASSERT_TRUE(WriteFile(dir / "src/late.txt", "late"));
    ASSERT_EQ(RunTool({"zip", "-q", dir / "t.zip", "late.txt"}, dir / "src").exitCode, 0);
    ScriptedPanelRunner panels;
    panels.Cancel();
    main.SendCommand(3006);
    ASSERT_EQ(panels.requests().size(), 1u);
    EXPECT_EQ(panels.requests()[0].title, "Add Folder");
    EXPECT_EQ(panels.requests()[0].prompt, "Select a folder to add to the current archive.");
    std::vector<std::string> rows;
    for (int row = 0; row < LListViewGetCount(window.get(), kMainFileList); ++row) {
        char name[260] = {};
        LListViewGetCellText(window.get(), kMainFileList, row, kColumnName, name);
        rows.emplace_back(name);
    }
    EXPECT_NE(std::find(rows.begin(), rows.end(), "late.txt"), rows.end()) << ::testing::PrintToString(rows);
}

}  // namespace
}  // namespace tessary::test
