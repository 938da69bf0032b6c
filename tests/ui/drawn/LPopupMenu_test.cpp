// The pop-up menu wrapper: shortcuts from the accelerator table, submenus,
// enabling, and the chosen command reaching the window.
#include "ui/drawn/LPopupMenu.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "platform/cocoa/desktop/LMenu.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;

TEST(PopupMenu, ShortcutsComeFromTheFirstTableEntryOfTheCommandAndReadAsInTheMenuBar) {
    const LAcceleratorEntry table[] = {
        {LKey(kLKeyCommand | 'E', true), 3031},
        {LKey(kLKeyCommand | 'X', true), 3031},
        {LKey(kLKeyCommand | 'T', true), 3050},
        {LKey(kLKeyCommand | ',', true), 3014},
        {LKey(LKeyCodeOfHardwareKey(0x33, kLKeyCommand), true), 3041},
    };
    LPopupMenu menu;
    menu.accelerators = table;
    menu.acceleratorCount = 5;
    menu.AddItem(3031, "Extract...");
    menu.AddItemWithKey(3050, "Test", LKey());  // a zero key: the table still gives one
    menu.AddItemWithKey(3060, "View", LKey(kLKeyCommand | 'V', true));
    menu.AddItem(3070, "Plain");
    menu.AddItem(3014, "Settings...");
    menu.AddItem(3041, "Delete");
    const auto lines = LNativeMenuLines(menu.menu);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].title, "Extract...");
    // The same words as the menu bar and the window's other menus, never glyphs.
    const char* const expected[] = {"Ctrl+E", "Ctrl+T", "Ctrl+V", "", "Ctrl+,", "Ctrl+Backspace"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].shortcut, expected[i]) << lines[i].title;
    }
}

class PopupMenuInWindow : public tessary::test::WindowTest {};

TEST_F(PopupMenuInWindow, SubmenusEnablingAndTheChosenCommand) {
    RecordingWindow window;
    CreateShown(window);
    LPopupMenu menu;
    menu.BeginSubmenu("Share Options");
    menu.AddItem(9301, "Hide share icons");
    menu.AddItem(9302, "Show share icons");
    menu.EndSubmenu();
    menu.EnableItem(9302, false);
    EXPECT_FALSE(menu.IsItemEnabled(9302));
    EXPECT_TRUE(menu.IsItemEnabled(9301));

    std::vector<LPopupMenuLine> seen;
    LPopupMenuResponder previous = LSetPopupMenuResponder([&](const LPopupMenuRun& run) {
        seen = run.lines;
        return 9301;
    });
    EXPECT_EQ(menu.PopUp(&window, 10, 20), 9301);
    LSetPopupMenuResponder(previous);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].submenu);
    EXPECT_EQ(seen[0].title, "Share Options");
    EXPECT_EQ(seen[1].depth, 1);
    EXPECT_FALSE(seen[2].enabled);
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{9301});
}

// Without a responder the menu runs for real: 10 points in from the screen's
// edge for a point 5 points from it, with the window recorded as the pop-up
// window while it runs, and the chosen command reaching the window once.
TEST_F(PopupMenuInWindow, ARealMenuKeepsItsMarginAndSendsTheChoiceOnce) {
    RecordingWindow window;
    CreateShown(window);
    QWidget* view = tessary::test::ViewOf(window);
    LPopupMenu menu;
    menu.AddItem(9401, "Open");
    menu.AddItem(9402, "Extract");
    QMenu* shown = nullptr;
    QPoint opened(-1, -1);
    LWindow* recorded = nullptr;
    QTimer::singleShot(0, view, [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!shown) return;
        opened = shown->geometry().topLeft();
        recorded = LMenuCurrentPopupMenuWindow();
        shown->setActiveAction(shown->actions().at(1));
        QTest::keyClick(shown, Qt::Key_Return);
    });
    const QRect screen = view->window()->screen()->geometry();
    // The point in the window's pixels that lies 5 points right of the
    // screen's left edge.
    const QPoint inView = view->mapFromGlobal(QPoint(screen.left() + 5, screen.top() + 100));
    const double scale = LViewGetBackingScale(window.view);
    EXPECT_EQ(menu.PopUp(&window, int(inView.x() * scale), int(inView.y() * scale)), 9402);
    ASSERT_TRUE(shown);
    EXPECT_EQ(opened.x(), screen.left() + 10);
    EXPECT_EQ(recorded, &window);
    EXPECT_EQ(LMenuCurrentPopupMenuWindow(), nullptr);
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{9402});
}
