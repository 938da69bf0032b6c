/*
 * Tests UTF-8, UTF-16 and UTF-32 conversion together with the copying, counting, shortening and
 * display functions around it. Capacities include the terminator, and output that runs out of room
 * ends on a whole character. The counting functions trust lead bytes, whereas the converters to
 * UTF-32 and the well-formedness check validate; the tests keep these two behaviours apart. Most
 * inputs pass through Exact, so reads and writes beyond a block can be detected.
 */
#include "foundation/text/LUtf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/text/LString.h"

namespace {

// Inputs live in heap blocks of exactly their length plus terminator, and
// outputs in blocks of exactly their capacity, so that the sanitizer reports
// any read past a terminator or write past a capacity.
template <typename C>
std::unique_ptr<C[]> Exact(const std::basic_string<C>& text) {
    std::unique_ptr<C[]> block(new C[text.size() + 1]);
    std::memcpy(block.get(), text.data(), text.size() * sizeof(C));
    block[text.size()] = 0;
    return block;
}

std::unique_ptr<char[]> ExactBytes(const std::string& bytes) { return Exact<char>(bytes); }

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

}  // namespace

// The size includes the terminator, so 3 bytes leave room for "a" and half of é, and é is dropped.
// The result tells whether the whole source was copied.
TEST(Utf8SafeCopy, NeverEndsInsideACharacter) {
    struct Case {
        std::string source;
        std::size_t size;
        std::string expected;
        bool whole;
    } cases[] = {
        {"a\xC3\xA9", 3, "a", false},                     // the two-byte character would be cut
        {"a\xC3\xA9", 4, "a\xC3\xA9", true},
        {"0123456789", 5, "0123", false},
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC", false},  // a whole character at the end stays
        {"\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC", false},
        {"\x80\x80\x80\x80", 3, "", false},               // no lead byte before the cut
        {"ab\xC3\xA9\xA9z", 5, "ab", false},              // more continuation bytes than announced
        {"abc", 1, "", false},
    };
    for (const auto& c : cases) {
        auto source = ExactBytes(c.source);
        std::unique_ptr<char[]> out(new char[c.size]);
        EXPECT_EQ(Utf8SafeCopy(out.get(), source.get(), c.size), c.whole) << c.source << " / " << c.size;
        EXPECT_EQ(std::string(out.get()), c.expected) << c.source << " / " << c.size;
    }
    // With size 0 there is no room even for a terminator, so nothing may be written.
    char untouched = 'x';
    Utf8SafeCopy(&untouched, "abc", 0);
    EXPECT_EQ(untouched, 'x');
}

TEST(LCFStringToBuffer, CopiesTheHeldTextSafelyAndNothingGivesEmpty) {
    const LString held("a\xC3\xA9");
    char out[3] = {'x', 'x', 'x'};
    LCFStringToBuffer(&held, out, sizeof out);
    EXPECT_STREQ(out, "a");  // never ends inside the two-byte character
    // Null still writes the terminator, so the earlier "a" doesn't linger.
    LCFStringToBuffer(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");
    char untouched = 'x';
    LCFStringToBuffer(&held, &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

TEST(Utf8Counting, LeadByteRuleStopsAtTheTerminator) {
    // a, é, €, 😀: 1 + 2 + 3 + 4 bytes.
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    auto text = ExactBytes(mixed);
    EXPECT_EQ(Utf8CharCount(text.get()), 4u);

    struct Limited {
        std::size_t n, characters;
    } limited[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {6, 3}, {7, 4}, {10, 4}, {100, 4}};
    // The limit is in bytes, and a character counts once its lead byte lies inside it: n = 2
    // covers "a" and the first byte of é, which makes 2.
    for (const auto& c : limited) EXPECT_EQ(Utf8CharCountLimited(text.get(), c.n), c.characters) << c.n;

    struct Bytes {
        std::size_t n, bytes;
    } prefix[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 10}, {9, 10}};
    // Here the limit is in characters and the result in bytes: the first 3 take 1 + 2 + 3 = 6. A
    // limit past the end stops at the terminator with 10.
    for (const auto& c : prefix) EXPECT_EQ(LUtf8ByteCount(text.get(), c.n), c.bytes) << c.n;
    EXPECT_EQ(LUtf8ByteCount("", 3), 0u);

    // Unchecked sequences: stray continuation bytes count alone, a lead byte
    // swallows what it announces, a sequence cut by the terminator ends there.
    struct Odd {
        std::string bytes;
        std::size_t characters;
    } odd[] = {{"\x80\x80", 2}, {"\xC3" "A", 1}, {"\xFC\x80\x80", 1}, {"a\xE2", 2}, {"a\xF0\x9F", 2}};
    // The lead byte C3 claims the "A" after it, so both bytes count as one character. The exact
    // blocks matter most here, because a sequence cut by the terminator invites a read beyond it.
    for (const auto& c : odd) {
        auto bytes = ExactBytes(c.bytes);
        EXPECT_EQ(Utf8CharCount(bytes.get()), c.characters);
        EXPECT_EQ(LUtf8ByteCount(bytes.get(), 10), c.bytes.size());
        EXPECT_EQ(Utf8CharCountLimited(bytes.get(), 100), c.characters);
    }
}

// The cases sit on both sides of each limit: E0 9F BF is overlong while E0 A0 80 is U+0800, and F4
// 8F BF BF is the last code point while F4 90 80 80 is past it. Characters before the damage are
// kept, and the output is terminated in each case.
TEST(Utf8ToUtf32, DecodesWellFormedAndStopsAtMalformed) {
    struct Case {
        std::string bytes;
        std::size_t capacity;
        std::u32string expected;
        int result;
    } cases[] = {
        {"\xE2\x82\xAC", 8, U"\u20AC", kUtfDone},
        {"\xC3\x28", 8, U"", kUtfMalformed},
        {"\xED\xA0\x80", 8, U"", kUtfMalformed},                  // encoded surrogate
        {"ok\xED\x9F\xBF", 8, U"ok\uD7FF", kUtfDone},
        {"a\xC0\xAF" "b", 8, U"a", kUtfMalformed},                 // overlong two bytes
        {"\xE0\x9F\xBF", 8, U"", kUtfMalformed},                   // overlong three bytes
        {"\xE0\xA0\x80", 8, U"\u0800", kUtfDone},
        {"\xF0\x8F\xBF\xBF", 8, U"", kUtfMalformed},               // overlong four bytes
        {"\xF0\x90\x80\x80", 8, U"\U00010000", kUtfDone},
        {"\xF4\x8F\xBF\xBF", 8, U"\U0010FFFF", kUtfDone},
        {"\xF4\x90\x80\x80", 8, U"", kUtfMalformed},               // above U+10FFFF
        {"\xF5\x80\x80\x80", 8, U"", kUtfMalformed},
        {"\xF8\x88\x80\x80\x80", 8, U"", kUtfMalformed},           // five-byte form
        {"x\x80", 8, U"x", kUtfMalformed},                        // lone continuation byte
        {"a\xE2\x82", 8, U"a", kUtfMalformed},                    // cut short by the terminator
        {"a\xF0\x9F\x98", 8, U"a", kUtfMalformed},
        {"abc", 4, U"abc", kUtfDone},
        {"abc", 3, U"ab", kUtfOutputFull},
        {"abc", 1, U"", kUtfOutputFull},
        {"", 1, U"", kUtfDone},
    };
    for (const auto& c : cases) {
        auto text = ExactBytes(c.bytes);
        std::unique_ptr<char32_t[]> out(new char32_t[c.capacity]);
        EXPECT_EQ(Utf8ToUtf32(out.get(), text.get(), c.capacity), c.result) << c.bytes;
        EXPECT_EQ(std::u32string(out.get()), c.expected) << c.bytes;
        // When the output is full, it ends for lack of room and not at damage, so it says nothing
        // about well-formedness and would be shorter than the prefix.
        if (c.result != kUtfOutputFull) {
            // The well-formedness check and the prefix agree with the converter.
            EXPECT_EQ(Utf8IsWellFormed(text.get()), c.result == kUtfDone) << c.bytes;
            LString prefix;
            LUtf8WellFormedPrefix(&prefix, text.get());
            char back[32];
            Utf32ToUtf8(back, out.get(), sizeof back);
            EXPECT_STREQ(prefix.c_str(), back) << c.bytes;
        }
    }
    // Capacity 0 must be answered before the output pointer is touched.
    EXPECT_EQ(Utf8ToUtf32(nullptr, "abc", 0), kUtfOutputFull);
}

// A value above U+10FFFF is replaced by U+FFFD and reported, but a lone surrogate is encoded as it
// stands and counts as done. Utf8ToUtf32 refuses those three bytes, so such text does not make the
// round trip.
TEST(Utf32ToUtf8, EncodesReplacesAndFitsTheCapacity) {
    struct Case {
        std::u32string text;
        std::size_t capacity;
        std::string expected;
        int result;
    } cases[] = {
        {U"A\u00E9\u20AC\U0001F600", 11, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", kUtfDone},
        {std::u32string(1, char32_t(0x110000)), 4, "\xEF\xBF\xBD", kUtfMalformed},
        {std::u32string(1, char32_t(0xD800)), 4, "\xED\xA0\x80", kUtfDone},
        {U"A\u20AC", 5, "A\xE2\x82\xAC", kUtfDone},
        {U"A\u20AC", 4, "A", kUtfOutputFull},       // a character is never split
        {U"A", 1, "", kUtfOutputFull},
        {U"", 1, "", kUtfDone},
    };
    for (const auto& c : cases) {
        auto text = Exact<char32_t>(c.text);
        std::unique_ptr<char[]> out(new char[c.capacity]);
        EXPECT_EQ(Utf32ToUtf8(out.get(), text.get(), c.capacity), c.result) << c.expected;
        EXPECT_EQ(std::string(out.get()), c.expected);
    }
}

// U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
// give DE00.
TEST(Utf16AndUtf32, SurrogatePairsBothWays) {
    struct To16 {
        std::u32string text;
        std::size_t capacity;
        std::u16string expected;
    } to16[] = {
        {U"\U0001F600", 3, u"\xD83D\xDE00"},
        {U"\U0010FFFF", 3, u"\xDBFF\xDFFF"},
        {U"\U0001F600", 2, u""},                 // a pair is written whole or not at all
        {U"A\U0001F600", 3, u"A"},
        {std::u32string(1, char32_t(0x110000)), 2, u"\xFFFD"},
        {U"abc", 3, u"ab"},
    };
    for (const auto& c : to16) {
        auto text = Exact<char32_t>(c.text);
        std::unique_ptr<char16_t[]> out(new char16_t[c.capacity]);
        Utf32ToUtf16(out.get(), text.get(), c.capacity);
        EXPECT_EQ(std::u16string(out.get()), c.expected);
    }

    // An unpaired half becomes U+FFFD when another unit follows but vanishes when it is the last
    // one. The unit after a bad half is looked at afresh, so a valid pair behind it still joins.
    struct To32 {
        std::u16string units;
        std::size_t capacity;
        std::u32string expected;
    } to32[] = {
        {u"\xD83D\xDE00", 4, U"\U0001F600"},
        {u"A\xD83D", 4, U"A"},                          // a half cut off by the terminator is dropped
        {u"A\xDE00", 4, U"A"},
        {u"\xD800" "A", 4, U"\uFFFD" "A"},              // unpaired halves do not swallow the next unit
        {u"\xDC00" "A", 4, U"\uFFFD" "A"},
        {u"\xDE00\xD83D\xDE00", 4, U"\uFFFD\U0001F600"},
        {u"AB", 2, U"A"},
        {u"AB", 1, U""},
    };
    for (const auto& c : to32) {
        auto units = Exact<char16_t>(c.units);
        std::unique_ptr<char32_t[]> out(new char32_t[c.capacity]);
        Utf16ToUtf32(out.get(), units.get(), c.capacity);
        EXPECT_EQ(std::u32string(out.get()), c.expected);
    }
}

TEST(Utf8AndUtf16, ConvertThroughUtf32WithinTheCapacity) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80";  // "Grüße 😀"
    auto utf8 = ExactBytes(text);
    // Six single units, a surrogate pair and the terminator make exactly 9.
    std::unique_ptr<char16_t[]> units(new char16_t[9]);
    Utf8ToUtf16(units.get(), utf8.get(), 9);
    EXPECT_EQ(std::u16string(units.get()), u"Gr\u00FC\u00DFe \xD83D\xDE00");

    std::unique_ptr<char[]> back(new char[text.size() + 1]);
    Utf16ToUtf8(back.get(), units.get(), text.size() + 1);
    EXPECT_EQ(std::string(back.get()), text);

    // Too small: whole characters only, always terminated.
    std::unique_ptr<char[]> small(new char[4]);
    // Four bytes hold one euro sign and the terminator. With three, the sign would leave no room
    // for the terminator, so the result is empty.
    Utf16ToUtf8(small.get(), u"\u20AC\u20AC", 4);
    EXPECT_EQ(std::string(small.get()), "\xE2\x82\xAC");
    Utf16ToUtf8(small.get(), u"\u20AC\u20AC", 3);
    EXPECT_EQ(std::string(small.get()), "");

    // Malformed UTF-8 ends the text where it begins.
    std::unique_ptr<char16_t[]> cut(new char16_t[8]);
    // The "cd" after the damage is lost too; conversion does not resume.
    Utf8ToUtf16(cut.get(), "ab\xC3\x28" "cd", 8);
    EXPECT_EQ(std::u16string(cut.get()), u"ab");
}

TEST(IsAsciiString, TopBitDecides) {
    struct Case {
        const char* text;
        bool ascii;
    } cases[] = {{"", true}, {"plain/path.zip", true}, {"\x7F", true}, {"caf\xC3\xA9", false}, {"\x80", false}};
    for (const auto& c : cases) EXPECT_EQ(IsAsciiString(c.text), c.ascii) << c.text;
}

// Beyond the dots, the odd character goes to the tail: n = 50 leaves 47, split into 23 and 24. At
// n = 4 neither side gets any, and smaller limits cut into the dots themselves.
TEST(LShortenWithEllipsis, KeepsHeadAndTailAroundThreeDots) {
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += char('A' + i % 26);
    const std::string euro = "\xE2\x82\xAC";
    std::string euros;
    for (int i = 0; i < 10; ++i) euros += euro;
    struct Case {
        std::string text;
        std::size_t n;
        std::string expected;
    } cases[] = {
        {sixty, 50, sixty.substr(0, 23) + "..." + sixty.substr(36)},
        {sixty, 60, sixty},                          // a text that fits stays whole
        {"abcdefg", 5, "a...g"},
        {"abcdefg", 6, "a...fg"},
        {"abcdefg", 4, "..."},
        {"abcdefg", 2, "."},
        {"abcdefg", 0, ""},
        {"abc", 2, "."},
        {euros, 7, euro + euro + "..." + euro + euro},  // counted in characters, not bytes
    };
    for (const auto& c : cases) {
        char out[kLShortStringSize];
        LShortenWithEllipsis(out, sizeof out, c.text.c_str(), c.n);
        EXPECT_EQ(std::string(out), c.expected) << c.text << " / " << c.n;
    }
    // A small output never splits a character.
    char small[5];
    // The shortened text starts with two euro signs, but four usable bytes hold one and a third,
    // so only the first stays.
    LShortenWithEllipsis(small, sizeof small, euros.c_str(), 7);
    EXPECT_EQ(std::string(small), euro);
}

// Well-formed text is kept at full length. Text whose first damage is a character split at 4095
// bytes loses that character and all after it. Other damage makes the whole text read as Mac
// Roman, so 0x8E becomes é and a leading 0xFF turns into ˇ, with the 4200 letters behind it
// intact.
TEST(DisplayText, DecodingChainAlwaysGivesWellFormedUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"well-formed", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
        {"long and well-formed", Repeat('a', 4200) + "\xC3\xA9", Repeat('a', 4200) + "\xC3\xA9"},
        {"cut inside a character at 4095 bytes", Repeat('a', 4094) + "\xC3", Repeat('a', 4094)},
        {"longer text cut inside a character", Repeat('a', 4093) + "\xE2\x82" + "tail", Repeat('a', 4093)},
        {"short legacy text", "caf\x8E", "caf\xC3\xA9"},
        {"legacy symbols", "\xDB\xA5\xF0\xD5", "\xE2\x82\xAC\xE2\x80\xA2\xEF\xA3\xBF\xE2\x80\x99"},
        {"nothing left of the cut copy", std::string(4095, '\x8E'), [] {
             std::string s;
             for (int i = 0; i < 4095; ++i) s += "\xC3\xA9";
             return s;
         }()},
        {"damage before the cut", "\xFF" + Repeat('b', 4200), "\xCB\x87" + Repeat('b', 4200)},
    };
    for (const auto& c : cases) {
        auto text = ExactBytes(c.bytes);
        LString out;
        LUtf8DecodeForDisplay(&out, text.get());
        EXPECT_EQ(std::string(out.c_str()), c.expected) << c.what;
        EXPECT_TRUE(Utf8IsWellFormed(out.c_str())) << c.what;
    }
    LString out("old");
    // Null replaces the old text with an empty one.
    LUtf8DecodeForDisplay(&out, nullptr);
    EXPECT_STREQ(out.c_str(), "");
}

TEST(DisplayText, MacRomanCoversEveryByte) {
    std::string all;
    // Starts at 1 because a zero byte would end the text.
    for (int b = 1; b < 256; ++b) all += char(b);
    LString out;
    LMacRomanToUtf8(&out, all.c_str());
    EXPECT_TRUE(Utf8IsWellFormed(out.c_str()));
    // 255 bytes must give 255 characters, one each, and the ASCII part has to come through
    // unchanged.
    EXPECT_EQ(Utf8CharCount(out.c_str()), 255u);
    EXPECT_EQ(std::string(out.c_str()).substr(0, 127), all.substr(0, 127));
}

TEST(Utf, PlatformStringFromUtf16) {
    EXPECT_EQ(LNSStringFromWide(nullptr), "");
    EXPECT_EQ(LNSStringFromWide(u""), "");
    EXPECT_EQ(LNSStringFromWide(u"caf\u00E9 \U0001F600 \u20AC"), "caf\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x82\xAC");
    // The literal is split because "A" is a hexadecimal digit and would join the escape before it.
    EXPECT_EQ(LNSStringFromWide(u"\xD800"
                                "A"),
              "\xEF\xBF\xBD"
              "A");
}
