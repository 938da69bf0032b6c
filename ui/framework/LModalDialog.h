#pragma once
// The progress dialog: a small window with an icon, two status lines, a
// progress bar and a "Cancel" button above an owner window, in a modal
// session while the work runs on the main thread.
//
// The work (Run of a derived class) calls back through the LWaitable
// interface between its steps: IsSignalled runs one pass of the session (the
// window repaints, Cancel can be pressed) and answers true once the user has
// cancelled; the waits keep the passes going while they wait for a time, a
// signal or descriptors; SetStatusText, SetProgress and the indeterminate
// state drive the window; ReportError shows an error the user must read
// before the work goes on. The user's Cancel (or Escape) only sets the done
// flag: the work stops when it next polls, and the window stays up until Run
// returns. LConfirmCancelModalDialog asks first.
//
// A dialog is used for one run. Everything runs on the main thread.

#include <cstdint>

#include "foundation/text/LString.h"
#include "foundation/threads/LWaitable.h"
#include "ui/framework/LDialog.h"

struct LModalSessionRecord;

// Controls of the progress window.
inline constexpr std::int32_t kLProgressIconId = 110;
inline constexpr std::int32_t kLProgressLine0Id = 101;
inline constexpr std::int32_t kLProgressLine1Id = 102;
inline constexpr std::int32_t kLProgressBarId = 104;
inline constexpr std::int32_t kLProgressCreditId = 107;
inline constexpr int kLProgressIconResource = 338;
// The credit line at the bottom of the window.
inline constexpr const char* kLProgressCredit = "Tessary";

// The modal-loop part: a modal session for a window and the done flag, with
// the waits that keep the session's passes going. The progress sink of a
// plain loop shows nothing.
class LModalLoop : public LWaitable {
public:
    explicit LModalLoop(LWindow* window = nullptr) : loopWindow(window) {}
    // Ends a session that is still open.
    ~LModalLoop() override;
    LModalLoop(const LModalLoop&) = delete;
    LModalLoop& operator=(const LModalLoop&) = delete;

    // True once done; else one pass of the session, then the done flag.
    bool IsSignalled() override;
    // 1 when done came, 0 when the time was up (a pass first in any case).
    int WaitForStop(int timeoutMs) override;
    // 0 the signal or a descriptor is ready, 1 done, 2 the time was up. An
    // empty set is never ready: the wait ends at the time-out or with done.
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override;
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override;
    void ReportError(const char*) override {}
    void SetStatusText(const char*, int) override {}
    void SetProgress(double) override {}
    void SetIndeterminate() override {}
    void SetDeterminate() override {}

    // Opens the session (or joins the one already open for the same window)
    // and runs one pass; a window that is not on screen makes the loop done
    // at once.
    void BeginSession();
    // Marks the loop done and leaves its session (closing it when no other
    // loop shares it). The main menu comes back once for each session begun.
    void EndSession();
    bool IsDone() const { return done; }
    bool HasSession() const { return session_ != nullptr; }

    LWindow* loopWindow;  // the window the session runs for
    bool done = false;

private:
    struct SharedSession;
    SharedSession* session_ = nullptr;
    bool menuDisabled_ = false;
    std::int64_t lastPassMs_ = 0;
};

class LModalDialog : public LModalLoop {
public:
    // The title is copied.
    explicit LModalDialog(const char* title);
    ~LModalDialog() override;

    // AttachOwner, BeginModalRun, Run, EndModalRun; answers 1 when Run
    // answered true, 0 when it answered false or could not start.
    int DoModal(LNativeView* ownerView);
    // AttachOwner and BeginModalRun without Run: the caller works and polls
    // itself, then calls EndRun (or destroys the dialog).
    bool ShowModeless(LNativeView* ownerView);
    // Builds the window over the owner view's window (the current modal
    // window without one); false only while that owner refits its layout.
    bool AttachOwner(LNativeView* ownerView);
    void BeginModalRun();
    void EndModalRun();
    // EndModalRun and the owner forgotten.
    void EndRun();

    // Disables Cancel and marks the loop done.
    virtual void EndModal();
    // What Cancel and Escape do: EndModal.
    virtual void RequestCancel();
    virtual bool Run() = 0;

    // The progress sink: the window's status lines, bar and error alert.
    void ReportError(const char* text) override;
    void SetStatusText(const char* text, int line) override;
    void SetProgress(double fraction) override;
    void SetIndeterminate() override;
    void SetDeterminate() override;
    // Shows the numbered cursor image (0: the arrow) until the window closes.
    void SetCursorImage(int number);

    LDialog& Window() { return window_; }
    LWindow* Owner() const;
    const char* Title() const { return title_.c_str(); }

private:
    class ProgressWindow : public LDialog {
    public:
        explicit ProgressWindow(LModalDialog& dialog) : dialog_(dialog) {}
        void EndDialog(std::int32_t) override { dialog_.RequestCancel(); }
        void Close() override { dialog_.EndModal(); }

    private:
        LModalDialog& dialog_;
    };

    void CreateProgressWindow();

    ProgressWindow window_;
    LWindowLifeRef owner_;
    LNativeView* ownerView_ = nullptr;
    LShortString title_;
    int iconId_ = kLProgressIconResource;
    LShortString shownText_[2];
    bool cursorSet_ = false;  // a cursor image was shown: the arrow comes back at the end
};

// A progress dialog that asks "Confirm Cancel" before it cancels; an empty
// question cancels at once. For work whose cancel leaves part of it done.
// The program's removals do not use it: a removal writes the new archive
// beside the old one and swaps it in only when complete, so its cancel
// changes nothing and there is nothing to confirm (see
// MainDialog::DeleteArchiveItems).
class LConfirmCancelModalDialog : public LModalDialog {
public:
    LConfirmCancelModalDialog(const char* title, const char* question);
    void RequestCancel() override;

private:
    LShortString question_;
};

// Installs the progress window as the runner of LRunProgressTask (null puts
// the previous one back; the headless sink serves when none is installed).
void LInstallProgressWindowRunner(bool install);
