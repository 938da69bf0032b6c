#include "platform/cocoa/desktop/LCocoaListViewClickableButton.h"

#include <QApplication>

LCocoaListViewClickableButton::LCocoaListViewClickableButton(QWidget* parent) : QPushButton(parent) {
    // The button never takes the keyboard focus: in a list, a press that
    // the rows get would hand it to the button instead and choose the
    // button's row alone, whatever Shift or Control asked.
    setFocusPolicy(Qt::NoFocus);
}

LCocoaListViewClickableButton::~LCocoaListViewClickableButton() = default;

// An event the button leaves is offered to the widgets under it (in a list
// cell, the list's rows), at the same place on the screen.
void LCocoaListViewClickableButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        tracking_ = Tracking::None;
        event->ignore();
        return;
    }
    tracking_ = Tracking::Button;
    press_.reset(event->clone());
    setDown(true);
    event->accept();
}

void LCocoaListViewClickableButton::mouseMoveEvent(QMouseEvent* event) {
    if (tracking_ == Tracking::Button && (event->buttons() & Qt::LeftButton) &&
        !rect().contains(event->position().toPoint())) {
        // Out of the button: the press becomes the list's, and so does the
        // rest of the gesture.
        tracking_ = Tracking::HandedOff;
        setDown(false);
        if (QWidget* next = parentWidget(); next && press_) {
            QMouseEvent handed(QEvent::MouseButtonPress, mapTo(next, press_->position()), press_->globalPosition(),
                               press_->button(), press_->buttons(), press_->modifiers());
            handed.setTimestamp(press_->timestamp());
            QApplication::sendEvent(next, &handed);
        }
        press_.reset();
    }
    if (tracking_ == Tracking::Button) {
        event->accept();
        return;
    }
    event->ignore();
}

void LCocoaListViewClickableButton::mouseReleaseEvent(QMouseEvent* event) {
    const Tracking tracking = tracking_;
    tracking_ = Tracking::None;
    press_.reset();
    if (tracking != Tracking::Button || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setDown(false);
    event->accept();
    click();
}
