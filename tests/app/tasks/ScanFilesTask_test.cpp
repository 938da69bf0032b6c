// The scan of chosen files and folders into the files they hold: what it
// lists and passes over, and cancel part-way.
#include "app/tasks/ScanFilesTask.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/LStringList.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/TestEnvironment.h"

namespace tessary::test {
namespace {

// Runs the scan over a small tree on disk and checks the list it fills: with a filter, without
// one, and cancelled part-way. The request carries both ends, the paths to read and the list to
// fill, so each run points it at the lists it needs. The tree also holds what a scan must pass
// over, such as .DS_Store, an empty folder, a missing path and a path that is too long.
std::vector<std::string> Listed(const LStringList& files) {
    std::vector<std::string> listed;
    for (std::uint64_t i = 0; i < files.count; ++i) listed.emplace_back(files[i]);
    return listed;
}

class ScanFiles : public ::testing::Test {
protected:
    void SetUp() override {
        MakeFolders(dir / "src/tree/deep");
        MakeFolders(dir / "src/tree/skipped/inner");
        MakeFolders(dir / "src/tree/empty");
        ASSERT_TRUE(WriteFile(dir / "src/one.txt", "1"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/a.txt", "a"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/deep/b.txt", "b"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/.DS_Store", "x"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/skipped/inner/c.txt", "c"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/refused.db", "d"));
        // One name that makes its path one longer than a scan takes, one
        // that makes it exactly as long.
        const std::size_t room = kScanFilesMaxPath - (dir / "src/tree/").size();
        // With a limit of 260 and a folder prefix of 60, room is 200: 200 letters make a path of
        // 260, which is taken, and 201 make 261, which is not.
        longest = dir / ("src/tree/" + std::string(room, 'L'));
        ASSERT_TRUE(WriteFile(longest, "l"));
        ASSERT_TRUE(WriteFile(dir / ("src/tree/" + std::string(room + 1, 'M')), "m"));
        paths.Add((dir / "src/one.txt").c_str());
        paths.Add((dir / "src/tree").c_str());
        paths.Add((dir / "src/missing.txt").c_str());
    }

    ScopedTempDir dir;
    std::string longest;
    LStringList paths{8};
};

TEST_F(ScanFiles, ListsEveryTakenFileBelowThePathsAndNoFolder) {
    LStringList files(8);
    LHeadlessProgress progress;
    LScanFilesRequest request;
    request.paths = &paths;
    request.files = &files;
    request.include = [](const char* path) {
        const std::size_t n = std::strlen(path);
        // The length test keeps path + n - 3 from pointing before the text. The strstr refuses the
        // folder and whatever lies below it.
        return !(n >= 3 && std::strcmp(path + n - 3, ".db") == 0) && std::strstr(path, "/skipped") == nullptr;
    };
    ASSERT_EQ(ScanFilesTask(progress, &request), LTaskResult::Done);
    EXPECT_EQ(progress.StatusText(0), "Scanning Files...");
    // The order counts too: the paths as given, and inside the tree 'L' before 'a', as in byte
    // order.
    EXPECT_EQ(Listed(files), (std::vector<std::string>{dir / "src/one.txt", longest, dir / "src/tree/a.txt",
                                                       dir / "src/tree/deep/b.txt"}));

    // Without a filter the refused file and folder are listed too.
    LStringList all(8);
    request.files = &all;
    request.include = nullptr;
    ASSERT_EQ(ScanFilesTask(progress, &request), LTaskResult::Done);
    // The four from before, plus refused.db and skipped/inner/c.txt.
    EXPECT_EQ(all.count, 6u) << ::testing::PrintToString(Listed(all));
}

TEST_F(ScanFiles, CancelEndsTheScan) {
    LStringList files(8);
    LHeadlessProgress progress;
    progress.CancelAfterPolls(3);
    LScanFilesRequest request;
    request.paths = &paths;
    request.files = &files;
    EXPECT_EQ(ScanFilesTask(progress, &request), LTaskResult::Cancelled);
    // A full scan without a filter lists 6, so fewer shows that it stopped early.
    EXPECT_LT(files.count, 6u);
}

}  // namespace
}  // namespace tessary::test
