/*
 * Checks the named lock between real processes: a forked child competes with the test for the same
 * lock file. Two pipes set the order of events, one carrying the child's progress to the test and
 * the other the test's permission to release. Whether the lock is held is judged from outside, by
 * trying flock on a separate open of the file.
 */
#include "foundation/files/LInterProcessLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/threads/LPollWait.h"

namespace {

const char kName[] = "com.orvelsoftware.LProcessDownloadAndInstallComponent";

std::string LockFile() { return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tessary/" + kName + ".lock"; }

// True when another open of the lock file could take the lock right now.
bool LockIsFree() {
    // An flock lock belongs to one open of the file, so this new open conflicts even with a lock
    // held by this same process. Closing it gives back a lock the probe itself obtained. A file
    // that cannot be opened counts as not free.
    int fd = open(LockFile().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

// Waits up to the time for one byte from the descriptor.
char ReadByte(int fd, int timeoutMs) {
    // A result of 0 stands for a timeout as well as for a failed or ended read.
    if (!LWaitForStopFd(fd, timeoutMs)) return 0;
    char c = 0;
    return read(fd, &c, 1) == 1 ? c : 0;
}

// A second process that takes the lock: it reports 'T' before Acquire and 'G'
// once it holds it, then holds it until it is killed or told to release.
pid_t StartContender(int report, int release) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    LInterProcessLock lock;
    lock.Create(kName);
    if (write(report, "T", 1) != 1) _exit(2);
    lock.Acquire();
    if (write(report, "G", 1) != 1) _exit(2);
    char c;
    // Exit code 2 means a report could not be written, 3 that no release byte came. The child
    // leaves by _exit so that it never runs on into the test runner it was copied from.
    if (read(release, &c, 1) != 1) _exit(3);
    lock.Release();
    _exit(0);
}

}  // namespace

TEST(InterProcessLock, KeyComesFromTheName) {
    // The three values fit a sum that starts at 11223 and for each byte is multiplied by 32 and
    // has the byte added, kept to 32 bits. For "ab": 11223 * 32 + 97 = 359233, then 359233 * 32 +
    // 98 = 11495554.
    EXPECT_EQ(LInterProcessLock::KeyForName(kName), 656974388);
    EXPECT_EQ(LInterProcessLock::KeyForName("ab"), 11495554);
    EXPECT_EQ(LInterProcessLock::KeyForName(""), 11223);
}

TEST(InterProcessLock, TwoProcessesAreSerialised) {
    LInterProcessLock mine;
    ASSERT_TRUE(mine.Create(kName));
    struct stat info {};
    ASSERT_EQ(stat((std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tessary").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    mine.Acquire();
    EXPECT_FALSE(LockIsFree());

    int report[2], release[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t contender = StartContender(report[1], release[0]);
    ASSERT_GT(contender, 0);
    ASSERT_EQ(ReadByte(report[0], 10000), 'T');
    // The 'T' has already arrived, so silence now means the child is waiting in Acquire and not
    // that it is slow to start.
    EXPECT_EQ(ReadByte(report[0], 300), 0) << "the second process got the lock while the first held it";

    mine.Release();
    EXPECT_EQ(mine.semid, -1);
    EXPECT_EQ(ReadByte(report[0], 10000), 'G');
    EXPECT_FALSE(LockIsFree());
    ASSERT_EQ(write(release[1], "R", 1), 1);
    int status = 0;
    // Waiting for the child to end first makes sure its release is over before the lock is probed.
    ASSERT_EQ(waitpid(contender, &status, 0), contender);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(LockIsFree());
    for (int fd : {report[0], report[1], release[0], release[1]}) close(fd);
}

TEST(InterProcessLock, AHolderThatDiesGivesTheLockBack) {
    int report[2], release[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t holder = StartContender(report[1], release[0]);
    ASSERT_EQ(ReadByte(report[0], 10000), 'T');
    ASSERT_EQ(ReadByte(report[0], 10000), 'G');
    EXPECT_FALSE(LockIsFree());
    // SIGKILL gives the holder no chance to run any cleanup, so the lock can only come back
    // through the system closing its descriptors.
    kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(LockIsFree());
    LInterProcessLock mine;
    ASSERT_TRUE(mine.Create(kName));
    mine.Acquire();
    EXPECT_FALSE(LockIsFree());
    for (int fd : {report[0], report[1], release[0], release[1]}) close(fd);
}

TEST(InterProcessLock, WithoutALockFileAcquireReturnsAtOnce) {
    LInterProcessLock lock;
    // An empty name yields no lock file. Acquire must then return instead of blocking, and Release
    // must cope with nothing being held.
    EXPECT_FALSE(lock.Create(""));
    lock.Acquire();
    lock.Release();
    EXPECT_EQ(lock.semid, -1);
}
