#include "foundation/startup/LRunningLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "foundation/files/LStandardFolders.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

const char kProbe[] = TESSARY_PROBE;

std::string Caches() {
    LShortString caches;
    GetCachesFolder(caches);
    return caches.c_str();
}

// Another process of the program that takes the running lock and holds it
// until its input is closed.
class OtherProcess {
public:
    OtherProcess() {
        LToolCommand command{kProbe, "-running-lock"};
        command.stdinMode = LStdinMode::Pipe;
        started = process.Start(command);
    }
    // The first line it printed: its view of the lock.
    std::string State() {
        LWaitHandler nobody;
        const std::int64_t deadline = LMonotonicMs() + 10000;
        while (process.IsRunning() && process.Result().output.find('\n') == std::string::npos &&
               LMonotonicMs() < deadline) {
            process.Pump(nobody, 200);
        }
        const std::string& output = process.Result().output;
        return output.substr(0, output.find('\n'));
    }
    // Lets it end normally.
    void End() {
        process.CloseInput();
        LWaitHandler nobody;
        process.Wait(nobody);
    }

    LToolProcess process;
    bool started = false;
};

}  // namespace

TEST(RunningLock, TheFileIsNamedAfterTheUser) {
    struct Case {
        const char* logname;
        const char* user;
        std::string name;
    };
    const Case cases[] = {
        {"alice", "bob", "_tessary_rl_alice"},
        {"", "bob", "_tessary_rl_bob"},
        {nullptr, "bob", "_tessary_rl_bob"},
        {nullptr, nullptr, "_tessary_rl_"},
        {"../../x", nullptr, "_tessary_rl_.._.._x"},
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        env.Set("LOGNAME", c.logname).Set("USER", c.user);
        LShortString path;
        ASSERT_TRUE(LRunningLock::LockPath(path));
        EXPECT_EQ(path.c_str(), Caches() + "/" + c.name);
    }
}

TEST(RunningLock, OnlyTheHolderRemovesItAndADeadHolderGivesItBack) {
    LShortString path;
    ASSERT_TRUE(LRunningLock::LockPath(path));
    const std::string file = path.c_str();
    {
        LRunningLock lock;
        bool leftBehind = true;
        ASSERT_EQ(lock.Acquire(&leftBehind), LLockFileState::Held);
        EXPECT_FALSE(leftBehind);
        EXPECT_EQ(ModeOf(file), 0600u);

        // Another start of the program sees the lock held and, ending,
        // leaves the file to its holder.
        OtherProcess other;
        ASSERT_TRUE(other.started);
        EXPECT_EQ(other.State(), "held-by-other");
        other.End();
        EXPECT_TRUE(PathExists(file));

        lock.Release();
        EXPECT_FALSE(PathExists(file));
        EXPECT_EQ(lock.Descriptor(), -1);
    }

    // A holder that is killed leaves the file; the next start takes it over
    // and learns that the last run did not end normally.
    OtherProcess holder;
    ASSERT_TRUE(holder.started);
    ASSERT_EQ(holder.State(), "held");
    ASSERT_EQ(kill(holder.process.Pid(), SIGKILL), 0);
    ASSERT_TRUE(ProcessEndsWithin(holder.process.Pid(), 10000));
    EXPECT_TRUE(PathExists(file));
    LRunningLock next;
    bool leftBehind = false;
    EXPECT_EQ(next.Acquire(&leftBehind), LLockFileState::Held);
    EXPECT_TRUE(leftBehind);
    next.Release();
    EXPECT_FALSE(PathExists(file));
}
