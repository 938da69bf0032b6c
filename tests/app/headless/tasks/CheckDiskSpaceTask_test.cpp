// The free-space check before an add: what it counts, when the sources count
// twice, a volume too small (a sparse file larger than any disk), and cancel.
#include "app/headless/tasks/CheckDiskSpaceTask.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "foundation/text/LStringList.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/TestEnvironment.h"

namespace tessary::test {
namespace {

// Each test gets its own tree. The sizes fill separate digits (1000, 200, 30), and the files that
// must not count are 5000 and 7000 bytes, so a wrong total shows which file slipped in or fell
// out.
class CheckDiskSpace : public ::testing::Test {
protected:
    void SetUp() override {
        MakeFolders(dir / "src/tree/deep");
        MakeFolders(dir / "src/Tool.app/Contents");
        MakeFolders(dir / "staging");
        ASSERT_TRUE(WriteFile(dir / "src/one.bin", std::string(1000, '1')));
        ASSERT_TRUE(WriteFile(dir / "src/tree/two.bin", std::string(200, '2')));
        ASSERT_TRUE(WriteFile(dir / "src/tree/deep/three.bin", std::string(30, '3')));
        ASSERT_TRUE(WriteFile(dir / "src/tree/.DS_Store", std::string(5000, 'x')));
        ASSERT_TRUE(WriteFile(dir / "src/Tool.app/Contents/big.bin", std::string(7000, 'a')));
        ASSERT_TRUE(WriteFile(dir / "target.zip", std::string(400, 'z')));
        // The link's text is relative to src/tree, where no one.bin exists, so the link dangles.
        // It can only count by its own size, not by the 1000 bytes of src/one.bin.
        ASSERT_EQ(symlink("one.bin", (dir / "src/tree/link").c_str()), 0);
        sources.Add((dir / "src/one.bin").c_str());
        sources.Add((dir / "src/tree").c_str());
        sources.Add((dir / "src/Tool.app").c_str());
        // This path is never created: a source that has gone must add nothing and must not fail
        // the check.
        sources.Add((dir / "src/missing.bin").c_str());
    }

    ScopedTempDir dir;
    LStringList sources{8};
};

TEST_F(CheckDiskSpace, CountsTheArchiveAndTheSourcesTwiceWhenStagedOnTheSameVolume) {
    // sizeof includes the closing null, so this is 7, the length of the text stored in the link,
    // which is its size on disk.
    const std::uint64_t link = sizeof("one.bin") - 1;
    const std::uint64_t counted = 1000 + 200 + 30 + link;  // no .DS_Store, no bundle, nothing missing
    const std::string other = OtherFileSystemFolder();
    struct Case {
        std::string target;
        std::string staging;
        std::uint64_t total;
        std::uint64_t needed;
    };
    // With counted = 1237, an existing 400-byte target gives a total of 1637 and a need of 2874. A
    // target not yet there gives 1237 and 2474, and without a staging folder both figures are
    // 1637.
    std::vector<Case> cases = {
        {dir / "target.zip", dir / "staging", 400 + counted, 400 + 2 * counted},
        {dir / "new.zip", dir / "staging", counted, 2 * counted},
        {dir / "target.zip", "", 400 + counted, 400 + counted},
    };
    // Staging on another volume takes nothing from the target's, so the sources count once. The
    // case is left out when the machine offers no second file system.
    if (!other.empty()) cases.push_back({dir / "target.zip", other, 400 + counted, 400 + counted});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " staged in " + c.staging);
        LHeadlessProgress progress;
        LDiskSpaceRequest request;
        request.sources = &sources;
        request.targetPath = c.target.c_str();
        request.temporaryFolder = c.staging.c_str();
        EXPECT_EQ(CheckDiskSpaceTask(progress, &request), LTaskResult::Done);
        EXPECT_EQ(request.total, c.total);
        EXPECT_EQ(request.needed, c.needed);
    }
}

TEST_F(CheckDiskSpace, AVolumeTooSmallAndACancel) {
    // 8 TiB that take no blocks: more than the volume holds.
    ASSERT_EQ(truncate((dir / "src/one.bin").c_str(), 8LL << 40), 0);
    LDiskSpaceRequest request;
    request.sources = &sources;
    const std::string target = dir / "target.zip";
    request.targetPath = target.c_str();
    LHeadlessProgress progress;
    EXPECT_EQ(CheckDiskSpaceTask(progress, &request), LTaskResult::Failed);
    EXPECT_GT(request.needed, FreeSpaceBeside(target.c_str()));

    LHeadlessProgress cancelled;
    cancelled.Cancel();
    // The request still holds the failed run's figures. The total below comes out right only if
    // the task starts its count over instead of adding to them.
    EXPECT_EQ(CheckDiskSpaceTask(cancelled, &request), LTaskResult::Cancelled);
    EXPECT_EQ(request.total, 400u + (8ULL << 40));  // the archive and the first source, counted before the poll
}

}  // namespace
}  // namespace tessary::test
