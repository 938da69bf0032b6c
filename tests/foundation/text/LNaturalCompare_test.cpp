// The natural order of list columns.
#include <gtest/gtest.h>

#include "foundation/text/LNaturalCompare.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(NaturalCompare, Table) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"x2", "x10", -1},
        {"x10", "x2", 1},
        {"File", "fILE", 0},
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"1", "01", -1},
        {"01", "1", 1},
        {"01a", "1b", -1},
        {"1b", "01a", 1},
        {"a 1", "a1", -1},  // a space sorts before a digit
        {"a1", "aa", -1},   // a digit before a letter
        {"\xC3\xA9", "a", -1},  // bytes of 0x80 and above before ASCII
        {"v99999999999999999999", "v99999999999999999998", 0},  // both saturate
        {"track 5 of 12", "track 5 of 9", 1},
        {"same", "same", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sign(NaturalCompare(c.a, c.b)), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
}

}  // namespace
