/*
 * Checks how a thread object is started, stopped, joined and started again, and what its waits
 * answer. Waits on a signal or on descriptors return 0 when that is ready, 1 when stop is set and
 * 2 when the time is up. The same wait cases run against a thread and a progress sink through
 * LWaitable, and LWaitHandler, which never stops, comes last.
 */
#include "foundation/threads/LThreadOwner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <unistd.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

// A thread that notes whether stop was already set when it began, then waits
// for stop.
class Waiter final : public LThreadOwner {
public:
    // Stop and join belong in this destructor: Run uses members of this class, and they are gone
    // by the time the base destructor runs.
    ~Waiter() override { SignalStopAndWait(); }
    void Run() override {
        sawStopAtStart = IsSignalled();
        ++runs;
        // Signalled after the two values above are written, so a test that has seen began can rely
        // on them.
        began.Signal();
        WaitForStopForever();
    }
    LSignalObject began;
    // Starts as true so that the check for false also fails if Run never got this far.
    std::atomic<bool> sawStopAtStart{true};
    std::atomic<int> runs{0};
};

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    void Fill() { ASSERT_EQ(write(fds[1], "x", 1), 1); }
};

}  // namespace

TEST(ThreadOwner, StartsStopsThroughItsSignalAndIsJoined) {
    Waiter thread;
    thread.stop.Signal();  // forgotten by Start
    thread.Start(4);
    ASSERT_TRUE(LWaitForStopFd(thread.began.ReadFd(), 10000));
    EXPECT_TRUE(thread.started.IsSet());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_GT(thread.ThreadId(), 0);
    EXPECT_NE(thread.ThreadId(), getpid());
    thread.Start(4);  // still running: nothing happens
    thread.SignalStopAndWait();
    EXPECT_FALSE(thread.sawStopAtStart);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.finished.IsSet());
    EXPECT_EQ(thread.ThreadId(), -1);
    EXPECT_EQ(thread.runs, 1);

    // Still set from the first run; without the reset the wait below would return at once and say
    // nothing about the new thread.
    thread.began.Reset();
    thread.Start(20);  // the ended thread was joined; a new one runs
    ASSERT_TRUE(LWaitForStopFd(thread.began.ReadFd(), 10000));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.finished.IsSet());
    thread.SignalStopAndWait();
    EXPECT_EQ(thread.runs, 2);
}

// The wait rules are shared by every waitable with a stop pipe; each case runs
// against a thread object (not started) and the headless progress sink.
struct StopTarget {
    virtual ~StopTarget() = default;
    virtual LWaitable& waitable() = 0;
    virtual void Stop() = 0;
};

struct ThreadTarget final : StopTarget {
    Waiter thread;
    LWaitable& waitable() override { return thread; }
    void Stop() override { thread.stop.Signal(); }
};

struct SinkTarget final : StopTarget {
    LHeadlessProgress progress;
    LWaitable& waitable() override { return progress; }
    void Stop() override { progress.Cancel(); }
};

class StopWaits : public testing::TestWithParam<bool> {
protected:
    std::unique_ptr<StopTarget> Make() {
        // true selects the thread and false the sink, matching the two values of testing::Bool().
        if (GetParam()) return std::make_unique<ThreadTarget>();
        return std::make_unique<SinkTarget>();
    }
};

TEST_P(StopWaits, SignalWaitsAnswerWhatCameAndStopWins) {
    auto target = Make();
    LWaitable& waitable = target->waitable();
    LSignalObject signal;
    EXPECT_EQ(waitable.WaitForStopOrSignal(signal, 0), 2);
    EXPECT_EQ(waitable.WaitForStop(0), 0);
    signal.Signal();
    EXPECT_EQ(waitable.WaitForStopOrSignal(signal, 0), 0);
    EXPECT_EQ(waitable.WaitForStopOrSignalForever(signal), 0);  // waiting never consumes a signal
    target->Stop();
    // The signal is still set, so both are ready here, and the answer is 1 rather than 0.
    EXPECT_EQ(waitable.WaitForStopOrSignal(signal, 0), 1);
    EXPECT_TRUE(waitable.IsSignalled());
    signal.Reset();
    EXPECT_FALSE(signal.IsSet());
}

// With 255 caller entries the wait appends its stop descriptor at index 255. With 256 there is no
// room for it, yet stop must still be noticed and the caller's last entry must stay as it was.
TEST_P(StopWaits, A255EntrySetGetsTheStopEntryAndAFullSetStaysTheCallers) {
    Pipe quiet, busy;
    // Nobody reads this byte, so the descriptor stays ready through all the cases.
    busy.Fill();
    struct Case {
        int callerEntries;
        bool lastCallerEntryReady;
        bool stop;
        int answer;
    } cases[] = {
        {255, false, false, 2}, {255, true, false, 0}, {255, false, true, 1},
        {256, false, false, 2}, {256, true, false, 0}, {256, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.callerEntries << " entries, ready " << c.lastCallerEntryReady
                                        << ", stop " << c.stop);
        auto target = Make();
        LPollSet set;
        const int last = c.lastCallerEntryReady ? busy.fds[0] : quiet.fds[0];
        // The quiet descriptor fills all places but the last, so an answer of 0 can come only from
        // the last entry.
        for (int i = 0; i < c.callerEntries - 1; ++i) set.Add(quiet.fds[0], POLLIN);
        set.Add(last, POLLIN);
        if (c.stop) target->Stop();
        EXPECT_EQ(target->waitable().WaitForStopOrFds(&set, 0), c.answer);
        // Both sizes end at 256: 255 plus the stop entry, or 256 unchanged.
        EXPECT_EQ(set.count, 256u);
        EXPECT_EQ(set.entries[c.callerEntries - 1].fd, last);
        if (c.callerEntries == 255) {
            EXPECT_NE(set.entries[255].fd, last);  // the stop entry, kept by the caller's set
            EXPECT_EQ(target->waitable().WaitForStop(0), c.stop ? 1 : 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThreadAndHeadlessSink, StopWaits, testing::Bool());

TEST(ThreadOwner, AThreadWaitsOnDescriptorsAndStop) {
    class Reader final : public LThreadOwner {
    public:
        explicit Reader(int fd) : fd_(fd) {}
        ~Reader() override { SignalStopAndWait(); }
        void Run() override {
            for (;;) {
                // Built anew in each round, because a wait can leave its stop entry behind in the
                // set it was given.
                LPollSet set;
                set.Add(fd_, POLLIN);
                if (WaitForStopOrFdsForever(&set) != 0) return;
                char c;
                if (read(fd_, &c, 1) == 1) got += c;
                gotSomething.Signal();
            }
        }
        // Written by the thread and read by the test only after SignalStopAndWait, so it needs no
        // lock.
        std::string got;
        LSignalObject gotSomething;

    private:
        int fd_;
    };
    Pipe pipe;
    // Declared after pipe and so destroyed before it: the thread is joined before its descriptor
    // is closed.
    Reader reader(pipe.fds[0]);
    reader.Start(0);
    pipe.Fill();
    ASSERT_TRUE(LWaitForStopFd(reader.gotSomething.ReadFd(), 10000));
    reader.SignalStopAndWait();
    EXPECT_EQ(reader.got, "x");
    EXPECT_FALSE(reader.IsRunning());
}

TEST(WaitHandler, NeverStopsAndWaitsOnlyForWhatItIsGiven) {
    LWaitHandler nobody;
    LSignalObject signal;
    LPollSet empty;
    EXPECT_FALSE(nobody.IsSignalled());
    EXPECT_EQ(nobody.WaitForStop(1), 0);
    EXPECT_EQ(nobody.WaitForStopOrSignal(signal, 0), 2);
    EXPECT_EQ(nobody.WaitForStopOrFds(&empty, 0), 2);
    // Returns at once although no limit is given, since neither a stop nor a descriptor could ever
    // end this wait.
    EXPECT_EQ(nobody.WaitForStopOrFdsForever(&empty), 2);
    signal.Signal();
    EXPECT_EQ(nobody.WaitForStopOrSignalForever(signal), 0);
    LPollSet set;
    set.Add(signal.ReadFd(), POLLIN);
    EXPECT_EQ(nobody.WaitForStopOrFds(&set, 0), 0);
    // No stop entry was added, unlike in the waits of a thread or sink.
    EXPECT_EQ(set.count, 1u);
}
