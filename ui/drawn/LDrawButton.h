#pragma once
// LDrawButton: the push button of drawn forms. A press captures the mouse; a
// release over the button (within a tolerance) clicks it: the button takes
// the focus and notifies the host window with its id. Dragging out beyond the
// tolerance cancels the press. Return clicks the focused button. The accent
// colours mark the form's default button, whose id is the command 'ok  '.

#include <cstdint>

#include "ui/drawn/LDrawControl.h"

enum : std::uint32_t {
    kLDrawSetFaceColour = 0x16000102,
    kLDrawSetHoverColour = 0x16000401,
    kLDrawSetPressedColour = 0x16000403,
    kLDrawIsButton = 0x18000105,
    kLDrawGetLatched = 0x180008B1,
    kLDrawSetLatched = 0x1A0008B1,
};

enum : std::uint32_t {
    kLDrawAlignLeft = 0,
    kLDrawAlignCentre = 1,
    kLDrawAlignRight = 2,
};

// The part every button kind shares; its look is the kind's own.
class LDrawButtonBase : public LDrawControl {
public:
    using LDrawControl::LDrawControl;
    void Paint(LPaintContext& context) override = 0;
};

class LDrawButton : public LDrawButtonBase {
public:
    LDrawButton(LDrawContainer* owner, std::int32_t id, const LDrawRect& created, std::uint32_t alignment);

    bool latched = false;
    LRGBColor hoverColour{};
    LRGBColor pressedColour{};
    std::uint32_t alignment = kLDrawAlignCentre;
    LShortString tooltipText;

    void Paint(LPaintContext& context) override;
    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;

    // Copies the caption (at most 4,095 bytes).
    void SetCaption(const char* caption);
    void SetAccentColours();
};
