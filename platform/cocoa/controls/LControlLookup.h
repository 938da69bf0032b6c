#pragma once
// What the plain control functions share: finding a control of a class by
// its id in a window's view, the window's view and backing scale, rectangles
// on whole logical pixels, the placeholder rectangle of controls placed later
// by layout, and whether a new control turns dark. Main thread.

#include <QRect>
#include <QWidget>
#include <cmath>
#include <cstdint>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"

// Controls made without a rectangle start here, out of sight, until layout
// places them.
inline const QRect kLControlLayoutRect(0, -300, 500, 30);

inline QWidget* LWindowViewWidget(LWindow* window) { return window ? LQtWidget(window->view) : nullptr; }

// The control with the id when it is a T (null when missing or of another
// class).
template <typename T>
T* LFindControl(LWindow* window, std::int32_t id) {
    if (!window || !window->view) return nullptr;
    return dynamic_cast<T*>(LQtWidget(LFindControlView(window->view, id)));
}

inline double LWindowBackingScale(LWindow* window) { return LViewGetBackingScale(window ? window->view : nullptr); }

// The rectangle (points) with every edge on the nearest backing pixel.
inline QRect LBackingAlignedRect(double x, double y, double width, double height) {
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::lround(y));
    return QRect(left, top, static_cast<int>(std::lround(x + width)) - left,
                 static_cast<int>(std::lround(y + height)) - top);
}

// The dark theme is on and the window uses it: new controls turn dark.
inline bool LWindowWantsDarkControls(LWindow* window) { return IsDarkTheme() && window && window->UsesDarkTheme(); }
