/*
 * Checks that LTempStorage hands out an archive's own path instead of moving the file, and that
 * IsUtf8Text judges the form of a byte string.
 */
#include "archive/LTempStorage.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/files/LFolders.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

TEST(TempStorage, ArchivesStayWhereTheyAre) {
    ScopedTempDir dir;
    // The second name has accented letters, a space and characters special to a shell, and must
    // come back unchanged.
    for (const char* name : {"plain.zip", "\xc3\xa9t\xc3\xa9 $(x).zip"}) {
        const std::string path = dir / name;
        ASSERT_TRUE(WriteFile(path, "zip"));
        LTempStorage storage(path.c_str());
        EXPECT_TRUE(storage.IsValid());
        EXPECT_FALSE(storage.moved);
        EXPECT_EQ(storage.StoragePath(), path);
        EXPECT_STREQ(storage.marker.c_str(), "?");
        // With nothing moved, Restore still succeeds and leaves the file as it was.
        EXPECT_TRUE(storage.Restore());
        EXPECT_EQ(ReadFile(path), "zip");
    }
    // A path that does not fit is not handed to a tool cut short.
    LTempStorage tooLong((dir.path() + "/" + std::string(4200, 'x') + ".zip").c_str());
    EXPECT_FALSE(tooLong.IsValid());
    EXPECT_STREQ(tooLong.StoragePath(), "");
}

TEST(TempStorage, Utf8PlausibilityTest) {
    const struct {
        const char* text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"abc", true},
        {"\xc3\xa9", true},
        {"\xc3", false},
        {"\x80", false},
        {"\xe2\x82", false},
        {"\xe2\x82\xac euro", true},
        {"\xf0\x9f\x98\x80", true},
        {"\xc3\x41", false},
        {"\xfe", false},
        {"\xf8\x88\x80\x80\x80", true},
    };
    // A lead byte fixes how many continuation bytes must follow: "\xe2\x82" is one short. Only
    // this pattern counts, so a five-byte form passes too.
    for (const auto& c : cases) EXPECT_EQ(IsUtf8Text(c.text), c.utf8) << c.text;
    EXPECT_TRUE(IsUtf8Text(nullptr));
}
