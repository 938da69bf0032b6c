// The portable window: default operations, modal runs and what waits for them.
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "foundation/threads/LTimerOwner.h"
#include "platform/cocoa/controls/LModalRun.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/qt/LQtEventLoopTimer.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

class Window : public tessary::test::WindowTest {};

// A window that overrides nothing.
class PlainWindow : public LWindow {};

// Opens a dialog modally; its handler of 'wrdy' decides how the run goes.
bool OpenWith(RecordingWindow& dialog, LWindow* owner,
              std::function<void(RecordingWindow&)> whenReady) {
    // The handler must be in place before Open, because the ready command arrives during the modal
    // run and Open returns only when that run has ended. A whenReady that neither ends the run nor
    // arranges for its end would leave the test waiting.
    LWindowCreate(&dialog, 300, 200, kLWindowTitled | kLWindowClosable, false, owner ? owner->view : nullptr);
    dialog.onCommand = [whenReady](RecordingWindow& w, std::int32_t id, std::int32_t) {
        if (id == kLCommandWindowReady) whenReady(w);
    };
    return dialog.Open(owner, kLShowCentredOnOwner);
}

// A window with timers of its own.
class TimedWindow : public RecordingWindow, public LTimerOwner {
public:
    void OnTimer(int id) override {
        // The depth is noted before the callback runs, so a callback that ends a modal run cannot
        // change what is recorded for this firing.
        fired.push_back({id, LModalRunDepth()});
        if (onTimer) onTimer(id);
    }
    std::vector<std::pair<int, int>> fired;  // id, modal runs up when it fired
    std::function<void(int)> onTimer;
};

}  // namespace

TEST_F(Window, AWindowThatOverridesNothingClosesOnOkAndOnCancel) {
    // Each code needs a new window, since closing takes the view away.
    for (std::int32_t code : {kLCommandOK, kLCommandCancel}) {
        PlainWindow window;
        CreateShown(window);
        window.SendCommand(code);
        EXPECT_EQ(window.view, nullptr) << code;
    }
    PlainWindow other;
    CreateShown(other);
    // Other commands leave the window open, whether sent directly or posted. The posted one is
    // delivered by running the pending events, so the check has to come after that.
    other.SendCommand(3000);
    other.PostCommand(3001);
    tessary::test::RunPendingEvents();
    EXPECT_NE(other.view, nullptr);
}

TEST_F(Window, OpenAnswersTrueOnlyForTheOkCode) {
    struct Case {
        std::int32_t code;
        bool result;
    };
    const Case cases[] = {{kLCommandOK, true},
                          {kLCommandCancel, false},
                          {static_cast<std::int32_t>(LFourCC("fin!")), false},
                          {1234, false}};
    for (const Case& c : cases) {
        RecordingWindow dialog;
        // EndDialog is called from inside the run. By the time Open returns, the window has been
        // destroyed exactly once and its view is gone, whatever the code was.
        bool result = OpenWith(dialog, nullptr, [&c](RecordingWindow& w) { w.EndDialog(c.code); });
        EXPECT_EQ(result, c.result) << c.code;
        EXPECT_EQ(dialog.destroys, 1);
        EXPECT_EQ(dialog.view, nullptr);
        EXPECT_FALSE(dialog.modalRunning);
    }
    // A window already ending skips the run.
    RecordingWindow ending;
    LWindowCreate(&ending, 300, 200, kLWindowTitled, false, nullptr);
    // No handler here would ever call EndDialog, so the test finishes only because Open sees the
    // flag after the window's initialisation and answers false without starting a run.
    ending.onInit = [](RecordingWindow& w) { w.destroying = true; };
    EXPECT_FALSE(ending.Open(nullptr, kLShowCentredOnScreen));
}

TEST_F(Window, OkThatOnOkRefusesKeepsTheWindowButEndsEditing) {
    RecordingWindow dialog;
    dialog.okAnswer = false;
    QLineEdit* field = nullptr;
    // Both flags start at the opposite of what is expected, so the test fails if the handler never
    // gets to set them.
    bool stillOpen = false, editing = true;
    bool result = OpenWith(dialog, nullptr, [&](RecordingWindow& w) {
        field = new QLineEdit(ViewOf(w));
        field->show();
        field->setFocus();
        // The command is handled before SendCommand returns, so the next two lines see its effect:
        // the run goes on, but the field has lost the focus.
        w.SendCommand(kLCommandOK);
        stillOpen = w.view != nullptr && w.modalRunning;
        editing = field->hasFocus();
        // The refused OK left the run going, so it is ended here; the cancel code is why Open
        // answers false.
        w.EndDialog(kLCommandCancel);
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(editing);
}

TEST_F(Window, EndDialogOnAnEmbeddedPageStopsItsTopLevelRun) {
    RecordingWindow dialog;
    RecordingWindow page;
    bool result = OpenWith(dialog, nullptr, [&page](RecordingWindow& w) {
        ASSERT_NE(LWindowCreateEmbeddedView(&page, &w, false, false), nullptr);
        // The page has no modal run of its own. Its call is passed to the run of the window that
        // holds it, and its OK code becomes the answer of the dialog's Open.
        page.EndDialog(kLCommandOK);
    });
    EXPECT_TRUE(result);
    EXPECT_FALSE(dialog.modalRunning);
    EXPECT_FALSE(page.modalRunning);
}

TEST_F(Window, NestedRunsDisableTheMainMenuOnceUntilTheOuterRunEnds) {
    QMenuBar bar;
    QMenu* file = bar.addMenu("File");
    LCocoaMenuImpl::AddItem(file, 3001, "Open");
    // The bar must be the main menu before the first run starts, as the runs act on whichever menu
    // is set.
    LCocoaMenuImpl::SetMainMenu(&bar);
    std::vector<int> counts;
    std::vector<bool> enabled;
    RecordingWindow outer, inner;
    OpenWith(outer, nullptr, [&](RecordingWindow& o) {
        counts.push_back(LMainMenuDisableCount());
        OpenWith(inner, &o, [&](RecordingWindow& i) {
            counts.push_back(LMainMenuDisableCount());
            i.EndDialog(kLCommandOK);
        });
        // The inner run has returned here, taking the count from 2 back to 1. Since it is not yet
        // 0, the File menu has to be still disabled.
        counts.push_back(LMainMenuDisableCount());
        enabled.push_back(file->menuAction()->isEnabled());
        o.EndDialog(kLCommandOK);
    });
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(enabled, (std::vector<bool>{false}));
    EXPECT_EQ(LMainMenuDisableCount(), 0);
    EXPECT_TRUE(file->menuAction()->isEnabled());
    // The bar is a local of this test, so it is withdrawn as the main menu before it is destroyed.
    LCocoaMenuImpl::SetMainMenu(nullptr);
}

TEST_F(Window, AModalRunHoldsPostsAndTimersOfOtherWindowsUntilItEnds) {
    TimedWindow main;
    main.callBase = false;
    CreateShown(main);
    std::vector<int> depthsAtArrival;
    main.onCommand = [&](RecordingWindow&, std::int32_t id, std::int32_t) {
        // Keeps the number of modal runs up at the moment of delivery: 0 means the post came after
        // the run, 1 that it slipped in during it.
        if (id == 100) depthsAtArrival.push_back(LModalRunDepth());
    };
    // The number of held timers is read from the Qt timer class itself, so the shared timer is
    // cast to it.
    auto* timers = dynamic_cast<LQtEventLoopTimer*>(&LGetEventLoopTimer());
    ASSERT_NE(timers, nullptr);

    TimedWindow dialog;
    std::vector<int> dialogIds;
    bool result = OpenWith(dialog, &main, [&](RecordingWindow& w) {
        main.PostCommand(100);  // waits for the end of the run
        w.PostCommand(200);     // the modal window's own: delivered now
        // The main window's timer is due after 1 ms and the dialog's repeats every 5 ms, so the
        // held one normally comes due first. The fallback of 400 firings at 5 ms gives the two
        // seconds.
        main.SetTimer(1, 1);
        dialog.SetTimer(2, 5);
        dialog.onTimer = [&](int) {
            // Ends the run once the main window's timer has come due and is
            // held (or, should it never be held, after about two seconds).
            bool held = timers->HeldCount() >= 1 && !dialog.commands.empty();
            if (held || dialog.fired.size() >= 400) {
                // The dialog's timer is stopped before the run ends, so its callback is not called
                // again for a finished dialog.
                dialog.KillTimer(2);
                w.EndDialog(kLCommandOK);
            }
        };
    });
    EXPECT_TRUE(result);
    for (const auto& command : dialog.commands) dialogIds.push_back(command.id);
    EXPECT_NE(std::find(dialogIds.begin(), dialogIds.end(), 200), dialogIds.end());
    // What was held is delivered by the event loop, not by Open itself, so the test waits until
    // the post has come once and the timer has fired.
    ASSERT_TRUE(WaitFor([&] { return depthsAtArrival.size() == 1 && !main.fired.empty(); }));
    EXPECT_EQ(depthsAtArrival[0], 0) << "the main window's post arrived only after the run";
    EXPECT_EQ(main.fired[0].second, 0) << "its timer fired only after the run";
    main.KillTimer(1);
}
