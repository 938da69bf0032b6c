/*
 * Runs WaitForFilesAndMove on real temporary folders while a fake progress sink plays the program
 * that drops the files. The job scans the watched folder, then waits one second through the sink.
 * The sink returns at once and runs the test's callback, so files change at known points between
 * two scans. A job ends as done, cancelled or failed, and the tests compare the folders, the list
 * in the job and the texts the sink collected.
 */
#include "foundation/apps/LFileWaitJob.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/threads/LWaitable.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// A progress sink whose one-second waits between passes return at once and
// let the test act as the other program does meanwhile.
class PassSink final : public LSilentWaitable {
public:
    // May stay empty, in which case nothing happens between the scans.
    std::function<void(int pass)> betweenPasses;
    // Counts waits, not scans: the scan that ends the job is not followed by a wait, so it is not
    // included.
    int passes = 0;
    // Zero means no cancel, because the counter is raised before the comparison and so is at least
    // 1 there.
    int cancelAtPass = 0;
    std::vector<std::string> details, errors;

    bool IsSignalled() override { return false; }
    int WaitForStop(int timeoutMs) override {
        // The idle limit is given in seconds, so the expected counts in these tests hold only
        // while each wait is one second long.
        EXPECT_EQ(timeoutMs, 1000);
        ++passes;
        if (betweenPasses) betweenPasses(passes);
        return passes == cancelAtPass ? 1 : 0;
    }
    int WaitForStopOrSignal(const LSignalObject&, int) override { return 2; }
    int WaitForStopOrFds(LPollSet*, int) override { return 2; }
    void SetStatusText(const char* text, int line) override {
        if (line == 1) details.emplace_back(text);
    }
    void ReportError(const char* text) override { errors.emplace_back(text); }
};

}  // namespace

TEST(FileWaitJob, WaitsWhileFilesAreWrittenThenMovesThemWithoutReplacingAny) {
    ScopedTempDir root;
    const std::string watched = root / "drop", target = root / "target";
    MakeFolders(watched);
    MakeFolders(target);
    ASSERT_TRUE(WriteFile(watched + "/a.txt", "a"));
    ASSERT_TRUE(WriteFile(watched + "/b.txt", "b"));
    ASSERT_TRUE(WriteFile(target + "/a.txt", "the user's own"));
    // b.txt is still being written under an exclusive lock in the first pass.
    int writer = open((watched + "/b.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // The lock belongs to this open file and is advisory: writes by others would still succeed, so
    // the job notices it only by testing for a lock itself. Closing the descriptor after the first
    // pass releases it.
    ASSERT_EQ(flock(writer, LOCK_EX), 0);

    PassSink sink;
    sink.betweenPasses = [&](int pass) {
        if (pass == 1) {
            ASSERT_EQ(write(writer, "bb", 2), 2);
            close(writer);
        }
        if (pass == 2) {
            ASSERT_TRUE(WriteFile(watched + "/a.txt", "a grown"));
        }
    };
    LFileWaitJob job;
    job.watchedFolder.Set(watched.c_str());
    job.targetFolder.Set(target.c_str());
    job.expected = 2;
    EXPECT_EQ(WaitForFilesAndMove(&sink, &job), LTaskResult::Done);

    // Pass 1 sees a, pass 2 b, pass 3 a's growth, pass 4 nothing new.
    EXPECT_EQ(sink.passes, 3);
    // The first two names come from the scans and the last two from the move. The growth of a.txt
    // adds no text of its own but puts the file behind b.txt, the same order as in job.files
    // below.
    EXPECT_EQ(sink.details, (std::vector<std::string>{"a.txt", "b.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(ReadFile(target + "/a.txt"), "the user's own");
    EXPECT_EQ(ReadFile(target + "/a_0.txt"), "a grown");
    EXPECT_EQ(ReadFile(target + "/b.txt"), "bbb");
    EXPECT_EQ(sink.errors, (std::vector<std::string>{
                               "\"a.txt\" already exists in the target folder. It will be renamed to \"a_0.txt\""}));
    EXPECT_FALSE(PathExists(watched));
    ASSERT_EQ(job.files.size(), 2u);
    EXPECT_EQ(job.files[0].path, target + "/b.txt");
    EXPECT_EQ(job.files[1].path, target + "/a_0.txt");
}

TEST(FileWaitJob, ACancelDeletesTheWatchedFolderAndNoTargetLeavesTheFiles) {
    ScopedTempDir root;
    const std::string watched = root / "drop";
    MakeFolders(watched);
    ASSERT_TRUE(WriteFile(watched + "/part.bin", "x"));

    PassSink cancelling;
    cancelling.cancelAtPass = 2;
    LFileWaitJob job;
    job.watchedFolder.Set(watched.c_str());
    job.targetFolder.Set((root / "target").c_str());
    job.expected = 3;
    // One file never reaches the expected three, so only the second wait's answer of 1 can end
    // this job. The target folder must not have been created by then.
    EXPECT_EQ(WaitForFilesAndMove(&cancelling, &job), LTaskResult::Cancelled);
    EXPECT_FALSE(PathExists(watched));
    EXPECT_FALSE(PathExists(root / "target"));

    // The cancelled job removed the folder, so the second half has to make it again.
    MakeFolders(watched);
    ASSERT_TRUE(WriteFile(watched + "/done.bin", "x"));
    PassSink sink;
    LFileWaitJob stay;
    stay.watchedFolder.Set(watched.c_str());
    stay.expected = 1;
    EXPECT_EQ(WaitForFilesAndMove(&sink, &stay), LTaskResult::Done);
    EXPECT_EQ(ReadFile(watched + "/done.bin"), "x");
}

TEST(FileWaitJob, FilesThatNeverComeEndTheWaitAfterTheIdleLimit) {
    ScopedTempDir root;
    const std::string watched = root / "drop";
    MakeFolders(watched);
    ASSERT_TRUE(WriteFile(watched + "/first.bin", "x"));

    PassSink sink;
    // The one file that comes grows once, after the second wait: the idle
    // count starts again there.
    sink.betweenPasses = [&](int pass) {
        if (pass == 2) {
            ASSERT_TRUE(WriteFile(watched + "/first.bin", "xx"));
        }
    };
    LFileWaitJob job;
    job.watchedFolder.Set(watched.c_str());
    job.expected = 2;
    job.idleLimitSeconds = 3;
    EXPECT_EQ(WaitForFilesAndMove(&sink, &job), LTaskResult::Failed);
    // Two waits pass before the growth is seen, and three more without news reach the limit of 3,
    // which gives five.
    EXPECT_EQ(sink.passes, 5);  // new, idle, grown, then three idle seconds
    EXPECT_EQ(sink.errors, std::vector<std::string>{"Gave up waiting: no new file arrived for 3 seconds."});
    EXPECT_TRUE(job.files.empty());
    EXPECT_FALSE(PathExists(watched));
}
