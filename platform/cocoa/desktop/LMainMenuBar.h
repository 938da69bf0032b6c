#pragma once
// The main window's menu bar, built from portable code: the bar sits above
// the window's content, is the application's main menu (LMainMenu.h), and its
// items send their command ids to the window. Menus are addressed by their
// title. Main thread only.

#include <cstdint>
#include <string>

class LGuiCocoaImage;
struct LKey;
class LWindow;

// One item of a menu: a command with a title and an optional shortcut (a
// framework key code: character, modifiers in bits 16-23; 0 for none). A
// record with a null title is a separator.
struct LMenuBarItem {
    std::int32_t command = 0;
    const char* title = nullptr;
    std::uint32_t key = 0;
};

// Creates the bar in the top-level window of the main window, replacing an
// earlier one, and makes it the main menu with the window as its owner.
bool LMainMenuBarCreate(LWindow* window);
// Takes the bar down again (the main menu is none afterwards).
void LMainMenuBarDestroy();
bool LMainMenuBarExists();
// The window the bar belongs to, or null.
LWindow* LMainMenuBarWindow();

// Appends a menu with the items at the end of the bar.
bool LMainMenuBarAddMenu(const char* title, const LMenuBarItem* items, int count);
// Appends the program's own menu: like LMainMenuBarAddMenu, but its items'
// shortcuts work in every window of the program that no modal dialog holds.
bool LMainMenuBarAddApplicationMenu(const char* title, const LMenuBarItem* items, int count);
// Appends the menus of a table: a record -1 with a title opens a menu (a
// submenu inside a menu), -1 without a title closes it, a record without a
// title is a separator and every other record an item of the open menu.
// Records outside a menu are skipped.
bool LMainMenuBarAddMenus(const LMenuBarItem* table, int count);
// Removes every menu with the title; answers how many went.
int LMainMenuBarRemoveMenu(const char* title);
// The menus of the bar in order: their number and the title of one (at most
// 4,095 bytes; empty for an index out of range).
int LMainMenuBarMenuCount();
void LMainMenuBarMenuTitle(int index, char* titleBuffer);
// The number of items (separators included) of the first menu with the
// title; -1 without one.
int LMainMenuBarItemCount(const char* title);
// The item at the index of that menu: its command (0 for a separator), its
// title and its shortcut key code. False when there is none.
bool LMainMenuBarItemAt(const char* title, int index, LMenuBarItem* item, char* titleBuffer);
// Inserts an item with the command just before the first item of another
// command, in that item's menu.
void LMainMenuBarInsertItemBefore(std::int32_t command, std::int32_t beforeCommand, const char* title);
// Gives the command's first item a shortcut (a framework key code).
void LMainMenuBarSetItemKey(std::int32_t command, std::uint32_t key);
// Shows the picture beside every item of the command (an empty picture
// takes it away).
void LMainMenuBarSetItemImage(std::int32_t command, const LGuiCocoaImage& image);
// Whether the command's first item shows a picture.
bool LMainMenuBarItemHasImage(std::int32_t command);
// The text the bar shows beside an item for the key (a framework key code;
// "Ctrl+T", "F2", "Del"), for menus that show shortcuts beside their items
// the way the bar does. Empty for 0.
std::string LMainMenuBarKeyText(std::uint32_t key);
std::string LMainMenuBarKeyText(const LKey& key);
