#pragma once
// The system colours the design names, as fixed values of our own (the
// desktop's palette varies and would make drawing differ between machines).

#include "graphics/LGraphicsTypes.h"

class LSystemColors {
public:
    // The light window background.
    static constexpr LRGBColor WindowBackground() { return LMakeRGBColor(236, 236, 236); }
    static constexpr LRGBColor Text() { return LMakeRGBColor(0, 0, 0); }
    static constexpr LRGBColor TextBackground() { return LMakeRGBColor(255, 255, 255); }
    // Borders of bezelled scroll views: dark and light.
    static constexpr LRGBColor ControlDarkShadow() { return LMakeRGBColor(0, 0, 0); }
    static constexpr LRGBColor ControlHighlight() { return LMakeRGBColor(255, 255, 255); }
    // The keyboard focus ring.
    static constexpr LRGBColor KeyboardFocusIndicator() { return LMakeRGBColor(59, 153, 252); }
};
