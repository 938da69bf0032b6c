/*
 * Runs work under a modal window while the work itself keeps that window responsive by polling or
 * waiting. LModalLoop opens a session, shares it with other loops over the same window, and
 * reports a stop through done. LModalDialog adds the progress window: DoModal attaches the owner,
 * builds the window, begins the session, calls Run and tears everything down, while ShowModeless
 * returns after the beginning and leaves the teardown to EndRun. The runner at the end puts
 * progress work into such a dialog and tracks the innermost one for the cursor.
 */
#include "ui/framework/LModalDialog.h"

#include <cstring>

#include "foundation/files/LProgramLog.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressCursor.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/system/LAssociatedData.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LSignalObject.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LCursors.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LModalSession.h"
#include "platform/cocoa/controls/LProgressBarFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "ui/framework/LPixelRounding.h"

namespace {

// The key under which a window's content view carries its open session.
const char kSessionKey = 0;

// Passes of IsSignalled closer together than this are skipped: work that
// polls between small steps would otherwise spend its time repainting.
constexpr std::int64_t kPassIntervalMs = 10;

// The content view of the top-level window that shows the window's view.
LNativeView* SessionView(LWindow* window) {
    // Resolving to the top-level window lets loops started from a nested window and from its
    // parent find the same session. Without a top level, the window's own view serves.
    if (!window) return nullptr;
    LWindow* top = window->topLevel ? window : LWindowGetTopLevel(window);
    return top ? top->view : window->view;
}

}  // namespace

// One session shared by the loops that run over the same window.
struct LModalLoop::SharedSession {
    LModalSessionRecord* record = nullptr;
    LNativeView* view = nullptr;
    // Counts the loops that hold this session; the one that brings it to 0 ends the record and
    // deletes the struct.
    int users = 0;
};

LModalLoop::~LModalLoop() {
    // BeginSession disables the menu only after it has a session, so testing session_ covers the
    // menu as well.
    if (session_) EndSession();
}

void LModalLoop::BeginSession() {
    done = false;
    LNativeView* view = SessionView(loopWindow);
    // A window that cannot carry a session leaves done set, so later polls and waits return at
    // once instead of waiting for a stop that cannot come.
    if (!loopWindow || !loopWindow->view || !LViewIsInViewTree(loopWindow->view) || loopWindow->destroying || !view) {
        done = true;
        return;
    }
    // A loop that already holds a session keeps it and is not counted again.
    if (!session_) {
        if (auto* shared = static_cast<SharedSession*>(LAssociatedData::GetData(view, &kSessionKey))) {
            session_ = shared;
        } else {
            LModalSessionRecord* record = LModalSessionBegin(loopWindow);
            if (!record) {
                done = true;
                return;
            }
            // The count starts at 0 because the increment below serves both the loop that creates
            // the session and one that joins it. With two loops it reaches 2, and the first to end
            // leaves the record open for the other.
            session_ = new SharedSession{record, view, 0};
            LAssociatedData::SetData(session_, view, &kSessionKey);
        }
        ++session_->users;
    }
    if (!menuDisabled_) {
        menuDisabled_ = true;
        LMainMenuBeginDisable();
    }
    LModalSessionPass(session_->record);
    lastPassMs_ = LMonotonicMs();
}

void LModalLoop::EndSession() {
    done = true;
    if (session_) {
        SharedSession* session = session_;
        // Cleared before the count drops, so ending this loop again cannot release the session
        // twice.
        session_ = nullptr;
        if (--session->users == 0) {
            // The view must stop pointing at the session before it is deleted, or the next
            // BeginSession would pick up freed memory. The comparison leaves a different session's
            // entry alone.
            if (LAssociatedData::GetData(session->view, &kSessionKey) == session) {
                LAssociatedData::SetData(nullptr, session->view, &kSessionKey);
            }
            LModalSessionEnd(session->record);
            delete session;
        }
    }
    // Only what this loop raised is lowered: a loop ended twice, or one that
    // never began, must not give the menu back under an outer modal run.
    if (menuDisabled_) {
        menuDisabled_ = false;
        LMainMenuEndDisable();
    }
}

bool LModalLoop::IsSignalled() {
    if (done) return true;
    const std::int64_t now = LMonotonicMs();
    // Calls 4 and 9 ms after the last pass only read done; one at 10 ms makes a pass. The time is
    // taken again afterwards, so a slow pass does not use up the next interval.
    if (now - lastPassMs_ >= kPassIntervalMs) {
        LModalSessionPass(session_ ? session_->record : nullptr);
        lastPassMs_ = LMonotonicMs();
    }
    // Read again because a click handled during the pass may have set it.
    return done;
}

int LModalLoop::WaitForStop(int timeoutMs) {
    if (done) return 1;
    const int result = LModalSessionWait(nullptr, timeoutMs, [this] { return done; });
    lastPassMs_ = LMonotonicMs();
    // Anything but a stop, such as a timeout, is reported as 0.
    return result == 1 ? 1 : 0;
}

int LModalLoop::WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) {
    LPollSet set;
    // A signal without a descriptor is left out, and the wait then ends only by a stop or the
    // timeout.
    if (signal.ReadFd() >= 0) set.Add(signal.ReadFd(), POLLIN);
    return WaitForStopOrFds(&set, timeoutMs);
}

int LModalLoop::WaitForStopOrFds(LPollSet* set, int timeoutMs) {
    // A stop already requested wins over ready descriptors: the set is not polled at all.
    if (done) return 1;
    const int result = LModalSessionWait(set, timeoutMs, [this] { return done; });
    lastPassMs_ = LMonotonicMs();
    return result;
}

// The progress dialog.

LModalDialog::LModalDialog(const char* title) : LModalLoop(nullptr), window_(*this) {
    // The base class is constructed before window_, so it gets null first and the real window
    // here.
    loopWindow = &window_;
    title_.Set(title ? title : "");
}

LModalDialog::~LModalDialog() = default;

// The owner may be destroyed while the work runs, so it is looked up through its life reference on
// each use rather than kept as a plain pointer.
LWindow* LModalDialog::Owner() const { return LWindowOfLife(owner_); }

bool LModalDialog::AttachOwner(LNativeView* ownerView) {
    ownerView_ = ownerView;
    owner_.reset();
    // Without an owner view, the window of the current modal run stands in, so nested progress
    // appears over it.
    if (!ownerView_) ownerView_ = LCurrentModalWindowView();
    if (LWindow* owner = LGetWindowForView(ownerView_)) {
        if (!owner->topLevel) {
            if (LWindow* top = LWindowGetTopLevel(owner)) owner = top;
        }
        // Refused before anything is created, so DoModal answers 0 without calling Run.
        if (owner->refitting) return false;
        // An owner that does not accept modal tasks is not remembered; the progress window is
        // still made, but centred on the screen and attached to nothing.
        if (owner->acceptsModalTasks) owner_ = owner->Life();
    }
    CreateProgressWindow();
    return true;
}

void LModalDialog::CreateProgressWindow() {
    LWindow& window = window_;
    const float ux = window.dialogUnitX;
    const float uy = window.dialogUnitY;
    const std::int32_t width = LRoundToPixels(55 * ux);
    const std::int32_t height = LRoundToPixels(7.5 * uy);
    LWindow* owner = Owner();
    LWindowCreate(&window, width, height, kLWindowTitled, false, owner ? owner->view : nullptr);
    LWindowSetClosable(&window, false);
    window.SetWindowText(title_.c_str());

    const double scale = LViewGetBackingScale(window.view);
    const std::int32_t m = LRoundToPixels(1.25 * ux);
    const std::int32_t m2 = LRoundToPixels(2 * ux);
    const std::int32_t top = LRoundToPixels(0.94 * uy);
    const std::int32_t lineHeight = LRoundToPixels(1.23 * uy);
    const std::int32_t gap = LRoundToPixels(0.59 * uy);
    const std::int32_t barHeight = LRoundToPixels(0.35 * uy);
    const std::int32_t icon = static_cast<std::int32_t>(64 * scale);
    const std::int32_t x = icon + m + m2;
    // With ux 8 and scale 1, width is 440, icon 64, m 10 and m2 16. The text then starts at x 90
    // and is 334 wide, ending at 424, which leaves the margin m2 on the right.
    const std::int32_t textWidth = width - m - icon - 2 * m2;

    LImageControlCreate(&window, kLProgressIconId, iconId_, 0, -300, icon, icon);
    window.PlaceControl(kLProgressIconId, m2, top, icon, icon);
    // Status lines cut at the tail with "..." when too long.
    LTextStaticFormat line;
    line.ellipsis = 2;
    LTextStaticCreateForLayout(&window, kLProgressLine0Id, "", line);
    window.PlaceControl(kLProgressLine0Id, x, top, textWidth, lineHeight);
    LTextStaticCreateForLayout(&window, kLProgressLine1Id, "", line);
    window.PlaceControl(kLProgressLine1Id, x, top + lineHeight, textWidth, lineHeight);
    LProgressBarCreate(&window, kLProgressBarId);
    window.PlaceControl(kLProgressBarId, x, top + 2 * lineHeight + gap, textWidth, barHeight);

    // Cancel at the right of the bottom button row.
    LButtonCreatePush(&window, kLCommandCancel, "Cancel", 0, -300, 96, 21);
    LButtonSetCancel(&window, kLCommandCancel);
    const std::int32_t buttonWidth = LRoundToPixels(12 * ux);
    // The distance to the bottom edge equals the top margin, because both use top.
    window.PlaceControl(kLCommandCancel, width - m2 - buttonWidth, height - top - lineHeight, buttonWidth, lineHeight);

    LTextStaticCreateForLayout(&window, kLProgressCreditId, kLProgressCredit, line);
    window.PlaceControl(kLProgressCreditId, x, height - top - lineHeight, window.MeasureControlText(kLProgressCreditId),
                        lineHeight);

    LWindowSetModalLevel(&window);
    LWindowSetEnabled(window.view, true);
    LWindowPrepareToShow(&window, owner ? kLShowCentredOnOwner : kLShowCentredOnScreen, true);
}

void LModalDialog::BeginModalRun() {
    LWindow* owner = Owner();
    // The owner is brought forward before the progress window is attached to it, and the session
    // begins last, once both windows are in place.
    if (owner && owner->shown && owner->IsAlive()) {
        if (!LWindowIsActive(owner) || !LWindowIsVisible(owner)) {
            owner->ShowWindow(true);
            // The owner came to the front: the progress goes back above it.
            LWindowOrderFront(&window_);
        }
        LWindowAttachChild(owner, &window_);
    }
    BeginSession();
}

void LModalDialog::EndModalRun() {
    if (cursorSet_) {
        cursorSet_ = false;
        LCursorSetArrow();
    }
    LWindow* owner = Owner();
    // Detached while both windows still exist; the session then ends before the window it runs
    // over is destroyed.
    if (owner && owner->shown) LWindowDetachChild(owner, &window_);
    if (window_.view) {
        EndSession();
        LWindowDestroy(&window_);
        done = true;
    }
}

void LModalDialog::EndRun() {
    EndModalRun();
    owner_.reset();
}

int LModalDialog::DoModal(LNativeView* ownerView) {
    if (!AttachOwner(ownerView)) return 0;
    BeginModalRun();
    // A cancel only sets done and does not interrupt Run. Run has to poll for it, and DoModal
    // answers 0 only if Run itself answers false or the owner was refused.
    const bool ran = Run();
    EndModalRun();
    return ran ? 1 : 0;
}

bool LModalDialog::ShowModeless(LNativeView* ownerView) {
    if (!AttachOwner(ownerView)) return false;
    // The session stays open on return, so the caller does the work and then calls EndRun.
    BeginModalRun();
    return true;
}

void LModalDialog::EndModal() {
    // The window stays up until the run is torn down, so the button is disabled to show that the
    // request was taken and to stop further clicks.
    LControlSetEnabled(&window_, kLCommandCancel, false);
    done = true;
}

void LModalDialog::RequestCancel() { EndModal(); }

void LModalDialog::ReportError(const char* text) {
    LLogArchiveError(text);
    LMessageBoxParams box;
    box.Init(window_.view, text ? text : "", title_.c_str());
    box.alertStyle = kLAlertStyleCritical;
    box.button1.Set("Continue");
    LMessageBox(box);
}

void LModalDialog::SetStatusText(const char* text, int line) {
    if (line < 0 || line > 1) return;
    const char* shown = text ? text : "";
    const std::int32_t id = line == 0 ? kLProgressLine0Id : kLProgressLine1Id;
    // Work may report the same text many times; comparing with the last one avoids setting the
    // control again.
    if (std::strcmp(shownText_[line].c_str(), shown) != 0) {
        shownText_[line].Set(shown);
        window_.SetStaticText(id, shown);
    }
    LControlSetEnabled(&window_, id, true);
}

void LModalDialog::SetProgress(double fraction) { LProgressBarSetFraction(&window_, kLProgressBarId, fraction); }

void LModalDialog::SetIndeterminate() { LProgressBarSetIndeterminate(&window_, kLProgressBarId); }

void LModalDialog::SetCursorImage(int number) {
    // Remembered so that EndModalRun restores the arrow only if this dialog changed the cursor; 0
    // restores it now.
    cursorSet_ = number != 0;
    if (number != 0) {
        LSetImageCursor(number, -1, -1);
    } else {
        LCursorSetArrow();
    }
}

void LModalDialog::SetDeterminate() { LProgressBarDisableIndeterminate(&window_, kLProgressBarId); }

LConfirmCancelModalDialog::LConfirmCancelModalDialog(const char* title, const char* question) : LModalDialog(title) {
    question_.Set(question ? question : "");
}

void LConfirmCancelModalDialog::RequestCancel() {
    if (question_.IsEmpty()) {
        EndModal();
        return;
    }
    LMessageBoxParams box;
    box.Init(Window().view, question_.c_str(), "Confirm Cancel");
    box.alertStyle = kLAlertStyleWarning;
    box.button1.Set("Abort Anyway");
    box.button2.Set("Continue");
    // Only the first button, "Abort Anyway", stops the work; another answer leaves done as it was.
    if (LMessageBox(box) == 1) EndModal();
}

namespace {

// The work of LRunProgressTask in a progress dialog.
class WorkTask final : public LModalDialog {
public:
    WorkTask(const char* title, const LProgressWork& work) : LModalDialog(title), work_(work) {}
    bool Run() override {
        result = work_(*this);
        // The outcome travels in result, not in this answer.
        return true;
    }
    // Stays Failed when the owner is refused and the work never runs.
    LTaskResult result = LTaskResult::Failed;

private:
    // Holding a reference is enough because the task lives only within the RunProgressTask call
    // that received the work.
    const LProgressWork& work_;
};

class ProgressWindowRunner final : public LProgressTaskRunner {
public:
    LTaskResult RunProgressTask(void* ownerView, const char* title, int, const LProgressWork& work) override {
        WorkTask task(title, work);
        // Tasks can nest: the outer one is put back afterwards, so cursor changes reach it again.
        WorkTask* outer = running_;
        running_ = &task;
        task.DoModal(static_cast<LNativeView*>(ownerView));
        running_ = outer;
        return task.result;
    }
    // The cursor of the innermost task running.
    static void ShowCursor(int number) {
        if (running_) running_->SetCursorImage(number);
    }

private:
    static inline WorkTask* running_ = nullptr;
};

ProgressWindowRunner theRunner;
LProgressTaskRunner* thePreviousRunner = nullptr;
LProgressCursorShower thePreviousShower = nullptr;
bool theRunnerInstalled = false;

}  // namespace

void LInstallProgressWindowRunner(bool install) {
    // Installing twice would record theRunner as its own predecessor and lose the one to restore.
    if (install == theRunnerInstalled) return;
    theRunnerInstalled = install;
    if (install) {
        thePreviousRunner = LSetProgressTaskRunner(&theRunner);
        thePreviousShower = LSetProgressCursorShower(&ProgressWindowRunner::ShowCursor);
    } else {
        // Puts back the runner and cursor shower that were in place at installation.
        LSetProgressTaskRunner(thePreviousRunner);
        LSetProgressCursorShower(thePreviousShower);
        thePreviousRunner = nullptr;
        thePreviousShower = nullptr;
    }
}
