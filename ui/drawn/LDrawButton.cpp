/*
 * Paints a push button and turns mouse, key and property messages into its state. Paint reads the
 * state that the other methods change: enabled, latched, pressed and hover choose the face, and
 * focus adds a ring. OnEvent deals with dragging out, capture and Return itself and leaves the
 * rest of a click to the base class. HandleMessage reads and sets single properties and passes
 * unknown codes on.
 */
#include "ui/drawn/LDrawButton.h"

#include <cfloat>

#include "graphics/LGuiBrush.h"
#include "graphics/LMeasureContext.h"
#include "ui/drawn/LDrawContainer.h"
#include "ui/drawn/LDrawKeys.h"
#include "ui/drawn/LDrawPainting.h"

// The theme is asked once, here, so the colours stay as they are if it changes later. The
// alignment is also copied into the text format: changing the field afterwards would move the
// margin in Paint but not the text's alignment.
LDrawButton::LDrawButton(LDrawContainer* owner, std::int32_t id, const LDrawRect& created, std::uint32_t align)
    : LDrawButtonBase(owner, id, created), alignment(align) {
    const bool dark = IsDark();
    colour = LDrawThemed(dark, LMakeRGBColor(255, 255, 255), LDrawGrey(100));
    hoverColour = LDrawThemed(dark, LMakeRGBColor(225, 239, 251), LDrawGrey(125));
    pressedColour = LDrawThemed(dark, LMakeRGBColor(201, 229, 252), LDrawGrey(64));
    disabledFaceColour = LDrawThemed(dark, LDrawGrey(225), LDrawGrey(64));
    format.horizontal = std::int32_t(alignment);
    format.wrap = 0;
    format.flag = true;
    focusable = 1;
}

void LDrawButton::SetCaption(const char* caption) { text = caption ? caption : ""; }

// Does not repaint; the colours show at the next paint. The second colour is the frame of the
// enabled button, and the disabled colours stay as they were.
void LDrawButton::SetAccentColours() {
    colour = LMakeRGBColor(67, 112, 203);
    hoverColour = LMakeRGBColor(86, 138, 238);
    pressedColour = LMakeRGBColor(52, 99, 194);
    secondColour = IsDark() ? LDrawGrey(32) : LMakeRGBColor(67, 112, 203);
    textColour = kLDrawWhite;
}

void LDrawButton::Paint(LPaintContext& context) {
    // Edges are cut to whole pixels before the size is taken, so that face, text and frame share
    // the same edges: 10.6 to 20.4 becomes x = 10 with a width of 10.
    const float x = float(int(rect.left)), y = float(int(rect.top));
    const float width = float(int(rect.right) - int(rect.left)), height = float(int(rect.bottom) - int(rect.top));
    LRGBColor face = disabledFaceColour;
    // Disabled beats everything, and latched or pressed beats hover, so a latched button doesn't
    // change its face under the pointer.
    if (enabled) face = (latched || pressed) ? pressedColour : hover ? hoverColour : colour;
    LDrawFillRect(context, face, x, y, width, height);

    context.SetFont(font);
    const LRGBColor& ink = enabled ? textColour : disabledTextColour;
    context.colors[0] = LDrawAlpha(ink);
    LDrawRect box{x, y, x + width, y + height};
    // Only the side the text leans on gets a margin; centred text keeps the whole box.
    const float margin = float(owner->ScaleX(1.0f));
    if (alignment == kLDrawAlignLeft) box.left += margin;
    if (alignment == kLDrawAlignRight) box.right -= margin;
    LDrawText(context, text.text, text.size(), box, format, ink);

    LDrawFrame(context, enabled ? secondColour : disabledBorderColour, x, y, width, height);

    if (focused && focusable && owner->focusDisplay) {
        // The context is shared with whatever is painted next, so its antialiasing is put back
        // after the ring.
        const bool antialias = context.antialias;
        context.SetAntialias(false);
        const float inset = float(ScaleX(0.5f)) / 2;
        LGuiPenStyle dotted;
        dotted.dashStyle = kLDashDot;
        const LDrawRect ring{x + inset, y + inset, x + width - inset - 1, y + height - inset - 1};
        context.StrokeRect(ring, LDrawAlpha(IsDark() ? kLDrawWhite : LDrawGrey(128)), &dotted, 1.0f);
        context.SetAntialias(antialias);
    }
}

int LDrawButton::HandleMessage(LDrawMessage& message) {
    if (int answer = HandleTooltipText(message, tooltipText)) return answer;
    switch (message.code) {
        case kLDrawSetColour:
        case kLDrawSetFaceColour:
            colour = message.ColourParam();
            Invalidate();
            return kLDrawHandled;
        // This colour, the text colour and the pressed colour are stored without a repaint, unlike
        // the face colour and the latch.
        case kLDrawSetHoverColour:
            hoverColour = message.ColourParam();
            return kLDrawHandled;
        case kLDrawSetTextColour:
            textColour = message.ColourParam();
            return kLDrawHandled;
        case kLDrawSetPressedColour:
            pressedColour = message.ColourParam();
            return kLDrawHandled;
        case kLDrawIsButton:
            if (std::uint8_t* out = message.FlagOut()) *out = 1;
            return kLDrawHandled;
        case kLDrawGetLatched:
            if (std::uint8_t* out = message.FlagOut()) *out = latched ? 1 : 0;
            return kLDrawHandled;
        case kLDrawSetLatched:
            latched = message.FlagParam();
            Invalidate();
            return kLDrawHandled;
        case kLDrawGetTextWidth:
            // A message without room for the answer still counts as handled, here as in the flag
            // queries above.
            if (std::int32_t* out = message.IntOut()) {
                LMeasureContext measure(font, true);
                float width = 0, height = 0;
                // The box is practically unbounded so that its edges don't limit the text. The
                // result is cut to whole pixels: 57.8 gives 57.
                measure.MeasureText(&width, &height, text.text, LDrawRect{0, 0, FLT_MAX, FLT_MAX}, measure.format);
                *out = std::int32_t(width);
            }
            return kLDrawHandled;
        default:
            return LDrawButtonBase::HandleMessage(message);
    }
}

int LDrawButton::OnEvent(LDrawMessage& event) {
    switch (event.code) {
        case kLDrawEventMouseMove:
            if (pressed) {
                // The point is relative to the button and can lie outside it while the mouse is
                // captured. With a tolerance of 8, x may run from -8 to Width() + 8 before the
                // press is dropped. The capture itself stays until the mouse button is released.
                const LDrawPoint point = event.GetPoint();
                const float tolerance = float(ScaleX(1.0f));
                const LDrawRect grown{-tolerance, -tolerance, Width() + tolerance, Height() + tolerance};
                if (!LDrawRectContains(grown, float(point.x), float(point.y))) {
                    pressed = 0;
                    Invalidate();
                    return kLDrawHandled;
                }
            }
            break;
        case kLDrawEventLButtonUp:
            // Capture is given up before the base class sees the release and can notify the host.
            if (owner->HasCapture(handle)) ReleaseCapture();
            break;
        case kLDrawEventKeyDown:
            if (std::uint32_t(event.param) == LDrawKeyCode(kLDrawKeyReturn)) {
                Notify();
                return kLDrawHandled;
            }
            // Other keys are reported as not handled rather than given to the base class.
            return kLDrawNotHandled;
        default:
            break;
    }
    // Kept aside because the base class gets the event by reference and could change it.
    const std::uint32_t code = event.code;
    int answer = LDrawButtonBase::OnEvent(event);
    if (code == kLDrawEventLButtonDown || code == kLDrawEventLDoubleClick) SetCapture(handle);
    switch (code) {
        case kLDrawEventLButtonDown:
        case kLDrawEventLButtonUp:
        case kLDrawEventLDoubleClick:
        case kLDrawEventMouseEnter:
        case kLDrawEventMouseLeft:
            // These events can change the face, so the button repaints and reports them as handled
            // whatever the base class answered.
            Invalidate();
            answer = kLDrawHandled;
            break;
        default:
            break;
    }
    return answer;
}
