// The main window's menu operations act on the main menu by command id.
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "app/window/LMainWindow.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"

namespace {

// Builds a two-menu bar in memory and installs it through a static call, so that the window's menu
// operations and the LMainMenu queries work on the same items. The File menu holds ids 3000 to
// 3003 at positions 0 to 3, which lets a test check an item either by id or through
// file->actions(). The second menu holds the single id 3010 and shows that a lookup is not
// confined to one menu.
class MainWindowMenu : public ::testing::Test {
protected:
    void SetUp() override {
        file = bar.addMenu("File");
        edit = bar.addMenu("View");
        for (int id = 3000; id <= 3003; ++id) LCocoaMenuImpl::AddItem(file, id, "Item");
        LCocoaMenuImpl::AddItem(edit, 3010, "Sort");
        LCocoaMenuImpl::SetMainMenu(&bar);
    }
    // The bar dies with the fixture, so the installed pointer is cleared before that happens.
    void TearDown() override { LCocoaMenuImpl::SetMainMenu(nullptr); }

    QMenuBar bar;
    QMenu* file = nullptr;
    QMenu* edit = nullptr;
    LMainWindow window;
};

}  // namespace

TEST_F(MainWindowMenu, ItemsAreEnabledByIdByListAndByRange) {
    // A zero ends the list; with the zero in front, 3000 and 3001 are not reached.
    const std::int32_t startsWithEnd[] = {0, 3000, 3001};
    window.EnableMenuItems(startsWithEnd, false);
    for (int id = 3000; id <= 3003; ++id) EXPECT_TRUE(LMainMenuIsItemEnabled(id)) << id;

    const std::int32_t list[] = {3001, 3010, 0, 3002};
    window.EnableMenuItems(list, false);
    EXPECT_FALSE(LMainMenuIsItemEnabled(3001));
    EXPECT_FALSE(LMainMenuIsItemEnabled(3010)) << "found in every submenu";
    EXPECT_TRUE(LMainMenuIsItemEnabled(3002)) << "behind the end of the list";

    window.EnableMenuItemRange(3003, 3000, false);  // first > last: nothing
    EXPECT_TRUE(LMainMenuIsItemEnabled(3000));
    window.EnableMenuItemRange(3000, 3002, false);
    EXPECT_FALSE(LMainMenuIsItemEnabled(3000));
    EXPECT_FALSE(LMainMenuIsItemEnabled(3002));
    EXPECT_TRUE(LMainMenuIsItemEnabled(3003));
    window.EnableMenuItem(3000, true);
    EXPECT_TRUE(LMainMenuIsItemEnabled(3000));
    EXPECT_FALSE(LMainMenuIsItemEnabled(4242)) << "an id that is not in the menu";
}

TEST_F(MainWindowMenu, ARadioCheckLeavesOnlyTheCommandChecked) {
    window.CheckMenuItem(3000, true);
    window.CheckMenuItem(3002, true);
    window.CheckMenuRadioItem(3000, 3002, 3001);
    EXPECT_FALSE(LMainMenuIsItemChecked(3000));
    EXPECT_TRUE(LMainMenuIsItemChecked(3001));
    EXPECT_FALSE(LMainMenuIsItemChecked(3002));
}

TEST_F(MainWindowMenu, TitlesSeparatorsAndRemovals) {
    // In this notation "&&" is a literal ampersand, a single "&" marks the mnemonic and the tab
    // starts the shortcut.
    window.SetMenuItemTitle(3001, "Save && &Close\tCtrl+W");
    char title[kLShortStringSize];
    ASSERT_TRUE(LMainMenuGetItemTitle(3001, title));
    EXPECT_STREQ(title, "Save & Close");
    EXPECT_EQ(file->actions()[1]->text().toStdString(), "Save && Close") << "a literal & for Qt";

    window.InsertMenuSeparator(3002);
    // Four items and the separator, which takes index 2 and pushes 3002 to index 3.
    ASSERT_EQ(file->actions().size(), 5);
    EXPECT_TRUE(file->actions()[2]->isSeparator());

    window.RemoveMenuItem(3003);
    EXPECT_FALSE(LMainMenuGetItemTitle(3003, title));
    EXPECT_EQ(file->actions().size(), 4);
}
