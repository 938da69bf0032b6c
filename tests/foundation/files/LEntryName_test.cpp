/*
 * Checks how a stored name becomes a relative path with single slashes, and which verdict explains
 * a refusal. Leading slashes, empty parts and single dots are dropped, but a part of two dots
 * refuses the whole name instead of being resolved. A refused name leaves the output empty. The
 * short and the long string form of the call follow the same rules.
 */
#include "foundation/files/LEntryName.h"

#include <gtest/gtest.h>

#include <string>

TEST(EntryName, Normalization) {
    std::string tooLong;  // longer than the system's 4,095 bytes
    // Forty parts of 121 bytes and one more byte make 4,841. Each part stays under the limit for a
    // single name, so only the total can be at fault.
    for (int i = 0; i < 40; ++i) tooLong += std::string(120, 'x') + "/";
    tooLong += "x";
    const std::string longestName(255, 'n');
    // One byte more than the longest accepted name, placed in the middle to show that every part
    // is measured and not just the last.
    const std::string nameTooLong = "a/" + std::string(256, 'n') + "/b";
    // A backslash separates only when the option asks for it, so the same stored text can be one
    // name or a parent reference. A drive letter is refused only as the first part: C:/Windows/x
    // fails, a/C:/x passes. The folder flag follows a trailing separator and is set even when
    // nothing else remains, as for a lone slash.
    const struct {
        const char* stored;
        unsigned options;
        LEntryNameVerdict verdict;
        const char* normalized;
        bool isFolder;
    } cases[] = {
        {"a.txt", 0, LEntryNameVerdict::Ok, "a.txt", false},
        {"/abs", 0, LEntryNameVerdict::Ok, "abs", false},
        {"//server/share/x", 0, LEntryNameVerdict::Ok, "server/share/x", false},
        {"./a//b", 0, LEntryNameVerdict::Ok, "a/b", false},
        {"a/./b/", 0, LEntryNameVerdict::Ok, "a/b", true},
        {"...", 0, LEntryNameVerdict::Ok, "...", false},
        {"a/..b/c..", 0, LEntryNameVerdict::Ok, "a/..b/c..", false},
        {"a\\..\\b", 0, LEntryNameVerdict::Ok, "a\\..\\b", false},  // one name holding backslashes
        {"dir\\file", kEntryNameBackslashSeparates, LEntryNameVerdict::Ok, "dir/file", false},
        {"dir\\", kEntryNameBackslashSeparates, LEntryNameVerdict::Ok, "dir", true},
        {"../evil", 0, LEntryNameVerdict::ParentReference, "", false},
        {"a/../../b", 0, LEntryNameVerdict::ParentReference, "", false},
        {"a/b/..", 0, LEntryNameVerdict::ParentReference, "", false},
        {"/../x", 0, LEntryNameVerdict::ParentReference, "", false},
        {"a\\..\\b", kEntryNameBackslashSeparates, LEntryNameVerdict::ParentReference, "", false},
        {"C:/Windows/x", 0, LEntryNameVerdict::DriveLetter, "", false},
        {"c:\\x", kEntryNameBackslashSeparates, LEntryNameVerdict::DriveLetter, "", false},
        {"a/C:/x", 0, LEntryNameVerdict::Ok, "a/C:/x", false},
        {"", 0, LEntryNameVerdict::Empty, "", false},
        {"/", 0, LEntryNameVerdict::Empty, "", true},
        {".//./", 0, LEntryNameVerdict::Empty, "", true},
        {tooLong.c_str(), 0, LEntryNameVerdict::TooLong, "", false},
        {longestName.c_str(), 0, LEntryNameVerdict::Ok, longestName.c_str(), false},
        {nameTooLong.c_str(), 0, LEntryNameVerdict::NameTooLong, "", false},
    };
    for (const auto& c : cases) {
        LShortString normalized("previous");
        // Starting from the opposite of the expected value catches a call that never sets the
        // flag.
        bool isFolder = !c.isFolder;
        EXPECT_EQ(LNormalizeEntryName(c.stored, normalized, c.options, &isFolder), c.verdict) << c.stored;
        EXPECT_STREQ(normalized, c.normalized) << c.stored;
        EXPECT_EQ(isFolder, c.isFolder) << c.stored;
        if (c.verdict == LEntryNameVerdict::Ok) {
            EXPECT_TRUE(LIsNormalizedEntryName(normalized)) << c.stored;
        }
    }
    for (const char* raw : {"/abs", "./a", "a//b", "a/", "../x", ""}) EXPECT_FALSE(LIsNormalizedEntryName(raw)) << raw;
}

TEST(EntryName, LongFormTakesNamesUpToThePathLimit) {
    // The name has 407 bytes: longer than a single part may be, yet well within the path limit.
    const std::string deep = std::string(200, 'a') + "/" + std::string(200, 'b') + "/c.txt";
    std::string normalized;
    EXPECT_EQ(LNormalizeEntryName(("/" + deep).c_str(), normalized), LEntryNameVerdict::Ok);
    EXPECT_EQ(normalized, deep);
    EXPECT_TRUE(LIsNormalizedEntryName(deep.c_str()));
    LShortString shortForm;
    EXPECT_EQ(LNormalizeEntryName(deep.c_str(), shortForm), LEntryNameVerdict::Ok);
    EXPECT_STREQ(shortForm, deep.c_str());

    std::string tooDeep;
    for (int i = 0; i < 40; ++i) tooDeep += std::string(120, 'd') + "/";
    EXPECT_EQ(LNormalizeEntryName(tooDeep.c_str(), normalized), LEntryNameVerdict::TooLong);
    // The string still held the accepted name from above, so this shows that a refusal clears it.
    EXPECT_TRUE(normalized.empty());
    // Three steps up from three parts would end exactly at the top and not above it, and the name
    // is refused all the same.
    EXPECT_EQ(LNormalizeEntryName((deep + "/../../..").c_str(), normalized), LEntryNameVerdict::ParentReference);
    EXPECT_TRUE(normalized.empty());
}

TEST(EntryName, RefusalText) {
    LString text;
    LDescribeEntryRefusal(text, "../evil", LEntryNameVerdict::ParentReference);
    EXPECT_STREQ(text.c_str(), "\"../evil\" was not extracted: its path leads out of the destination folder.");
}
