// The tabbed tool bar's colours and colour schemes.
#include "ui/drawn/LTabbedToolBar.h"

namespace {

// Pens made here differ in colour alone; the other two members are fixed.
LToolBarPen Pen(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return LToolBarPen{false, LMakeRGBColor(red, green, blue), 1.0f};
}

LRGBColor Colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return LMakeRGBColor(red, green, blue); }

}  // namespace

// Schemes 1 and 2 are the same in both modes; scheme 3 depends on the mode only in its last
// colour.
LToolBarColours LToolBarColoursFor(bool dark) {
    LToolBarColours colours;
    colours.background = dark ? Colour(48, 48, 48) : Colour(211, 213, 215);
    colours.borderPen1 = dark ? Pen(92, 92, 92) : Pen(114, 122, 125);
    colours.borderPen2 = dark ? Pen(160, 160, 160) : Pen(114, 122, 125);
    if (dark) {
        // In the dark scheme both pens share one grey and the three fills another, whereas the
        // light scheme has two different pen greys.
        colours.schemes[0] = {Pen(92, 92, 92), Pen(92, 92, 92), Colour(75, 75, 75), Colour(75, 75, 75),
                              Colour(75, 75, 75)};
    } else {
        colours.schemes[0] = {Pen(114, 122, 125), Pen(131, 138, 140), Colour(255, 255, 255), Colour(255, 255, 255),
                              Colour(255, 255, 255)};
    }
    colours.schemes[1] = {Pen(0, 137, 255), Pen(125, 190, 255), Colour(35, 131, 227), Colour(85, 170, 255),
                          Colour(85, 170, 255)};
    colours.schemes[2] = {Pen(24, 99, 55), Pen(118, 159, 136), Colour(38, 122, 42), Colour(107, 202, 69),
                          Colour(0, 0, 0)};
    // Repeats scheme 1 except for the last colour, so a change to the shared blues belongs in
    // both.
    colours.schemes[3] = {Pen(0, 137, 255), Pen(125, 190, 255), Colour(35, 131, 227), Colour(85, 170, 255),
                          dark ? Colour(25, 121, 202) : Colour(150, 200, 255)};
    colours.captionText = dark ? Colour(255, 255, 255) : Colour(0, 0, 0);
    colours.areaTop = dark ? Colour(75, 75, 75) : Colour(255, 255, 255);
    // In dark mode this equals the background colour, so the area ends in the same grey as the
    // bar.
    colours.areaBottom = dark ? Colour(48, 48, 48) : Colour(238, 233, 229);
    return colours;
}
