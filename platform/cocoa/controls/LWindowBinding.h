#pragma once
// How views and portable windows find each other inside the platform layer:
// the window key on a window's view (its LWindow), the owner and route keys
// (the owner window and the view its commands go to), and command delivery
// with the refresh rule. Platform code only.

#include <QWidget>
#include <cstdint>

#include "platform/qt/LQtViews.h"

class LWindow;
class LNativeWindowWidget;
class LCustomCocoaScrollView;

void LBindWindowToView(QWidget* view, LWindow* window);
// The view the view's commands go to (its route); null removes it.
void LSetCommandRoute(QWidget* view, QWidget* route);
void LUnbindWindowFromView(QWidget* view);
// The window bound to the view, or null.
LWindow* LWindowForWidget(const QWidget* view);
QWidget* LWindowWidget(const LWindow* window);
// The top-level window holding the window's view, or null.
LNativeWindowWidget* LTopLevelOf(const LWindow* window);
// The scroll view hosting an embedded window's view, or null.
LCustomCocoaScrollView* LHostScrollViewOf(const LWindow* window);
// The view itself or one of its ancestors below the top-level window is hidden.
bool LWidgetHiddenOrHasHiddenAncestor(const QWidget* view);

// Calls OnCommand, then UpdateControls when the window is still there, alive
// and visible (never after 'ahlp'). A handler may delete its own window.
void LDeliverCommand(LWindow* window, std::int32_t id, std::int32_t detail);
