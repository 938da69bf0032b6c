/*
 * Walks a small real folder tree and checks what the walker reports, in which order, and how a
 * walk ends. The policy sets order, filters and link handling; the callbacks receive the entries
 * and steer the walk by the step they return. A folder is reported before its contents and once
 * more after them. The outcome is a task result, so cancelling is told apart from failing.
 */
#include "foundation/files/LFolderWalker.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// t/ holds b.txt, .DS_Store, a/ (with x.txt and the archive being written),
// a link to a file, a link to a folder and a link back to t itself.
struct Tree {
    // Members are built in this order, and root needs dir to exist already. The folder goes away
    // with the Tree object.
    ScopedTempDir dir;
    std::string root = dir / "t";
    struct stat archive {};

    Tree() {
        MakeFolders(root + "/a/empty");
        WriteFile(root + "/b.txt", "b");
        WriteFile(root + "/.DS_Store", "d");
        WriteFile(root + "/a/x.txt", "x");
        WriteFile(root + "/a/out.zip", "z");
        // A relative target is resolved from the link's own folder, so this means t/b.txt.
        symlink("b.txt", (root + "/file-link").c_str());
        symlink("a", (root + "/folder-link").c_str());
        symlink(root.c_str(), (root + "/a/loop").c_str());
        // Taken once the file exists, since its identity on disk is what the walker compares. The
        // policy holds a pointer to this struct, so the Tree must outlive the walk.
        stat((root + "/a/out.zip").c_str(), &archive);
    }
};

// "name" for each entry, "name/" for a folder, "name/." after its contents.
std::vector<std::string> Events(LFolderWalker& walker, const std::string& root, LTaskResult* result = nullptr) {
    std::vector<std::string> events;
    // Both callbacks append to the one list, so it records how entries and folder ends interleave.
    walker.onEntry = [&](const LFolderWalkEntry& entry) {
        events.push_back(entry.relative + (entry.isFolder ? "/" : ""));
        return LFolderWalkStep::Continue;
    };
    walker.onFolderDone = [&](const LFolderWalkEntry& entry) {
        events.push_back(entry.relative + "/.");
        return LFolderWalkStep::Continue;
    };
    LTaskResult answer = walker.Walk(root.c_str());
    if (result) *result = answer;
    return events;
}

}  // namespace

TEST(FolderWalker, ThePolicyDecidesWhatIsReportedAndInWhichOrder) {
    Tree tree;
    LFolderWalkPolicy byName;
    // Folders are otherwise listed in whatever order the file system gives, and the exact lists
    // below could not be expected.
    byName.order = LFolderWalkOrder::ByName;
    LFolderWalker plain(byName);
    EXPECT_EQ(Events(plain, tree.root),
              (std::vector<std::string>{".DS_Store", "a/", "a/empty/", "a/empty/.", "a/loop", "a/out.zip", "a/x.txt",
                                        "a/.", "b.txt", "file-link", "folder-link"}));

    // Names to skip and the archive being written (also through a link to it).
    symlink("a/out.zip", (tree.root + "/archive-link").c_str());
    LFolderWalkPolicy filtered = byName;
    filtered.skipNames = {".DS_Store"};
    // Matches the file and not its name: both "a/out.zip" and "archive-link", which leads to it,
    // are missing from the result.
    filtered.exclude = &tree.archive;
    LFolderWalker skipping(filtered);
    EXPECT_EQ(Events(skipping, tree.root), (std::vector<std::string>{"a/", "a/empty/", "a/empty/.", "a/loop", "a/x.txt",
                                                                     "a/.", "b.txt", "file-link", "folder-link"}));

    // Following links descends into the linked folder, but never around the
    // loop back to the walked folder.
    LFolderWalkPolicy following = filtered;
    // Without this flag the links to folders were reported as plain entries, with no slash and no
    // closing event.
    following.followLinksToFolders = true;
    LFolderWalker linked(following);
    const std::vector<std::string> events = Events(linked, tree.root);
    EXPECT_NE(std::find(events.begin(), events.end(), "folder-link/x.txt"), events.end());
    // The loop is still reported as a folder, but none of its contents are, as the missing
    // "a/loop/b.txt" shows.
    EXPECT_NE(std::find(events.begin(), events.end(), "a/loop/"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "a/loop/b.txt"), events.end());

    // A folder whose contents are skipped is still closed.
    LFolderWalker skipContents(byName);
    std::vector<std::string> seen;
    // Skipping "a" leaves out everything below it, yet "a/." still follows. This walker uses the
    // unfiltered policy, so .DS_Store and archive-link are back.
    skipContents.onEntry = [&](const LFolderWalkEntry& entry) {
        seen.push_back(entry.relative);
        return entry.isFolder ? LFolderWalkStep::SkipContents : LFolderWalkStep::Continue;
    };
    skipContents.onFolderDone = [&](const LFolderWalkEntry& entry) {
        seen.push_back(entry.relative + "/.");
        return LFolderWalkStep::Continue;
    };
    EXPECT_EQ(skipContents.Walk(tree.root.c_str()), LTaskResult::Done);
    EXPECT_EQ(seen,
              (std::vector<std::string>{".DS_Store", "a", "a/.", "archive-link", "b.txt", "file-link", "folder-link"}));
}

TEST(FolderWalker, CancelLongPathsStopsAndBadFoldersEndTheWalk) {
    Tree tree;
    struct Case {
        const char* what;
        std::string folder;
        // Zero means no cancelling here, and for the path limit below it means no limit, as the
        // "done" case shows. The "path too long" case allows 5 bytes beyond the root;
        // "/.DS_Store", first by name, needs 10.
        int cancelAfterPolls;
        std::size_t maxPathBytes;
        bool stopAtX;
        LTaskResult result;
    } cases[] = {
        {"done", tree.root, 0, 0, false, LTaskResult::Done},
        {"cancelled before the first entry", tree.root, 1, 0, false, LTaskResult::Cancelled},
        {"cancelled inside a folder", tree.root, 3, 0, false, LTaskResult::Cancelled},
        {"path too long", tree.root, 0, tree.root.size() + 5, false, LTaskResult::Failed},
        {"stopped by the callback", tree.root, 0, 0, true, LTaskResult::Failed},
        {"missing folder", tree.dir / "missing", 0, 0, false, LTaskResult::Failed},
        {"a file", tree.root + "/b.txt", 0, 0, false, LTaskResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LHeadlessProgress progress;
        if (c.cancelAfterPolls > 0) progress.CancelAfterPolls(c.cancelAfterPolls);
        LFolderWalkPolicy policy;
        policy.order = LFolderWalkOrder::ByName;
        policy.progress = &progress;
        policy.reportProgress = true;
        policy.maxPathBytes = c.maxPathBytes;
        LFolderWalker walker(policy);
        walker.onEntry = [&](const LFolderWalkEntry& entry) {
            // Stop from a callback ends the walk as Failed, not Cancelled.
            return c.stopAtX && entry.name == "x.txt" ? LFolderWalkStep::Stop : LFolderWalkStep::Continue;
        };
        EXPECT_EQ(walker.Walk(c.folder.c_str()), c.result);
        // A walk that ended early need not have filled the bar, so the checks below apply to the
        // completed one.
        if (c.result != LTaskResult::Done) continue;
        // The bar only moves forward and ends full.
        const std::vector<double> history = progress.ProgressHistory();
        ASSERT_FALSE(history.empty());
        // Equal neighbours are allowed: the bar may stand still but not go back.
        for (std::size_t i = 1; i < history.size(); ++i) EXPECT_LE(history[i - 1], history[i]);
        EXPECT_DOUBLE_EQ(history.back(), 1.0);
    }
}
