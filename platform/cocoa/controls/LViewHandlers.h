#pragma once
// Attaching the handler objects of portable code to framework views, and the
// monitor mark. Each does nothing for a view that is no framework view.
// Main thread. The drag-and-drop handler is set with LViewSetDragDropHandler
// (LDragViews.h).

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LDragSource;
class LDropTarget;
class LKeyHandler;
class LMouseHandler;

void LViewSetMouseHandler(LNativeView* view, LMouseHandler* handler);
LMouseHandler* LViewGetMouseHandler(LNativeView* view);
void LViewSetKeyHandler(LNativeView* view, LKeyHandler* handler);
LKeyHandler* LViewGetKeyHandler(LNativeView* view);
void LViewSetDragSource(LNativeView* view, LDragSource* source);
void LViewSetDropTarget(LNativeView* view, LDropTarget* target);
void LViewSetOpaque(LNativeView* view, bool opaque);

// The monitor mark of a window's view: a mouse handler attached to the window
// (LMouseHandler::Attach) then watches every mouse event of the window, and
// of the other windows while the marked one is the application's main window,
// through an event monitor instead of the view's own events.
void LViewSetMonitorMark(LNativeView* view, bool marked);
bool LViewHasMonitorMark(LNativeView* view);

// The view's top-left corner in pixels of the window view holding it (0, 0
// for a window's own view or a view in no window).
void LViewOriginInWindow(LNativeView* view, std::int32_t* x, std::int32_t* y);

// The shared mouse capture: the handler holding it, or null.
LMouseHandler* LMouseCaptureHolder();
