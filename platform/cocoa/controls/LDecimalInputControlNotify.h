#pragma once
// What a numeric input tells its observer: Return was pressed in it, and its
// value changed. The control never deletes the observer; the owner detaches
// it before it goes.

class LDecimalInputControlNotify {
public:
    virtual ~LDecimalInputControlNotify() = default;
    virtual void OnReturn() = 0;
    virtual void OnValueChanged() = 0;
};
