#pragma once
// LCocoaMenuImpl: operations on Qt menus whose items carry their command id
// (the action's data). A menu is a QMenu or the QMenuBar; "the items of a
// command" are every action whose id matches, searched depth first through
// the menu and all its submenus in item order. Id -1 is never searched for.
// No instances exist.

#include <QAction>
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

    // The application's main menu (null: none).
    static void SetMainMenu(QMenuBar* menu);
    static QMenuBar* MainMenu();
};
