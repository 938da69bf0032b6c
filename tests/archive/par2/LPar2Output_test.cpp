/*
 * Checks how printed par2 lines are read. Single lines go to the free functions that recognise
 * targets, progress and fractions, and a text is cut at a phrase. Then a whole stream is fed
 * through LToolLineSplitter into LPar2OutputReader, which keeps the result text, collects the
 * targets, holds error output apart and moves the progress bar.
 */
#include "archive/par2/LPar2Output.h"

#include <cmath>

#include <gtest/gtest.h>

#include "foundation/process/LToolLineSplitter.h"
#include "foundation/threads/LHeadlessProgress.h"

namespace {

TEST(Par2Output, TargetLinesGiveNameAndState) {
    struct Case {
        const char* line;
        bool isTarget;
        const char* name;
        LPar2TargetState state;
    } cases[] = {
        {"Target: \"a.zip\" - found.", true, "a.zip", LPar2TargetState::Found},
        {"Target: \"a.zip\" - damaged. Found 1923 of 1924 data blocks.", true, "a.zip", LPar2TargetState::Damaged},
        {"Target: \"small.txt\" - missing.", true, "small.txt", LPar2TargetState::Missing},
        // Names with quotes and the separator itself: the last " - " ends the name.
        {"Target: \"say \"hi\" - x.zip\" - found.", true, "say \"hi\" - x.zip", LPar2TargetState::Found},
        {"Target: \"\xC3\xBC.zip\" - something new.", true, "\xC3\xBC.zip", LPar2TargetState::Other},
        {"Target: a.zip - found.", false, "", LPar2TargetState::Other},
        {"Opening: \"a.zip\"", false, "", LPar2TargetState::Other},
    };
    for (const Case& c : cases) {
        LPar2Target target;
        ASSERT_EQ(LPar2ReadTargetLine(c.line, target), c.isTarget) << c.line;
        // For a line that is no target the name and state columns are fillers; what the call
        // leaves in target is not checked.
        if (!c.isTarget) continue;
        EXPECT_EQ(target.name, c.name) << c.line;
        EXPECT_EQ(target.state, c.state) << c.line;
    }
}

TEST(Par2Output, ProgressLinesAndTheirShare) {
    struct Case {
        const char* line;
        bool progress;
        double fraction;  // -1: no percentage
    } cases[] = {
        {"Scanning: 12.5%", true, 0.125},   {"Processing: 100.0%", true, 1.0},
        {"Constructing: done.", true, -1},  {"Loading: 0.2%", true, 0.002},
        {"Opening: \"a.zip\"", true, -1},  {"Loading \"a.zip.par2\".", false, -1},
        {"Target: \"Scanning: x\" - found.", false, -1},
        {"Repair is required.", false, -1}, {"Scanning: 1.2.3%", true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LPar2IsProgressLine(c.line), c.progress) << c.line;
        double fraction = -1;
        // The expected answer comes from the sign of the column: -1 rows must be refused.
        // "Scanning: 1.2.3%" counts as progress yet has no readable number, so the two functions
        // disagree on it.
        EXPECT_EQ(LPar2ProgressFraction(c.line, fraction), c.fraction >= 0) << c.line;
        if (c.fraction >= 0) {
            EXPECT_DOUBLE_EQ(fraction, c.fraction) << c.line;
        }
    }
}

TEST(Par2Output, TextFromPhraseOrWholeText) {
    // Starts true, so the second call must write false itself for the last check to hold.
    bool found = true;
    EXPECT_EQ(LPar2TextFrom("a\nTarget: x\nb\n", "Target:", &found), "Target: x\nb\n");
    EXPECT_TRUE(found);
    EXPECT_EQ(LPar2TextFrom("a\nb\n", "Target:", &found), "a\nb\n");
    EXPECT_FALSE(found);
}

// A verify as the tool prints it: progress redrawn with carriage returns and
// the result glued to the last redraw.
TEST(Par2Output, ReaderKeepsResultsDropsProgressAndMovesTheBar) {
    const std::string stream =
        "Loading \"a.zip.par2\".\nLoading: 0.2%\rLoading: 100.0%\rLoaded 6 new packets\n"
        "Verifying source files:\n\nOpening: \"a.zip\"\nScanning: 0.1%\rScanning: 50.0%\rScanning: 99.9%\r"
        "Target: \"a.zip\" - damaged. Found 1 of 2 data blocks.\nOpening: \"b.zip\"\r"
        "Target: \"b.zip\" - missing.\n\nRepair is required.\n";
    LHeadlessProgress progress;
    LPar2OutputReader reader(&progress);
    LToolLineSplitter splitter;
    auto line = [&](std::string_view text) { reader.OnToolLine(LToolStream::Output, text); };
    splitter.Feed(stream, line);
    splitter.Finish(line);
    // The error stream bypasses the splitter here and must show up in ErrorText() alone, not in
    // Text().
    reader.OnToolLine(LToolStream::Error, "failed to set the main par file");

    // "Loading "a.zip.par2"." stays because no colon follows the word, while both "Opening:" lines
    // go. Blank lines are kept.
    EXPECT_EQ(reader.Text(),
              "Loading \"a.zip.par2\".\nLoaded 6 new packets\nVerifying source files:\n\n"
              "Target: \"a.zip\" - damaged. Found 1 of 2 data blocks.\nTarget: \"b.zip\" - missing.\n\n"
              "Repair is required.\n");
    EXPECT_EQ(reader.ErrorText(), "failed to set the main par file\n");
    ASSERT_EQ(reader.Targets().size(), 2u);
    EXPECT_EQ(reader.Targets()[0].state, LPar2TargetState::Damaged);
    EXPECT_EQ(reader.Targets()[1].name, "b.zip");
    EXPECT_FALSE(progress.IsIndeterminate());
    // Rounding to thousandths avoids comparing doubles: 0.2% is 0.002 and becomes 2. The first two
    // values come from "Loading:", the other three from "Scanning:", so the bar may fall back from
    // 1000 to 1 when a new phase starts.
    std::vector<long> permille;
    for (double fraction : progress.ProgressHistory()) permille.push_back(std::lround(fraction * 1000));
    EXPECT_EQ(permille, (std::vector<long>{2, 1000, 1, 500, 999}));
}

TEST(Par2Output, KeptTextIsBoundedButTargetsStillCount) {
    LPar2OutputReader reader(nullptr);
    const std::string line = "Target: \"" + std::string(100, 'x') + "\" - found.";
    // One line is 119 characters, 120 with its newline, so 2000 of them offer the reader 240,000
    // bytes. The targets are counted in full whatever part of the text is kept.
    for (int i = 0; i < 2000; ++i) reader.OnToolLine(LToolStream::Output, line);
    EXPECT_LE(reader.Text().size(), LPar2OutputReader::kMaxKeptText);
    EXPECT_EQ(reader.Text().size() % (line.size() + 1), 0u);  // whole lines only
    EXPECT_EQ(reader.Targets().size(), 2000u);
}

}  // namespace
