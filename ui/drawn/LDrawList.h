#pragma once
// LDrawList: a list of text rows with a hover highlight and separator rows
// (items with empty text); choosing a text row notifies the host window.
// LDrawDropList: the hidden list that a text field shows under itself with
// suggestions, framed; choosing a row sends its text to that field. The
// container whose drop list it is paints it above its other children and
// gives it the clicks that land on it.
//
// The items belong to the caller: a singly linked list whose first-item
// pointer the list is given the address of.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/drawn/LDrawControl.h"

struct LDrawListItem {
    LDrawListItem* next = nullptr;
    LString text;  // empty: a separator
};

enum : std::uint32_t {
    kLDrawGetSelectedIndex = 0x0C000401,
    kLDrawSetSelectedIndex = 0x0E000409,
    kLDrawSetItems = 0x12000860,      // pointer to the first-item pointer (size 8)
    kLDrawSetDropTarget = 0x12000C99, // the handle of the receiving field itself (0: none)
};

class LDrawList : public LDrawControl {
public:
    LDrawList(LDrawContainer* owner, std::int32_t id, const LDrawRect& created);

    LDrawListItem** items = nullptr;
    float rowHeight = 1.0f;
    float separatorHeight = 0;
    std::int32_t selectedIndex = 0;
    std::int32_t hotIndex = 0;
    LRGBColor hotColour{};
    LRGBColor separatorColour{};

    void Paint(LPaintContext& context) override;
    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;
    virtual void PaintRows(LPaintContext& context, LDrawRect row);

    // The height of a text row at the list's scale: a list of n text rows
    // is n of them high.
    float TextRowHeight();
    // The row at y (relative to the list): the last row past the end, -1
    // for an empty list, 0 without items.
    std::int32_t RowAt(float y) const;
    // The item at the index, or null.
    LDrawListItem* ItemAt(std::int32_t index) const;

protected:
    // Makes the row under the point hot; false when the list cannot tell.
    bool TrackRow(LDrawMessage& event);
};

class LDrawDropList : public LDrawList {
public:
    LDrawDropList(LDrawContainer* owner, std::int32_t id, const LDrawRect& created);

    std::uint64_t target = 0;
    LRGBColor frameColour{};

    void Paint(LPaintContext& context) override;
    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;
};
