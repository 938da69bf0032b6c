/*
 * Checks that a file is replaced in one step, with its old content readable until the commit. One
 * way goes through LReplacementFile: Create, write to its descriptor, then Commit or
 * CommitKeepingDescriptor. The other hands a finished file to LCommitStagedFile, which can also
 * compare the target with a state seen earlier. The folder listings after a commit or a refusal
 * show whether a temporary file was left behind.
 */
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

// Writes through the open descriptor, so the text goes to the temporary file and the target stays
// as it is until a commit.
bool WriteText(LReplacementFile& file, const std::string& text) {
    return LWriteAll(file.Descriptor(), text.data(), text.size());
}

}  // namespace

TEST(ReplacementFile, TargetChangesOnlyAtCommitAndKeepsItsMode) {
    ScopedTempDir dir;
    const std::string target = dir / "doc.txt";
    ASSERT_TRUE(WriteFile(target, "old"));
    // 0640 differs from the 0600 of the temporary file, so the mode check after the commit can
    // only pass when the mode was taken over from the target.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);

    {
        // This scope ends without a commit, so the destructor has to remove the temporary file and
        // leave doc.txt alone.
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
    // No target exists yet whose mode could be taken over, so the 0604 found below comes from this
    // call.
    file.SetMode(0604);
    ASSERT_TRUE(WriteText(file, "a=1\n"));
    // The returned descriptor now belongs to the caller, who has to close it.
    int fd = file.CommitKeepingDescriptor();
    ASSERT_GE(fd, 0);
    struct stat held, named;
    ASSERT_EQ(fstat(fd, &held), 0);
    ASSERT_EQ(stat(target.c_str(), &named), 0);
    // The descriptor and the name have to lead to the same file; a copy placed under the target's
    // name would fail here.
    EXPECT_TRUE(LSameFile(held, named));
    EXPECT_EQ(named.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadFile(target), "a=1\n");
    close(fd);

    // A folder in the target's place cannot be replaced: the temporary file
    // goes and the folder stays.
    tessary::test::MakeFolders(dir / "busy/inside");
    LReplacementFile refused;
    // Create succeeds although the target is a folder; the refusal comes only with the commit.
    ASSERT_TRUE(refused.Create((dir / "busy").c_str()));
    ASSERT_TRUE(WriteText(refused, "x"));
    EXPECT_EQ(refused.CommitKeepingDescriptor(), -1);
    // A refused commit also gives up the descriptor, so the object holds no open file afterwards.
    EXPECT_EQ(refused.Descriptor(), -1);
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"busy", "settings.conf"}));
    EXPECT_EQ(FolderEntries(dir / "busy"), (std::set<std::string>{"inside"}));
}

TEST(ReplacementFile, AStagedFileTakesTheTargetsPlaceWithItsMode) {
    ScopedTempDir dir;
    const std::string target = dir / "archive.zip";
    const std::string staged = dir / "staged.zip";
    ASSERT_TRUE(WriteFile(target, "old"));
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(stat(target.c_str(), &before), 0);

    // The target changed since the state the caller saw: nothing moves.
    ASSERT_TRUE(WriteFile(staged, "new"));
    struct stat stale = before;
    // The target holds 3 bytes and the stale state claims 4, which is enough to count as a change
    // without touching the target itself.
    stale.st_size += 1;
    EXPECT_EQ(LCommitStagedFile(staged.c_str(), target.c_str(), &stale), LStagedCommit::TargetChanged);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(ReadFile(staged), "new");

    // The staged file gets a mode other than the target's 0640, so the check below tells which of
    // the two was kept.
    ASSERT_EQ(chmod(staged.c_str(), 0600), 0);
    EXPECT_EQ(LCommitStagedFile(staged.c_str(), target.c_str(), &before), LStagedCommit::Done);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u) << "the replaced target's mode";
    EXPECT_FALSE(PathExists(staged));

    // A new target keeps the staged file's mode; a link moves as a link.
    ASSERT_TRUE(WriteFile(staged, "fresh"));
    ASSERT_EQ(chmod(staged.c_str(), 0604), 0);
    EXPECT_EQ(LCommitStagedFile(staged.c_str(), (dir / "fresh.zip").c_str()), LStagedCommit::Done);
    EXPECT_EQ(ModeOf(dir / "fresh.zip"), 0604u);
    ASSERT_EQ(symlink("archive.zip", (dir / "link.tmp").c_str()), 0);
    EXPECT_EQ(LCommitStagedFile((dir / "link.tmp").c_str(), (dir / "fresh.zip").c_str()), LStagedCommit::Done);
    char text[32] = {};
    // 11 is the length of "archive.zip". On a regular file readlink returns -1, so this also shows
    // that the link itself was moved and not the file it names.
    EXPECT_EQ(readlink((dir / "fresh.zip").c_str(), text, sizeof text - 1), 11);
    EXPECT_EQ(ModeOf(target), 0640u) << "the link's target is untouched";

    // A folder in the target's place is never replaced; the staged file stays.
    MakeFolders(dir / "busy/inside");
    ASSERT_TRUE(WriteFile(staged, "x"));
    EXPECT_EQ(LCommitStagedFile(staged.c_str(), (dir / "busy").c_str()), LStagedCommit::Failed);
    EXPECT_EQ(ReadFile(staged), "x");
    EXPECT_EQ(LCommitStagedFile((dir / "missing").c_str(), target.c_str()), LStagedCommit::Failed);
}

TEST(ReplacementFile, AStagedFileOnAnotherFileSystemIsCopiedIntoPlace) {
    ScopedTempDir dir;
    // A rename cannot cross file systems, so this case needs a second one. Without it the test
    // fails here and is not skipped.
    ASSERT_NE(OtherFileSystemFolder(), "") << "the test needs /dev/shm on another file system";
    ScopedTempDir other(OtherFileSystemFolder());
    const std::string staged = other / "backup.zip";
    ASSERT_TRUE(WriteFile(staged, "backup"));
    const std::string target = dir / "archive.zip";
    ASSERT_TRUE(WriteFile(target, "damaged"));
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    EXPECT_EQ(LCommitStagedFile(staged.c_str(), target.c_str()), LStagedCommit::Done);
    EXPECT_EQ(ReadFile(target), "backup");
    EXPECT_EQ(ModeOf(target), 0644u);
    EXPECT_FALSE(PathExists(staged));
    // Copying must leave nothing beside the target, just as a plain rename would.
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"archive.zip"}));
}
