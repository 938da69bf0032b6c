// Cutting a zip into a set again after its password changed: the new set
// takes the part size the old one had, the old set's parts that the new one
// does not use go, and a failure leaves the old set as it was.
#include "app/headless/tasks/LSplitZipTask.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {
namespace {

std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random() & 0xFF);
    return data;
}

TEST(SplitZipTask, ASetIsReplacedWithThePartSizeItHad) {
    ScopedTempDir dir;
    MakeFolders(dir / "src");
    ASSERT_TRUE(WriteFile(dir / "src/big.bin", Noise(200000, 1)));
    ASSERT_TRUE(WriteFile(dir / "src/small.bin", Noise(100000, 2)));
    ASSERT_EQ(RunTool({"zip", "-q", "-0", "-s", "64k", dir / "set.zip", "big.bin"}, dir / "src").exitCode, 0);
    ASSERT_TRUE(PathExists(dir / "set.z03"));
    EXPECT_EQ(LSplitPartSizeOf((dir / "set.zip").c_str()), 65536u);
    EXPECT_EQ(LSplitPartSizeOf((dir / "src/big.bin").c_str()), 0u);

    // A single file that is not a zip: the old set stays as it was.
    ASSERT_TRUE(WriteFile(dir / "junk.zip", "not a zip"));
    std::map<std::string, std::string> before;
    for (const char* name : {"set.z01", "set.z02", "set.z03", "set.zip"}) before[name] = ReadFile(dir / name);
    LHeadlessProgress progress;
    LShortString error;
    EXPECT_EQ(LReplaceSplitSet(progress, (dir / "junk.zip").c_str(), (dir / "set.zip").c_str(), 65536, error),
              LTaskResult::Failed);
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFile(dir / name), bytes) << name;

    // The smaller, encrypted archive takes the set's name in two parts.
    ASSERT_EQ(RunTool({"zip", "-q", "-0", "-P", "pw", dir / "single.zip", "small.bin"}, dir / "src").exitCode, 0);
    ASSERT_EQ(LReplaceSplitSet(progress, (dir / "single.zip").c_str(), (dir / "set.zip").c_str(), 65536, error),
              LTaskResult::Done)
        << error.c_str();
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::set<std::string>{"junk.zip", "set.z01", "set.zip", "single.zip", "src"}));
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", "-ppw", dir / "set.zip"}).exitCode, 0);
    ASSERT_EQ(RunTool({"7zz", "x", "-bso0", "-bsp0", "-ppw", "-o" + (dir / "out"), dir / "set.zip"}).exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "out/small.bin"), ReadFile(dir / "src/small.bin"));
}

// Files of the new set's names are the user's until the caller says to
// replace them: without, nothing is written and the text names the first;
// with, the set on disk is exactly the new one.
TEST(SplitZipTask, ExistingSetFilesStayUnlessReplaced) {
    const struct {
        const char* label;
        std::vector<std::string> existing;
        const char* named;
    } cases[] = {
        {".z01 only", {"set.z01"}, "set.z01"},
        {".zip only", {"set.zip"}, "set.zip"},
        {"older three-part set", {"set.z01", "set.z02", "set.z03", "set.zip"}, "set.zip"},
        {"a part far beyond", {"set.z17"}, "set.z17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedTempDir dir;
        MakeFolders(dir / "src");
        ASSERT_TRUE(WriteFile(dir / "src/big.bin", Noise(100000, 4)));
        ASSERT_EQ(RunTool({"zip", "-q", "-0", dir / "a.zip", "big.bin"}, dir / "src").exitCode, 0);
        for (const std::string& name : c.existing) ASSERT_TRUE(WriteFile(dir / name, "user data " + name));
        LSplitZipRecord record;
        record.sourcePath.Set((dir / "a.zip").c_str());
        record.targetPath.Set((dir / "set.zip").c_str());
        record.splitSize = 65536;
        LHeadlessProgress progress;
        EXPECT_EQ(LSplitZipWorker(progress, &record), LTaskResult::Failed);
        EXPECT_EQ(std::string(record.errorText.c_str()), "\"" + (dir / c.named) + "\" already exists.");
        for (const std::string& name : c.existing) EXPECT_EQ(ReadFile(dir / name), "user data " + name);
        EXPECT_EQ(FolderEntries(dir.path()).size(), c.existing.size() + 2);

        record.replace = true;
        ASSERT_EQ(LSplitZipWorker(progress, &record), LTaskResult::Done) << record.errorText.c_str();
        EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"a.zip", "set.z01", "set.zip", "src"}));
        EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", dir / "set.zip"}).exitCode, 0);
    }
}

// The split task as the dialog and the command words run it.
TEST(SplitZipTask, RunsUnderItsTitle) {
    ScopedTempDir dir;
    MakeFolders(dir / "src");
    ASSERT_TRUE(WriteFile(dir / "src/big.bin", Noise(150000, 3)));
    ASSERT_EQ(RunTool({"zip", "-q", "-0", dir / "a.zip", "big.bin"}, dir / "src").exitCode, 0);
    ProgressTaskRecorder tasks;
    LSplitZipRecord record;
    record.sourcePath.Set((dir / "a.zip").c_str());
    record.targetPath.Set((dir / "out.zip").c_str());
    record.targetFileName.Set("out.zip");
    record.splitSize = 65536;
    ASSERT_EQ(RunSplitZipTask(nullptr, record), LTaskResult::Done) << record.errorText.c_str();
    EXPECT_EQ(tasks.titles, std::vector<std::string>{"Splitting Zip Archive..."});
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", dir / "out.zip"}).exitCode, 0);
    record.splitSize = 65535;
    record.replace = true;
    EXPECT_EQ(RunSplitZipTask(nullptr, record), LTaskResult::Failed);
    EXPECT_STREQ(record.errorText.c_str(), "The part size must be between 64 KB and 4 GB.");
}

}  // namespace
}  // namespace tessary::test
