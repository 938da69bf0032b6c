#pragma once
// LCocoaInputUpDownImpl: a number field with a stepper at its right. The
// bounds and the step live in the stepper, the value in the field; the field
// carries the control's id + 1. Leaving the field checks the value: out of
// range, the message "Please input a number between <min> and <max>" appears
// at the field and the text stays; in range (or within single-precision
// rounding of a bound) the value is committed, clamped. Up and Down arrows
// step, Return goes to the observer. Platform code only.

#include <QWidget>

#include "platform/qt/LViewTraits.h"

class LCocoaStepperImpl;
class LCocoaTextInputImpl;
class LDecimalInputControlNotify;
class LWindow;

class LCocoaInputUpDownImpl : public QWidget, public LViewTraits {
    Q_OBJECT
public:
    LCocoaInputUpDownImpl(const QRect& rect, LWindow* window, QWidget* parent);
    ~LCocoaInputUpDownImpl() override;

    void SetID(std::int32_t id);
    double Min() const;
    double Max() const;
    double Step() const;
    void SetMin(double value);
    void SetMax(double value);
    void SetStep(double value);
    double Value() const;
    // The field takes the value (its id goes to the window), then the
    // stepper; the observer hears of it. No clamping here.
    void SetValue(double value);
    void SetTextFieldValue(double value);
    void SetStepperValue(double value);
    void SetFormatDouble(int decimalPlaces);
    void SetFormatInteger();
    void SetDecimalPlaces(int count);
    void SetReadOnly(bool readOnly);
    bool IsViewEnabled() const override;
    void SetViewEnabled(bool enabled) override;
    bool HoldsNestedControls() const override { return true; }
    LDecimalInputControlNotify* Notify() const { return notify_; }
    void SetNotify(LDecimalInputControlNotify* notify) { notify_ = notify; }
    LCocoaTextInputImpl* TextField() const { return textField_; }
    LCocoaStepperImpl* Stepper() const { return stepper_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void HandleTextFieldChanged();
    void HandleEndEditing();
    void StepperAction();

    // The window is the field's, read through its life record: the input can
    // outlive the window object and still end its editing.
    LCocoaTextInputImpl* textField_;
    LCocoaStepperImpl* stepper_;
    LDecimalInputControlNotify* notify_ = nullptr;
    int changedObserver_ = 0;
    int endObserver_ = 0;
};
