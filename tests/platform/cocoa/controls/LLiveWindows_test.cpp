// Events to registered windows, from the main thread and from others.
#include <atomic>
#include <chrono>

#include "foundation/threads/LMainQueue.h"
#include <thread>

#include "platform/cocoa/controls/LLiveWindows.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LInterWinMessageHandler.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::WaitFor;

namespace {

// One entry for each HandleMessage call. onMainThread is taken while the event is being handled,
// so it tells the delivering thread and not the sending one.
struct Event {
    std::uint32_t id;
    std::int64_t data1;
    std::int64_t data2;
    bool onMainThread;
};

class EventWindow : public RecordingWindow {
public:
    // The handler is an object of its own because registration takes it apart from the window. It
    // holds a plain pointer back and lives inside its owner, so it cannot outlive it.
    class Handler : public LInterWinMessageHandler {
    public:
        explicit Handler(EventWindow* owner) : owner_(owner) {}
        void HandleMessage(std::uint32_t id, std::int64_t data1, std::int64_t data2) override {
            owner_->events.push_back({id, data1, data2, LIsMainThread()});
        }

    private:
        EventWindow* owner_;
    };

    EventWindow() { callBase = false; }
    // The body of a destructor runs before the members go, so the record is taken off the list
    // while the handler it points to still exists.
    ~EventWindow() override { LRemoveLiveWindowRecord(this); }
    // The flag goes in by address. While it is set a further call adds nothing, so a test that
    // wants a new record has to clear it by hand first.
    void Register() { LRegisterLiveWindow(this, &handler, &registered); }

    // Only the pointer is stored at this point: events is declared further down and is not
    // constructed yet.
    Handler handler{this};
    bool registered = false;
    std::vector<Event> events;
};

class LiveWindows : public tessary::test::WindowTest {};

}  // namespace

TEST_F(LiveWindows, EventsOnTheMainThreadArriveBeforeTheSendReturns) {
    EventWindow window;
    CreateShown(window);
    EXPECT_FALSE(LViewSendEvent(window.view, 1, 2, 3)) << "not registered yet";
    window.Register();
    window.Register();  // once only
    EXPECT_EQ(LLiveWindowCount(), 1u);
    EXPECT_EQ(LLiveWindowAdd(&window), LLiveWindowFind(&window)) << "adding twice keeps one record";

    // No event loop runs between the send and the checks, so the handler must have been called
    // from within the send.
    EXPECT_TRUE(LViewSendEvent(window.view, 1, 2, 3));
    ASSERT_EQ(window.events.size(), 1u);
    EXPECT_EQ(window.events[0].data2, 3);

    // Id -1 is a command for the window bound to the view, registered or not.
    EXPECT_TRUE(LViewSendEvent(window.view, kLEventCommand, 3100, 4));
    ASSERT_EQ(window.commands.size(), 1u);
    EXPECT_EQ(window.commands[0], (RecordingWindow::Command{3100, 4}));
    // Without a view there is no bound window, so even a command is answered with false.
    EXPECT_FALSE(LViewSendEvent(nullptr, kLEventCommand, 1, 0));
}

TEST_F(LiveWindows, ARecordWithoutHandlerDropsEventsButCommandsStillWork) {
    EventWindow window;
    CreateShown(window);
    // Makes the record alone, without the handler that Register would pass along.
    LLiveWindowAdd(&window);
    // True although no handler ran: the answer tells that the window has a record, not that
    // somebody looked at the event.
    EXPECT_TRUE(LViewSendEvent(window.view, 8, 0, 0));
    EXPECT_TRUE(window.events.empty());
    EXPECT_TRUE(LViewSendEvent(window.view, kLEventCommand, 5, 0));
    EXPECT_EQ(window.commands.size(), 1u);
}

TEST_F(LiveWindows, AWorkerWaitsForTheMainThreadToHandleItsEvent) {
    EventWindow window;
    CreateShown(window);
    window.Register();
    LViewAnchorRef anchor = LViewGetAnchor(window.view);
    // -1 means no answer yet; the worker stores 0 or 1, the result of its send.
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = LViewSendEvent(anchor, 21, 1, 2) ? 1 : 0; });
    // The wait must come before the join. The worker is held until the main thread handles the
    // event, so joining first would leave both threads waiting for each other.
    ASSERT_TRUE(WaitFor([&] { return answer.load() != -1; }));
    worker.join();
    EXPECT_EQ(answer.load(), 1);
    ASSERT_EQ(window.events.size(), 1u);
    EXPECT_TRUE(window.events[0].onMainThread);
}

TEST_F(LiveWindows, AnEventForAWindowUnregisteredMeanwhileIsDroppedAndTheSenderReleased) {
    // On the heap, so that the window can go in the middle of the test while the worker is still
    // sending.
    auto* window = new EventWindow;
    CreateShown(*window);
    window->Register();
    LViewAnchorRef anchor = LViewGetAnchor(window->view);
    std::atomic<bool> sent{false};
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        // Set before the send, so it tells that the worker is about to send, not that the event is
        // queued. The window may go before or after the queuing, and the answer must be 0 either
        // way.
        sent = true;
        answer = LViewSendEvent(anchor, 22, 0, 0) ? 1 : 0;
    });
    // Waits without running the event loop, so the event cannot be handled
    // before the window goes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!sent.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(sent.load());
    // The destructor takes the record off the list on the main thread, before the event loop has
    // had a chance to handle the event.
    delete window;
    ASSERT_TRUE(WaitFor([&] { return answer.load() != -1; }));
    worker.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(LLiveWindowCount(), 0u);
}

TEST_F(LiveWindows, AQueuedEventNeverReachesALaterWindowInTheSameRecord) {
    auto* first = new EventWindow;
    CreateShown(*first);
    first->Register();
    LIOSEventHandlerRecord* record = LLiveWindowFind(first);
    // With these two last arguments the call queues the event even on the main thread; the same
    // call further down finds the list still empty right after it.
    PostEventToWindow(record, 30, 0, 0, false, true);
    // Leaves the queued event with the address of a record that is no longer listed.
    delete first;

    EventWindow second;
    LWindowCreate(&second, 300, 200, kLWindowTitled, false, nullptr);
    second.Register();  // before the queued event is looked at
    // A precondition of the test: with a different record the event could not be mistaken for one
    // of the second window, and the check below would prove nothing.
    ASSERT_EQ(LLiveWindowFind(&second), record) << "the freed record is used again";
    tessary::test::RunPendingEvents();
    EXPECT_TRUE(second.events.empty());

    // The same record, still listed, gets a queued event.
    PostEventToWindow(LLiveWindowFind(&second), 31, 0, 0, false, true);
    EXPECT_TRUE(second.events.empty());
    ASSERT_TRUE(WaitFor([&] { return second.events.size() == 1; }));
    EXPECT_EQ(second.events[0].id, 31u);
}

TEST_F(LiveWindows, AnEventPostedFromAnotherThreadNeverReachesALaterWindowInTheSameRecord) {
    auto* first = new EventWindow;
    CreateShown(*first);
    first->Register();
    LIOSEventHandlerRecord* record = LLiveWindowFind(first);
    // Posted without waiting, so the event sits in the main queue until the
    // event loop runs again.
    std::thread worker([record] { PostEventToWindow(record, 32, 0, 0, false, false); });
    // The worker does not wait for the handling, so it can be joined at once. After the join the
    // event is surely posted, and before the first window goes.
    worker.join();
    delete first;

    EventWindow second;
    LWindowCreate(&second, 300, 200, kLWindowTitled, false, nullptr);
    second.Register();
    ASSERT_EQ(LLiveWindowFind(&second), record) << "the freed record is used again";
    tessary::test::RunPendingEvents();
    EXPECT_TRUE(second.events.empty()) << "the event was meant for the first window";

    // From another thread to the record while it is still listed: delivered.
    LIOSEventHandlerRecord* current = LLiveWindowFind(&second);
    std::thread again([current] { PostEventToWindow(current, 33, 0, 0, false, false); });
    again.join();
    ASSERT_TRUE(WaitFor([&] { return second.events.size() == 1; }));
    EXPECT_EQ(second.events[0].id, 33u);
    EXPECT_TRUE(second.events[0].onMainThread);
}

TEST_F(LiveWindows, TheDelayedPathFindsTheWindowAgainByItsView) {
    EventWindow window;
    CreateShown(window);
    window.Register();
    // The record passed here is removed before the event arrives, so delivery cannot depend on it.
    PostEventToWindowDelayed(LLiveWindowFind(&window), 40, 0, 0);
    // Registered again meanwhile: a new record, found through the view.
    LRemoveLiveWindowRecord(&window);
    // Without this the next Register would take the window for registered and make no record.
    window.registered = false;
    window.Register();
    ASSERT_TRUE(WaitFor([&] { return window.events.size() == 1; }));
    EXPECT_EQ(window.events[0].id, 40u);
}
