/*
 * Strokes one line in a colour that can be set by message, and leaves other messages to the scroll
 * corner class it derives from.
 */
#include "ui/drawn/LDrawSeparator.h"

#include "ui/drawn/LDrawPainting.h"

LDrawSeparator::LDrawSeparator(LDrawContainer* owner, std::int32_t id) : LDrawScrollCorner(owner, id) {}

void LDrawSeparator::Paint(LPaintContext& context) {
    // The middle is cut to a whole number: 10 and 21 give 15, not 15.5.
    const float y = float(int((rect.top + rect.bottom) * 0.5f));
    context.StrokeLine(LDrawAlpha(lineColour), nullptr, rect.left + insetLeft, y, rect.right - insetRight, y, 1.0f);
}

int LDrawSeparator::HandleMessage(LDrawMessage& message) {
    if (message.code == kLDrawSetLineColour) {
        lineColour = message.ColourParam();
        return kLDrawHandled;
    }
    return LDrawScrollCorner::HandleMessage(message);
}
