/*
 * Tests form decoding into a bounded buffer, where text that no longer fits is dropped but still
 * counted as read.
 */
#include "foundation/codecs/LUrlFormDecode.h"

#include <gtest/gtest.h>

#include <string>

TEST(UrlFormDecode, DecodesIntoTheRoomThereIs) {
    struct Case {
        const char* text;
        std::uint64_t capacity;
        std::string stored;
        std::uint64_t used;
    } cases[] = {
        {"a+b%41%4", 64, "a bA", 6},
        {"%", 64, "", 0},
        {"x%4", 64, "x", 1},
        {"%6a%6A%zz%G1!", 64, "jj\x01!", 13},  // %zz is the byte 0: not stored
        {"abcdef", 3, "abc", 6},
        {"ab%C3%A9", 3, "ab", 8},                   // the cut character is left out
        {"\xE2\x82\xAC" "x", 2, "", 4},            // so is a literal one
        {"a%C3%A9", 3, "a\xC3\xA9", 7},
    };
    for (const auto& c : cases) {
        // The buffer starts with two bytes in use, which must survive; the capacity includes them.
        // "abcdef" with room for 3 stores "abc" and reports 6, while an unfinished "%4" at the end
        // is not counted.
        char data[80] = "zz";
        LBoundedBuffer buffer{data, 2, 2 + c.capacity};
        EXPECT_EQ(UrlFormDecodeInto(&buffer, c.text), c.used) << c.text;
        EXPECT_EQ(std::string(data + 2, buffer.length - 2), c.stored) << c.text;
        EXPECT_EQ(std::string(data, 2), "zz");
    }
}
