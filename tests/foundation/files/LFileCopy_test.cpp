/*
 * Exercises the two single-file copies and the folder-tree copy against real files in a temporary
 * folder per test. Both file copies refuse a destination that is the source under another name,
 * and refuse a pipe. They differ in what they carry over: the replacing copy keeps mode,
 * attributes and the full modification time, while the progress copy keeps whole seconds, reports
 * its steps and can be cancelled. Several tests compare the folder's entries after the call, so a
 * temporary file left beside the destination fails them.
 */
#include "foundation/files/LFileCopy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// Uses lstat, so a symbolic link is described itself and not its target, which the S_ISLNK checks
// depend on. If the path is missing the zeroed struct comes back, and its mode matches no file
// type.
struct stat StatOf(const std::string& path) {
    struct stat st = {};
    lstat(path.c_str(), &st);
    return st;
}

// Sets access and modification time to the same value, on a link itself if the path names one.
void SetMtime(const std::string& path, time_t seconds, long nanoseconds) {
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Makes n bytes of a pattern whose 256-byte blocks differ, so a chunk copied twice or to the wrong
// offset shows up. i * 7 alone would repeat after 256 bytes; i / 251 shifts it, so byte 0 is 0 but
// byte 256 is (1792 + 1) mod 256 = 1.
std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

}  // namespace

TEST(FileCopy, CopyReplacingCarriesDataModeTimesAndAttributes) {
    ScopedTempDir dir;
    std::string source = dir / "source.bin", copy = dir / "copy.bin";
    WriteFile(source, Bytes(200000));
    chmod(source.c_str(), 0640);
    SetMtime(source, 1500000000, 123456789);
    // Not every file system takes user attributes; where setting one fails, the attribute check
    // below is skipped and the test still runs.
    bool attributes = setxattr(source.c_str(), "user.tessary", "v1", 2, 0) == 0;

    ASSERT_TRUE(LCopyFileReplacing(source.c_str(), copy.c_str()));
    EXPECT_EQ(ReadFile(copy), ReadFile(source));
    EXPECT_EQ(StatOf(copy).st_mode & 0777, 0640u);
    EXPECT_EQ(StatOf(copy).st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(StatOf(copy).st_mtim.tv_nsec, 123456789);
    if (attributes) {
        // getxattr returns 2 and adds no terminator, so the zero-filled buffer is what makes the
        // string comparison valid.
        char value[8] = {};
        EXPECT_EQ(getxattr(copy.c_str(), "user.tessary", value, sizeof value), 2);
        EXPECT_STREQ(value, "v1");
    }

    // Replacing an existing destination.
    WriteFile(source, "new contents");
    ASSERT_TRUE(LCopyFileReplacing(source.c_str(), copy.c_str()));
    EXPECT_EQ(ReadFile(copy), "new contents");
    // The set has to match exactly, so an extra name left by either copy would fail here.
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"source.bin", "copy.bin"}));
}

TEST(FileCopy, CopyOntoItselfIsRefusedAndHarmless) {
    ScopedTempDir dir;
    std::string file = dir / "file.txt";
    WriteFile(file, "precious");
    symlink(file.c_str(), (dir / "link").c_str());
    link(file.c_str(), (dir / "hard").c_str());
    // Three names for one inode: the same path, a symbolic link and a hard link. Comparing path
    // strings would catch just the first, and opening the destination for truncation would destroy
    // the source through any of them.
    for (const std::string& destination : {file, dir / "link", dir / "hard"}) {
        EXPECT_FALSE(LCopyFileReplacing(file.c_str(), destination.c_str())) << destination;
        LHeadlessProgress progress;
        EXPECT_EQ(LCopyFileWithProgress(&progress, file.c_str(), destination.c_str()), LTaskResult::Failed)
            << destination;
        EXPECT_EQ(ReadFile(file), "precious") << destination;
    }
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"file.txt", "link", "hard"}));
}

TEST(FileCopy, LinksAreCopiedAsLinksAndPipesRefused) {
    ScopedTempDir dir;
    WriteFile(dir / "target", "t");
    symlink("target", (dir / "link").c_str());
    ASSERT_TRUE(LCopyFileReplacing((dir / "link").c_str(), (dir / "copy").c_str()));
    EXPECT_TRUE(S_ISLNK(StatOf(dir / "copy").st_mode));
    char target[16] = {};
    // readlink does not terminate its result. Passing one byte less than the array keeps the last
    // zero in place, and 6 is the length of "target".
    EXPECT_EQ(readlink((dir / "copy").c_str(), target, sizeof target - 1), 6);
    EXPECT_STREQ(target, "target");
    EXPECT_FALSE(LCopyFileReplacing((dir / "missing").c_str(), (dir / "x").c_str()));

    // A named pipe is no file to copy, and opening it must not hang.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(LCopyFileReplacing((dir / "pipe").c_str(), (dir / "x").c_str()));
    EXPECT_EQ(LCopyFileWithProgress(nullptr, (dir / "pipe").c_str(), (dir / "x").c_str()), LTaskResult::Failed);
    EXPECT_FALSE(PathExists(dir / "x"));
}

TEST(FileCopy, CopyWithProgressReportsAndKeepsTimes) {
    ScopedTempDir dir;
    std::string source = dir / "source.bin";
    // 64 bytes long, enough to make the status text shorten it.
    std::string name = std::string(60, 'n') + ".zip";
    std::string destination = dir / name;
    WriteFile(source, Bytes(1000000));
    SetMtime(source, 1600000000, 987654321);
    // Under this mask a file asked for with 0666 ends up as 0666 & ~027 = 0640, the mode expected
    // below. The mask belongs to the whole process, so it is put back straight after the copy.
    mode_t old = umask(027);
    LHeadlessProgress progress;
    EXPECT_EQ(LCopyFileWithProgress(&progress, source.c_str(), destination.c_str()), LTaskResult::Done);
    umask(old);
    EXPECT_EQ(ReadFile(destination), ReadFile(source));
    EXPECT_EQ(StatOf(destination).st_mtim.tv_sec, 1600000000);
    // The source had 987654321 nanoseconds; this copy keeps whole seconds, unlike
    // LCopyFileReplacing.
    EXPECT_EQ(StatOf(destination).st_mtim.tv_nsec, 0);
    EXPECT_EQ(StatOf(destination).st_mode & 0777, 0640u);
    EXPECT_EQ(progress.StatusText(0), "Copy File");
    // First 23 bytes, three dots and last 24 bytes make 50. Here the tail is 20 times 'n' plus
    // ".zip", so the extension stays visible.
    EXPECT_EQ(progress.StatusText(1), name.substr(0, 23) + "..." + name.substr(name.size() - 24));
    auto history = progress.ProgressHistory();
    ASSERT_GE(history.size(), 3u);
    EXPECT_EQ(history.front(), 0.0);
    EXPECT_EQ(history.back(), 1.0);
    // Reports are at least one percent apart. The last step is left out because the closing 1.0
    // comes however little remained.
    for (std::size_t i = 1; i + 1 < history.size(); ++i) EXPECT_GE(history[i] - history[i - 1], 0.01);

    // An empty source makes an empty destination.
    WriteFile(dir / "empty", "");
    EXPECT_EQ(LCopyFileWithProgress(&progress, (dir / "empty").c_str(), (dir / "empty.copy").c_str()),
              LTaskResult::Done);
    EXPECT_EQ(StatOf(dir / "empty.copy").st_size, 0);
    EXPECT_TRUE(S_ISREG(StatOf(dir / "empty.copy").st_mode));
}

TEST(FileCopy, CancelledOrFailedCopyLeavesThePreviousDestination) {
    ScopedTempDir dir;
    std::string source = dir / "source.bin", destination = dir / "dest.bin";
    WriteFile(source, Bytes(300000));
    WriteFile(destination, "the user's previous file");
    chmod(destination.c_str(), 0604);
    const auto before = FolderEntries(dir.path());

    // Different poll counts stop the copy at different stages. Whichever it is, the old
    // destination must still be whole, so new data may not reach it before the copy is complete.
    for (int polls : {1, 2, 5}) {
        LHeadlessProgress progress;
        progress.CancelAfterPolls(polls);
        EXPECT_EQ(LCopyFileWithProgress(&progress, source.c_str(), destination.c_str()), LTaskResult::Cancelled)
            << polls;
        EXPECT_EQ(ReadFile(destination), "the user's previous file") << polls;
        EXPECT_EQ(FolderEntries(dir.path()), before) << "no temporary file stays behind";
    }
    EXPECT_EQ(LCopyFileWithProgress(nullptr, (dir / "missing").c_str(), destination.c_str()), LTaskResult::Failed);
    EXPECT_EQ(LCopyFileWithProgress(nullptr, source.c_str(), (dir / "no/folder/x").c_str()), LTaskResult::Failed);
    EXPECT_EQ(ReadFile(destination), "the user's previous file");

    // Replacing keeps the destination's own mode.
    EXPECT_EQ(LCopyFileWithProgress(nullptr, source.c_str(), destination.c_str()), LTaskResult::Done);
    EXPECT_EQ(ReadFile(destination), ReadFile(source));
    // 0604 was set on the old destination above and is neither the source's mode nor a usual umask
    // result, so finding it shows it was taken over from the replaced file.
    EXPECT_EQ(StatOf(destination).st_mode & 0777, 0604u);
}

TEST(FileCopy, FolderTreeCopiesLinksAsLinksAndDoesNotLoop) {
    ScopedTempDir dir;
    std::string tree = dir / "tree", outside = dir / "outside";
    mkdir(outside.c_str(), 0755);
    WriteFile(outside + "/big", Bytes(1000));
    mkdir(tree.c_str(), 0755);
    mkdir((tree + "/sub").c_str(), 0755);
    WriteFile(tree + "/a.txt", "a");
    WriteFile(tree + "/sub/b.txt", "b");
    // Following this link would pull "big" into the copy, and following the next one, which points
    // back at the tree, would recurse without end.
    symlink(outside.c_str(), (tree + "/sub/out").c_str());
    symlink(tree.c_str(), (tree + "/loop").c_str());

    // Neither "copy" nor "nested" exists yet, so the call has to make the missing parent as well.
    std::string copy = dir / "copy/nested";
    ASSERT_TRUE(LCopyFolderTree(tree.c_str(), copy.c_str()));
    EXPECT_EQ(ReadFile(copy + "/a.txt"), "a");
    EXPECT_EQ(ReadFile(copy + "/sub/b.txt"), "b");
    EXPECT_TRUE(S_ISLNK(StatOf(copy + "/sub/out").st_mode));
    EXPECT_TRUE(S_ISLNK(StatOf(copy + "/loop").st_mode));

    // A destination inside the source is not copied into itself.
    std::string inside = tree + "/backup";
    ASSERT_TRUE(LCopyFolderTree(tree.c_str(), inside.c_str()));
    // "backup" itself is missing from the expected names: the new folder already lies in the tree
    // while it is walked, and copying it would nest it in itself again and again.
    EXPECT_EQ(FolderEntries(inside), (std::set<std::string>{"a.txt", "sub", "loop"}));
    EXPECT_EQ(ReadFile(inside + "/sub/b.txt"), "b");

    // A source that is a file, and a destination equal to the source, are both refused.
    EXPECT_FALSE(LCopyFolderTree((tree + "/a.txt").c_str(), (dir / "x").c_str()));
    EXPECT_FALSE(LCopyFolderTree(tree.c_str(), tree.c_str()));
}
