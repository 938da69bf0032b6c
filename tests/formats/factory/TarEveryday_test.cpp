// Tar archives made by tar itself, changed through the classes the factory
// gives for their names.

#include <gtest/gtest.h>

#include <string>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/factory/EngineTable.h"
#include "tests/formats/factory/EverydayArchiveSupport.h"

namespace {

using namespace tessary::test;

TEST(TarEveryday, DeletingANameThatIsNotThereLeavesTheArchiveByteIdentical) {
    ScopedTempDir temp;
    MakeTree(temp / "tree");
    const std::string path = temp / "t.tgz";
    ASSERT_EQ(RunTool({"tar", "czf", path, "."}, temp / "tree").exitCode, 0);
    const std::string before = ReadFile(path);
    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
    LHeadlessProgress progress;
    OneItem missing("docs", "nothere.txt");
    EXPECT_TRUE(archive->DeleteItems(&progress, path.c_str(), missing.head)) << archive->errorText.c_str();
    EXPECT_TRUE(ReadFile(path) == before);
}

TEST(TarEveryday, AddingToAMissingArchiveMakesIt) {
    for (const char* name : {"new.tgz", "new.tar.gz", "new.tar"}) {
        SCOPED_TRACE(name);
        ScopedTempDir temp;
        MakeTree(temp / "tree");
        const std::string path = temp / name;
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        ASSERT_NE(archive, nullptr);
        LHeadlessProgress progress;
        LArchiveItem item;
        ASSERT_TRUE(archive->AddFile(&progress, (temp / "tree/top.txt").c_str(), "", &item, 0))
            << archive->errorText.c_str();
        ToolRun listing = RunTool({"tar", "tf", path});
        EXPECT_EQ(listing.exitCode, 0) << listing.errorOutput;
        EXPECT_EQ(listing.output, "top.txt\n");
        const bool gzip = ReadFile(path).compare(0, 2, "\x1f\x8b") == 0;
        EXPECT_EQ(gzip, std::string(name) != "new.tar");
    }
}

}  // namespace
