#pragma once
// A wizard: a dialog that shows one page at a time under a header (a bold
// title and a smaller subtitle), with help at the left and Cancel, Back and
// Next or Finish at the right. A page decides which buttons it shows, whether
// it may be left with Next (its OnOK) and whether it is visited at all
// (IsPageEnabled); Next and Back skip pages that answer false. Pages are
// made the first time they are shown.
//
// LProgressWizardPage runs a task while it is shown and is the task's
// progress interface, exactly as the progress dialog is.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/LFourCC.h"
#include "foundation/threads/LTimerOwner.h"
#include "ui/framework/LModalDialog.h"
#include "ui/framework/LPropertySheet.h"

class LWizard;

inline constexpr std::int32_t kLCommandBack = static_cast<std::int32_t>(LFourCC("Back"));
inline constexpr std::int32_t kLCommandFinish = static_cast<std::int32_t>(LFourCC("fin!"));
inline constexpr std::int32_t kLWizardTopSeparatorId = 76;
inline constexpr std::int32_t kLWizardBottomSeparatorId = 77;

class LWizardPage : public LPropertyPage {
public:
    LWizard* wizard = nullptr;
    bool nextWhenShown = false;  // Next is pressed by itself once the page has been shown
    bool showBack = true;
    bool showNext = true;
    bool showFinish = false;
    bool showHelp = false;
    std::int32_t width = 0;  // pixels
    std::int32_t height = 0;
    std::unique_ptr<LDialogSpec> spec;  // pages added with a spec keep a copy of it

    virtual bool IsPageEnabled() { return true; }
    virtual bool IsProgressPage() { return false; }
    // The progress loop of a progress page, else null.
    virtual LModalLoop* ProgressLoop() { return nullptr; }

    // Closing a page cancels its wizard; help opens "index".
    void Close() override;
    void OnHelp() override;

    // The wizard's buttons, laid out again afterwards. Next and Finish share
    // their place: ShowFinishButton(true) shows and enables Finish and hides
    // Back and Next; ShowFinishControl shows or hides Finish alone.
    void ShowNextButton(bool show);
    void ShowCancelButton(bool show);
    void ShowFinishButton(bool show);
    void ShowFinishControl(bool show);
    void EnableNextButton(bool enable);
    void EnableBackButton(bool enable);

    LNativeView* headerTitle = nullptr;
    LNativeView* headerSubtitle = nullptr;
};

class LWizard : public LDialog, public LTabViewDelegate {
public:
    LWizard();
    ~LWizard() override;

    // Adds a page of width x height dialog units (twice the units in points).
    void AddPage(LWizardPage* page, const char* title, const char* subtitle, std::int32_t width, std::int32_t height,
                 bool showHelp);
    // Adds a page whose size and layout come from a spec.
    void InsertPage(LWizardPage* page, const LDialogSpec& spec, const char* title, const char* subtitle,
                    bool showHelp);
    // Sizes the wizard for its largest page and runs it modally; true when it
    // ended with 'ok  ' (after the last enabled page, or Finish).
    bool Create(LNativeView* ownerView, const char* title);

    void GoNext();
    void GoBack();
    void Finish();
    void LayoutButtons(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // The client width the button row needs: margins, help, Cancel, Back and
    // Next with the gaps between them.
    std::int32_t ButtonRowWidth();

    LWizardPage* CurrentPage();
    LWizardPage* Page(int index) const;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int CurrentIndex();

    void OnInitDialog() override;
    void OnWindowReady() override;
    void OnDestroy() override;
    bool OnOK() override { return true; }
    bool OnCancel() override;
    void UpdateControls() override;
    void OnHelp() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;

    bool ShouldSelectTab(int index) override;
    void WillSelectTab(int from, int to) override;
    void DidSelectTab(int index) override;

    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    std::int32_t contentWidth = 0;
    std::int32_t contentHeight = 0;

private:
    // The widths of the button row's parts in pixels (help 0 without one).
    struct ButtonRow {
        std::int32_t help = 0, gap = 0, cancel = 0, back = 0, next = 0;
    };
    ButtonRow MeasureButtonRow();
    using LDialog::Create;
    void AddHeader(LWizardPage* page, const char* title, const char* subtitle);
    void InitPage(LWizardPage* page, int index);
    void LeavePage(LWizardPage* page);
    int FindEnabled(int from, int step);

    std::vector<LWizardPage*> pages_;
    LShortString wizardTitle_;
};

class LProgressWizardPage : public LWizardPage, public LModalLoop, public LTimerOwner {
public:
    static constexpr std::int32_t kDefaultIds[4] = {15602, 15603, 15604, 15605};
    static constexpr int kTaskTimer = 100;

    // The three status texts and the bar; -1 takes the default id.
    LProgressWizardPage(std::int32_t line1 = -1, std::int32_t line2 = -1, std::int32_t line3 = -1,
                        std::int32_t bar = -1);

    bool IsProgressPage() override { return true; }
    LModalLoop* ProgressLoop() override { return this; }
    void OnInitDialog() override;
    void OnDestroy() override;
    bool OnCancel() override;
    void OnSetActive() override;
    void OnKillActive() override;
    void OnTimer(int id) override;
    // The page's work, started once the page has become current.
    virtual void RunTask() = 0;

    // Lines 0-2; others are ignored.
    void SetProgressText(const char* text, int line);
    void SetStatusText(const char* text, int line) override { SetProgressText(text, line); }
    void SetProgress(double fraction) override;
    void SetIndeterminate() override;
    void SetDeterminate() override;
    void ReportError(const char* text) override;

    std::int32_t statusIds[3];
    std::int32_t barId;
};
