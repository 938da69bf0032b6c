// The main window as the program shows it: set up once launching has
// finished, with its menu bar, status bar and placement, and ended by a quit.
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/window/LProgressTask.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/threads/LTaskResult.h"
#include "ui/framework/LKey.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LAlert.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "platform/cocoa/desktop/LNotificationAreaIcon.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LAboutBox.h"
#include "net/endpoints/LEndpointTable.h"
#include "platform/cocoa/controls/LCommands.h"

using tessary::test::UrlOpenRecorder;
using tessary::test::WaitFor;

namespace {

// Builds a real MainDialog and checks what the user and the desktop meet: its menus, placement,
// info bar, notification icon and the ways to quit. SetUp replaces the application's quit with a
// counter, so a test goes on after a quit and can look at what it left. A quit also saves the
// placement under kLMainWindowSection, which SetUp has emptied, so a Width that is no longer empty
// is the sign that the saving ran. Tests that need the window on the screen wait for it after
// Start.
std::string Read(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kLMainWindowSection, name, "", value);
    return value;
}

// Stores the numbers as the same decimal text that Read returns, so a saved placement can be
// compared as a string. It has to run before Start to have an effect on the window.
void WritePlacement(int x, int y, int width, int height, const char* maximized) {
    SettingsWriteStringCurrentUser(kLMainWindowSection, "X", std::to_string(x).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Y", std::to_string(y).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Width", std::to_string(width).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Height", std::to_string(height).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Maximized", maximized);
}

class MainWindowSetUp : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SettingsDeleteKey(kSettingsCurrentUser, kLMainWindowSection);
        // The handler holds this fixture's address, so TearDown has to take it out again before
        // the fixture is gone.
        LSetApplicationQuitHandler([this] { ++quits; });
    }
    void TearDown() override {
        // Destroyed while the handler is still in place, so a quit asked for on the way down
        // reaches the counter.
        window.reset();
        LSetApplicationQuitHandler(nullptr);
        WindowTest::TearDown();
    }
    MainDialog& Start() {
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        return *window;
    }
    // Looked up anew at each call, because the top-level window may not be there yet when a wait
    // begins; the waits test it for null first.
    QWidget* Top() const { return LTopLevelOf(window.get()); }

    std::unique_ptr<MainDialog> window;
    int quits = 0;
};

}  // namespace

TEST_F(MainWindowSetUp, ShowsTitledWindowWithItsMenuBar) {
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    // A new window starts with a new archive of its own.
    EXPECT_EQ(Top()->windowTitle().toStdString(), "Tessary File Compression - New.zip");
    EXPECT_EQ(LMainWindow::Instance(), &main);
    std::vector<std::string> titles;
    for (int i = 0; i < LMainMenuBarMenuCount(); ++i) {
        char title[kLShortStringSize];
        LMainMenuBarMenuTitle(i, title);
        titles.emplace_back(title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Tessary", "File", "Edit", "Tools", "Window", "Help"}));
}

TEST_F(MainWindowSetUp, QuitSavesPlacementAndEndsTheProgram) {
    WritePlacement(100, 50, 1200, 700, "0");
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    main.SendCommand(kLCommandQuit);
    // No wait is needed: with no task and no message box in the way, the command has saved and
    // quit by the time it returns.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(Read("X"), "100");
    EXPECT_EQ(Read("Y"), "50");
    EXPECT_EQ(Read("Width"), "1200");
    EXPECT_EQ(Read("Height"), "700");
    EXPECT_EQ(Read("Maximized"), "0");
}

namespace {

// Shared by the test and the task function. stopped is set only where the stop signal is seen, so
// a run that ends by itself or fails leaves it false.
struct Rewrite {
    std::string target;
    bool stopped = false;
    int chunks = 0;
};

// Rewrites the target chunk by chunk beside it, until asked to stop; a stop
// leaves the target as it was.
LTaskResult RewriteUntilStopped(LWaitable& progress, Rewrite* job) {
    // A return before Commit drops this object uncommitted; the test then checks that the target
    // is unchanged and that nothing is left beside it.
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
    // The bound keeps a stop that never arrives from hanging the test: after 100000 chunks of 4096
    // bytes, 409600000 in all, the task commits and the checks on stopped fail.
    for (int step = 0; step < 100000; ++step) {
        if (progress.IsSignalled()) {
            job->stopped = true;
            return LTaskResult::Cancelled;
        }
        // A short write counts as a failure too, so a partly written chunk is never committed.
        if (write(file.Descriptor(), chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
            return LTaskResult::Failed;
        }
        ++job->chunks;
    }
    return file.Commit() ? LTaskResult::Done : LTaskResult::Failed;
}

}  // namespace

// The order under test: the quit event arrives while the task runs, the task is signalled and
// returns Cancelled, DoModal returns, and only a later turn of the event loop carries out the
// quit.
TEST_F(MainWindowSetUp, AQuitDuringAProgressTaskStopsTheTaskFirstAndLeavesItsFileWhole) {
    tessary::test::ScopedTempDir folder;
    const std::string target = folder / "archive.zip";
    {
        // The block closes the file before the task starts, so its contents are on disk when the
        // rewriting begins.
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
    task.DoModal(main.view);
    EXPECT_TRUE(job.stopped) << "the task was asked to stop";
    EXPECT_EQ(task.result, LTaskResult::Cancelled);
    EXPECT_EQ(quits, 0) << "the program waits for the task";

    ASSERT_TRUE(WaitFor([&] { return quits == 1; }));
    EXPECT_TRUE(main.quitBySystem);
    EXPECT_FALSE(Read("Width").empty()) << "the placement was saved";
    std::ifstream in(target);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "original contents");
    int entries = 0;
    // The folder belongs to this test alone: the target makes 1, and a replacement file left
    // behind would make 2.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1) << "no half-written file beside the archive";
}

namespace {

struct MenuRow {
    std::int32_t command;  // 0: separator
    std::string title;
    // Modifier bits above a character code: 0x1004E is kLKeyCommand (0x10000) with 'N' (0x4E), and
    // 0x30041 adds kLKeyShift (0x20000) to command and 'A' (0x41). 0 means no shortcut.
    std::uint32_t key;
};

std::vector<MenuRow> ItemsOf(const char* menu) {
    std::vector<MenuRow> rows;
    const int count = LMainMenuBarItemCount(menu);
    for (int i = 0; i < count; ++i) {
        LMenuBarItem item;
        char title[kLShortStringSize];
        // An item that cannot be read is left out, and the size check in ExpectRows then fails.
        if (LMainMenuBarItemAt(menu, i, &item, title)) rows.push_back({item.command, title, item.key});
    }
    return rows;
}

std::vector<std::string> MenuTitles() {
    std::vector<std::string> titles;
    for (int i = 0; i < LMainMenuBarMenuCount(); ++i) {
        char title[kLShortStringSize];
        LMainMenuBarMenuTitle(i, title);
        titles.emplace_back(title);
    }
    return titles;
}

// The sizes are asserted first because the loop indexes both lists by the same i. Separators are
// compared like other rows, as command 0 with no title and no key.
void ExpectRows(const char* menu, const std::vector<MenuRow>& expected) {
    const std::vector<MenuRow> rows = ItemsOf(menu);
    ASSERT_EQ(rows.size(), expected.size()) << menu;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].command, expected[i].command) << menu << " row " << i;
        EXPECT_EQ(rows[i].title, expected[i].title) << menu << " row " << i;
        EXPECT_EQ(rows[i].key, expected[i].key) << menu << " row " << i << " " << expected[i].title;
    }
}

// The array reference takes exactly four characters and the closing zero, so a code of another
// length does not compile.
constexpr std::int32_t Code(const char (&text)[5]) { return static_cast<std::int32_t>(LFourCC(text)); }

}  // namespace

TEST_F(MainWindowSetUp, MenusHoldTheirItemsCommandsAndShortcuts) {
    // The menus are read straight after Start; they are in place once the set-up returns, before
    // the window is waited for.
    Start();
    ExpectRows("Tessary", {{Code("abou"), "About Tessary", 0},
                           {0, "", 0},
                           {Code("pref"), "Settings...", 0x1002C},
                           {0, "", 0},
                           {Code("hide"), "Hide Tessary", 0x10048},
                           {Code("hido"), "Hide Others", 0x90048},
                           {Code("shal"), "Show All", 0},
                           {0, "", 0},
                           {Code("quit"), "Quit Tessary", 0x10051}});
    ExpectRows("Window", {{0, "", 0},
                          {Code("maxi"), "Maximize", 0},
                          {Code("mini"), "Minimize", 0x1004D},
                          {Code("mina"), "Minimize All", 0x9004D},
                          {0, "", 0},
                          {Code("bfrt"), "Bring All to Front", 0},
                          {Code("frnt"), "Arrange in Front", 0}});
    ExpectRows("Help", {{9020, "Tessary File Compression Help", 0x3002F},
                        {0, "", 0},
                        {9005, "Tessary Home Page", 0},
                        {9006, "Technical Support Page", 0},
                        {9007, "Send Improvement Suggestion or Feedback", 0},
                        {9008, "Send Bug Report", 0},
                        {9010, "Sign up to Newsletter", 0},
                        {0, "", 0},
                        {9030, "Like Orvel Software on Facebook", 0},
                        {9031, "Follow Orvel Software on Twitter", 0},
                        {9002, "Install Related Tools...", 0},
                        {0, "", 0},
                        {9009, "Orvel Software Home Page", 0},
                        {9015, "Orvel Privacy Policy", 0},
                        {0, "", 0},
                        {9405, "Check for New Version", 0}});
    // The rows above compare the program's own key numbers. This looks at Qt's action itself, to
    // see that 0x10051, command with 'Q', has become a shortcut Qt will answer to.
    auto* bar = Top()->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QAction* quit = nullptr;
    for (QAction* menu : bar->actions()) {
        for (QAction* item : menu->menu()->actions()) {
            if (item->text() == "Quit Tessary") quit = item;
        }
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->shortcut().toString().toStdString(), "Ctrl+Q");
}

TEST_F(MainWindowSetUp, TheArchiversMenusGoBeforeOneWindowAndOneHelpMenu) {
    // The base's menu building, on a main window without menus of its own.
    window = nullptr;
    auto bare = std::make_unique<LMainWindow>();
    bare->SetUpMainWindow();
    LMainWindow& main = *bare;
    // A flat table for nested menus: -1 with a title opens a menu, -1 with null closes the
    // innermost open one, and an empty entry is a separator. "Recent" opens before "File" is
    // closed, so it becomes a submenu of it.
    const LMenuBarItem table[] = {
        {-1, "File", 0}, {3001, "New Archive", kLKeyCommand | 'N'}, {}, {-1, "Recent", 0}, {3100, "a.zip", 0},
        {-1, nullptr, 0}, {-1, nullptr, 0}, {-1, "Edit", 0}, {3010, "Select All", kLKeyCommand | 'A'},
        {-1, nullptr, 0},
    };
    main.BuildMenus(table, static_cast<int>(std::size(table)));
    // A second call, with nothing to add, must not give the bar another Window or Help menu.
    main.BuildMenus(nullptr, 0);
    EXPECT_EQ(MenuTitles(), (std::vector<std::string>{"Tessary", "File", "Edit", "Window", "Help"}));
    // The submenu counts as one row of its parent; its own item 3100 is not among them.
    ExpectRows("File", {{3001, "New Archive", 0x1004E}, {0, "", 0}, {-1, "Recent", 0}});

    // The first number names the item already there, the second the new one, which goes in before
    // it.
    main.InsertMenuItem(3010, 3011, "Deselect All");
    ExpectRows("Edit", {{3011, "Deselect All", 0}, {3010, "Select All", 0x10041}});

    // A new title takes the key of the command's first entry in a key table.
    const LAcceleratorEntry keys[] = {{LKey(0x10044, true), 3010}, {LKey(kLKeyCommand | kLKeyShift | 'A', true), 3011},
                                      {LKey(0x10045, true), 3011}};
    main.SetMenuItemTitle(3011, "Select None", keys, static_cast<int>(std::size(keys)));
    // 3001 has no entry in the key table, so only its title changes and it keeps the 0x1004E it
    // was built with.
    main.SetMenuItemTitle(3001, "New Zip Archive", keys, static_cast<int>(std::size(keys)));
    // 3011 has two entries and takes the first, 0x30041. 3010 has one as well, but its title was
    // not set again, so its key stays 0x10041.
    ExpectRows("Edit", {{3011, "Select None", 0x30041}, {3010, "Select All", 0x10041}});
    ExpectRows("File", {{3001, "New Zip Archive", 0x1004E}, {0, "", 0}, {-1, "Recent", 0}});
    bare.reset();
}

TEST_F(MainWindowSetUp, CtrlQEndsTheProgram) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    auto* bar = Top()->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    // Qt runs a window's shortcuts only while that window is active.
    Top()->activateWindow();
    // The key goes where a typed key goes: to the focused control, and from
    // there up through the window.
    QWidget* focused = Top()->focusWidget();
    // Without a focused control the key goes to the window itself, so the test does not depend on
    // which control has the focus.
    QTest::keyClick(focused ? focused : Top(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return quits == 1; }));
    EXPECT_FALSE(Read("Width").empty());
}

TEST_F(MainWindowSetUp, HideKeepsTheProgramRunningAndTheCloseBoxEndsIt) {
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    main.SendCommand(kLCommandHideWindow);
    EXPECT_FALSE(Top()->isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(Read("Width").empty()) << "nothing is saved until the program ends";

    // The desktop's close box on the program's only window ends the program,
    // as on every desktop without a dock to bring a hidden window back.
    main.ShowWindow(true);
    ASSERT_TRUE(WaitFor([&] { return Top()->isVisible(); }));
    // Sends the window the same close event that the desktop's close box causes.
    Top()->close();
    EXPECT_TRUE(WaitFor([&] { return quits == 1; }));
    EXPECT_FALSE(Read("Width").empty());
}

TEST_F(MainWindowSetUp, NoNotificationAreaIconIsMadeWhereTheDesktopHasNone) {
    // The offscreen desktop, like a desktop without a panel, has no
    // notification area.
    ASSERT_FALSE(LNotificationAreaExists());
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    EXPECT_EQ(main.notificationAreaIcon, nullptr);
}

TEST_F(MainWindowSetUp, TheNotificationAreaMenuBringsTheWindowBackHidesItAndEndsTheProgram) {
    // Has to come before Start, since the icon is made, or left out, while the window is set up.
    LSetNotificationAreaForTesting(1);
    // A destructor does the restoring, so a failed ASSERT that leaves the test early cannot pass
    // the setting on to later tests.
    struct Restore {
        ~Restore() { LSetNotificationAreaForTesting(-1); }
    } restore;
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    QSystemTrayIcon* icon = LNotificationAreaIconObject(main.notificationAreaIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip().toStdString(), "Tessary");

    std::vector<LPopupMenuLine> shown;
    std::int32_t answer = 0;
    // Answers in place of a menu on the screen: it keeps the lines that would be shown and returns
    // the command the test has picked as the user's choice.
    const LPopupMenuResponder previous = LSetPopupMenuResponder([&](const LPopupMenuRun& run) {
        shown = run.lines;
        return answer;
    });
    // The lines are cleared first, so an empty list afterwards proves that no menu was run. The
    // answer is set before the signal because the menu may ask for it while the signal is being
    // handled.
    const auto click = [&](QSystemTrayIcon::ActivationReason reason, std::int32_t item) {
        shown.clear();
        answer = item;
        emit icon->activated(reason);
    };

    // The context click shows the menu; "Exit (Close to Tray)" hides the
    // window and the program runs on.
    click(QSystemTrayIcon::Context, kLCommandCloseToNotificationArea);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].command, 1007);
    // Shown, like every menu title, without its mnemonic mark.
    EXPECT_EQ(shown[0].title, "Open Tessary File Compression");
    EXPECT_TRUE(shown[0].isDefault);
    EXPECT_TRUE(shown[1].separator);
    EXPECT_EQ(shown[2].command, 802);
    EXPECT_EQ(shown[2].title, "Exit (Close to Tray)");
    EXPECT_FALSE(shown[2].isDefault);
    EXPECT_EQ(shown[3].command, 801);
    EXPECT_EQ(shown[3].title, "Exit (Turn Off)");
    EXPECT_TRUE(WaitFor([&] { return !Top()->isVisible(); }));
    EXPECT_EQ(quits, 0);

    // A click shows the same menu over the hidden window; its first item
    // brings the window back.
    click(QSystemTrayIcon::Trigger, kLCommandNotificationAreaOpen);
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_TRUE(WaitFor([&] { return Top()->isVisible(); }));

    // A double click runs the default item without the menu.
    click(QSystemTrayIcon::Trigger, kLCommandCloseToNotificationArea);
    ASSERT_TRUE(WaitFor([&] { return !Top()->isVisible(); }));
    // The answer 0 picks nothing, so the window can come back only through the default item.
    click(QSystemTrayIcon::DoubleClick, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(WaitFor([&] { return Top()->isVisible(); }));

    // "Exit (Turn Off)" ends the program as a quit does, and the icon goes
    // with it.
    click(QSystemTrayIcon::Trigger, kLCommandTurnOff);
    EXPECT_TRUE(WaitFor([&] { return quits == 1; }));
    EXPECT_FALSE(Read("Width").empty());
    // The window object still exists, since the quit only counted; the icon must have been removed
    // by the quit itself and not by a destructor.
    EXPECT_EQ(main.notificationAreaIcon, nullptr);
    LSetPopupMenuResponder(previous);
}

TEST_F(MainWindowSetUp, PlacementComesBackOnTheScreenItWasLeftOnAndStaysOnTheScreens) {
    // Placements are stored in pixels, while Qt measures in logical units: 2400 x 1400 on the
    // screen with twice the pixels is a window of 1200 x 700 there. Where unchanged is false the
    // window has to be moved or shrunk, and only where it ends up is checked.
    struct Case {
        const char* what;
        int x, y, width, height;
        const char* screen;  // the screen the window must be on
        bool unchanged;      // the same placement is saved again
        int slack = 0;       // pixels the position may move by: the frame's border is measured on the first screen
    } cases[] = {
        {"on the primary screen", 100, 50, 1200, 700, "Primary", true},
        {"on the second screen (twice the pixels)", 1600, 100, 2400, 1400, "Retina", true, 4},
        {"on a screen that has gone", 9000, 5000, 1200, 700, "Primary", false},
        {"larger than the screen", 0, 0, 1500, 1200, "Primary", false},
        {"above and left of every screen", -3000, -2000, 1100, 600, "Primary", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePlacement(c.x, c.y, c.width, c.height, "0");
        MainDialog& main = Start();
        ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
        QScreen* screen = Top()->screen();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->name().toStdString(), c.screen)
            << Top()->frameGeometry().x() << "," << Top()->frameGeometry().y();
        // Containment also covers the size: the 1500 x 1200 window cannot pass by being moved, it
        // has to be made smaller.
        EXPECT_TRUE(screen->availableGeometry().contains(Top()->frameGeometry()))
            << Top()->frameGeometry().x() << "," << Top()->frameGeometry().y() << " "
            << Top()->frameGeometry().width() << "x" << Top()->frameGeometry().height();
        // The quit is only counted, so it serves here to save the placement, which is then read
        // back.
        main.SendCommand(kLCommandQuit);
        if (c.unchanged) {
            // With a slack of 0 the position must match exactly; with 4, a stored 1600 may come
            // back as 1596 to 1604. The sizes get no slack.
            EXPECT_NEAR(std::stoi(Read("X")), c.x, c.slack);
            EXPECT_NEAR(std::stoi(Read("Y")), c.y, c.slack);
            EXPECT_EQ(Read("Width"), std::to_string(c.width));
            EXPECT_EQ(Read("Height"), std::to_string(c.height));
        }
        // Start constructs the new dialog before its assignment releases the old one, so the old
        // window is dropped here to keep two main windows from existing at once.
        window.reset();
        tessary::test::RunPendingEvents();
    }
}

TEST_F(MainWindowSetUp, AMaximisedWindowComesBackMaximised) {
    WritePlacement(1600, 100, 2400, 1400, "1");
    MainDialog& main = Start();
    // Being visible is not enough: the maximised state can arrive after the window is first shown.
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible() && Top()->isMaximized(); }));
    // The stored position still matters for a maximised window, since it decides which screen is
    // filled.
    EXPECT_EQ(Top()->screen()->name().toStdString(), "Retina");
    main.SendCommand(kLCommandQuit);
    EXPECT_EQ(Read("Maximized"), "1");
}

TEST_F(MainWindowSetUp, TheInfoBarShowsANoticeAboveTheStatusBarAndSendsItsButtonsCommands) {
    WritePlacement(100, 50, 1200, 700, "0");
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    LInfoBarBase& bar = main.infoBar;
    EXPECT_FALSE(bar.shown);

    bar.Show("Nothing but a message", nullptr, 9005, nullptr, 9006, nullptr, 9007, -1);
    EXPECT_TRUE(bar.shown);
    EXPECT_STREQ(bar.message, "Nothing but a message");
    EXPECT_EQ(bar.buttons[0].command, 9005) << "a button without text keeps its command";
    EXPECT_EQ(bar.buttons[2].command, 9007);
    EXPECT_STREQ(bar.buttons[1].text, "");
    EXPECT_EQ(bar.closeButton.command, 0) << "-1 means no close command";

    const std::string longText(5000, 'w');
    bar.Show("A newer version of Tessary is available.", "Download", kLCommandHomePage, longText.c_str(), 9006,
             nullptr, -1, 4242);
    // The button's text keeps 4095 characters and a closing zero; the rest of the 5000 is cut off.
    EXPECT_EQ(std::strlen(bar.buttons[1].text), 4095u);
    EXPECT_EQ(bar.buttons[2].command, -1);
    EXPECT_EQ(bar.closeButton.command, 4242);

    QWidget* strip = Top()->findChild<QWidget*>("9599");
    if (!strip) {
        for (QWidget* child : Top()->findChildren<QWidget*>()) {
            // The view is a QWidget under another type; the cast serves only to compare the two
            // addresses.
            if (LWindowGetControlView(&main, LInfoBarBase::kId) == reinterpret_cast<LNativeView*>(child)) strip = child;
        }
    }
    ASSERT_TRUE(strip);
    ASSERT_TRUE(WaitFor([&] { return strip->isVisible() && strip->height() == 40; }));
    QWidget* content = strip->parentWidget();
    // QRect's bottom() is the last row inside, hence the + 1: a strip from 600 with height 40 has
    // bottom() 639 and ends at 640, which fits a content height of 670.
    EXPECT_EQ(strip->geometry().bottom() + 1, content->height() - 30) << "right above the status bar";
    EXPECT_EQ(strip->width(), content->width());

    bar.Show("Check the new version.", "Home Page", kLCommandHomePage, nullptr, -1, nullptr, -1, 0);
    Top()->grab();  // paints the strip, which places its buttons
    // A width above 0 shows that the painting has placed the button, so the point computed from it
    // below really lies on it.
    ASSERT_GT(bar.buttons[0].rect.right, bar.buttons[0].rect.left);
    UrlOpenRecorder browser;
    const QPoint inside((bar.buttons[0].rect.left + bar.buttons[0].rect.right) / 2,
                        (bar.buttons[0].rect.top + bar.buttons[0].rect.bottom) / 2);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, inside);
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(browser.opened()[0], "https://www.orvelsoftware.com/zip/index.html");
}

// A quit asked while a message box is up (Ctrl+Q from another window, or the
// desktop's quit) ends the box first, with its Cancel answer, and then the
// program, with the placement saved.
TEST_F(MainWindowSetUp, AQuitWhileAMessageBoxIsUpEndsTheBoxFirst) {
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    // LAlertRunModal returns only when the box has ended, so the quit has to come from a timer
    // that fires while the box is up.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &main] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll->stop();
        // The timer is inside its own signal here, so it is deleted later, from the event loop,
        // not on the spot.
        poll->deleteLater();
        LAppleEvent quit;
        quit.kind = LAppleEvent::Kind::Quit;
        EXPECT_EQ(main.HandleAppleEvent(quit), kLAppleEventNoError);
    });
    poll->start(10);
    LAlertRequest request;
    request.message = "Error Creating Folder";
    request.buttons[0] = "Extract";
    request.buttons[1] = "Cancel";
    request.ownerView = main.view;
    // Answers count from 1, so 2 is buttons[1], "Cancel", although nobody pressed it.
    EXPECT_EQ(LAlertRunModal(request), 2);
    EXPECT_EQ(quits, 0) << "the quit goes on once the box has ended";
    ASSERT_TRUE(WaitFor([&] { return quits == 1; }));
    EXPECT_FALSE(Read("Width").empty()) << "the placement was saved";
}

// About Tessary, from the main window: its web-page link opens the product's
// own page from the endpoint table, the built-in one or the one configured.
TEST_F(MainWindowSetUp, AboutLinksToTheProductsPageOfTheEndpointTable) {
    MainDialog& main = Start();
    const struct {
        const char* configured;  // "Endpoints"/"product-site" (null: none)
        const char* opened;
    } cases[] = {{nullptr, "http://www.tessary.org"}, {"pages.example.test:8080", "http://pages.example.test:8080"}};
    for (const auto& c : cases) {
        if (c.configured) SettingsWriteStringCurrentUser(kEndpointSettingsSection, kEndpointProductSite, c.configured);
        tessary::test::ScriptedModalResponder responder;
        UrlOpenRecorder opened;
        // Runs while the box is up. It has to end the box itself, since OnCommand below does not
        // return before that.
        responder.Then([&](LWindow& box) {
            QWidget* link = LQtWidget(LFindControlView(box.view, LAboutBox::kWebPageId));
            ASSERT_NE(link, nullptr);
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
            tessary::test::RunPendingEvents();
            box.SendCommand(kLCommandCancel);
        });
        main.OnCommand(kLCommandAbout, 0);
        EXPECT_EQ(responder.titles(), std::vector<std::string>{"About Tessary"});
        EXPECT_EQ(opened.opened(), std::vector<std::string>{c.opened});
        // Removes the configured page so that it cannot reach a later case or test.
        SettingsDeleteValue(kSettingsCurrentUser, kEndpointSettingsSection, kEndpointProductSite);
    }
}

// The "Extract To:" label is as wide as its own text in its own font, and the
// output-folder field starts right after it.
TEST_F(MainWindowSetUp, TheExtractToLabelTakesItsTextsWidthAndTheFieldFollowsIt) {
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    auto* label = reinterpret_cast<QWidget*>(LWindowGetControlView(&main, kMainExtractToLabel));
    auto* field = reinterpret_cast<QWidget*>(LWindowGetControlView(&main, kMainExtractToField));
    ASSERT_TRUE(label && field);
    const double text = QFontMetricsF(label->font()).horizontalAdvance(QStringLiteral("Extract To:"));
    // Leaves room for rounding to whole pixels: for a text 61.3 wide, widths of 61 to 63 pass.
    EXPECT_GE(label->width(), text - 0.5);
    EXPECT_LE(label->width(), text + 2);
    // Label and field may have different parents, so both are mapped to the window before they are
    // compared.
    const QRect labelOnWindow(label->mapTo(Top(), QPoint(0, 0)), label->size());
    const QPoint fieldOnWindow = field->mapTo(Top(), QPoint(0, 0));
    EXPECT_GT(fieldOnWindow.x(), labelOnWindow.right());
    // QRect's right() is the last column inside: a label at 10 with width 62 has right() 71, and
    // the field may then start from 72 to 110.
    EXPECT_LT(fieldOnWindow.x(), labelOnWindow.right() + 40);
}
