/*
 * Checks that blanks are trimmed from both ends, in a string changed in place and in a returned
 * copy, with the same table for both forms.
 */
#include "foundation/text/LTrimSpaces.h"

#include <gtest/gtest.h>

TEST(TrimSpaces, BlanksOffBothEndsOnly) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"  Photos ", "Photos"},
        {"a  b", "a  b"},
        {"  Hi,\n\n  the photos.  ", "Hi,\n\n  the photos."},  // inner blank lines stay
        {"\tcode\n", "\tcode\n"},                                 // blanks only, no other white space
        {" \t ", "\t"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        LTrimSpaces(text);
        EXPECT_EQ(text, c.trimmed) << '"' << c.text << '"';
        EXPECT_EQ(LTrimSpaces(c.text), c.trimmed);
    }
    // The cast selects the pointer form; null gives an empty string.
    EXPECT_EQ(LTrimSpaces(static_cast<const char*>(nullptr)), "");
}
