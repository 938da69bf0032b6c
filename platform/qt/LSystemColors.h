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
    // The background of lists and self-drawn strips.
    static constexpr LRGBColor ControlBackground() { return LMakeRGBColor(255, 255, 255); }
    // Borders of bezelled scroll views: dark and light.
    static constexpr LRGBColor ControlDarkShadow() { return LMakeRGBColor(0, 0, 0); }
    static constexpr LRGBColor ControlHighlight() { return LMakeRGBColor(255, 255, 255); }
    // The keyboard focus ring.
    static constexpr LRGBColor KeyboardFocusIndicator() { return LMakeRGBColor(59, 153, 252); }
    // Control borders and frames, grey prompt texts, disabled titles.
    static constexpr LRGBColor ControlShadow() { return LMakeRGBColor(128, 128, 128); }
    static constexpr LRGBColor LightGray() { return LMakeRGBColor(170, 170, 170); }
    static constexpr LRGBColor DarkGray() { return LMakeRGBColor(85, 85, 85); }
    static constexpr LRGBColor WindowFrame() { return LMakeRGBColor(170, 170, 170); }
    static constexpr LRGBColor ControlText() { return LMakeRGBColor(0, 0, 0); }
    static constexpr LRGBColor DisabledControlText() { return LMakeRGBColor(191, 191, 191); }
};
