#pragma once
// LPopupMenu: the pop-up and drop-down menus of the self-drawn strips. It
// owns one menu and knows an optional accelerator table, so that an item
// whose command has a shortcut shows it. A chosen item's command goes to the
// window the menu pops up for. Main thread only.

#include <cstdint>

#include "ui/framework/LKey.h"

struct LNativeMenu;
class LWindow;

class LPopupMenu {
public:
    LPopupMenu();
    ~LPopupMenu();
    LPopupMenu(const LPopupMenu&) = delete;
    LPopupMenu& operator=(const LPopupMenu&) = delete;

    // Shows the shortcut of the table's first entry for the command, if any.
    void AddItem(std::uint32_t command, const char* title);
    // With a key whose code is 0 this is AddItem.
    void AddItemWithKey(std::uint32_t command, const char* title, const LKey& key);
    void AddSeparator();
    // Items added after this go into a new submenu until EndSubmenu.
    void BeginSubmenu(const char* title);
    void EndSubmenu();
    void EnableItem(std::uint32_t command, bool enabled);
    void CheckItem(std::uint32_t command, bool checked);
    bool IsItemEnabled(std::uint32_t command) const;
    bool IsEmpty() const { return itemCount_ == 0; }
    // Pops the menu up with its right edge at the point (window pixels) and
    // answers the chosen command (0: none).
    std::int32_t PopUpRightAligned(LWindow* window, std::int32_t x, std::int32_t y);
    // Pops the menu up with its top-left corner at the point.
    std::int32_t PopUp(LWindow* window, std::int32_t x, std::int32_t y);

    const LAcceleratorEntry* accelerators = nullptr;
    int acceleratorCount = 0;
    LNativeMenu* menu = nullptr;

private:
    void Add(std::uint32_t command, const char* title, const LKey* key);

    LNativeMenu* current_ = nullptr;  // where items go: the menu or an open submenu
    int itemCount_ = 0;
};
