#pragma once
// LDrawControl: the base of the drawn elements that behave like controls
// (text fields, lists, push buttons): a caption, an enabled and a pressed
// flag, keyboard focus, a text format, a font and a set of theme colours
// chosen by the appearance when the control is made.
//
// A click (press and release on the control) gives it the focus and notifies
// the host window with (id, 0).

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGuiFont.h"
#include "ui/drawn/LDrawElement.h"
#include "ui/drawn/LDrawLabel.h"

// Messages of controls.
enum : std::uint32_t {
    kLDrawSetMarkColour = 0x16000103,
    kLDrawIsEnabledAndVisible = 0x18000102,
    kLDrawCanCut = 0x18000105,
    kLDrawCanCopy = 0x18000106,
    kLDrawCanPaste = 0x18000107,
    kLDrawIsFocusable = 0x18000405,
    kLDrawSetLineHeight = 0x1E000401,
};

class LDrawControl : public LDrawElement {
public:
    LDrawControl(LDrawContainer* owner, std::int32_t id, const LDrawRect& created);

    std::uint8_t pressed = 0;
    std::uint8_t enabled = 1;
    LShortString text;
    LDrawTextFormat format{0, 1, 0, 3, 0, true, 0.0f};
    // The five further theme colours, in their order.
    LRGBColor disabledFaceColour{};    // the face of a disabled field
    LRGBColor shadeColour{};
    LRGBColor markColour{};            // settable with kLDrawSetMarkColour
    LRGBColor textColour{};
    LRGBColor disabledBorderColour{};
    LRGBColor disabledTextColour{};
    float lineHeight = 0;
    std::uint8_t focused = 0;
    std::uint8_t focusable = 0;
    LFontDescription font;

    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;
    void OnCreate() override;

protected:
    // The tooltip-text messages of kinds that keep a tooltip text of their
    // own; 0 for other codes.
    static int HandleTooltipText(LDrawMessage& message, LShortString& tooltip);
    // Whether a focus change repaints the control.
    bool ShowsFocus() const;
};
