#pragma once
// LWindowKeyShortcut: the window-wide shortcut that gives a default or
// cancel button its Return or Escape. While a pull-down or combo list is
// open over the window the list keeps those keys: Return chooses in it and
// Escape closes it, and neither also presses the window's button.

#include <QList>
#include <QKeySequence>

class QShortcut;
class QWidget;

// A shortcut of the keys in the window of `owner`, owned by it.
QShortcut* LMakeWindowKeyShortcut(QWidget* owner, const QList<QKeySequence>& keys);
