/*
 * Feeds tool output to the splitter in chunks and compares the finished lines and the rest. Line
 * feeds, carriage returns and runs of backspaces end a line, and a CR LF pair is one break even
 * when it falls into two chunks.
 */
#include "foundation/process/LToolLineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ToolLineSplitter, BreaksAtLineFeedsAndRedrawRuns) {
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        std::string unfinished;
    } cases[] = {
        {{"a\nb\n"}, {"a", "b"}, ""},
        {{"a\n\nb"}, {"a", ""}, "b"},
        {{"Scanning: 99.9%\rTarget: \"d\" - found.\n"}, {"Scanning: 99.9%", "Target: \"d\" - found."}, ""},
        {{"  0%\b\b\b\b    \b\b\b\b+ a.txt\n"}, {"  0%", "    ", "+ a.txt"}, ""},
        {{"one\r\ntwo\r\n\r\n"}, {"one", "two", ""}, ""},
        {{"Enter pass", "word: "}, {}, "Enter password: "},
        {{"x\r", "\n", "y\n"}, {"x", "y"}, ""},
    };
    for (const Case& c : cases) {
        LToolLineSplitter splitter;
        std::vector<std::string> lines;
        auto collect = [&](std::string_view line) { lines.emplace_back(line); };
        for (const std::string& chunk : c.chunks) splitter.Feed(chunk, collect);
        EXPECT_EQ(lines, c.lines) << c.chunks[0];
        EXPECT_EQ(splitter.UnfinishedLine(), c.unfinished);
        // Hands over a last line that no break has ended, such as a password prompt.
        splitter.Finish(collect);
        if (!c.unfinished.empty()) {
            EXPECT_EQ(lines.back(), c.unfinished);
        }
    }
}
