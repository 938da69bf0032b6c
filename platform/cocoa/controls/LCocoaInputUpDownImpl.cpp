/*
 * Keeps one number in step between a text field and a stepper. Typing travels from the field to
 * the stepper through a notification, and a stepper click travels back through the Action signal.
 * Arrow keys and the check at the end of editing go through SetValue, which writes both. The
 * field's commands can end with this widget destroyed, so code that goes on after sending one
 * tests a QPointer before it touches a member.
 */
#include "platform/cocoa/controls/LCocoaInputUpDownImpl.h"

#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LCocoaTrackBarImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LDecimalInputControlNotify.h"
#include "platform/qt/LNotificationCenter.h"
#include "platform/qt/LQtViews.h"

namespace {

// A bound with a number of decimals, whatever the locale.
std::string Fixed(double value, int decimals) {
    char buffer[64];
    auto [end, status] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the end pointer sets the length. A value that needs
    // more than 64 characters, such as 1e100 with its 101 digits, fails and gives an empty string;
    // 2.5 with two decimals gives "2.50".
    return status == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

LCocoaInputUpDownImpl::LCocoaInputUpDownImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QWidget(parent), LViewTraits(this) {
    // The widget is still hidden here, so Qt holds its resize event back until it is shown. By
    // then both children that Layout uses exist.
    setGeometry(rect);
    textField_ = new LCocoaTextInputImpl(QRect(QPoint(), rect.size()), window, this);
    stepper_ = new LCocoaStepperImpl(QRect(QPoint(), rect.size()), this);
    Layout();
    changedObserver_ = LNotificationCenter::Default().AddObserver(
        kLCocoaTextInputChanged, textField_, [this](const char*, const void*) { HandleTextFieldChanged(); });
    endObserver_ = LNotificationCenter::Default().AddObserver(
        kLTextDidEndEditingNotification, textField_, [this](const char*, const void*) { HandleEndEditing(); });
    connect(stepper_, &LCocoaStepperImpl::Action, this, [this] { StepperAction(); });
    // The control starts in the format that SetFormatInteger sets.
    textField_->SetFormatter(new LNumberValueFormatter(textField_));
    textField_->SetDoubleValue(0);
    // The filter sees the field's keys before the field does.
    textField_->installEventFilter(this);
    show();
}

LCocoaInputUpDownImpl::~LCocoaInputUpDownImpl() {
    // Both callbacks capture this, so they must go before the object does. The child field is
    // deleted later, by the QWidget base, and can then no longer call back.
    LNotificationCenter::Default().RemoveObserver(changedObserver_);
    LNotificationCenter::Default().RemoveObserver(endObserver_);
}

void LCocoaInputUpDownImpl::SetID(std::int32_t id) {
    SetTag(id);
    // With id 100 the field's commands and the range message carry 101.
    textField_->SetTag(id + 1);
}

double LCocoaInputUpDownImpl::Min() const { return stepper_->MinValue(); }
double LCocoaInputUpDownImpl::Max() const { return stepper_->MaxValue(); }
double LCocoaInputUpDownImpl::Step() const { return stepper_->Increment(); }
void LCocoaInputUpDownImpl::SetMin(double value) { stepper_->SetMinValue(value); }
void LCocoaInputUpDownImpl::SetMax(double value) { stepper_->SetMaxValue(value); }
void LCocoaInputUpDownImpl::SetStep(double value) { stepper_->SetIncrement(value); }
double LCocoaInputUpDownImpl::Value() const { return textField_->DoubleValue(); }

// Writes the field and leaves the stepper alone, for StepperAction, where the stepper already
// holds the value.
void LCocoaInputUpDownImpl::SetTextFieldValue(double value) {
    QPointer<LCocoaInputUpDownImpl> self(this);
    if (auto* number = qobject_cast<LNumberValueFormatter*>(textField_->Formatter())) number->ClearPartialString();
    textField_->SetDoubleValue(value);
    LViewSendCommand(LNativeViewOf(textField_), static_cast<std::int32_t>(textField_->Tag()), 0,
                     textField_->KestWindow());
    // self comes first in the test: notify_ is a member and must not be read once the command has
    // led to destruction.
    if (self && notify_) notify_->OnValueChanged();
}

void LCocoaInputUpDownImpl::SetValue(double value) {
    QPointer<LCocoaInputUpDownImpl> self(this);
    if (auto* number = qobject_cast<LNumberValueFormatter*>(textField_->Formatter())) number->ClearPartialString();
    textField_->SetDoubleValue(value);
    LViewSendCommand(LNativeViewOf(textField_), static_cast<std::int32_t>(textField_->Tag()), 0,
                     textField_->KestWindow());
    // The stepper is this widget's child, so it is gone as well when self is null.
    if (!self) return;
    stepper_->SetValue(value);
    if (notify_) notify_->OnValueChanged();
}

// Leaves the field alone, so text that is still being typed is not rewritten.
void LCocoaInputUpDownImpl::SetStepperValue(double value) {
    stepper_->SetValue(value);
    if (notify_) notify_->OnValueChanged();
}

void LCocoaInputUpDownImpl::SetFormatInteger() { textField_->SetFormatter(new LNumberValueFormatter(textField_)); }

// Installs a fresh formatter, while SetDecimalPlaces changes the one in use. A count of 0 here
// keeps the decimal format on; there it turns it off.
void LCocoaInputUpDownImpl::SetFormatDouble(int decimalPlaces) {
    auto* number = new LNumberValueFormatter(textField_);
    number->SetDecimalFormat(true);
    number->SetMaximumFractionDigits(decimalPlaces);
    textField_->SetFormatter(number);
}

void LCocoaInputUpDownImpl::SetDecimalPlaces(int count) {
    auto* number = qobject_cast<LNumberValueFormatter*>(textField_->Formatter());
    // A formatter of another kind is left as it is.
    if (!number) return;
    number->SetDecimalFormat(count != 0);
    number->SetMaximumFractionDigits(count);
}

void LCocoaInputUpDownImpl::SetReadOnly(bool readOnly) { textField_->setReadOnly(readOnly); }

bool LCocoaInputUpDownImpl::IsViewEnabled() const { return textField_->isEnabled(); }

void LCocoaInputUpDownImpl::SetViewEnabled(bool enabled) {
    textField_->SetViewEnabled(enabled);
    stepper_->setEnabled(enabled);
}

void LCocoaInputUpDownImpl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void LCocoaInputUpDownImpl::Layout() {
    stepper_->setGeometry(0, 0, 13, height());
    stepper_->SizeToFit();
    // The stepper's width is read after SizeToFit, which may change the 13 given above. If it ends
    // at 13, a control 100 wide gets a field of 84 and the stepper at x 87, with a gap of 3.
    const int fieldWidth = width() - (stepper_->width() + 3);
    textField_->setGeometry(0, 0, fieldWidth, height());
    stepper_->move(fieldWidth + 3, (height() - stepper_->height()) / 2);
    update();
}

void LCocoaInputUpDownImpl::HandleTextFieldChanged() { SetStepperValue(textField_->DoubleValue()); }

void LCocoaInputUpDownImpl::StepperAction() {
    QPointer<LCocoaInputUpDownImpl> self(this);
    // Focus moves to the field first, so that leaving it later runs the range check in
    // HandleEndEditing.
    if (!textField_->hasFocus()) textField_->setFocus(Qt::OtherFocusReason);
    SetTextFieldValue(stepper_->Value());
    if (!self) return;
    // The value was set by code, so the field is marked as changed before its text-changed command
    // goes out.
    textField_->SetTextChanged(true);
    textField_->SendTextChangedCommand();
}

bool LCocoaInputUpDownImpl::eventFilter(QObject* watched, QEvent* event) {
    if (watched != textField_ || event->type() != QEvent::KeyPress || !textField_->hasFocus()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries the keypad modifier, so that one is ignored. With any other modifier
    // the key stays with the field.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) return false;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without an observer, Return goes on to the field.
            if (!notify_) return false;
            notify_->OnReturn();
            return true;
        case Qt::Key_Down:
            // Steps from the field's value and does not clamp: at 10 with a step of 1, Up sets 11
            // even if the maximum is 10. The range is tested when editing ends.
            SetValue(Value() - Step());
            return true;
        case Qt::Key_Up:
            SetValue(Value() + Step());
            return true;
        default:
            return false;
    }
}

void LCocoaInputUpDownImpl::HandleEndEditing() {
    auto* number = qobject_cast<LNumberValueFormatter*>(textField_->Formatter());
    if (number) number->ClearPartialString();
    const double value = textField_->DoubleValue();
    const double min = Min();
    const double max = Max();
    bool commit = min <= value && value <= max;
    if (!commit) {
        // A bound missed only by single-precision rounding still counts.
        const float epsilon = std::numeric_limits<float>::epsilon();
        // The tolerance is absolute, about 1.2e-7. With a maximum of 0.1, the value 0.100000001
        // becomes the same float and passes. From 2 upwards floats lie further apart than that, so
        // only a value that rounds to the bound's own float passes.
        const float v = static_cast<float>(value);
        commit = std::fabs(v - static_cast<float>(min)) <= epsilon || std::fabs(v - static_cast<float>(max)) <= epsilon;
    }
    if (!commit) {
        // The bounds are printed with the field's own decimals: 0.5 and 10 with two digits read
        // "0.50 and 10.00".
        const int digits = number ? number->MaximumFractionDigits() : 0;
        const std::string message =
            "Please input a number between " + Fixed(min, digits) + " and " + Fixed(max, digits);
        LControlShowBubble(textField_->KestWindow(), static_cast<std::int32_t>(textField_->Tag()), message.c_str());
        return;
    }
    // Only a value let through by the tolerance is changed here: 0.100000001 becomes the maximum
    // 0.1.
    const double clamped = value <= min ? min : std::min(value, max);
    QPointer<LCocoaInputUpDownImpl> self(this);
    SetValue(clamped);
    // The formatter's rounding changed the value: the field reports it.
    if (self && textField_->DoubleValue() != clamped) textField_->SendTextChangedCommand();
}
