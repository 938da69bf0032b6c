#pragma once
// LDrawLabel: a caption of a drawn form (a text in a rectangle with its own
// font, colours, format and enabled flag), and LDrawTooltip, the bubble a
// container shows near the mouse over a child that has tooltip text.

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGuiFont.h"
#include "ui/drawn/LDrawElement.h"

// Messages of labels (and of the controls that share them).
enum : std::uint32_t {
    kLDrawGetTextWidth = 0x0C000404,   // 32-bit out: width of the text in the font
    kLDrawSetFormat1 = 0x0E000403,     // horizontal alignment
    kLDrawSetFormat2 = 0x0E000404,     // vertical alignment
    kLDrawSetFormat3 = 0x0E00040A,     // wrapping
    kLDrawSetFormat4 = 0x0E00040B,     // shortening
    kLDrawGetFont = 0x10000402,        // font description out
    kLDrawSetFont = 0x12000401,        // font description (size unit 2 only)
    kLDrawSetTextColour = 0x16000402,
    kLDrawGetReadOnly = 0x18000404,
};

class LDrawLabel : public LDrawElement {
public:
    LDrawLabel(LDrawContainer* owner, std::int32_t id);

    LShortString text;
    LRGBColor textColour{};
    LRGBColor disabledTextColour{};
    LDrawTextFormat format{0, 0, 1, 0, 0, true, 0.0f};
    std::uint8_t enabled = 1;
    LFontDescription font;

    void Paint(LPaintContext& context) override;
    int HandleMessage(LDrawMessage& message) override;
    void OnCreate() override;
    // The height in pixels (rounded up) of the text wrapped to the width.
    virtual int MeasureHeight(int width);

protected:
    bool SetText(const char* newText);
};

class LDrawTooltip : public LDrawLabel {
public:
    LDrawTooltip(LDrawContainer* owner, std::int32_t id);

    void Paint(LPaintContext& context) override;
    int HandleMessage(LDrawMessage& message) override;

    // Fills right and bottom of r from its left and top: the text measured
    // within the owner's size, plus the margins.
    void PreferredRect(LDrawRect* r);
};
