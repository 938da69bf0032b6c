#include "ui/drawn/LTextRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs as "text" pieces, with breaks as "<br>" and tabs as "<tab>".
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<LTextRun> runs;
    LSplitTextRuns(text.data(), text.size(), &runs);
    std::vector<std::string> pieces;
    std::uint64_t covered = 0;
    for (const LTextRun& run : runs) {
        EXPECT_EQ(run.start, covered);  // contiguous, inside the text
        covered = run.start + run.length;
        EXPECT_LE(covered, text.size());
        std::string piece = text.substr(run.start, run.length);
        if (run.isBreak) piece = "<br" + std::to_string(run.length) + ">";
        if (run.isTab) piece = "<tab>";
        pieces.push_back(piece);
    }
    EXPECT_EQ(covered, text.size());
    return pieces;
}

using P = std::vector<std::string>;

}  // namespace

TEST(TextRuns, CutsWordsBlanksTabsAndBreaks) {
    EXPECT_EQ(Pieces(""), P{});
    EXPECT_EQ(Pieces("a\r\nb"), (P{"a", "<br2>", "b"}));
    EXPECT_EQ(Pieces("a  b"), (P{"a", "  ", "b"}));
    EXPECT_EQ(Pieces("\tx\r\ry\n"), (P{"<tab>", "x", "<br1>", "<br1>", "y", "<br1>"}));
    EXPECT_EQ(Pieces("  lead"), (P{"  ", "lead"}));
    EXPECT_EQ(Pieces("na\xC3\xAFve caf\xC3\xA9"), (P{"na\xC3\xAFve", " ", "caf\xC3\xA9"}));
}

// A character cut off at the end, or a lead byte without its continuation,
// never takes bytes beyond the text or swallows the characters after it.
TEST(TextRuns, CutOrMalformedCharactersStayInsideTheText) {
    EXPECT_EQ(Pieces("ab\xE2\x82"), (P{"ab\xE2\x82"}));
    EXPECT_EQ(Pieces("\xF0 x"), (P{"\xF0", " ", "x"}));
    EXPECT_EQ(Pieces("\xE2\n"), (P{"\xE2", "<br1>"}));
    EXPECT_EQ(LTextCharLength("\xE2\x82", 2, 0), 2u);  // cut: what is left
    EXPECT_EQ(LTextCharLength("\xE2\x82\xAC", 3, 0), 3u);
    EXPECT_EQ(LTextCharLength("\x82", 1, 0), 1u);  // a stray continuation byte
}

TEST(TextRuns, CharacterBoundariesStepOverWholeCharacters) {
    const std::string text = "a\xE2\x82\xAC" "b";  // a, the euro sign, b
    EXPECT_EQ(LTextCharBoundary(text.data(), text.size(), 2), 1u);
    EXPECT_EQ(LTextCharBoundary(text.data(), text.size(), 4), 4u);
    EXPECT_EQ(LTextPreviousChar(text.data(), text.size(), 4), 1u);
    EXPECT_EQ(LTextPreviousChar(text.data(), text.size(), 1), 0u);
}

TEST(TextRuns, ALaidOutRunWidensItsLine) {
    LTextLine line;
    line.left = line.right = 4;
    line.top = line.bottom = 2;
    LTextBox first{0, 3, 4, 2, 30, 19};
    LTextBox second{3, 1, 30, 2, 34, 21};
    LAddRunToLine(&line, first);
    LAddRunToLine(&line, second);
    EXPECT_EQ(line.boxes.size(), 2u);
    EXPECT_EQ(line.right, 34);
    EXPECT_EQ(line.bottom, 21);
    EXPECT_EQ(line.width, 30);
}
