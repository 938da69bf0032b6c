/*
 * Tests the URL decoders that append to a string and report how much text they used, and the
 * encoder for single bytes. A caller can continue after a stop character, because the count ends
 * just before it.
 */
#include "foundation/codecs/LUrlCodec.h"

#include <gtest/gtest.h>

#include <string>

TEST(UrlCodec, DecodesUpToAStopCharacter) {
    // The count is in source characters: "a+b%41%zz" uses 3 + 3 + 3 = 9 but yields only four
    // bytes. A bad digit counts as 0, so "%4z" becomes 0x40, "@".
    struct Case {
        const char* text;
        const char* stops;
        std::string decoded;
        std::size_t consumed;
    } cases[] = {
        {"a+b%41%zz", "", "a bA", 9},  // %zz is the zero byte: not appended
        {"ab%4", "", "ab", 4},         // "%" and one character: both consumed
        {"ab%", "", "ab", 3},
        {"%00x", "", "x", 4},
        {"%c3%A9", "", "\xC3\xA9", 6},
        {"%4z", "", "@", 3},  // a non-digit counts as 0
        {"k=v", "=&", "k", 1},
        {"=v", "=&", "", 0},
        {"", "=&", "", 0},
        {"%3D%26=x", "=&", "=&", 6},  // decoded bytes are never stops
        {"a%41b&c=d", "=&", "aAb", 5},
        {"x+y", nullptr, "x y", 3},
    };
    for (const Case& c : cases) {
        LStringLongTemplate<char> out;
        EXPECT_EQ(LUrlDecodeUntilAny(&out, c.text, c.stops), c.consumed) << c.text;
        EXPECT_EQ(std::string(out.view()), c.decoded) << c.text;
    }
}

TEST(UrlCodec, DecodersAppendToTheString) {
    LStringLongTemplate<char> out = "pre:";
    // "a", "%20" and "b" make 5; the "&" itself is not counted.
    EXPECT_EQ(LUrlDecodeUntil(&out, "a%20b&rest", '&'), 5u);
    EXPECT_STREQ(out.c_str(), "pre:a b");
    // There are no stop characters here, and the cut-off "%2" is used up without adding a byte.
    EXPECT_EQ(LUrlDecodeAppend(&out, "=x&y%2"), 6u);
    EXPECT_STREQ(out.c_str(), "pre:a b=x&y");
    // A long text grows the string as it goes.
    std::string longText(5000, 'z');
    LStringLongTemplate<char> big;
    EXPECT_EQ(LUrlDecodeAppend(&big, longText.c_str()), longText.size());
    EXPECT_EQ(std::string(big.view()), longText);
}

TEST(UrlCodec, EncodesUnreservedBytesPlainAndTheRestAsHex) {
    LStringLongTemplate<char> out;
    // Taken as unsigned char, so that bytes above 0x7F do not turn negative.
    for (unsigned char c : std::string("aZ09-._~! +/=&%\xC3\x7F")) LUrlEncodeChar(&out, c);
    EXPECT_STREQ(out.c_str(), "aZ09-._~!%20%2B%2F%3D%26%25%C3%7F");
    LStringLongTemplate<char> decoded;
    LUrlDecodeAppend(&decoded, out.c_str());
    EXPECT_STREQ(decoded.c_str(), "aZ09-._~! +/=&%\xC3\x7F");
}
