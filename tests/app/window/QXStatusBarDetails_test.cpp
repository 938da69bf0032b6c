// The status line of the open archive: its texts at each length and the
// choice of the longest one that fits.
#include "app/window/QXStatusBarDetails.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

// GetText picks one of four prepared texts by level, from 0 for the longest to 3 for the shortest.
// Setting level by hand shows each one without any layout. After SetInvalid the same message
// stands at all four levels, so width no longer matters.
TEST(QXStatusBarDetails, DefaultsAndInvalid) {
    QXStatusBarDetails details;
    details.SetDefaults();
    const char* expected[] = {
        "Type: ZIP       Size: 0 Bytes       Ratio: 100%       0/0 Files Selected, 0/0 Folders Selected",
        "Type: ZIP       Size: 0 Bytes       Ratio: 100%       0 Files, 0 Folders              ",
        "Type: ZIP       Size: 0 Bytes       Ratio: 100%       ...",
        "Type: ZIP       Size: 0 Bytes       Ratio: ...",
    };
    for (std::int32_t level = 0; level < 4; ++level) {
        details.level = level;
        EXPECT_STREQ(details.GetText(), expected[level]) << level;
    }
    details.SetInvalid();
    for (std::int32_t level = 0; level < 4; ++level) {
        details.level = level;
        EXPECT_STREQ(details.GetText(), "Invalid Archive") << level;
    }
    // An unknown level keeps the text last shown.
    details.level = 7;
    EXPECT_STREQ(details.GetText(), "Invalid Archive");
}

// Whether decimals appear depends on the size before rounding. 1024.0 reaches the limit and prints
// as 1024.00 KB; 1023.9 stays below it, is rounded to a whole number and prints as 1024 KB.
TEST(QXStatusBarDetails, FormatsWithTwoDecimalsFrom1024) {
    struct Case {
        double size;
        const char* full;
        const char* totals;
        const char* ratioOnly;
        const char* shortest;
    };
    const Case cases[] = {
        {1024.0,
         "Type: ZIP       Size: 1024.00 KB       Ratio: 42.00%       2/10 Files Selected, 1/3 Folders Selected",
         "Type: ZIP       Size: 1024.00 KB       Ratio: 42.00%       10 Files, 3 Folders              ",
         "Type: ZIP       Size: 1024.00 KB       Ratio: 42.00%       ...", "Type: ZIP       Size: 1024.00 KB       Ratio: ..."},
        {1023.9,
         "Type: ZIP       Size: 1024 KB       Ratio: 42.00%       2/10 Files Selected, 1/3 Folders Selected",
         "Type: ZIP       Size: 1024 KB       Ratio: 42.00%       10 Files, 3 Folders              ",
         "Type: ZIP       Size: 1024 KB       Ratio: 42.00%       ...", "Type: ZIP       Size: 1024 KB       Ratio: ..."},
    };
    for (const Case& c : cases) {
        QXStatusBarDetails details;
        details.SetFigures(10, 3, " ZIP", "KB", "42.00%", c.size);
        details.selectedFiles = 2;
        details.selectedFolders = 1;
        details.Format(false);
        EXPECT_TRUE(details.changed);
        EXPECT_STREQ(details.full.c_str(), c.full);
        EXPECT_STREQ(details.totals.c_str(), c.totals);
        EXPECT_STREQ(details.ratioOnly.c_str(), c.ratioOnly);
        EXPECT_STREQ(details.shortest.c_str(), c.shortest);
    }
    // A selection change rebuilds only the full text.
    QXStatusBarDetails details;
    details.SetFigures(10, 3, " ZIP", "KB", "42.00%", 2048.0);
    details.Format(false);
    const std::string totals = details.totals.c_str();
    // The size changes along with the selection so that an unwanted rebuild would show: fresh
    // totals would say 8 KB instead of 2048.00 KB.
    details.SetFigures(10, 3, " ZIP", "KB", "42.00%", 8.0);
    details.selectedFiles = 4;
    details.Format(true);
    EXPECT_NE(std::string(details.full.c_str()).find("4/10 Files Selected"), std::string::npos);
    EXPECT_EQ(details.totals.c_str(), totals);
}

TEST(QXStatusBarDetails, LevelRulesAtEachWidth) {
    // Widths of full 600, totals 500, ratioOnly 400; offset 100, width b 200,
    // padding 10.
    struct Case {
        const char* what;
        std::int32_t available;
        const char* type;
        bool emptyShortest;
        std::int32_t level;
    };
    const Case cases[] = {
        {"room for everything", 1000, " ZIP", false, 0},
        {"a 7z archive with room shows the totals", 1000, " 7Z", false, 1},
        {"full too wide", 750, " ZIP", false, 1},
        {"totals too wide", 610, " ZIP", false, 2},
        {"ratio text too wide", 510, " ZIP", false, 3},
        {"offset and width too wide", 299, " ZIP", false, 3},
        {"without a shortest text the next rule decides", 299, " ZIP", true, 2},
    };
    for (const Case& c : cases) {
        QXStatusBarDetails details;
        details.SetFigures(1, 1, c.type, "KB", "1%", 1.0);
        details.Format(false);
        // Format fills all four texts, so the shortest can only be emptied after it. At 299 the
        // offset and width b need 300 by themselves, which gives level 3; with no text to show
        // there, the choice ends at 2.
        if (c.emptyShortest) details.shortest.Set("");
        details.level = 0;
        details.ChooseLevelForWidths(600, 500, 400, 100, 200, c.available, 10);
        EXPECT_EQ(details.level, c.level) << c.what;
        EXPECT_TRUE(details.changed) << c.what;  // new texts since the last layout
        const std::int32_t chosen = details.level;
        // Same widths again: the level stays and changed drops to false. In the first row the
        // level is 0 before and after, so the earlier true came from Format's new texts, not from
        // a different level.
        details.ChooseLevelForWidths(600, 500, 400, 100, 200, c.available, 10);
        EXPECT_EQ(details.level, chosen) << c.what;
        EXPECT_FALSE(details.changed) << c.what;
    }
}

// No Format or layout call comes before the check: SetFigures itself moves the level off the full
// text for this type, in lower case here as in upper case in the table above.
TEST(QXStatusBarDetails, SevenZipTypeNeverShowsSelectionCounts) {
    QXStatusBarDetails details;
    details.SetFigures(3, 1, " 7z", "KB", "10%", 5.0);
    EXPECT_EQ(details.level, QXStatusBarDetails::kTotals);
}

class QXStatusBarDetailsWindow : public WindowTest {};

TEST_F(QXStatusBarDetailsWindow, MeasuresInTheWindowsLabelFont) {
    LWindow window;
    CreateShown(window, 400, 200);
    QXStatusBarDetails details;
    details.SetFigures(10, 3, " ZIP", "KB", "42.00%", 2048.0);
    details.Format(false);
    const std::int32_t full = window.MeasureLabelText(details.full.c_str());
    // A width of 0 would make the limits below depend on padding alone.
    ASSERT_GT(full, 0);
    // With offset 0 and padding 5, the full text needs its own width plus twelve paddings, that is
    // 60 more. One unit above that keeps the full text; one below falls back to the totals.
    details.ChooseLevel(&window, 0, 10, full + 12 * 5 + 1, 5);
    EXPECT_EQ(details.level, QXStatusBarDetails::kFull);
    details.ChooseLevel(&window, 0, 10, full + 12 * 5 - 1, 5);
    EXPECT_EQ(details.level, QXStatusBarDetails::kTotals);
}

}  // namespace
}  // namespace tessary::test
