#pragma once
// The program's icon in the desktop's notification area (the system tray),
// made only where the desktop has one: without a notification area nothing
// is made and nothing fails. A click (or the context click) on the icon asks
// for the menu, a double click for the default command; the window that
// owns the icon builds and runs the menu itself (LPopupMenus.h),
// so what the user sees and chooses goes through its own command handling.
//
// The owner destroys the icon before the program ends, so no icon outlives
// the program's window. Main thread.

#include <functional>

class QSystemTrayIcon;
struct LNotificationAreaIcon;

// Whether the desktop has a notification area. Tests may decide it
// (LSetNotificationAreaForTesting).
bool LNotificationAreaExists();
// 1: tests say there is a notification area, 0: there is none, -1: ask the
// desktop again.
void LSetNotificationAreaForTesting(int exists);

// Makes and shows the icon with the program's picture and the tooltip, or
// answers null when the desktop has no notification area. onMenu runs for a
// click and a context click, onDefault for a double click.
LNotificationAreaIcon* LNotificationAreaIconCreate(const char* tooltip, std::function<void()> onMenu,
                                                   std::function<void()> onDefault);
void LNotificationAreaIconDestroy(LNotificationAreaIcon* icon);
// The desktop's object behind the icon (tests send it the desktop's clicks).
QSystemTrayIcon* LNotificationAreaIconObject(LNotificationAreaIcon* icon);
