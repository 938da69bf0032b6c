/*
 * Lays out and runs a dialog that offers the related programs not yet installed, and records in
 * the run counter how the offer ended. OnInitDialog fills listed with table row indexes, so that
 * check box k stands for table row listed[k] when the choices are collected. UpdateControls
 * derives the state of the buttons from the check boxes. OnOK and OnCancel write the counter, and
 * OnOK goes on to the installation wizard when something was chosen.
 */
#include "services/LOptionalExtrasDialog.h"

#include <cmath>

#include "foundation/components/LComponentInstall.h"
#include "foundation/settings/LSplitTest.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "services/core/LRelatedPrograms.h"
#include "ui/framework/LPixelRounding.h"
#include "ui/framework/LWizard.h"

namespace {


}  // namespace

int LOptionalExtrasDialog::ListedCount() const { return CountListedRows(listed); }

void LOptionalExtrasDialog::OnInitDialog() {
    DisableDarkTheme();
    SetWindowText(kExtrasTitle);
    maximumRows = kRelatedMostListed;
    // Sizes given in points go through px, which applies the backing scale: at scale 2, px(690) is
    // 1380 pixels. Sizes built from dialogUnitX and dialogUnitY are rounded without that factor,
    // so they must not be passed to px.
    const double s = LViewGetBackingScale(view);
    const double h = dialogUnitX, v = dialogUnitY;
    auto px = [s](double points) { return LRoundToPixels(points * s); };
    const std::int32_t wd = px(690), m = px(20), right = wd - px(20);
    const std::int32_t line = LRoundToPixels(1.23 * v), gap = LRoundToPixels(0.59 * v), top = LRoundToPixels(0.94 * v);

    AddStaticText(kRelatedIntroId, kRelatedIntroText);
    PlaceControl(kRelatedIntroId, m, top, right - m, 4 * line);
    AddCheckBoxOffscreen(kRelatedSelectAllId, "Select all");
    const std::int32_t y1 = px(64) + top + line;
    PlaceControl(kRelatedSelectAllId, m, y1, right - m, line);

    // Which rows are listed decides the gap above them.
    ResetRelatedProgramStates();
    // The table ends at a null fullName. If rows 0 and 2 of four are installed, listed becomes 1,
    // 3, -1, -1. maximumRows must not exceed the size of listed.
    RelatedProgramRow* rows = RelatedProgramsTable();
    int count = 0;
    for (int i = 0; rows[i].fullName != nullptr && count < maximumRows; ++i) {
        if (!IsRelatedProgramInstalled(rows[i].applicationName)) listed[count++] = i;
    }
    for (int rest = count; rest < kRelatedMostListed; ++rest) listed[rest] = -1;

    // A single row has no use for "Select all", which is hidden below, so the row moves up to half
    // a gap under that box's top edge.
    std::int32_t y = y1 + (count == 1 ? gap / 2 : line + 2 * gap);
    const std::int32_t titleX = line + m + 2 * LRoundToPixels(1.25 * h);
    for (int k = 0; k < count; ++k) {
        RelatedProgramRow& row = rows[listed[k]];
        LButtonCreateCheckBox(this, kRelatedCheckId + k, "", 0, -300, 20, 16);
        PlaceControl(kRelatedCheckId + k, m, y + px(12), line, line);
        LButtonSetCheck(this, kRelatedCheckId + k, 0);

        AddStaticText(kRelatedTitleId + k, row.fullName);
        // The scale has to be set before the metrics and the width are read, because the title's
        // box and the maker's position are computed from them.
        LControlSetFontScale(this, kRelatedTitleId + k, 15.0 / 13.0, true);
        std::int32_t titleAscent = 0, titleDescent = 0;
        GetControlFontMetrics(kRelatedTitleId + k, &titleAscent, &titleDescent);
        const std::int32_t titleHeight = titleAscent + titleDescent;
        const std::int32_t titleWidth = MeasureControlText(kRelatedTitleId + k);
        PlaceControl(kRelatedTitleId + k, titleX, y, titleWidth, titleHeight);

        // The maker's name shares the title's baseline.
        AddStaticText(kRelatedMakerId + k, kRelatedMakerText);
        std::int32_t makerAscent = 0, makerDescent = 0;
        GetControlFontMetrics(kRelatedMakerId + k, &makerAscent, &makerDescent);
        const std::int32_t makerX = titleX + titleWidth + LRoundToPixels(1.25 * h);
        // With ascents of 30 and 24 pixels the maker's box starts 6 pixels below the title's,
        // which lines up the two texts.
        PlaceControl(kRelatedMakerId + k, makerX, y + titleAscent - makerAscent, right - makerX,
                     makerAscent + makerDescent);

        AddStaticText(kRelatedDescriptionId + k, row.description);
        PlaceControl(kRelatedDescriptionId + k, titleX, y + titleHeight + gap / 2, right - titleX, 2 * line);
        // The mark is kept in the shared table and not in the dialog, hence the reset of the
        // states before the rows are chosen.
        row.state |= kRelatedRowListed;
        y += px(80);
    }
    ShowControl(kRelatedSelectAllId, count != 1);

    AddSeparator(kExtrasSeparatorId);
    PlaceControl(kExtrasSeparatorId, 0, y, wd, px(2));
    const std::int32_t yb = y + px(14);
    LButtonCreatePush(this, kExtrasAskLaterId, "Ask Me Later", 0, -300, 112, 21);
    PlaceControl(kExtrasAskLaterId, px(20), yb, px(112), line);
    LButtonCreatePush(this, kExtrasNoThanksId, "No Thanks", 0, -300, 104, 21);
    // 216 is this button's 104 points, a gap of 8 and the 104 points of "OK".
    PlaceControl(kExtrasNoThanksId, right - px(216), yb, px(104), line);
    LButtonCreatePush(this, kLCommandOK, "OK", 0, -300, 104, 21);
    PlaceControl(kLCommandOK, right - px(104), yb, px(104), line);
    LButtonSetDefault(this, kLCommandOK);
    // The row boxes start unchecked, so there is nothing to install until UpdateControls finds a
    // check.
    LControlSetEnabled(this, kLCommandOK, false);

    // The height follows from the number of rows, so the size is set last and the centring comes
    // after it.
    SetClientSize(wd, yb + line + px(12));
    CenterOnScreen();
}

// With nothing checked only the two refusing buttons work; with a check only "OK" does.
void LOptionalExtrasDialog::UpdateControls() {
    const RelatedChecks checks = ReadRelatedChecks(this, ListedCount());
    LButtonSetCheck(this, kRelatedSelectAllId, checks.all ? 1 : 0);
    EnableControl(kExtrasAskLaterId, !checks.any);
    EnableControl(kExtrasNoThanksId, !checks.any);
    EnableControl(kLCommandOK, checks.any);
}

void LOptionalExtrasDialog::OnCommand(std::int32_t id, std::int32_t detail) {
    switch (id) {
    case kExtrasNoThanksId:
        // Set before the cancel command is posted: OnCancel would otherwise replace the -1 with 0.
        noThanks = true;
        WriteRelatedRuns(-1);
        PostCommand(kLCommandCancel);
        return;
    case kExtrasAskLaterId:
        PostCommand(kLCommandCancel);
        return;
    case kRelatedSelectAllId:
        ApplyRelatedSelectAll(this, ListedCount());
        return;
    default:
        if (id >= kRelatedCheckId && id < kRelatedCheckId + kRelatedMostListed) return;
        LDialog::OnCommand(id, detail);
    }
}

bool LOptionalExtrasDialog::OnCancel() {
    // The offer comes back after four more runs.
    if (!noThanks) WriteRelatedRuns(0);
    return true;
}

bool LOptionalExtrasDialog::OnOK() {
    // Written before the installation starts, so the offer also ends when the wizard is cancelled
    // or fails.
    WriteRelatedRuns(-1);
    if (CollectRelatedChoices(this, listed, ListedCount())) {
        LWizard wizard;
        LRelatedProgramsProgressPage progress;
        AddRelatedProgramsProgressPage(wizard, progress);
        wizard.Create(view, kRelatedPageTitle);
    }
    return true;
}

void ShowOptionalExtrasDialog() {
    LOptionalExtrasDialog dialog;
    LWindowCreate(&dialog, 200, 200, kLWindowTitled | kLWindowClosable, false, nullptr);
    dialog.Create(nullptr, kLShowCentredOnScreen);
}

void OfferOptionalExtras() {
    LComponentSource* source = LGetComponentSource();
    if (source == nullptr || !source->IsConfigured()) return;
    if (CountMissingRelatedPrograms() <= 0) return;
    // The split-test variable is asked last, only for a user who could really be given the offer.
    if (!SplitTestVariable(kExtrasSplitTest)) return;
    ShowOptionalExtrasDialog();
}
