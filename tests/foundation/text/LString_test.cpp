/*
 * Fixes the buffer rules of the two string types. The heap string grows with headroom when
 * appended to but is sized exactly when assigned or copied, and it can exist with no buffer at
 * all. The short string has a fixed limit and reports by its result whether the text was cut.
 */
#include "foundation/text/LString.h"

#include <gtest/gtest.h>

#include <string>

// The last case needs only 302 bytes, 301 characters and the terminator, yet goes to 603, so
// repeated small appends don't reallocate each time.
TEST(HeapString, GrowthRulesOfAppend) {
    struct Case {
        const char* what;
        std::uint64_t startLength;  // bytes appended first (0 = untouched)
        std::uint64_t append;       // bytes appended then
        std::uint64_t capacity;     // capacity afterwards
    } cases[] = {
        {"one byte to an empty string", 0, 1, 260},
        {"300 bytes to an empty string", 0, 300, 301},
        {"one byte to length 300, capacity 301", 300, 1, 603},
    };
    for (const auto& c : cases) {
        LString s;
        if (c.startLength) s.Append(std::string(c.startLength, 'x').c_str());
        s.Append(std::string(c.append, 'y').c_str());
        EXPECT_EQ(s.capacity, c.capacity) << c.what;
        EXPECT_EQ(s.length, c.startLength + c.append) << c.what;
        EXPECT_EQ(s.data[s.length], 0) << c.what;
    }
}

TEST(HeapString, AppendCharGrowsToAtLeast260) {
    LString s;
    s.AppendChar('a');
    EXPECT_EQ(s.capacity, 260u);
    EXPECT_STREQ(s.data, "a");
}

TEST(HeapString, AssignmentAllocatesExactly) {
    LString s;
    s = "";
    EXPECT_EQ(s.capacity, 1u);
    EXPECT_EQ(s.length, 0u);
    ASSERT_NE(s.data, nullptr);

    LString empty, copy("abc");
    // Copying a string without a buffer gives up the old one, unlike assigning "", which allocates
    // a byte for the terminator.
    copy = empty;
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_EQ(copy.length, 0u);
    EXPECT_EQ(copy.capacity, 0u);

    LString grown;
    grown.Append("hello world");
    LString exact(grown);
    // A copy takes the length, 11 plus terminator, not the roomier capacity of its source.
    EXPECT_EQ(exact.capacity, 12u);
}

TEST(HeapString, AssignFromInsideItself) {
    LString s("prefix-suffix");
    // The source lies in the buffer being replaced, so it must be copied before that buffer goes.
    s = s.data + 7;
    EXPECT_STREQ(s.c_str(), "suffix");
    LString t("abc");
    t.Append(t);
    EXPECT_STREQ(t.c_str(), "abcabc");
    // Appended in place, the new bytes overwrite the terminator that ends the source, so its
    // length has to be taken first.
    t.Append(t.data + 1);
    EXPECT_STREQ(t.c_str(), "abcabcbcabc");
}

TEST(HeapString, AppendEmptyText) {
    LString s;
    LString other;
    s.Append(other);
    EXPECT_EQ(s.data, nullptr);
    s.Append("");
    EXPECT_EQ(s.capacity, 260u);
}

TEST(ShortString, CutsAt4095BytesOnCharacterBoundary) {
    LShortString s;
    EXPECT_TRUE(s.Set(std::string(4095, 'a').c_str()));
    EXPECT_EQ(s.size(), 4095u);
    EXPECT_FALSE(s.Set(std::string(4200, 'a').c_str()));
    EXPECT_EQ(s.size(), 4095u);
    // 4094 ASCII bytes then a two-byte character: the character would be cut.
    std::string text = std::string(4094, 'a') + "\xC3\xA9";
    // 4094 bytes plus two is one more than the limit, so the whole character goes.
    EXPECT_FALSE(s.Set(text.c_str()));
    EXPECT_EQ(s.size(), 4094u);
}
