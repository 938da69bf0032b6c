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

// What lies beside the archive before a lock is taken, and what must be there
// after it was released: only files the lock did not make, each unchanged.
TEST(FileLocks, LockFileNeverTouchesAFileItDidNotMake) {
    struct Case {
        const char* name;
        const char* userLck;  // content of a user's "archive.lck" (null: none)
        const char* planted;  // content of a file under the lock's own name (null: none)
        bool held;
    };
    const Case cases[] = {
        {"nothing beside the archive", nullptr, nullptr, true},
        {"a user's archive.lck", "user data\n", nullptr, true},
        {"a file under the lock's own name", nullptr, "someone else's\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        const std::string name = dir / "archive.zip";
        LShortString lockPath;
        ASSERT_TRUE(LLockFile::PathFor(name.c_str(), lockPath));
        EXPECT_EQ(std::string(lockPath.c_str()), dir / ".archive.zip.tessary-lock");
        if (c.userLck) {
            ASSERT_TRUE(WriteFile(dir / "archive.lck", c.userLck));
        }
        struct stat before {};
        if (c.planted) {
            ASSERT_TRUE(WriteFile(lockPath.c_str(), c.planted));
            ASSERT_EQ(chmod(lockPath.c_str(), 0644), 0);
            ASSERT_EQ(stat(lockPath.c_str(), &before), 0);
        }
        {
            LLockFile lock;
            EXPECT_EQ(lock.Acquire(name.c_str()), c.held);
            EXPECT_EQ(lock.IsHeld(), c.held);
            if (c.held) {
                EXPECT_STREQ(lock.Path(), lockPath.c_str());
                struct stat made {};
                ASSERT_EQ(stat(lockPath.c_str(), &made), 0);
                EXPECT_EQ(made.st_mode & 0777, 0600u);
                EXPECT_TRUE(LIsFileLocked(lockPath.c_str()));
            }
        }
        if (c.userLck) {
            EXPECT_EQ(ReadFile(dir / "archive.lck"), c.userLck);
        }
        if (c.planted) {
            EXPECT_EQ(ReadFile(lockPath.c_str()), c.planted);
            struct stat after {};
            ASSERT_EQ(stat(lockPath.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode & 0777, 0644u);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        } else {
            EXPECT_FALSE(PathExists(lockPath.c_str())) << "the lock it made goes with the release";
        }
    }
}

TEST(FileLocks, ReleaseRemovesOnlyTheFileThisObjectMade) {
    ScopedTempDir dir;
    const std::string name = dir / "archive.zip";
    LLockFile first;
    ASSERT_TRUE(first.Acquire(name.c_str()));
    const std::string lockPath = first.Path();
    {
        // A second sender of the same archive does without the lock, and its
        // end leaves the first one's file alone.
        LLockFile second;
        EXPECT_FALSE(second.Acquire(name.c_str()));
        second.Release();
    }
    EXPECT_TRUE(PathExists(lockPath));
    EXPECT_TRUE(LIsFileLocked(lockPath.c_str()));

    // Another file put in its place meanwhile is not the one it made.
    ASSERT_TRUE(WriteFile(dir / "other", "not the lock"));
    ASSERT_EQ(rename((dir / "other").c_str(), lockPath.c_str()), 0);
    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_EQ(ReadFile(lockPath), "not the lock");

    // Acquiring again with the same object first releases what it holds.
    ASSERT_EQ(unlink(lockPath.c_str()), 0);
    LLockFile again;
    ASSERT_TRUE(again.Acquire(name.c_str()));
    ASSERT_TRUE(again.Acquire((dir / "other.txt").c_str()));
    EXPECT_FALSE(PathExists(lockPath));
    EXPECT_TRUE(PathExists(dir / ".other.txt.tessary-lock"));
}

TEST(FileLocks, LockFileThatCannotBeMadeIsNotHeld) {
    ScopedTempDir dir;
    LLockFile lock;
    EXPECT_FALSE(lock.Acquire((dir / "no/such/folder/file.zip").c_str()));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(lock.Acquire(""));
    EXPECT_FALSE(lock.Acquire((dir / "folder/").c_str()));
    EXPECT_FALSE(lock.Acquire((std::string(300, 'a') + ".zip").c_str()));

    // A link planted at the lock's name is not followed.
    WriteFile(dir / "target", "keep");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / ".a.zip.tessary-lock").c_str()), 0);
    EXPECT_FALSE(lock.Acquire((dir / "a.zip").c_str()));
    lock.Release();
    EXPECT_EQ(ReadFile(dir / "target"), "keep");
    EXPECT_TRUE(PathExists(dir / ".a.zip.tessary-lock"));
}
