// A quit while modal windows run: every run ends, innermost first, the way its
// Cancel would, and the quit follows once none is left; a message box or a
// file panel whose owner window goes away while it runs ends with the Cancel
// answer and is freed once.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LAlert.h"
#include "platform/cocoa/controls/LModalRun.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LQtFilePanelRunner.h"
#include "platform/qt/LModalGate.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LFilePanels.h"

using namespace tessary::test;

namespace {

class ModalQuit : public WindowTest {};

// Calls `then` once a modal widget of the kind is up, from inside its run.
template <typename Widget>
void WhenShown(std::function<void(Widget*)> then) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, then] {
        auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        then(widget);
    });
    poll->start(10);
}

int RunAlert(LNativeView* owner) {
    LAlertRequest request;
    request.message = "Error Creating Folder";
    request.buttons[0] = "OK";
    request.buttons[1] = "Cancel";
    request.suppressionShown = true;
    request.suppressionTitle = "Do not show this message again";
    request.ownerView = owner;
    return LAlertRunModal(request);
}

bool RunOpenPanel(LNativeView* owner) {
    LQtFilePanelRunner runner;
    LFilePanelRequest request;
    request.kind = LFilePanelKind::kOpen;
    request.parent = owner;
    request.title = "Open Archive";
    return runner.RunFilePanel(request);
}

}  // namespace

// The owner window is ended and deleted while the box or panel runs, as the
// main window's close does: the run ends with the Cancel answer, and the
// sanitizer build sees nothing freed twice.
TEST_F(ModalQuit, ABoxOrPanelWhoseOwnerGoesAwayEndsWithTheCancelAnswer) {
    struct Case {
        const char* name;
        std::function<void(std::function<void()>)> whenShown;
        std::function<int(LNativeView*)> run;
        int cancelAnswer;
    };
    const Case cases[] = {
        {"message box", [](std::function<void()> then) { WhenShown<QMessageBox>([then](QMessageBox*) { then(); }); },
         RunAlert, 2},
        {"open panel", [](std::function<void()> then) { WhenShown<QFileDialog>([then](QFileDialog*) { then(); }); },
         [](LNativeView* owner) { return RunOpenPanel(owner) ? 1 : 0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* owner = new RecordingWindow;
        CreateShown(*owner);
        LWindowLifeRef life = owner->Life();
        c.whenShown([owner] { LWindowDestroy(owner); });
        EXPECT_EQ(c.run(owner->view), c.cancelAnswer);
        EXPECT_EQ(LModalGate::Instance().Depth(), 0);
        RunPendingEvents();
        if (life->window) delete owner;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A dialog runs modally, a message box over it; the quit ends the box (its
// Cancel answer), then the dialog (through its Cancel command), and only
// then goes on, with no run left.
TEST_F(ModalQuit, TheQuitEndsTheRunsInnermostFirstAndThenGoesOn) {
    RecordingWindow owner;
    CreateShown(owner);
    RecordingWindow dialog;
    LWindowCreate(&dialog, 300, 200, kLWindowTitled | kLWindowClosable, false, owner.view);
    std::vector<std::string> order;
    int depthAtQuit = -1;
    dialog.onCommand = [&](RecordingWindow& w, std::int32_t id, std::int32_t) {
        if (id == kLCommandCancel) order.push_back("dialog cancelled");
        if (id != kLCommandWindowReady) return;
        WhenShown<QMessageBox>([&](QMessageBox*) {
            LEndModalRunsThen([&] {
                depthAtQuit = LModalGate::Instance().Depth();
                order.push_back("quit");
            });
        });
        order.push_back("box answered " + std::to_string(RunAlert(w.view)));
    };
    EXPECT_FALSE(dialog.Open(&owner, kLShowCentredOnOwner));
    order.push_back("dialog ended");
    ASSERT_TRUE(WaitFor([&] { return depthAtQuit >= 0; }));
    EXPECT_EQ(depthAtQuit, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"box answered 2", "dialog cancelled", "dialog ended", "quit"}));
}

// A dialog that answers its Cancel with a question and then refuses to end:
// the question, begun while the quit waits, ends at once with its Cancel
// answer, and the dialog is stopped with the Cancel code.
TEST_F(ModalQuit, ADialogThatRefusesItsCancelIsStoppedAndItsQuestionEndsAtOnce) {
    RecordingWindow owner;
    CreateShown(owner);
    RecordingWindow dialog;
    dialog.cancelAnswer = false;
    LWindowCreate(&dialog, 300, 200, kLWindowTitled | kLWindowClosable, false, owner.view);
    bool quit = false;
    std::vector<int> answers;
    dialog.onCommand = [&](RecordingWindow& w, std::int32_t id, std::int32_t) {
        if (id == kLCommandWindowReady) LEndModalRunsThen([&] { quit = true; });
        if (id == kLCommandCancel) answers.push_back(RunAlert(w.view));
    };
    EXPECT_FALSE(dialog.Open(&owner, kLShowCentredOnOwner));
    EXPECT_EQ(answers, std::vector<int>{2});
    ASSERT_TRUE(WaitFor([&] { return quit; }));
    EXPECT_EQ(LModalGate::Instance().Depth(), 0);
}

// Without a run the quit goes on at once.
TEST_F(ModalQuit, WithoutARunTheQuitGoesOnAtOnce) {
    bool quit = false;
    LEndModalRunsThen([&] { quit = true; });
    EXPECT_TRUE(quit);
}
