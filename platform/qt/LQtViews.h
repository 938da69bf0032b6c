#pragma once
// Conversions between the opaque handles portable code holds and the Qt
// objects behind them. Platform code only.

#include <QWidget>

#include "ui/framework/LNativeTypes.h"

class LNativeWindowWidget;

inline QWidget* LQtWidget(LNativeView* view) { return reinterpret_cast<QWidget*>(view); }
inline LNativeView* LNativeViewOf(QWidget* widget) { return reinterpret_cast<LNativeView*>(widget); }

LNativeWindowWidget* LQtWindow(LNativeWindow* window);
LNativeWindow* LNativeWindowOf(LNativeWindowWidget* widget);
