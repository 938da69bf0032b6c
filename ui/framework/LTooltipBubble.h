#pragma once
// The bubble tooltip a window may show over one of its views. The window keeps
// it and its target; window code only needs to hide it and forget the target.

class LTooltipBubble {
public:
    virtual ~LTooltipBubble() = default;
    virtual void Hide() = 0;
    virtual void ForgetTarget() = 0;
};
