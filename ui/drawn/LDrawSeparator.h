#pragma once
// LDrawSeparator: a horizontal line across the middle of its rectangle,
// between two insets.

#include <cstdint>

#include "ui/drawn/LDrawScrollBar.h"

enum : std::uint32_t {
    kLDrawSetLineColour = 0x16000102,
};

class LDrawSeparator : public LDrawScrollCorner {
public:
    LDrawSeparator(LDrawContainer* owner, std::int32_t id);

    LRGBColor lineColour = LDrawGrey(128);
    float insetLeft = 0;
    float insetRight = 0;

    void Paint(LPaintContext& context) override;
    int HandleMessage(LDrawMessage& message) override;
};
