/*
 * Lays out the recovery file dialog from a table and passes its state to model_, which makes the
 * decisions. Build creates the controls, measures the radio texts and widens the window if one
 * does not fit. After that, UpdateControls copies the controls into the model's choices and
 * enables the lists and fields as the model answers. OnOK copies them once more and lets the
 * model's Ok decide whether the dialog closes.
 */
#include "app/dialogs/LPar2Dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"

namespace {

// The window's client size in points.
constexpr std::int32_t kPar2Width = 460;
constexpr std::int32_t kPar2Height = 300;

// What a control of the dialog is.
enum class Kind { Label, Field, Group, Radio, List };

// A control's kind and place in points.
struct Placed {
    std::int32_t id;
    Kind kind;
    std::int32_t x, y, width, height;
};

// Build creates the controls in this order, so each group box must stay ahead of what it frames;
// the three radio buttons rely on following theirs. Positions are in points before any widening.
constexpr Placed kPlaced[] = {
    {kPar2CurrentArchiveLabel, Kind::Label, 18, 14, 110, 21},
    {kPar2ArchivePathField, Kind::Field, 130, 14, 312, 21},
    {kPar2OptionsGroup, Kind::Group, 12, 44, 436, 114},
    {kPar2OptionsLabel, Kind::Label, 24, 64, 412, 21},
    {kPar2CreateButton, Kind::Radio, 24, 88, 412, 21},
    {kPar2VerifyButton, Kind::Radio, 24, 110, 412, 21},
    {kPar2RepairButton, Kind::Radio, 24, 132, 412, 21},
    {kPar2CreateOptionsGroup, Kind::Group, 12, 166, 436, 86},
    {kPar2RedundancyLabel, Kind::Label, 24, 188, 120, 21},
    {kPar2RedundancyList, Kind::List, 150, 188, 110, 21},
    {kPar2RedundancyField, Kind::Field, 270, 188, 80, 21},
    {kPar2BlockCountLabel, Kind::Label, 24, 218, 120, 21},
    {kPar2BlockCountList, Kind::List, 150, 218, 110, 21},
    {kPar2BlockCountField, Kind::Field, 270, 218, 80, 21},
};

// An id without an entry gives an empty text rather than null, so Build can ask for every control
// of the table.
const char* FixedText(std::int32_t id) {
    for (const LPar2ControlText& text : kPar2ControlTexts) {
        if (text.control == id) return text.text;
    }
    return "";
}

}  // namespace

bool LPar2Dialog::Run(LNativeView* ownerView) {
    LDialogSpec spec;
    spec.Fill(kPar2DialogTitle, kPar2Width, kPar2Height, &LPar2Dialog::Build, 0);
    return DoModal(ownerView, spec);
}

// Works in two passes, because the final widths depend on texts that can be measured only once the
// controls exist. Each control is first made at y = -300, above the visible area and with a token
// size, and place() then gives it its real position.
void LPar2Dialog::Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons) {
    // PlaceControl and the text measuring work in pixels while the table is in points: at a scale
    // of 2, the width 460 becomes 920.
    const double scale = LViewGetBackingScale(window->view);
    for (const Placed& control : kPlaced) {
        const char* text = FixedText(control.id);
        switch (control.kind) {
            case Kind::Label:
                LTextStaticCreate(window, control.id, text, LTextStaticFormat{}, 0, -300, 8, 21);
                break;
            case Kind::Field:
                LTextInputCreate(window, control.id, LTextInputFormat{}, 0, -300, 8);
                break;
            case Kind::Group:
                // Radio buttons made after a group box form a group of their own.
                LGroupCreateInRect(window, control.id, text, 0, -300, 8, 8);
                break;
            case Kind::Radio:
                LButtonCreateRadio(window, control.id, text, 0, -300, 8, 21);
                break;
            case Kind::List:
                LPullDownListCreate(window, control.id, 0, -300, 8, 21);
                break;
        }
    }
    // The window grows by what the widest radio's text needs beyond its room,
    // so that no choice is cut at the window's edge.
    std::int32_t extra = 0;
    for (const Placed& control : kPlaced) {
        if (control.kind != Kind::Radio) continue;
        // The text, and before it the round indicator with its gap: three
        // dialog units hold either look's (the dark one draws the label with
        // a shadow, a little further right).
        const std::int32_t needed =
            LControlMeasureText(window, control.id, FixedText(control.id)) + static_cast<std::int32_t>(3 * window->dialogUnitX);
        // Pixels are turned back into points and rounded up, so no fraction of a letter is lost.
        // At a scale of 2, a need of 900 pixels is 450 points, which is 38 more than the radio's
        // 412. Starting from 0 means that short texts never shrink the window.
        extra = std::max(extra, static_cast<std::int32_t>(std::ceil(needed / scale)) - control.width);
    }
    // What spans the window widens with it; the buttons at its right move.
    auto place = [&](std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        // A control counts as spanning when it starts left of 230 and reaches at least 436. The
        // radios (24 + 412 = 436) just qualify, while the lists end at 260 and keep their width.
        if (id == kLCommandOK || id == kLCommandCancel) x += extra;
        else if (x < kPar2Width / 2 && x + width >= kPar2Width - 24) width += extra;
        window->PlaceControl(id, static_cast<std::int32_t>((x0 + x) * scale), static_cast<std::int32_t>((y0 + y) * scale),
                             static_cast<std::int32_t>(width * scale), static_cast<std::int32_t>(height * scale));
    };
    for (const Placed& control : kPlaced) place(control.id, control.x, control.y, control.width, control.height);
    // Both lists get the same items, and ReadControls takes the second one, index 1, as the custom
    // choice. Keep that order when changing kPar2ListItems.
    for (std::int32_t list : {kPar2RedundancyList, kPar2BlockCountList}) {
        for (const char* item : kPar2ListItems) LPullDownListAddItem(window, list, item);
    }
    if (!withButtons) return;
    LButtonCreateHelp(window, 0, -300);
    place(kLCommandHelp, 18, 266, 21, 21);
    LButtonCreateCancel(window, 0, -300, 100);
    place(kLCommandCancel, 234, 266, 100, 21);
    LButtonCreateOK(window, 0, -300, 100, "Ok");
    place(kLCommandOK, 342, 266, 100, 21);
    // The controls have already been moved or widened by the same amount, so the margin at the
    // right stays as it was. An extra of 38 points adds 76 pixels at a scale of 2.
    if (extra > 0) {
        std::int32_t width = 0, height = 0;
        LWindowGetSize(window, &width, &height);
        window->SetClientSize(width + static_cast<std::int32_t>(extra * scale), height);
    }
}

// The starting radio button and list entries must be set before UpdateControls, which reads them
// into the model. Index 0 in both lists means the default, not a custom value.
void LPar2Dialog::OnInitDialog() {
    SetWindowText(kPar2DialogTitle);
    SetControlText(kPar2ArchivePathField, model_.ArchivePath().c_str());
    // The field shows which archive the dialog works on; it does not choose one.
    LControlSetEnabled(this, kPar2ArchivePathField, false);
    LButtonSetCheck(this, kPar2CreateButton, true);
    LPullDownListSelect(this, kPar2RedundancyList, 0);
    LPullDownListSelect(this, kPar2BlockCountList, 0);
    CenterOnOwner();
    UpdateControls();
}

// Create is the fallback when neither of the other two buttons is checked. The field texts are
// taken over as typed, even while their fields are disabled; checking them is left to the model.
void LPar2Dialog::ReadControls() {
    LPar2Choices& choices = model_.choices;
    if (LButtonIsChecked(this, kPar2VerifyButton)) {
        choices.operation = LPar2Operation::Verify;
    } else if (LButtonIsChecked(this, kPar2RepairButton)) {
        choices.operation = LPar2Operation::Repair;
    } else {
        choices.operation = LPar2Operation::Create;
    }
    choices.customRedundancy = LPullDownListGetSelection(this, kPar2RedundancyList) == 1;
    choices.customBlockCount = LPullDownListGetSelection(this, kPar2BlockCountList) == 1;
    char text[kLShortStringSize] = {};
    GetControlText(kPar2RedundancyField, text);
    choices.redundancyText = text;
    GetControlText(kPar2BlockCountField, text);
    choices.blockCountText = text;
}

// The controls are read first because EnabledControls answers from the model's choices, which
// would otherwise still be those of the previous call.
void LPar2Dialog::UpdateControls() {
    ReadControls();
    const LPar2EnabledControls enabled = model_.EnabledControls();
    LControlSetEnabled(this, kPar2RedundancyList, enabled.redundancyList);
    LControlSetEnabled(this, kPar2RedundancyField, enabled.redundancyField);
    LControlSetEnabled(this, kPar2BlockCountList, enabled.blockCountList);
    LControlSetEnabled(this, kPar2BlockCountField, enabled.blockCountField);
}

// Reads again so that the model judges the fields as they are now, including text typed since the
// last UpdateControls.
bool LPar2Dialog::OnOK() {
    ReadControls();
    return model_.Ok(view);
}
