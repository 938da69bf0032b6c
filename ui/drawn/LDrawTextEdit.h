#pragma once
// LDrawTextEdit: the multi-line, word-wrapping drawn text editor: a box with
// a one-pixel border, scroll bars when the text does not fit, a blinking
// caret, mouse and keyboard selection, cut, copy and paste through the
// pasteboard, undo and redo, and a grey placeholder while the box is empty.
//
// The text is UTF-8; positions are byte offsets at character boundaries.
// The text engine cuts the text into runs (words, blanks, tabs, breaks),
// measures them and lays them out into wrapped lines in content coordinates;
// it turns offsets into caret and selection rectangles and points into
// offsets. It keeps the layouts of the last two widths asked for (the edit
// asks for the full width and the width beside the vertical bar in turn) and
// brings both up to date after an edit from the changed place on, so that
// typing, caret moves and painting cost what is near the edit and what is
// visible, not the length of the text.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/text/LString.h"
#include "ui/drawn/LDrawScrollView.h"
#include "ui/drawn/LDrawTimer.h"
#include "ui/drawn/LTextRuns.h"
#include "ui/drawn/LTextUndoRecord.h"
#include "ui/drawn/LUndoHistory.h"

class LMeasureContext;

enum : std::uint32_t {
    kLDrawCut = 0x06000A41,
    kLDrawCopy = 0x06000A42,
    kLDrawPaste = 0x06000A43,
    kLDrawUndo = 0x06000A44,
    kLDrawRedo = 0x06000A45,
    kLDrawSetPlaceholder = 0x0A000404,
    kLDrawSetPageStep = 0x0E000A47,
    kLDrawGetTextExtent = 0x10000A46,  // 16 bytes out
};

inline constexpr std::int64_t kLDrawCaretBlinkMs = 530;
inline constexpr std::uint32_t kLDrawUndoMergeMs = 301;

// A rectangle of the selection on one line.
struct LDrawSelectionRect {
    LDrawRect rect{};
    std::uint64_t lineIndex = 0;
};

class LDrawTextEdit : public LDrawScrollView, public LTextUndoTarget {
public:
    LDrawTextEdit(LDrawContainer* owner, std::int32_t id, const LDrawRect& created);
    ~LDrawTextEdit() override;

    // --- Fields ---------------------------------------------------------------
    LDrawRect textExtent{};
    float pageStep = 0;
    std::vector<LDrawSelectionRect> selectionRects;
    LRGBColor selectionColour = LMakeRGBColor(30, 144, 255);
    LString text;
    LString placeholder;
    std::uint64_t caret = 0;
    float caretX = 0;
    std::uint64_t anchor = 0;
    std::uint64_t selectionEnd = 0;
    bool caretVisible = false;
    LDrawRect caretRect{};
    LUndoHistory history;
    LUndoGroup* lastGroup = nullptr;
    std::uint32_t lastEditTime = 0;
    bool inUndo = false;
    std::uint64_t caretAfterUndo = 0;
    // The wall clock of undo grouping, in milliseconds.
    std::uint32_t (*clock)() = &LDrawTextEdit::WallClockMs;

    // --- Element ------------------------------------------------------------------
    void Paint(LPaintContext& context) override;
    int HandleMessage(LDrawMessage& message) override;
    void OnCreate() override;
    void Invalidate() override;
    void InvalidateOwnerRect(const LDrawRect& contentRect) override;
    void InvalidateRect(const LDrawRect& contentRect) override;
    void UpdateContentExtent() override;
    int RouteKey(LDrawMessage& event) override;

    // --- Operations of the edit -------------------------------------------------
    void ClearChildren() { LDrawScrollView::Clear(); }
    virtual void PaintText(LPaintContext& context, const LDrawRect& dirty);
    void UpdateScrollBars() override;
    virtual void GetContentSize(float* width, float* height);
    virtual void GetMinimumSize(float* width, float* height);
    virtual float GetHeightForWidth(float width);
    virtual void Rewrap(float width);
    void OnTextEdited(std::uint64_t start, std::uint64_t removed, std::uint64_t inserted) override;
    void OnTextChanged(std::uint64_t position) override;

    // Moves the caret, extending the selection or collapsing it there.
    void SetCaret(std::uint64_t position, bool extend);
    // Inserts at the position (a selection is deleted first and the text goes
    // to its start); recorded for undo.
    void InsertText(std::uint64_t position, const char* bytes, std::uint64_t length);
    void DeleteText(std::uint64_t position, std::uint64_t length);
    void Cut();
    void Copy();
    void Paste();
    void Undo();
    void Redo();
    // Replaces the whole text; the undo history is left alone.
    void ReplaceText(const char* bytes, std::uint64_t length);
    bool HasSelection() const { return anchor != selectionEnd; }
    std::uint64_t SelectionStart() const { return anchor < selectionEnd ? anchor : selectionEnd; }
    std::uint64_t SelectionStop() const { return anchor < selectionEnd ? selectionEnd : anchor; }

    // --- Text engine -------------------------------------------------------------
    // Measures the runs [from, to) with the edit's font.
    void MeasureRuns(std::size_t from, std::size_t to);
    // Lays the text out at the width; answers whether anything changed.
    bool Layout(float width);
    // The caret-high rectangle {x, top, x, bottom} of an offset.
    LDrawRect OffsetToPoint(std::uint64_t offset);
    // The index of the line holding the offset (the last line at the end).
    std::size_t FindLine(std::uint64_t offset) const;
    // The run holding the offset; -1 when none does.
    std::ptrdiff_t FindWord(std::uint64_t offset) const;
    // The box holding the offset on its line; null when none does.
    const LTextBox* FindBox(std::uint64_t offset) const;
    void UpdateCaretRect();
    void UpdateSelectionRects();
    std::uint64_t PointToOffset(float x, float y);
    void ScrollToCaret();
    void PaintRun(LPaintContext& context, const LTextBox& box, const LDrawSelectionRect* selection);
    // Cuts and measures the whole text again and lays it out.
    void RebuildLayout();

    // What the engine holds now (for tests and measurements).
    const std::vector<LTextRun>& Runs() const { return runs_; }
    const std::vector<LTextLine>& Lines() const { return layouts_[0].lines; }
    float LayoutWidth() const { return layouts_[0].width; }
    // Runs measured since the edit was made (each measuring of a text piece).
    std::uint64_t MeasureCount() const { return measureCount_; }

    static std::uint32_t WallClockMs();

protected:
    int OnContentEvent(LDrawMessage& event) override;

private:
    struct TextLayout {
        float width = -1;
        bool valid = false;
        std::vector<LTextLine> lines;
        LDrawRect extent{};
    };
    class Recorder;
    friend class Recorder;

    // Appends to `fresh` the lines that start at `startOffset` (a line start)
    // at height `top`. With `old` lines given, stops once a new line would
    // start where an old line (index >= oldFrom) started, shifted by delta,
    // at or after `resyncAt`, and answers that old line's index (and in *dy
    // how far the old lines move down); npos when the text ended first.
    std::size_t LayoutLines(float width, std::uint64_t startOffset, float top, const std::vector<LTextLine>* old,
                            std::size_t oldFrom, std::uint64_t resyncAt, std::int64_t delta,
                            std::vector<LTextLine>* fresh, float* dy);
    // Lays the lines out again from the changed place on; the lines after
    // the edit that come out the same are kept (shifted).
    void UpdateLayoutAfterEdit(TextLayout& layout, std::uint64_t changedFrom, std::uint64_t resyncAt,
                               std::int64_t delta);
    static void ComputeExtent(TextLayout& layout);
    float MeasureBytes(std::uint64_t start, std::uint64_t end);
    float SpaceWidth();
    float LineHeight();
    LMeasureContext& Measurer();
    void ForgetMeasures();
    void Record(LTextUndoRecord* record);
    void OnCaretTimer();
    void ShowCaret(bool show);
    void InvalidateSelection();
    bool HandleCharacter(std::uint32_t code);
    std::uint64_t NextChar(std::uint64_t offset) const;
    std::uint64_t PreviousChar(std::uint64_t offset) const;
    std::uint64_t WordStartBefore(std::uint64_t offset) const;
    std::uint64_t WordEndAfter(std::uint64_t offset) const;
    std::uint64_t LineEnd(std::size_t line) const;
    void MoveVertically(std::size_t line, bool extend);

    std::vector<LTextRun> runs_;
    TextLayout layouts_[2];  // [0] the current layout
    std::unordered_map<std::string, float> widthCache_;
    LMeasureContext* measurer_ = nullptr;
    float spaceWidth_ = -1;
    float lineHeight_ = -1;
    std::uint64_t measureCount_ = 0;
    char16_t pendingHighSurrogate_ = 0;
    LDrawTimer caretTimer_;
};
