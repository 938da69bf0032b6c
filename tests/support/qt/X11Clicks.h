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
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, modifiers);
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
