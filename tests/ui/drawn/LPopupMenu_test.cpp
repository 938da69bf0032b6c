// The pop-up menu wrapper: shortcuts from the accelerator table, submenus,
// enabling, and the chosen command reaching the window.
#include "ui/drawn/LPopupMenu.h"

#include "platform/cocoa/desktop/LPopupMenus.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;

namespace {

std::string DisplayText(const LKey& key) {
    char text[kLShortStringSize] = {};
    LKey::GetDisplayText(key, text);
    return text;
}

}  // namespace

TEST(PopupMenu, ShortcutsComeFromTheFirstTableEntryOfTheCommand) {
    const LAcceleratorEntry table[] = {
        {LKey(kLKeyCommand | 'E', true), 3031},
        {LKey(kLKeyCommand | 'X', true), 3031},
        {LKey(kLKeyCommand | 'T', true), 3050},
    };
    LPopupMenu menu;
    menu.accelerators = table;
    menu.acceleratorCount = 3;
    menu.AddItem(3031, "Extract...");
    menu.AddItemWithKey(3050, "Test", LKey());  // a zero key: the table still gives one
    menu.AddItemWithKey(3060, "View", LKey(kLKeyCommand | 'V', true));
    menu.AddItem(3070, "Plain");
    const auto lines = LNativeMenuLines(menu.menu);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].title, "Extract...");
    EXPECT_EQ(lines[0].shortcut, DisplayText(table[0].key));
    EXPECT_EQ(lines[1].shortcut, DisplayText(table[2].key));
    EXPECT_EQ(lines[2].shortcut, DisplayText(LKey(kLKeyCommand | 'V', true)));
    EXPECT_EQ(lines[3].shortcut, "");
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
