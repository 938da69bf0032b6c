#pragma once
// Drag-and-drop services on views for portable code: a view's drag-and-drop
// handler and the conversion of drag locations between views. Main thread.

#include "ui/framework/LNativeTypes.h"

class LDragDropHandler;

// Sets the framework view's handler (null clears it); a view with a handler
// takes drops. Other views take no handler.
void LViewSetDragDropHandler(LNativeView* view, LDragDropHandler* handler);
LDragDropHandler* LViewGetDragDropHandler(LNativeView* view);

// Converts a point (points from the top left of `from`) into the points of
// `to`; false when either view is missing or they share no window.
bool LViewMapPoint(LNativeView* from, LNativeView* to, double* x, double* y);
// Converts a point of the view into the points of its top-level window's
// view; false without a view.
bool LViewMapPointToWindow(LNativeView* view, double* x, double* y);
