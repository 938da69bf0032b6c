#pragma once
// Menus built from tables, the menu holder LMenu, the main menu holder,
// shortcut keys of items, and what choosing an item does: its command id goes
// to the window that owns the menu. Platform code only; main thread.
//
// A menu table is a run of records {command, title, image}: a positive
// command with a title is an item (a positive image id names its picture), a
// command of -2 or less with a title an item for the negated command, -1 with
// a title opens a submenu whose items follow up to the record -1 without a
// title, and 0 without a title is a separator; anything else is skipped.

#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <cstdint>

#include "ui/framework/LKey.h"

class LGuiCocoaImage;
class LPaintControl;
class LWindow;
class QAction;

struct LMenuShortcut {
    LKey key;
    std::int32_t command;
};

struct LMenuTableRecord {
    std::int32_t command;
    const char* title;
    std::int32_t image;
};

// The holder of a menu: the menu (a QMenu, or the menu bar for the main
// menu), the window that owns it and the holder's own shortcut table.
struct LMenu {
    LMenu() = default;
    // A new menu with the cleaned title, owned by the window.
    LMenu(const char* title, LWindow* window);
    ~LMenu();
    LMenu(const LMenu&) = delete;
    LMenu& operator=(const LMenu&) = delete;

    std::uint32_t flags = 0;
    QWidget* menu = nullptr;
    LWindow* window = nullptr;
    const LMenuShortcut* shortcuts = nullptr;
    int shortcutCount = 0;
    bool ownsMenu = false;
};

// The window a menu belongs to (its own or its parent menus'), or null.
LWindow* LMenuWindow(QWidget* menu);
void LMenuSetWindow(QWidget* menu, LWindow* window);

void LMenuAddTableItem(LMenu* holder, std::int32_t command, const char* title, const LMenuShortcut* shortcuts,
                       int count, std::int32_t image);
// Adds the submenu (or the single item) of record `index`; answers the index
// behind what it used.
int LMenuAddSubmenuFromTable(LMenu* holder, const LMenuTableRecord* table, int index, int count,
                             const LMenuShortcut* shortcuts, int shortcutCount);
// Adds the records from *index up to the end record (or the count), leaving
// *index behind them.
void LMenuAddItemsFromTable(LMenu* holder, const LMenuTableRecord* table, int* index, int count,
                            const LMenuShortcut* shortcuts, int shortcutCount);
// Resets the nesting depth of the table builder (the menu bar is built at
// depth 0).
void LMenuResetTableDepth();
QMenu* LMenuFindSubmenu(LMenu* holder, const char* title);
void LMenuAddSubmenu(LMenu* holder, LMenu* other, const char* title);
void LMenuCheckItem(LMenu* holder, std::int32_t command);
QAction* LMenuAddImageItem(LMenu* holder, std::int32_t command, const char* title, const LGuiCocoaImage& image);

// The main menu: the menu bar of the main window.
void LMainMenuSet(QWidget* menuBar, LWindow* mainWindow);
LMenu* LMainMenuHolder();
// The application's help menu, found by the title "Help".
void LMainMenuSetHelpMenu(QMenu* menu);
void LMainMenuInsertItemBefore(std::int32_t command, std::int32_t beforeCommand, const char* title);
void LMainMenuSetItemShortcut(std::int32_t command, const LMenuShortcut* shortcuts, int count);

// Key equivalents: the text (a lower-case letter stands for the letter key;
// Shift in the mask then means the upper case) and the modifier mask in
// framework modifier bits (Command, Shift, Option, Control).
struct LKeyEquivalent {
    QString text;
    std::uint32_t modifierMask = 0;
    bool operator==(const LKeyEquivalent&) const = default;
};
LKeyEquivalent LMenuKeyEquivalentForKey(const LKey& key);
// The Qt shortcut of a key equivalent: Command is Ctrl, Option Alt,
// Control Meta.
QKeySequence LMenuKeySequence(const LKeyEquivalent& equivalent);
void LMenuSetItemShortcut(QWidget* menu, std::int32_t command, const LKey& key);

// What choosing an item does: a pop-up paint control being tracked gets the
// item's command (detail 0); else the pop-up window being tracked, or else
// the window of the item's menu, gets it, when it is alive and nothing
// blocks it. An edit in progress ends first. An item chosen by its shortcut
// offers the key to the window view's key handler first (key down, then,
// without Command, its character): a key the handler takes sends nothing.
void LMenuHandleItemClick(QAction* item);
void LMenuSetCurrentPopupMenuWindow(LWindow* window);
LWindow* LMenuCurrentPopupMenuWindow();
// Set while a paint control's menu is tracked; the caller clears it.
void LMenuSetCurrentPopupMenuPaintControl(LPaintControl* control);
LPaintControl* LMenuCurrentPopupMenuPaintControl();
// The filter every item carries that turns its shortcut into a choice with
// the key as the current key event.
QObject* LMenuShortcutFilter();

// Sends one command to a window whenever its menu is about to open.
class LMainMenuDelegate : public QObject {
public:
    LMainMenuDelegate(QMenu* menu, LWindow* window, std::int32_t menuOpeningCommand);
    LWindow* window = nullptr;
    std::int32_t menuOpeningCommand = 0;
};
