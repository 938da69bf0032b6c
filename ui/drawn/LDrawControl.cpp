/*
 * Gives clickable elements their shared state and default behaviour. Construction picks the theme
 * colours, and OnCreate sizes the font from the owner's scale. Property messages change the fields
 * through HandleMessage, which passes unknown codes on to LDrawElement. Input arrives in OnEvent,
 * where the pressed flag ties a release to its press; a completed click then climbs the owner
 * chain through SetFocus and Notify.
 */
#include "ui/drawn/LDrawControl.h"

#include <cstring>

#include "ui/drawn/LDrawContainer.h"
#include "ui/drawn/LDrawPainting.h"

// The host is asked for its appearance once, so a later theme change does not alter these colours
// by itself. The created rectangle supplies just the first line height; rect is not set from it
// here.
LDrawControl::LDrawControl(LDrawContainer* owner, std::int32_t id, const LDrawRect& created)
    : LDrawElement(owner, id), lineHeight(created.bottom - created.top) {
    const bool dark = IsDark();
    colour = LDrawThemed(dark, LDrawGrey(0xFF), LDrawGrey(0x30));
    secondColour = LDrawThemed(dark, LDrawGrey(0xAD), LDrawGrey(0x20));
    disabledFaceColour = LDrawThemed(dark, LDrawGrey(0xC8), LDrawGrey(0x40));
    shadeColour = LDrawThemed(dark, LMakeRGBColor(0xD4, 0xD0, 0xC8), LDrawGrey(0x30));
    markColour = LDrawThemed(dark, LDrawGrey(0x10), LDrawGrey(0xEB));
    textColour = LDrawThemed(dark, LDrawGrey(0), LDrawGrey(0xFF));
    disabledBorderColour = LDrawThemed(dark, LDrawGrey(0x80), LDrawGrey(0x87));
    disabledTextColour = LDrawThemed(dark, LDrawGrey(0x80), LDrawGrey(0xA0));
}

void LDrawControl::OnCreate() {
    // One vertical dialog unit in whole pixels, as answered by the owner chain; 0 when no window
    // hosts it.
    font.size = float(ScaleY(1.0f));
    font.sizeUnit = kLFontUnitLinePixels;
}

bool LDrawControl::ShowsFocus() const { return focusable && owner && owner->focusDisplay; }

// HandleMessage below does not call this. A kind that stores a tooltip must try it before falling
// back, or LDrawElement answers kLDrawHasTooltip with 0.
int LDrawControl::HandleTooltipText(LDrawMessage& message, LShortString& tooltip) {
    switch (message.code) {
        case kLDrawGetTooltipText:
            message.PutShortText(tooltip.text);
            return kLDrawHandled;
        case kLDrawHasTooltip:
            if (std::uint8_t* out = message.FlagOut()) *out = tooltip.IsEmpty() ? 0 : 1;
            return kLDrawHandled;
        case kLDrawSetTooltipText:
            tooltip = message.TextParam();
            return kLDrawHandled;
        default:
            return kLDrawNotHandled;
    }
}

int LDrawControl::HandleMessage(LDrawMessage& message) {
    auto answerFlag = [&](std::uint8_t value) {
        if (std::uint8_t* out = message.FlagOut()) *out = value;
        return kLDrawHandled;
    };
    switch (message.code) {
        case kLDrawFocusLost:
        case kLDrawFocusGained:
            focused = message.code == kLDrawFocusGained ? 1 : 0;
            if (ShowsFocus()) Invalidate();
            return kLDrawHandled;
        case kLDrawGetText:
            message.PutShortText(text.text);
            return kLDrawHandled;
        case kLDrawSetText: {
            LShortString copy(message.TextParam());
            // Setting the same caption again costs no repaint.
            if (std::strcmp(copy.text, text.text) != 0) {
                text = copy;
                Invalidate();
            }
            return kLDrawHandled;
        }
        // The formats and the two colours below are stored without a repaint request; a caller
        // that needs them shown at once must invalidate.
        case kLDrawSetFormat1:
            format.horizontal = std::int32_t(message.ValueParam());
            return kLDrawHandled;
        case kLDrawSetFormat2:
            format.vertical = std::int32_t(message.ValueParam());
            return kLDrawHandled;
        case kLDrawSetMarkColour:
            markColour = message.ColourParam();
            return kLDrawHandled;
        case kLDrawSetTextColour:
            textColour = message.ColourParam();
            return kLDrawHandled;
        case kLDrawIsEnabledAndVisible:
            return answerFlag(enabled ? visible : 0);
        // The base offers no editing, so it refuses cut, copy and paste and reports itself
        // read-only; a kind with editable text must answer these codes itself.
        case kLDrawCanCut:
        case kLDrawCanCopy:
        case kLDrawCanPaste:
            return answerFlag(0);
        case kLDrawGetEnabled:
            return answerFlag(enabled);
        case kLDrawGetReadOnly:
            return answerFlag(1);
        case kLDrawIsFocusable:
            return answerFlag(focusable);
        case kLDrawSetEnabled: {
            // Reduced to 0 or 1 so that the comparison sees a real change of state and not just a
            // different non-zero value.
            const std::uint8_t value = message.FlagParam() ? 1 : 0;
            if (value != enabled) {
                enabled = value;
                Invalidate();
            }
            return kLDrawHandled;
        }
        case kLDrawSetFont: {
            const auto* in = static_cast<const LFontDescription*>(message.RecordOf(sizeof(LFontDescription)));
            if (!in) return kLDrawBadParameter;
            if (in->sizeUnit == kLFontUnitLinePixels) font = *in;
            Invalidate();
            return kLDrawHandled;
        }
        case kLDrawSetLineHeight:
            if (const float* value = message.FloatParam()) lineHeight = *value;
            return kLDrawHandled;
        default:
            return LDrawElement::HandleMessage(message);
    }
}

int LDrawControl::OnEvent(LDrawMessage& event) {
    switch (event.code) {
        case kLDrawEventLButtonDown:
            pressed = 1;
            return kLDrawHandled;
        case kLDrawEventLButtonUp:
            // A release counts only after a press here that was not cancelled by the mouse
            // leaving.
            if (pressed) {
                // Cleared first: the notification may rebuild the form.
                pressed = 0;
                // Focus is requested before Notify because the notified code may clear the form;
                // nothing after Notify touches the element.
                SetFocus(handle, true);
                Notify();
            }
            return kLDrawHandled;
        case kLDrawEventLDoubleClick:
            // The release that ends a double click finds pressed at 0 and so sends no further
            // notification.
            pressed = 0;
            Notify();
            return kLDrawHandled;
        case kLDrawEventMouseLeft:
            pressed = 0;
            return kLDrawHandled;
        default:
            return kLDrawNotHandled;
    }
}
