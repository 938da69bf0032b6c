#include "foundation/files/LFileLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// An open file description holding a flock() lock: another description of
// the same file, even in this process, conflicts with it.
class Holder {
public:
    Holder(const std::string& path, int operation) {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        locked_ = fd_ >= 0 && flock(fd_, operation | LOCK_NB) == 0;
    }
    ~Holder() {
        if (fd_ >= 0) close(fd_);
    }
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

}  // namespace

TEST(FileLocks, FlockWithRetryGivesUpOrTakesTheLock) {
    ScopedTempDir dir;
    std::string path = dir / "f";
    WriteFile(path, "x");
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        Holder other(path, LOCK_EX);
        ASSERT_TRUE(other.locked());
        // Waits of 2, 4, 8 and 16 ms, then the doubled wait reaches the limit.
        EXPECT_EQ(FlockWithRetry(fd, LOCK_SH, 40), -1);
    }
    EXPECT_EQ(FlockWithRetry(fd, LOCK_EX, 40), 0);
    close(fd);
    EXPECT_EQ(FlockWithRetry(-1, LOCK_EX, 40), -1);
    EXPECT_EQ(FlockWithRetry(fd, LOCK_EX, 40), -1) << "a closed descriptor fails at once";
}

TEST(FileLocks, IsFileLocked) {
    ScopedTempDir dir;
    std::string path = dir / "f";
    WriteFile(path, "x");
    EXPECT_FALSE(LIsFileLocked(path.c_str()));
    {
        Holder shared(path, LOCK_SH);
        EXPECT_TRUE(LIsFileLocked(path.c_str()));
    }
    EXPECT_FALSE(LIsFileLocked(path.c_str()));
    EXPECT_FALSE(LIsFileLocked((dir / "missing").c_str()));
}

TEST(FileLocks, LockFileIsHeldOnceAndDeletedOnlyByItsHolder) {
    ScopedTempDir dir;
    std::string name = dir / "archive.zip";
    std::string lockPath = dir / "archive.lck";
    {
        LLockFile first;
        ASSERT_TRUE(first.Acquire(name.c_str()));
        EXPECT_TRUE(first.IsHeld());
        EXPECT_EQ(std::string(first.Path()), lockPath);
        struct stat st;
        ASSERT_EQ(stat(lockPath.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        {
            LLockFile second;
            EXPECT_FALSE(second.Acquire(name.c_str()));
            EXPECT_FALSE(second.IsHeld());
        }
        // The failed attempt's teardown did not delete the holder's lock file.
        EXPECT_TRUE(PathExists(lockPath));
        EXPECT_TRUE(LIsFileLocked(lockPath.c_str()));
    }
    EXPECT_FALSE(PathExists(lockPath));

    // Re-acquiring with the same object releases the old lock first.
    LLockFile again;
    ASSERT_TRUE(again.Acquire(name.c_str()));
    ASSERT_TRUE(again.Acquire((dir / "other.txt").c_str()));
    EXPECT_FALSE(PathExists(lockPath));
    EXPECT_TRUE(PathExists(dir / "other.lck"));
}

TEST(FileLocks, LockFileThatCannotBeMadeIsNotHeld) {
    ScopedTempDir dir;
    LLockFile lock;
    EXPECT_FALSE(lock.Acquire((dir / "no/such/folder/file.zip").c_str()));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(lock.Acquire(""));

    // A link planted at the lock path is not followed.
    WriteFile(dir / "target", "keep");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "a.lck").c_str()), 0);
    EXPECT_FALSE(lock.Acquire((dir / "a.zip").c_str()));
    lock.Release();
    EXPECT_EQ(ReadFile(dir / "target"), "keep");
    EXPECT_TRUE(PathExists(dir / "a.lck"));
}
