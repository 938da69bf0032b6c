/*
 * Cuts UTF-8 text into runs for line breaking and gathers placed boxes into lines. The splitter
 * classifies a run by its first byte and then advances by LTextCharLength, so a run never ends
 * inside a well-formed character. The two functions that look backwards apply the same length
 * rule, so all of them agree on where characters start. The splitter keeps only a pointer to the
 * text, which must stay in place while runs are drawn from it.
 */
#include "ui/drawn/LTextRuns.h"

#include <algorithm>

namespace {

bool IsBlank(unsigned char byte) { return byte < 33; }
bool IsBreakOrTab(unsigned char byte) { return byte == '\t' || byte == '\n' || byte == '\r'; }

}  // namespace

std::uint64_t LTextCharLength(const char* text, std::uint64_t count, std::uint64_t index) {
    if (index >= count) return 0;
    const auto lead = static_cast<unsigned char>(text[index]);
    std::uint64_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
    length = std::min(length, count - index);
    for (std::uint64_t k = 1; k < length; ++k) {
        // A broken sequence counts as one byte, so the bytes after it are judged afresh: E2 82 41
        // gives three characters of one byte each.
        if ((static_cast<unsigned char>(text[index + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

std::uint64_t LTextCharBoundary(const char* text, std::uint64_t count, std::uint64_t index) {
    index = std::min(index, count);
    if (index == count) return index;
    // Walk back to a byte that is not a continuation, then forward by whole
    // characters up to the index.
    std::uint64_t start = index;
    while (start > 0 && index - start < 6 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::uint64_t boundary = start;
    while (boundary < index) {
        const std::uint64_t next = boundary + LTextCharLength(text, count, boundary);
        // The index lies inside this character, so its start is the answer. For 'a' E2 82 AC and
        // index 3, the walk back stops at 1, the next boundary would be 4, and 1 is returned.
        if (next > index) break;
        boundary = next;
    }
    return boundary;
}

std::uint64_t LTextPreviousChar(const char* text, std::uint64_t count, std::uint64_t index) {
    if (index == 0) return 0;
    return LTextCharBoundary(text, count, std::min(index, count) - 1);
}

bool LTextRunSplitter::Next(LTextRun* run) {
    if (position_ >= count_) return false;
    const auto first = static_cast<unsigned char>(text_[position_]);
    *run = LTextRun();
    run->start = position_;
    if (IsBreakOrTab(first)) {
        // A carriage return as the last byte has no successor to look at and forms a break of
        // length 1.
        run->length = (first == '\r' && position_ + 1 < count_ && text_[position_ + 1] == '\n') ? 2 : 1;
        run->isBreak = first != '\t';
        run->isTab = first == '\t';
        position_ += run->length;
        return true;
    }
    const bool blank = IsBlank(first);
    std::uint64_t end = position_;
    // The first byte always passes the test below, so a run holds at least one character and Next
    // makes progress.
    while (end < count_) {
        const auto byte = static_cast<unsigned char>(text_[end]);
        if (IsBreakOrTab(byte) || IsBlank(byte) != blank) break;
        end += LTextCharLength(text_, count_, end);
    }
    run->length = end - position_;
    position_ = end;
    return true;
}

void LSplitTextRuns(const char* text, std::uint64_t count, std::vector<LTextRun>* runs) {
    runs->clear();
    LTextRunSplitter splitter(text, count);
    LTextRun run;
    while (splitter.Next(&run)) runs->push_back(run);
}

void LAddRunToLine(LTextLine* line, const LTextBox& box) {
    line->left = std::min(line->left, box.left);
    line->top = std::min(line->top, box.top);
    line->right = std::max(line->right, box.right);
    line->bottom = std::max(line->bottom, box.bottom);
    // Gaps between boxes are not counted here, so the width can differ from right minus left.
    line->width += box.right - box.left;
    line->boxes.push_back(box);
}
