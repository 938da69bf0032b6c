// Sending and posting commands to windows.
#include <QPointer>
#include <QTabWidget>
#include <atomic>
#include <new>
#include <thread>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LLiveWindows.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LInterWinMessageHandler.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::TestControl;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

class CommandDelivery : public tessary::test::WindowTest {};

// One send and what it should lead to: the return value of LViewSendCommand, and whether the
// window's handler records the command.
struct SendCase {
    std::int32_t id;
    bool answer;
    bool reachesOnCommand;
};

}  // namespace

TEST_F(CommandDelivery, SendDeliversNonNegativeIdsAndOnlyRefreshesForNegativeOnes) {
    // Zero is the lowest id that is delivered and -1 the highest that is refused, so the two rows
    // 0 and -1 pin the boundary.
    const SendCase cases[] = {{0, true, true}, {3054, true, true}, {-1, false, false}, {-5, false, false}};
    for (const SendCase& c : cases) {
        RecordingWindow window;
        // With the base handler on, an ordinary command adds a second refresh, as the help test
        // below shows. Off, the one refresh counted is the delivery's own.
        window.callBase = false;
        CreateShown(window);
        auto* button = new TestControl(ViewOf(window), 7);
        window.updates = 0;
        bool answer = LViewSendCommand(LNativeViewOf(button), c.id, 9, &window);
        EXPECT_EQ(answer, c.answer) << c.id;
        EXPECT_EQ(window.commands.size(), c.reachesOnCommand ? 1u : 0u) << c.id;
        // This holds for the refused ids too: a false answer means that no handler ran, not that
        // the send did nothing.
        EXPECT_EQ(window.updates, 1) << "a visible window is refreshed once for id " << c.id;
        if (c.reachesOnCommand) {
            EXPECT_EQ(window.commands[0], (RecordingWindow::Command{c.id, 9}));
        }
    }
}

TEST_F(CommandDelivery, DeadWindowsAndWindowlessSendersGetNothing) {
    RecordingWindow window;
    CreateShown(window);
    // It has no parent widget to delete it, hence the delete by hand below.
    auto* loose = new TestControl(nullptr, 3);  // in no window
    // The id and the window are both good here, so the sender alone accounts for the refusal. The
    // next line turns this round: a good sender and no window.
    EXPECT_FALSE(LViewSendCommand(LNativeViewOf(loose), 1, 0, &window));
    EXPECT_FALSE(LViewSendCommand(window.view, 1, 0, nullptr));
    delete loose;

    // A view taken out of its superview: no delivery, no refresh.
    QWidget* view = ViewOf(window);
    // Kept so that the view can go back to its old place after the check.
    QWidget* parent = view->parentWidget();
    view->setParent(nullptr);
    window.updates = 0;
    window.SendCommand(5);
    EXPECT_TRUE(window.commands.empty());
    EXPECT_EQ(window.updates, 0);
    // With the view back in place, the destroying flag alone accounts for the refusal that
    // follows.
    view->setParent(parent);

    window.destroying = true;
    window.SendCommand(5);
    EXPECT_TRUE(window.commands.empty());
    // Cleared before the window leaves scope, so that its destructor does not start with the flag
    // already set.
    window.destroying = false;
}

TEST_F(CommandDelivery, AHandlerThatClosesOrDeletesItsWindowGetsNoRefresh) {
    RecordingWindow closing;
    closing.callBase = false;
    CreateShown(closing);
    // Close runs inside the delivery, so the view is already gone when the handler returns and the
    // delivery decides whether to refresh. The window object itself lives on the stack and can
    // still be read afterwards.
    closing.onCommand = [](RecordingWindow& w, std::int32_t, std::int32_t) { w.Close(); };
    closing.updates = 0;
    closing.SendCommand(11);
    EXPECT_EQ(closing.commands.size(), 1u);
    EXPECT_EQ(closing.updates, 0);
    EXPECT_EQ(closing.view, nullptr);

    // The delivery must not read the window after its handler deleted it.
    auto* deleting = new RecordingWindow;
    CreateShown(*deleting);
    auto* button = new TestControl(ViewOf(*deleting), 4);
    // Kept outside the window, because nothing inside it can be read once the handler has run.
    bool deleted = false;
    deleting->onCommand = [&deleted](RecordingWindow& w, std::int32_t, std::int32_t) {
        deleted = true;
        delete &w;
    };
    // The answer is true because the command was delivered, even though the window no longer
    // exists when the call returns.
    EXPECT_TRUE(LViewSendCommand(LNativeViewOf(button), 12, 0, deleting));
    EXPECT_TRUE(deleted);
}

TEST_F(CommandDelivery, AControlOutlivingItsDeletedWindowSendsNothing) {
    // The toolkit deletes a closed window's widgets later; until then a
    // control may still get events (the focus, when a queued activation of
    // its window comes round) and send commands to the window it was made
    // for: to nothing, or to the next window made in the same memory.
    auto* window = new RecordingWindow;
    CreateShown(*window);
    // A QPointer turns null when its widget is deleted, so the assertion after the delete can tell
    // whether the control really outlived its window.
    QPointer<QWidget> button = new TestControl(ViewOf(*window), 4);
    LNativeView* sender = LNativeViewOf(button);
    delete window;
    ASSERT_FALSE(button.isNull()) << "the control went with its window: nothing is left to send";
    // The window pointer dangles here and serves as a bare address: the send has to refuse it
    // without reading through it.
    EXPECT_FALSE(LViewSendCommand(sender, 12, 0, window));
    // This variant gives no answer to compare, so the check is that the call gets through without
    // touching the deleted window.
    LViewSendCommandUnchecked(sender, 12, 0, window);

    // Windows are made without a pass of the event loop, which would delete
    // the control.
    RecordingWindow host;
    CreateShown(host);
    // Both windows of a pass are built in this one buffer, so they have the same address, and
    // comparing window pointers cannot tell the old one from the new. The alignas is needed for
    // placement new.
    alignas(RecordingWindow) unsigned char memory[sizeof(RecordingWindow)];
    // Builds a window in the buffer, either embedded in the host or top-level. The previous
    // occupant must have been destroyed first, and the caller must run the destructor by hand,
    // since delete does not apply to this storage.
    auto make = [&](bool embedded) {
        auto* made = new (memory) RecordingWindow;
        made->callBase = false;
        if (embedded) {
            LWindowCreateEmbeddedView(made, &host, false, false);
        } else {
            LWindowCreate(made, 400, 300, kLWindowTitled, false, nullptr);
            LWindowPrepareToShow(made, kLShowCentredOnScreen, true);
        }
        return made;
    };
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "a window inside another" : "a top-level window");
        RecordingWindow* first = make(embedded);
        QPointer<QWidget> control = new TestControl(ViewOf(*first), 4);
        LNativeView* stale = LNativeViewOf(control);
        // Ends the window but leaves its storage for the next one, while its control waits for the
        // event loop to delete it.
        first->~RecordingWindow();
        // Runs the second window's destructor at the end of the pass, also when an ASSERT below
        // returns early. The buffer is therefore free again before the next pass builds in it.
        struct Ending {
            RecordingWindow* window;
            ~Ending() { window->~RecordingWindow(); }
        } next{make(embedded)};
        ASSERT_FALSE(control.isNull());
        ASSERT_TRUE(next.window->IsAlive());
        // The address belongs to a living window and the id is valid. What must stop the command
        // is that the control was made for the earlier window at that address.
        EXPECT_FALSE(LViewSendCommand(stale, 13, 0, next.window));
        EXPECT_TRUE(next.window->commands.empty());
        // Its own controls still reach it.
        auto* own = new TestControl(ViewOf(*next.window), 5);
        EXPECT_TRUE(LViewSendCommand(LNativeViewOf(own), 14, 0, next.window));
        EXPECT_EQ(next.window->commands.size(), 1u);
    }
    // Gives the toolkit its chance to delete the leftover controls while the host still exists.
    tessary::test::RunPendingEvents();
}

TEST_F(CommandDelivery, HelpIsNeverFollowedByARefresh) {
    RecordingWindow window;
    CreateShown(window);
    window.updates = 0;
    window.SendCommand(kLCommandHelp);
    // The base handler is left on in this test, so zero means that neither it nor the delivery
    // refreshed.
    EXPECT_EQ(window.updates, 0);
    window.SendCommand(42);
    EXPECT_EQ(window.updates, 2);  // the base handler's refresh and the delivery's
}

TEST_F(CommandDelivery, PostsArriveLaterInPostingOrderFromEveryThread) {
    RecordingWindow window;
    window.callBase = false;
    CreateShown(window);
    window.PostCommand(1);
    EXPECT_TRUE(window.commands.empty()) << "a post is never delivered inside the posting call";

    constexpr int kPerThread = 300;
    // Each thread counts up from its own base. The first ends at 10299, well below 20000, so an id
    // alone tells which thread posted it.
    auto poster = [&window](std::int32_t base) {
        for (std::int32_t i = 0; i < kPerThread; ++i) window.PostCommand(base + i);
    };
    std::thread first(poster, 10000);
    std::thread second(poster, 20000);
    // Joining does not run the event loop, so all 600 posts have been made before the wait below
    // starts to deliver them.
    first.join();
    second.join();
    // One post from the main thread and 300 from each of the two others make 601.
    ASSERT_TRUE(WaitFor([&] { return window.commands.size() == 1 + 2 * kPerThread; }));
    EXPECT_EQ(window.commands[0].id, 1);
    std::int32_t lastFirst = 0, lastSecond = 0;
    for (const auto& command : window.commands) {
        // Order is checked for each thread by itself, as the two may interleave freely: 10005 is
        // compared with the last id from the first thread, 20005 with the last from the second.
        std::int32_t& last = command.id >= 20000 ? lastSecond : lastFirst;
        // Skips id 1, which came from the main thread.
        if (command.id < 10000) continue;
        EXPECT_GT(command.id, last);
        last = command.id;
    }
    // With ids that strictly rise and the total of 601, ending on 10299 and 20299 shows that no
    // post was lost or repeated.
    EXPECT_EQ(lastFirst, 10000 + kPerThread - 1);
    EXPECT_EQ(lastSecond, 20000 + kPerThread - 1);
}

TEST_F(CommandDelivery, APostToAWindowThatWentAwayIsDropped) {
    auto* window = new RecordingWindow;
    CreateShown(*window);
    window->PostCommand(5);
    // Joined at once, so a post from the main thread and one from another thread are both pending
    // when the window is deleted.
    std::thread late([window] { window->PostCommand(6); });
    late.join();
    delete window;  // before the main thread reached either post
    tessary::test::RunPendingEvents();
    // The records themselves must go, not just the deliveries, or the count would stay above zero.
    EXPECT_EQ(LPendingPostedCommands(), 0);

    // Destroyed but not deleted: the view has gone, the record is dropped.
    RecordingWindow destroyed;
    CreateShown(destroyed);
    destroyed.PostCommand(7);
    // The object outlives its view here, so its command list can be read to show that nothing
    // arrived.
    LWindowDestroy(&destroyed);
    tessary::test::RunPendingEvents();
    EXPECT_TRUE(destroyed.commands.empty());
}

TEST_F(CommandDelivery, GuardedPostRefusesNegativeIdsAndDeadWindows) {
    RecordingWindow window;
    window.callBase = false;
    CreateShown(window);
    EXPECT_FALSE(LViewPostCommand(window.view, -1, &window));
    EXPECT_FALSE(LViewPostCommand(window.view, 1, nullptr));
    // True means that the post was accepted; the command itself arrives later, from the event
    // loop.
    EXPECT_TRUE(LViewPostCommand(window.view, 2, &window));
    ASSERT_TRUE(WaitFor([&] { return window.commands.size() == 1; }));
    // The refused -1 was posted earlier and posts keep their order, so it would have come first
    // had it been queued.
    EXPECT_EQ(window.commands[0].id, 2);
}

TEST_F(CommandDelivery, AnEmbeddedWindowOnAnUnselectedTabGetsCommandsButNoRefresh) {
    RecordingWindow top;
    CreateShown(top);
    auto* tabs = new QTabWidget(ViewOf(top));
    auto* pageOne = new TestControl(nullptr, 0);
    auto* pageTwo = new TestControl(nullptr, 0);
    // The pages were made without a parent; adding them hands them to the tab widget.
    tabs->addTab(pageOne, "One");
    tabs->addTab(pageTwo, "Two");
    // Each test asks the tab widget when it is called, so its answer follows the later tab
    // switches.
    pageOne->SetTabPageSelectedTest([tabs, pageOne] { return tabs->currentWidget() == pageOne; });
    pageTwo->SetTabPageSelectedTest([tabs, pageTwo] { return tabs->currentWidget() == pageTwo; });
    tabs->show();
    RecordingWindow embedded;
    embedded.callBase = false;
    LWindow holder;  // the embedded window's parent is the page's window view
    holder.view = LNativeViewOf(pageTwo);
    ASSERT_TRUE(LWindowCreateEmbeddedView(&embedded, &holder, false, false));
    // The view belongs to the page, so the holder lets go of it before its own destructor runs.
    holder.view = nullptr;

    tabs->setCurrentIndex(0);
    embedded.updates = 0;
    embedded.SendCommand(3);
    EXPECT_EQ(embedded.commands.size(), 1u);
    EXPECT_EQ(embedded.updates, 0);
    tabs->setCurrentIndex(1);
    // The counter is not cleared in between, so the 1 expected below comes from this command
    // alone.
    embedded.SendCommand(4);
    EXPECT_EQ(embedded.updates, 1);
}

TEST_F(CommandDelivery, ControlsAreFoundAmongDirectChildrenAndOneLevelIntoComposites) {
    RecordingWindow window;
    CreateShown(window);
    QWidget* view = ViewOf(window);
    new TestControl(view, 1);
    // The third argument makes this control a composite, whose children the search also looks at.
    auto* group = new TestControl(view, 2, true);
    auto* radio = new TestControl(group, 21);
    // Sits below the radio control, which is one level further down than the search goes.
    auto* nested = new TestControl(radio, 211);
    auto* plain = new TestControl(view, 3);
    new TestControl(plain, 31);  // inside a control that is no composite

    EXPECT_EQ(LFindControlView(window.view, 2), LNativeViewOf(group));
    EXPECT_EQ(LFindControlView(window.view, 21), LNativeViewOf(radio));
    EXPECT_EQ(LFindControlView(window.view, 211), nullptr) << "two levels deep";
    EXPECT_EQ(LFindControlView(window.view, 31), nullptr);
    EXPECT_EQ(LFindControlView(window.view, 99), nullptr);
    EXPECT_EQ(LFindControlView(nullptr, 1), nullptr);
    (void)nested;
}

TEST_F(CommandDelivery, CommandKeysAndBubblingPostsReachTheRegisteredWindow) {
    // The key is passed by address, and static storage keeps that address valid for the whole
    // test.
    static const char kClickKey = 0;
    RecordingWindow window;
    window.callBase = false;
    CreateShown(window);
    auto* panel = new TestControl(ViewOf(window), 50);
    auto* button = new TestControl(panel, 51);
    // -1 stands for no id under this key; as a negative id it would not be delivered if sent.
    EXPECT_EQ(LViewGetCommandId(LNativeViewOf(button), &kClickKey), -1);
    LViewSetCommandId(LNativeViewOf(button), 3060, &kClickKey);
    EXPECT_TRUE(LViewSendCommandWithKey(LNativeViewOf(button), &kClickKey, &window));
    ASSERT_EQ(window.commands.size(), 1u);
    EXPECT_EQ(window.commands[0].id, 3060);

    // Bubbling needs a window in the live-window list; tag 0 posts nothing.
    window.commands.clear();
    // The window is shown and alive but not registered yet, so the post finds no target.
    LViewPostAction(LNativeViewOf(button));
    tessary::test::RunPendingEvents();
    EXPECT_TRUE(window.commands.empty());
    bool registered = false;
    LRegisterLiveWindow(&window, nullptr, &registered);
    LViewPostAction(LNativeViewOf(button));
    // A plain send delivers id 0, but the bubbling route drops it.
    LViewBubbleCommand(LNativeViewOf(button), 0, 0);
    EXPECT_TRUE(window.commands.empty()) << "a bubbling command is posted";
    ASSERT_TRUE(WaitFor([&] { return !window.commands.empty(); }));
    // A stray command for tag 0 would have time to arrive here, before the count is checked.
    tessary::test::RunPendingEvents();
    ASSERT_EQ(window.commands.size(), 1u);
    // The posted id is the button's own tag, not the 50 of the panel around it.
    EXPECT_EQ(window.commands[0].id, 51);
    // The window is a local, so its record is taken out before it is destroyed.
    LRemoveLiveWindowRecord(&window);
}

TEST_F(CommandDelivery, ParentCommandsGoToTheOwnerUntilItIsGone) {
    RecordingWindow owner;
    owner.callBase = false;
    CreateShown(owner);
    auto* dialog = new RecordingWindow;
    // The last argument gives the dialog's commands their route to the owner. It does not set the
    // owner that LWindowGetOwner reports, which takes the separate call below.
    CreateShown(*dialog, 200, 100, &owner);
    LWindowSendCommandToParent(dialog, 77);
    ASSERT_EQ(owner.commands.size(), 1u);
    LWindowPostCommandToParent(dialog, 78);
    ASSERT_TRUE(WaitFor([&] { return owner.commands.size() == 2; }));
    EXPECT_EQ(LWindowGetOwner(dialog), nullptr) << "the route alone was set at creation";
    LWindowSetOwner(dialog, &owner);
    EXPECT_EQ(LWindowGetOwner(dialog), &owner);
    // Having an owner does not change this: the dialog is its own top level.
    EXPECT_EQ(LWindowGetTopLevel(dialog), dialog);
    delete dialog;

    // An owner deleted first leaves its dialog nothing to reach.
    auto* first = new RecordingWindow;
    CreateShown(*first);
    RecordingWindow orphan;
    CreateShown(orphan, 200, 100, first);
    LWindowSetOwner(&orphan, first);
    delete first;
    EXPECT_EQ(LWindowGetOwner(&orphan), nullptr);
    // Neither call has an answer to check. The test is that they, and the event pass after them,
    // run without reaching for the deleted owner.
    LWindowSendCommandToParent(&orphan, 79);
    LWindowPostCommandToParent(&orphan, 80);
    tessary::test::RunPendingEvents();
}
