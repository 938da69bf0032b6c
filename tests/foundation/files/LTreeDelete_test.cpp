/*
 * Checks that trees are deleted by the age of what they hold, and that links are removed without
 * being followed. AgedTree lays out files with set ages, the tests run a contents pass, a
 * whole-tree pass or a cancelled one over it, and then look at what is left on disk. The last test
 * does the same with the program's real cache path inside the test home, next to another program's
 * folder.
 */
#include "foundation/files/LTreeDelete.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LStandardFolders.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

constexpr time_t kDay = 86400;

// Sets the times back from now, so no test has to wait. AT_SYMLINK_NOFOLLOW ages a link itself;
// without it the age would go to the link's target.
void Age(const std::string& path, time_t days) {
    time_t when = std::time(nullptr) - days * kDay;
    timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The age is set last, because writing the file sets its modification time to now.
void File(const std::string& path, time_t daysOld) {
    WriteFile(path, "x");
    Age(path, daysOld);
}

// A folder with old and young files, sub-folders and a link out of it.
struct AgedTree {
    // root has to stay the first member: members are initialised in the order of their
    // declaration, and the two paths below are built from it.
    ScopedTempDir root;
    std::string tree = root / "tree";
    std::string outside = root / "outside";

    AgedTree() {
        mkdir(outside.c_str(), 0755);
        // At 40 days this file is old enough to be deleted, so it would vanish if a pass followed
        // link-out.
        File(outside + "/old-but-not-ours", 40);
        mkdir(tree.c_str(), 0755);
        File(tree + "/yesterday", 1);
        File(tree + "/last-month", 31);
        mkdir((tree + "/all-old").c_str(), 0755);
        File(tree + "/all-old/a", 31);
        File(tree + "/all-old/b", 60);
        mkdir((tree + "/mixed").c_str(), 0755);
        File(tree + "/mixed/old", 31);
        File(tree + "/mixed/young", 2);
        symlink(outside.c_str(), (tree + "/link-out").c_str());
        Age(tree + "/link-out", 35);
    }
};

}  // namespace

TEST(TreeDelete, ContentsPassDeletesOnlyOldFiles) {
    AgedTree fixture;
    LHeadlessProgress progress;
    EXPECT_EQ(LDeleteTreeContentsWithProgress(&progress, fixture.tree.c_str(), kCacheCleanAgeSeconds),
              LTaskResult::Done);
    // Folders go when they become empty, not by their own age: all-old was made just now and still
    // goes, while mixed stays because of its young file. The top folder stays in a contents pass.
    const struct {
        std::string path;
        bool kept;
    } expected[] = {
        {fixture.tree, true},
        {fixture.tree + "/yesterday", true},
        {fixture.tree + "/last-month", false},
        {fixture.tree + "/all-old", false},
        {fixture.tree + "/mixed", true},
        {fixture.tree + "/mixed/old", false},
        {fixture.tree + "/mixed/young", true},
        {fixture.tree + "/link-out", false},
        {fixture.outside + "/old-but-not-ours", true},
    };
    for (const auto& e : expected) EXPECT_EQ(PathExists(e.path), e.kept) << e.path;

    EXPECT_EQ(progress.StatusHistory(0).front(), "Please wait...");
    // A sub-folder's heading shows as the detail line.
    auto details = progress.StatusHistory(1);
    ASSERT_FALSE(details.empty());
    EXPECT_EQ(details.front(), "Please wait...");
    EXPECT_DOUBLE_EQ(progress.Progress(), 1.0);
    for (double f : progress.ProgressHistory()) {
        EXPECT_GE(f, 0.0);
        EXPECT_LE(f, 1.0);
    }
}

TEST(TreeDelete, WholeTreeAndErrors) {
    AgedTree fixture;
    // The young files stay, so the top folder cannot be removed and the pass counts as failed,
    // even though old files may go.
    EXPECT_EQ(LDeleteTreeWithProgress(nullptr, fixture.tree.c_str(), kCacheCleanAgeSeconds), LTaskResult::Failed);
    EXPECT_TRUE(PathExists(fixture.tree + "/yesterday"));
    // With an age of 0 every file is old enough, so the whole tree goes.
    EXPECT_EQ(LDeleteTreeWithProgress(nullptr, fixture.tree.c_str(), 0), LTaskResult::Done);
    EXPECT_FALSE(PathExists(fixture.tree));
    EXPECT_TRUE(PathExists(fixture.outside + "/old-but-not-ours"));

    EXPECT_EQ(LDeleteTreeContentsWithProgress(nullptr, "", 0), LTaskResult::Failed);
    // The tree was deleted above, so this is the case of a missing folder; an existing but empty
    // one below is Done.
    EXPECT_EQ(LDeleteTreeContentsWithProgress(nullptr, fixture.tree.c_str(), 0), LTaskResult::Failed);
    ScopedTempDir empty;
    EXPECT_EQ(LDeleteTreeContentsWithProgress(nullptr, empty.path().c_str(), 0), LTaskResult::Done);
}

TEST(TreeDelete, CancelStopsTheWalk) {
    for (int polls : {1, 2}) {
        AgedTree fixture;
        LHeadlessProgress progress;
        progress.CancelAfterPolls(polls);
        EXPECT_EQ(LDeleteTreeWithProgress(&progress, fixture.tree.c_str(), 0), LTaskResult::Cancelled) << polls;
        // Some entries may already be gone after a cancel, but the top folder has to be there
        // still.
        EXPECT_TRUE(PathExists(fixture.tree)) << polls;
    }
}

TEST(TreeDelete, CacheCleaningStaysInsideTheProgramsOwnCacheFolder) {
    LShortString caches;
    ASSERT_TRUE(GetCachesFolder(caches));
    std::string ours = caches.text;
    std::string cacheHome = TestHome() + "/cache";
    // Ends the test before anything is aged or cleaned if the caches folder does not lie in the
    // test home.
    ASSERT_EQ(ours, cacheHome + "/tessary");
    mkdir((cacheHome + "/another-program").c_str(), 0700);
    File(cacheHome + "/another-program/old", 90);
    File(ours + "/old", 31);
    File(ours + "/recent", 3);
    mkdir((ours + "/run").c_str(), 0700);
    // At 90 days the lock is far older than the file that gets deleted, yet it has to stay:
    // cleaning must spare the run folder, whatever the age of its files.
    File(ours + "/run/instance.lock", 90);

    LHeadlessProgress progress;
    EXPECT_EQ(LCleanCachesFolder(&progress), LTaskResult::Done);
    EXPECT_FALSE(PathExists(ours + "/old"));
    EXPECT_TRUE(PathExists(ours + "/recent"));
    EXPECT_TRUE(PathExists(ours + "/run/instance.lock"));
    EXPECT_TRUE(PathExists(ours));
    EXPECT_EQ(ReadFile(cacheHome + "/another-program/old"), "x");
}
