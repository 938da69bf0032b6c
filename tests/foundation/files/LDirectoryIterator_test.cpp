/*
 * Lists real temporary folders to check which names a pattern lets through, how paths are opened
 * and how links are treated. A successful open already stands on the first accepted entry, so the
 * name is read before the first step to the next. An open that finds no accepted entry answers
 * false, just like one that fails.
 */
#include "foundation/files/LDirectoryIterator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// Callers pass the open call itself as the second argument, so it has run before the loop reads
// the first name.
std::set<std::string> Collect(LDirectoryIterator& it, bool opened) {
    std::set<std::string> names;
    for (bool more = opened; more; more = it.Next()) names.insert(it.Name());
    return names;
}

}  // namespace

TEST(DirectoryIterator, PatternMatching) {
    // Letter case is ignored, and a star may also stand for nothing. Even * turns away the dot
    // entries and names that begin with __MACOSX, while _MACOSX with one underscore passes.
    const struct {
        const char* pattern;
        const char* name;
        bool accepted;
    } cases[] = {
        {"*.ZIP", "a.zip", true},
        {"*.ZIP", "B.Zip", true},
        {"*.zip", "a.zip.txt", false},
        {"*", "__MACOSX", false},
        {"*", "__MACOSXfoo", false},
        {"*", "_MACOSX", true},
        {"?", "a", true},
        {"?", ".", false},
        {"?", "..", false},
        {"?", "ab", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*a", "aaa", true},
        {"**", "x", true},
        {"", "x", false},
        {"file?.t*t", "FILE1.TXT", true},
    };
    LDirectoryIterator it;
    for (const auto& c : cases) {
        ScopedTempDir dir;
        // The failed open still leaves its pattern in the iterator, which is what Matches then
        // uses.
        ASSERT_FALSE(it.Open(dir.path().c_str(), c.pattern));  // empty folder: no entry
        EXPECT_EQ(it.Matches(c.name), c.accepted) << c.pattern << " / " << c.name;
    }
}

TEST(DirectoryIterator, OpenListsAcceptedEntries) {
    ScopedTempDir dir;
    WriteFile(dir / "a.zip", "");
    WriteFile(dir / "b.ZIP", "");
    WriteFile(dir / "c.txt", "");
    mkdir((dir / "__MACOSX").c_str(), 0755);
    mkdir((dir / "sub.zip").c_str(), 0755);

    LDirectoryIterator it;
    EXPECT_EQ(Collect(it, it.Open(dir.path().c_str(), "*.zip")),
              (std::set<std::string>{"a.zip", "b.ZIP", "sub.zip"}));
    // Stepping past the last entry closes the iterator.
    EXPECT_FALSE(it.IsOpen());

    LDirectoryIteratorAll all;
    // This iterator pays no heed to the pattern and also reports the dot entries and __MACOSX.
    EXPECT_EQ(Collect(all, all.Open(dir.path().c_str(), "ignored")),
              (std::set<std::string>{".", "..", "a.zip", "b.ZIP", "c.txt", "__MACOSX", "sub.zip"}));

    EXPECT_FALSE(it.Open((dir / "missing").c_str(), "*"));
    EXPECT_FALSE(it.Open((dir / "c.txt").c_str(), "*"));
    EXPECT_FALSE(it.Open((dir.path() + "/" + std::string(300, 'x')).c_str(), "*"));
}

TEST(DirectoryIterator, OpenPathOfAFileOpensItsFolderWithItsName) {
    ScopedTempDir dir;
    WriteFile(dir / "one.txt", "");
    WriteFile(dir / "two.txt", "");
    LDirectoryIterator it;
    ASSERT_TRUE(it.OpenPath((dir / "one.txt").c_str()));
    EXPECT_STREQ(it.Folder(), dir.path().c_str());
    // The file's name becomes the pattern, so its neighbour two.txt is not listed.
    EXPECT_STREQ(it.Pattern(), "one.txt");
    EXPECT_EQ(Collect(it, true), (std::set<std::string>{"one.txt"}));

    ASSERT_TRUE(it.OpenPath(dir.path().c_str()));
    EXPECT_STREQ(it.Pattern(), "*");
    LShortString path;
    ASSERT_TRUE(it.EntryPath(path));
    // A search with rfind from position 0 tests for a prefix. The entry's name is left open
    // because a folder has no fixed listing order.
    EXPECT_EQ(std::string(path.text).rfind(dir.path() + "/", 0), 0u);
}

TEST(DirectoryIterator, WalkHelpersDoNotFollowLinks) {
    ScopedTempDir dir;
    mkdir((dir / "real").c_str(), 0755);
    WriteFile(dir / "real/inside", "");
    symlink((dir / "real").c_str(), (dir / "link").c_str());

    LDirectoryIteratorAll it;
    EXPECT_FALSE(it.OpenFolderNoFollow((dir / "link").c_str()));
    ASSERT_TRUE(it.OpenFolderNoFollow(dir.path().c_str()));
    bool sawLink = false;
    for (bool more = true; more; more = it.Next()) {
        if (std::string(it.Name()) != "link") continue;
        sawLink = true;
        struct stat st;
        ASSERT_TRUE(it.EntryStatus(&st));
        // The status is that of the link itself; following it would report a folder.
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        LDirectoryIteratorAll inner;
        EXPECT_FALSE(inner.OpenSubfolder(it, "link"));
        // The subfolder is named freely: the outer iterator stands on the link while real is
        // opened.
        EXPECT_TRUE(inner.OpenSubfolder(it, "real"));
        EXPECT_EQ(std::string(inner.Folder()), dir / "real");
    }
    // Without this, a listing that never reached the link would pass with its checks unrun.
    EXPECT_TRUE(sawLink);
}
