#pragma once
// Menus, open lists and message boxes in the look of the window they open
// from. A dark window's menu bar takes the window's grey 75 with white
// titles; a drop-down or context menu or an open list shown from a dark
// window shows white items on grey 48, disabled items in grey 160. In the
// light look all keep the desktop's colours.

class QWidget;

// Gives the menu bar or menu the look's colours.
void LApplyMenuLook(QWidget* menuOrBar, bool dark);
// The open list of a pull-down or combo box: dark, the colours of a menu.
void LApplyListLook(QWidget* list, bool dark);
// A message box: dark, the window's grey 75 with buttons of grey 64.
void LApplyBoxLook(QWidget* box, bool dark);
// Whether the framework window the widget lies in shows the dark look.
bool LWindowOfWidgetIsDark(QWidget* widget);
// Every menu, as it opens, takes the look of the window it opens from (for a
// context menu without a parent: the active window). Main thread; once.
void LInstallMenuLook();
