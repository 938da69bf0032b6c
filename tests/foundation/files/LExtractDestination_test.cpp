#include "foundation/files/LExtractDestination.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LEntryName.h"
#include "foundation/files/LFolders.h"
#include "tests/support/TestEnvironment.h"

using tessary::test::OtherFileSystemFolder;
using tessary::test::ReadFile;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

namespace {

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

int WriteEntry(LExtractDestination& destination, const char* relative, const std::string& bytes,
               std::int64_t time = 1000000000, bool replace = true) {
    LExtractedFile file;
    int error = file.Begin(destination, relative);
    if (error == 0) error = file.Write(bytes.data(), bytes.size());
    if (error == 0) error = file.Commit(time, replace);
    return error;
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Runs every test of the fixture twice: with openat2 and with the walk of one
// component at a time that older kernels get.
class ExtractDestination : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        LSetOpenat2AllowedForTesting(GetParam());
        destinationPath = root / "dest";
        outsidePath = root / "outside";
        ASSERT_EQ(mkdir(destinationPath.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(outsidePath.c_str(), 0755), 0);
        ASSERT_TRUE(WriteFile(outsidePath + "/secret", "secret"));
        ASSERT_EQ(destination.Open(destinationPath.c_str()), 0);
    }
    void TearDown() override {
        LSetOpenat2AllowedForTesting(true);
        // Nothing may ever appear outside the destination.
        EXPECT_EQ(Names(root.path()), (std::set<std::string>{"dest", "outside"}));
        EXPECT_EQ(Names(outsidePath), std::set<std::string>{"secret"});
        EXPECT_EQ(ReadFile(outsidePath + "/secret"), "secret");
    }

    ScopedTempDir root;
    std::string destinationPath;
    std::string outsidePath;
    LExtractDestination destination;
};

}  // namespace

// Stored names of a hostile archive, extracted one after the other as an
// extractor does: refused names are reported by name, the rest extract, and a
// link that the archive placed is never written through.
TEST_P(ExtractDestination, HostileArchive) {
    const struct {
        const char* stored;
        bool isLink;  // the entry is a symbolic link to the outside folder
        bool extracted;
    } entries[] = {
        {"../evil", false, false},
        {"/abs", false, true},
        {"a/../../b", false, false},
        {"./a//b", false, true},
        {"link", true, true},
        {"link/through", false, false},
        {"link/deeper/file", false, false},
        {"sub/link2", true, true},
        {"sub/link2/x", false, false},
    };
    std::set<std::string> refused;
    for (const auto& entry : entries) {
        LShortString name;
        const LEntryNameVerdict verdict = LNormalizeEntryName(entry.stored, name);
        int error = 0;
        if (verdict != LEntryNameVerdict::Ok) {
            error = EINVAL;
        } else if (entry.isLink) {
            // An archive's link entry, made as the tar and 7-Zip extractors restore them.
            int parent = -1;
            LShortString leaf;
            error = destination.OpenParent(name, true, &parent, leaf);
            if (error == 0) {
                error = symlinkat(outsidePath.c_str(), parent, leaf.c_str()) == 0 ? 0 : errno;
                close(parent);
            }
        } else {
            error = WriteEntry(destination, name, entry.stored);
        }
        if (error != 0) refused.insert(entry.stored);
        EXPECT_EQ(error == 0, entry.extracted) << entry.stored << ": " << error;
    }
    EXPECT_EQ(refused, (std::set<std::string>{"../evil", "a/../../b", "link/through", "link/deeper/file",
                                              "sub/link2/x"}));
    EXPECT_EQ(ReadFile(destinationPath + "/abs"), "/abs");
    EXPECT_EQ(ReadFile(destinationPath + "/a/b"), "./a//b");
    EXPECT_EQ(Names(destinationPath), (std::set<std::string>{"abs", "a", "link", "sub"}));

    // Folders are not made through the link either, nor are tool results moved through it.
    EXPECT_EQ(destination.CreateFolder("link/made"), ELOOP);
    EXPECT_TRUE(WriteFile(root / "staged", "staged"));
    EXPECT_EQ(destination.MoveIn(root.path().c_str(), "staged", "link/moved", true), ELOOP);
    unlink((root / "staged").c_str());
    struct stat info {};
    EXPECT_EQ(destination.StatEntry("link/secret", &info), ELOOP);

    // A file entry of the link's name replaces the link itself.
    EXPECT_EQ(WriteEntry(destination, "link", "plain"), 0);
    EXPECT_FALSE(IsLink(destinationPath + "/link"));
    EXPECT_EQ(ReadFile(destinationPath + "/link"), "plain");

    // Names that were not normalised are refused outright.
    for (const char* raw : {"../evil", "/abs", "a/../../b", "./a//b", ""}) {
        LExtractedFile file;
        EXPECT_EQ(file.Begin(destination, raw), EINVAL) << raw;
        EXPECT_EQ(destination.CreateFolder(raw), EINVAL) << raw;
    }

    LString text;
    LDescribeExtractFailure(text, "link/through", ELOOP);
    EXPECT_STREQ(text.c_str(),
                 "\"link/through\" was not extracted: a symbolic link in its path could lead out of the "
                 "destination folder.");
}

TEST_P(ExtractDestination, WriterKeepsTheOldFileUntilCommit) {
    ASSERT_TRUE(WriteFile(destinationPath + "/doc.txt", "old"));
    {
        LExtractedFile file;
        ASSERT_EQ(file.Begin(destination, "doc.txt"), 0);
        ASSERT_EQ(file.Write("new", 3), 0);
        EXPECT_EQ(ReadFile(destinationPath + "/doc.txt"), "old");
        file.Abort();  // a cancel: the old file stays, no temporary file is left
    }
    EXPECT_EQ(Names(destinationPath), std::set<std::string>{"doc.txt"});
    EXPECT_EQ(ReadFile(destinationPath + "/doc.txt"), "old");
    {
        LExtractedFile file;
        ASSERT_EQ(file.Begin(destination, "doc.txt"), 0);
        ASSERT_EQ(file.Write("lost", 4), 0);
    }  // destroyed without Commit: the same
    EXPECT_EQ(ReadFile(destinationPath + "/doc.txt"), "old");

    EXPECT_EQ(WriteEntry(destination, "doc.txt", "newer", 1000000000, false), EEXIST);
    EXPECT_EQ(ReadFile(destinationPath + "/doc.txt"), "old");
    EXPECT_EQ(Names(destinationPath), std::set<std::string>{"doc.txt"});

    EXPECT_EQ(WriteEntry(destination, "doc.txt", "newer", 1234567890), 0);
    EXPECT_EQ(ReadFile(destinationPath + "/doc.txt"), "newer");
    struct stat info {};
    ASSERT_EQ(lstat((destinationPath + "/doc.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1234567890);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~LProcessUmask());
    EXPECT_EQ(Names(destinationPath), std::set<std::string>{"doc.txt"});

    // A folder in the way of a file, and a file in the way of a folder.
    ASSERT_EQ(destination.CreateFolder("d/e"), 0);
    EXPECT_EQ(WriteEntry(destination, "d", "x"), EISDIR);
    EXPECT_EQ(WriteEntry(destination, "doc.txt/inner", "x"), ENOTDIR);
    EXPECT_EQ(destination.StatEntry("missing", &info), ENOENT);
    EXPECT_EQ(Names(destinationPath), (std::set<std::string>{"doc.txt", "d"}));
}

// A file whose place is free is begun without a question: never over
// anything (a link included), under a hidden name until it is committed, and
// gone again when not committed.
TEST_P(ExtractDestination, NewFilesInPlace) {
    ASSERT_TRUE(WriteFile(destinationPath + "/taken", "old"));
    ASSERT_EQ(symlink(outsidePath.c_str(), (destinationPath + "/link").c_str()), 0);
    for (const char* name : {"taken", "link"}) {
        LExtractedFile file;
        EXPECT_EQ(file.BeginNew(destination, name), EEXIST) << name;
    }
    EXPECT_EQ(ReadFile(destinationPath + "/taken"), "old");
    {
        LExtractedFile file;
        ASSERT_EQ(file.BeginNew(destination, "sub/cancelled"), 0);
        ASSERT_EQ(file.Write("partial", 7), 0);
        EXPECT_FALSE(tessary::test::PathExists(destinationPath + "/sub/cancelled"));
    }  // destroyed without Commit
    EXPECT_EQ(Names(destinationPath + "/sub"), std::set<std::string>{});
    LExtractedFile file;
    ASSERT_EQ(file.BeginNew(destination, "sub/script", 0750), 0);
    ASSERT_EQ(file.Write("#!/bin/sh\n", 10), 0);
    ASSERT_EQ(file.Commit(1234567890), 0);
    struct stat info {};
    ASSERT_EQ(lstat((destinationPath + "/sub/script").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1234567890);
    EXPECT_EQ(info.st_mode & 0777, 0750 & ~LProcessUmask());
    EXPECT_EQ(ReadFile(destinationPath + "/sub/script"), "#!/bin/sh\n");
    EXPECT_EQ(Names(destinationPath + "/sub"), std::set<std::string>{"script"});
}

TEST_P(ExtractDestination, MoveInFromStaging) {
    const std::string staging = root / "dest/.staging";
    ASSERT_EQ(mkdir(staging.c_str(), 0700), 0);
    ASSERT_TRUE(WriteFile(staging + "/file", "from tool"));
    ASSERT_EQ(symlink("file", (staging + "/link").c_str()), 0);
    ASSERT_EQ(mkdir((staging + "/folder").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((staging + "/fifo").c_str(), 0600), 0);
    ASSERT_TRUE(WriteFile(destinationPath + "/kept", "kept"));
    ASSERT_TRUE(WriteFile(staging + "/kept", "staged"));

    EXPECT_EQ(destination.MoveIn(staging.c_str(), "file", "x/y/file", true), 0);
    EXPECT_EQ(ReadFile(destinationPath + "/x/y/file"), "from tool");
    EXPECT_EQ(destination.MoveIn(staging.c_str(), "link", "x/link", true), 0);
    EXPECT_TRUE(IsLink(destinationPath + "/x/link"));
    EXPECT_EQ(destination.MoveIn(staging.c_str(), "folder", "x/folder", true), 0);
    EXPECT_TRUE(LFolderExists((destinationPath + "/x/folder").c_str()));
    EXPECT_EQ(destination.MoveIn(staging.c_str(), "fifo", "fifo", true), EPERM);
    EXPECT_EQ(destination.MoveIn(staging.c_str(), "kept", "kept", false), EEXIST);
    EXPECT_EQ(ReadFile(destinationPath + "/kept"), "kept");
    EXPECT_EQ(destination.MoveIn(staging.c_str(), "kept", "kept", true), 0);
    EXPECT_EQ(ReadFile(destinationPath + "/kept"), "staged");
    // A link in the staging folder (restored by the tool from the archive) is
    // not followed to take a file from elsewhere.
    ASSERT_EQ(symlink(outsidePath.c_str(), (staging + "/out").c_str()), 0);
    EXPECT_EQ(destination.MoveIn(staging.c_str(), "out/secret", "stolen", true), ELOOP);
    EXPECT_EQ(destination.MoveIn(staging.c_str(), "../outside/secret", "stolen", true), EINVAL);
    unlink((staging + "/out").c_str());
    unlink((staging + "/fifo").c_str());
    rmdir((staging + "/folder").c_str());
    EXPECT_EQ(Names(staging), std::set<std::string>{});
    rmdir(staging.c_str());
}

// A staging folder on another file system (tmpfs): the file is copied in and
// the staged one removed.
TEST_P(ExtractDestination, MoveInAcrossFileSystems) {
    ASSERT_NE(OtherFileSystemFolder(), "") << "the test needs /dev/shm on another file system";
    ScopedTempDir stagingFolder(OtherFileSystemFolder());
    const std::string& staging = stagingFolder.path();
    ASSERT_TRUE(WriteFile(staging + "/file", std::string(200000, 'q')));
    ASSERT_EQ(symlink("target", (staging + "/link").c_str()), 0);
    struct stat staged {};
    ASSERT_EQ(stat((staging + "/file").c_str(), &staged), 0);

    EXPECT_EQ(destination.MoveIn(staging.c_str(), "file", "in/file", true), 0);
    EXPECT_EQ(destination.MoveIn(staging.c_str(), "link", "in/link", true), 0);
    EXPECT_EQ(ReadFile(destinationPath + "/in/file"), std::string(200000, 'q'));
    struct stat info {};
    ASSERT_EQ(lstat((destinationPath + "/in/file").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, staged.st_mtime);
    char target[64] = {};
    EXPECT_EQ(readlink((destinationPath + "/in/link").c_str(), target, sizeof target - 1), 6);
    EXPECT_STREQ(target, "target");
    EXPECT_EQ(Names(staging), std::set<std::string>{});
    EXPECT_EQ(Names(destinationPath + "/in"), (std::set<std::string>{"file", "link"}));
}

// Links restored from an archive: a symbolic link keeps its stored target
// when that leads below the destination and is refused when it leads out; a
// link already there (wherever it points) is never followed; a hard link
// names only an entry below the destination.
TEST_P(ExtractDestination, LinksStayBelowTheDestination) {
    const struct {
        const char* entry;
        const char* target;
        bool made;
    } links[] = {
        {"to/outside", "/tmp", false},       {"up", "../outside/secret", false},
        {"a/b/up", "../../x", true},         {"a/b/out", "../../../x", false},
        {"a/b/round", "c/../../..", false},  {"a/b/same", "./c/./d", true},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.entry);
        EXPECT_EQ(destination.CreateSymbolicLink(link.entry, link.target, true), link.made ? 0 : kLExtractLinkLeadsOut);
    }
    char target[256] = {};
    ASSERT_GT(readlink((destinationPath + "/a/b/up").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "../../x");
    // Links that lead out, already in the destination folder.
    ASSERT_EQ(mkdir((destinationPath + "/to").c_str(), 0755), 0);
    ASSERT_EQ(symlink(outsidePath.c_str(), (destinationPath + "/to/outside").c_str()), 0);
    ASSERT_EQ(symlink("../outside/secret", (destinationPath + "/up").c_str()), 0);
    EXPECT_EQ(WriteEntry(destination, "to/outside/secret", "overwritten"), ELOOP);
    EXPECT_EQ(destination.CreateSymbolicLink("to/outside/new", "x", true), ELOOP);
    EXPECT_EQ(destination.CreateHardLink("up", "hard-up", true), 0);  // the link itself, not its target
    EXPECT_TRUE(IsLink(destinationPath + "/hard-up"));
    EXPECT_EQ(destination.CreateHardLink("to/outside/secret", "stolen", true), ELOOP);
    EXPECT_EQ(destination.CreateHardLink("../outside/secret", "stolen", true), EINVAL);

    // A file that was there before (one this extraction placed is never
    // replaced by it).
    ASSERT_EQ(mkdir((destinationPath + "/data").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(destinationPath + "/data/file", "shared"));
    EXPECT_EQ(destination.CreateHardLink("data/file", "other/name", true), 0);
    struct stat first {}, second {};
    ASSERT_EQ(stat((destinationPath + "/data/file").c_str(), &first), 0);
    ASSERT_EQ(stat((destinationPath + "/other/name").c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);
    EXPECT_EQ(destination.CreateHardLink("data", "folder-link", true), EPERM);
    EXPECT_EQ(destination.CreateHardLink("missing", "x", true), ENOENT);

    // Replacing: an existing file gives way only when asked, a folder never.
    EXPECT_EQ(destination.CreateSymbolicLink("data/file", "elsewhere", false), EEXIST);
    EXPECT_EQ(ReadFile(destinationPath + "/data/file"), "shared");
    EXPECT_EQ(destination.CreateSymbolicLink("data/file", "elsewhere", true), 0);
    EXPECT_TRUE(IsLink(destinationPath + "/data/file"));
    EXPECT_EQ(destination.CreateSymbolicLink("data", "elsewhere", true), EISDIR);
    EXPECT_EQ(Names(destinationPath), (std::set<std::string>{"to", "up", "a", "hard-up", "data", "other"}));
    EXPECT_EQ(Names(destinationPath + "/data"), std::set<std::string>{"file"});
}

// Paths of hundreds of bytes (up to the system's 4,095); a name longer than
// 255 bytes is no normalised name, and refused.
TEST_P(ExtractDestination, LongNames) {
    const std::string folder = std::string(250, 'f') + "/" + std::string(250, 'g');
    const std::string name = folder + "/" + std::string(200, 'n');
    ASSERT_EQ(WriteEntry(destination, name.c_str(), "deep"), 0);
    EXPECT_EQ(ReadFile(destinationPath + "/" + name), "deep");
    EXPECT_EQ(destination.CreateSymbolicLink((folder + "/link").c_str(), "x", true), 0);
    const std::string longLeaf = folder + "/" + std::string(300, 'x');  // longer than any file name may be
    EXPECT_EQ(WriteEntry(destination, longLeaf.c_str(), "no"), EINVAL);
    EXPECT_EQ(Names(destinationPath + "/" + folder), (std::set<std::string>{std::string(200, 'n'), "link"}));
}

// A name that an earlier entry took is refused by every operation, with or
// without replace: nothing an extraction placed is replaced by a later entry
// of it. A file and a folder of one name collide as well; a folder named
// twice does not.
TEST_P(ExtractDestination, ANameTakenByAnEarlierEntryIsRefused) {
    ASSERT_EQ(WriteEntry(destination, "abs.txt", "first"), 0);
    ASSERT_EQ(destination.CreateSymbolicLink("link", "abs.txt", true), 0);
    ASSERT_EQ(destination.CreateFolder("d"), 0);
    ASSERT_EQ(destination.CreateFolder("d"), 0);
    for (const char* name : {"abs.txt", "link"}) {
        SCOPED_TRACE(name);
        struct stat info {};
        EXPECT_EQ(destination.StatEntry(name, &info), kLExtractNameCollides);
        EXPECT_EQ(WriteEntry(destination, name, "second"), kLExtractNameCollides);
        LExtractedFile file;
        EXPECT_EQ(file.BeginNew(destination, name), kLExtractNameCollides);
        EXPECT_EQ(destination.CreateSymbolicLink(name, "x", true), kLExtractNameCollides);
        EXPECT_EQ(destination.CreateHardLink("abs.txt", name, true), kLExtractNameCollides);
        EXPECT_EQ(destination.CreateFolder(name), kLExtractNameCollides);
    }
    EXPECT_EQ(WriteEntry(destination, "d", "file"), kLExtractNameCollides);
    EXPECT_EQ(ReadFile(destinationPath + "/abs.txt"), "first");
    EXPECT_TRUE(IsLink(destinationPath + "/link"));
    LString text;
    LDescribeExtractFailure(text, "/abs.txt", kLExtractNameCollides);
    EXPECT_STREQ(text.c_str(), "\"/abs.txt\" was not extracted: its name collides with an entry extracted before it.");
    // A new extraction starts afresh.
    ASSERT_EQ(destination.Open(destinationPath.c_str()), 0);
    EXPECT_EQ(WriteEntry(destination, "abs.txt", "again"), 0);
    EXPECT_EQ(ReadFile(destinationPath + "/abs.txt"), "again");
}

INSTANTIATE_TEST_SUITE_P(Resolution, ExtractDestination, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Openat2") : std::string("ComponentWalk");
                         });
