/*
 * Checks three helpers on folders: the relative path from one folder to another path, the size of
 * a folder, and whether it counts as empty. The first works on the given text alone, the others on
 * real files in a temporary folder.
 */
#include "archive/LFolderUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

TEST(FolderUtilities, RelativePaths) {
    const struct {
        const char* base;
        const char* path;
        const char* want;
    } cases[] = {
        {"/a/b", "/a/b/c/d.txt", "c/d.txt"}, {"/a/b/x/", "/a/b/c", "../c"},
        {"/a/b", "/a/bc/d", "../bc/d"},      {"/a/b/", "/a/b/", ""},
        {"/x/y", "/a/b", "../../a/b"},
    };
    // The base is a folder with or without a slash at its end, and only whole parts count as
    // shared: "/a/b" and "/a/bc/d" share just "/a", which gives "../bc/d".
    for (const auto& c : cases) {
        LShortString out;
        EXPECT_TRUE(LMakeRelativePath(out, c.base, c.path));
        EXPECT_STREQ(out.c_str(), c.want) << c.base << " " << c.path;
    }
}

TEST(FolderUtilities, FolderSizeCountsRegularFilesOnly) {
    ScopedTempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "f/sub").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(dir / "f/a", std::string(100, 'a')));
    ASSERT_TRUE(WriteFile(dir / "f/sub/b", std::string(23, 'b')));
    ASSERT_TRUE(WriteFile(dir / "big", std::string(1000, 'c')));
    // Following this link would add 1000 bytes, and following the loop below would never come to
    // an end.
    ASSERT_EQ(symlink((dir / "big").c_str(), (dir / "f/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "f/sub/loop").c_str()), 0);
    // A sparse file of 5 GiB counts its full size.
    ASSERT_TRUE(WriteFile(dir / "f/sub/sparse", ""));
    ASSERT_EQ(truncate((dir / "f/sub/sparse").c_str(), 5ll << 30), 0);
    EXPECT_EQ(LGetFolderSize((dir / "f").c_str(), false), 100u);
    // 100 bytes in f and 23 in sub, plus the sparse file, whose size does not fit in 32 bits.
    EXPECT_EQ(LGetFolderSize((dir / "f").c_str(), true), 123u + (5ull << 30));
    EXPECT_EQ(LGetFolderSize((dir / "missing").c_str(), true), 0u);
}

TEST(FolderUtilities, FolderEmptiness) {
    ScopedTempDir dir;
    MakeFolders(dir / "empty");
    MakeFolders(dir / "full/__MACOSX");
    MakeFolders(dir / "mac/__MACOSX");
    ASSERT_TRUE(WriteFile(dir / "full/a.txt", "a"));
    const struct {
        std::string path;
        bool empty;
    } cases[] = {
        {dir / "empty", true},       {dir / "full", false}, {dir / "mac", true},  // resource-fork folders do not count
        {dir / "full/a.txt", false},  // a file: its folder holds an entry of its name
        {dir / "missing", true},      // cannot be opened
    };
    // A missing folder counts as empty, so true does not prove that the folder exists.
    for (const auto& c : cases) EXPECT_EQ(LIsFolderEmpty(c.path.c_str()), c.empty) << c.path;
}
