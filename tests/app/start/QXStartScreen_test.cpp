// The start screen and the launch wizard: which of them a start shows, what
// a click on a tile or a button sends to the main window, what the check
// boxes write, and the hover animation's frames on a clock the test turns.
#include "app/start/QXStartScreen.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/start/LLaunchWizard.h"
#include "app/window/MainDialog.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

std::string Setting(const char* key) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", key, "", value);
    return value;
}

QWidget* ControlWidget(LWindow& window, std::int32_t id) { return LQtWidget(LFindControlView(window.view, id)); }

// A mouse move without buttons, straight to the view (the pointer may be
// over another window of the screen).
void Hover(QWidget* view, const QPoint& point) {
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(view->mapToGlobal(point)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so the view has been given the move by the time Hover
    // ends.
    QCoreApplication::sendEvent(view, &move);
}

class StartWindows : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    }
    void TearDown() override {
        // A test stopped by a failed ASSERT can leave its window open; it is ended here, before
        // the base fixture tears down.
        if (startScreen.IsAlive()) startScreen.EndDialog(0);
        if (wizard.IsAlive()) wizard.EndDialog(0);
        WindowTest::TearDown();
    }
    // The main window stand-in, shown, with the start screen over it.
    void ShowStartScreen() {
        CreateShown(main, 1200, 700);
        ASSERT_TRUE(startScreen.Show(&main));
        ASSERT_TRUE(WaitFor([&] { return startScreen.IsAlive() && startScreen.screen.Width() > 0; }));
        // The first painting lays the tiles out.
        LTopLevelOf(&startScreen)->grab();
        // Tile 5 is the last one clicked by the cases; a bottom above 0 shows that the layout has
        // run before a test reads the boxes.
        ASSERT_GT(startScreen.screen.tiles[5].bottom, 0);
    }
    // The boxes are in backing pixels but Qt's mouse events take logical points, so the scale is
    // divided out. A box from 100 to 300 at scale 2 has its middle at pixel 200, which is point
    // 100.
    QPoint Middle(const LPixelBox& box) const {
        const double scale = LViewGetBackingScale(startScreen.view);
        return QPoint(int((box.left + box.right) / 2 / scale), int((box.top + box.bottom) / 2 / scale));
    }
    void Click(const QPoint& point) {
        QTest::mouseClick(ControlWidget(startScreen, kStartScreenControl), Qt::LeftButton, {}, point);
    }

    // Declared before the two windows shown over it, so it is destroyed after them.
    RecordingWindow main;
    QXStartScreenWindow startScreen;
    LauncWizEmbeddedWindow wizard;
};

TEST_F(StartWindows, ATileClickSendsItsCommandAndClosesTheStartScreen) {
    // A tile's index, the command main must receive for it, and the chosenKind that stays readable
    // on the closed screen.
    struct Case {
        int tile;
        std::int32_t command;
        std::int32_t kind;
    };
    const Case cases[] = {{0, 3035, 1}, {1, 3156, 2}, {2, 3151, 1}, {3, 3152, 1}, {4, 3044, 2}, {5, 3159, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        ShowStartScreen();
        Click(Middle(startScreen.screen.tiles[c.tile]));
        ASSERT_TRUE(WaitFor([&] { return !startScreen.IsAlive(); }));
        RunPendingEvents();
        // The whole list is compared, so an extra command fails too, such as the 3157 that closing
        // without a choice sends.
        EXPECT_EQ(main.Ids(), std::vector<std::int32_t>{c.command}) << "no created notice after a choice";
        EXPECT_EQ(startScreen.chosenKind, c.kind);
        EXPECT_EQ(Setting("ShowStartScreen"), "1");
        // main is shared by all cases; without this the next case would find two commands.
        main.commands.clear();
    }
}

TEST_F(StartWindows, ClosingWithTheBoxClearedWritesZeroAndSendsTheCreatedNotice) {
    ShowStartScreen();
    // A copy, so both clicks aim at the same place whatever the screen does to its own box in
    // between.
    const LPixelBox box = startScreen.screen.checkBox;
    const double scale = LViewGetBackingScale(startScreen.view);
    // On the box's row but right of the box: not the box.
    Click(QPoint(int((box.right + 3 * (box.right - box.left)) / scale), int((box.top + box.bottom) / 2 / scale)));
    // For a box from 20 to 36 the click above lands at pixel 36 + 3 * 16 = 84, well clear of it.
    EXPECT_TRUE(startScreen.screen.checked);
    Click(Middle(box));
    EXPECT_FALSE(startScreen.screen.checked);
    // Closes the screen with no tile chosen, which is why chosenKind must still be 0 below.
    startScreen.SendCommand(9995);
    ASSERT_TRUE(WaitFor([&] { return !startScreen.IsAlive(); }));
    RunPendingEvents();
    EXPECT_EQ(Setting("ShowStartScreen"), "0");
    EXPECT_EQ(main.Ids(), std::vector<std::int32_t>{3157});
    EXPECT_EQ(startScreen.chosenKind, 0);
}

TEST_F(StartWindows, TheHoverAnimationEasesOutOnTheInjectedClock) {
    // The eased value against the formula, and exact at both ends.
    EXPECT_EQ(LStartScreenEaseOut(100, 0), 0);
    // Halfway through the 300 milliseconds half the time is left; 0.5 cubed is 0.125, so the value
    // is 87.5, rounded to 88.
    EXPECT_EQ(LStartScreenEaseOut(100, 150), 88);  // 100 x (1 - 0.125)
    EXPECT_EQ(LStartScreenEaseOut(100, 299), 100);
    EXPECT_EQ(LStartScreenEaseOut(100, 300), 100);
    EXPECT_EQ(LStartScreenEaseOut(-100, 150), -88) << "halves round away from zero";

    ShowStartScreen();
    QXStartScreen& screen = startScreen.screen;
    std::uint32_t now = 5000;
    // The clock reads the local variable by reference, so the animation's time stands still until
    // the test assigns to now.
    screen.clock = [&] { return now; };
    QWidget* view = ControlWidget(startScreen, kStartScreenControl);
    const LPixelBox tile = screen.tiles[1];
    Hover(view, Middle(tile));
    ASSERT_TRUE(WaitFor([&] { return screen.hoverIndex == 1; }));
    EXPECT_EQ(screen.hoverStart, 5000u);

    // The highlight's outline sits on the tile's edge only once the 300
    // milliseconds are over; halfway it is still inside.
    const int edgeX = (tile.left + tile.right) / 2, edgeY = tile.top;
    // Each call grabs a new frame, painted at the current now. The image is in device pixels like
    // the tile's box, so the edge is used without the scale that Middle divides out.
    auto outlineAtEdge = [&] {
        const QImage frame = view->grab().toImage();
        const QColor pixel = frame.pixelColor(edgeX, edgeY);
        return pixel.blue() > 200 && pixel.red() < 180;
    };
    EXPECT_FALSE(outlineAtEdge());
    EXPECT_TRUE(screen.Animating()) << "painting a running animation arms the timer";
    // 5150 - 5000 is 150 milliseconds, half the run; 5300 below is exactly its end.
    now = 5150;
    EXPECT_FALSE(outlineAtEdge());
    now = 5300;
    EXPECT_TRUE(outlineAtEdge());
    // The timer runs until it sees the animation over, then stops.
    ASSERT_TRUE(WaitFor([&] { return !screen.Animating(); }));

    // Staying on the tile keeps the start; another tile starts again.
    now = 6000;
    Hover(view, Middle(tile) + QPoint(2, 0));
    // No change is expected, so there is nothing to wait for; running the events gives a wrong
    // restart the chance to show as 6000.
    RunPendingEvents();
    EXPECT_EQ(screen.hoverStart, 5000u);
    Hover(view, Middle(screen.tiles[2]));
    ASSERT_TRUE(WaitFor([&] { return screen.hoverIndex == 2; }));
    EXPECT_EQ(screen.hoverStart, 6000u);
}

TEST_F(StartWindows, TheLaunchWizardSendsTheChosenCommandAndWritesItsBox) {
    struct Case {
        std::int32_t button;
        bool dontShow;
        std::vector<std::int32_t> sent;
        std::int32_t choice;
        const char* stored;
    };
    // The stored string is the reverse of the box: ticked gives "0", clear gives "1", and the
    // close button writes it as well.
    const Case cases[] = {
        {kLaunchOpen, true, {3035}, 1, "0"},
        {kLaunchCreate, false, {3157}, 2, "1"},
        {kLaunchClose, true, {}, 0, "0"},
    };
    CreateShown(main, 1200, 700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        main.commands.clear();
        ASSERT_TRUE(wizard.Show(&main));
        // The buttons and the box are looked up below the page's own view, so that has to exist
        // too.
        ASSERT_TRUE(WaitFor([&] { return wizard.IsAlive() && wizard.page.view != nullptr; }));
        EXPECT_EQ(std::string(wizard.title.c_str()), "Launch Tessary");
        if (c.dontShow) QTest::mouseClick(ControlWidget(wizard.page, kLaunchDontShow), Qt::LeftButton, {}, QPoint(5, 8));
        // Checked for a clear box as well: the second case must not inherit the tick of the first.
        EXPECT_EQ(LButtonIsChecked(&wizard.page, kLaunchDontShow), c.dontShow);
        QTest::mouseClick(ControlWidget(wizard.page, c.button), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(WaitFor([&] { return !wizard.IsAlive(); }));
        RunPendingEvents();
        EXPECT_EQ(main.Ids(), c.sent);
        EXPECT_EQ(wizard.choice, c.choice);
        EXPECT_EQ(Setting("ShowLaunchWizard"), c.stored);
    }
}

TEST_F(StartWindows, ClickingIntoTheMainWindowClosesTheWizardWithoutAChoice) {
    CreateShown(main, 1200, 700);
    ASSERT_TRUE(wizard.Show(&main));
    ASSERT_TRUE(WaitFor([&] { return wizard.IsAlive(); }));
    QWidget* mainTop = LTopLevelOf(&main);
    // Activating the main window takes the activation from the wizard; no mouse event is needed to
    // close it.
    mainTop->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return !wizard.IsAlive(); }));
    RunPendingEvents();
    EXPECT_EQ(wizard.choice, 0);
    EXPECT_TRUE(main.commands.empty());
}

// Which window a start shows: only a plain start shows one, and the two
// settings choose it.
class StartupWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    }
};

TEST_F(StartupWindow, OnlyAPlainStartShowsTheStartScreenOrTheWizard) {
    ScopedTempDir dir;
    const std::string archive = dir / "a.zip";
    ASSERT_TRUE(WriteFile(dir / "a.txt", "a"));
    ASSERT_EQ(RunTool({"zip", "-q", archive, "a.txt"}, dir.path()).exitCode, 0);
    struct Case {
        const char* name;
        const char* showLaunchWizard;  // null: not stored
        const char* showStartScreen;
        std::vector<std::string> arguments;  // kept program arguments after the program's name
        bool document;
        bool startScreen;
        bool wizard;
    };
    // ShowLaunchWizard at "0" keeps both windows away, even with ShowStartScreen at "1". Otherwise
    // ShowStartScreen at "0" brings the wizard in place of the start screen.
    const Case cases[] = {
        {"plain, nothing stored", nullptr, nullptr, {}, false, true, false},
        {"start screen off", nullptr, "0", {}, false, false, true},
        {"both off", "0", "1", {}, false, false, false},
        {"with a document", nullptr, nullptr, {}, true, false, false},
        {"with options", nullptr, nullptr, {"-zip", "list.txt"}, false, false, false},
    };
    // The kept arguments point into the process's own argument texts.
    const int keptCount = LProgramArgumentCount();
    // Copied before the first case replaces the arguments, and put back after the last for the
    // tests that follow in this process.
    std::vector<char*> kept(LProgramArguments(), LProgramArguments() + keptCount);
    kept.push_back(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
        if (c.showLaunchWizard) SettingsWriteStringCurrentUser("Settings", "ShowLaunchWizard", c.showLaunchWizard);
        if (c.showStartScreen) SettingsWriteStringCurrentUser("Settings", "ShowStartScreen", c.showStartScreen);
        std::vector<std::string> arguments = {"tessary"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> pointers;
        // The pointers are taken after the last insert, since growing the vector could move the
        // strings. Both vectors outlive the window of their case.
        for (std::string& argument : arguments) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        // The count leaves out the closing null: with "-zip" and "list.txt" it is 3, while
        // pointers holds 4.
        LFilterProgramArguments(static_cast<int>(arguments.size()), pointers.data());

        auto window = std::make_unique<MainDialog>();
        if (c.document) {
            LAppleEvent documents;
            documents.kind = LAppleEvent::Kind::OpenDocuments;
            documents.documents = {archive};
            // Handed over before the set-up, so the document is already known when the start-up
            // window is decided.
            window->HandleAppleEvent(documents);
        }
        window->SetUpMainWindow();
        ASSERT_TRUE(WaitFor([&] { return window->startupWindowDecided; }));
        // The start-up timer shows the window a moment later.
        if (c.startScreen || c.wizard) {
            ASSERT_TRUE(WaitFor([&] { return window->startScreen.IsAlive() || window->launchWizard.IsAlive(); }));
        }
        RunPendingEvents();
        EXPECT_EQ(window->startScreen.IsAlive(), c.startScreen);
        EXPECT_EQ(window->launchWizard.IsAlive(), c.wizard);
        window.reset();
        RunPendingEvents();
    }
    LFilterProgramArguments(keptCount, kept.data());
}

}  // namespace
}  // namespace tessary::test
