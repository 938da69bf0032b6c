/*
 * Checks copying of text pieces into heap strings and fixed buffers. The stop-character and word
 * functions return how far they got in the source, so a caller can advance its cursor by that
 * amount, while LAssignSubstring works from an offset and a length. Where a limit would fall
 * inside a UTF-8 character, the result ends before it.
 */
#include "foundation/text/LTextCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TextCopy, CopyUntilCharAndAnyOf) {
    LString s("old text");
    EXPECT_EQ(LCopyUntilChar("key=value", '=', &s), 3u);
    EXPECT_STREQ(s.c_str(), "key");
    EXPECT_GE(s.capacity, 260u);
    // Without a stop character the whole text is copied and its length returned.
    EXPECT_EQ(LCopyUntilChar("no stop", '=', &s), 7u);
    EXPECT_STREQ(s.c_str(), "no stop");

    LString t("old");
    EXPECT_EQ(LCopyUntilAnyOf("name: value;", ":;", &t), 4u);
    EXPECT_STREQ(t.c_str(), "name");
    EXPECT_EQ(LCopyUntilAnyOf(":", ":;", &t), 0u);
    EXPECT_STREQ(t.c_str(), "");
}

TEST(TextCopy, CopyWordKeepsAtMost4095BytesOnACharacterBoundary) {
    char out[kLShortStringSize];
    // The result covers the word and the blanks after it, 5 + 4, and so leads to the next word.
    EXPECT_EQ(LCopyWord("first  \t second", out), 9u);
    EXPECT_STREQ(out, "first");
    EXPECT_EQ(LCopyWord(" lead", out), 1u);  // nothing skipped at the start
    EXPECT_STREQ(out, "");
    EXPECT_EQ(LCopyWord("last", out), 4u);
    EXPECT_STREQ(out, "last");

    // 4094 bytes and a two-byte character: the character does not fit whole.
    std::string word = std::string(4094, 'a') + "\xC3\xA9" + "tail";
    std::string text = word + " next";
    // The result counts the full word, 4100 bytes plus the blank, though only 4094 were stored. A
    // cut word is thus still passed over completely.
    EXPECT_EQ(LCopyWord(text.c_str(), out), word.size() + 1);
    EXPECT_EQ(std::strlen(out), 4094u);

    std::string exact = std::string(4093, 'a') + "\xC3\xA9";
    EXPECT_EQ(LCopyWord(exact.c_str(), out), exact.size());
    EXPECT_STREQ(out, exact.c_str());
}

TEST(TextCopy, AssignSubstring) {
    struct Case {
        const char* source;
        std::uint64_t offset, n;
        const char* result;  // null: empty without a buffer
    } cases[] = {
        {"hello world", 6, 5, "world"},
        {"hello world", 6, 100, "world"},
        {"hello", 5, 1, nullptr},
        {"hello", 9, 1, nullptr},
        {"hello", 0, 0, nullptr},
        {"a\xC3\xA9z", 0, 2, "a"},  // would end inside the two-byte character
        {"a\xC3\xA9z", 0, 3, "a\xC3\xA9"},
    };
    for (const auto& c : cases) {
        LString s("previous");
        LAssignSubstring(&s, c.source, std::strlen(c.source), c.offset, c.n);
        // An offset at or past the end, or a length of 0, releases the old buffer instead of
        // storing "".
        if (!c.result) {
            EXPECT_EQ(s.data, nullptr) << c.source << " " << c.offset;
            EXPECT_EQ(s.capacity, 0u);
            continue;
        }
        EXPECT_STREQ(s.c_str(), c.result);
        EXPECT_EQ(s.capacity, std::strlen(c.result) + 1);
    }

    LString self("prefix-middle-suffix");
    // The source is the target's own buffer, which must outlive the copy.
    LAssignSubstring(&self, self.data, self.length, 7, 6);
    EXPECT_STREQ(self.c_str(), "middle");
}
