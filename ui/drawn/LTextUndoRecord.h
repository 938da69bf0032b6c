#pragma once
// LTextUndoRecord: an edit of a UTF-8 text ("Insert text" or "Remove text")
// that can be performed, undone and redone. Positions are byte offsets.
// After each change the observer (the edit that owns the text) learns where
// the caret belongs.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/drawn/LUndoHistory.h"

class LTextUndoTarget {
public:
    virtual ~LTextUndoTarget() = default;
    // `removed` bytes at `start` became `inserted` bytes; called before
    // OnTextChanged, so that the target can bring its layout up to date from
    // that place on.
    virtual void OnTextEdited(std::uint64_t, std::uint64_t, std::uint64_t) {}
    virtual void OnTextChanged(std::uint64_t position) = 0;
};

class LTextUndoRecord final : public LUndoStep {
public:
    enum class Kind { kInsert, kRemove };

    // An insertion of `text` at `position` (beyond the end: at the end).
    static LTextUndoRecord* Insert(LString* target, std::uint64_t position, const char* text, std::uint64_t length,
                                   LTextUndoTarget* observer);
    // A removal of `count` bytes at `position` (cut at the end of the text).
    static LTextUndoRecord* Remove(LString* target, std::uint64_t position, std::uint64_t count,
                                   LTextUndoTarget* observer);

    // Performs the edit.
    void Redo() override;
    void Undo() override;
    void GetName(char* buffer) override;

    Kind kind() const { return kind_; }
    std::uint64_t position() const { return position_; }
    std::uint64_t count() const { return count_; }

private:
    LTextUndoRecord(Kind kind, LString* target, std::uint64_t position, std::uint64_t count,
                    LTextUndoTarget* observer);
    void Tell(std::uint64_t start, std::uint64_t removed, std::uint64_t inserted, std::uint64_t position);

    Kind kind_;
    LString* target_;
    std::uint64_t position_;
    std::uint64_t count_;  // bytes removed (a removal)
    LString text_;         // the inserted text, or the removed text while removed
    LTextUndoTarget* observer_;
};

// Byte edits of a string in place; the capacity grows by the string rules
// (at least 260 bytes), so that typing at the end stays cheap.
void LTextInsertBytes(LString* target, std::uint64_t position, const char* bytes, std::uint64_t count);
void LTextRemoveBytes(LString* target, std::uint64_t start, std::uint64_t end);
