#pragma once
// Menus in the look of the window they open from. A dark window's menu bar
// takes the window's grey 75 with white titles; a drop-down or context menu
// opened from a dark window shows white items on grey 48, disabled items in
// grey 160. In the light look both keep the desktop's colours.

class QWidget;

// Gives the menu bar or menu the look's colours.
void LApplyMenuLook(QWidget* menuOrBar, bool dark);
// Every menu, as it opens, takes the look of the window it opens from (for a
// context menu without a parent: the active window). Main thread; once.
void LInstallMenuLook();
