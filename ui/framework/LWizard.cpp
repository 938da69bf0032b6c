/*
 * Runs a dialog of several pages held in a tabless tab view above one shared button row. Pages are
 * added first; Create then sizes the window to the largest of them, OnInitDialog builds the
 * buttons and OnWindowReady selects the first tab. GoNext and GoBack leave the current page and
 * select another tab; WillSelectTab then sets the buttons and binds the page, and DidSelectTab
 * activates it. The selected tab is the record of the current page, so tab indexes and pages_ must
 * match. The progress page runs its task from a timer within a modal session.
 */
#include "ui/framework/LWizard.h"

#include <algorithm>

#include "foundation/interaction/LInteraction.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LProgressBarFunctions.h"
#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LHelpTopic.h"
#include "ui/framework/LPixelRounding.h"

namespace {

// Every page's header uses these same two ids, so the labels are reached through the page's
// headerTitle and headerSubtitle pointers, not by id.
constexpr std::int32_t kHeaderTitleId = 15600;
constexpr std::int32_t kHeaderSubtitleId = 15601;

}  // namespace

// Pages.

void LWizardPage::Close() {
    // A page can't end by itself: the request becomes the wizard's Cancel, which asks the page's
    // OnCancel. Posting lets the page's running handler return first.
    if (wizard && wizard->IsAlive()) wizard->PostCommand(kLCommandCancel);
}

void LWizardPage::OnHelp() { LOpenHelpTopic(view, "index"); }

void LWizardPage::ShowNextButton(bool show) {
    if (!wizard) return;
    wizard->ShowControl(kLCommandOK, show);
    std::int32_t w = 0, h = 0;
    LWindowGetSize(wizard, &w, &h);
    wizard->LayoutButtons(0, 0, w, h);
}

void LWizardPage::ShowCancelButton(bool show) {
    if (!wizard) return;
    wizard->ShowControl(kLCommandCancel, show);
    std::int32_t w = 0, h = 0;
    LWindowGetSize(wizard, &w, &h);
    wizard->LayoutButtons(0, 0, w, h);
}

void LWizardPage::ShowFinishButton(bool show) {
    if (!wizard) return;
    // Finish occupies the same place as Next, so Next must go when it appears. Passing false only
    // hides Finish; Back and Next are not brought back.
    if (show) {
        LControlSetEnabled(wizard, kLCommandFinish, true);
        wizard->ShowControl(kLCommandBack, false);
        wizard->ShowControl(kLCommandOK, false);
    }
    ShowFinishControl(show);
}

void LWizardPage::ShowFinishControl(bool show) {
    if (!wizard) return;
    wizard->ShowControl(kLCommandFinish, show);
    std::int32_t w = 0, h = 0;
    LWindowGetSize(wizard, &w, &h);
    wizard->LayoutButtons(0, 0, w, h);
}

// The state lasts until the next page change, when WillSelectTab sets each button again from the
// new page's flags.
void LWizardPage::EnableNextButton(bool enable) {
    if (wizard) LControlSetEnabled(wizard, kLCommandOK, enable);
}

void LWizardPage::EnableBackButton(bool enable) {
    if (wizard) LControlSetEnabled(wizard, kLCommandBack, enable);
}

// The wizard.

LWizard::LWizard() {
    darkTheme = false;
    // The 1 x 1 size is a placeholder that Create replaces. The window has to exist this early
    // because adding a page reads the view's backing scale and appends a tab.
    LWindowCreate(this, 1, 1, kLWindowTitled | kLWindowClosable, false, nullptr);
    LTabViewCreate(this, kLSheetTabViewId, 0, -300, 500, 30);
    LTabViewSetTabless(this, kLSheetTabViewId, true);
    LTabViewSetDelegate(this, kLSheetTabViewId, this);
}

LWizard::~LWizard() {
    // The delegate goes first, so that taking down the tab view can't call back into a wizard that
    // is being destroyed.
    LTabViewSetDelegate(this, kLSheetTabViewId, nullptr);
    if (IsAlive()) LWindowDestroy(this);
}

void LWizard::AddHeader(LWizardPage* page, const char* title, const char* subtitle) {
    LTabViewAddTab(this, kLSheetTabViewId, "", nullptr);
    // The new tab is the last one, and the page is appended to pages_ below, so both get the same
    // index. Adding a tab without a page would break every lookup by tab index.
    LNativeView* holder = LTabViewGetPage(this, kLSheetTabViewId, LTabViewGetCount(this, kLSheetTabViewId) - 1);
    const std::int32_t line = LRoundToPixels(1.23f * dialogUnitY);
    page->headerTitle = LTextStaticCreateInView(this, holder, kHeaderTitleId, title, 0, -300, 8, line);
    LViewSetControlFont(page->headerTitle, 1.0, true);
    page->headerSubtitle = LTextStaticCreateInView(this, holder, kHeaderSubtitleId, subtitle, 0, -300, 8, line);
    LViewSetControlFont(page->headerSubtitle, 11.0 / 13.0, false);
    pages_.push_back(page);
}

void LWizard::AddPage(LWizardPage* page, const char* title, const char* subtitle, std::int32_t width,
                      std::int32_t height, bool showHelp) {
    if (!page) return;
    const double scale = LViewGetBackingScale(view);
    page->wizard = this;
    page->showHelp = showHelp;
    // Width and height count units of two points here: 200 at a backing scale of 2 becomes 800
    // pixels. InsertPage takes its size from the spec in single points instead.
    page->width = static_cast<std::int32_t>(width * 2 * scale);
    page->height = static_cast<std::int32_t>(height * 2 * scale);
    // Replaces what the page's constructor chose. A caller wanting other flags sets them after
    // adding the page, and OnInitDialog still rewrites those of the first and last pages.
    page->showBack = true;
    page->showNext = true;
    AddHeader(page, title, subtitle);
    // Each dimension grows on its own: pages of 600 x 300 and 400 x 500 make a content area of 600
    // x 500.
    contentWidth = std::max(contentWidth, page->width);
    contentHeight = std::max(contentHeight, page->height);
}

void LWizard::InsertPage(LWizardPage* page, const LDialogSpec& spec, const char* title, const char* subtitle,
                         bool showHelp) {
    if (!page) return;
    const double scale = LViewGetBackingScale(view);
    page->wizard = this;
    page->showHelp = showHelp;
    // The page keeps its own copy because InitPage binds from it much later, at the first visit,
    // and again if the page has ended since.
    page->spec = std::make_unique<LDialogSpec>(spec);
    page->width = static_cast<std::int32_t>(spec.width * scale);
    page->height = static_cast<std::int32_t>(spec.height * scale);
    page->showBack = true;
    page->showNext = true;
    AddHeader(page, title, subtitle);
    contentWidth = std::max(contentWidth, page->width);
    contentHeight = std::max(contentHeight, page->height);
}

bool LWizard::Create(LNativeView* ownerView, const char* title) {
    wizardTitle_.Set(title ? title : "");
    const float h = dialogUnitX;
    const float v = dialogUnitY;
    // Add the pages before this call, as the content size is read here. With a horizontal unit of
    // 8 each side margin is 16, so 800 pixels of content make a client width of 832.
    clientWidth = 2 * LRoundToPixels(2 * h) + contentWidth;
    clientHeight =
        LRoundToPixels(1.23f * v) + contentHeight + LRoundToPixels(3.13f * v) + 6 * LRoundToPixels(0.94f * v);
    SetClientSize(clientWidth, clientHeight);
    return LDialog::Create(LGetWindowForView(ownerView), kLShowCentredOnScreen);
}

LWizardPage* LWizard::Page(int index) const {
    // An index outside the list gives null, which callers treat as having no page.
    return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int LWizard::CurrentIndex() { return LTabViewGetSelected(this, kLSheetTabViewId); }

LWizardPage* LWizard::CurrentPage() { return Page(CurrentIndex()); }

void LWizard::OnInitDialog() {
    // The last page gets Finish in place of Next, and the first loses Back. The first page is
    // adjusted only when there are two or more; a single page counts as the last and shows Finish
    // without Back.
    if (!pages_.empty()) {
        LWizardPage* last = pages_.back();
        last->showBack = pages_.size() >= 2;
        last->showNext = false;
        last->showFinish = true;
        if (pages_.size() >= 2) {
            LWizardPage* first = pages_.front();
            first->showBack = false;
            first->showNext = true;
            first->showFinish = false;
        }
    }
    SetWindowText(wizardTitle_.c_str());
    const float h = dialogUnitX;
    const float v = dialogUnitY;
    const std::int32_t m = LRoundToPixels(0.94f * v);
    const std::int32_t header = LRoundToPixels(3.13f * v);
    PlaceControl(kLSheetTabViewId, LRoundToPixels(2 * h), m, contentWidth, contentHeight + header + m);
    // The buttons start out of sight; LayoutButtons at the end moves them into the row, once the
    // window has its final width.
    LButtonCreatePush(this, kLCommandOK, "Next", 0, -300, 96, 21);
    LButtonSetDefault(this, kLCommandOK);
    LButtonCreateCancel(this, 0, -300, 96);
    LButtonCreateHelp(this, 0, -300);
    LButtonCreatePush(this, kLCommandBack, "Back", 0, -300, 96, 21);
    ShowControl(kLCommandBack, false);
    LButtonCreatePush(this, kLCommandFinish, "Finish", 0, -300, 96, 21);
    LButtonSetDefault(this, kLCommandFinish);
    // Pages narrower than the button row widen the window to the row, so
    // that Cancel never lands on the help button.
    if (clientWidth < ButtonRowWidth()) {
        clientWidth = ButtonRowWidth();
        LWindowSetSize(this, clientWidth, clientHeight, false);
    }
    LSeparatorCreate(this, kLWizardTopSeparatorId, 0, -300, 500);
    PlaceControl(kLWizardTopSeparatorId, 0, m + header, clientWidth, std::max(1, LRoundToPixels(0.11f * v)));
    LSeparatorCreate(this, kLWizardBottomSeparatorId, 0, -300, 500);
    // This lies two margins below the tab view's bottom edge. Create's height leaves a margin, the
    // button height and another margin under it, so the top that LayoutButtons computes is one
    // margin below this line. Change the three formulas together.
    PlaceControl(kLWizardBottomSeparatorId, 0, 3 * m + contentHeight + header + m, clientWidth,
                 std::max(1, LRoundToPixels(0.11f * v)));
    LayoutButtons(0, 0, clientWidth, clientHeight);
}

// The first page waits for this command because ShouldSelectTab refuses a selection until `shown`
// is set, at the end of the first showing.
void LWizard::OnWindowReady() { LTabViewSelect(this, kLSheetTabViewId, 0); }

void LWizard::OnDestroy() {
    for (LWizardPage* page : pages_) {
        if (page->view) {
            // Set before the destroy call, so that no command reaches the page while its view is
            // taken down. Pages never visited have no view and are skipped.
            page->destroying = true;
            LWindowDestroy(page);
        }
    }
}

bool LWizard::OnCancel() {
    LWizardPage* page = CurrentPage();
    if (!page) return true;
    // The page may refuse, and then its progress session must go on; the session is ended only
    // after the page has agreed.
    if (!page->OnCancel()) return false;
    if (LModalLoop* loop = page->ProgressLoop()) loop->EndSession();
    return true;
}

void LWizard::UpdateControls() {
    if (LWizardPage* page = CurrentPage()) page->UpdateControls();
}

void LWizard::OnHelp() {
    if (LWizardPage* page = CurrentPage()) page->OnHelp();
}

void LWizard::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id == kLCommandBack) {
        GoBack();
    } else if (id == kLCommandFinish) {
        // 'ok  ' means Next in a wizard, so these three ids are taken here and must not reach
        // LDialog as an ordinary OK.
        Finish();
    } else if (id == kLCommandOK) {
        GoNext();
    } else {
        LDialog::OnCommand(id, detail);
    }
}

// The search includes `from` itself and answers -1 when it runs off either end. With four pages
// and page 2 disabled, Next on page 1 starts at 2 and finds 3; Back on page 3 starts at 2 and
// finds 1.
int LWizard::FindEnabled(int from, int step) {
    for (int index = from; index >= 0 && index < PageCount(); index += step) {
        if (Page(index)->IsPageEnabled()) return index;
    }
    return -1;
}

void LWizard::LeavePage(LWizardPage* page) {
    page->OnKillActive();
    if (LModalLoop* loop = page->ProgressLoop()) loop->EndSession();
}

void LWizard::GoNext() {
    LWizardPage* page = CurrentPage();
    // A refusing OnOK keeps the page current, with nothing torn down.
    if (!page || !page->OnOK()) return;
    LeavePage(page);
    // Searched after OnOK and OnKillActive, so what the page stored there can decide which later
    // pages are enabled. With none left, the wizard closes as accepted.
    const int next = FindEnabled(CurrentIndex() + 1, 1);
    if (next < 0) {
        EndDialog(kLCommandOK);
        return;
    }
    LTabViewSelect(this, kLSheetTabViewId, next);
}

void LWizard::GoBack() {
    LWizardPage* page = CurrentPage();
    if (!page) return;
    // Going back doesn't ask OnOK, so incomplete input on the page can't hold the user there.
    LeavePage(page);
    const int previous = FindEnabled(CurrentIndex() - 1, -1);
    if (previous >= 0) LTabViewSelect(this, kLSheetTabViewId, previous);
}

void LWizard::Finish() {
    LWizardPage* page = CurrentPage();
    if (!page || !page->OnOK()) return;
    LeavePage(page);
    EndDialog(kLCommandOK);
}

LWizard::ButtonRow LWizard::MeasureButtonRow() {
    const float h = dialogUnitX;
    const std::int32_t d = LRoundToPixels(12 * h);
    ButtonRow row;
    // Zero stands for a wizard without a help button; LayoutButtons tests for it.
    row.help = LFindControlView(view, kLCommandHelp) ? LRoundToPixels(1.23f * dialogUnitY) : 0;
    row.gap = LRoundToPixels(1.25f * h);
    // Next and Finish share one slot, as wide as the wider title and at least 12 dialog units,
    // which is 96 pixels at a unit of 8.
    row.next = std::max({GetButtonWidth(kLCommandOK), GetButtonWidth(kLCommandFinish), d});
    row.back = std::max(GetButtonWidth(kLCommandBack), d);
    row.cancel = std::max(GetButtonWidth(kLCommandCancel),
                          static_cast<std::int32_t>(96 * LViewGetBackingScale(view)));
    return row;
}

std::int32_t LWizard::ButtonRowWidth() {
    const ButtonRow row = MeasureButtonRow();
    // With a unit of 8, a backing scale of 1, short titles and no help button this is 32 + 10 + 96
    // + 10 + 96 + 10 + 96 = 350 pixels.
    return 2 * LRoundToPixels(2 * dialogUnitX) + row.help + row.gap + row.cancel + row.gap + row.back + row.gap +
           row.next;
}

// Places the row from the right edge inwards, hidden buttons included, so Cancel stays put when
// Back disappears. At a width of 832 with a unit of 8, slots of 96 and no help button, Next starts
// at 720, Back at 614 and Cancel at 508.
void LWizard::LayoutButtons(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const ButtonRow row = MeasureButtonRow();
    const std::int32_t b = LRoundToPixels(1.23f * dialogUnitY);
    const std::int32_t top = y + height - b - LRoundToPixels(0.94f * dialogUnitY);
    std::int32_t left = x + LRoundToPixels(2 * dialogUnitX);
    std::int32_t room = width - 2 * LRoundToPixels(2 * dialogUnitX);
    if (row.help > 0) {
        PlaceControl(kLCommandHelp, left, top, b, b);
        // Moving the left edge and shrinking the room by the same amount keeps the right edge, so
        // the help button doesn't shift the others.
        left += b;
        room -= b;
    }
    const std::int32_t nextLeft = left + room - row.next;
    PlaceControl(kLCommandOK, nextLeft, top, row.next, b);
    PlaceControl(kLCommandFinish, nextLeft, top, row.next, b);
    const std::int32_t backLeft = nextLeft - row.gap - row.back;
    PlaceControl(kLCommandBack, backLeft, top, row.back, b);
    PlaceControl(kLCommandCancel, backLeft - row.gap - row.cancel, top, row.cancel, b);
}

// Blocks selections while pages are still being added and while the wizard is ending, when no page
// should be bound or activated.
bool LWizard::ShouldSelectTab(int) { return shown && !destroying; }

void LWizard::InitPage(LWizardPage* page, int index) {
    const float h = dialogUnitX;
    const float v = dialogUnitY;
    const double scale = LViewGetBackingScale(view);
    // Binding waits for the first visit and is repeated for a page that ended in the meantime;
    // other visits reuse the view and its controls.
    if (!page->view || page->destroying) {
        page->destroying = false;
        if (page->spec) {
            page->Bind(this, page->spec->width, page->spec->height, &page->spec->build);
        } else {
            // Bind takes points, while the page's size is stored in pixels, hence the division; a
            // spec's size is in points already.
            page->Bind(this, static_cast<std::int32_t>(page->width / scale), static_cast<std::int32_t>(page->height / scale));
        }
        LNativeView* holder = LTabViewGetPage(this, kLSheetTabViewId, index);
        LViewMoveInto(page->view, holder, 0, static_cast<std::int32_t>(LRoundToPixels(3.13f * v) / scale + 16));
    }
    std::int32_t pageWidth = 0, pageHeight = 0;
    LWindowGetSize(page, &pageWidth, &pageHeight);
    const std::int32_t labelWidth = static_cast<std::int32_t>(pageWidth / scale);
    // The labels are placed on every visit, not just the first, from the page's current width.
    LViewSetFramePoints(page->headerTitle, static_cast<std::int32_t>(LRoundToPixels(2.5f * h) / scale),
                        static_cast<std::int32_t>(LRoundToPixels(0.5f * v) / scale), labelWidth,
                        static_cast<std::int32_t>(LRoundToPixels(1.17f * v) / scale));
    LViewSetFramePoints(page->headerSubtitle, static_cast<std::int32_t>(LRoundToPixels(5 * h) / scale),
                        static_cast<std::int32_t>(LRoundToPixels(1.67f * v) / scale), labelWidth,
                        static_cast<std::int32_t>(LRoundToPixels(1.17f * v) / scale));
}

void LWizard::WillSelectTab(int from, int to) {
    if (LWizardPage* current = Page(from)) current->ShowWindow(false);
    LWizardPage* page = Page(to);
    if (!page) return;
    const std::pair<std::int32_t, bool> buttons[] = {
        {kLCommandBack, page->showBack}, {kLCommandOK, page->showNext}, {kLCommandFinish, page->showFinish}};
    for (const auto& [id, shownFlag] : buttons) {
        // Both visibility and enabling are reset here. A page's own changes belong in OnSetActive,
        // which DidSelectTab calls later, or they would be overwritten.
        ShowControl(id, shownFlag);
        LControlSetEnabled(this, id, shownFlag);
    }
    ShowControl(kLCommandHelp, page->showHelp);
    InitPage(page, to);
    page->ShowWindow(true);
}

void LWizard::DidSelectTab(int index) {
    LWizardPage* page = Page(index);
    if (!page) return;
    // OnSetActive and the session may run code that deletes the wizard. The record outlives it, so
    // the test below can tell without touching a member.
    LWindowLifeRef life = Life();
    page->OnSetActive();
    // Begun after OnSetActive, where a progress page sets its start timer; OnTimer holds the task
    // back until this session exists.
    if (LModalLoop* loop = page->ProgressLoop()) loop->BeginSession();
    if (!life->window) return;
    page->UpdateControls();
    if (page->showFinish && !LControlIsEnabled(this, kLCommandBack)) ShowControl(kLCommandBack, false);
    std::int32_t w = 0, h = 0;
    LWindowGetSize(page, &w, &h);
    if (w >= 1 || h >= 1) page->LayoutControls(0, 0, w, h);
    ShowWindow(true);
    if (page->nextWhenShown && shown && IsAlive()) {
        // Cleared before GoNext, so that the page moves on by itself once and stays when the user
        // comes back to it.
        page->nextWhenShown = false;
        GoNext();
    }
}

// The progress page.

LProgressWizardPage::LProgressWizardPage(std::int32_t line1, std::int32_t line2, std::int32_t line3,
                                         std::int32_t bar)
    : LModalLoop(nullptr) {
    // The page is its own loop window, which can't be handed to the base constructor as a window
    // before the page is built.
    loopWindow = this;
    const std::int32_t given[4] = {line1, line2, line3, bar};
    // An argument of -1 selects the default control id for that line, and likewise for the bar
    // below.
    for (int i = 0; i < 3; ++i) statusIds[i] = given[i] == -1 ? kDefaultIds[i] : given[i];
    barId = bar == -1 ? kDefaultIds[3] : bar;
    showNext = true;
    showBack = false;
    showFinish = false;
}

void LProgressWizardPage::OnInitDialog() {
    for (std::int32_t id : statusIds) {
        SetStaticText(id, "");
        // Unused lines stay blank and disabled; SetProgressText enables a line when it first
        // writes to it.
        LControlSetEnabled(this, id, false);
    }
}

void LProgressWizardPage::OnDestroy() { KillAllTimers(); }

bool LProgressWizardPage::OnCancel() {
    // Stops a task that hasn't started, as OnTimer tests this flag. Answering true lets the wizard
    // end the session and close.
    done = true;
    return true;
}

void LProgressWizardPage::OnSetActive() {
    if (!view || !LViewIsInViewTree(view)) return;
    // Cleared on every activation, so a page the user left and came back to runs its task again.
    done = false;
    // A one-shot start: the handler kills the timer.
    SetTimer(kTaskTimer, 1);
}

void LProgressWizardPage::OnKillActive() {
    done = true;
    EndSession();
}

void LProgressWizardPage::OnTimer(int id) {
    if (id != kTaskTimer) return;
    // The session begins after the page became current, and its first pass
    // can bring this timer: the task waits for the session so that its
    // passes and Cancel run in it. A page left before that never runs it.
    if (!HasSession() && !done) return;
    // The timer is killed before the task runs, since event passes during the task could otherwise
    // deliver it again and start a second run.
    KillTimer(kTaskTimer);
    if (!done) RunTask();
}

void LProgressWizardPage::SetProgressText(const char* text, int line) {
    // The lines are 0 to 2, the size of statusIds; other numbers are ignored, and a null text
    // blanks the line.
    if (line < 0 || line > 2) return;
    SetStaticText(statusIds[line], text ? text : "");
    LControlSetEnabled(this, statusIds[line], true);
}

void LProgressWizardPage::SetProgress(double fraction) { LProgressBarSetFraction(this, barId, fraction); }

void LProgressWizardPage::SetIndeterminate() { LProgressBarSetIndeterminate(this, barId); }

void LProgressWizardPage::SetDeterminate() { LProgressBarDisableIndeterminate(this, barId); }

void LProgressWizardPage::ReportError(const char* text) { LWindowShowError(this, text); }
