/*
 * Edits text in a scrolling view: mouse, key and character events move the caret or selection, or
 * change the text. InsertText and DeleteText put a change into an undo record, apply it by calling
 * Redo on it and file it with the history, which Undo and Redo play back. OnTextChanged brings the
 * scroll bars and line layout up to date before SetCaret, because caret and selection rectangles
 * are computed from the laid-out lines. Positions are byte offsets, which SetCaret moves to
 * character boundaries. The inUndo flag holds the refresh back until a whole undo step is done.
 */
#include "ui/drawn/LDrawTextEdit.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>

#include "graphics/LMeasureContext.h"
#include "ui/drawn/LDrawControl.h"
#include "ui/drawn/LDrawHost.h"
#include "ui/drawn/LDrawKeys.h"
#include "ui/drawn/LDrawLabel.h"
#include "ui/drawn/LDrawPainting.h"
#include "ui/drawn/LDrawScrollBar.h"

LDrawTextEdit::LDrawTextEdit(LDrawContainer* owner, std::int32_t id, const LDrawRect& created)
    : LDrawScrollView(owner, id, created), caretTimer_([this] { OnCaretTimer(); }) {}

LDrawTextEdit::~LDrawTextEdit() {
    // The timer's callback holds a pointer to this object, so it must be stopped before the object
    // goes away.
    caretTimer_.Remove();
    delete measurer_;
}

// Milliseconds cut to 32 bits wrap about every 49.7 days, so two values have to be compared by
// unsigned difference, not by size.
std::uint32_t LDrawTextEdit::WallClockMs() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return std::uint32_t(std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_usec) / 1000u);
}

void LDrawTextEdit::OnCreate() {
    CreateStep();
    CreateScrollBars();
    selectionColour = LMakeRGBColor(30, 144, 255);
    textFormat.horizontal = 0;
    textFormat.wrap = 1;
}

// --- Invalidation ------------------------------------------------------------------

void LDrawTextEdit::Invalidate() { owner->InvalidateRect(rect); }

// The argument is in content coordinates despite the method's name; the base class adds rect's
// origin and the offsets to reach the owner's.
void LDrawTextEdit::InvalidateOwnerRect(const LDrawRect& contentRect) { LDrawScrollView::InvalidateRect(contentRect); }

void LDrawTextEdit::InvalidateRect(const LDrawRect& contentRect) { LDrawScrollView::InvalidateRect(contentRect); }

void LDrawTextEdit::InvalidateSelection() {
    for (const LDrawSelectionRect& selection : selectionRects) InvalidateOwnerRect(selection.rect);
}

// --- Sizes --------------------------------------------------------------------------

void LDrawTextEdit::GetContentSize(float* width, float* height) {
    *width = *height = 0;
    if (LDrawRectEmpty(rect)) return;
    // Lays the text out at the full view width as a side effect, and UpdateContentExtent relies on
    // that layout afterwards.
    Layout(Width());
    *width = textExtent.right;
    *height = textExtent.bottom - textExtent.top + 2 * float(ScaleY(1.0f));
}

void LDrawTextEdit::GetMinimumSize(float* width, float* height) { *width = *height = 0; }

float LDrawTextEdit::GetHeightForWidth(float width) {
    // Lays out again only when the given width is narrower than the present text; otherwise the
    // height of the current layout is reused. The text must therefore have been laid out before.
    if (width < textExtent.right) Layout(width);
    return textExtent.bottom - textExtent.top + 2 * float(ScaleY(1.0f));
}

void LDrawTextEdit::UpdateContentExtent() {
    float minimumWidth = 0, minimumHeight = 0, width = 0, height = 0;
    GetMinimumSize(&minimumWidth, &minimumHeight);
    GetContentSize(&width, &height);
    float contentWidth;
    // Text too tall for the view will need a vertical bar, so its width is held to what is left
    // beside it. In a view 200 wide with a bar of 12, text 195 wide is limited to 188 and wrapped
    // again, which keeps the vertical bar from bringing in a horizontal one.
    if (std::max(minimumHeight, height) <= Height())
        contentWidth = std::max(minimumWidth, width);
    else
        contentWidth = std::max(minimumWidth, std::min(width, Width() - float(ScaleX(3.0f))));
    const float contentHeight = std::max(minimumHeight, GetHeightForWidth(contentWidth));
    contentRect = {0, 0, contentWidth, contentHeight};
}

void LDrawTextEdit::UpdateScrollBars() {
    if (LDrawRectEmpty(rect)) return;
    LDrawScrollView::UpdateScrollBars();
    // Wraps to the width the scroll range was worked out for, since measuring may have left a
    // layout made for another width.
    Rewrap(contentRect.right - contentRect.left);
}

void LDrawTextEdit::Rewrap(float width) {
    // An undo step may have changed only part of the text so far. Undo and Redo call
    // UpdateScrollBars after clearing the flag, and the wrapping happens then.
    if (inUndo) return;
    if (Layout(width)) {
        UpdateSelectionRects();
        UpdateCaretRect();
    }
}

// --- Caret and selection -------------------------------------------------------------

void LDrawTextEdit::ShowCaret(bool show) {
    if (caretVisible == show) return;
    caretVisible = show;
    const LDrawRect grown{caretRect.left - 1, caretRect.top - 1, caretRect.right + 1, caretRect.bottom + 1};
    InvalidateOwnerRect(grown);
}

void LDrawTextEdit::OnCaretTimer() {
    caretVisible = !caretVisible;
    const LDrawRect grown{caretRect.left - 1, caretRect.top - 1, caretRect.right + 1, caretRect.bottom + 1};
    InvalidateOwnerRect(grown);
    // Arms the timer again, so the blinking goes on until it is removed.
    caretTimer_.Arm(kLDrawCaretBlinkMs);
}

// Clamps the position to the text and to a character boundary. Without extend, a selection
// collapses to the new place. With extend, anchor stays where the selection began: from caret 3,
// extending to 8 selects 3 to 8, and extending again to 5 leaves 3 to 5.
void LDrawTextEdit::SetCaret(std::uint64_t position, bool extend) {
    position = LTextCharBoundary(text.c_str(), text.length, std::min(position, text.length));
    bool changed = false;
    if (!extend) {
        if (HasSelection()) {
            anchor = selectionEnd = position;
            changed = true;
        }
    } else {
        // This needs the old caret, so caret must not be assigned earlier.
        if (!HasSelection()) anchor = caret;
        if (selectionEnd != position || !HasSelection()) changed = true;
        selectionEnd = position;
    }
    if (changed) UpdateSelectionRects();
    // Repaints the old place before caretRect moves, or the old caret could stay on screen.
    if (caretVisible) InvalidateOwnerRect(caretRect);
    caret = position;
    UpdateCaretRect();
    // This is the column that vertical moves aim for; they save it before calling SetCaret and put
    // it back afterwards.
    caretX = caretRect.left;
    // The caret shows and blinks while the edit has the focus; a moving caret
    // is visible at once and starts a new blink period.
    if (focused) {
        caretVisible = true;
        InvalidateOwnerRect(caretRect);
        caretTimer_.Arm(kLDrawCaretBlinkMs);
    }
    ScrollToCaret();
}

// --- Editing --------------------------------------------------------------------------

class LDrawTextEdit::Recorder {
public:
    static void Record(LDrawTextEdit& edit, LTextUndoRecord* record) {
        const std::uint32_t now = edit.clock();
        // An edit joins the last group if that group is still the history's current one and the
        // previous edit was less than kLDrawUndoMergeMs ago. The time runs from the latest edit,
        // not from the group's start, so steady typing stays one step. The unsigned difference
        // also holds when a 32-bit clock wraps.
        const bool join = edit.lastGroup && edit.history.Current() == edit.lastGroup &&
                          now - edit.lastEditTime < kLDrawUndoMergeMs;
        if (!join) {
            edit.lastGroup = new LUndoGroup("Typing");
            edit.history.Record(edit.lastGroup);
        }
        edit.lastGroup->Add(record);
        edit.lastEditTime = now;
    }
};

void LDrawTextEdit::Record(LTextUndoRecord* record) { Recorder::Record(*this, record); }

// Replaces the selection if there is one: with 1 to 4 of "hello" selected, inserting "a" deletes
// three bytes at 1 and inserts there, giving "hao". Empty input returns first, so pasting nothing
// leaves the selection in place.
void LDrawTextEdit::InsertText(std::uint64_t position, const char* bytes, std::uint64_t length) {
    if (!bytes || length == 0) return;
    if (HasSelection()) {
        const std::uint64_t start = SelectionStart();
        DeleteText(start, SelectionStop() - start);
        position = start;
    }
    auto* record = LTextUndoRecord::Insert(&text, position, bytes, length, this);
    record->Redo();
    Record(record);
}

void LDrawTextEdit::DeleteText(std::uint64_t position, std::uint64_t length) {
    if (length == 0) return;
    if (HasSelection()) {
        // The selection is dropped first, because its offsets may point into or past the removed
        // text. Callers that delete the selection must read its start and length before the call.
        anchor = selectionEnd = caret;
        UpdateSelectionRects();
    }
    auto* record = LTextUndoRecord::Remove(&text, position, length, this);
    record->Redo();
    Record(record);
}

void LDrawTextEdit::OnTextChanged(std::uint64_t position) {
    // A group can hold several records, so during undo only the position is noted, the last one
    // winning, and Undo or Redo refreshes once at the end.
    if (inUndo) {
        caretAfterUndo = position;
        return;
    }
    UpdateScrollBars();
    Invalidate();
    SetCaret(position, false);
}

void LDrawTextEdit::Copy() {
    if (!HasSelection()) return;
    LDrawHost* host = QueryAncestors();
    const std::uint64_t start = std::min(SelectionStart(), text.length);
    const std::uint64_t stop = std::min(SelectionStop(), text.length);
    if (host) host->SetClipboardText(text.c_str() + start, stop - start);
}

void LDrawTextEdit::Cut() {
    if (!HasSelection()) return;
    Copy();
    const std::uint64_t start = SelectionStart();
    DeleteText(start, SelectionStop() - start);
}

void LDrawTextEdit::Paste() {
    LDrawHost* host = QueryAncestors();
    if (!host) return;
    LString pasted;
    host->GetClipboardText(&pasted);
    InsertText(caret, pasted.c_str(), pasted.length);
}

void LDrawTextEdit::Undo() {
    inUndo = true;
    // This value stands if no record reports a position, so the caret then stays where it was.
    caretAfterUndo = caret;
    history.Undo();
    inUndo = false;
    UpdateScrollBars();
    Invalidate();
    // The selection's offsets belong to the text before the step, which may have been longer, so
    // it is collapsed within the new length.
    if (HasSelection()) {
        anchor = selectionEnd = caret = std::min(caret, text.length);
        UpdateSelectionRects();
    }
    SetCaret(caretAfterUndo, false);
}

void LDrawTextEdit::Redo() {
    inUndo = true;
    caretAfterUndo = caret;
    history.Redo();
    inUndo = false;
    UpdateScrollBars();
    Invalidate();
    if (HasSelection()) {
        anchor = selectionEnd = caret = std::min(caret, text.length);
        UpdateSelectionRects();
    }
    SetCaret(caretAfterUndo, false);
}

// Writes the text directly, without an undo record and without calling Notify, so layout, bars and
// caret are refreshed here. A caret at 10 moves to 4 when the new text has four bytes.
void LDrawTextEdit::ReplaceText(const char* bytes, std::uint64_t length) {
    if (HasSelection()) {
        anchor = selectionEnd = caret;
        UpdateSelectionRects();
    }
    text.Free();
    if (length > 0) text.Append(bytes, length);
    // The caret stays, within the new text and at a character boundary.
    caret = LTextCharBoundary(text.c_str(), text.length, std::min(caret, text.length));
    anchor = selectionEnd = caret;
    RebuildLayout();
    UpdateScrollBars();
    UpdateCaretRect();
    caretX = caretRect.left;
    Invalidate();
}

// --- Moves ----------------------------------------------------------------------------------

std::uint64_t LDrawTextEdit::NextChar(std::uint64_t offset) const {
    return std::min(text.length, offset + LTextCharLength(text.c_str(), text.length, offset));
}

std::uint64_t LDrawTextEdit::PreviousChar(std::uint64_t offset) const {
    return LTextPreviousChar(text.c_str(), text.length, offset);
}

std::uint64_t LDrawTextEdit::WordStartBefore(std::uint64_t offset) const {
    if (offset == 0) return 0;
    // Looks up the byte before offset, so that a caret at the start of a run moves on to what
    // precedes it.
    const std::ptrdiff_t word = FindWord(offset - 1);
    return word < 0 ? 0 : runs_[std::size_t(word)].start;
}

std::uint64_t LDrawTextEdit::WordEndAfter(std::uint64_t offset) const {
    const std::ptrdiff_t word = FindWord(offset);
    // With no word there the offset comes back unchanged, and a deletion up to it has length 0 and
    // does nothing.
    if (word < 0) return offset;
    const LTextRun& run = runs_[std::size_t(word)];
    return run.start + run.length;
}

std::uint64_t LDrawTextEdit::LineEnd(std::size_t index) const {
    const std::vector<LTextLine>& lines = layouts_[0].lines;
    if (index >= lines.size()) return text.length;
    const LTextLine& line = lines[index];
    // A caret after the break would belong to the next line. For "abc" with a break at offset 3
    // the line end is 3, not 4.
    if (!line.boxes.empty() && line.boxes.back().isBreak) return line.boxes.back().offset;
    return line.start + line.length;
}

void LDrawTextEdit::MoveVertically(std::size_t line, bool extend) {
    // SetCaret overwrites caretX, so the remembered column is put back. Going down from x 80
    // across a short line ending at 30, the line after is tried at 80 again. The caller must pass
    // a valid line index.
    const float rememberedX = caretX;
    const std::vector<LTextLine>& lines = layouts_[0].lines;
    SetCaret(PointToOffset(rememberedX, lines[line].top + 0.5f), extend);
    caretX = rememberedX;
}

// --- Messages ------------------------------------------------------------------------------

int LDrawTextEdit::HandleMessage(LDrawMessage& message) {
    switch (message.code) {
        case kLDrawFocusLost:
            // Stopped before the caret is hidden, or a later tick would show it again.
            caretTimer_.Remove();
            focused = false;
            ShowCaret(false);
            {
                // The high byte of each channel is taken: 30, 144 and 255 average to 143. Losing
                // focus a second time gives the same grey.
                const int grey = (int(selectionColour.red >> 8) + int(selectionColour.green >> 8) +
                                  int(selectionColour.blue >> 8)) / 3;
                selectionColour = LDrawGrey(std::uint8_t(grey));
            }
            InvalidateSelection();
            return LDrawScrollView::HandleMessage(message);
        case kLDrawFocusGained:
            focused = true;
            ShowCaret(true);
            caretTimer_.Arm(kLDrawCaretBlinkMs);
            selectionColour = LMakeRGBColor(30, 144, 255);
            InvalidateSelection();
            return LDrawScrollView::HandleMessage(message);
        case kLDrawCut:
            Cut();
            return kLDrawHandled;
        case kLDrawCopy:
            Copy();
            return kLDrawHandled;
        case kLDrawPaste:
            Paste();
            return kLDrawHandled;
        case kLDrawUndo:
            Undo();
            return kLDrawHandled;
        case kLDrawRedo:
            Redo();
            return kLDrawHandled;
        case kLDrawSetPlaceholder: {
            const char* value = message.TextParam();
            if (placeholder.view() != value) {
                placeholder = value;
                if (text.length == 0) Invalidate();
            }
            return kLDrawHandled;
        }
        case kLDrawSetPageStep:
            pageStep = float(std::int32_t(message.ValueParam()));
            return kLDrawHandled;
        case kLDrawGetTextExtent: {
            auto* out = static_cast<LDrawRect*>(message.RecordOf(sizeof(LDrawRect)));
            if (!out) return kLDrawBadParameter;
            *out = textExtent;
            return kLDrawHandled;
        }
        // Unlike the base class this says yes, whatever the selection; Cut and Copy do nothing
        // when there is none.
        case kLDrawCanCut:
        case kLDrawCanCopy:
        case kLDrawCanPaste:
            if (std::uint8_t* out = message.FlagOut()) *out = 1;
            return kLDrawHandled;
        case kLDrawGetLongText:
            message.PutLongText(text.c_str(), text.length);
            return kLDrawHandled;
        case kLDrawSetLongText: {
            // A message of the wrong kind leaves the text alone and is reported in state, though
            // it still counts as handled. A null string empties the text.
            if (!message.Is(kLDrawKindLongText, true)) {
                message.state = kLDrawStateWrongKind;
                return kLDrawHandled;
            }
            const auto* source = message.Data<const LString>();
            ReplaceText(source ? source->c_str() : "", source ? source->length : 0);
            return kLDrawHandled;
        }
        case kLDrawSetRect: {
            const auto* in = static_cast<const LDrawRect*>(message.RecordOf(sizeof(LDrawRect)));
            if (!in) return kLDrawBadParameter;
            // An unchanged rectangle spares a new layout. Otherwise the base class has to take the
            // new one first, because wrapping and bars depend on its size.
            if (LDrawRectEqual(*in, rect)) return kLDrawHandled;
            const int answer = LDrawScrollView::HandleMessage(message);
            UpdateScrollBars();
            UpdateCaretRect();
            return answer;
        }
        case kLDrawGetBounds: {
            auto* out = static_cast<LDrawRect*>(message.RecordOf(sizeof(LDrawRect)));
            if (!out) return kLDrawBadParameter;
            // Leaves out one unit on each side for the frame that Paint strokes. A shown bar
            // replaces that margin: a right edge of 200 gives 199, or 188 with a bar of 12.
            LDrawRect client{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
            if (verticalBar && verticalBar->visible && verticalBarShown) client.right = rect.right - BarThickness();
            if (horizontalBar && horizontalBar->visible && horizontalBarShown)
                client.bottom = rect.bottom - BarThickness();
            *out = client;
            return kLDrawHandled;
        }
        default:
            return LDrawScrollView::HandleMessage(message);
    }
}

// --- Events -------------------------------------------------------------------------------

int LDrawTextEdit::OnContentEvent(LDrawMessage& event) {
    switch (event.code) {
        case kLDrawEventLButtonDown: {
            const LDrawPoint point = event.GetPoint();
            LDrawHost* host = QueryAncestors();
            const bool shift = host && (host->CurrentModifiers() & kLDrawModShift);
            // Without Shift, the caret placed here becomes the anchor if the mouse is then
            // dragged.
            SetCaret(PointToOffset(float(point.x), float(point.y)), shift);
            SetCapture(handle);
            pressed = true;
            return kLDrawHandled;
        }
        case kLDrawEventLButtonUp:
            if (HasCapture(handle)) ReleaseCapture();
            if (pressed) {
                pressed = false;
                SetFocus(handle, true);
                Notify();
            }
            return kLDrawHandled;
        case kLDrawEventLDoubleClick: {
            const LDrawPoint point = event.GetPoint();
            const std::uint64_t at = PointToOffset(float(point.x), float(point.y));
            // A hit at the very end has no byte of its own, so the one before is used: 5 in a text
            // of length 5 looks up 4.
            const std::ptrdiff_t word = FindWord(at < text.length ? at : (at > 0 ? at - 1 : 0));
            if (word >= 0) {
                const LTextRun& run = runs_[std::size_t(word)];
                const std::uint64_t end = run.start + run.length;
                // The first call puts the caret at the start of the word, which makes that the
                // anchor for the second.
                SetCaret(run.start, false);
                SetCaret(end, true);
            }
            Notify();
            return kLDrawHandled;
        }
        case kLDrawEventMouseMove:
            if (pressed) {
                const LDrawPoint point = event.GetPoint();
                SetCaret(PointToOffset(float(point.x), float(point.y)), true);
            }
            return kLDrawHandled;
        case kLDrawEventMouseLeft:
            pressed = false;
            return kLDrawHandled;
        case kLDrawEventKeyDown:
        case kLDrawEventKeyRepeat:
            return RouteKey(event);
        case kLDrawEventChar:
            return HandleCharacter(std::uint32_t(event.param)) ? kLDrawHandled : kLDrawNotHandled;
        default:
            return kLDrawNotHandled;
    }
}

bool LDrawTextEdit::HandleCharacter(std::uint32_t code) {
    const std::uint32_t modifiers = LDrawKeyModifiers(code);
    // The mask drops the character bits and leaves key and modifiers, so Command-Delete matches
    // whatever character comes with it.
    if ((code & 0xFFFF0000u) == LDrawKeyCode(kLDrawKeyDelete, kLDrawModCommand)) return false;
    // Shortcuts are the key table's; they type nothing.
    if (modifiers & (kLDrawModCommand | kLDrawModControl)) return false;
    char bytes[4];
    // A UTF-16 pair arrives in two calls, and pendingHighSurrogate_ carries its first half between
    // them. A negative length counts as handled with nothing to insert, while 0 is passed back as
    // not handled.
    const int length = LDrawTypedCharacter(LDrawKeyCharacter(code), &pendingHighSurrogate_, bytes);
    if (length <= 0) return length == 0 ? false : true;
    InsertText(caret, bytes, std::uint64_t(length));
    Notify();
    return true;
}

int LDrawTextEdit::RouteKey(LDrawMessage& event) {
    const std::uint32_t key = std::uint32_t(event.param);
    const std::uint32_t code = LDrawKeyNormalized(key);
    const bool shift = LDrawKeyModifiers(code) & kLDrawModShift;
    const std::vector<LTextLine>& lines = layouts_[0].lines;
    // Commands that edit or use the clipboard call Notify afterwards, even if nothing changed;
    // caret moves do not.
    auto notifyAfter = [&](auto action) {
        action();
        Notify();
        return kLDrawHandled;
    };
    // Command is 1 and Shift is 2 in the modifier byte, so 0x0003005A is both together with 5A,
    // the letter Z. Moves by character, word or line list their code with and without Shift, and
    // the shift flag decides whether the selection grows.
    switch (code) {
        case 0x00010041:  // Command-A
            // Clears the old selection and puts the caret at 0, so that the extending call anchors
            // there.
            anchor = selectionEnd = 0;
            SetCaret(0, false);
            SetCaret(text.length, true);
            return kLDrawHandled;
        case 0x00010043:  // Command-C
            return notifyAfter([&] { Copy(); });
        case 0x00010056:  // Command-V
            return notifyAfter([&] { Paste(); });
        case 0x00010058:  // Command-X
            return notifyAfter([&] { Cut(); });
        case 0x0001005A:  // Command-Z
        case 0x33080000:  // Option-Delete
            return notifyAfter([&] { Undo(); });
        case 0x0003005A:  // Command-Shift-Z
            return notifyAfter([&] { Redo(); });
        case 0x24000000:  // Return
            return notifyAfter([&] { InsertText(caret, "\n", 1); });
        case 0x30000000:  // Tab
            return notifyAfter([&] { InsertText(caret, "\t", 1); });
        case 0x33000000:  // Delete
            return notifyAfter([&] {
                if (HasSelection())
                    DeleteText(SelectionStart(), SelectionStop() - SelectionStart());
                else if (caret > 0)
                    DeleteText(PreviousChar(caret), caret - PreviousChar(caret));
            });
        case 0x33010000:  // Command-Delete
            return notifyAfter([&] {
                if (HasSelection())
                    DeleteText(SelectionStart(), SelectionStop() - SelectionStart());
                else if (caret > 0)
                    DeleteText(WordStartBefore(caret), caret - WordStartBefore(caret));
            });
        case 0x75000000:  // forward delete
            return notifyAfter([&] {
                if (HasSelection())
                    DeleteText(SelectionStart(), SelectionStop() - SelectionStart());
                else if (caret < text.length)
                    DeleteText(caret, NextChar(caret) - caret);
            });
        case 0x75010000:  // Command-forward delete
            return notifyAfter([&] {
                if (HasSelection())
                    DeleteText(SelectionStart(), SelectionStop() - SelectionStart());
                else if (caret < text.length)
                    DeleteText(caret, WordEndAfter(caret) - caret);
            });
        case 0x7B000000:
        case 0x7B020000:
            SetCaret(PreviousChar(caret), shift);
            return kLDrawHandled;
        case 0x7C000000:
        case 0x7C020000:
            SetCaret(NextChar(caret), shift);
            return kLDrawHandled;
        case 0x7B010000:
        case 0x7B030000:
            SetCaret(WordStartBefore(caret), shift);
            return kLDrawHandled;
        case 0x7C010000:
        case 0x7C030000:
            SetCaret(WordEndAfter(caret), shift);
            return kLDrawHandled;
        case 0x7E000000:
        case 0x7E020000: {
            const std::size_t line = FindLine(caret);
            // On the first line the caret goes to the start of the text but keeps its column, so
            // moving down again returns to it. The last line does the same toward the end.
            if (lines.empty() || line == 0) {
                const float rememberedX = caretX;
                SetCaret(0, shift);
                caretX = rememberedX;
            } else {
                MoveVertically(line - 1, shift);
            }
            return kLDrawHandled;
        }
        case 0x7D000000:
        case 0x7D020000: {
            const std::size_t line = FindLine(caret);
            if (lines.empty() || line + 1 >= lines.size()) {
                const float rememberedX = caretX;
                SetCaret(text.length, shift);
                caretX = rememberedX;
            } else {
                MoveVertically(line + 1, shift);
            }
            return kLDrawHandled;
        }
        case 0x73000000:
        case 0x73020000:
            SetCaret(lines.empty() ? 0 : lines[FindLine(caret)].start, shift);
            return kLDrawHandled;
        case 0x77000000:
        case 0x77020000:
            SetCaret(LineEnd(FindLine(caret)), shift);
            return kLDrawHandled;
        case 0x74000000:
        case 0x79000000: {
            const float rememberedX = caretX;
            // Page moves go by a distance in content units rather than by lines, and they do not
            // extend the selection.
            const float y = code == 0x74000000 ? caretRect.top - pageStep : caretRect.top + pageStep;
            SetCaret(PointToOffset(rememberedX, y), false);
            caretX = rememberedX;
            return kLDrawHandled;
        }
        default:
            return kLDrawNotHandled;
    }
}

// --- Painting ---------------------------------------------------------------------------------

void LDrawTextEdit::Paint(LPaintContext& context) {
    {
        LDrawTranslation origin(context, rect.left, rect.top);
        context.SetAntialias(false);
        LDrawFillRect(context, enabled ? colour : disabledBackground, 0, 0, Width(), Height());
        context.SetAntialias(true);
        {
            LDrawTranslation scrolled(context, float(horizontalOffset), float(verticalOffset));
            const LRectD dirty = context.rect;
            // Turns the area to repaint from owner into content coordinates for PaintText: y 100
            // with rect.top 40 and verticalOffset -60 becomes 120. The context's rect is put back
            // afterwards for the bars.
            const float left = float(dirty.x) - rect.left - float(horizontalOffset);
            const float top = float(dirty.y) - rect.top - float(verticalOffset);
            const LDrawRect content{left, top, left + float(dirty.width), top + float(dirty.height)};
            context.rect = {content.left, content.top, dirty.width, dirty.height};
            PaintText(context, content);
            context.rect = dirty;
        }
        // Painted after the text and outside the scrolled translation, so the bars cover text
        // beneath them and stay in place.
        if (verticalBar && verticalBar->visible) verticalBar->Paint(context);
        if (horizontalBar && horizontalBar->visible) horizontalBar->Paint(context);
        if (corner && verticalBar && horizontalBar && verticalBar->visible && horizontalBar->visible)
            corner->Paint(context);
    }
    // Back in owner coordinates, the frame goes on top of the rest. The half units centre a line
    // one unit wide on whole pixels: left 10 and width 100 give a line from 10.5 to 108.5.
    float width = float(int(Width() - 1)) - 1, height = float(int(Height() - 1)) - 1;
    float x = float(int(rect.left)) + 0.5f, y = float(int(rect.top)) + 0.5f;
    // A view of width 1 gives -1 here, so the rectangle is turned round to a positive size
    // starting one unit further left.
    if (width < 0) x += width, width = -width;
    if (height < 0) y += height, height = -height;
    context.StrokeRectXYWH(LDrawAlpha(secondColour), nullptr, x, y, width, height, 1.0f);
}
