/*
 * Covers ASCII case changes, search without regard to case, and cursor movement through text.
 */
#include "foundation/text/LTextSearch.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextSearch, CaseChangesOnlyAsciiLetters) {
    // The characters [ ` { @ border the letter ranges, and the bytes of É are above them; all must
    // stay. It is an array because the text is changed in place.
    char text[] = "Ab\xC3\x89z-09[`{@";
    EXPECT_STREQ(LStrToUpper(text), "AB\xC3\x89Z-09[`{@");
    EXPECT_STREQ(LStrToLower(text), "ab\xC3\x89z-09[`{@");
    EXPECT_EQ(LStrLen(text), 12u);
    EXPECT_EQ(LStrLen(nullptr), 0u);
}

TEST(TextSearch, StrStrNoCase) {
    struct Case {
        const char* text;
        const char* needle;
        int at;  // -1: not found
    } cases[] = {
        {"Hello World", "WORLD", 6}, {"Hello World", "o w", 4}, {"abc", "abcd", -1},
        {"abc", "", 0},              {"aaab", "AAB", 1},        {"x[y", "X{Y", -1},
    };
    // "[" and "{" differ by the same bit as upper and lower case, so folding by that bit alone
    // would wrongly match them.
    for (const auto& c : cases) {
        const char* found = LStrStrNoCase(c.text, c.needle);
        EXPECT_EQ(found ? static_cast<int>(found - c.text) : -1, c.at) << c.text << " / " << c.needle;
    }
}

TEST(TextSearch, SkipPastAndSkipToAnyOf) {
    const char* text = "Path = a/b\nSize = 12\n";
    const char* cursor = text;
    EXPECT_TRUE(LSkipPast(&cursor, " = "));
    EXPECT_EQ(cursor, text + 7);
    LSkipToAnyOf(&cursor, "\n=");
    EXPECT_EQ(*cursor, '\n');
    EXPECT_TRUE(LSkipPast(&cursor, " = "));
    EXPECT_STREQ(cursor, "12\n");
    // A failed search still moves the cursor, to the end of the text.
    EXPECT_FALSE(LSkipPast(&cursor, "missing"));
    EXPECT_EQ(*cursor, 0);
    EXPECT_FALSE(LSkipPast(&cursor, " = "));  // an empty text stays put

    const char* other = "abc";
    LSkipToAnyOf(&other, "xyz");
    EXPECT_EQ(*other, 0);
}
