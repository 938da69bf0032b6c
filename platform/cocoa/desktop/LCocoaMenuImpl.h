#pragma once
// LCocoaMenuImpl: operations on Qt menus whose items carry their command id
// (the action's data). A menu is a QMenu or the QMenuBar; "the items of a
// command" are every action whose id matches, searched depth first through
// the menu and all its submenus in item order. Id -1 is never searched for.
// No instances exist.

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QList>
#include <QWidget>
#include <cstdint>

class QMenuBar;

class LCocoaMenuImpl {
public:
    LCocoaMenuImpl() = delete;

    static QAction* CreateItem(std::int32_t command, const char* title, QObject* parent);
    static std::int32_t CommandOf(const QAction* item);
    static QList<QAction*> FindItems(QWidget* menu, std::int32_t command);
    static QAction* FindFirstItem(QWidget* menu, std::int32_t command);
    static QAction* AddItem(QWidget* menu, std::int32_t command, const char* title);
    static void EnableItem(QWidget* menu, std::int32_t command, bool enabled);
    static bool IsItemEnabled(QWidget* menu, std::int32_t command);
    // Every item of the menu's own level.
    static void EnableItems(QWidget* menu, bool enabled);
    static void CheckItem(QWidget* menu, std::int32_t command, bool checked);
    static void SetItemTitle(QWidget* menu, std::int32_t command, const char* title);
    static bool RemoveItem(QWidget* menu, std::int32_t command);
    static void InsertSeparatorBefore(QWidget* menu, std::int32_t command);
    static void SetItemToolTip(QWidget* menu, std::int32_t command, const char* text);
    static QAction* InsertItemAfter(QWidget* menu, std::int32_t command, std::int32_t afterCommand,
                                    const char* title);

    // Submenus: an item holding the submenu; a submenu that has a parent
    // menu is copied first.
    static QAction* AddSubmenu(QWidget* menu, const char* title, QMenu* subMenu);
    // Attaches the submenu to the first item of the command, titled as it.
    // Inside the main menu while modal runs keep it disabled, the disable
    // count goes to 0 for the attaching and back up afterwards.
    static void AddSubmenu(QWidget* menu, std::int32_t command, QMenu* subMenu);
    static void RemoveSubmenu(QWidget* menu, QMenu* subMenu);
    static void RemoveSubmenu(QWidget* menu, const char* title);
    static QMenu* GetSubmenu(QWidget* menu, int index);
    // The submenu of the first item of the menu's own level with the title.
    static QMenu* GetSubmenu(QWidget* menu, const char* title);
    // The index of the item of the menu's own level with the command; -1.
    static int GetSubmenuIndex(QWidget* menu, std::int32_t command);
    static QAction* InsertItem(QWidget* menu, std::int32_t command, int index, const char* title);
    // Just before the first item of another command, in that item's menu.
    static QAction* InsertItemBefore(QWidget* menu, std::int32_t command, std::int32_t beforeCommand,
                                     const char* title);
    // Removes the command's items from the menu's own level and from the
    // submenus of the items it keeps.
    static void DeleteItem(QWidget* menu, std::int32_t command);
    static QAction* AddSeparator(QWidget* menu);
    static QAction* InsertSeparator(QWidget* menu, int index);
    static void SetTitle(QWidget* menu, const char* title);
    // Copies the title (at most 4,095 bytes); empty when none.
    static void GetTitle(QWidget* menu, char* titleBuffer);
    static int GetItemCount(QWidget* menu);
    static void ClearMenu(QWidget* menu);
    static void SetItemTitleAt(QWidget* menu, int index, const char* title);
    // False when there is no such item.
    static bool GetItemTitle(QWidget* menu, std::int32_t command, char* titleBuffer);
    static bool GetItemTitleAt(QWidget* menu, int index, char* titleBuffer);
    static void SetItemImage(QWidget* menu, std::int32_t command, const QIcon& image);
    // The item shows the first picture while checked and the second while not.
    static void SetItemImage(QAction* item, const QIcon& checkedImage, const QIcon& uncheckedImage);
    static void ShowItem(QWidget* menu, std::int32_t command, bool visible);
    // The items of the menu's own level, separators included.
    static QList<QAction*> Items(QWidget* menu);

    // The application's main menu (null: none).
    static void SetMainMenu(QMenuBar* menu);
    static QMenuBar* MainMenu();
};
