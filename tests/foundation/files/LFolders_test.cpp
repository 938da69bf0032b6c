/*
 * Runs the folder functions against real temporary folders and then looks at the disk, so that
 * both the answer of a call and its effect are checked. The deletion and mode tests mostly share
 * one fixture, a tree whose links lead to a folder beside it; reading the file out there
 * afterwards shows whether a link was followed. Chains too deep for a path text are built through
 * descriptors instead. Umask and user id belong to the whole process, so tests that change the
 * umask put it back, and checks that rely on permission bits are skipped for root.
 */
#include "foundation/files/LFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileLock.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// A tree holding files, a nested folder and links that lead out of it.
struct TreeWithLinks {
    // Members are initialised in the order they are declared, so this one has to stay first: the
    // two paths below are built from it.
    ScopedTempDir root;
    std::string tree = root / "tree";
    std::string outside = root / "outside";

    TreeWithLinks() {
        mkdir(outside.c_str(), 0755);
        WriteFile(outside + "/precious.txt", "keep me");
        mkdir(tree.c_str(), 0755);
        mkdir((tree + "/sub").c_str(), 0755);
        WriteFile(tree + "/a.txt", "a");
        WriteFile(tree + "/sub/b.txt", "b");
        symlink(outside.c_str(), (tree + "/link-to-folder").c_str());
        symlink((outside + "/precious.txt").c_str(), (tree + "/sub/link-to-file").c_str());
    }
};

}  // namespace

TEST(Folders, ExistenceTests) {
    ScopedTempDir dir;
    WriteFile(dir / "file", "x");
    mkdir((dir / "folder").c_str(), 0755);
    symlink((dir / "missing").c_str(), (dir / "dangling").c_str());
    symlink((dir / "folder").c_str(), (dir / "folder-link").c_str());
    // The two questions treat links differently. The dangling link counts as existing for
    // LFileExists, which is also true for folders, while LFolderExists looks at what a link leads
    // to: false for "dangling", true for "folder-link".
    const struct {
        std::string path;
        bool file;
        bool folder;
    } cases[] = {
        {dir / "file", true, false},
        {dir / "folder", true, true},
        {dir / "dangling", true, false},
        {dir / "folder-link", true, true},
        {dir / "missing", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LFileExists(c.path.c_str()), c.file) << c.path;
        EXPECT_EQ(LFolderExists(c.path.c_str()), c.folder) << c.path;
    }
}

TEST(Folders, CreateFolderRecursive) {
    ScopedTempDir dir;
    // The rows run in order and depend on each other. The second gets false only because the first
    // has already made a/b/c, so false can also mean that the folder was there before.
    const struct {
        std::string path;
        bool made;
        std::string check;
    } cases[] = {
        {dir / "a/b/c", true, dir / "a/b/c"},
        {dir / "a/b/c", false, dir / "a/b/c"},  // exists already
        {dir / "d/e/", true, dir / "d/e"},      // trailing separator
        {dir / "file/x", false, ""},            // a parent is a file
        {"", false, ""},
    };
    WriteFile(dir / "file", "x");
    for (const auto& c : cases) {
        EXPECT_EQ(LCreateFolderRecursive(c.path.c_str()), c.made) << c.path;
        // An empty check marks a row that leaves no folder to look for.
        if (!c.check.empty()) {
            EXPECT_TRUE(IsFolder(c.check)) << c.check;
        }
    }
    // The refused "file/x" must not have replaced or emptied the file that stood in its way.
    EXPECT_EQ(ReadFile(dir / "file"), "x");
}

TEST(Folders, CreatedFoldersFollowTheUmaskOrTheGivenPrivateMode) {
    ScopedTempDir dir;
    // With this mask the default mode gives 0777 & ~027 = 0750, while an explicit 0700 has no bits
    // the mask could take away. Both levels of each path are checked, because the mode has to
    // reach the parents made on the way too.
    mode_t old = umask(027);
    EXPECT_EQ(LProcessUmask(), 027u);
    EXPECT_TRUE(LCreateFolderRecursive((dir / "open/inner").c_str()));
    EXPECT_TRUE(LCreateFolderRecursive((dir / "private/inner").c_str(), 0700));
    // Restored before the checks, as the mask would otherwise apply to whatever later tests
    // create.
    umask(old);
    EXPECT_EQ(ModeOf(dir / "open"), 0750u);
    EXPECT_EQ(ModeOf(dir / "open/inner"), 0750u);
    EXPECT_EQ(ModeOf(dir / "private"), 0700u);
    EXPECT_EQ(ModeOf(dir / "private/inner"), 0700u);
}

TEST(Folders, DeleteTreeNeverFollowsLinks) {
    for (bool force : {false, true}) {
        // Built anew on each pass, because the deletion uses the tree up.
        TreeWithLinks fixture;
        bool deleted = force ? LDeleteFolderTreeForce(fixture.tree.c_str()) : LDeleteFolderTree(fixture.tree.c_str());
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(PathExists(fixture.tree));
        EXPECT_EQ(ReadFile(fixture.outside + "/precious.txt"), "keep me");
    }
}

TEST(Folders, DeleteTreeRefusesFilesAndLinks) {
    TreeWithLinks fixture;
    // Here the path handed in is itself a link. That is refused, unlike a link found inside a
    // tree, which is removed as an entry.
    std::string link = fixture.root / "link";
    symlink(fixture.tree.c_str(), link.c_str());
    EXPECT_FALSE(LDeleteFolderTree(link.c_str()));
    EXPECT_FALSE(LDeleteFolderTree((fixture.tree + "/a.txt").c_str()));
    EXPECT_FALSE(LDeleteFolderTree(""));
    EXPECT_FALSE(LDeleteFolderTree((fixture.root / "missing").c_str()));
    EXPECT_EQ(ReadFile(fixture.tree + "/a.txt"), "a");
    EXPECT_EQ(ReadFile(fixture.tree + "/sub/b.txt"), "b");
}

// Makes a chain of `depth` folders named "d" below the folder (deeper than any
// path the system accepts), with a file at the bottom; answers false when a
// step fails.
bool MakeDeepChain(const std::string& folder, int depth) {
    // Each step works relative to the folder opened before it, so the system only ever sees the
    // one-letter name and no path grows with the depth. The parent is closed as soon as its child
    // is open, which keeps the number of open descriptors independent of the depth.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; fd >= 0 && i < depth; ++i) {
        if (mkdirat(fd, "d", 0755) != 0) break;
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    if (fd < 0) return false;
    const int file = openat(fd, "leaf.txt", O_WRONLY | O_CREAT, 0644);
    close(fd);
    if (file < 0) return false;
    close(file);
    return true;
}

TEST(Folders, DeleteTreeOfAnyDepth) {
    ScopedTempDir dir;
    // Beyond a 260-byte path, PATH_MAX and any fixed recursion depth.
    for (int depth : {8, 3000}) {
        // Both passes use the same path, so the mkdir of the second succeeds only if the first
        // tree is really gone. At 3000 levels the "/d" parts alone take 6000 bytes.
        const std::string path = dir / "deep";
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        ASSERT_TRUE(MakeDeepChain(path, depth));
        WriteFile(path + "/top.txt", "x");
        EXPECT_TRUE(LDeleteFolderTreeForce(path.c_str())) << depth;
        EXPECT_FALSE(PathExists(path)) << depth;
    }
}

TEST(Folders, DeleteEntryBelowPrunesTheFoldersItLeavesEmpty) {
    ScopedTempDir dir;
    TreeWithLinks fixture;
    const std::string root = dir / "root";
    MakeFolders(root + "/a/b/c");
    // This second branch keeps "a" from becoming empty, which gives the pruning a place to stop.
    MakeFolders(root + "/a/keep");
    WriteFile(root + "/a/b/c/f.txt", "f");
    ASSERT_TRUE(MakeDeepChain(root, 3000));
    symlink(fixture.outside.c_str(), (root + "/out").c_str());
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // The relative path comes to 3000 * 2 + 8 = 6008 bytes, more than the 4096 of PATH_MAX on
    // Linux, so it cannot be passed to the system in one piece.
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "d/";
    deep += "leaf.txt";
    // Removing f.txt empties c, and removing c empties b; both go, and "a" stays because it still
    // holds "keep".
    EXPECT_TRUE(LDeleteEntryBelow(fd, "a/b/c/f.txt", true));
    EXPECT_TRUE(LDeleteEntryBelow(fd, deep, true));
    // A link on the way is never followed; ".." is refused.
    EXPECT_TRUE(LDeleteEntryBelow(fd, "out/precious.txt", true));
    EXPECT_FALSE(LDeleteEntryBelow(fd, "a/../x", true));
    // A folder goes with everything in it; without pruning its parent stays.
    WriteFile(root + "/a/keep/k.txt", "k");
    EXPECT_TRUE(LDeleteEntryBelow(fd, "a/keep", false));
    close(fd);
    // The whole "d" chain has been pruned, but the root itself stays. The link "out" is still
    // there, although the call that led through it answered true: nothing was deleted, and that
    // does not count as a failure. "a" is now empty and remains because the last call did not
    // prune.
    EXPECT_EQ(FolderEntries(root), (std::set<std::string>{"a", "out"}));
    EXPECT_TRUE(FolderEntries(root + "/a").empty());
    EXPECT_EQ(ReadFile(fixture.outside + "/precious.txt"), "keep me");
}

TEST(Folders, ForcedDeleteOpensReadOnlyFolders) {
    ScopedTempDir dir;
    std::string tree = dir / "tree";
    mkdir(tree.c_str(), 0755);
    mkdir((tree + "/locked").c_str(), 0755);
    WriteFile(tree + "/locked/f", "x");
    // Removing an entry needs write permission on the folder that holds it, so f is now protected
    // by the mode of "locked" and not by its own.
    chmod((tree + "/locked").c_str(), 0555);
    // Root is not bound by permission bits, so the refusal can only be seen as another user.
    if (geteuid() != 0) {
        EXPECT_FALSE(LDeleteFolderTree(tree.c_str()));
        EXPECT_TRUE(PathExists(tree + "/locked/f"));
    }
    EXPECT_TRUE(LDeleteFolderTreeForce(tree.c_str()));
    EXPECT_FALSE(PathExists(tree));
}

TEST(Folders, DeleteFolderFilesKeepsSubfoldersAndLinkTargets) {
    TreeWithLinks fixture;
    EXPECT_FALSE(LDeleteFolderFiles(fixture.tree.c_str()));  // "sub" stays, so the folder does
    EXPECT_FALSE(PathExists(fixture.tree + "/a.txt"));
    // A link to a folder is removed like a file; only real subfolders are kept.
    EXPECT_FALSE(PathExists(fixture.tree + "/link-to-folder"));
    EXPECT_EQ(ReadFile(fixture.tree + "/sub/b.txt"), "b");
    EXPECT_EQ(ReadFile(fixture.outside + "/precious.txt"), "keep me");

    // Without a subfolder the folder itself goes as well, and only then is the answer true.
    ScopedTempDir flat;
    WriteFile(flat / "f1", "1");
    WriteFile(flat / "f2", "2");
    EXPECT_TRUE(LDeleteFolderFiles(flat.path().c_str()));
    EXPECT_FALSE(PathExists(flat.path()));
}

TEST(Folders, ChmodRecursiveLeavesLinkTargetsAlone) {
    TreeWithLinks fixture;
    // The starting modes all differ from the 0755 expected below, so a change made through
    // sub/link-to-file would show on this file.
    chmod((fixture.outside + "/precious.txt").c_str(), 0600);
    chmod((fixture.tree + "/a.txt").c_str(), 0600);
    chmod((fixture.tree + "/sub").c_str(), 0700);
    // The mask decides the result: 0777 & ~022 = 0755, given to files and folders alike.
    mode_t old = umask(022);
    EXPECT_TRUE(LChmodRecursive(fixture.tree.c_str()));
    umask(old);
    EXPECT_EQ(ModeOf(fixture.tree + "/a.txt"), 0755u);
    EXPECT_EQ(ModeOf(fixture.tree + "/sub"), 0755u);
    EXPECT_EQ(ModeOf(fixture.tree + "/sub/b.txt"), 0755u);
    EXPECT_EQ(ModeOf(fixture.outside + "/precious.txt"), 0600u);
}

TEST(Folders, FreeDiskSpace) {
    ScopedTempDir dir;
    std::uint64_t here = LGetFreeDiskSpace(dir.path().c_str());
    EXPECT_GT(here, 0u);
    // A path that does not exist yet is measured on the volume it would be made on.
    EXPECT_GT(LGetFreeDiskSpace((dir / "not/yet/made").c_str()), 0u);
    EXPECT_GT(LGetFreeDiskSpace("/"), 0u);
}

TEST(Folders, WritabilityProbeLeavesNothingBehind) {
    ScopedTempDir dir;
    // A user file with the name a fixed probe name could have stays untouched.
    WriteFile(dir / "1a2b__wt", "user data");
    EXPECT_TRUE(LDirectoryIsWritable(dir.path().c_str()));
    EXPECT_EQ(ReadFile(dir / "1a2b__wt"), "user data");
    // Once the user file is gone, rmdir doubles as the check for leftovers, since it succeeds only
    // on an empty folder.
    EXPECT_EQ(unlink((dir / "1a2b__wt").c_str()), 0);
    EXPECT_EQ(rmdir(dir.path().c_str()), 0) << "the probe file was left behind";
    // Made again because the cases below need the folder.
    mkdir(dir.path().c_str(), 0700);

    EXPECT_FALSE(LDirectoryIsWritable((dir / "missing").c_str()));
    if (geteuid() != 0) {
        std::string readOnly = dir / "ro";
        mkdir(readOnly.c_str(), 0555);
        EXPECT_FALSE(LDirectoryIsWritable(readOnly.c_str()));
    }
}
