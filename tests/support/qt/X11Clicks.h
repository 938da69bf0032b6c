#pragma once
// Clicks as a widget receives them on X11: one click is press, release; a
// double click is press, release, double-click event, release (the second
// press comes only as the double-click event); a triple click goes on with
// a plain press and release. Each gesture's events are a few milliseconds
// apart, and each gesture starts well after the one before, so two gestures
// never join into one.

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>
#include <initializer_list>

namespace x11_clicks {

inline unsigned long& Clock() {
    static unsigned long clock = 1000000;
    return clock;
}

inline void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // A motion names no button of its own, only the ones held.
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), changed, held, modifiers);
    Clock() += 20;
    event.setTimestamp(Clock());
    QApplication::sendEvent(widget, &event);
}

inline void Gesture(QWidget* widget, QPoint at, std::initializer_list<QEvent::Type> types, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers) {
    Clock() += 10000;
    for (QEvent::Type type : types) Send(widget, type, at, button, modifiers);
}

}  // namespace x11_clicks

inline void X11Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = {}) {
    x11_clicks::Gesture(widget, at, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}, button, modifiers);
}

inline void X11DoubleClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                           Qt::KeyboardModifiers modifiers = {}) {
    x11_clicks::Gesture(widget, at,
                        {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                         QEvent::MouseButtonRelease},
                        button, modifiers);
}

inline void X11TripleClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                           Qt::KeyboardModifiers modifiers = {}) {
    x11_clicks::Gesture(widget, at,
                        {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                         QEvent::MouseButtonRelease, QEvent::MouseButtonPress, QEvent::MouseButtonRelease},
                        button, modifiers);
}

// The pointer brought onto the point: a motion with no button held (X11
// reports the pointer's moves before the click that follows them).
inline void X11PointAt(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    x11_clicks::Clock() += 10000;
    x11_clicks::Send(widget, QEvent::MouseMove, at, Qt::NoButton, modifiers);
}

// A press at `from`, motions in `steps` even steps to `to` and the release
// there, all sent to the widget the press was on (while the button is held
// the pointer stays that widget's, wherever it goes), in its coordinates.
inline void X11Drag(QWidget* widget, QPoint from, QPoint to, int steps = 4, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = {}) {
    x11_clicks::Gesture(widget, from, {QEvent::MouseButtonPress}, button, modifiers);
    for (int step = 1; step <= steps; ++step) {
        x11_clicks::Send(widget, QEvent::MouseMove, from + (to - from) * step / steps, button, modifiers);
    }
    x11_clicks::Send(widget, QEvent::MouseButtonRelease, to, button, modifiers);
}
