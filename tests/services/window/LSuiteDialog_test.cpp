// The suite window: opened on a tab with both panels filled from a seeded
// source, painted in the light and the dark look, searched and linked
// through a URL recorder, hovered and clicked with QTest's mouse, and its
// programs started for real (a script on PATH) or offered for installation
// when missing.
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sys/stat.h>

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LLiveWindows.h"
#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "services/LInstallServices.h"
#include "services/core/LRelatedPrograms.h"
#include "services/LServiceRandom.h"
#include "services/suite/LSuiteDialog.h"
#include "services/suite/LSuiteLaunch.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LDarkTheme.h"

using namespace tessary::test;

namespace {

// Kept outside the fixture because the chooser lambda captures nothing. A test sets the flag and
// then calls LRefreshDarkTheme, in that order, so that the refresh asks the chooser for the new
// value; TearDown puts it back to light for the next test.
bool theSuiteDialogDark = false;

// Runs the real dialog against replaced process-wide hooks: the look, the random source, the
// bubble shower and the product services. SetUp keeps the three previous values and TearDown
// restores them. Two of the hooks capture this and a third points at a member, so none may outlive
// the fixture.
class SuiteDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        LSetDarkThemeChooser([] { return theSuiteDialogDark; });
        LRefreshDarkTheme();
        // The standard lets the generator's result type be wider than 32 bits, but its values fit
        // in 32, so the cast loses nothing.
        previousRandom_ = LSetServiceRandomSource([this] { return static_cast<std::uint32_t>(generator_()); });
        previousBubble_ = LSetControlBubbleShower(
            [this](LWindow*, std::int32_t id, const char* text) { bubbles.emplace_back(id, text); });
        previousServices_ = LSetProductServices(&services_);
        // Tests compare usage counts with exact values such as "1", so counts from an earlier run
        // must go, and so must a saved tab that an empty tab name would pick up.
        SettingsDeleteKey(LSettingsUser::Current, "SuiteUsage");
        SettingsDeleteValue(LSettingsUser::Current, "Settings", "SelectedTab");
        // Only the programs this test puts on PATH are installed.
        path_.Set("PATH", (bin_.path() + ":/usr/bin:/bin").c_str());
        path_.Set("XDG_DATA_HOME", (bin_.path() + "/data").c_str());
    }
    // The popup responder goes first: it may capture locals of a test body that has already
    // returned. The other hooks are restored here rather than in destructors, while the members
    // they use still exist.
    void TearDown() override {
        LSetPopupMenuResponder(nullptr);
        LSetProductServices(previousServices_);
        LSetControlBubbleShower(previousBubble_);
        LSetServiceRandomSource(previousRandom_);
        // Some tests write these host names to the current user's settings; without the deletes
        // the next test would start with them.
        SettingsDeleteValue(LSettingsUser::Current, "Endpoints", "web");
        SettingsDeleteValue(LSettingsUser::Current, "Endpoints", "web2");
        theSuiteDialogDark = false;
        LRefreshDarkTheme();
        WindowTest::TearDown();
    }
    // The dialog must be shown and its queued events handled before a test reads control
    // rectangles, grabs pixels or sends mouse events.
    void Open(LSuiteDialog& dialog) {
        CreateShown(dialog, 400, 400);
        RunPendingEvents();
    }
    // A program of the suite that is installed: a script on PATH that
    // leaves a mark when it runs.
    std::string Install(const char* shortName) {
        // The returned mark is only a path: the file appears once the script runs, so its
        // existence proves a real start. Installing the same name twice just rewrites the same
        // script.
        const std::string program = bin_ / shortName;
        const std::string mark = bin_ / (std::string(shortName) + ".ran");
        // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and so
        // don't compile in a function that returns a string.
        EXPECT_TRUE(WriteFile(program, "#!/bin/sh\ntouch '" + mark + "'\n"));
        // A newly written file isn't executable; without these bits the script couldn't be started
        // as a program.
        chmod(program.c_str(), 0755);
        return mark;
    }
    // Pending events run first so that a repaint asked for by a theme or hover change is in the
    // picture. The image covers the whole dialog, so a point inside a panel needs the panel's own
    // x and y added before it is looked up.
    static QImage Grab(LSuiteDialog& dialog, const char* name) {
        RunPendingEvents();
        QImage image = ViewOf(dialog)->grab().toImage();
        image.save(QString("suite-dialog-") + name + ".png");
        return image;
    }
    // Mouse events sent to this widget take positions relative to the panel, so rectangles from
    // its model are used without adding the control's place in the dialog.
    static QWidget* Panel(LSuiteDialog& dialog, std::int32_t id) {
        return LQtWidget(LWindowGetControlView(&dialog, id));
    }
    // A value that was not written reads as an empty string, the default passed here, so a caller
    // must rule that out before turning the result into a number.
    static std::string Usage(const char* name) {
        char text[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("SuiteUsage", name, "", text);
        return text;
    }

    std::vector<std::pair<std::int32_t, std::string>> bubbles;
    UrlOpenRecorder urls;
    ScriptedAnswerer answers;
    // Declared before path_, so it is destroyed after it: the directory outlives the object that
    // put its path into the environment.
    ScopedTempDir bin_;
    ScopedEnv path_;

private:
    // gtest builds a new fixture for each test, so every test starts this fixed sequence from its
    // beginning and a test's random picks don't depend on which tests ran before it.
    std::mt19937 generator_{2024};
    LServiceRandomSource previousRandom_;
    LControlBubbleShower previousBubble_;
    // Installed by address in SetUp, so the previous services have to be back before this member
    // is destroyed.
    LInstallServices services_;
    LProductServices* previousServices_ = nullptr;
};

// Keeps the list's order and any repeats. The program pointer of each group is followed unchecked,
// so it must not be null.
std::vector<std::string> Programs(const std::vector<LLauncherGroup>& groups) {
    std::vector<std::string> names;
    for (const LLauncherGroup& g : groups) names.emplace_back(g.program->shortName);
    return names;
}

}  // namespace

TEST_F(SuiteDialogTest, OpensOnTheTabWithBothPanelsInTheLightAndTheDarkLook) {
    LSuiteDialog dialog("Audio");
    Open(dialog);
    EXPECT_STREQ(dialog.title.c_str(), "Orvel Software Suite");
    EXPECT_EQ(LTabViewGetCount(&dialog, kSuiteTabsId), 8);
    EXPECT_EQ(dialog.CurrentTab(), "Audio");
    // The task list holds every program of the tab; the featured panel three
    // distinct tasks of it.
    std::set<std::string> audioPrograms;
    // Several task rows can name the same program; the set folds them into one entry, to match a
    // list that groups by program. Comparing sets also leaves the order of the list open.
    for (const LSuiteTask& row : kLSuiteTasks) {
        if (std::string(row.tab) == "Audio") audioPrograms.insert(LFindSuiteProgram(row.shortName)->shortName);
    }
    const auto listed = Programs(dialog.TaskList().Model().Groups());
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), audioPrograms);
    ASSERT_EQ(dialog.Featured().Rows().size(), 3u);
    // Holds addresses of task rows, not their texts, so three rows give a size of three only if
    // they show three different entries.
    std::set<const LSuiteTask*> featured;
    for (const auto& row : dialog.Featured().Rows()) {
        EXPECT_STREQ(row.tile.task->tab, "Audio");
        featured.insert(row.tile.task);
    }
    EXPECT_EQ(featured.size(), 3u);
    // Not started from a window: this program's own row is not shown.
    dialog.openedWithoutWindow = false;
    // Tab indexes count from zero: 7 is the last of the eight tabs and 1 is "Audio". The flag is
    // changed before the selection so that the list filled for the new tab follows it.
    LTabViewSelect(&dialog, kSuiteTabsId, 7);
    ASSERT_TRUE(WaitFor([&] { return dialog.CurrentTab() == "Converters"; }));
    for (const std::string& name : Programs(dialog.TaskList().Model().Groups())) EXPECT_NE(name, "Tessary");
    // Back to "Audio" before any picture is taken, so the light and the dark checks look at the
    // same tab.
    LTabViewSelect(&dialog, kSuiteTabsId, 1);
    ASSERT_TRUE(WaitFor([&] { return dialog.CurrentTab() == "Audio"; }));

    std::int32_t x, y, w, hgt;
    const QImage light = Grab(dialog, "light");
    dialog.GetControlRect(kSuiteTaskListId, &x, &y, &w, &hgt);
    EXPECT_EQ(light.pixelColor(x + w / 2, y + hgt - 3).rgb(), qRgb(255, 255, 255)) << "the task list's background";
    const LLauncherRect& button = dialog.TaskList().Model().ButtonRect(0);
    // The button rectangle is relative to the list, hence the added x and y: with the list at x 10
    // and a button starting at 300, the sample is at 314. Four pixels in is past the edge and
    // still left of the centred label.
    const QColor open = light.pixelColor(x + button.left + 4, y + (button.top + button.bottom) / 2);
    EXPECT_GT(open.green(), 180) << "the green of \"Open App\"";
    // Looks for one pixel of exactly this colour. Smoothed text blends its edges with the
    // background, so the position of a fully coloured pixel can't be fixed in advance, only the
    // area. Right and bottom are exclusive, and an empty area gives false.
    const auto hasColour = [](const QImage& image, int left, int top, int width, int height, QRgb colour) {
        for (int px = left; px < left + width; ++px) {
            for (int py = top; py < top + height; ++py) {
                if (image.pixelColor(px, py).rgb() == colour) return true;
            }
        }
        return false;
    };
    dialog.GetControlRect(kSuiteMoreLinkId, &x, &y, &w, &hgt);
    EXPECT_TRUE(hasColour(light, x, y, w, hgt, qRgb(0, 50, 198))) << "the link colour";
    dialog.GetControlRect(kSuiteFeaturedId, &x, &y, &w, &hgt);
    EXPECT_TRUE(hasColour(light, x, y, w, hgt, qRgb(30, 144, 0))) << "\"Open App\" of the featured tasks";

    theSuiteDialogDark = true;
    LRefreshDarkTheme();
    RunPendingEvents();
    const QImage dark = Grab(dialog, "dark");
    dialog.GetControlRect(kSuiteTaskListId, &x, &y, &w, &hgt);
    EXPECT_EQ(dark.pixelColor(x + w / 2, y + hgt - 3).rgb(), qRgb(75, 75, 75));
    dialog.GetControlRect(kSuiteMoreLinkId, &x, &y, &w, &hgt);
    EXPECT_TRUE(hasColour(dark, x, y, w, hgt, qRgb(160, 217, 255)));
    dialog.GetControlRect(kSuiteFeaturedId, &x, &y, &w, &hgt);
    EXPECT_TRUE(hasColour(dark, x, y, w, hgt, qRgb(83, 215, 92)));
    EXPECT_TRUE(hasColour(dark, x, y, w, hgt, qRgb(160, 217, 255))) << "the task texts";
}

// Each of the first two dialogs lives in its own block, so it is destroyed before the next one
// opens and reads the setting.
TEST_F(SuiteDialogTest, TheTabSavedAtTheLastCloseAndTheTimeOpen) {
    {
        LSuiteDialog dialog("Graphics");
        Open(dialog);
        // Ending the dialog is the step that has to store the tab and the open time; both are read
        // back below.
        dialog.EndDialog(kLCommandCancel);
        RunPendingEvents();
    }
    char saved[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "SelectedTab", "", saved);
    EXPECT_STREQ(saved, "Graphics");
    // The seconds it was open, counted on close.
    ASSERT_FALSE(Usage("os").empty());
    // Only an upper bound, because the time depends on how fast the machine runs.
    EXPECT_LE(std::stoi(Usage("os")), 60);
    {
        // An empty name asks for no particular tab, so the saved one is used. Further down a null
        // name does the same, but the saved text matches no tab and the dialog falls back to
        // "Popular".
        LSuiteDialog dialog("");
        Open(dialog);
        EXPECT_EQ(dialog.CurrentTab(), "Graphics");
    }
    SettingsWriteStringCurrentUser("Settings", "SelectedTab", "No such tab");
    LSuiteDialog dialog(nullptr);
    Open(dialog);
    EXPECT_EQ(dialog.CurrentTab(), "Popular");
}

TEST_F(SuiteDialogTest, SearchAndLinksGoToTheMakersPagesOrSayTheyAreNotSetUp) {
    LSuiteDialog dialog("Popular");
    Open(dialog);
    // Without a web host every link says so and opens nothing.
    SettingsWriteStringCurrentUser("Endpoints", "web", "not configured");
    SettingsWriteStringCurrentUser("Endpoints", "web2", "not configured");
    for (std::int32_t id : {kSuiteMoreLinkId, kSuiteNewsletterLinkId, kSuiteDiscountLinkId, kSuiteLogoClickCommand}) {
        // The answer is queued before the command because the box opens and must be answered while
        // SendCommand is still running.
        answers.AnswerBox(1);
        dialog.SendCommand(id);
    }
    ASSERT_EQ(answers.boxes().size(), 4u);
    for (const auto& box : answers.boxes()) EXPECT_EQ(box.text, kSuiteWebNotSetUp);
    EXPECT_TRUE(urls.opened().empty());

    SettingsWriteStringCurrentUser("Endpoints", "web", "www.example.test");
    SettingsWriteStringCurrentUser("Endpoints", "web2", "www.example2.test");
    // Keywords of blanks only count as none: a bubble at the search button appears and no address
    // is opened.
    dialog.SetControlText(kSuiteSearchInputId, "   ");
    dialog.SendCommand(kSuiteSearchId);
    ASSERT_EQ(bubbles.size(), 1u);
    EXPECT_EQ(bubbles[0], (std::pair<std::int32_t, std::string>{kSuiteSearchId, "Please enter keywords to search for"}));
    EXPECT_TRUE(urls.opened().empty());
    // The outer blanks are trimmed and the rest is percent-encoded: " a b&c " becomes "a b&c",
    // then "a%20b%26c". A bare ampersand would end the q parameter and start another.
    dialog.SetControlText(kSuiteSearchInputId, " a b&c ");
    dialog.SendCommand(kSuiteSearchId);
    for (std::int32_t id : {kSuiteMoreLinkId, kSuiteNewsletterLinkId, kSuiteDiscountLinkId, kSuiteLogoClickCommand}) {
        dialog.SendCommand(id);
    }
    // One search and four links, recorded in the order they were sent, which the indexes below
    // rely on.
    ASSERT_EQ(urls.opened().size(), 5u);
    EXPECT_EQ(urls.opened()[0], "https://www.example.test/search.html?q=a%20b%26c&site=www.example2.test");
    EXPECT_EQ(urls.opened()[1], LSuiteProductListUrl());
    EXPECT_EQ(urls.opened()[2], LSuiteNewsletterUrl());
    EXPECT_EQ(urls.opened()[3], LSuiteDiscountUrl());
    EXPECT_EQ(urls.opened()[4], "https://www.example.test/index.html");
    // The logo's hover bubble.
    dialog.SendCommand(kSuiteLogoHoverCommand);
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(bubbles[1].second, "Click to visit our website");
    EXPECT_TRUE(answers.ScriptDone());
}

TEST_F(SuiteDialogTest, HoverClicksAndTheLaunchMenuOverThePanels) {
    SettingsWriteStringCurrentUser("Endpoints", "web", "www.example.test");
    SettingsWriteStringCurrentUser("Endpoints", "web2", "www.example2.test");
    LSuiteDialog dialog("Dictation");
    Open(dialog);
    // Every featured program installed: a real script is started.
    std::vector<std::string> marks;
    // Entry i of marks belongs to featured row i, so marks[0] is the file left by the program of
    // the row clicked below.
    for (const auto& row : dialog.Featured().Rows()) marks.push_back(Install(row.tile.program->shortName));
    QWidget* featured = Panel(dialog, kSuiteFeaturedId);
    ASSERT_NE(featured, nullptr);
    Grab(dialog, "featured");
    ASSERT_FALSE(dialog.Featured().Rows().empty());
    const auto& row = dialog.Featured().Rows()[0];
    const QPoint centre((row.rect.left + row.rect.right) / 2, (row.rect.top + row.rect.bottom) / 2);
    QTest::mouseMove(featured, centre);
    ASSERT_TRUE(WaitFor([&] { return dialog.Featured().HoveredRow() == 0; }));
    EXPECT_EQ(dialog.Featured().Tooltip(), std::string("Click to run ") + row.tile.program->fullName);
    EXPECT_EQ(featured->toolTip().toStdString(), dialog.Featured().Tooltip());

    // The right click offers "Launch..."; choosing it runs the task.
    std::vector<LPopupMenuRun> menus;
    // Stands in for the user at the popup menu: it records what was offered and returns the chosen
    // command at once, so no menu waits for input.
    LSetPopupMenuResponder([&](const LPopupMenuRun& run) {
        menus.push_back(run);
        return kSuiteLaunchItem;
    });
    QTest::mousePress(featured, Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseRelease(featured, Qt::RightButton, Qt::NoModifier, centre);
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].lines.size(), 1u);
    EXPECT_EQ(menus[0].lines[0].title, "Launch...");
    // The script runs in a process of its own, so the test has to wait for its file, here for up
    // to ten seconds.
    ASSERT_TRUE(WaitFor([&] { return PathExists(marks[0]); }, 10000)) << "the installed program ran";
    EXPECT_EQ(Usage("ar"), "1");
    // A left click runs it again: one link entry, clicked twice.
    QTest::mouseClick(featured, Qt::LeftButton, Qt::NoModifier, centre);
    // The mark file already exists from the first run and can't show a second one, so the wait is
    // on the counter.
    ASSERT_TRUE(WaitFor([&] { return Usage("ar") == "2"; }));
    char text[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("SuiteUsage/Links/1", "lk", "", text);
    EXPECT_STREQ(text, row.tile.program->shortName);
    SettingsReadStringCurrentUser("SuiteUsage/Links/1", "lf", "", text);
    EXPECT_STREQ(text, row.tile.task->task);
    // The menu choice and the left click launch the same program for the same task, so they share
    // entry 1 and its count reaches 2 instead of a second entry being added.
    SettingsReadStringCurrentUser("SuiteUsage/Links/1", "lc", "", text);
    EXPECT_STREQ(text, "2");

    // Leaving the rows takes the hover and the tooltip away.
    QTest::mouseMove(featured, QPoint(featured->width() - 2, 2));
    // The pointer went to the top right corner of the panel, outside the row rectangles; -1 stands
    // for no hovered row.
    ASSERT_TRUE(WaitFor([&] { return dialog.Featured().HoveredRow() == -1; }));
    EXPECT_EQ(dialog.Featured().Tooltip(), "");

    // A click on a program's text in the task list opens its page.
    QWidget* list = Panel(dialog, kSuiteTaskListId);
    const LLauncherRect& group = dialog.TaskList().Model().GroupRect(0);
    // At x 20 the pointer is on the text at the left of the group, not on its button, so the click
    // opens the page instead of launching the program.
    QTest::mouseMove(list, QPoint(20, (group.top + group.bottom) / 2));
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(20, (group.top + group.bottom) / 2));
    ASSERT_TRUE(WaitFor([&] { return !urls.opened().empty(); }));
    EXPECT_EQ(urls.opened().back(), LSuiteProgramPageUrl(*dialog.TaskList().Model().Groups()[0].program));

    // The panels' events reach the window through its live-window record
    // only: without the record a click opens nothing.
    ASSERT_NE(LLiveWindowFind(&dialog), nullptr);
    LRemoveLiveWindowRecord(&dialog);
    // Counted after the record is gone and compared after pending events have run, so that a click
    // delivered late would still show up as an extra address.
    const std::size_t opened = urls.opened().size();
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(20, (group.top + group.bottom) / 2));
    RunPendingEvents();
    EXPECT_EQ(urls.opened().size(), opened);
}

TEST_F(SuiteDialogTest, AMissingProgramIsOfferedForInstallationWhichIsNotAvailable) {
    LSuiteDialog dialog("Business");
    Open(dialog);
    const LLauncherGroup& group = dialog.TaskList().Model().Groups()[0];
    // A precondition: this test installs no script, so the first program must not be found, or the
    // click would start it instead of offering an installation.
    ASSERT_FALSE(group.installed);
    QWidget* list = Panel(dialog, kSuiteTaskListId);
    const LLauncherRect& button = dialog.TaskList().Model().ButtonRect(0);
    const QPoint centre((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    QTest::mouseMove(list, centre);
    ASSERT_TRUE(WaitFor([&] { return dialog.TaskList().Model().IsButtonHovered(0); }));
    EXPECT_EQ(dialog.TaskList().Tooltip(), std::string("Click to install and run ") + group.program->fullName);
    // Answers are used in the order queued: the failed installation reports first, then the launch
    // that depended on it.
    answers.AnswerBox(1);  // the install's own report
    answers.AnswerBox(1);  // the launch failed
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(WaitFor([&] { return answers.boxes().size() == 2; }));
    EXPECT_EQ(answers.boxes()[0].text, kInstallOnDemandNotAvailable);
    EXPECT_EQ(answers.boxes()[1].text, kSuiteCannotLaunch);
    EXPECT_EQ(answers.boxes()[1].headline, "Tessary File Compression");
    // The click is counted even though nothing was installed or started.
    EXPECT_EQ(Usage("ai"), "1");
}

TEST_F(SuiteDialogTest, TheSuiteCommandOpensTheWindowModally) {
    ScriptedModalResponder responder;
    std::string tab;
    std::vector<std::string> programs;
    // This runs while the window is modal. It must send the cancel, since OpenProgramSuite returns
    // only after the window closes, and it copies the tab and the names out because the dialog
    // can't be relied on after that. The reference cast throws if another kind of window opens.
    responder.Then([&](LWindow& window) {
        auto& dialog = dynamic_cast<LSuiteDialog&>(window);
        tab = dialog.CurrentTab();
        programs = Programs(dialog.TaskList().Model().Groups());
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_TRUE(LGetProductServices().OpenProgramSuite(nullptr, kLSuiteDefaultTab));
    EXPECT_TRUE(responder.ScriptDone());
    ASSERT_EQ(responder.titles(), (std::vector<std::string>{"Orvel Software Suite"}));
    // The default tab passed by the caller is "Converters", which differs from the "Popular" that
    // an unknown saved name leads to.
    EXPECT_EQ(tab, "Converters");
    // Opened without a window: this program's own row is there.
    EXPECT_NE(std::find(programs.begin(), programs.end(), "Tessary"), programs.end());
}
