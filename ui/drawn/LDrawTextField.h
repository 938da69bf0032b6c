#pragma once
// LDrawTextField: the single-line text input of drawn forms. It keeps its
// text as UTF-16, shows a blinking caret while it has the keyboard focus,
// selects with the mouse and the keyboard, copies and pastes through the
// pasteboard, shows a grey cue text while empty, and has a read-only mode
// (navigation and copying only) and a tooltip text.
//
// LDrawHistoryField adds earlier entries offered in the form's shared
// drop-down list under the field while the user types.

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/text/LString.h"
#include "ui/drawn/LDrawControl.h"
#include "ui/drawn/LDrawList.h"
#include "ui/drawn/LDrawTimer.h"

class LMeasureContext;

enum : std::uint32_t {
    kLDrawSelectAll = 0x06000BD2,
    kLDrawSetCueText = 0x0A000404,
    kLDrawGetTextLength = 0x0C000BD1,  // 32-bit out: UTF-16 units
    kLDrawGetCaretRect = 0x1000010B,   // 16 bytes out
    kLDrawSetReadOnly = 0x1A000BD3,
    kLDrawAddHistoryEntry = 0x0A000403,
    kLDrawGetHistoryCount = 0x0C000402,
};

class LDrawTextField : public LDrawControl {
public:
    LDrawTextField(LDrawContainer* owner, std::int32_t id, const LDrawRect& created);
    ~LDrawTextField() override;

    LShortString tooltipText;
    std::u16string value;
    LString cueText;
    std::uint32_t caretIndex = 0;
    std::uint32_t selectionStart = 0;
    std::uint32_t selectionEnd = 0;
    std::uint8_t caretShown = 0;
    std::uint8_t readOnly = 0;
    float caretX = 0;
    std::uint32_t scrollIndex = 0;
    float textInset = 0;
    LDrawRect selectionRect{};
    LRGBColor selectionColour{0x1E00, 0x9000, 0xFF00};
    LRGBColor cueColour{};

    void Paint(LPaintContext& context) override;
    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;
    void OnCreate() override;
    // Key down and repeat; true when handled.
    virtual bool OnKey(std::uint32_t code);
    // A typed character; true when handled.
    virtual bool OnChar(std::uint32_t code);
    // Puts the selected text on the pasteboard.
    virtual void Copy();
    // The text the painting shows.
    virtual const std::u16string& DisplayText() const { return value; }

    // Moves the caret (every caret movement goes through here).
    void MoveCaret(std::uint32_t index, bool extend, bool show);
    // Replaces the text; false when it was the same.
    bool SetValue(const char* utf8);
    // Empties the text and puts caret, selection and scrolling back to the start.
    void Reset();
    std::string ValueUtf8() const;
    bool HasSelection() const { return selectionStart != selectionEnd; }
    std::uint32_t SelectionLow() const { return std::min(selectionStart, selectionEnd); }
    std::uint32_t SelectionHigh() const { return std::max(selectionStart, selectionEnd); }

protected:
    // The area the text is drawn in (owner coordinates).
    LDrawRect TextRect();
    float MeasureUnits(std::uint32_t from, std::uint32_t to);
    // The unit boundary nearest to x (owner coordinates).
    std::uint32_t IndexAt(float x);
    void ReplaceSelection(const std::u16string& units);
    void DeleteRange(std::uint32_t from, std::uint32_t to);
    std::uint32_t PreviousWordBoundary(std::uint32_t index) const;
    std::uint32_t NextWordBoundary(std::uint32_t index) const;
    std::uint32_t PreviousUnit(std::uint32_t index) const;
    std::uint32_t NextUnit(std::uint32_t index) const;
    void UpdateSelectionRect();
    LDrawRect CaretRect() const;
    void OnCaretTimer();
    LMeasureContext& Measurer();

    LDrawTimer caretTimer_;
    LMeasureContext* measurer_ = nullptr;
};

class LDrawHistoryField : public LDrawTextField {
public:
    LDrawHistoryField(LDrawContainer* owner, std::int32_t id, const LDrawRect& created);
    ~LDrawHistoryField() override;

    LDrawListItem* history = nullptr;  // earlier entries, oldest first
    std::uint64_t shownList = 0;       // the drop-down list while shown

    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;

    void AddHistoryEntry(const char* text);
    // Shows the entries that begin with the typed text, or hides the list
    // when none does.
    void UpdateSuggestions();
    void HideList();

private:
    void FreeItems(LDrawListItem*& list);
    // Down and Up move the highlight through the open list, Return takes the
    // highlighted row; true when the key was the list's.
    bool OnListKey(std::uint32_t code);
    LDrawListItem* suggestions_ = nullptr;
};
