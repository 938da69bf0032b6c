/*
 * Tests the Base64 encoder with its two kinds of target, a growing string and a bounded buffer,
 * and the decoder that reads the text back. Small helpers turn each call into a string-to-string
 * function, so that tables of cases can drive them. The last test joins both directions over many
 * lengths.
 */
#include "foundation/codecs/LBase64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Encode(const std::string& bytes, int flags) {
    LStringLongTemplate<char> out;
    Base64EncodeToString(bytes.data(), bytes.size(), &out, flags);
    return std::string(out.view());
}

std::string EncodeBounded(const std::string& bytes, int flags, std::size_t capacity) {
    // Filled with a visible character, so bytes counted in the length but never written would show
    // up in the result.
    std::string buffer(capacity + 1, '#');
    LBoundedBuffer target{buffer.data(), 0, capacity};
    LBase64Encode(bytes.data(), bytes.size(), &target, flags);
    return buffer.substr(0, target.length);
}

std::string Decode(const std::string& text) {
    LByteBuffer out;
    std::size_t n = Base64Decode(text.data(), text.size(), &out);
    // The return value has to agree with the length stored in the buffer.
    EXPECT_EQ(n, out.length);
    EXPECT_LE(out.length, out.capacity);
    return std::string(reinterpret_cast<const char*>(out.data), out.length);
}

// 57 bytes are 19 groups of three, and each group gives four characters, hence 76.
const std::string kLine(76, 'A');  // 57 zero bytes

}  // namespace

TEST(Base64, EncodesGroupsLinesAndPadding) {
    const int kNone = 0, kNoPad = kBase64NoPadding, kFlat = kBase64NoLineBreaks, kUrl = kBase64UrlAlphabet;
    // Worked example: of 64 zero bytes 57 fill the first line. The other 7 make two full groups (8
    // characters) and one single byte, "AA==", so the second line has ten A and two padding signs.
    struct Case {
        std::string bytes;
        int flags;
        std::string text;
    } cases[] = {
        {"", kNone, ""},
        {"a", kNone, "YQ=="},
        {"ab", kNone, "YWI="},
        {"abc", kNone, "YWJj"},
        {"a", kNoPad, "YQ"},
        {"ab", kNoPad | kFlat, "YWI"},
        {"\xFB\xFF\xBF", kNone, "+/+/"},
        {"\xFB\xFF\xBF", kUrl, "-_-_"},
        {"\xFB\xFF", kUrl | kNoPad | kFlat, "-_8"},
        // A full last line still ends in CR LF; the rest follows the last line.
        {std::string(57, '\0'), kNone, kLine + "\r\n"},
        {std::string(57, '\0'), kFlat, kLine},
        {std::string(60, '\0'), kNone, kLine + "\r\nAAAA"},
        {std::string(64, '\0'), kNone, kLine + "\r\nAAAAAAAAAA=="},
        {std::string(64, '\0'), kFlat | kNoPad, kLine + "AAAAAAAAAA"},
        {std::string(115, '\0'), kNone, kLine + "\r\n" + kLine + "\r\nAA=="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.bytes, c.flags), c.text) << c.bytes.size() << " bytes, flags " << c.flags;
        EXPECT_EQ(EncodeBounded(c.bytes, c.flags, 1000), c.text);
    }
}

TEST(Base64, BoundedTargetKeepsWhatFits) {
    // The cut falls on any character, not on a group: "YWJj" keeps "YW" when there is room for
    // two.
    EXPECT_EQ(EncodeBounded("abc", 0, 2), "YW");
    EXPECT_EQ(EncodeBounded("abcd", 0, 6), "YWJjZA");
    EXPECT_EQ(EncodeBounded("abc", 0, 0), "");
    // Appends after what the target holds already.
    char buffer[16] = "xy";
    // The capacity counts the two bytes already there, so 6 of the 8 characters of "YWJjZA==" fit.
    LBoundedBuffer target{buffer, 2, 8};
    LBase64Encode("abcd", 4, &target, 0);
    EXPECT_EQ(std::string(buffer, target.length), "xyYWJjZA");
}

TEST(Base64, DecoderSkipsForeignCharactersAndStopsAtAZeroGroupStart) {
    // "=" is skipped like any foreign character and does not end the text. A lone "Y" carries only
    // 6 bits, so it yields no byte. The case with a zero inside gives its length explicitly, as
    // the literal would otherwise end there.
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"YWJj", "abc"},
        {"YW\r\nJj", "abc"},
        {"Y W=J\tj", "abc"},
        {"YQ==", "a"},
        {"YQ", "a"},
        {"YWI", "ab"},
        {"YWI=", "ab"},
        {"Y", ""},
        {"+/+/", "\xFB\xFF\xBF"},
        {std::string("YWJj\0YWJj", 9), "abc"},
        {kLine + "\r\nAAAAAAAAAA==", std::string(64, '\0')},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
    // A buffer used again holds only the new bytes.
    LByteBuffer out;
    EXPECT_EQ(Base64Decode("YWJjZGVm", 8, &out), 6u);
    EXPECT_EQ(Base64Decode("YQ", 2, &out), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data), out.length), "a");
}

TEST(Base64, RoundTripsEveryLengthAndFlag) {
    std::string bytes;
    std::uint32_t seed = 12345;
    for (int length = 0; length <= 200; ++length) {
        for (int flags = 0; flags < 4; ++flags) EXPECT_EQ(Decode(Encode(bytes, flags)), bytes) << length;
        // A fixed seed and wrapping unsigned arithmetic give the same bytes in each run. The byte
        // is added after the checks, so the empty input is tested first.
        seed = seed * 1103515245 + 12345;
        bytes += static_cast<char>(seed >> 16);
    }
}
