#include "archive/LExtractProblems.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kLead = " Also not extracted: ";

LExtractProblems NamedProblems(int count, const std::string& stem) {
    LExtractProblems problems;
    for (int i = 0; i < count; ++i) {
        const std::string name = stem + std::to_string(i);
        problems.Add(name, "\"" + name + "\" was not extracted: reason.");
    }
    return problems;
}

// The summary names the other entries as far as they fit, says how many did
// not, and never grows beyond its capacity.
TEST(LExtractProblems, SummaryNamesWhatFits) {
    const struct {
        int count;
        std::string stem;
        std::size_t capacity;
        const char* expected;
    } cases[] = {
        {1, "a", 259, "\"a0\" was not extracted: reason."},
        {3, "a", 259, "\"a0\" was not extracted: reason. Also not extracted: \"a1\", \"a2\"."},
        {6, "a", 70, "\"a0\" was not extracted: reason. Also not extracted: \"a1\" and 4 more."},
        // Long names are shortened.
        {2, std::string(100, 'n'), 259, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string summary = NamedProblems(c.count, c.stem).Summary(kLead, c.capacity);
        if (c.expected != nullptr)
            EXPECT_EQ(summary, c.expected);
        else
            EXPECT_NE(summary.find("nnn...\"."), std::string::npos) << summary;
        EXPECT_LE(summary.size(), c.capacity);
    }
    // Thousands of entries still fit the main window's text.
    EXPECT_LE(NamedProblems(5000, "folder/entry").Summary(kLead).size(), kLShortStringSize - 1);
}

TEST(LExtractProblems, TextCountsTheOthersAndSummaryShowsShortNamesWhole) {
    LExtractProblems problems;
    problems.Add("first text");
    EXPECT_EQ(problems.Text(), "first text");
    problems.Add("second text");
    problems.Add("third text");
    EXPECT_EQ(problems.Text(), "first text (2 more items were not extracted.)");

    LExtractProblems named;
    named.Add("", "The archive is damaged.");  // of the archive as a whole: no name to list
    named.Add("x", "\"x\" was not extracted.");
    LExtractProblems more;
    more.Add("y", "\"y\" was not extracted.");
    named.Append(more);
    EXPECT_EQ(named.Count(), 3u);
    EXPECT_EQ(named.Summary(kLead), "The archive is damaged. Also not extracted: \"x\", \"y\".");
}

}  // namespace
