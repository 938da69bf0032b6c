/*
 * Checks that LCollectFolderTree lists each folder after everything in it, so that a caller
 * working through the list front to back reaches a folder once its contents are dealt with. The
 * folder it starts from is not listed itself.
 */
#include "archive/LFolderTree.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

TEST(FolderTree, EntriesFollowTheirFoldersContents) {
    ScopedTempDir dir;
    for (const char* sub : {"/t", "/t/a", "/t/a/b", "/t/empty"}) ASSERT_EQ(mkdir((dir.path() + sub).c_str(), 0755), 0);
    for (const char* file : {"/t/z.txt", "/t/a/x.txt", "/t/a/b/y.txt"}) ASSERT_TRUE(WriteFile(dir.path() + file, "x"));
    // The link points to the folder that holds the tree, so following it would go round in
    // circles. It is listed as an entry and not entered.
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "t/loop").c_str()), 0);
    LStringList list;
    LHeadlessProgress progress;
    // The last argument is cut from the front of the paths, giving "t/a"; with nullptr, as below,
    // they stay whole.
    EXPECT_EQ(LCollectFolderTree(&progress, list, (dir / "t").c_str(), dir.path().c_str()), LTaskResult::Done);
    std::vector<std::string> got;
    for (std::uint64_t i = 0; i < list.count; ++i) got.push_back(list[i]);
    EXPECT_EQ(got, (std::vector<std::string>{"t/a/b/y.txt", "t/a/b", "t/a/x.txt", "t/a", "t/empty", "t/loop",
                                             "t/z.txt"}));
    EXPECT_DOUBLE_EQ(progress.Progress(), 1.0);

    LStringList full;
    EXPECT_EQ(LCollectFolderTree(nullptr, full, (dir / "t/a").c_str(), nullptr), LTaskResult::Done);
    ASSERT_EQ(full.count, 3u);
    EXPECT_EQ(std::string(full[0]), dir / "t/a/b/y.txt");
    EXPECT_EQ(LCollectFolderTree(nullptr, full, (dir / "missing").c_str(), nullptr), LTaskResult::Failed);
    LHeadlessProgress cancelled;
    cancelled.Cancel();
    EXPECT_EQ(LCollectFolderTree(&cancelled, full, (dir / "t").c_str(), nullptr), LTaskResult::Cancelled);
}
