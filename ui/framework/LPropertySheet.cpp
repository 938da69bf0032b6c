/*
 * Runs a dialog that shows one embedded page per tab. AddPage binds a page to the sheet's window
 * and hangs its view in the tab view; Run picks the starting tab and then creates the dialog. From
 * there tab changes arrive through the delegate methods, which hide the old page, show and
 * activate the new one and resize the sheet around it. The sheet keeps bare pointers to its pages,
 * so they must stay valid until its window has been destroyed.
 */
#include "ui/framework/LPropertySheet.h"

#include <algorithm>

#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LPixelRounding.h"

namespace {


}  // namespace

// Pages.

void LPropertyPage::EndDialog(std::int32_t code) {
    // A page that was never added, or was removed, has no sheet and ignores this.
    if (sheet) sheet->EndDialog(code);
}

void LPropertyPage::Close() {
    // Closing one page counts as Cancel for the whole sheet.
    if (sheet) sheet->EndDialog(kLCommandCancel);
}

void LPropertyPage::OnHelp() { LWindowSendCommandToParent(this, kLCommandHelp); }

void LPropertyPage::EnablePage(bool enable) { layoutRoot.EnableControls(this, enable); }

void LPropertyPage::Bind(LWindow* parent, std::int32_t width, std::int32_t height, const LDialogSpec::Build* build) {
    LWindowCreateEmbeddedView(this, parent, horizontalScroller, verticalScroller);
    if (build && *build) (*build)(this, 0, 0, false);
    // This pass with no size gives the layout a chance to fill layoutRoot before its rows are
    // tested and measured.
    LayoutControls(0, 0, 0, 0);
    const double scale = LViewGetBackingScale(view);
    std::int32_t rootWidth = 0, rootHeight = 0;
    const bool laidOut = !layoutRoot.rows.empty();
    if (laidOut) {
        layoutRoot.Measure(kLLayoutNoLevel);
        // The height depends on the width, so it is worked out for the least width.
        layoutRoot.HeightForWidth(layoutRoot.minWidth);
        rootWidth = layoutRoot.minWidth;
        rootHeight = layoutRoot.minHeight;
    }
    // The size passed in is in points, the layout's in pixels. With 300 points at scale 2 and a
    // layout 640 pixels wide, w is max(640, 600) = 640, and minWidth below becomes max(300, 320) =
    // 320 points.
    const std::int32_t w = std::max(rootWidth, static_cast<std::int32_t>(width * scale));
    const std::int32_t h = std::max(laidOut ? GetStandardHeights() + rootHeight : 0,
                                    static_cast<std::int32_t>(height * scale));
    LEmbeddedWindowSetSize(this, w, h);
    LEmbeddedWindowSetRect(this, 0, 0, w, h);
    OnInitDialog();
    shown = true;
    LEmbeddedWindowSetRect(this, 0, 0, w, h);
    // The first pass with the real size; it follows OnInitDialog, so controls changed there are
    // placed as they now are.
    LayoutControls(0, 0, w, h);
    UpdateControls();
    minWidth = std::max(width, static_cast<std::int32_t>(rootWidth / scale + 0.5));
    minHeight = std::max(height, static_cast<std::int32_t>(rootHeight / scale + 0.5));
}

// The sheet.

LPropertySheet::LPropertySheet() {
    // The size is only a start: SizeForCurrentPage sets the real one. The window has to exist
    // before the tab view can be put into it.
    LWindowCreate(this, 1, 1, kLWindowTitled | kLWindowClosable, false, nullptr);
    LTabViewCreate(this, kLSheetTabViewId, 0, -300, 500, 30);
    LTabViewSetDelegate(this, kLSheetTabViewId, this);
}

LPropertySheet::~LPropertySheet() {
    // The delegate goes first, so that the tab view cannot call into a sheet that is being
    // destroyed.
    LTabViewSetDelegate(this, kLSheetTabViewId, nullptr);
    if (IsAlive()) LWindowDestroy(this);
}

void LPropertySheet::AddPage(LPropertyPage* page, std::int32_t width, std::int32_t height, const char* label) {
    if (!page) return;
    // Set before Bind, which calls the page's OnInitDialog, where the page may already need its
    // sheet.
    page->sheet = this;
    page->Bind(this, width, height);
    largestWidth_ = std::max(largestWidth_, width);
    largestHeight_ = std::max(largestHeight_, height);
    pages_.push_back(page);
    // Pages start hidden; WillSelectTab shows a page when its tab is chosen.
    page->ShowWindow(false);
    LTabViewAddTab(this, kLSheetTabViewId, label ? label : page->title.c_str(), page->view);
}

bool LPropertySheet::Run(LNativeView* ownerView, const char* title, int startPage) {
    sheetTitle_.Set(title ? title : "");
    LTabViewSelect(this, kLSheetTabViewId, startPage);
    LWindow* owner = LGetWindowForView(ownerView);
    // The pages get the same owner window as the sheet itself.
    for (LPropertyPage* page : pages_) LWindowSetOwner(page, owner);
    return Create(owner, kLShowCentredOnScreen);
}

// Any index out of range, such as -1, gives null, so the callers pass tab indexes on unchecked and
// test the result.
LPropertyPage* LPropertySheet::Page(int index) const {
    return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

LPropertyPage* LPropertySheet::CurrentPage() { return Page(LTabViewGetSelected(this, kLSheetTabViewId)); }

// The entry stays in pages_: OnDestroy calls this while it walks that list, and the remaining
// indexes must go on matching the tabs. The sheet pointer is cleared last, so the page can still
// reach its sheet while its window goes.
void LPropertySheet::RemovePage(LPropertyPage* page) {
    if (!page || !page->view) return;
    page->destroying = true;
    LWindowDestroy(page);
    page->sheet = nullptr;
}

void LPropertySheet::OnInitDialog() {
    LWindowSetClosable(this, false);
    SetWindowText(sheetTitle_.c_str());
    LButtonCreateDialogButtonsForLayout(this);
    if (CurrentPage()) {
        SizeForCurrentPage();
    } else {
        // With no current page the sizing is left to DidSelectTab, once the first tab is selected.
        LTabViewSelect(this, kLSheetTabViewId, 0);
    }
}

void LPropertySheet::OnWindowReady() {
    for (LPropertyPage* page : pages_) page->OnWindowReady();
}

void LPropertySheet::OnDestroy() {
    for (LPropertyPage* page : pages_) RemovePage(page);
}

// Asks in tab order and stops at the first refusal. If pages 0 and 2 were shown and 2 refuses,
// page 0 has already run its OnOK, page 1 was skipped, and tab 2 comes to the front.
bool LPropertySheet::OnOK() {
    for (int index = 0; index < PageCount(); ++index) {
        LPropertyPage* page = Page(index);
        if (!page || !page->view) return false;
        if (page->activated && !page->OnOK()) {
            LTabViewSelect(this, kLSheetTabViewId, index);
            return false;
        }
    }
    return true;
}

void LPropertySheet::UpdateControls() {
    if (LPropertyPage* page = CurrentPage()) page->UpdateControls();
}

void LPropertySheet::OnHelp() {
    if (LPropertyPage* page = CurrentPage()) page->OnHelp();
}

// Refuses changes while the sheet's view is outside a view tree or the sheet is being destroyed.
bool LPropertySheet::ShouldSelectTab(int) { return view && LViewIsInViewTree(view) && !destroying; }

void LPropertySheet::WillSelectTab(int from, int to) {
    if (LPropertyPage* current = Page(from)) {
        // Called while the page is still visible.
        current->OnKillActive();
        current->ShowWindow(false);
    }
    if (LPropertyPage* next = Page(to)) next->ShowWindow(true);
}

void LPropertySheet::DidSelectTab(int index) {
    LPropertyPage* page = Page(index);
    if (!page) return;
    page->OnSetActive();
    // Set after OnSetActive, so a page can tell its first showing by activated still being false.
    page->activated = true;
    page->UpdateControls();
    SizeForCurrentPage();
}

// Follows the current page alone, so the sheet may change size with each tab. With dialog units 7
// by 16, scale 1, a page of 400 by 300 and tabs needing less than 400: m is 15, side 14 and
// tabHeight 360, which makes the sheet 428 wide and 20 + 30 + 360 = 410 high.
void LPropertySheet::SizeForCurrentPage() {
    LPropertyPage* page = CurrentPage();
    if (!page) return;
    const float h = dialogUnitX;
    const float v = dialogUnitY;
    const double scale = LViewGetBackingScale(view);
    std::int32_t tabs = 0;
    for (int index = 0; index < LTabViewGetCount(this, kLSheetTabViewId); ++index) {
        // Each label gets 24 points of room beside its text; the sum keeps the sheet from being
        // narrower than its tabs.
        tabs += static_cast<std::int32_t>((LTabViewGetLabelWidth(this, kLSheetTabViewId, index) + 24) * scale);
    }
    const std::int32_t width = std::max(tabs, static_cast<std::int32_t>(page->minWidth * scale));
    const std::int32_t pageHeight = static_cast<std::int32_t>(page->minHeight * scale);
    const std::int32_t m = LRoundToPixels(0.94f * v);
    const std::int32_t tabHeight = pageHeight + 4 * m;
    const std::int32_t side = LRoundToPixels(2 * h);
    const std::int32_t sheetWidth = width + 2 * side;
    // The same layout in both looks: the tab view half a margin below the
    // top, the button row a margin below the tab view's frame.
    const std::int32_t sheetHeight = LRoundToPixels(1.23f * v) + 2 * m + tabHeight;
    const std::int32_t inset = static_cast<std::int32_t>(14 * scale);
    // The tab view is wider than the page by the inset, half of it on either side.
    PlaceControl(kLSheetTabViewId, side - inset / 2, m / 2, width + inset, tabHeight);
    LayoutDialogButtons(0, 0, sheetWidth, sheetHeight);
    LWindowSetSize(this, sheetWidth, sheetHeight, false);
}
