#include "foundation/files/LReplacementFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileBasics.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

bool WriteText(LReplacementFile& file, const std::string& text) {
    return LWriteAll(file.Descriptor(), text.data(), text.size());
}

}  // namespace

TEST(ReplacementFile, TargetChangesOnlyAtCommitAndKeepsItsMode) {
    ScopedTempDir dir;
    const std::string target = dir / "doc.txt";
    ASSERT_TRUE(WriteFile(target, "old"));
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);

    {
        LReplacementFile discarded;
        ASSERT_TRUE(discarded.Create(target.c_str()));
        ASSERT_TRUE(WriteText(discarded, "never seen"));
        EXPECT_EQ(ModeOf(discarded.TemporaryPath()), 0600u) << "private while written";
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"doc.txt"}));

    LReplacementFile file;
    ASSERT_TRUE(file.Create(target.c_str()));
    ASSERT_TRUE(WriteText(file, "new"));
    EXPECT_EQ(ReadFile(target), "old");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"doc.txt"}));
    EXPECT_FALSE(file.Commit()) << "nothing left to commit";
}

TEST(ReplacementFile, KeptDescriptorIsTheCommittedTarget) {
    ScopedTempDir dir;
    const std::string target = dir / "settings.conf";
    LReplacementFile file;
    ASSERT_TRUE(file.Create(target.c_str()));
    file.SetMode(0604);
    ASSERT_TRUE(WriteText(file, "a=1\n"));
    int fd = file.CommitKeepingDescriptor();
    ASSERT_GE(fd, 0);
    struct stat held, named;
    ASSERT_EQ(fstat(fd, &held), 0);
    ASSERT_EQ(stat(target.c_str(), &named), 0);
    EXPECT_TRUE(LSameFile(held, named));
    EXPECT_EQ(named.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadFile(target), "a=1\n");
    close(fd);

    // A folder in the target's place cannot be replaced: the temporary file
    // goes and the folder stays.
    tessary::test::MakeFolders(dir / "busy/inside");
    LReplacementFile refused;
    ASSERT_TRUE(refused.Create((dir / "busy").c_str()));
    ASSERT_TRUE(WriteText(refused, "x"));
    EXPECT_EQ(refused.CommitKeepingDescriptor(), -1);
    EXPECT_EQ(refused.Descriptor(), -1);
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"busy", "settings.conf"}));
    EXPECT_EQ(FolderEntries(dir / "busy"), (std::set<std::string>{"inside"}));
}
