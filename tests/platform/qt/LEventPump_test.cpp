// Pumping events while the main thread waits.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>

#include "foundation/threads/LWaitable.h"
#include "platform/qt/LEventPump.h"
#include "platform/qt/LModalGate.h"
#include "tests/support/qt/WindowTestKit.h"

namespace {

class KeyCountingWidget : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// Its state is set by hand and its wait methods return at once without blocking, so the time spent
// waiting in a test comes from LWaitPumpingEvents.
class Flag : public LSilentWaitable {
public:
    bool ready = false;
    bool IsSignalled() override { return ready; }
    int WaitForStop(int) override { return ready ? 1 : 2; }
    int WaitForStopOrSignal(const LSignalObject&, int) override { return 2; }
    int WaitForStopOrFds(LPollSet*, int) override { return 2; }
};

class PaintCountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// postEvent takes ownership, so the event must come from the heap; it is delivered only when
// events are next processed.
void PostKey(QWidget* target) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
}

}  // namespace

TEST(EventPump, WhileAModalWindowIsUpInputForOtherWindowsIsDropped) {
    KeyCountingWidget main, dialog;
    main.show();
    dialog.show();
    PostKey(&main);
    LProcessPendingEvents();
    EXPECT_EQ(main.keys, 1) << "without a modal window every event goes through";
    EXPECT_EQ(LEventPumpBusyMarker(), 1);

    // Both keys are posted and processed between Begin and End. The main window's count stays at
    // the 1 from before, while the dialog's goes from 0 to 1.
    LModalGate::Instance().Begin(&dialog);
    PostKey(&main);
    PostKey(&dialog);
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    LProcessPendingEvents();
    LModalGate::Instance().End(&dialog);
    EXPECT_EQ(main.keys, 1);
    EXPECT_EQ(dialog.keys, 1);
    EXPECT_TRUE(timerRan) << "everything but input keeps flowing";
}

TEST(EventPump, AWindowJustShownIsPaintedWhileCommandsForWindowsWait) {
    LStartPlatform();
    tessary::test::RecordingWindow commanded;
    commanded.callBase = false;
    tessary::test::CreateShown(commanded);
    PaintCountingWidget window;
    window.resize(200, 100);
    window.show();
    // show() has only queued the painting, so a later count can be put down to LPaintShownWindows.
    ASSERT_EQ(window.paints, 0);
    commanded.PostCommand(7);
    LPaintShownWindows();
    EXPECT_GE(window.paints, 1);
    // The caller is in the middle of its work: a command comes after it.
    EXPECT_TRUE(commanded.commands.empty());
    EXPECT_TRUE(tessary::test::WaitFor([&] { return commanded.commands.size() == 1; }));
}

TEST(EventPump, WaitingAnswersReadyOrTimedOut) {
    Flag flag;
    flag.ready = true;
    bool pumped = false;
    // This timer stays queued through the first wait and runs in the second, which is why pumped
    // is true only after that one.
    QTimer::singleShot(0, [&] { pumped = true; });
    EXPECT_EQ(LWaitPumpingEvents(&flag, true, 1000), 1);
    EXPECT_FALSE(pumped) << "ready at the call: no events were run";

    flag.ready = false;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LWaitPumpingEvents(&flag, true, 40), 2);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_TRUE(pumped);

    // With false as the second argument the 0 is no time-out: the wait goes on until the timer
    // sets the flag after 5 ms.
    QTimer::singleShot(5, [&] { flag.ready = true; });
    EXPECT_EQ(LWaitPumpingEvents(&flag, false, 0), 1);
}
