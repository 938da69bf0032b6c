/*
 * Works out a dialog's window size in pixels, creates the native window and runs it modally. Sizes
 * arrive as dialog units, as doubled units or as points weighed against what the layout needs, and
 * these paths all end in Create, which drops the layout rows once Open returns. ApplySpec prepares
 * the window without running it, so DoModal calls Create after it. The static helpers fill the
 * layout table that LayoutControls later places.
 */
#include "ui/framework/LDialog.h"

#include <algorithm>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LPixelRounding.h"
#include "ui/framework/LResizable.h"

namespace {


}  // namespace

void LDialogSpec::Fill(const char* newTitle, std::int32_t newWidth, std::int32_t newHeight, Build newBuild,
                       std::int32_t newClosable) {
    title.Set(newTitle ? newTitle : "");
    width = newWidth;
    height = newHeight;
    build = std::move(newBuild);
    closable = newClosable;
}

LDialog::LDialog() : layoutRoot(this) {
    panel = false;
    layoutRoot.levelMode = 1;
}

LDialog::~LDialog() {
    // A panel still on screen goes with its dialog; other windows are ended
    // by their modal run or EndDialog.
    if (panel && view && LViewIsInViewTree(view) && !destroying) LWindowDestroy(this);
}

bool LDialog::Create(LWindow* owner, int mode) {
    const bool accepted = Open(owner, mode);
    // The rows serve one modal run; a dialog that is run again needs its rows added anew.
    layoutRoot.DeleteRows();
    return accepted;
}

void LDialog::LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // An open row counts as content too, even while the list of rows is still empty.
    if (!layoutRoot.rows.empty() || layoutRoot.openRow) layoutRoot.Layout(this, x, y, width, height);
}

std::int32_t LDialog::GetStandardHeights() {
    // Each part is rounded by itself, to agree with the button height and bottom margin in
    // LayoutDialogButtons: with a vertical unit of 10 this gives 9 + 12 = 21, where rounding the
    // sum 21.7 would give 22.
    return LRoundToPixels(0.94f * dialogUnitY) + LRoundToPixels(1.23f * dialogUnitY);
}

bool LDialog::DoModal(LNativeView* ownerView, const LDialogSpec& spec) {
    ApplySpec(spec);
    return Create(LGetWindowForView(ownerView), kLShowCentredOnScreen);
}

bool LDialog::DoModalSized(LNativeView* ownerView, float width, float height) {
    LWindowCreate(this, LRoundToPixels(width * dialogUnitX), LRoundToPixels(height * dialogUnitY),
                  kLWindowTitled | kLWindowClosable, panel, nullptr);
    return Create(LGetWindowForView(ownerView), kLShowCentredOnScreen);
}

bool LDialog::CreateDialogWindow(LNativeView* ownerView, std::int32_t width, std::int32_t height) {
    // The window has no view yet: its pixels are the main screen's.
    const double scale = LMainScreenBackingScale();
    // At a backing scale of 2, 200 units become 800 pixels, which are 400 points; the cast drops
    // any fraction.
    LWindowCreate(this, static_cast<std::int32_t>(width * 2 * scale), static_cast<std::int32_t>(height * 2 * scale),
                  kLWindowTitled | kLWindowClosable, panel, nullptr);
    return Create(LGetWindowForView(ownerView), kLShowCentredOnScreen);
}

bool LDialog::CreateOwnedWindow(LNativeView* ownerView, std::int32_t width, std::int32_t height) {
    // There is an owner view to ask here, so its own scale is used and not the main screen's.
    const double scale = LViewGetBackingScale(ownerView);
    LWindowCreate(this, static_cast<std::int32_t>(width * 2 * scale), static_cast<std::int32_t>(height * 2 * scale), 0,
                  panel, ownerView);
    return Create(LGetWindowForView(ownerView), kLShowCentredOnScreen);
}

bool LDialog::ApplySpec(const LDialogSpec& spec) {
    specApplied = true;
    // A window that is still alive keeps its size, title and controls: nothing is read from the
    // spec on this path.
    if (IsAlive()) {
        CenterOnOwner();
        ShowWindow(true);
        return true;
    }
    std::int32_t layoutWidth = 0, layoutHeight = 0;
    if (!layoutRoot.rows.empty()) {
        // Measured before the window exists, because the result decides its size. Rows that the
        // build callback adds later are laid out but do not enlarge the window.
        layoutRoot.Measure(kLLayoutNoLevel);
        layoutWidth = layoutRoot.minWidth;
        layoutHeight = layoutRoot.minHeight;
    }
    const double scale = LMainScreenBackingScale();
    // The layout measures in pixels and the spec in points, so the spec is scaled before
    // comparing. At scale 2, a spec 300 wide against a layout of 500 gives max(500, 600) = 600.
    // The height also sets aside the standard heights, even when there are no rows.
    const std::int32_t width = std::max(layoutWidth, static_cast<std::int32_t>(spec.width * scale));
    const std::int32_t height =
        std::max(layoutHeight + GetStandardHeights(), static_cast<std::int32_t>(spec.height * scale));
    LWindowCreate(this, width, height, kLWindowTitled | kLWindowClosable, panel, nullptr);
    LWindowSetClosable(this, spec.closable != 0);
    // Runs between creation and layout: the callback needs a window to put controls in, and
    // LayoutControls below places what it made.
    if (spec.build) spec.build(this, 0, 0, true);
    SetWindowText(spec.title.c_str());
    LayoutControls(0, 0, width, height);
    return true;
}

void LDialog::LayoutDialogButtons(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const double scale = LViewGetBackingScale(view);
    const std::int32_t buttonHeight = LRoundToPixels(1.23f * dialogUnitY);
    // The row is measured up from the bottom edge: with a vertical unit of 10 and a rectangle 300
    // high from y = 0, the top is 300 - 12 - 9 = 279.
    const std::int32_t top = y + height - buttonHeight - LRoundToPixels(0.94f * dialogUnitY);
    const std::int32_t side = LRoundToPixels(2 * dialogUnitX);
    const std::int32_t gap = LRoundToPixels(1.25f * dialogUnitX);
    const std::int32_t standard = static_cast<std::int32_t>(96 * scale);
    // The separator: a line two points high, one vertical unit above the row.
    if (LFindControlView(view, kLSeparatorId)) {
        PlaceControl(kLSeparatorId, x + side, top - LRoundToPixels(dialogUnitY), width - 2 * side,
                     static_cast<std::int32_t>(2 * scale + 0.5));
    }
    if (LFindControlView(view, kLCommandHelp)) PlaceControl(kLCommandHelp, x + side, top, buttonHeight, buttonHeight);
    std::int32_t right = x + width - side;
    // Buttons are placed from right to left, and a missing one takes no space, so Cancel alone
    // sits at the right edge. At scale 2 with a horizontal unit of 8, a width of 1000 and short
    // labels, OK spans 792 to 984 and Cancel 590 to 782.
    for (std::int32_t id : {kLCommandOK, kLCommandCancel}) {
        if (!LFindControlView(view, id)) continue;
        const std::int32_t buttonWidth = std::max(GetButtonWidth(id), standard);
        PlaceControl(id, right - buttonWidth, top, buttonWidth, buttonHeight);
        right -= buttonWidth + gap;
    }
}

LGUILayoutTableTemplateW* LDialog::AddPaddedTable(LGUILayoutTableTemplateW* root, LWindow* window, std::int32_t left,
                                                  std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // A null root gives a null table, which the helpers below accept, so code that builds a layout
    // can run through without checks.
    return root ? root->BeginWithMargins(window, left, top, right, bottom) : nullptr;
}

LGUILayoutControl* LDialog::AddControlItem(LGUILayoutTableTemplateW* table, std::int32_t id, std::int32_t minWidth,
                                           std::int32_t minHeight, std::int32_t stretchX, std::int32_t stretchY) {
    return table ? table->AddControl(id, minWidth, minHeight, stretchX, stretchY) : nullptr;
}

void LDialog::NewRow(LGUILayoutTableTemplateW* table) {
    if (table) table->NewRow();
}

LGUILayoutItem* LDialog::AddSpacer(LGUILayoutTableTemplateW* table, std::int32_t width, std::int32_t stretchY) {
    return table ? table->AddSpacer(width, stretchY) : nullptr;
}

LGUILayoutItem* LDialog::AddRowGap(LGUILayoutTableTemplateW* table) {
    if (!table) return nullptr;
    // A table without a host window has no dialog unit to scale by and gets a fixed gap of 10.
    const std::int32_t height = table->host ? LRoundToPixels(0.59f * table->host->dialogUnitY) : 10;
    return table->AddItem(new LGUILayoutSpacer(0, height, 100, 0));
}

void ShowControlRange(LWindow* window, std::int32_t first, std::int32_t last, bool show) {
    if (!window) return;
    // The counter is 64 bits wide so that a range ending at the largest 32-bit id still ends; a
    // 32-bit counter would overflow on the last step. Nothing happens when first is above last.
    for (std::int64_t id = first; id <= last; ++id) window->ShowControl(static_cast<std::int32_t>(id), show);
}

void LFitWindowToScreenAndLayout(LResizable* handler, LWindow* window) {
    if (!window || !window->topLevel || !window->IsAlive()) return;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    window->GetWindowPos(&x, &y);
    window->GetPlacementSize(&width, &height);
    LWindowSetRect(window, x, y, width, height, true);
    std::int32_t clientWidth = 0, clientHeight = 0;
    // Read only after the rectangle is set, since fitting to the screen may have changed the size.
    LWindowGetSize(window, &clientWidth, &clientHeight);
    // Set just around the layout, so code run by it can tell a refit from other layouts; it must
    // be cleared again on both branches.
    window->refitting = true;
    if (handler) {
        handler->LayoutPass(window);
    } else {
        window->LayoutControls(0, 0, clientWidth, clientHeight);
    }
    window->refitting = false;
}
