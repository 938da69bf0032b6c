/*
 * Checks file names through a table of name, problem code and message. The code from
 * LFileNameProblem decides what LCheckFileName returns, with 0 meaning a valid name, and the
 * message must agree with it.
 */
#include "foundation/files/LFileName.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileNameCheck, CodesAndMessages) {
    // The two sides of the limit: 255 bytes pass and 256 give code 2.
    const std::string tooLong(256, 'a');
    const std::string longest(255, 'a');
    const struct {
        std::string name;
        int code;
        const char* message;
    } cases[] = {
        {"archive.zip", 0, ""},
        {longest, 0, ""},
        {"", 1, "File name is blank. Please provide a file name."},
        {tooLong, 2, "File name may not be more than 255 bytes long"},
        {".hidden", 4, "File name may not start with a period"},
        {".a:b", 4, "File name may not start with a period"},
        {"a\tb", 5, "File name may not contain control characters"},
        {"a:b", 6, "File name may not contain characters : / \\"},
        {"a/b", 6, "File name may not contain characters : / \\"},
        {"a\\b", 6, "File name may not contain characters : / \\"},
        // Whichever problem comes first in the name decides.
        {"a/\x01", 6, "File name may not contain characters : / \\"},
        {"a\x01/", 5, "File name may not contain control characters"},
        {"caf\xC3\xA9", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LFileNameProblem(c.name.c_str()), c.code) << c.name;
        // Starts non-empty so that a valid name must clear the old text, not just leave it alone.
        LShortString message("stale");
        EXPECT_EQ(LCheckFileName(c.name.c_str(), &message), c.code == 0) << c.name;
        EXPECT_STREQ(message.text, c.message) << c.name;
    }
    // A null name is refused, while a null message just means that no text is wanted.
    EXPECT_FALSE(LCheckFileName(nullptr, nullptr));
    EXPECT_TRUE(LCheckFileName("ok", nullptr));
    EXPECT_STREQ(LFileNameProblemText(3), "Invalid file name");
}
