// Converting archives with the real engines and tools: every target type,
// the chain zip -> 7z -> tgz -> zip keeping every file byte for byte, a
// password carried over, and a target that cannot be written.

#include "app/headless/tasks/LConvertTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// A tree with a sub-folder, an empty folder, a binary file and a blank in a
// name.
void MakeTree(const std::string& folder) {
    MakeFolders(folder + "/docs/deeper");
    MakeFolders(folder + "/empty");
    std::string binary;
    // The largest product, 69999 * 7919, still fits an int. The cast keeps the low eight bits: i =
    // 1 gives 7919 >> 3 = 989, stored as 221. At 70000 bytes the file is also larger than the 64k
    // parts of the split zip test.
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) >> 3);
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
    // the failure recorded.
    ASSERT_TRUE(WriteFile(folder + "/top.txt", "top level\n"));
    ASSERT_TRUE(WriteFile(folder + "/docs/deeper/data.bin", binary));
    ASSERT_TRUE(WriteFile(folder + "/docs/with blank.txt", "summer\n"));
}

// Makes the archive object from the path's extension and reads its listing. The checks are EXPECTs
// because an ASSERT cannot be used in a function that returns a value, so the object is returned
// even when reading failed.
std::unique_ptr<LArchiveBase> Open(const std::string& path, const std::string& password = "") {
    LShortString extension;
    PathGetExtension(extension, path.c_str());
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension.c_str(), path.c_str()));
    EXPECT_TRUE(archive->SetArchivePath(path.c_str()));
    // The password is set before the contents are read, so that it is there for an archive that
    // needs it to be read. An empty one leaves hasPassword false.
    archive->password.Set(password.c_str());
    archive->hasPassword = !password.empty();
    EXPECT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
    return archive;
}

// What the peer unpacks from the archive.
std::map<std::string, std::string> PeerTree(const std::string& archive, const std::string& into,
                                            const std::string& password = "") {
    // tar's -C needs a folder that already exists.
    MakeFolders(into);
    ToolRun run;
    // The length is checked first because size() - 4 would wrap round for a shorter path, and
    // compare would then throw.
    if (archive.size() > 4 && archive.compare(archive.size() - 4, 4, ".tgz") == 0) {
        run = RunTool({"tar", "-xzf", archive, "-C", into});
    } else if (archive.size() > 4 && archive.compare(archive.size() - 4, 4, ".zip") == 0) {
        // Without -P, unzip would ask for a missing password on the terminal and hold up the test,
        // so a placeholder is passed even for a plain archive.
        run = RunTool({"unzip", "-q", "-P", password.empty() ? "none" : password, archive, "-d", into});
    } else {
        run = RunTool({"7zz", "x", "-y", "-bso0", "-bsp0", "-p" + password, "-o" + into, archive});
    }
    EXPECT_EQ(run.exitCode, 0) << archive << run.output << run.errorOutput;
    return TreeContents(into);
}

// Runs the whole conversion in one call, with no window. The password is the one the target gets;
// the source was given its own in Open.
LTaskResult Convert(LArchiveBase& source, const std::string& target, LShortString& converted, LShortString& error,
                    const char* password = "") {
    LHeadlessProgress progress;
    return LConvertArchiveFile(progress, source, target.c_str(), password, converted, error);
}

}  // namespace

TEST(ConvertTask, EveryTargetTypeHoldsTheWholeTree) {
    ScopedTempDir dir;
    MakeTree(dir / "src");
    // zip runs inside src and packs ".", so the stored names carry no "src/" in front and the
    // unpacked tree can be compared directly with the original.
    ASSERT_EQ(RunTool({"zip", "-q", "-r", dir / "source.zip", "."}, dir / "src").exitCode, 0);
    const std::map<std::string, std::string> expected = TreeContents(dir / "src");
    for (const char* extension : kConvertTargetExtensions) {
        SCOPED_TRACE(extension);
        // The source is opened anew for each type, so no conversion depends on what the one before
        // left in the object.
        std::unique_ptr<LArchiveBase> source = Open(dir / "source.zip");
        const std::string target = dir / (std::string("converted") + extension);
        LShortString converted, error;
        ASSERT_EQ(Convert(*source, target, converted, error), LTaskResult::Done) << error.c_str();
        EXPECT_EQ(std::string(converted.c_str()), target);
        EXPECT_EQ(PeerTree(target, dir / (std::string("out") + extension)), expected);
    }
    // Nothing of the work is left beside the target.
    std::set<std::string> names = {"src", "source.zip"};
    // Each type accounts for two names, such as converted.7z and the folder out.7z that PeerTree
    // made. The listing must match the set exactly, so a forgotten work file or folder fails the
    // test.
    for (const char* extension : kConvertTargetExtensions) {
        names.insert(std::string("converted") + extension);
        names.insert(std::string("out") + extension);
    }
    EXPECT_EQ(FolderEntries(dir.path()), names);
}

TEST(ConvertTask, ZipTo7zToTgzToZipKeepsEveryFile) {
    ScopedTempDir dir;
    MakeTree(dir / "src");
    ASSERT_EQ(RunTool({"zip", "-q", "-r", dir / "a.zip", "."}, dir / "src").exitCode, 0);
    std::string from = dir / "a.zip";
    for (const char* next : {"b.7z", "c.tgz", "d.zip"}) {
        SCOPED_TRACE(next);
        std::unique_ptr<LArchiveBase> source = Open(from);
        LShortString converted, error;
        ASSERT_EQ(Convert(*source, dir / next, converted, error), LTaskResult::Done) << error.c_str();
        // The archive just written is the next source, so a file lost or altered in one step is
        // still wrong in the last zip.
        from = dir / next;
    }
    EXPECT_EQ(RunTool({"unzip", "-tq", from}).exitCode, 0);
    ASSERT_EQ(RunTool({"unzip", "-q", from, "-d", dir / "back"}).exitCode, 0);
    // diff -r also reports names found on one side only, so a lost empty folder shows up as well
    // as changed bytes.
    const ToolRun diff = RunTool({"diff", "-r", dir / "src", dir / "back"});
    EXPECT_EQ(diff.exitCode, 0) << diff.output;
}

// A zip in parts (zip -s) merges into one standard zip.
TEST(ConvertTask, ASplitZipMergesIntoOneFile) {
    ScopedTempDir dir;
    MakeTree(dir / "src");
    // With -0 nothing is compressed, so data.bin alone, at 70000 bytes, exceeds a part of 65536
    // and the archive has to split. The check for parts.z01 proves that it did.
    ASSERT_EQ(RunTool({"zip", "-q", "-r", "-0", "-s", "64k", dir / "parts.zip", "."}, dir / "src").exitCode, 0);
    ASSERT_TRUE(PathExists(dir / "parts.z01"));
    // Only the .zip, the last part, is named here; the object has to find parts.z01 beside it by
    // itself.
    std::unique_ptr<LArchiveBase> source = Open(dir / "parts.zip");
    LShortString converted, error;
    ASSERT_EQ(Convert(*source, dir / "merged.zip", converted, error), LTaskResult::Done) << error.c_str();
    EXPECT_EQ(RunTool({"unzip", "-tq", dir / "merged.zip"}).exitCode, 0);
    EXPECT_EQ(PeerTree(dir / "merged.zip", dir / "out"), TreeContents(dir / "src"));
}

TEST(ConvertTask, APasswordIsCarriedOver) {
    ScopedTempDir dir;
    MakeTree(dir / "src");
    ASSERT_EQ(RunTool({"zip", "-q", "-r", "-P", "s3cret", dir / "locked.zip", "."}, dir / "src").exitCode, 0);
    const std::map<std::string, std::string> expected = TreeContents(dir / "src");

    std::unique_ptr<LArchiveBase> zip = Open(dir / "locked.zip", "s3cret");
    LShortString converted, error;
    ASSERT_EQ(Convert(*zip, dir / "locked.7z", converted, error, "s3cret"), LTaskResult::Done) << error.c_str();
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", "-ps3cret", dir / "locked.7z"}).exitCode, 0);
    // A plain archive would pass the peer's test with any password, so only the failure of a wrong
    // one shows that the target is really encrypted.
    EXPECT_NE(RunTool({"7zz", "t", "-bso0", "-bsp0", "-pwrong", dir / "locked.7z"}).exitCode, 0);
    EXPECT_EQ(PeerTree(dir / "locked.7z", dir / "out7z", "s3cret"), expected);

    // The way back starts from the 7z just converted, so reading a protected 7z and writing a
    // protected zip are covered too.
    std::unique_ptr<LArchiveBase> sevenZip = Open(dir / "locked.7z", "s3cret");
    ASSERT_EQ(Convert(*sevenZip, dir / "again.zip", converted, error, "s3cret"), LTaskResult::Done) << error.c_str();
    EXPECT_EQ(RunTool({"unzip", "-tq", "-P", "s3cret", dir / "again.zip"}).exitCode, 0);
    EXPECT_NE(RunTool({"unzip", "-tq", "-P", "wrong", dir / "again.zip"}).exitCode, 0);
    EXPECT_EQ(PeerTree(dir / "again.zip", dir / "outzip", "s3cret"), expected);
}

// A type no engine writes is refused before anything is made; a target that
// cannot be written leaves the window's conversion in the Documents folder,
// where the answer says it is, and the whole conversion without a window
// nowhere.
TEST(ConvertTask, RefusedTypesAndUnwritableTargets) {
    ScopedTempDir dir;
    MakeTree(dir / "src");
    ASSERT_EQ(RunTool({"zip", "-q", "-r", dir / "a.zip", "."}, dir / "src").exitCode, 0);
    for (const char* extension : {".lzh", ".rar", ".gz", ""}) {
        SCOPED_TRACE(extension);
        EXPECT_FALSE(LIsConvertTargetExtension(extension));
        std::unique_ptr<LArchiveBase> source = Open(dir / "a.zip");
        LShortString converted, error;
        // The empty extension makes the target plain "b", which is refused with the same message
        // as the known but unwritable types.
        EXPECT_EQ(Convert(*source, dir / (std::string("b") + extension), converted, error), LTaskResult::Failed);
        EXPECT_STREQ(error.c_str(), "Invalid File. Must be a valid save path with a \".zip\" extension.");
        EXPECT_FALSE(PathExists(dir / (std::string("b") + extension)));
    }
    for (const char* extension : {".ZIP", ".7Z", ".Tgz"}) EXPECT_TRUE(LIsConvertTargetExtension(extension)) << extension;

    LShortString documents;
    ASSERT_TRUE(GetDocumentsFolder(documents));
    // The name is already taken in the Documents folder, so a conversion kept there has to become
    // "gone (1).7z" and leave this file alone.
    ASSERT_TRUE(WriteFile(std::string(documents.c_str()) + "/gone.7z", "a file of the user's"));
    std::unique_ptr<LArchiveBase> source = Open(dir / "a.zip");
    LShortString converted, error;
    EXPECT_EQ(Convert(*source, dir / "no-such-folder/gone.7z", converted, error), LTaskResult::Failed);
    EXPECT_NE(std::string(error.c_str()).find(dir / "no-such-folder/gone.7z"), std::string::npos) << error.c_str();
    const std::string kept = std::string(documents.c_str()) + "/gone (1).7z";
    // The single call reports the failure and names the target, but must not leave a copy in the
    // Documents folder.
    EXPECT_FALSE(PathExists(kept));

    // The same conversion taken step by step, in the order the steps need: Prepare, Extract,
    // Build, Place. The missing folder stops none of the first three; only Place meets it. The
    // source is the object the failed call used, so that failure must leave it fit to extract from
    // again.
    LArchiveConversion conversion;
    LHeadlessProgress progress;
    ASSERT_EQ(conversion.Prepare((dir / "no-such-folder/gone.7z").c_str()), LTaskResult::Done);
    ASSERT_EQ(conversion.Extract(*source), LTaskResult::Done);
    ASSERT_EQ(conversion.Build(progress), LTaskResult::Done);
    LShortString placed;
    // KeptElsewhere is an outcome of its own, neither success at the target nor a loss: placed
    // then holds the path where the file really is, and errorText names both places.
    ASSERT_EQ(conversion.Place(placed), LConvertPlacement::KeptElsewhere);
    EXPECT_EQ(std::string(placed.c_str()), kept);
    EXPECT_EQ(std::string(conversion.errorText.c_str()), "Failed to write to desired destination, " +
                                                             (dir / "no-such-folder/gone.7z") + "\n Moved file to " +
                                                             kept + " instead");
    EXPECT_EQ(PeerTree(kept, dir / "out"), TreeContents(dir / "src"));
    EXPECT_EQ(ReadFile(std::string(documents.c_str()) + "/gone.7z"), "a file of the user's");
}
