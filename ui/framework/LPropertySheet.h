#pragma once
// A property sheet: a dialog whose client area is a tab view with one
// property page per tab, and OK, Cancel and help along the bottom. The sheet
// sizes itself from its tab labels and the largest page, asks every page that
// was shown to accept OK, and hands help and refreshes to the current page.
//
// A property page is an embedded window the sheet makes inside its tab view;
// pages are added after the sheet is constructed and before Run. The sheet
// does not own its pages.

#include <cstdint>
#include <vector>

#include "foundation/text/LString.h"
#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "ui/framework/LDialog.h"

class LPropertySheet;

// The tab view of a sheet or a wizard among its window's controls.
inline constexpr std::int32_t kLSheetTabViewId = 9502;

class LPropertyPage : public LDialog {
public:
    LPropertyPage() = default;

    LPropertySheet* sheet = nullptr;
    std::int32_t minWidth = 0;   // points, worked out when the page is added
    std::int32_t minHeight = 0;
    bool activated = false;      // shown at least once: only such pages are asked to accept OK
    bool horizontalScroller = false;
    bool verticalScroller = false;

    // Ending or closing a page ends its sheet.
    void EndDialog(std::int32_t code) override;
    void Close() override;
    // Help goes to the window that owns the page.
    void OnHelp() override;
    // Enables or disables the page's controls.
    virtual void EnablePage(bool enable);
    virtual void OnSetActive() {}
    virtual void OnKillActive() {}

    // Makes the page's embedded window in the parent and lays it out for the
    // size in points (the layout's size when larger); sets minWidth and
    // minHeight. A build callback makes the page's controls first.
    void Bind(LWindow* parent, std::int32_t width, std::int32_t height, const LDialogSpec::Build* build = nullptr);
};

class LPropertySheet : public LDialog, public LTabViewDelegate {
public:
    // Creates the sheet's window and tab view at once.
    LPropertySheet();
    ~LPropertySheet() override;

    // Binds the page and adds its tab (labelled with the label, or the title
    // when there is none); width and height are the page's size in points.
    void AddPage(LPropertyPage* page, std::int32_t width, std::int32_t height, const char* label);
    // Runs the sheet modally over the owner view's window, starting on a
    // page; true for OK.
    bool Run(LNativeView* ownerView, const char* title, int startPage);
    void RemovePage(LPropertyPage* page);

    LPropertyPage* CurrentPage();
    LPropertyPage* Page(int index) const;
    int PageCount() const { return static_cast<int>(pages_.size()); }

    void OnInitDialog() override;
    void OnWindowReady() override;
    void OnDestroy() override;
    bool OnOK() override;
    void UpdateControls() override;
    void OnHelp() override;

    bool ShouldSelectTab(int index) override;
    void WillSelectTab(int from, int to) override;
    void DidSelectTab(int index) override;

private:
    // Sizes the sheet for its current page and lays its buttons out.
    void SizeForCurrentPage();

    std::vector<LPropertyPage*> pages_;
    std::int32_t largestWidth_ = 0;
    std::int32_t largestHeight_ = 0;
    LShortString sheetTitle_;
};
