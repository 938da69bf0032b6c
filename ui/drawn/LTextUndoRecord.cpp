/*
 * Performs and reverses byte edits on an LString and reports each one to an optional observer.
 * Creating a record changes nothing: Redo performs the edit the first time as well as after an
 * Undo. An insertion holds its text throughout, while a removal captures the bytes in Redo and
 * gives them back in Undo. The record keeps plain pointers to the string and the observer, so both
 * must outlive its use.
 */
#include "ui/drawn/LTextUndoRecord.h"

#include <algorithm>
#include <cstring>

#include "foundation/memory/LArrayGrowth.h"
#include "foundation/text/LUtf.h"

// The bytes must not lie in the target's own buffer, because the tail is shifted before they are
// copied.
void LTextInsertBytes(LString* target, std::uint64_t position, const char* bytes, std::uint64_t count) {
    if (count == 0) return;
    position = std::min(position, target->length);
    // The extra byte is for the closing zero: length 10 plus count 5 needs 16, so a capacity of 15
    // must grow.
    if (target->length + count + 1 > target->capacity)
        LStringReserve(*target, LStringGrownCapacity(target->length, count, target->capacity));
    // Fetched only after the reserve, which may have replaced the buffer.
    char* data = target->data;
    std::memmove(data + position + count, data + position, target->length - position);
    std::memcpy(data + position, bytes, count);
    target->length += count;
    data[target->length] = 0;
}

void LTextRemoveBytes(LString* target, std::uint64_t start, std::uint64_t end) {
    end = std::min(end, target->length);
    // With the end already cut to the length, this one test covers an empty range, a reversed one
    // and a start beyond the text.
    if (start >= end) return;
    char* data = target->data;
    std::memmove(data + start, data + end, target->length - end);
    target->length -= end - start;
    data[target->length] = 0;
}

LTextUndoRecord::LTextUndoRecord(Kind kind, LString* target, std::uint64_t position, std::uint64_t count,
                                 LTextUndoTarget* observer)
    : kind_(kind), target_(target), position_(position), count_(count), observer_(observer) {}

LTextUndoRecord* LTextUndoRecord::Insert(LString* target, std::uint64_t position, const char* text,
                                         std::uint64_t length, LTextUndoTarget* observer) {
    auto* record = new LTextUndoRecord(Kind::kInsert, target, position, length, observer);
    record->text_.Append(text, length);
    return record;
}

LTextUndoRecord* LTextUndoRecord::Remove(LString* target, std::uint64_t position, std::uint64_t count,
                                         LTextUndoTarget* observer) {
    return new LTextUndoRecord(Kind::kRemove, target, position, count, observer);
}

void LTextUndoRecord::Tell(std::uint64_t start, std::uint64_t removed, std::uint64_t inserted,
                           std::uint64_t position) {
    if (!observer_) return;
    observer_->OnTextEdited(start, removed, inserted);
    observer_->OnTextChanged(position);
}

void LTextUndoRecord::Redo() {
    if (kind_ == Kind::kInsert) {
        // The clamped position is kept, so that undoing removes exactly the
        // bytes that were inserted.
        position_ = std::min(position_, target_->length);
        LTextInsertBytes(target_, position_, text_.c_str(), text_.length);
        Tell(position_, 0, text_.length, position_ + text_.length);
        return;
    }
    const std::uint64_t start = std::min(position_, target_->length);
    // Limiting the count to the bytes left before adding keeps the sum from wrapping: start 4,
    // length 10 and a huge count give end 10.
    const std::uint64_t end = std::min(start + std::min(count_, target_->length - start), target_->length);
    // Append adds to what is there, so older text goes first; the bytes must be copied before the
    // removal overwrites them.
    text_.Free();
    text_.Append(target_->c_str() + start, end - start);
    LTextRemoveBytes(target_, start, end);
    // The range as actually cut is kept, so that Undo puts the bytes back in the same place and
    // reports the right caret position.
    position_ = start;
    count_ = end - start;
    Tell(position_, count_, 0, position_);
}

void LTextUndoRecord::Undo() {
    if (kind_ == Kind::kInsert) {
        const std::uint64_t end = std::min(position_ + text_.length, target_->length);
        // If the string has since become shorter than the position, the plain difference would
        // wrap around; nothing is removed then.
        const std::uint64_t removed = end > position_ ? end - position_ : 0;
        LTextRemoveBytes(target_, position_, end);
        Tell(position_, removed, 0, position_);
        return;
    }
    std::uint64_t inserted = 0;
    // Empty when the removal took no bytes, was not performed or is already undone. Nothing is
    // inserted then, but the observer is still told.
    if (text_.length > 0) {
        position_ = std::min(position_, target_->length);
        inserted = text_.length;
        LTextInsertBytes(target_, position_, text_.c_str(), text_.length);
        // Emptied so that a second Undo cannot insert the bytes twice; the next Redo captures them
        // again.
        text_.Free();
    }
    Tell(position_, 0, inserted, position_ + count_);
}

void LTextUndoRecord::GetName(char* buffer) {
    Utf8SafeCopy(buffer, kind_ == Kind::kInsert ? "Insert text" : "Remove text", kLShortStringSize);
}
