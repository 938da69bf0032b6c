/*
 * Exercises the part of an archive object that does not depend on the archive format, through a
 * subclass whose own operations do no work. Construction creates a private folder under the caches
 * folder, SetArchivePath derives a working folder path inside it, and PrepareWorkingFolder creates
 * that folder; tests that put files there follow this order. Destruction removes the private
 * folder again. The tests use real files, folders and links, and check what is left on disk as
 * well as the returned values.
 */
#include "archive/LArchiveBase.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "foundation/files/LStandardFolders.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

using tessary::test::IsFolder;
using tessary::test::OtherFileSystemFolder;
using tessary::test::PathExists;
using tessary::test::ReadFile;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

namespace {

// The smallest concrete archive: every class-specific operation fails.
class PlainArchive : public LArchiveBase {
public:
    // The overrides ignore their arguments and leave the disk alone, so what the tests observe
    // comes from the base class.
    LArchiveResult ExtractFiles(const char*, const char*, const LStringList*, const LExtractOptions&) override {
        return LArchiveResult::Failed;
    }
    LArchiveResult ExtractAll(const char*, const char*, const LExtractOptions&) override {
        return LArchiveResult::Failed;
    }
    bool HasZipCapabilityA() override { return false; }
    LArchiveResult ReadContents(const char*, void*) override { return LArchiveResult::Failed; }
    bool AddFile(LWaitable*, const char*, const char*, LArchiveItem*, int) override { return false; }
    bool AddFileToFolder(const char*, LWaitable*) override { return false; }
    bool AddFolderWithZipTool(const char*, LArchiveItem*) override { return false; }
    bool HasZipCapabilityB() override { return false; }
    bool MoveItems(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override { return false; }
    bool RenameItem(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override { return false; }
    bool DeleteItems(LWaitable*, const char*, LArchiveItem*) override { return false; }
    bool DeleteFolder(LWaitable*, const char*, LArchiveItem*) override { return false; }
    int OpenItem(LArchiveItem*, void*) override { return 1; }
    bool CleanUpOpenedItem(const char*) override { return false; }
    bool TestPassword(const char*, void*) override { return false; }
    void RevertChanges(LWaitable*, const char*, const char*, LArchiveItem*) override {}
};

std::string CachesFolder() {
    LShortString caches;
    GetCachesFolder(caches);
    return caches.c_str();
}

}  // namespace

// The two enums use the same numbers for different outcomes: 1 means Cancelled for a task but Done
// for an archive, so a plain cast would report a cancelled task as finished. Task values outside
// the enum, such as -1 and 7, become Failed.
TEST(ArchiveBase, ResultCodesFromTaskCodes) {
    const struct {
        LTaskResult task;
        LArchiveResult archive;
    } cases[] = {{LTaskResult::Done, LArchiveResult::Done},
                 {LTaskResult::Cancelled, LArchiveResult::Cancelled},
                 {LTaskResult::Failed, LArchiveResult::Failed},
                 {static_cast<LTaskResult>(-1), LArchiveResult::Failed},
                 {static_cast<LTaskResult>(7), LArchiveResult::Failed}};
    for (const auto& c : cases) EXPECT_EQ(LArchiveResultFromTask(c.task), c.archive) << static_cast<int>(c.task);
    // Neither convention passes for the other, or for a bare number.
    static_assert(!std::is_convertible_v<LTaskResult, LArchiveResult> &&
                  !std::is_convertible_v<LArchiveResult, LTaskResult>);
    static_assert(!std::is_convertible_v<int, LArchiveResult> && !std::is_convertible_v<LArchiveResult, int>);
    // The numbers the two conventions report.
    static_assert(static_cast<int>(LArchiveResult::Done) == 1 && static_cast<int>(LArchiveResult::Failed) == 2 &&
                  static_cast<int>(LArchiveResult::Cancelled) == 3);
    static_assert(static_cast<int>(LTaskResult::Done) == 0 && static_cast<int>(LTaskResult::Cancelled) == 1 &&
                  static_cast<int>(LTaskResult::Failed) == 2);
}

TEST(ArchiveBase, ConstructionAndDefaults) {
    const LExtractOptions options;
    EXPECT_EQ(options.overwriteMode, kExtractOverwriteAll);
    EXPECT_EQ(options.throughTemporaryFolder, 0);

    PlainArchive archive;
    // The level is kept as the character '6', not the number 6, so comparing or computing with it
    // needs the character form.
    EXPECT_EQ(archive.GetCompressionLevel(), '6');
    EXPECT_EQ(archive.compressionLevel, '6');
    EXPECT_TRUE(archive.commandsEnabled);
    EXPECT_EQ(archive.GetClassName(), nullptr);
    EXPECT_EQ(archive.items, nullptr);
    EXPECT_EQ(archive.volumeNames.count, 0u);
    EXPECT_EQ(archive.volumeNames.capacity, 255u);

    const std::string temporary = archive.temporaryFolder.c_str();
    // rfind with start position 0 can only match at the very beginning, so this is a prefix test:
    // the folder sits directly in the caches folder and its name begins with 0.
    ASSERT_EQ(temporary.rfind(CachesFolder() + "/0", 0), 0u) << temporary;
    struct stat info {};
    ASSERT_EQ(stat(temporary.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions, which must give access to the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Both objects are alive here, so a shared folder would let one destructor remove files the
    // other still uses.
    PlainArchive second;
    EXPECT_STRNE(second.temporaryFolder, archive.temporaryFolder);
}

// The temporary folder goes with the object, and a link inside it (say one an
// archive placed in the working folder) is removed as a link: what it points
// to stays.
TEST(ArchiveBase, DestructionRemovesOnlyItsOwnFolder) {
    ScopedTempDir outside;
    ASSERT_TRUE(WriteFile(outside / "keep.txt", "keep"));
    std::string temporary;
    {
        // The inner scope makes the destructor run before the checks; the folder's path is copied
        // out first because the member dies with the object.
        PlainArchive archive;
        temporary = archive.temporaryFolder.c_str();
        ASSERT_TRUE(archive.SetArchivePath("/x/a.zip"));
        ASSERT_TRUE(archive.PrepareWorkingFolder());
        ASSERT_EQ(symlink(outside.path().c_str(), (std::string(archive.workingFolder.c_str()) + "/link").c_str()), 0);
        archive.items = new LArchiveItem();
        // Someone repointing the public member cannot make the destructor
        // delete another folder.
        archive.temporaryFolder = outside.path().c_str();
    }
    EXPECT_FALSE(PathExists(temporary));
    // Both the link and the repointed member lead to this folder, so the surviving file covers
    // both ways of reaching it.
    EXPECT_EQ(ReadFile(outside / "keep.txt"), "keep");
    // A folder never used goes as well, and only it: not an empty folder the
    // public member was pointed at.
    const std::string emptyOutside = outside / "empty";
    // The folder is empty on purpose: removing a single folder with rmdir fails when it has
    // contents but succeeds on an empty one, so only an empty one would reveal a wrong target.
    ASSERT_EQ(mkdir(emptyOutside.c_str(), 0700), 0);
    {
        PlainArchive unused;
        temporary = unused.temporaryFolder.c_str();
        ASSERT_TRUE(PathExists(temporary));
        unused.temporaryFolder = emptyOutside.c_str();
    }
    EXPECT_FALSE(PathExists(temporary));
    EXPECT_TRUE(PathExists(emptyOutside));
}

// None of these paths needs to exist, as they are only split as text. The last dot divides title
// from extension and the dot stays with the extension: a.tar.gz gives a.tar and .gz. Without a dot
// the extension is empty.
TEST(ArchiveBase, ArchivePathParts) {
    PlainArchive archive;
    const std::string temporary = archive.temporaryFolder.c_str();
    const struct {
        const char* path;
        const char* title;
        const char* extension;
    } cases[] = {
        {"/d/Photos.zip", "Photos", ".zip"},
        {"/d/a.tar.gz", "a.tar", ".gz"},
        {"/d/noext", "noext", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(archive.SetArchivePath(c.path)) << c.path;
        EXPECT_STREQ(archive.path, c.path);
        EXPECT_STREQ(archive.title, c.title);
        EXPECT_STREQ(archive.extension, c.extension);
        // The working folder carries the archive's full file name, for example a.tar.gz, inside
        // the temporary folder.
        EXPECT_EQ(std::string(archive.workingFolder.c_str()), temporary + "/" + c.title + c.extension);
    }
    // A path that does not fit is refused, not cut.
    EXPECT_FALSE(archive.SetArchivePath(("/d/" + std::string(4200, 'x') + ".zip").c_str()));
    // The refused path has 4207 characters. The object still holds the last path of the loop, so a
    // refusal leaves the earlier state in place.
    EXPECT_STREQ(archive.path, "/d/noext");

    // The comparison ignores case but covers the whole path, so a longer name with the same
    // beginning does not match.
    EXPECT_TRUE(archive.IsArchivePath("/D/NoExt"));
    EXPECT_FALSE(archive.IsArchivePath("/d/noext2"));
    LShortString text;
    // These two work on the path passed in, not on the archive's own, and replace what the buffer
    // held before.
    EXPECT_TRUE(archive.GetPathTitle("/q/x.y.z", text));
    EXPECT_STREQ(text, "x.y");
    EXPECT_TRUE(archive.GetPathExtension("/q/x.y.z", text));
    EXPECT_STREQ(text, ".z");
}

// SetArchivePath only works out the folder's path and creates nothing there, which is why a file
// can take that place first.
TEST(ArchiveBase, PrepareWorkingFolderReplacesAPlainFile) {
    PlainArchive archive;
    ASSERT_TRUE(archive.SetArchivePath("/d/a.zip"));
    const std::string working = archive.workingFolder.c_str();
    ASSERT_TRUE(WriteFile(working, "in the way"));
    EXPECT_TRUE(archive.PrepareWorkingFolder());
    EXPECT_TRUE(IsFolder(working));
    EXPECT_TRUE(archive.workingFolderReady);
}

TEST(ArchiveBase, MoveArchiveFile) {
    ScopedTempDir dir;
    const std::string oldPath = dir / "old.zip";
    const std::string newPath = dir / "new.7z";

    {  // onto an existing file: nothing is replaced and the object keeps its path
        PlainArchive archive;
        ASSERT_TRUE(WriteFile(oldPath, "old"));
        ASSERT_TRUE(WriteFile(newPath, "new"));
        ASSERT_TRUE(archive.SetArchivePath(oldPath.c_str()));
        EXPECT_FALSE(archive.MoveArchiveFile(oldPath.c_str(), newPath.c_str(), true));
        EXPECT_EQ(ReadFile(oldPath), "old");
        EXPECT_EQ(ReadFile(newPath), "new");
        EXPECT_EQ(std::string(archive.path.c_str()), oldPath);
        // The target has to be gone again, or the successful move further down would be refused
        // too.
        unlink(newPath.c_str());
    }
    {  // a failed move (no such folder) is not adopted
        PlainArchive archive;
        ASSERT_TRUE(archive.SetArchivePath(oldPath.c_str()));
        const std::string nowhere = dir / "missing/new.zip";
        EXPECT_FALSE(archive.MoveArchiveFile(oldPath.c_str(), nowhere.c_str(), true));
        EXPECT_EQ(std::string(archive.path.c_str()), oldPath);
        EXPECT_EQ(ReadFile(oldPath), "old");
    }
    {  // a move with adopt takes the new path, title and working folder
        PlainArchive archive;
        ASSERT_TRUE(archive.SetArchivePath(oldPath.c_str()));
        ASSERT_TRUE(archive.PrepareWorkingFolder());
        // A file staged before the move shows that the working folder is renamed with its
        // contents, from old.zip to new.7z, and not created anew.
        ASSERT_TRUE(WriteFile(std::string(archive.workingFolder.c_str()) + "/staged", "s"));
        EXPECT_TRUE(archive.MoveArchiveFile(oldPath.c_str(), newPath.c_str(), true));
        EXPECT_FALSE(PathExists(oldPath));
        EXPECT_EQ(ReadFile(newPath), "old");
        EXPECT_EQ(std::string(archive.path.c_str()), newPath);
        EXPECT_STREQ(archive.title, "new");
        const std::string working = std::string(archive.temporaryFolder.c_str()) + "/new.7z";
        EXPECT_EQ(std::string(archive.workingFolder.c_str()), working);
        EXPECT_EQ(ReadFile(working + "/staged"), "s");
        struct stat info {};
        ASSERT_EQ(stat(newPath.c_str(), &info), 0);
        // The stored time must match the file at its new path.
        EXPECT_EQ(archive.modificationTime, info.st_mtime);
    }
    {  // nothing at the old path: nothing to move, answered as done
        PlainArchive archive;
        EXPECT_TRUE(archive.MoveArchiveFile((dir / "gone.zip").c_str(), (dir / "other.zip").c_str(), false));
        EXPECT_FALSE(PathExists(dir / "other.zip"));
    }
}

// Across file systems the file is copied and the original deleted; the shared
// memory folder is a separate (tmpfs) file system on Linux.
TEST(ArchiveBase, MoveArchiveFileAcrossFileSystems) {
    ScopedTempDir dir;
    ASSERT_NE(OtherFileSystemFolder(), "") << "the test needs /dev/shm on another file system";
    ScopedTempDir other(OtherFileSystemFolder());

    // A rename cannot cross file systems, so this pair of paths forces the copy. The original may
    // go only once the copy is complete, which the comparison of all 100000 bytes confirms.
    const std::string source = dir / "a.zip";
    const std::string target = other / "b.zip";
    ASSERT_TRUE(WriteFile(source, std::string(100000, 'z')));
    PlainArchive archive;
    ASSERT_TRUE(archive.SetArchivePath(source.c_str()));
    EXPECT_TRUE(archive.MoveArchiveFile(source.c_str(), target.c_str(), true));
    EXPECT_FALSE(PathExists(source));
    EXPECT_EQ(ReadFile(target), std::string(100000, 'z'));
    EXPECT_EQ(std::string(archive.path.c_str()), target);

    // Back again onto a file that exists: refused, both files unchanged.
    ASSERT_TRUE(WriteFile(source, "other"));
    EXPECT_FALSE(archive.MoveArchiveFile(target.c_str(), source.c_str(), false));
    EXPECT_EQ(ReadFile(source), "other");
    EXPECT_TRUE(PathExists(target));
}

// Only the first entry is a real folder below the caches folder, and it goes with its contents.
// The second lies outside, and the third is a link inside that leads outside.
TEST(ArchiveBase, DeleteFoldersStaysInsideTheCachesFolder) {
    ScopedTempDir outside;
    ASSERT_TRUE(WriteFile(outside / "keep.txt", "keep"));
    PlainArchive archive;
    const std::string inside = std::string(archive.temporaryFolder.c_str()) + "/staged";
    ASSERT_EQ(mkdir(inside.c_str(), 0700), 0);
    ASSERT_TRUE(WriteFile(inside + "/x", "x"));
    const std::string link = std::string(archive.temporaryFolder.c_str()) + "/link";
    ASSERT_EQ(symlink(outside.path().c_str(), link.c_str()), 0);

    LStringList paths;
    paths.Add(inside.c_str());
    paths.Add(outside.path().c_str());
    paths.Add(link.c_str());
    // Read as text, this path names the temporary folder itself, but the file system follows the
    // link first and arrives at the parent of the outside folder. A check on the text alone would
    // let it through.
    paths.Add((link + "/..").c_str());
    archive.DeleteFolders(paths);
    EXPECT_FALSE(PathExists(inside));
    EXPECT_EQ(ReadFile(outside / "keep.txt"), "keep");
    // The link itself stays as well, unlike in the destructor, which removes links along with the
    // folder that holds them.
    EXPECT_TRUE(PathExists(link));
}
