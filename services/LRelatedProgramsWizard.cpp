/*
 * Offers the related programs that are not installed yet, then downloads and installs the chosen
 * ones behind a progress page. The selection page records the choice as a bit mask in which bit i
 * stands for row i of RelatedProgramsTable. The progress page reads the mask back through
 * LRelatedProgramsSelection and works through the table in order, so the mask must be set before
 * its task runs. The progress page can also run in a wizard of its own, and a separate process can
 * be started with the mask on its command line.
 */
#include "services/LRelatedProgramsWizard.h"

#include <cstring>
#include <string>

#include "foundation/files/LBundle.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/process/LShellCommandJob.h"
#include "foundation/process/LToolCommand.h"
#include "foundation/settings/SharedSettings.h"
#include "foundation/text/LString.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LProgressBarFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "services/core/LRelatedPrograms.h"
#include "services/core/LStartFlags.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LKey.h"
#include "ui/framework/LPixelRounding.h"

namespace {

constexpr const char* kProgressTitle = "Installing Related Programs";
constexpr const char* kProgressSubtitle = "Please wait while setup installs the selected related programs on your computer.";
constexpr const char* kFailureTitle = "Component Download Failure";

// Each of the wizard's Back, Next and Finish shown per the page's flags and
// disabled while the work runs; the row laid out again.
void SyncButtons(LWizardPage& page) {
    LWizard* wizard = page.wizard;
    if (wizard == nullptr || !wizard->IsAlive()) return;
    const std::pair<std::int32_t, bool> buttons[] = {
        {kLCommandBack, page.showBack}, {kLCommandOK, page.showNext}, {kLCommandFinish, page.showFinish}};
    for (const auto& [id, shown] : buttons) {
        wizard->ShowControl(id, shown);
        if (shown) LControlSetEnabled(wizard, id, false);
    }
    std::int32_t w = 0, h = 0;
    LWindowGetSize(wizard, &w, &h);
    wizard->LayoutButtons(0, 0, w, h);
}

// Takes back the disabling done by SyncButtons. Finish is enabled on the wizard itself, which may
// be gone by now, hence the test.
void EnableAfterWork(LWizardPage& page) {
    page.EnableBackButton(true);
    page.EnableNextButton(true);
    if (page.wizard && page.wizard->IsAlive()) LControlSetEnabled(page.wizard, kLCommandFinish, true);
}

// Next goes on (ending the wizard after the last page), else Finish ends it.
void AdvanceAfterWork(LWizardPage& page) {
    LWizard* wizard = page.wizard;
    if (wizard == nullptr || !wizard->IsAlive() || !page.IsAlive()) return;
    if (page.showNext) {
        wizard->GoNext();
    } else if (page.showFinish) {
        wizard->Finish();
    }
}

// With website true the text announces the web page, so that form belongs only to the box that
// comes right before OpenURL; the "Try Again" box passes false.
std::string FailureText(const char* fullName, bool website) {
    LString text;
    text.Format("Automatic download of the install-on-demand component \"%s\" failed.\r\nThis might be caused by "
                "your firewall being set to block automatic connections.%s",
                fullName,
                website ? "\n\nThe website will now be opened where you can download it manually." : "");
    return std::string(text.c_str());
}

}  // namespace

void LayoutRelatedProgramsProgressPage(LWindow* page, std::int32_t x, std::int32_t y) {
    if (IsDarkTheme()) {
        LWindowEnableDarkTheme(page);
    } else {
        page->DisableDarkTheme();
    }
    const std::int32_t ids[3] = {15602, 15603, 15604};
    // The three text lines sit at y + 30, 56 and 82; the bar at y + 108 continues the same step of
    // 26.
    for (int i = 0; i < 3; ++i) {
        LTextStaticCreate(page, ids[i], "", LTextStaticFormat{}, x + 34, y + 30 + 26 * i, 540, 21);
    }
    LProgressBarCreateAt(page, 15605, x + 34, y + 108, 540);
}

void LRelatedProgramsProgressPage::OnInitDialog() { LProgressWizardPage::OnInitDialog(); }

void LRelatedProgramsProgressPage::RunTask() { InstallSelectedRelatedPrograms(*this); }

void AddRelatedProgramsProgressPage(LWizard& wizard, LRelatedProgramsProgressPage& page) {
    LDialogSpec spec;
    spec.Fill("WizardProcess", 608, 144,
              [](LWindow* window, std::int32_t x, std::int32_t y, bool) { LayoutRelatedProgramsProgressPage(window, x, y); },
              0);
    wizard.InsertPage(&page, spec, kProgressTitle, kProgressSubtitle, false);
}

void InstallSelectedRelatedPrograms(LRelatedProgramsProgressPage& page) {
    SyncButtons(page);
    const RelatedProgramRow* rows = RelatedProgramsTable();
    // The window can close during a download or the pause at the end. This reference outlasts it,
    // and life->window is tested after both before the page or its wizard is used again.
    LWindowLifeRef life = page.Life();
    if (rows[0].fullName != nullptr) {
        // These live outside the row loop: the question is put once, at the first failure, and its
        // answer holds for the later rows. If two programs keep failing, "Try Again" gives each of
        // them two attempts and "Skip" gives each one, with a single question either way.
        bool asked = false, retry = false, installedAny = false;
        const std::uint32_t mask = LRelatedProgramsSelection();
        for (int i = 0; rows[i].fullName != nullptr; ++i) {
            // Bit i belongs to table row i: a mask of 5 installs rows 0 and 2.
            if ((mask & (1u << i)) == 0) continue;
            bool secondAttempt = false;
            LTaskResult result = LTaskResult::Failed;
            for (;;) {
                InstallOnDemandRequest request;
                request.applicationName = rows[i].applicationName;
                request.installerTag = "rp";
                result = DownloadInstallOnDemandComponent(page, request);
                if (!life->window) return;
                // Leaves on success, on cancelling, or when this row has used its second attempt;
                // only a first failure gets as far as the question.
                if (result != LTaskResult::Failed || secondAttempt) break;
                if (!asked) {
                    LMessageBoxParams box;
                    const std::string text = FailureText(rows[i].fullName, false);
                    box.Init(page.view, text.c_str(), kFailureTitle);
                    box.button1.Set("Try Again");
                    box.button2.Set("Skip");
                    retry = LMessageBox(box) == 1;
                    asked = true;
                }
                if (!retry) break;
                secondAttempt = true;
            }
            if (result == LTaskResult::Done) {
                installedAny = true;
                continue;
            }
            // Cancelling drops the remaining rows too, not just this one. The page still pauses if
            // something was installed, and then moves on as after a full run.
            if (result == LTaskResult::Cancelled) break;
            // The flag is kept in the page, so only the first program that finally fails brings up
            // this box and a web page; later failures pass without a word.
            if (!page.websiteOpened) {
                LMessageBoxParams box;
                const std::string text = FailureText(rows[i].fullName, true);
                box.Init(page.view, text.c_str(), kFailureTitle);
                box.button1.Set("Open Website");
                LMessageBox(box);
                LShortString url;
                if (RelatedProgramWebPage(rows[i], url)) OpenURL(url.c_str());
                page.websiteOpened = true;
            }
        }
        // The last status stays readable a moment.
        if (installedAny && life->window) page.WaitForStop(1500);
    }
    if (!life->window) return;
    EnableAfterWork(page);
    AdvanceAfterWork(page);
}

// The selection page.

int CountListedRows(const int* listed) {
    // The list holds table indices and ends at the first -1, so 0, 2, -1 counts as 2. The bound is
    // needed because a full list has no -1.
    int count = 0;
    while (count < kRelatedMostListed && listed[count] >= 0) ++count;
    return count;
}

RelatedChecks ReadRelatedChecks(LWindow* window, int listedCount) {
    RelatedChecks checks;
    // An empty list starts as not all checked; otherwise "Select all" would come out checked over
    // no rows.
    checks.all = listedCount > 0;
    for (int k = 0; k < listedCount; ++k) {
        const bool checked = LButtonIsChecked(window, kRelatedCheckId + k);
        checks.all = checks.all && checked;
        checks.any = checks.any || checked;
    }
    return checks;
}

void ApplyRelatedSelectAll(LWindow* window, int listedCount) {
    const int state = LButtonIsChecked(window, kRelatedSelectAllId) ? 1 : 0;
    for (int k = 0; k < listedCount; ++k) LButtonSetCheck(window, kRelatedCheckId + k, state);
}

bool CollectRelatedChoices(LWindow* window, const int* listed, int listedCount) {
    RelatedProgramRow* rows = RelatedProgramsTable();
    // Bits are only added to the mask already set, so whoever wants a fresh selection clears it
    // first, as ShowOptionalProgramsWizard does. With listed 0, 2 and both boxes checked, an empty
    // mask becomes 1 | 4 = 5.
    std::uint32_t mask = LRelatedProgramsSelection();
    bool chosen = false;
    for (int k = 0; k < listedCount; ++k) {
        if (!LButtonIsChecked(window, kRelatedCheckId + k)) continue;
        mask |= 1u << listed[k];
        rows[listed[k]].state |= kRelatedRowChosen;
        chosen = true;
    }
    LSetRelatedProgramsSelection(mask);
    return chosen;
}

void WriteRelatedRuns(int value) {
    LShortString text;
    text.Format("%d", value);
    SharedSettingsSetValue("Settings", "RelatedRuns", text.c_str());
}

int LRelatedProgramsPage::ListedCount() const { return CountListedRows(listed); }

// Only two heights exist: three missing programs give 176, four or more give 202.
std::int32_t RelatedProgramsPageHeight(int missing) { return missing < 4 ? 176 : 202; }

void LRelatedProgramsPage::OnInitDialog() {
    const double s = LViewGetBackingScale(view);
    std::int32_t widthPixels = 0, heightPixels = 0;
    LWindowGetSize(this, &widthPixels, &heightPixels);
    const std::int32_t W = static_cast<std::int32_t>(widthPixels / s);
    // Controls are created in points but measured and placed in pixels, so each position in points
    // goes through px before PlaceControl; at a scale of 2, 44 points become 88 pixels.
    auto px = [s](std::int32_t points) { return static_cast<std::int32_t>(points * s); };

    LTextStaticCreate(this, kRelatedIntroId, kRelatedIntroText, LTextStaticFormat{}, 44, 0, W - 58, 20);
    PlaceControl(kRelatedIntroId, px(44), 0, px(W - 58), MeasureTextHeight(kRelatedIntroId, kRelatedIntroText, px(W - 58)));
    LButtonCreateCheckBox(this, kRelatedSelectAllId, "Select all", 44, 80, W - 58, 16);

    ResetRelatedProgramStates();
    RelatedProgramRow* rows = RelatedProgramsTable();
    int k = 0;
    // i walks the table while k counts the rows really shown. If row 1 of four is already
    // installed, listed becomes 0, 2, 3, and the check box of table row 2 has the id
    // kRelatedCheckId + 1.
    for (int i = 0; rows[i].fullName != nullptr && k < kRelatedMostListed; ++i) {
        if (rows[i].needsAdministrator && !IsUserAdministrator()) continue;
        if (IsRelatedProgramInstalled(rows[i].applicationName)) continue;
        listed[k] = i;
        const std::int32_t top = 114 + 74 * k;
        LButtonCreateCheckBox(this, kRelatedCheckId + k, "", 44, top, 20, 16);
        LTextStaticCreate(this, kRelatedTitleId + k, rows[i].fullName, LTextStaticFormat{}, 72, top - 8, 300, 20);
        LControlSetFontScale(this, kRelatedTitleId + k, 15.0 / 13.0, true);
        const std::int32_t titleWidth = MeasureControlText(kRelatedTitleId + k);
        // The title's box, as high as its font's ascent and descent, ends on
        // the line 122 + 74k.
        std::int32_t ascent = 0, descent = 0;
        GetControlFontMetrics(kRelatedTitleId + k, &ascent, &descent);
        const std::int32_t titleHeight = ascent + descent;
        // Rows repeat every 74 points: for k = 1 the check box starts at 188, the title ends at
        // 196 and the description starts at 200.
        PlaceControl(kRelatedTitleId + k, px(72), px(122 + 74 * k) - titleHeight, titleWidth, titleHeight);
        const std::int32_t makerLeft = px(72) + titleWidth + LRoundToPixels(1.25 * dialogUnitX);
        // Created above the visible area, since its real place depends on the title's measured
        // width and on its own font metrics.
        LTextStaticCreate(this, kRelatedMakerId + k, kRelatedMakerText, LTextStaticFormat{}, 0, -300, 100, 17);
        // On the title's baseline.
        std::int32_t makerAscent = 0, makerDescent = 0;
        GetControlFontMetrics(kRelatedMakerId + k, &makerAscent, &makerDescent);
        // The title's bottom less its descent is the baseline, and the maker's ascent above that
        // is its top. At scale 1 in row 0, a title descent of 4 and a maker ascent of 12 give 122
        // - 4 - 12 = 106.
        PlaceControl(kRelatedMakerId + k, makerLeft, px(122 + 74 * k) - descent - makerAscent,
                     px(W - 14) - makerLeft, makerAscent + makerDescent);
        LTextStaticCreate(this, kRelatedDescriptionId + k, rows[i].description, LTextStaticFormat{}, 72,
                          126 + 74 * k, W - 86, 20);
        PlaceControl(kRelatedDescriptionId + k, px(72), px(126 + 74 * k), px(W - 86),
                     MeasureTextHeight(kRelatedDescriptionId + k, rows[i].description, px(W - 86)));
        rows[i].state |= kRelatedRowListed;
        ++k;
    }
    // The -1 entries end the list for CountListedRows, so the unused slots must be filled before
    // ListedCount is called.
    for (int rest = k; rest < kRelatedMostListed; ++rest) listed[rest] = -1;
    // With a single row, "Select all" would only repeat that row's own box.
    ShowControl(kRelatedSelectAllId, k != 1);
    if (insideInstaller && wizard && wizard->IsAlive()) {
        wizard->SetButtonText(kLCommandCancel, k == 1 ? "Skip" : "Skip All");
        std::int32_t w = 0, h = 0;
        LWindowGetSize(wizard, &w, &h);
        // The label has just changed between "Skip" and "Skip All", so the button row is laid out
        // again.
        wizard->LayoutButtons(0, 0, w, h);
    }
}

void LRelatedProgramsPage::OnSetActive() {
    // Reset on each activation; a skip left over from an earlier visit would make OnOK write 0 for
    // a page the user did confirm.
    skipped = false;
    if (insideInstaller) {
        // Next leaves the page even where it is the wizard's last: it takes
        // Finish's place, and only a checked row enables it.
        ShowFinishControl(false);
        ShowNextButton(true);
        EnableBackButton(false);
        EnableNextButton(true);
    }
}

// Derives the page's state from the row boxes alone: "Select all" is checked only while every
// listed row is, and Next needs at least one checked row.
void LRelatedProgramsPage::UpdateControls() {
    if (wizard == nullptr || !wizard->IsAlive()) return;
    const RelatedChecks checks = ReadRelatedChecks(this, ListedCount());
    LButtonSetCheck(this, kRelatedSelectAllId, checks.all ? 1 : 0);
    EnableBackButton(true);
    EnableNextButton(checks.any);
}

void LRelatedProgramsPage::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id == kRelatedSelectAllId) {
        // The rows must take over the state of "Select all" first, because UpdateControls then
        // sets that box again from the rows.
        ApplyRelatedSelectAll(this, ListedCount());
        UpdateControls();
        return;
    }
    if (id >= kRelatedCheckId && id < kRelatedCheckId + kRelatedMostListed) {
        UpdateControls();
        return;
    }
    LWizardPage::OnCommand(id, detail);
}

bool LRelatedProgramsPage::OnOK() {
    // "RelatedRuns" becomes 0 after a skip and -1 when the page was confirmed.
    WriteRelatedRuns(skipped ? 0 : -1);
    CollectRelatedChoices(this, listed, ListedCount());
    return true;
}

bool LRelatedProgramsPage::OnCancel() {
    // Outside the installer, cancelling is simply allowed. Inside it, the answer is false on each
    // path, and the Skip button moves the wizard to the next page instead.
    if (!insideInstaller) return true;
    // Escape does not skip the page; the Skip button does.
    if (LGetCurrentModifiers(LKeyCodeOfHardwareKey(53))) return false;
    // The boxes are cleared before the page is left, so that CollectRelatedChoices finds nothing
    // checked and adds no program to the mask.
    LButtonSetCheck(this, kRelatedSelectAllId, 0);
    for (int k = 0; k < ListedCount(); ++k) LButtonSetCheck(this, kRelatedCheckId + k, 0);
    skipped = true;
    if (wizard && wizard->IsAlive()) wizard->GoNext();
    return false;
}

// The process mode and the menu command.

void RunRelatedProgramsInstaller() {
    // Sets no selection of its own: the mask must already be in place. With a mask of 0 the
    // progress page installs nothing and moves straight on.
    LWizard wizard;
    LRelatedProgramsProgressPage page;
    AddRelatedProgramsProgressPage(wizard, page);
    wizard.Create(nullptr, kRelatedPageTitle);
}

bool LaunchRelatedProgramsInstaller(std::uint32_t mask) {
    LShortString program, hex;
    if (!LGetExecutablePath(program)) return false;
    // Hexadecimal without a prefix: a mask of 10, rows 1 and 3, is passed as "a".
    hex.Format("%x", mask);
    LToolCommand command({program.c_str(), "-installrelated", hex.c_str()});
    return RunShellCommandDetached(nullptr, command, 0, nullptr) == LTaskResult::Done;
}

void ShowOptionalProgramsWizard(LWindow* owner) {
    const int missing = CountMissingRelatedPrograms();
    if (missing <= 0) return;
    // Clears bits left by an earlier run; the selection page only adds to the mask, so old choices
    // would otherwise be installed again.
    LSetRelatedProgramsSelection(0);
    LWizard wizard;
    LRelatedProgramsPage selection;
    LRelatedProgramsProgressPage progress;
    // The selection page has to come before the progress page, whose task reads the mask that the
    // first page's OnOK stores.
    wizard.AddPage(&selection, kRelatedPageTitle, kRelatedPageSubtitle, 325, RelatedProgramsPageHeight(missing), false);
    AddRelatedProgramsProgressPage(wizard, progress);
    wizard.Create(owner ? owner->view : nullptr, kRelatedPageTitle);
}
