/*
 * Shows a caller-owned linked list as rows, follows the mouse with a hot row and turns a button
 * release into a selection. Painting stores the row and separator heights, and RowAt uses those
 * stored values to find the row under the mouse, so hit testing matches the last paint. An item
 * with empty text is a separator in both walks, which must advance by the same heights. The plain
 * list notifies on a choice, while the drop list sends the text to its target field.
 */
#include "ui/drawn/LDrawList.h"

#include "ui/drawn/LDrawPainting.h"

LDrawList::LDrawList(LDrawContainer* owner, std::int32_t id, const LDrawRect& created)
    : LDrawControl(owner, id, created) {
    const bool dark = IsDark();
    hotColour = LDrawThemed(dark, LDrawGrey(0xC8), LDrawGrey(0x64));
    separatorColour = LDrawThemed(dark, LDrawGrey(0xC8), LDrawGrey(0x4B));
}

// Walks from the first item, so the cost grows with the index. An index past the end runs into the
// null link and gives null.
LDrawListItem* LDrawList::ItemAt(std::int32_t index) const {
    if (!items || index < 0) return nullptr;
    LDrawListItem* item = *items;
    for (std::int32_t i = 0; item && i < index; ++i) item = item->next;
    return item;
}

// Adds up heights until the sum passes y. With text rows of 20 and a separator of 6 between two of
// them, y = 23 is past 20 but below 26, which gives row 1; y = 100 stops at the last item, row 2.
std::int32_t LDrawList::RowAt(float y) const {
    if (!items) return 0;
    if (!*items) return -1;
    float sum = 0;
    std::int32_t index = 0;
    for (LDrawListItem* item = *items; item; item = item->next, ++index) {
        sum += item->text.IsEmpty() ? separatorHeight : rowHeight;
        if (y < sum || !item->next) return index;
    }
    return index - 1;
}

float LDrawList::TextRowHeight() { return float(ScaleY(1.4f)) + float(ScaleY(0.4f)); }

void LDrawList::Paint(LPaintContext& context) {
    LDrawFillBox(context, colour, rect);
    const float marginX = float(ScaleX(2.0f));
    // Has to be set before PaintRows, which steps by it; RowAt reads it later.
    rowHeight = TextRowHeight();
    // PaintRows takes its text colour back out of this slot.
    context.colors[0] = LDrawAlpha(textColour);
    context.SetFont(font);
    PaintRows(context, {rect.left + marginX, rect.top, rect.right - marginX, rect.top + rowHeight});
}

// Expects the font, colors[0] and rowHeight to be set by the caller. The row is a copy that moves
// down the list: with heights 20 and 6, a text, a separator and a text start at 0, 20 and 26.
void LDrawList::PaintRows(LPaintContext& context, LDrawRect row) {
    separatorHeight = float(ScaleY(0.4f));
    const float sx = float(ScaleX(1.0f)), sy = float(ScaleY(0.2f));
    const LDrawTextFormat rowFormat{0, 1, 0, 3, 0, true, 0.0f};
    std::int32_t index = 0;
    for (LDrawListItem* item = items ? *items : nullptr; item; item = item->next, ++index) {
        const bool separator = item->text.IsEmpty();
        // A separator can be the hot index but is never highlighted.
        if (index == hotIndex && !separator) LDrawFillBox(context, hotColour, row);
        if (separator) {
            // A flat line: drawn without antialiasing, so it keeps its grey.
            const bool antialias = context.antialias;
            context.SetAntialias(false);
            context.StrokeRect({row.left + sx, row.top + sy, row.right - sx, row.top + separatorHeight - sy},
                               LDrawAlpha(separatorColour), nullptr, 1.0f);
            // The setting belongs to the shared context, so the rows and elements painted next
            // need it back.
            context.SetAntialias(antialias);
            row.top += separatorHeight;
        } else {
            LDrawText(context, item->text.c_str(), item->text.length, row, rowFormat, context.colors[0].rgb);
            row.top += rowHeight;
        }
        row.bottom = row.top + rowHeight;
    }
}

int LDrawList::HandleMessage(LDrawMessage& message) {
    switch (message.code) {
        case kLDrawGetText: {
            if (!items) return kLDrawBadBounds;
            // A selection outside the list gives null and answers empty text.
            LDrawListItem* item = ItemAt(selectedIndex);
            message.PutShortText(item ? item->text.c_str() : "");
            return kLDrawHandled;
        }
        case kLDrawGetSelectedIndex:
            if (std::int32_t* out = message.IntOut()) *out = selectedIndex;
            return kLDrawHandled;
        case kLDrawSetSelectedIndex:
            // The index is stored unchecked; ItemAt gives null for one outside the list. Setting
            // both moves the highlight along with the selection.
            selectedIndex = hotIndex = std::int32_t(message.ValueParam());
            return kLDrawHandled;
        case kLDrawSetItems:
            // Keeps the address of the caller's first-item pointer, so a changed list is seen at
            // the next walk, and that pointer must outlive its use here. A wrong size detaches the
            // list.
            items = message.param2 == sizeof(LDrawListItem**) ? message.Data<LDrawListItem*>() : nullptr;
            return kLDrawHandled;
        default:
            return LDrawControl::HandleMessage(message);
    }
}

bool LDrawList::TrackRow(LDrawMessage& event) {
    // Leaves before RowAt can answer 0 or -1 for a missing or empty list, so hotIndex keeps its
    // value.
    if (!items || !*items || !(rowHeight > 0)) return false;
    const std::int32_t row = RowAt(float(event.GetPoint().y));
    if (row != hotIndex) {
        hotIndex = row;
        Invalidate();
    }
    return true;
}

int LDrawList::OnEvent(LDrawMessage& event) {
    switch (event.code) {
        case kLDrawEventLButtonDown:
        case kLDrawEventLDoubleClick:
            // A press on a list without rows does not arm the release.
            if (TrackRow(event)) pressed = 1;
            return kLDrawHandled;
        case kLDrawEventMouseMove:
            TrackRow(event);
            return kLDrawHandled;
        case kLDrawEventLButtonUp: {
            if (!pressed) return kLDrawHandled;
            pressed = 0;
            // Takes the row last tracked by a press or move, not the point of the release. A
            // separator becomes selected too, but does not notify.
            selectedIndex = hotIndex;
            LDrawListItem* item = ItemAt(selectedIndex);
            if (item && !item->text.IsEmpty()) Notify();
            return kLDrawHandled;
        }
        default:
            return LDrawControl::OnEvent(event);
    }
}

// --- Drop-down list ----------------------------------------------------------------

LDrawDropList::LDrawDropList(LDrawContainer* owner, std::int32_t id, const LDrawRect& created)
    : LDrawList(owner, id, created) {
    visible = 0;
    frameColour = LDrawThemed(IsDark(), LDrawGrey(0x9B), LDrawGrey(0x5A));
}

// The base class paints first, since its background and highlight would otherwise cover the frame.
void LDrawDropList::Paint(LPaintContext& context) {
    LDrawList::Paint(context);
    // A list over the form needs an edge to tell it from the fields below.
    LDrawFrame(context, frameColour, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

int LDrawDropList::HandleMessage(LDrawMessage& message) {
    if (message.code == kLDrawSetDropTarget) {
        // The parameter is the handle itself, not an address to read it from.
        target = message.param;
        return kLDrawHandled;
    }
    return LDrawList::HandleMessage(message);
}

// Unlike the plain list, a release needs no earlier press here: it takes whichever row is hot.
int LDrawDropList::OnEvent(LDrawMessage& event) {
    if (event.code != kLDrawEventLButtonUp) return LDrawList::OnEvent(event);
    pressed = 0;
    selectedIndex = hotIndex;
    LDrawListItem* item = ItemAt(selectedIndex);
    if (item && target) {
        LDrawElement* field = Lookup(target);
        // Lends the item's own text for the call; no size is passed.
        field->Send(kLDrawSetText, reinterpret_cast<std::uintptr_t>(item->text.c_str()));
    }
    return kLDrawHandled;
}
