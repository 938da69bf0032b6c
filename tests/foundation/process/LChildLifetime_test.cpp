// What a program killed in the middle of an archive operation leaves behind:
// no tool keeps running (an application it started does), and its staging
// folders and replacement files go with the next operation beside the same
// archive.

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/process/LRunShellCommand.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

struct Held {
    int toolPid = -1;
    int applicationPid = -1;
    std::string folder, file;
};

// Starts the helper program on the target and waits (up to a deadline) for
// what it made.
bool StartHolder(LToolProcess& holder, const std::string& target, Held& held) {
    LToolCommand command{TESSARY_PROCESS_CHILD, "hold", target};
    command.timeoutMs = 60000;
    if (!LRunShellCommandReadOutput(holder, command)) return false;
    LWaitHandler nobody;
    for (int round = 0; round < 200 && holder.Result().output.find('\n') == std::string::npos; ++round)
        if (holder.Pump(nobody, 100) != 0) return false;
    std::istringstream line(holder.Result().output);
    return static_cast<bool>(line >> held.toolPid >> held.applicationPid >> held.folder >> held.file);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

TEST(ChildLifetime, AKilledProgramLeavesNoToolRunningAndItsLeftoversGoWithTheNextOperation) {
    ScopedTempDir dir;
    const std::string archive = dir / "a.zip";
    ASSERT_TRUE(WriteFile(archive, "archive"));
    // This program's own staging folder, in use: it stays.
    LSiblingTemporaryFolder mine;
    ASSERT_TRUE(mine.Create(archive.c_str()));

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        LToolProcess holder;
        Held held;
        ASSERT_TRUE(StartHolder(holder, archive, held)) << holder.Result().errorOutput;
        ASSERT_EQ(kill(held.toolPid, 0), 0) << "the tool runs";
        ASSERT_TRUE(IsFolder(held.folder));
        ASSERT_EQ(kill(holder.Pid(), SIGKILL), 0);
        LWaitHandler nobody;
        EXPECT_EQ(holder.Wait(nobody).end, LToolEnd::Signalled);
        EXPECT_TRUE(ProcessEndsWithin(held.toolPid, 10000)) << "the killed program's tool still runs";
        // An application the program started is the user's: it goes on.
        EXPECT_EQ(kill(held.applicationPid, 0), 0);
        kill(held.applicationPid, SIGKILL);
        EXPECT_TRUE(ProcessEndsWithin(held.applicationPid, 10000));
        // Each run's leftovers stay until the next run beside the archive
        // removes them.
        EXPECT_EQ(FolderEntries(dir.path()),
                  (std::set<std::string>{"a.zip", NameOf(mine.Path()), NameOf(held.folder), NameOf(held.file)}));
    }

    LSiblingTemporaryFolder next;
    ASSERT_TRUE(next.Create(archive.c_str()));
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"a.zip", NameOf(mine.Path()), NameOf(next.Path())}));
    EXPECT_EQ(ReadFile(archive), "archive");
}

// A process made by fork names its leftovers as its own, not as those of the
// process it was copied from (which is still running): they go with the next
// operation beside the archive.
TEST(ChildLifetime, LeftoversOfAForkedProcessAreItsOwn) {
    ScopedTempDir dir;
    const std::string archive = dir / "a.zip";
    ASSERT_TRUE(WriteFile(archive, "archive"));
    LSiblingTemporaryFolder mine;
    ASSERT_TRUE(mine.Create(archive.c_str()));
    tessary::test::ForkedChild child([&](int output) {
        // Left behind on purpose, as by a process that was killed.
        auto* theirs = new LSiblingTemporaryFolder;
        if (!theirs->Create(archive.c_str())) return 1;
        tessary::test::ForkedChild::WriteAll(output, NameOf(theirs->Path()));
        return 0;
    });
    const tessary::test::ChildEnd end = child.Reap();
    ASSERT_TRUE(end.exited && end.exitCode == 0);
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"a.zip", NameOf(mine.Path()), end.output}));

    LSiblingTemporaryFolder next;
    ASSERT_TRUE(next.Create(archive.c_str()));
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"a.zip", NameOf(mine.Path()), NameOf(next.Path())}));
}
