/*
 * Builds and runs a message box whose choices come from a table. The constructor counts the
 * choices, DoModal runs the window, and OnInitDialog creates the controls, measures them and sizes
 * the window from the finished layout. A click on a choice stores its code in result_ and ends the
 * dialog as accepted, while other commands go to the base class. The closing paths copy the check
 * box into checkBoxState while the control can still be read.
 */
#include "ui/framework/LMessageBoxDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommandLinkButton.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LPixelRounding.h"

namespace {


}  // namespace

// Counts entries up to the first code that is not positive: codes 5, 7, 0 give two buttons, and a
// null table gives none. Null texts become empty strings, so later code can test *detail_
// directly.
LMessageBoxDialog::LMessageBoxDialog(LNativeView* ownerView, const char* title, const char* message,
                                     const char* detail, const LMessageBoxDialogButton* table,
                                     std::int32_t defaultCode, bool closeStyle)
    : ownerView_(ownerView),
      title_(title ? title : ""),
      message_(message ? message : ""),
      detail_(detail ? detail : ""),
      table_(table),
      defaultCode_(defaultCode),
      closeStyle_(closeStyle) {
    while (table_ && table_[buttonCount_].code > 0) ++buttonCount_;
}

int LMessageBoxDialog::DoModal() {
    // A box without a check box reports false, although the field starts out true.
    if (!checkBoxShown) checkBoxState = false;
    if (!cancelAllowed) cancelShown = false;
    // One zero dimension is enough to choose the second path. Its 200 by 200 is only a starting
    // size, which OnInitDialog replaces.
    const bool accepted = width != 0 && height != 0 ? DoModalSized(ownerView_, width, height)
                                                    : CreateDialogWindow(ownerView_, 200, 200);
    // Only a click on a choice sets result_, so a box accepted in another way still answers -1.
    return accepted ? result_ : -1;
}

void LMessageBoxDialog::OnInitDialog() {
    DisableDarkTheme();  // the box always uses the light look
    if (!cancelAllowed) cancelShown = false;
    SetWindowText(title_);
    const float h = dialogUnitX;
    const float v = dialogUnitY;
    const double scale = LViewGetBackingScale(view);
    const std::int32_t side = LRoundToPixels(2 * h);
    const std::int32_t line = LRoundToPixels(1.23f * v);

    LTextStaticCreateForLayout(this, kLFirstTextId, message_, LTextStaticFormat{});
    LControlSetFontScale(this, kLFirstTextId, 1.3, false);

    // This is the narrowest content allowed. The steps below only widen it, until the cap of
    // 100000 is applied.
    std::int32_t contentWidth = LRoundToPixels(50 * h) + 2 * side;
    // The first choice stays the default when no code equals defaultCode_, as with 0, which no
    // counted entry can have.
    std::int32_t defaultId = kLFirstGeneratedButtonId;
    std::vector<std::int32_t> linkHeights;
    for (std::int32_t i = 0; i < buttonCount_; ++i) {
        const std::int32_t id = kLFirstGeneratedButtonId + i;
        LCommandLinkButtonCreate(this, id, table_[i].caption, table_[i].note ? table_[i].note : "");
        std::int32_t preferredWidth = 0, preferredHeight = 0;
        LControlGetPreferredSize(this, id, &preferredWidth, &preferredHeight);
        // The link lies between the two side margins: the box is as wide as
        // the link's texts need.
        contentWidth = std::max(contentWidth, preferredWidth + 2 * side);
        linkHeights.push_back(preferredHeight);
        if (table_[i].code == defaultCode_) defaultId = id;
    }
    std::int32_t checkWidth = 0;
    // The label counts for at most 300 pixels here: one measuring 420 adds 300 plus the 1.25
    // units.
    if (checkBoxShown) checkWidth = std::min(MeasureLabelText(checkBoxText.c_str()), 300) + LRoundToPixels(1.25f * h);
    std::int32_t cancelWidth = 0;
    if (cancelShown) {
        // The y of -300 keeps the new button out of sight until the layout places it.
        LButtonCreatePush(this, kLCommandCancel, closeStyle_ ? "Close" : "Cancel", 0, -300, 96, 21);
        LButtonSetCancel(this, kLCommandCancel);
        // The minimum of 96 is scaled to pixels, so a backing scale of 2 makes it 192.
        cancelWidth = std::max(GetButtonWidth(kLCommandCancel), static_cast<std::int32_t>(96 * scale));
        contentWidth = std::max(contentWidth, checkWidth + cancelWidth + LRoundToPixels(1.25f * h));
    }
    if (*detail_) LTextStaticCreateForLayout(this, kLSecondTextId, detail_, LTextStaticFormat{});
    // The texts wrap at the box's width, but a run that cannot be broken (a
    // long path) makes the box wider rather than being cut.
    contentWidth = std::max(contentWidth, LControlMeasureWidestRun(this, kLFirstTextId, message_) + 2 * side);
    if (*detail_) contentWidth = std::max(contentWidth, LControlMeasureWidestRun(this, kLSecondTextId, detail_) + 2 * side);
    contentWidth = std::min<std::int32_t>(contentWidth, 100000);
    if (checkBoxShown || cancelShown) LSeparatorCreate(this, kLSeparatorId, 0, -300, 500);
    // The check box is created even when it is not wanted and then hidden, so the calls that set
    // or show it have a control to work on.
    LButtonCreateCheckBox(this, kLCheckBoxId, checkBoxText.c_str(), 0, -300, 500, 21);
    LButtonSetCheck(this, kLCheckBoxId, checkBoxState);
    ShowControl(kLCheckBoxId, checkBoxShown);

    // The layout that places the box now and whenever it is resized.
    const std::int32_t margin = LRoundToPixels(0.94f * v);
    LGUILayoutTableTemplateW* content = AddPaddedTable(&layoutRoot, this, side, margin, side, margin);
    const std::int32_t textWidth = contentWidth - 2 * side;
    content->AddRowWithControl(kLFirstTextId, textWidth, MeasureTextHeight(kLFirstTextId, message_, textWidth), 100, 0);
    if (*detail_) {
        AddRowGap(content);
        // The item is kept because LayoutControls has to measure the text again when the width
        // changes.
        detailItem_ = content->AddRowWithControl(kLSecondTextId, textWidth,
                                                 MeasureTextHeight(kLSecondTextId, detail_, textWidth), 100, 0);
    }
    for (std::int32_t i = 0; i < buttonCount_; ++i) {
        AddRowGap(content);
        LGUILayoutControl* item = content->AddRowWithControl(kLFirstGeneratedButtonId + i, LRoundToPixels(25 * h),
                                                             linkHeights[static_cast<std::size_t>(i)], 100, 25);
        // The limit never falls below the link's preferred height, so texts that need more than 6
        // vertical units are not cut by it.
        item->maxHeight = std::max(linkHeights[static_cast<std::size_t>(i)], LRoundToPixels(6 * v));
    }
    if (checkBoxShown || cancelShown) {
        AddRowGap(content);
        content->AddRowWithControl(kLSeparatorId, 0, 2, 100, 0);
        AddRowGap(content);
        auto* bottom = new LGUILayoutTable(this);
        if (checkBoxShown) {
            bottom->AddControl(kLCheckBoxId, LRoundToPixels(30 * h), line, 100, 0)->alignX = 0;
        } else {
            // Without a check box, a stretching spacer fills the left of the row and keeps Cancel
            // at the right.
            bottom->AddSpacer(0, 0)->stretchX = 100;
        }
        if (cancelShown) bottom->AddControl(kLCommandCancel, cancelWidth, line, 0, 0);
        bottom->Finish();
        content->NewRow();
        content->AddItem(bottom);
        content->EndRow();
    }
    content->Finish();

    // Measuring comes first because minWidth and minHeight are read from its result.
    layoutRoot.Measure(kLLayoutNoLevel);
    const std::int32_t clientWidth = std::max(contentWidth, layoutRoot.minWidth);
    const std::int32_t clientHeight = layoutRoot.minHeight;
    LWindowSetSize(this, clientWidth, clientHeight, false);
    CenterOnScreen();
    LCommandLinkSetDefault(this, defaultId);
    LWindowSetClosable(this, closeStyle_);
    LayoutControls(0, 0, clientWidth, clientHeight);
}

void LMessageBoxDialog::LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    ShowControl(kLCheckBoxId, checkBoxShown);
    // Wrapped text grows taller as the box gets narrower, so its minimum height is updated before
    // the base class places the controls. With a dialogUnitX of 8 each side margin is 16, and a
    // width of 600 leaves 568 for the text.
    if (detailItem_)
        detailItem_->minHeight =
            MeasureTextHeight(kLSecondTextId, detail_, width - 2 * LRoundToPixels(2 * dialogUnitX));
    LDialog::LayoutControls(x, y, width, height);
}

void LMessageBoxDialog::ReadCheckBox() {
    if (checkBoxShown) checkBoxState = LButtonIsChecked(this, kLCheckBoxId);
}

void LMessageBoxDialog::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id >= kLFirstGeneratedButtonId && id < kLFirstGeneratedButtonId + buttonCount_) {
        // Ids follow the table order: the third choice has the first id plus 2 and reads
        // table_[2].
        result_ = table_[id - kLFirstGeneratedButtonId].code;
        ReadCheckBox();
        EndDialog(kLCommandOK);
        return;
    }
    // The base class may close the window while it handles the command. The life reference is
    // taken beforehand and tested first, so the check box is read only if the window is still
    // there.
    LWindowLifeRef life = Life();
    LDialog::OnCommand(id, detail);
    if (life->window && IsAlive()) ReadCheckBox();
}

bool LMessageBoxDialog::OnOK() {
    ReadCheckBox();
    return true;
}

bool LMessageBoxDialog::OnCancel() {
    // Answering false refuses the cancel and keeps the box open.
    if (!cancelAllowed) return false;
    ReadCheckBox();
    return true;
}
