/*
 * Paints a text in a rectangle and answers the messages that read or change its properties; the
 * tooltip adds a body, a frame and a shadow. Messages store text, font, colours and format, and
 * the next paint reads them. PreferredRect and the tooltip's Paint share one set of margins, so a
 * change to either needs the same change in the other. A code the tooltip does not know goes to
 * the label, and from there to LDrawElement.
 */
#include "ui/drawn/LDrawLabel.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "graphics/LMeasureContext.h"
#include "ui/drawn/LDrawContainer.h"
#include "ui/drawn/LDrawPainting.h"

// RecordOf accepts a font record only when the sender's size equals this sizeof, so a changed
// layout would make senders of 276 bytes fail.
static_assert(sizeof(LFontDescription) == 276, "font descriptions travel as 276-byte records");

// The font size of 1 only holds until OnCreate replaces the whole font.
LDrawLabel::LDrawLabel(LDrawContainer* owner, std::int32_t id) : LDrawElement(owner, id) {
    const bool dark = IsDark();
    textColour = LDrawThemed(dark, LDrawGrey(0), LDrawGrey(0xFF));
    disabledTextColour = LDrawThemed(dark, LDrawGrey(0x80), LDrawGrey(0xA0));
    font.size = 1.0f;
}

// Overwrites the complete description, so a font set before this call is lost.
void LDrawLabel::OnCreate() { font = LDrawFontOfHeight(float(ScaleY(1.0f))); }

// Compares in stored form, as an LShortString on both sides, and takes null as empty text. The
// result tells the caller whether a repaint is needed; nothing is invalidated here.
bool LDrawLabel::SetText(const char* newText) {
    LShortString copy(newText ? newText : "");
    if (std::strcmp(copy.text, text.text) == 0) return false;
    text = copy;
    return true;
}

void LDrawLabel::Paint(LPaintContext& context) {
    context.SetFont(font);
    const LRGBColor& ink = enabled ? textColour : disabledTextColour;
    context.colors[0] = LDrawAlpha(ink);
    LDrawText(context, text.text, text.size(), rect, format, ink);
}

// Only the font and the width go into the measurement; the label's format is not passed on.
int LDrawLabel::MeasureHeight(int width) {
    LMeasureContext measure(font, true);
    return measure.MeasureTextHeight(text.text, width);
}

int LDrawLabel::HandleMessage(LDrawMessage& message) {
    // Shared by the four format codes. All are integer writes (0x0E000403 >> 26 is 3, and bit 25
    // is set), so ValueParam hands the value through, cut here to 32 bits before the comparison.
    auto setWord = [&](std::int32_t& word) {
        const std::int32_t value = std::int32_t(message.ValueParam());
        if (value != word) {
            word = value;
            Invalidate();
        }
        return kLDrawHandled;
    };
    switch (message.code) {
        case kLDrawGetText:
            message.PutShortText(text.text);
            return kLDrawHandled;
        case kLDrawSetText:
            if (SetText(message.TextParam())) Invalidate();
            return kLDrawHandled;
        case kLDrawGetTextWidth: {
            if (std::int32_t* out = message.IntOut()) {
                LMeasureContext measure(font, true);
                float width = 0, height = 0;
                // Unlimited bounds and the measuring context's own format are used, so the label's
                // rectangle and format have no influence. The fraction is dropped: 57.8 answers
                // 57.
                measure.MeasureText(&width, &height, text.text, LDrawRect{0, 0, FLT_MAX, FLT_MAX}, measure.format);
                *out = std::int32_t(width);
            }
            return kLDrawHandled;
        }
        case kLDrawSetFormat1:
            return setWord(format.horizontal);
        case kLDrawSetFormat2:
            return setWord(format.vertical);
        case kLDrawSetFormat3:
            return setWord(format.wrap);
        case kLDrawSetFormat4:
            return setWord(format.trim);
        case kLDrawGetFont:
            // A record of another size is left unwritten and sets state 4, yet the answer is still
            // handled.
            if (auto* out = static_cast<LFontDescription*>(message.RecordOf(sizeof(LFontDescription)))) *out = font;
            return kLDrawHandled;
        case kLDrawSetRect:
            // Must come before the base class handles the move, while rect still holds the place
            // being left.
            Invalidate();
            return LDrawElement::HandleMessage(message);
        case kLDrawSetFont: {
            const auto* in = static_cast<const LFontDescription*>(message.RecordOf(sizeof(LFontDescription)));
            if (!in) return kLDrawBadParameter;
            // A font in another size unit is ignored without an error answer.
            if (in->sizeUnit == kLFontUnitLinePixels) font = *in;
            return kLDrawHandled;
        }
        case kLDrawSetTextColour: {
            const LRGBColor value = message.ColourParam();
            if (!(value == textColour)) {
                textColour = value;
                Invalidate();
            }
            return kLDrawHandled;
        }
        case kLDrawGetEnabled:
            if (std::uint8_t* out = message.FlagOut()) *out = enabled;
            return kLDrawHandled;
        case kLDrawGetReadOnly:
            if (std::uint8_t* out = message.FlagOut()) *out = 0;
            return kLDrawHandled;
        case kLDrawSetEnabled: {
            // Reduced to 0 or 1 so that it compares with the stored flag: a 5 sent to an enabled
            // label changes nothing.
            const std::uint8_t value = message.FlagParam() ? 1 : 0;
            if (value != enabled) {
                enabled = value;
                Invalidate();
            }
            return kLDrawHandled;
        }
        default:
            return LDrawElement::HandleMessage(message);
    }
}

// --- Tooltip ------------------------------------------------------------------------

LDrawTooltip::LDrawTooltip(LDrawContainer* owner, std::int32_t id) : LDrawLabel(owner, id) {
    // Replaces the themed text colour of the label constructor: black on white in dark mode too.
    // The tooltip starts hidden.
    colour = kLDrawWhite;
    textColour = LDrawGrey(0);
    visible = 0;
}

// The shadow goes first, moved by 2 pixels, and the body then covers all but a strip at the right
// and bottom. For a rect from 10 to 110 across, the shadow spans 12 to 110 and the body 10 to 108.
void LDrawTooltip::Paint(LPaintContext& context) {
    context.colors[0] = LDrawAlpha(textColour);
    context.SetFont(font);
    const float left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    LDrawFillRect(context, LDrawGrey(0), left + 2, top + 2, right - left - 2, bottom - top - 2, 0x5C);
    const LDrawRect body{float(int(left)), float(int(top)), float(int(right - 2)), float(int(bottom - 2))};
    const float bodyWidth = float(int(right - 2 - left)), bodyHeight = float(int(bottom - 2 - top));
    LDrawFillRect(context, colour, body.left, body.top, bodyWidth, bodyHeight);
    LDrawFrame(context, LDrawGrey(0), body.left, body.top, bodyWidth, bodyHeight);
    const float insetX = float(ScaleX(1.0f)), insetY = float(ScaleY(0.25f));
    const LDrawRect box{body.left + insetX, body.top + insetY, body.left + bodyWidth - insetX,
                        body.top + bodyHeight - insetY};
    LDrawText(context, text.text, text.size(), box, format, textColour);
}

void LDrawTooltip::PreferredRect(LDrawRect* r) {
    LDrawRect bounds{};
    owner->SendPointer(kLDrawGetRect, &bounds, sizeof bounds);
    // Two text insets as in Paint, plus the 2 pixels the shadow takes. With ScaleX(1.0f) at 8 the
    // margin is 18: a text 57.3 wide gives 58 + 18 = 76, and Paint's 74-pixel body less two insets
    // leaves 58 again.
    const float marginX = float(2 * ScaleX(1.0f) + 2), marginY = float(2 * ScaleY(0.25f) + 2);
    LMeasureContext measure(font, true);
    float width = 0, height = 0;
    const LDrawRect within{0, 0, bounds.right - bounds.left - marginX, bounds.bottom - bounds.top - marginY};
    // Uses the same format as Paint, so that lines break alike in both.
    measure.MeasureText(&width, &height, text.text, within, format);
    // Whole pixels, rounded up: the body is cut to whole pixels when it is
    // painted, and a text a fraction too wide would wrap and lose its end.
    r->right = r->left + std::ceil(width) + marginX;
    r->bottom = r->top + std::ceil(height) + marginY;
}

int LDrawTooltip::HandleMessage(LDrawMessage& message) {
    switch (message.code) {
        case kLDrawGetPreferredRect: {
            auto* r = static_cast<LDrawRect*>(message.RecordOf(sizeof(LDrawRect)));
            if (!r) return kLDrawBadParameter;
            // Left and top of the record are input and must be set by the sender.
            PreferredRect(r);
            return kLDrawHandled;
        }
        case kLDrawSetText:
            // Stored and repainted even when the text is unchanged, unlike in the label.
            text = message.TextParam();
            Invalidate();
            return kLDrawHandled;
        default:
            return LDrawLabel::HandleMessage(message);
    }
}
