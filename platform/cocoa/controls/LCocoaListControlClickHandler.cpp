#include "platform/cocoa/controls/LCocoaListControlClickHandler.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LWindow.h"

LCocoaListControlClickHandler::LCocoaListControlClickHandler(std::int32_t controlId, LWindow* window)
    : windowLife_(LLifeOfWindow(window)) {
    if (!window || !window->view) return;
    control_ = qobject_cast<QAbstractScrollArea*>(LQtWidget(LFindControlView(window->view, controlId)));
    if (!control_) return;
    qApp->installEventFilter(this);
    monitoring_ = true;
}

LCocoaListControlClickHandler::~LCocoaListControlClickHandler() { Invalidate(); }

void LCocoaListControlClickHandler::Invalidate() {
    if (!monitoring_) return;
    windowLife_.reset();
    qApp->removeEventFilter(this);
    monitoring_ = false;
}

// Return (or Enter on the keypad) typed in the control itself, not in an
// editor open over one of its rows, is taken as the double click's command.
bool LCocoaListControlClickHandler::PressedReturn(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || watched != control_ || doubleClickCommand_ <= 0) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    LWindow* window = LWindowOfLife(windowLife_);
    if (!window || !LWindowIsAlive(window) || !LWindowIsVisible(window)) return false;
    if (!control_->isEnabled() || !control_->isVisible()) return false;
    // A held key opens once.
    if (!key->isAutoRepeat()) LViewPostCommand(LNativeViewOf(control_), doubleClickCommand_, window);
    return true;
}

bool LCocoaListControlClickHandler::eventFilter(QObject* watched, QEvent* event) {
    if (PressedReturn(watched, event)) return true;
    // A widget sees the second press of a double click only as the
    // double-click event (press, release, double click, release): it counts
    // as that press.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    LWindow* window = LWindowOfLife(windowLife_);
    if (!widget || !control_ || !window) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QWidget* clip = control_->viewport();
    // The rows area itself: a press Qt hands on from a child counts once.
    if (widget != clip) return false;
    const bool right = mouse->button() == Qt::RightButton ||
                       (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::MetaModifier));
    if (mouse->button() != Qt::LeftButton && !right) return false;
    const QPointF global = mouse->globalPosition();
    const int count = counter_.Press(int(global.x()), int(global.y()), std::int64_t(mouse->timestamp()),
                                     right ? 2 : 1);
    // No test of the window being active: the click that activates it is
    // a click on the row as well (and without a window manager, or with
    // focus following the mouse, the window may never count as active).
    const QPoint inClip = clip->mapFromGlobal(global.toPoint());
    if (!clip->rect().contains(inClip)) return false;
    if (!LWindowIsAlive(window) || !LWindowIsVisible(window)) return false;
    if (!control_->isEnabled() || !control_->isVisible()) return false;
    std::int32_t command = -1;
    if (right) {
        command = rightClickCommand_;
    } else if (count == 1) {
        command = clickCommand_;
    } else if (count == 2) {
        command = doubleClickCommand_;
    } else {
        return false;
    }
    LViewPostCommand(LNativeViewOf(control_), command, window);
    return false;
}
