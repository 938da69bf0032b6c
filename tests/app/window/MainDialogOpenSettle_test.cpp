// What the window shows once an archive is open, whichever way it came: the
// Extract-To field, the folder new archives are offered in, the extract
// bubble of the first opens, the usage counts; the notice of a created
// archive going with that archive; the status line of a new one; the tool
// bar's tabs, which only show their buttons.
#include "app/window/MainDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/qt/LQtViews.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/drawn/LTabbedToolBar.h"

namespace tessary::test {
namespace {

namespace fs = std::filesystem;

std::string Setting(const char* section, const char* key) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, key, "", value);
    return value;
}

class MainDialogOpenSettleTest : public MainWindowFixture {
protected:
    std::string Field() {
        char text[kLShortStringSize] = {};
        window->GetControlText(kMainExtractToField, text);
        return text;
    }
    std::string StatusDetails() { return window->parts[1].text; }
    ScriptedAnswerer answerer;
};

TEST_F(MainDialogOpenSettleTest, TheExtractToFieldFollowsTheArchiveOrTheUsersOwnFolder) {
    const std::string a = dir / "A", b = dir / "B", own = dir / "own";
    fs::create_directories(a);
    fs::create_directories(b);
    fs::create_directories(own);
    fs::copy_file(MakeArchive("t.zip"), a + "/t.zip");
    fs::copy_file(MakeArchive("s.zip", {"top.txt"}), b + "/s.zip");
    const struct Case {
        const char* separate;
        const char* sameFolder;
        const char* ownFolder;
        bool fieldIsOwn;
        bool offeredBeside;  // "DefaultSavePath" becomes the archive's folder
    } cases[] = {
        {"", "", "", false, true},
        {"0", "1", "own", false, true},
        {"1", "0", "own", true, false},
        {"1", "1", "own", false, false},
        {"1", "0", "", false, false},
    };
    Start();
    for (bool throughPanel : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(throughPanel ? "panel " : "start ") + c.separate + "/" + c.sameFolder + "/" +
                         c.ownFolder);
            ASSERT_TRUE(Open(a + "/t.zip"));
            SettingsWriteStringCurrentUser("Extract", "Separate", c.separate);
            SettingsWriteStringCurrentUser("Settings", "ExtractSameFolder", c.sameFolder);
            SettingsWriteStringCurrentUser("Extract", "DefExtractFolder", c.ownFolder[0] != 0 ? own.c_str() : "");
            SettingsWriteStringCurrentUser("Settings", "DefaultSavePath", "/nowhere");
            if (throughPanel) {
                ScriptedPanelRunner panels;
                panels.Choose({b + "/s.zip"});
                window->OnCommand(3001, 0);
                EXPECT_EQ(panels.requests().at(0).title, "Select Archive");
                EXPECT_EQ(Setting("Settings", "LoadFromFolder"), b);
            } else {
                ASSERT_TRUE(window->OpenArchiveAtStartup((b + "/s.zip").c_str()));
            }
            EXPECT_EQ(window->currentArchivePath.c_str(), b + "/s.zip");
            EXPECT_EQ(Field(), c.fieldIsOwn ? own : b);
            EXPECT_EQ(Setting("Settings", "DefaultSavePath"), c.offeredBeside ? b : "/nowhere");
        }
    }
    // The large Extract button then extracts beside s.zip; A stays as it was.
    SettingsWriteStringCurrentUser("Extract", "Separate", "");
    ScriptedPanelRunner panels;
    panels.Choose({b + "/s.zip"});
    window->OnCommand(3001, 0);
    answerer.AnswerBox(1);  // "Extraction Successful"
    window->OnCommand(3153, 0);
    EXPECT_TRUE(fs::exists(b + "/s/top.txt") || fs::exists(b + "/top.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(a), fs::directory_iterator()), 1);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Extraction Successful");
}

TEST_F(MainDialogOpenSettleTest, TheExtractBubbleShowsOnTheFirstEightOpensAndOpensAreCounted) {
    const std::string path = MakeArchive("t.zip");
    std::vector<std::string> bubbles;
    const LControlBubbleShower previous = LSetControlBubbleShower(
        [&](LWindow*, std::int32_t id, const char* text) { bubbles.push_back(std::to_string(id) + ":" + text); });
    Start();
    SettingsWriteStringCurrentUser("Settings", "ExtractFilesBubbleCount", "6");
    const int opened = SettingsReadInt("UsageStats", "op.zip", 0);
    for (int open = 0; open < 3; ++open) ASSERT_TRUE(window->OpenArchiveAtStartup(path.c_str()));
    EXPECT_EQ(bubbles, (std::vector<std::string>{"3140:Use the Extract button to unzip your files from this archive.",
                                                 "3140:Use the Extract button to unzip your files from this archive."}));
    EXPECT_EQ(Setting("Settings", "ExtractFilesBubbleCount"), "8");
    // Each open is counted once the window has drawn it.
    EXPECT_TRUE(WaitFor([&] { return Setting("UsageStats", "op.zip") == std::to_string(opened + 3); }))
        << Setting("UsageStats", "op.zip");
    // A failed open is recorded under its key.
    const std::string broken = dir / "broken.7z";
    ASSERT_TRUE(WriteFile(broken, "not an archive"));
    answerer.AnswerBox(1);
    EXPECT_FALSE(window->OpenArchiveAtStartup(broken.c_str()));
    EXPECT_EQ(Setting("UsageStats", "LastFailed"), "op.7z");
    LSetControlBubbleShower(previous);
    // A window that goes at once still counts its open.
    ASSERT_TRUE(window->OpenArchiveAtStartup(path.c_str()));
    window.reset();
    EXPECT_EQ(Setting("UsageStats", "op.zip"), std::to_string(opened + 4));
}

TEST_F(MainDialogOpenSettleTest, ANewArchiveShowsTheEmptyZipsFiguresAndItsNoticeGoesWithIt) {
    Start();
    const std::string defaults =
        "Type: ZIP       Size: 0 Bytes       Ratio: 100%       0/0 Files Selected, 0/0 Folders Selected";
    EXPECT_EQ(StatusDetails(), defaults);
    // Selecting in the empty list keeps the line.
    window->OnCommand(kMainListActivate, 0);
    EXPECT_EQ(StatusDetails(), defaults);

    window->OnCommand(3157, 0);
    ASSERT_TRUE(window->infoBar.shown);
    EXPECT_NE(std::string(window->infoBar.message).find(" created successfully."), std::string::npos);
    ASSERT_TRUE(window->OpenArchiveAtStartup(MakeArchive("t.7z").c_str()));
    EXPECT_FALSE(window->infoBar.shown);
    EXPECT_NE(StatusDetails(), defaults);
    EXPECT_EQ(StatusDetails().find("Type: 7Z"), 0u) << StatusDetails();
}

// An archive whose name promises another format is what its bytes say: the
// status line names that format and only its actions are offered (Split is
// for zips; converting to its own format is not offered).
TEST_F(MainDialogOpenSettleTest, AMisnamedArchiveShowsAndOffersWhatItsBytesAre) {
    Start();
    const std::string tarball = dir / "t.tar";
    ASSERT_EQ(RunTool({"tar", "cf", tarball, "docs", "top.txt"}, source).exitCode, 0);
    struct Case {
        std::string made, named, type;
        bool split;
        std::int32_t ownConvert, otherConvert;
    };
    const std::vector<Case> cases = {
        {MakeArchive("t.zip"), "plain.zip", "ZIP", true, 3028, 3105},
        {MakeArchive("t.7z"), "seven.zip", "7Z", false, 3105, 3028},
        {MakeArchive("u.zip"), "zipped.7z", "ZIP", true, 3028, 3105},
        {tarball, "tarred.zip", "TAR", false, 3108, 3028},
    };
    for (const Case& c : cases) {
        const std::string path = dir / c.named;
        fs::copy_file(c.made, path, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(Open(path)) << c.named;
        ASSERT_TRUE(WaitFor([&] { return LListViewGetCount(window.get(), kMainFileList) > 0; })) << c.named;
        EXPECT_EQ(StatusDetails().find("Type: " + c.type + " "), 0u) << c.named << ": " << StatusDetails();
        EXPECT_EQ(LMainMenuIsItemEnabled(3022), c.split) << c.named;
        bool splitButton = false;
        for (const auto& tab : window->toolBar->impl->tabs)
            for (const auto& button : tab->buttons)
                if (button->command == 3134) splitButton = !button->disabled;
        EXPECT_EQ(splitButton, c.split) << c.named;
        EXPECT_FALSE(LMainMenuIsItemEnabled(c.ownConvert)) << c.named;
        EXPECT_TRUE(LMainMenuIsItemEnabled(c.otherConvert)) << c.named;
    }
    EXPECT_TRUE(answerer.boxes().empty());
}

TEST_F(MainDialogOpenSettleTest, SwitchingTabsRunsNoCommandAndTheConvertTileShowsItsButton) {
    Start();
    ASSERT_TRUE(Open(MakeArchive("t.zip")));
    ASSERT_NE(window->toolBar, nullptr);
    UrlOpenRecorder opened;
    for (int tab : {2, 1, 2, 1}) {
        window->toolBar->impl->SelectTab(tab);
        EXPECT_EQ(window->toolBar->GetActiveTab(), tab);
    }
    EXPECT_TRUE(opened.opened().empty());
    EXPECT_FALSE(window->infoBar.shown);
    EXPECT_TRUE(answerer.boxes().empty());

    // The start screen's Convert tile: the open panel, then the Tools tab
    // with the bubble at its Convert button.
    ScriptedPanelRunner panels;
    panels.Cancel();
    window->OnCommand(3151, 0);
    EXPECT_TRUE(opened.opened().empty());
    EXPECT_EQ(window->toolBar->GetActiveTab(), 2);
    LCocoaTooltipImpl* tip = LWindowBubbleTip(window.get())->ExistingTooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Title().toStdString(), "Convert Archive");
    EXPECT_EQ(tip->Text().toStdString(), "Click here to convert archive to another");
}

// The hints are read on screen: each is still there after what happens
// around it (the Extract-To field filled, the window deactivated and
// activated again as a panel of the program comes and goes) and goes at a
// click elsewhere. Cancelling New over an open archive keeps its figures.
TEST_F(MainDialogOpenSettleTest, TheHintsStayOnScreenUntilAClickAndCancellingNewKeepsTheFigures) {
    SettingsWriteStringCurrentUser("Settings", "ExtractFilesBubbleCount", "0");
    SettingsWriteStringCurrentUser("Settings", "AddFilesBubbleCount", "0");
    Start();
    QWidget* top = Top();
    top->activateWindow();
    auto tip = [&] { return LWindowBubbleTip(window.get())->ExistingTooltip(); };
    auto shown = [&](const char* text) {
        RunPendingEvents();
        return tip() != nullptr && tip()->isVisible() && tip()->Text().toStdString() == text;
    };
    auto around = [&] {
        window->SetControlText(kMainExtractToField, dir.path().c_str());
        QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
        QApplication::sendEvent(top, &deactivate);
        QApplication::sendEvent(top, &activate);
    };
    const char* extractHint = "Use the Extract button to unzip your files from this archive.";
    ASSERT_TRUE(window->OpenArchiveAtStartup(MakeArchive("t.zip").c_str()));
    EXPECT_TRUE(shown(extractHint));
    around();
    EXPECT_TRUE(shown(extractHint));
    QTest::mouseClick(LQtWidget(LFindControlView(window->view, kMainFileList)), Qt::LeftButton);
    EXPECT_FALSE(shown(extractHint));

    // Cancelled New: the open archive's figures stay.
    const std::string figures = StatusDetails();
    EXPECT_NE(figures.find("Type: ZIP"), std::string::npos) << figures;
    ScriptedPanelRunner panels;
    panels.Cancel();
    window->OnCommand(3000, 0);
    EXPECT_EQ(StatusDetails(), figures);

    // A new archive: the hint at Add Files outlasts the panel's going.
    panels.Choose({dir / "new.zip"});
    window->OnCommand(3000, 0);
    const char* addHint = "Use the 'Add Files' and 'Add Folders' buttons to add files to this archive";
    EXPECT_TRUE(shown(addHint));
    EXPECT_EQ(tip()->Title().toStdString(), "Add Files/Folders");
    around();
    EXPECT_TRUE(shown(addHint));
    // Its own window going takes it.
    top->hide();
    EXPECT_FALSE(shown(addHint));
}

}  // namespace
}  // namespace tessary::test
