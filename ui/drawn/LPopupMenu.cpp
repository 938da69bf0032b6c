/*
 * Builds a native menu item by item and pops it up over a window. New items and separators go to
 * current_, which is the root menu or the submenu opened last, while enabling, checking and
 * popping up work on the root.
 */
#include "ui/drawn/LPopupMenu.h"

#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "platform/cocoa/desktop/LPopupMenus.h"

// menu is declared before current_, so it already exists when current_ copies it.
LPopupMenu::LPopupMenu() : menu(LNativeMenuCreate()), current_(menu) {}

LPopupMenu::~LPopupMenu() { LNativeMenuDestroy(menu); }

void LPopupMenu::Add(std::uint32_t command, const char* title, const LKey* key) {
    // The shortcut reads as it does in the menu bar and the other menus ("Ctrl+,").
    const std::string shortcut = key ? LMainMenuBarKeyText(*key) : std::string();
    LNativeMenuAddItem(current_, static_cast<std::int32_t>(command), title, shortcut.c_str());
    // Items inside submenus count too, but separators and submenu titles do not, so a menu holding
    // only those still reads as empty.
    ++itemCount_;
}

void LPopupMenu::AddItem(std::uint32_t command, const char* title) {
    // Without a table the loop ends at once and the item shows no shortcut.
    for (int i = 0; accelerators && i < acceleratorCount; ++i) {
        if (accelerators[i].command == command) {
            Add(command, title, &accelerators[i].key);
            return;
        }
    }
    Add(command, title, nullptr);
}

void LPopupMenu::AddItemWithKey(std::uint32_t command, const char* title, const LKey& key) {
    if (key.code == 0) {
        AddItem(command, title);
        return;
    }
    Add(command, title, &key);
}

void LPopupMenu::AddSeparator() { LNativeMenuAddSeparator(current_); }

void LPopupMenu::BeginSubmenu(const char* title) {
    // Submenus hang from the root even while another is open, so they do not nest. When none is
    // made, items keep going where they went before.
    if (LNativeMenu* sub = LNativeMenuAddSubmenu(menu, title)) current_ = sub;
}

void LPopupMenu::EndSubmenu() { current_ = menu; }

void LPopupMenu::EnableItem(std::uint32_t command, bool enabled) {
    LNativeMenuEnableItem(menu, static_cast<std::int32_t>(command), enabled);
}

void LPopupMenu::CheckItem(std::uint32_t command, bool checked) {
    LNativeMenuCheckItem(menu, static_cast<std::int32_t>(command), checked);
}

bool LPopupMenu::IsItemEnabled(std::uint32_t command) const {
    return LNativeMenuIsItemEnabled(menu, static_cast<std::int32_t>(command));
}

std::int32_t LPopupMenu::PopUpRightAligned(LWindow* window, std::int32_t x, std::int32_t y) {
    return LNativeMenuPopUp(menu, window, x, y, true);
}

std::int32_t LPopupMenu::PopUp(LWindow* window, std::int32_t x, std::int32_t y) {
    return LNativeMenuPopUp(menu, window, x, y, false);
}
