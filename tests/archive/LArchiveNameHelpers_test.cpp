/*
 * Checks the helpers that shorten, build and judge names and paths, mostly through tables of
 * inputs and expected texts. The shortening and joining helpers write into a short string passed
 * in by the caller, and the joining and copy-name helpers return false when the result does not
 * fit. The last test measures the exact path lengths that a zip archive accepts, first for a
 * read-only and then for an editable one.
 */
#include "archive/LArchiveNameHelpers.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/zip/LZipArchive.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

TEST(LArchiveNameHelpers, ShortenPathMiddle) {
    struct Case {
        const char* path;
        std::size_t width;
        const char* expected;
    };
    // Widths count bytes, dots included. "folder1/.../file.txt" is 7 + 1 + 3 + 1 + 8 = 20 and just
    // fits width 20; at 13 the leading folder has to go as well. When even the last part is too
    // long its end is cut: width 12 leaves nine characters and three dots.
    const Case cases[] = {
        {"", 58, ""},
        {"a", 58, ""},  // shorter than two characters
        {"ab", 58, "ab"},
        {"folder1/folder2/file.txt", 24, "folder1/folder2/file.txt"},
        {"folder1/folder2/folder3/file.txt", 20, "folder1/.../file.txt"},
        {"folder1/folder2/folder3/file.txt", 28, "folder1/folder2/.../file.txt"},
        {"folder1/folder2/folder3/file.txt", 13, ".../file.txt"},
        {"folder1/folder2/folder3/sub/", 16, "folder1/.../sub/"},
        {"folder1/folder2/folder3/sub/", 15, ".../sub/"},
        {"folder1/a-very-long-file-name.txt", 12, "a-very-lo..."},
        {"x/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt", 7, "\xC3\xA9\xC3\xA9..."},  // never half a character
    };
    for (const Case& c : cases) {
        LShortString out;
        LShortenPathMiddle(out, c.path, c.width);
        EXPECT_STREQ(out.c_str(), c.expected) << c.path << " " << c.width;
        EXPECT_LE(out.size(), std::max<std::size_t>(c.width, 3));
    }
}

TEST(LArchiveNameHelpers, CopyNamesSkipTakenOnes) {
    ScopedTempDir temp;
    ASSERT_TRUE(WriteFile(temp / "a - Copy.txt", "taken"));
    ASSERT_TRUE(WriteFile(temp / "a - Copy (2).txt", "taken"));
    // The counter is both input and output. From 1 the plain " - Copy" is tried, then (2), then
    // (3), which is free, and 4 is left as the next number to try.
    unsigned long counter = 1;
    LShortString name;
    ASSERT_TRUE(LMakeCopyName(name, (temp / "a.txt").c_str(), counter));
    EXPECT_EQ(std::string(name.c_str()), temp / "a - Copy (3).txt");
    EXPECT_EQ(counter, 4u);

    // Without this reset the search would go on from 4 and not try the plain " - Copy" name.
    counter = 1;
    ASSERT_TRUE(LMakeCopyName(name, (temp / "README").c_str(), counter));
    EXPECT_EQ(std::string(name.c_str()), temp / "README - Copy");
    counter = 1;
    // Only the last extension is split off, so the suffix lands between ".tar" and ".gz".
    ASSERT_TRUE(LMakeCopyName(name, (temp / "b.tar.gz").c_str(), counter));
    EXPECT_EQ(std::string(name.c_str()), temp / "b.tar - Copy.gz");

    counter = 1;
    EXPECT_FALSE(LMakeCopyName(name, (temp / std::string(4090, 'n')).c_str(), counter));  // does not fit
}

TEST(LArchiveNameHelpers, ValidEntryNames) {
    for (const char* good : {"a.txt", "name with blanks", "it's", "caf\xC3\xA9", "-dash", "[x]"})
        EXPECT_TRUE(IsValidEntryName(good)) << good;
    for (const char* bad :
         {"", " leading", ".hidden", "a/b", "a\\b", "a:b", "a\"b", "a*b", "a<b", "a>b", "a?b", "a|b", "tab\there"})
        EXPECT_FALSE(IsValidEntryName(bad)) << bad;
    EXPECT_FALSE(IsValidEntryName(std::string(260, 'x').c_str()));
}

TEST(LArchiveNameHelpers, JoinParts) {
    struct Case {
        const char* base;
        const char* a;
        const char* b;
        const char* c;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/x", "a.zip", "dir", "f.txt", "/tmp/x/a.zip/dir/f.txt"},
        {"/tmp/x/", "/a.zip/", "", "f.txt", "/tmp/x/a.zip/f.txt"},
        {"/tmp/x\\", "a.zip", nullptr, "\\f.txt", "/tmp/x/a.zip/f.txt"},
        {"/", "a", "", "", "/a"},
        {"", "a", "b", "", "a/b"},
    };
    // Exactly one slash stands between parts, whichever slashes they bring along. Empty and null
    // parts add no separator, and a base of "/" keeps its root.
    for (const Case& c : cases) {
        LShortString out;
        EXPECT_TRUE(PathJoinParts(out, c.base, c.a, c.b, c.c));
        EXPECT_STREQ(out.c_str(), c.expected);
    }
    LShortString out;
    // 4000 + 1 + 200 bytes exceed the path limit, which is reported by the result.
    EXPECT_FALSE(PathJoinParts(out, std::string(4000, 'b').c_str(), std::string(200, 'p').c_str(), "", ""));
}

TEST(LArchiveNameHelpers, PathLengthChecks) {
    LZipArchive zip;
    ASSERT_TRUE(zip.SetArchivePath("/tmp/archive.zip"));
    const std::string f4081(4081, 'f');
    const std::string f4082(4082, 'f');
    zip.editable = false;
    EXPECT_TRUE(zip.IsFolderPathLengthValid(f4081.c_str(), ""));
    EXPECT_FALSE(zip.IsFolderPathLengthValid(f4082.c_str(), ""));
    EXPECT_TRUE(zip.IsFolderPathLengthValid(std::string(4079, 'f').c_str(), "x"));  // 4079 + '/' + 1
    EXPECT_FALSE(zip.IsFolderPathLengthValid(std::string(4080, 'f').c_str(), "x"));
    // "dir/x" counts as "x": 4091 + '/' + 1 gives 4093, the longest accepted item path. One more
    // byte of folder fails, but 4092 with an empty name passes because no separator is needed.
    EXPECT_TRUE(zip.IsItemPathLengthValid(std::string(4091, 'f').c_str(), "dir/x"));  // only the file name counts
    EXPECT_FALSE(zip.IsItemPathLengthValid(std::string(4092, 'f').c_str(), "x"));
    EXPECT_TRUE(zip.IsItemPathLengthValid(std::string(4092, 'f').c_str(), ""));

    // An editable archive also needs room in its working folder.
    zip.editable = true;
    // With lengths of 60, 7 and 4 the room is 4094 - 49 = 4045. Items then pass up to 4044 and
    // folders up to 4032, the same gap of 12 as between 4093 and 4081 above.
    const long room = 4094 - static_cast<long>(zip.workingFolder.size() - zip.title.size() - zip.extension.size());
    EXPECT_TRUE(zip.IsItemPathLengthValid(std::string(room - 1, 'f').c_str(), ""));
    EXPECT_FALSE(zip.IsItemPathLengthValid(std::string(room, 'f').c_str(), ""));
    EXPECT_TRUE(zip.IsFolderPathLengthValid(std::string(room - 13, 'f').c_str(), ""));
    EXPECT_FALSE(zip.IsFolderPathLengthValid(std::string(room - 12, 'f').c_str(), ""));
}

}  // namespace
