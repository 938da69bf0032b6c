#pragma once
// Pop-up menus built by command id and run at a point of a window. A menu
// holds items (command id, title, an optional shortcut text shown beside the
// title, enabled and checked states), separators and submenus. Running it
// shows the menu and sends the chosen item's command (notify code 0) to the
// window it pops up for.
//
// Tests install a responder: it is handed what would be shown and answers
// the chosen command (0: none), so no run waits for a person. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LNativeMenu;
class LWindow;

// One line of a menu as a responder sees it; submenu items follow their
// submenu's line with depth + 1.
struct LPopupMenuLine {
    int depth = 0;
    bool separator = false;
    bool submenu = false;
    std::int32_t command = 0;
    std::string title;
    std::string shortcut;
    bool enabled = true;
    bool checked = false;
    bool isDefault = false;  // the menu's default item, shown in bold
};

struct LPopupMenuRun {
    std::vector<LPopupMenuLine> lines;
    // The point in window pixels and whether the menu's right edge is there.
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool rightAligned = false;
};

using LPopupMenuResponder = std::function<std::int32_t(const LPopupMenuRun& run)>;
// Installs a responder (empty: none) and answers the one it replaces.
LPopupMenuResponder LSetPopupMenuResponder(LPopupMenuResponder responder);

LNativeMenu* LNativeMenuCreate();
void LNativeMenuDestroy(LNativeMenu* menu);
void LNativeMenuAddItem(LNativeMenu* menu, std::int32_t command, const char* title, const char* shortcutText);
void LNativeMenuAddSeparator(LNativeMenu* menu);
// A submenu appended to the menu; owned by it.
LNativeMenu* LNativeMenuAddSubmenu(LNativeMenu* menu, const char* title);
// Every item of the command, in the menu and its submenus.
void LNativeMenuEnableItem(LNativeMenu* menu, std::int32_t command, bool enabled);
void LNativeMenuCheckItem(LNativeMenu* menu, std::int32_t command, bool checked);
bool LNativeMenuIsItemEnabled(LNativeMenu* menu, std::int32_t command);
// Makes the item of the command the menu's default item (shown in bold).
void LNativeMenuSetDefaultItem(LNativeMenu* menu, std::int32_t command);
// What the menu shows, as a responder would see it.
std::vector<LPopupMenuLine> LNativeMenuLines(LNativeMenu* menu);
// Runs the menu at (x, y) window pixels (its right edge there when
// rightAligned) and sends the chosen command to the window; answers it (0:
// none chosen).
std::int32_t LNativeMenuPopUp(LNativeMenu* menu, LWindow* window, std::int32_t x, std::int32_t y,
                              bool rightAligned);
// The same at the mouse (its right edge there when rightAligned).
std::int32_t LNativeMenuPopUpAtMouse(LNativeMenu* menu, LWindow* window, bool rightAligned);
