// The progress dialog: work on the main thread in a modal session, with
// Cancel, confirmation, errors and the waits that keep the window alive.
#include "ui/framework/LModalDialog.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "foundation/interaction/LProgressTask.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LSignalObject.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::ClickLater;
using tessary::test::FindButton;
using tessary::test::ScriptedAnswerer;
using tessary::test::ScriptedModalResponder;
using tessary::test::TopModalWindow;

namespace {

class ProgressDialog : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        LInstallProgressWindowRunner(true);
    }
    void TearDown() override {
        LInstallProgressWindowRunner(false);
        WindowTest::TearDown();
        EXPECT_EQ(TopModalWindow(), nullptr);
    }
};

// A progress dialog whose Run is a function of the dialog.
template <class Base>
class TaskOf : public Base {
public:
    template <class... Args>
    explicit TaskOf(std::function<bool(TaskOf&)> run, Args... args) : Base(args...), run_(std::move(run)) {}
    bool Run() override { return run_(*this); }

    std::string Text(std::int32_t id) {
        char text[kLShortStringSize] = {};
        this->Window().GetControlText(id, text);
        return text;
    }

private:
    std::function<bool(TaskOf&)> run_;
};
using Task = TaskOf<LModalDialog>;
using ConfirmTask = TaskOf<LConfirmCancelModalDialog>;

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

TEST_F(ProgressDialog, CancelStopsAWorkerThatPollsWhileTheWindowStaysUntilTheWorkReturns) {
    bool windowUp = false, cancelEnabled = true;
    std::string line0, line1;
    int bar = 0, polls = 0;
    const LTaskResult result = LRunProgressTask(nullptr, "Copying", 0, [&](LWaitable& progress) {
        progress.SetStatusText("Copying files", 0);
        progress.SetStatusText("a.txt", 1);
        progress.SetStatusText("never shown", 2);
        progress.SetProgress(0.5);
        ClickLater(20, "Cancel");  // once the work runs, however slow the start was
        while (!progress.IsSignalled()) polls = 1;
        auto& task = dynamic_cast<LModalDialog&>(progress);
        char text[kLShortStringSize] = {};
        task.Window().GetControlText(kLProgressLine0Id, text);
        line0 = text;
        task.Window().GetControlText(kLProgressLine1Id, text);
        line1 = text;
        bar = tessary::test::ProgressOf(task.Window(), kLProgressBarId);
        QWidget* window = TopModalWindow();
        windowUp = window && window->windowTitle() == "Copying";
        cancelEnabled = FindButton(window, "Cancel") && FindButton(window, "Cancel")->isEnabled();
        return LTaskResult::Cancelled;
    });
    EXPECT_EQ(result, LTaskResult::Cancelled);
    EXPECT_GT(polls, 0);
    EXPECT_TRUE(windowUp);
    EXPECT_FALSE(cancelEnabled) << "Cancel greys out at once";
    EXPECT_EQ(line0, "Copying files");
    EXPECT_EQ(line1, "a.txt");
    EXPECT_EQ(bar, 50);
}

TEST_F(ProgressDialog, ContinueInTheConfirmationKeepsTheWorkRunningAndAbortAnywayStopsIt) {
    ScriptedAnswerer user;
    user.AnswerBox(2);  // "Continue"
    user.AnswerBox(1);  // "Abort Anyway"
    bool secondClick = false;
    bool stoppedAfterSecond = false;
    ConfirmTask task(
        [&](ConfirmTask& self) {
            // Both clicks come once the work runs, however slow the start was.
            ClickLater(20, "Cancel");
            QTimer::singleShot(150, [&] {
                secondClick = true;
                if (QAbstractButton* cancel = FindButton(TopModalWindow(), "Cancel")) {
                    EXPECT_TRUE(cancel->isEnabled()) << "Continue left Cancel enabled";
                    cancel->click();
                }
            });
            while (!self.IsSignalled()) {
            }
            stoppedAfterSecond = secondClick;
            return true;
        },
        "Copying", "Stop copying the files?");
    EXPECT_EQ(task.DoModal(nullptr), 1);
    EXPECT_TRUE(stoppedAfterSecond);
    ASSERT_EQ(user.boxes().size(), 2u);
    EXPECT_EQ(user.boxes()[0].headline, "Confirm Cancel");
    EXPECT_EQ(user.boxes()[0].text, "Stop copying the files?");
    EXPECT_EQ(user.boxes()[0].buttons, (std::vector<std::string>{"Abort Anyway", "Continue"}));
    EXPECT_EQ(user.boxes()[0].alertStyle, kLAlertStyleWarning);
}

TEST_F(ProgressDialog, WaitsOnAPipeAnswerReadyTimeOutAndDone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Task task([&](Task& self) {
        LPollSet set;
        set.Add(fds[0], POLLIN);
        QTimer::singleShot(50, [&] { EXPECT_EQ(write(fds[1], "x", 1), 1); });
        EXPECT_EQ(self.WaitForStopOrFds(&set, 5000), 0) << "ready";
        char byte;
        EXPECT_EQ(read(fds[0], &byte, 1), 1);

        std::int64_t start = LMonotonicMs();
        set = LPollSet();
        set.Add(fds[0], POLLIN);
        EXPECT_EQ(self.WaitForStopOrFds(&set, 100), 2) << "time-out";
        EXPECT_GE(LMonotonicMs() - start, 100);
        EXPECT_EQ(self.WaitForStop(0), 0) << "a pass, not done";

        LSignalObject signal;
        QTimer::singleShot(30, [&] { signal.Signal(); });
        EXPECT_EQ(self.WaitForStopOrSignal(signal, 5000), 0);

        // An empty set is never ready: the wait sleeps to its time-out
        // instead of spinning.
        LPollSet empty;
        start = LMonotonicMs();
        const double cpu = CpuSeconds();
        EXPECT_EQ(self.WaitForStopOrFds(&empty, 300), 2);
        EXPECT_GE(LMonotonicMs() - start, 300);
        EXPECT_LT(CpuSeconds() - cpu, 0.15);

        ClickLater(50, "Cancel");
        set = LPollSet();
        set.Add(fds[0], POLLIN);
        EXPECT_EQ(self.WaitForStopOrFdsForever(&set), 1) << "done";
        start = LMonotonicMs();
        EXPECT_EQ(self.WaitForStop(1000), 1);
        EXPECT_EQ(self.WaitForStopOrFdsForever(&empty), 1);
        EXPECT_LT(LMonotonicMs() - start, 500) << "a done dialog answers at once";
        return true;
    },
              "Waiting");
    EXPECT_EQ(task.DoModal(nullptr), 1);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(ProgressDialog, ReportErrorShowsTheErrorUnderTheTitleAndTheWorkGoesOn) {
    ScriptedAnswerer user;
    user.AnswerBox(1);
    const LTaskResult result = LRunProgressTask(nullptr, "Extracting", 0, [](LWaitable& progress) {
        progress.ReportError("The disk is full.");
        return LTaskResult::Done;
    });
    EXPECT_EQ(result, LTaskResult::Done);
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(user.boxes()[0].headline, "Extracting");
    EXPECT_EQ(user.boxes()[0].text, "The disk is full.");
    EXPECT_EQ(user.boxes()[0].buttons, std::vector<std::string>{"Continue"});
    EXPECT_EQ(user.boxes()[0].alertStyle, kLAlertStyleCritical);
}

TEST_F(ProgressDialog, TheTitleIsCopiedSoABufferThatChangesDoesNotReachTheWindow) {
    char title[64];
    std::snprintf(title, sizeof title, "Extracting %s", "photos.zip");
    std::string shown;
    Task task([&](Task&) {
        shown = TopModalWindow() ? TopModalWindow()->windowTitle().toStdString() : "";
        return true;
    },
              title);
    std::memset(title, 'x', sizeof title - 1);
    EXPECT_EQ(task.DoModal(nullptr), 1);
    EXPECT_EQ(shown, "Extracting photos.zip");
    EXPECT_STREQ(task.Title(), "Extracting photos.zip");
}

TEST_F(ProgressDialog, ANestedRunDisablesTheMainMenuOnceAndItComesBackAfterTheOuterRun) {
    QMenuBar bar;
    QMenu* file = bar.addMenu("File");
    LCocoaMenuImpl::AddItem(file, 3000, "Open");
    LCocoaMenuImpl::SetMainMenu(&bar);

    struct Seen {
        int count;
        bool enabled;
    };
    std::vector<Seen> seen;
    auto look = [&] { seen.push_back({LMainMenuDisableCount(), file->menuAction()->isEnabled()}); };
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& outer) {
        look();  // inside the outer run
        {
            Task task([&](Task&) {
                look();  // inside the progress session, nested
                return true;
            },
                      "Inner");
            task.DoModal(outer.view);
            task.EndRun();  // ended again, twice, and destroyed: only the one raise is given back
            task.EndSession();
            task.EndSession();
            look();
        }
        look();
        outer.SendCommand(kLCommandOK);
    });
    LDialog outer;
    LWindowCreate(&outer, 300, 200, kLWindowTitled, false, nullptr);
    EXPECT_TRUE(outer.Create(nullptr, kLShowCentredOnScreen));
    look();
    LCocoaMenuImpl::SetMainMenu(nullptr);

    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].count, 1);
    EXPECT_EQ(seen[1].count, 2);
    for (int i : {2, 3}) {
        EXPECT_EQ(seen[i].count, 1) << i;
        EXPECT_FALSE(seen[i].enabled) << "the outer run still holds the menu (" << i << ")";
    }
    EXPECT_EQ(seen[4].count, 0);
    EXPECT_TRUE(seen[4].enabled);
}

TEST_F(ProgressDialog, AnOwnerThatRefitsItsLayoutRefusesTheTaskWhichKeepsItsPresetResult) {
    LWindow owner;
    tessary::test::CreateShown(owner);
    owner.refitting = true;
    bool ran = false;
    const LTaskResult result = LRunProgressTask(owner.view, "Reading Contents ...", 0, [&](LWaitable&) {
        ran = true;
        return LTaskResult::Done;
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(result, LTaskResult::Failed);
    owner.refitting = false;
}

TEST_F(ProgressDialog, ATaskOverAnOwnerIsItsChildAndWaitsForNothingElse) {
    LWindow owner;
    tessary::test::CreateShown(owner);
    bool child = false;
    int posted = 0;
    const LTaskResult result = LRunProgressTask(owner.view, "Testing password...", 0, [&](LWaitable& progress) {
        for (LNativeWindowWidget* window : LNativeWindowWidget::Of(tessary::test::ViewOf(owner))->ChildWindows()) {
            child = child || window == TopModalWindow();
        }
        owner.PostCommand(3000);
        progress.WaitForStop(50);
        posted = LPendingPostedCommands();
        return LTaskResult::Done;
    });
    EXPECT_EQ(result, LTaskResult::Done);
    EXPECT_TRUE(child);
    EXPECT_EQ(posted, 1) << "the owner's command waits for the end of the session";
    tessary::test::RunPendingEvents();
    EXPECT_EQ(LPendingPostedCommands(), 0);
}
