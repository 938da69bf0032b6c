/*
 * Implements a single-line text field drawn by its owner, and a variant that offers earlier
 * entries in a drop-down list. The text is kept as UTF-16 units and exchanged with callers as
 * UTF-8; caret, selection and scroll position are all unit indexes into it. Events go through
 * OnEvent to OnKey, OnChar or the mouse cases, which change the text and finish in MoveCaret,
 * where scrolling and the caret's x position are settled. Everything horizontal is measured from
 * scrollIndex, so caretX and selectionRect must be worked out again whenever text, scroll or font
 * changes. The history variant passes keys to the open list first and rebuilds its suggestions
 * after each key the field handled.
 */
#include "ui/drawn/LDrawTextField.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <strings.h>

#include "foundation/text/LUtf.h"
#include "graphics/LMeasureContext.h"
#include "ui/drawn/LDrawContainer.h"
#include "ui/drawn/LDrawHost.h"
#include "ui/drawn/LDrawKeys.h"
#include "ui/drawn/LDrawList.h"
#include "ui/drawn/LDrawPainting.h"
#include "ui/drawn/LDrawTextEdit.h"

namespace {

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Converts the units from "from" up to but not including "to"; an end past the text is cut back
// and an empty range gives an empty string.
std::string ToUtf8(const std::u16string& units, std::size_t from = 0, std::size_t to = std::u16string::npos) {
    to = std::min(to, units.size());
    if (to <= from) return {};
    const std::u16string piece = units.substr(from, to - from);
    // Three bytes per unit is the worst case: a unit outside a surrogate pair needs at most three,
    // and a pair needs four for its two units. The extra byte holds the terminator that strlen
    // looks for below.
    std::string out(piece.size() * 3 + 1, '\0');
    Utf16ToUtf8(out.data(), piece.c_str(), out.size());
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace

LDrawTextField::LDrawTextField(LDrawContainer* owner, std::int32_t id, const LDrawRect& created)
    : LDrawControl(owner, id, created), caretTimer_([this] { OnCaretTimer(); }) {
    cueColour = LDrawThemed(IsDark(), LDrawGrey(0x82), LDrawGrey(0xCD));
    Reset();
}

LDrawTextField::~LDrawTextField() {
    // The timer's callback captures this, so it is removed before the members it uses go away.
    caretTimer_.Remove();
    delete measurer_;
}

void LDrawTextField::OnCreate() {
    LDrawControl::OnCreate();
    textInset = float(ScaleX(2.0f));
    // Drops any measurer made earlier, so the next measurement builds one from the font in force
    // after creation.
    delete measurer_;
    measurer_ = nullptr;
}

void LDrawTextField::Reset() {
    value.clear();
    format.horizontal = 0;
    caretX = 0;
    scrollIndex = 0;
    caretIndex = selectionStart = selectionEnd = 0;
    caretShown = 0;
    readOnly = 0;
}

// Builds the measuring context on first use and keeps it. It is tied to the font it was built
// with, which is why OnCreate and the set-font message delete it.
LMeasureContext& LDrawTextField::Measurer() {
    if (!measurer_) measurer_ = new LMeasureContext(font, true);
    return *measurer_;
}

// Width of the displayed units from "from" up to "to". A reversed or empty range measures 0, so
// callers may pass a caret that lies left of the scroll index.
float LDrawTextField::MeasureUnits(std::uint32_t from, std::uint32_t to) {
    const std::u16string& shown = DisplayText();
    to = std::min<std::uint32_t>(to, std::uint32_t(shown.size()));
    if (to <= from) return 0;
    const std::u16string piece = shown.substr(from, to - from);
    return Measurer().MeasureTextWidthW(piece.c_str(), int(piece.size()));
}

std::string LDrawTextField::ValueUtf8() const { return ToUtf8(value); }

// The area the text is laid out in. For centred text the side margin is half of the space left
// over, but never less than textInset: a field 100 wide showing 40 of text gets a margin of 30.
// The width is taken from scrollIndex on, so scrolling a centred field also moves its left edge.
LDrawRect LDrawTextField::TextRect() {
    float inset = textInset;
    if (format.horizontal == 1) {
        const float shown = MeasureUnits(scrollIndex, std::uint32_t(DisplayText().size()));
        inset = std::max(textInset, (Width() - shown) / 2);
    }
    return {rect.left + inset, rect.top, rect.right - inset, rect.bottom};
}

LDrawRect LDrawTextField::CaretRect() const { return {caretX, rect.top, caretX + 1, rect.bottom}; }

// Steps one character left, taking a surrogate pair as a whole. With a pair at units 1 and 2,
// going back from 3 lands on 2, sees the low half and moves on to 1.
std::uint32_t LDrawTextField::PreviousUnit(std::uint32_t index) const {
    if (index == 0) return 0;
    --index;
    if (index > 0 && IsLow(value[index]) && IsHigh(value[index - 1])) --index;
    return index;
}

// The counterpart to the right: stepping onto a low half whose high half was just passed moves one
// unit further. At or past the end it returns the size.
std::uint32_t LDrawTextField::NextUnit(std::uint32_t index) const {
    if (index >= value.size()) return std::uint32_t(value.size());
    ++index;
    if (index < value.size() && IsLow(value[index]) && IsHigh(value[index - 1])) ++index;
    return index;
}

// Skips spaces first and then the word before them, so in "ab cd" followed by two spaces, index 7
// goes to 3, the start of "cd". Just the space character separates words.
std::uint32_t LDrawTextField::PreviousWordBoundary(std::uint32_t index) const {
    while (index > 0 && value[index - 1] == u' ') --index;
    while (index > 0 && value[index - 1] != u' ') --index;
    return index;
}

// Stops at the end of the next word, not at its start: in "ab cd", index 2 goes to 5.
std::uint32_t LDrawTextField::NextWordBoundary(std::uint32_t index) const {
    const auto size = std::uint32_t(value.size());
    while (index < size && value[index] == u' ') ++index;
    while (index < size && value[index] != u' ') ++index;
    return index;
}

// Finds the caret position nearest to x, which is in the same coordinates as rect. The walk steps
// with NextUnit over the value but ends at the length of the display text, so the display text
// must not be longer than the value or the loop would never finish.
std::uint32_t LDrawTextField::IndexAt(float x) {
    const LDrawRect box = TextRect();
    const auto size = std::uint32_t(DisplayText().size());
    std::uint32_t index = scrollIndex;
    float before = box.left;
    while (index < size) {
        const std::uint32_t next = NextUnit(index);
        const float after = box.left + MeasureUnits(scrollIndex, next);
        // The middle of each character decides the side. With edges at 10 and 18 the middle is 14:
        // x = 13 puts the caret before the character, x = 15 goes on to the next one.
        if (x < (before + after) / 2) return index;
        index = next;
        before = after;
    }
    return size;
}

// Recomputes the highlighted box from the selection and the scroll position, and repaints both the
// old and the new box when they differ.
void LDrawTextField::UpdateSelectionRect() {
    const LDrawRect old = selectionRect;
    selectionRect = {};
    if (HasSelection()) {
        const LDrawRect box = TextRect();
        // Ends scrolled off to the left are pulled up to scrollIndex, so a selection that lies
        // wholly before it has no width and leaves the box empty.
        const std::uint32_t low = std::max(SelectionLow(), scrollIndex);
        const std::uint32_t high = std::max(SelectionHigh(), scrollIndex);
        const float left = box.left + MeasureUnits(scrollIndex, low);
        const float right = std::min(box.right, box.left + MeasureUnits(scrollIndex, high));
        if (right > left) selectionRect = {left, rect.top + 1, right, rect.bottom - 1};
    }
    if (!LDrawRectEqual(old, selectionRect)) {
        InvalidateOwnerRect(old);
        InvalidateOwnerRect(selectionRect);
    }
}

// The common end of caret movement: updates the selection, clamps the index to the text, scrolls
// until the caret fits and restarts the blinking. With extend the selection grows from its anchor
// to the index; without it the selection is dropped.
void LDrawTextField::MoveCaret(std::uint32_t index, bool extend, bool show) {
    const auto size = std::uint32_t(value.size());
    const std::uint32_t oldStart = selectionStart, oldEnd = selectionEnd;
    if (extend) {
        // A new selection is anchored at the caret's old place, so this has to run before
        // caretIndex changes.
        if (!HasSelection()) selectionStart = caretIndex;
        selectionEnd = std::min(index, size);
    } else {
        selectionStart = selectionEnd = 0;
    }
    // Repaints the old caret position while caretX still holds it.
    if (caretShown) InvalidateOwnerRect(CaretRect());
    caretIndex = std::min(index, size);
    // Scrolls back before the caret reaches the left edge, to keep some text visible in front of
    // it. With scrollIndex 10, a caret at 11 gives min(6, 11) = 6, and a caret at 3 gives min(6,
    // 3) = 3.
    if (caretIndex < scrollIndex + 2 && scrollIndex > 0) {
        std::uint32_t back = scrollIndex >= 4 ? scrollIndex - 4 : 0;
        scrollIndex = std::min(back, caretIndex);
        Invalidate();
    }
    const LDrawRect box = TextRect();
    caretX = box.left + MeasureUnits(scrollIndex, caretIndex);
    if (caretX > rect.right - textInset) {
        // The first visible unit from which the caret just fits.
        std::uint32_t low = scrollIndex, high = caretIndex;
        // Halving works because the width up to the caret shrinks as the start moves right. With
        // units 10 wide, the text starting at 2, a limit of 102 and the caret at 20, the search
        // tries 10, 5, 8 and 9 and ends at 10, where the caret sits exactly on the limit.
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            if (box.left + MeasureUnits(middle, caretIndex) > rect.right - textInset)
                low = middle + 1;
            else
                high = middle;
        }
        scrollIndex = low;
        // TextRect is asked again because a centred field's left edge depends on the new
        // scrollIndex.
        caretX = TextRect().left + MeasureUnits(scrollIndex, caretIndex);
        Invalidate();
    }
    // The caret is made visible at once and the blink interval starts over, so it does not vanish
    // while it is being moved. An unfocused field shows no caret here.
    if (show && focused) {
        caretShown = 1;
        InvalidateOwnerRect(CaretRect());
        caretTimer_.Arm(kLDrawCaretBlinkMs);
    }
    if (oldStart != selectionStart || oldEnd != selectionEnd) UpdateSelectionRect();
}

// Flips the caret and arms the timer again for the next flip, until the loss of focus removes it.
void LDrawTextField::OnCaretTimer() {
    caretShown = !caretShown;
    caretTimer_.Arm(kLDrawCaretBlinkMs);
    InvalidateOwnerRect(CaretRect());
}

// Replaces the whole text and returns whether it changed; null counts as empty. Equal text returns
// early, leaving caret, selection and scroll alone and repainting nothing.
bool LDrawTextField::SetValue(const char* utf8) {
    const std::string now = ValueUtf8();
    if (now == (utf8 ? utf8 : "")) return false;
    const std::string bytes(utf8 ? utf8 : "");
    const std::u16string units = LDrawUtf16(bytes.c_str(), bytes.size());
    value = units;
    const auto size = std::uint32_t(value.size());
    // The old indexes may lie past the end of a shorter text. They are clamped before anything is
    // measured with them.
    selectionStart = std::min(selectionStart, size);
    selectionEnd = std::min(selectionEnd, size);
    scrollIndex = std::min(scrollIndex, size);
    if (caretIndex > size) caretIndex = size;
    // A kept caret index can fall between the halves of a surrogate pair in the new text, so it
    // steps back in front of the pair.
    if (caretIndex > 0 && caretIndex < size && IsLow(value[caretIndex]) && IsHigh(value[caretIndex - 1])) --caretIndex;
    caretX = TextRect().left + MeasureUnits(scrollIndex, caretIndex);
    UpdateSelectionRect();
    Invalidate();
    return true;
}

// Puts units in place of the selection, or at the caret when there is none, and leaves the caret
// behind them. Replacing units 1 to 3 of "hello" with "a" gives "halo" with the caret at 2. Empty
// units simply delete the selection.
void LDrawTextField::ReplaceSelection(const std::u16string& units) {
    std::uint32_t at = caretIndex;
    if (HasSelection()) {
        at = SelectionLow();
        value.erase(at, SelectionHigh() - at);
    }
    value.insert(at, units);
    selectionStart = selectionEnd = 0;
    // MoveCaret refreshes the highlight when it sees the selection change. The selection has
    // already been cleared here, so it would notice nothing and the old box would stay.
    UpdateSelectionRect();
    Invalidate();
    MoveCaret(at + std::uint32_t(units.size()), false, true);
}

// Removes the units from "from" up to "to" and leaves the caret at the gap. An empty range returns
// before the selection is touched.
void LDrawTextField::DeleteRange(std::uint32_t from, std::uint32_t to) {
    to = std::min<std::uint32_t>(to, std::uint32_t(value.size()));
    if (to <= from) return;
    value.erase(from, to - from);
    selectionStart = selectionEnd = 0;
    UpdateSelectionRect();
    Invalidate();
    MoveCaret(from, false, true);
}

void LDrawTextField::Copy() {
    if (!HasSelection()) return;
    const std::string bytes = ToUtf8(value, SelectionLow(), SelectionHigh());
    if (LDrawHost* host = QueryAncestors()) host->SetClipboardText(bytes.c_str(), bytes.size());
}

// --- Painting ---------------------------------------------------------------------------

void LDrawTextField::Paint(LPaintContext& context) {
    LDrawFillBox(context, enabled ? colour : disabledFaceColour, rect);
    LDrawFrame(context, secondColour, float(int(rect.left)), float(int(rect.top)), float(int(Width())),
               float(int(Height())));
    context.SetFont(font);
    // The order of drawing matters from here on: cue text, then the highlight, then the text on
    // top of it.
    const LDrawRect box = TextRect();
    LDrawTextFormat shownFormat = format;
    shownFormat.wrap = 0;
    shownFormat.trim = 0;
    if (value.empty() && cueText.length > 0) LDrawText(context, cueText.c_str(), cueText.length, box, format, cueColour);
    if (!LDrawRectEmpty(selectionRect)) LDrawFillBox(context, selectionColour, selectionRect);
    const std::u16string& shown = DisplayText();
    if (scrollIndex < shown.size()) {
        // The part from the scroll index on that fits.
        std::uint32_t end = scrollIndex;
        // Goes one character past the last one that fits, so a partly visible character is drawn
        // too: with 50 of room and characters 20 wide, end stops at 3.
        const auto size = std::uint32_t(shown.size());
        while (end < size && box.left + MeasureUnits(scrollIndex, end) <= box.right) end = NextUnit(end);
        const std::u16string visiblePart = shown.substr(scrollIndex, end - scrollIndex);
        // The right side is left open because the string has already been cut to the visible part.
        const LDrawRect textBox{box.left, box.top, FLT_MAX, box.bottom};
        if (!enabled) {
            LDrawTextW(context, visiblePart.c_str(), textBox, shownFormat, disabledTextColour);
        } else if (LDrawRectEmpty(selectionRect)) {
            LDrawTextW(context, visiblePart.c_str(), textBox, shownFormat, textColour);
        } else {
            {
                // The same string is drawn twice at the same place, clipped once to the outside
                // and once to the inside of the highlight, so a glyph crossing the edge changes
                // colour exactly there. The inner block destroys the first clip before the second
                // is made.
                LDrawClip outside(context, selectionRect, true);
                LDrawTextW(context, visiblePart.c_str(), textBox, shownFormat, textColour);
            }
            LDrawClip inside(context, selectionRect);
            LDrawTextW(context, visiblePart.c_str(), textBox, shownFormat, kLDrawWhite);
        }
    }
    if (caretShown) {
        const float margin = Height() * 0.15f;
        context.StrokeLine(LDrawAlpha(textColour), nullptr, caretX, rect.top + margin, caretX, rect.bottom - margin,
                           1.0f);
    }
}

// --- Messages ------------------------------------------------------------------------------

int LDrawTextField::HandleMessage(LDrawMessage& message) {
    if (int answer = HandleTooltipText(message, tooltipText)) return answer;
    switch (message.code) {
        case kLDrawMouseEntered:
            if (LDrawHost* host = QueryAncestors()) host->SetCursor(LDrawCursor::kIBeam);
            return kLDrawHandled;
        case kLDrawFocusLost:
            focused = 0;
            caretTimer_.Remove();
            if (caretShown) {
                caretShown = 0;
                InvalidateOwnerRect(CaretRect());
            }
            // While a mouse press is in progress the selection is kept, since a drag may still be
            // extending it.
            if (!pressed) {
                selectionStart = selectionEnd = 0;
                UpdateSelectionRect();
            }
            return kLDrawHandled;
        case kLDrawFocusGained:
            focused = 1;
            caretX = TextRect().left + MeasureUnits(scrollIndex, caretIndex);
            caretTimer_.Arm(kLDrawCaretBlinkMs);
            if (!caretShown) {
                caretShown = 1;
                InvalidateOwnerRect(CaretRect());
            }
            return kLDrawHandled;
        case kLDrawSelectAll:
            // The first move clears any old selection and puts the caret at 0, which the second
            // move then takes as its anchor.
            MoveCaret(0, false, true);
            MoveCaret(std::uint32_t(value.size()), true, true);
            return kLDrawHandled;
        case kLDrawGetText:
            message.PutShortText(ValueUtf8().c_str());
            return kLDrawHandled;
        case kLDrawSetText:
            SetValue(message.TextParam());
            return kLDrawHandled;
        case kLDrawSetCueText: {
            const char* cue = message.TextParam();
            if (cueText.view() != cue) {
                cueText = cue;
                // The cue is painted just for an empty field, so otherwise there is nothing to
                // redraw.
                if (value.empty()) Invalidate();
            }
            return kLDrawHandled;
        }
        case kLDrawGetTextLength:
            // The length is in UTF-16 units, not UTF-8 bytes; a surrogate pair counts as two.
            if (std::int32_t* out = message.IntOut()) *out = std::int32_t(value.size());
            return kLDrawHandled;
        case kLDrawGetCaretRect: {
            auto* out = static_cast<LDrawRect*>(message.RecordOf(sizeof(LDrawRect)));
            if (!out) return kLDrawBadParameter;
            *out = CaretRect();
            return kLDrawHandled;
        }
        case kLDrawCanPaste:
            if (std::uint8_t* out = message.FlagOut()) *out = 1;
            return kLDrawHandled;
        case kLDrawSetEnabled:
            // Disabling goes through the focus-lost case first, so the caret and its timer stop
            // before the base class handles the change.
            if (!message.FlagParam()) Send(kLDrawFocusLost);
            return LDrawControl::HandleMessage(message);
        case kLDrawSetFont: {
            const int answer = LDrawControl::HandleMessage(message);
            // The measurer still holds the old font; the next call to Measurer makes a new one.
            delete measurer_;
            measurer_ = nullptr;
            return answer;
        }
        case kLDrawSetReadOnly:
            readOnly = message.FlagParam() ? 1 : 0;
            return kLDrawHandled;
        case kLDrawGetLongText: {
            const std::string bytes = ValueUtf8();
            message.PutLongText(bytes.c_str(), bytes.size());
            return kLDrawHandled;
        }
        case kLDrawSetLongText: {
            // Unlike SetValue, this replaces the text without comparing it and drops the
            // selection.
            const std::uint32_t keptCaret = caretIndex;
            const char* source = message.TextParam();
            const std::u16string units = LDrawUtf16(source, std::strlen(source));
            value = units;
            const auto size = std::uint32_t(value.size());
            // The caret stays where it was, within the text and never between
            // the halves of a surrogate pair; the first visible unit too.
            caretIndex = std::min(keptCaret, size);
            if (caretIndex > 0 && caretIndex < size && IsLow(value[caretIndex]) && IsHigh(value[caretIndex - 1]))
                --caretIndex;
            scrollIndex = std::min(scrollIndex, caretIndex);
            selectionStart = selectionEnd = 0;
            UpdateSelectionRect();
            caretX = TextRect().left + MeasureUnits(scrollIndex, caretIndex);
            Invalidate();
            return kLDrawHandled;
        }
        default:
            return LDrawControl::HandleMessage(message);
    }
}

// --- Input -----------------------------------------------------------------------------------

int LDrawTextField::OnEvent(LDrawMessage& event) {
    switch (event.code) {
        case kLDrawEventKeyDown:
        case kLDrawEventKeyRepeat:
            return OnKey(std::uint32_t(event.param)) ? kLDrawHandled : kLDrawNotHandled;
        case kLDrawEventChar:
            return OnChar(std::uint32_t(event.param)) ? kLDrawHandled : kLDrawNotHandled;
        default:
            break;
    }
    if (!enabled) {
        if (event.code == kLDrawEventLButtonUp) Notify();
        return event.Category() == kLDrawCategoryMouse ? kLDrawHandled : LDrawControl::OnEvent(event);
    }
    switch (event.code) {
        case kLDrawEventLButtonDown: {
            const LDrawPoint point = event.GetPoint();
            // The event's x counts from the field's left edge, while IndexAt expects the
            // coordinates of rect, hence the added rect.left.
            MoveCaret(IndexAt(rect.left + float(point.x)), false, true);
            selectionStart = selectionEnd = caretIndex;
            pressed = 1;
            return kLDrawHandled;
        }
        case kLDrawEventMouseMove:
            if (pressed) {
                const LDrawPoint point = event.GetPoint();
                // A drag takes the focus at its first movement; a plain click takes it when the
                // button is released.
                if (!focused) SetFocus(handle, true);
                MoveCaret(IndexAt(rect.left + float(point.x)), true, true);
            }
            return kLDrawHandled;
        case kLDrawEventLButtonUp:
            // A click gives the field the focus.
            if (pressed) {
                pressed = 0;
                if (!focused) SetFocus(handle, true);
            }
            return kLDrawHandled;
        case kLDrawEventLDoubleClick: {
            const LDrawPoint point = event.GetPoint();
            const std::uint32_t at = IndexAt(rect.left + float(point.x));
            const auto size = std::uint32_t(value.size());
            // Decides whether to select a word or a run of spaces. A click behind the last
            // character looks at the character before it. In "ab  cd" a double click at index 2 is
            // on a space and selects 2 to 4; one at 0 selects "ab".
            const bool blank = at < size ? value[at] == u' ' : (at > 0 && value[at - 1] == u' ');
            std::uint32_t start = at, end = at;
            while (start > 0 && (value[start - 1] == u' ') == blank) --start;
            while (end < size && (value[end] == u' ') == blank) ++end;
            MoveCaret(start, false, true);
            MoveCaret(end, true, true);
            // Ends the press, so mouse movement after the double click does not extend the
            // selection further.
            pressed = 0;
            return kLDrawHandled;
        }
        default:
            return LDrawControl::OnEvent(event);
    }
}

// Returns whether the key was used. Editing keys in a read-only field still count as used,
// although they change nothing.
bool LDrawTextField::OnKey(std::uint32_t code) {
    const std::uint32_t key = LDrawKeyNormalized(code);
    const std::uint32_t hardware = LDrawKeyHardware(key);
    const std::uint32_t modifiers = LDrawKeyModifiers(key);
    const bool command = modifiers & kLDrawModCommand;
    const bool shift = modifiers & kLDrawModShift;
    const auto size = std::uint32_t(value.size());
    if (command && hardware == 0) {
        switch (LDrawKeyCharacter(key)) {
            case 'A':
                Send(kLDrawSelectAll);
                return true;
            case 'C':
                Copy();
                return true;
            case 'V':
                if (!readOnly) {
                    LString pasted;
                    if (LDrawHost* host = QueryAncestors()) host->GetClipboardText(&pasted);
                    ReplaceSelection(LDrawUtf16(pasted.c_str(), pasted.length));
                }
                return true;
            default:
                return false;
        }
    }
    switch (hardware) {
        case kLDrawKeyDelete:
            if (readOnly) return true;
            if (HasSelection())
                DeleteRange(SelectionLow(), SelectionHigh());
            else if (caretIndex > 0)
                DeleteRange(command ? PreviousWordBoundary(caretIndex) : PreviousUnit(caretIndex), caretIndex);
            return true;
        case kLDrawKeyForwardDelete:
            if (readOnly) return true;
            if (HasSelection())
                DeleteRange(SelectionLow(), SelectionHigh());
            else if (caretIndex < size)
                DeleteRange(caretIndex, command ? NextWordBoundary(caretIndex) : NextUnit(caretIndex));
            return true;
        case kLDrawKeyHome:
            MoveCaret(0, shift, true);
            return true;
        case kLDrawKeyEnd:
            MoveCaret(size, shift, true);
            return true;
        case kLDrawKeyLeft:
            if (command) {
                MoveCaret(PreviousWordBoundary(caretIndex), shift, true);
            } else if (!shift && HasSelection()) {
                MoveCaret(SelectionLow(), false, true);
            } else if (caretIndex > 0) {
                MoveCaret(PreviousUnit(caretIndex), shift, true);
            }
            return true;
        case kLDrawKeyRight:
            if (command) {
                MoveCaret(NextWordBoundary(caretIndex), shift, true);
            } else if (!(shift && caretIndex >= size)) {
                MoveCaret(NextUnit(caretIndex), shift, true);
            }
            return true;
        default:
            return false;
    }
}

bool LDrawTextField::OnChar(std::uint32_t code) {
    const std::uint32_t hardware = LDrawKeyHardware(code);
    const std::uint32_t character = LDrawKeyCharacter(code);
    // Return and Tab are refused so that they can be handled outside the field.
    if (hardware == kLDrawKeyReturn || hardware == kLDrawKeyTab || character == '\r' || character == '\t') return false;
    if (LDrawKeyModifiers(code) & (kLDrawModCommand | kLDrawModControl)) return false;
    if (hardware == kLDrawKeyDelete || character == 0x7F || character == 0x08) {
        if (!readOnly) OnKey(LDrawKeyCode(kLDrawKeyDelete));
        return true;
    }
    // Control characters, and any typing into a read-only field, are swallowed: reported as
    // handled without a change.
    if (character < 0x20 || readOnly) return true;
    ReplaceSelection(std::u16string(1, char16_t(character)));
    return true;
}

// --- History field ------------------------------------------------------------------------

LDrawHistoryField::LDrawHistoryField(LDrawContainer* owner, std::int32_t id, const LDrawRect& created)
    : LDrawTextField(owner, id, created) {}

LDrawHistoryField::~LDrawHistoryField() {
    FreeItems(history);
    FreeItems(suggestions_);
}

// Deletes a whole list. The head is moved on before each delete, and since it is passed by
// reference the caller's pointer ends up null.
void LDrawHistoryField::FreeItems(LDrawListItem*& list) {
    while (LDrawListItem* item = list) {
        list = item->next;
        delete item;
    }
}

// Appends at the end, so entries stay in the order they were added, duplicates included. The field
// owns the new item. A null entry is stored as empty text, which UpdateSuggestions skips.
void LDrawHistoryField::AddHistoryEntry(const char* entry) {
    auto* item = new LDrawListItem;
    item->text = entry ? entry : "";
    LDrawListItem** link = &history;
    while (*link) link = &(*link)->next;
    *link = item;
}

void LDrawHistoryField::HideList() {
    if (!shownList) return;
    LDrawElement* list = Lookup(shownList);
    // Cleared before the messages go out, so a nested call to HideList returns at once.
    shownList = 0;
    list->Send(kLDrawSetVisible, 0);
    list->Send(kLDrawSetDropTarget, 0);
}

// Rebuilds the suggestions from the history entries that begin with the typed text, ignoring case,
// and shows them below the field. Typing "an" finds "Anna" and "Andy" but not "Bob"; an empty
// field matches every entry that has text. With no match or no usable list, the list is hidden.
void LDrawHistoryField::UpdateSuggestions() {
    const std::string typed = ValueUtf8();
    FreeItems(suggestions_);
    LDrawListItem** link = &suggestions_;
    std::size_t count = 0;
    for (LDrawListItem* entry = history; entry; entry = entry->next) {
        if (entry->text.IsEmpty()) continue;
        if (entry->text.length < typed.size() || strncasecmp(entry->text.c_str(), typed.c_str(), typed.size()) != 0)
            continue;
        // The suggestions are copies, so freeing them on the next rebuild leaves the history
        // intact.
        auto* item = new LDrawListItem;
        item->text = entry->text;
        *link = item;
        link = &item->next;
        ++count;
    }
    LDrawElement* element = owner->dropListHandle ? Lookup(owner->dropListHandle) : nullptr;
    auto* list = LDrawIsReal(element) ? dynamic_cast<LDrawList*>(element) : nullptr;
    if (!count || !list) {
        HideList();
        return;
    }
    // Attaches the list to this field when it opens; later rebuilds keep the link until HideList
    // undoes it.
    if (!shownList) {
        list->Send(kLDrawSetDropTarget, handle);
        shownList = owner->dropListHandle;
    }
    // New rows: nothing highlighted until the mouse or Down picks one.
    list->Send(kLDrawSetSelectedIndex, std::uint64_t(std::int64_t(-1)));
    // Exactly its rows high, its edge drawn inside: below them the form shows.
    const LDrawRect under{rect.left, rect.bottom, rect.right, rect.bottom + list->TextRowHeight() * float(count)};
    list->SendPointer(kLDrawSetRect, &under, sizeof under);
    list->Send(kLDrawSetVisible, 1);
    // The list gets the address of the head pointer, while the items remain owned by this field.
    list->SendPointer(kLDrawSetItems, &suggestions_, sizeof(LDrawListItem**));
    list->SendPointer(kLDrawSetFont, &font, sizeof font);
    list->SendPointer(kLDrawSetColour, &colour, sizeof colour);
    list->SendPointer(kLDrawSetTextColour, &textColour, sizeof textColour);
}

int LDrawHistoryField::HandleMessage(LDrawMessage& message) {
    switch (message.code) {
        case kLDrawFocusLost: {
            const int answer = LDrawTextField::HandleMessage(message);
            HideList();
            return answer;
        }
        case kLDrawSetText:
            if (shownList) {
                // A row chosen in the list: its text, the caret at the end.
                SetValue(message.TextParam());
                MoveCaret(std::uint32_t(value.size()), false, true);
                HideList();
                return kLDrawHandled;
            }
            return LDrawTextField::HandleMessage(message);
        case kLDrawAddHistoryEntry:
            AddHistoryEntry(message.TextParam());
            return kLDrawHandled;
        case kLDrawGetHistoryCount:
            if (std::int32_t* out = message.IntOut()) {
                std::int32_t count = 0;
                for (LDrawListItem* entry = history; entry; entry = entry->next) ++count;
                *out = count;
            }
            return kLDrawHandled;
        default:
            return LDrawTextField::HandleMessage(message);
    }
}

// Handles plain Up, Down and Return while the list is open. False means the key was not used and
// goes on to the text field.
bool LDrawHistoryField::OnListKey(std::uint32_t code) {
    auto* list = shownList ? dynamic_cast<LDrawList*>(Lookup(shownList)) : nullptr;
    if (!list || LDrawKeyModifiers(code) != 0) return false;
    const std::uint32_t key = LDrawKeyHardware(code);
    if (key != kLDrawKeyDown && key != kLDrawKeyUp && key != kLDrawKeyReturn) return false;
    // The highlighted row, whether the keys or the mouse put it there.
    const std::int32_t hot = list->hotIndex;
    std::int32_t count = 0;
    for (LDrawListItem* item = suggestions_; item; item = item->next) ++count;
    if (key == kLDrawKeyReturn) {
        // Without a highlighted row Return is the form's (its default button).
        if (hot < 0 || hot >= count) return false;
        list->Send(kLDrawSetSelectedIndex, std::uint64_t(hot));
        // The row's own text, whole: a recipient line may be long.
        LDrawListItem* picked = suggestions_;
        for (std::int32_t at = 0; at < hot; ++at) picked = picked->next;
        // The sent pointer refers to the suggestion's own text, which stays alive here because the
        // set-text case hides the list without freeing the items.
        Send(kLDrawSetText, reinterpret_cast<std::uintptr_t>(picked->text.c_str()));
        return true;
    }
    // Both directions stop at the ends. From no highlight, -1, Down gives 0 and Up gives max(-2,
    // 0) = 0, so either key picks the first row.
    const std::int32_t next = key == kLDrawKeyDown ? std::min(hot + 1, count - 1) : std::max(hot - 1, 0);
    if (next != hot) {
        list->Send(kLDrawSetSelectedIndex, std::uint64_t(next));
        list->Invalidate();
    }
    return true;
}

int LDrawHistoryField::OnEvent(LDrawMessage& event) {
    if (event.code != kLDrawEventKeyDown && event.code != kLDrawEventKeyRepeat && event.code != kLDrawEventChar)
        return LDrawTextField::OnEvent(event);
    // A row chosen with Return leaves here, before the rebuild below; otherwise the list would
    // open again, as the chosen text matches its own entry.
    if (event.code != kLDrawEventChar && OnListKey(std::uint32_t(event.param))) return kLDrawHandled;
    if (LDrawKeyHardware(std::uint32_t(event.param)) == kLDrawKeyEscape && event.code != kLDrawEventChar) {
        if (shownList) {
            HideList();
            return kLDrawHandled;
        }
    }
    const int answer = LDrawTextField::OnEvent(event);
    // Runs after caret keys as well as typing, since those are reported as handled too. A refused
    // key such as Tab leaves the list as it is.
    if (answer == kLDrawHandled) UpdateSuggestions();
    return answer;
}
