/*
 * Drives the headless progress sink the way a task would: it polls for stop, waits and reports
 * status. Stop comes either at a preset poll or from Cancel on another thread, and what is
 * reported is kept as history for comparison.
 */
#include "foundation/threads/LHeadlessProgress.h"

#include <gtest/gtest.h>

#include <thread>

TEST(HeadlessProgress, CancelsAtTheExactPoll) {
    LHeadlessProgress progress;
    // The first two polls answer no stop; the third and later ones answer stop. Waits count as
    // polls too, so the five calls below end with a PollCount of 5.
    progress.CancelAfterPolls(3);
    EXPECT_FALSE(progress.IsSignalled());
    EXPECT_EQ(progress.WaitForStop(0), 0);
    EXPECT_TRUE(progress.IsSignalled());
    EXPECT_EQ(progress.WaitForStopForever(), 1);
    LSignalObject signal;
    signal.Signal();
    EXPECT_EQ(progress.WaitForStopOrSignal(signal, 0), 1);  // stop wins over a set signal
    EXPECT_EQ(progress.PollCount(), 5);
}

TEST(HeadlessProgress, CancelFromAnotherThreadWakesAWaitWithoutLimit) {
    LHeadlessProgress progress;
    std::thread canceller([&] { progress.Cancel(); });
    // The set is empty, so only the cancel can end the wait, whether it comes before or during it.
    LPollSet set;
    EXPECT_EQ(progress.WaitForStopOrFdsForever(&set), 1);
    canceller.join();
}

TEST(HeadlessProgress, RecordsWhatADialogWouldShow) {
    LHeadlessProgress progress;
    // -1.0 means that no progress was reported yet.
    EXPECT_EQ(progress.Progress(), -1.0);
    progress.SetStatusText("Extracting", 0);
    progress.SetStatusText("a.txt", 1);
    progress.SetStatusText("b.txt", 1);
    progress.SetStatusText("ignored", 2);
    progress.SetIndeterminate();
    EXPECT_TRUE(progress.IsIndeterminate());
    progress.SetDeterminate();
    progress.SetProgress(0.25);
    progress.SetProgress(1.0);
    progress.ReportError("Disk full");
    EXPECT_EQ(progress.StatusText(0), "Extracting");
    EXPECT_EQ(progress.StatusHistory(1), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(progress.IsIndeterminate());
    EXPECT_EQ(progress.ProgressHistory(), (std::vector<double>{0.25, 1.0}));
    EXPECT_EQ(progress.Errors(), (std::vector<std::string>{"Disk full"}));
    EXPECT_EQ(progress.PollCount(), 0);
}
