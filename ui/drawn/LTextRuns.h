#pragma once
// Text runs for line breaking: a UTF-8 text is cut into runs of blank bytes
// (space and control characters), runs of other characters, and single runs
// for each tab, line feed, carriage return or carriage return + line feed.
// Laid-out lines collect boxes (the pieces of runs they show).
//
// Characters are counted by their lead byte (0xC0 two bytes, 0xE0 three,
// 0xF0 four, 0xF8 five, 0xFC six), but never beyond the bytes left and never
// over a byte that does not continue the sequence: a cut or stray byte counts
// as one character.

#include <cstdint>
#include <vector>

struct LTextRun {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    bool isBreak = false;  // a line feed, carriage return or both
    bool isTab = false;
    float width = 0;       // measured by the text engine
    float height = 0;
};

// The bytes of the character at `index`: at least 1, at most what is left.
std::uint64_t LTextCharLength(const char* text, std::uint64_t count, std::uint64_t index);
// The start of the character before `index`.
std::uint64_t LTextPreviousChar(const char* text, std::uint64_t count, std::uint64_t index);
// The character boundary at or before `index`.
std::uint64_t LTextCharBoundary(const char* text, std::uint64_t count, std::uint64_t index);

// Hands out the runs of a text one by one, starting at a run boundary.
class LTextRunSplitter {
public:
    LTextRunSplitter(const char* text, std::uint64_t count, std::uint64_t from = 0)
        : text_(text), count_(count), position_(from) {}

    // The next run; false at the end of the text.
    bool Next(LTextRun* run);
    std::uint64_t Position() const { return position_; }

private:
    const char* text_;
    std::uint64_t count_;
    std::uint64_t position_;
};

// Empties `runs` and fills it with the runs of the text.
void LSplitTextRuns(const char* text, std::uint64_t count, std::vector<LTextRun>* runs);

// One laid-out piece of a run on a line.
struct LTextBox {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    bool isBreak = false;
    bool isTab = false;
};

struct LTextLine {
    std::vector<LTextBox> boxes;
    float left = 0, top = 0, right = 0, bottom = 0;  // the extent of the boxes
    float width = 0;                                 // the sum of the boxes' widths
    std::uint64_t start = 0;
    std::uint64_t length = 0;
};

// Grows the line's extent to include the box, adds its width and appends it.
void LAddRunToLine(LTextLine* line, const LTextBox& box);
