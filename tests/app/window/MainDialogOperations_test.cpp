// Routines the main window's commands share: the Open File hint after an
// extraction, Quick Zip (and one whose new archive cannot be set up), the
// folder chooser of Add Folder, the Convert pop-up and numbered parts chosen
// in the Open panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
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
            LWindowBubbleTip(window.get())->HideNow();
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
    std::string deep = dir.path();
    while (4090 - deep.size() > 250) deep += "/" + std::string(200, 'm');
    deep += "/" + std::string(4090 - deep.size() - 1, 'n');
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
        char name[kLShortStringSize] = {};
        LListViewGetCellText(window.get(), kMainFileList, row, kColumnName, name);
        rows.emplace_back(name);
    }
    EXPECT_NE(std::find(rows.begin(), rows.end(), "late.txt"), rows.end()) << ::testing::PrintToString(rows);
}

}  // namespace

// Quick Zip of the Pictures folder, answered each way: Cancel changes
// nothing; "Use Current Archive" adds the folder to the open archive; "Create
// New Archive" makes one in the folder under the first free name.
TEST_F(MainDialogOperationsTest, QuickZipTakesTheFolderWhereTheUserSays) {
    namespace fs = std::filesystem;
    const std::string pictures = dir / "pics";
    MakeFolders(pictures);
    ASSERT_TRUE(WriteFile(pictures + "/p1.txt", "one"));
    ASSERT_TRUE(WriteFile(pictures + "/p2.txt", "two"));
    LShortString config;
    ASSERT_TRUE(GetConfigFolder(config));
    const std::string userDirs = std::string(config.c_str()) + "/user-dirs.dirs";
    ASSERT_TRUE(WriteFile(userDirs, "XDG_PICTURES_DIR=\"" + pictures + "\"\n"));
    SettingsWriteStringCurrentUser("Settings", "ZelvoDontPrompt", "0");
    MainDialog& main = *window;
    const std::string archive = dir / "t.zip";
    ASSERT_TRUE(main.OpenArchive(archive.c_str(), false));
    auto entries = [](const std::string& zip) {
        const ToolRun run = RunTool({"unzip", "-Z1", zip}, "");
        EXPECT_EQ(run.exitCode, 0) << zip << ": " << run.errorOutput;
        return run.output;
    };
    ScriptedAnswerer answerer;

    // Cancel: the archive as it was, no new one.
    const std::string before = entries(archive);
    answerer.AnswerBox(2);
    main.SendCommand(3017);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Create New Archive?");
    EXPECT_EQ(answerer.boxes()[0].text,
              "Would you like to create a new archive for the MyPictures folder or add it to the current archive?");
    EXPECT_EQ(entries(archive), before);
    EXPECT_FALSE(fs::exists(pictures + "/MyPictures.zip"));

    // Use Current Archive: the folder goes into the open archive.
    answerer.AnswerBox(3);
    main.SendCommand(3017);
    EXPECT_NE(entries(archive).find("pics/p1.txt"), std::string::npos) << entries(archive);
    EXPECT_NE(entries(archive).find("docs/a.txt"), std::string::npos);
    EXPECT_EQ(RunTool({"unzip", "-tq", archive}, "").exitCode, 0);
    EXPECT_FALSE(fs::exists(pictures + "/MyPictures.zip"));

    // Create New Archive, twice: "MyPictures.zip", then "MyPictures (1).zip".
    for (const char* name : {"MyPictures.zip", "MyPictures (1).zip"}) {
        SCOPED_TRACE(name);
        answerer.AnswerBox(1);
        main.SendCommand(3017);
        const std::string made = pictures + "/" + name;
        ASSERT_TRUE(fs::exists(made));
        EXPECT_EQ(main.currentArchivePath.c_str(), made);
        EXPECT_EQ(RunTool({"unzip", "-tq", made}, "").exitCode, 0);
        const std::string listed = entries(made);
        EXPECT_NE(listed.find("p1.txt"), std::string::npos) << listed;
        EXPECT_NE(listed.find("p2.txt"), std::string::npos) << listed;
        // The archive never holds itself.
        EXPECT_EQ(listed.find(name), std::string::npos) << listed;
    }
    for (const AskedMessageBox& box : answerer.boxes()) EXPECT_EQ(box.headline, "Create New Archive?");
    fs::remove(userDirs);
}

// The Convert pop-up offers Zip for a split zip (to join it) and not for a
// plain one; the other types stay offered.
TEST_F(MainDialogOperationsTest, TheConvertPopUpOffersZipOnlyForASplitZip) {
    MakeFolders(dir / "big");
    std::string noise;
    for (unsigned i = 0; i < 300000; ++i) noise.push_back(static_cast<char>((i * 7919u + i / 13) % 251));
    ASSERT_TRUE(WriteFile(dir / "big/noise.bin", noise));
    ASSERT_EQ(RunTool({"zip", "-q", "-0", "-s", "100k", dir / "split.zip", "noise.bin"}, dir / "big").exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "split.z01"));
    std::vector<std::pair<std::int32_t, bool>> shown;
    LPopupMenuResponder previous = LSetPopupMenuResponder([&](const LPopupMenuRun& run) {
        shown.clear();
        for (const LPopupMenuLine& line : run.lines) {
            if (!line.separator) shown.emplace_back(line.command, line.enabled);
        }
        return 0;
    });
    ScriptedAnswerer answerer;
    answerer.AnswerBox(2);  // a split zip may ask to be joined first: not now
    const struct Case {
        const char* archive;
        bool zipOffered;
    } cases[] = {{"t.zip", false}, {"split.zip", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        ASSERT_TRUE(window->OpenArchive((dir / c.archive).c_str(), false));
        window->SendCommand(3124);
        const std::vector<std::pair<std::int32_t, bool>> expected = {
            {3119, c.zipOffered}, {3120, true}, {3121, true}, {3122, true}, {3123, true}};
        EXPECT_EQ(shown, expected);
    }
    LSetPopupMenuResponder(previous);
}

// A numbered part chosen in the Open panel: "name.003" opens "name" when it
// is there, else the set's first part "name.001".
TEST_F(MainDialogOperationsTest, ANumberedPartChosenInThePanelOpensItsSet) {
    namespace fs = std::filesystem;
    MakeFolders(dir / "whole");
    fs::copy_file(dir / "t.zip", dir / "whole/t.zip");
    ASSERT_TRUE(WriteFile(dir / "whole/t.zip.003", "a stray part"));
    MakeFolders(dir / "parts");
    ASSERT_TRUE(WriteFile(dir / "src/more.bin", std::string(4000, 'x')));
    ASSERT_EQ(RunTool({"7zz", "a", "-bd", "-v1k", "-mx0", dir / "parts/m.7z", "more.bin"}, dir / "src").exitCode, 0);
    ASSERT_TRUE(fs::exists(dir / "parts/m.7z.003"));
    const struct Case {
        std::string chosen, opened;
    } cases[] = {
        {dir / "whole/t.zip.003", dir / "whole/t.zip"},
        {dir / "parts/m.7z.003", dir / "parts/m.7z.001"},
    };
    ScriptedAnswerer answerer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ScriptedPanelRunner panels;
        panels.Choose({c.chosen});
        window->SendCommand(3001);
        ASSERT_EQ(panels.requests().size(), 1u);
        EXPECT_EQ(window->currentArchivePath.c_str(), c.opened);
        EXPECT_TRUE(window->IsArchiveLoaded());
    }
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].headline << ": " << answerer.boxes()[0].text;
}

}  // namespace tessary::test
