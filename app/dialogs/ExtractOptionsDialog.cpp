/*
 * Lets the user pick a target folder and an overwrite policy for an extraction. Run passes Build
 * to DoModal as the function that makes the controls, OnInitDialog fills them from the "Extract"
 * settings, and OnOK writes them back. Build, OnInitDialog and OnOK all walk kPolicyRadios, which
 * ties each radio button's id and text to the number kept in the settings. Until OK is accepted,
 * the choices live in the controls alone.
 */
#include "app/dialogs/ExtractOptionsDialog.h"

#include <string>

#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LFilePanels.h"
#include "ui/framework/LHelpTopic.h"

namespace {

// The window's client size in points.
constexpr std::int32_t kExtractOptionsWidth = 640;
constexpr std::int32_t kExtractOptionsHeight = 283;

// The radio buttons and the policy each stands for, in the order shown.
struct PolicyRadio {
    std::int32_t id;
    int policy;
    const char* text;
};
// The row order is the order on screen, while the policy numbers are what the settings store. Rows
// can be moved freely, but a changed number would give a saved choice another meaning.
constexpr PolicyRadio kPolicyRadios[] = {
    {kOverwriteAllRadio, 3, "Overwrite all files"},
    {kOverwriteNewerRadio, 1, "Only overwrite if the archive file is newer (fresher)"},
    {kOverwritePromptRadio, 2, "Prompt before overwriting"},
    {kOverwriteNeverRadio, 0, "Don't overwrite any files"},
};

}  // namespace

// A null title becomes an empty string, so OnInitDialog can format it without a check.
ExtractOptionsDialog::ExtractOptionsDialog(const char* archiveTitle) : archiveTitle_(archiveTitle ? archiveTitle : "") {}

bool ExtractOptionsDialog::Run(LNativeView* ownerView) {
    LDialogSpec spec;
    spec.Fill("Extract Options", kExtractOptionsWidth, kExtractOptionsHeight, &ExtractOptionsDialog::Build, 0);
    return DoModal(ownerView, spec);
}

// Each control is created at a provisional spot (0, -300) and gets its real rectangle from the
// place call after it. A new control needs both steps, or it stays above the visible area.
void ExtractOptionsDialog::Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons) {
    if (IsDarkTheme()) {
        LWindowEnableDarkTheme(window);
    } else {
        window->DisableDarkTheme();
    }
    const double scale = LViewGetBackingScale(window->view);
    // Takes points relative to the origin (x0, y0) and scales them, cutting fractions off. With a
    // scale of 2 and the origin at 0, the folder field's 30, 40, 480, 21 becomes 60, 80, 960, 42.
    auto place = [&](std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        window->PlaceControl(id, static_cast<std::int32_t>((x0 + x) * scale), static_cast<std::int32_t>((y0 + y) * scale),
                             static_cast<std::int32_t>(width * scale), static_cast<std::int32_t>(height * scale));
    };
    LGroupCreateInRect(window, kExtractToGroup, "Extract To", 0, -300, 8, 8);
    place(kExtractToGroup, 18, 14, 604, 78);
    LTextInputCreate(window, kExtractFolderField, LTextInputFormat{}, 0, -300, 8);
    place(kExtractFolderField, 30, 40, 480, 21);
    LButtonCreatePush(window, kExtractBrowseButton, "Browse...", 0, -300, 88, 21);
    place(kExtractBrowseButton, 516, 40, 88, 21);
    // Radio buttons made after a group box form a group of their own.
    LGroupCreateInRect(window, kFileConflictsGroup, "File Conflicts", 0, -300, 8, 8);
    place(kFileConflictsGroup, 18, 102, 604, 134);
    std::int32_t y = 128;
    // The four rows start at 128, 154, 180 and 206. The last ends at 227, inside the group box,
    // which ends at 102 + 134 = 236; a fifth row would need a taller box and window.
    for (const PolicyRadio& radio : kPolicyRadios) {
        LButtonCreateRadio(window, radio.id, radio.text, 0, -300, 8, 21);
        place(radio.id, 30, y, 578, 21);
        y += 26;
    }
    if (!withButtons) return;
    LButtonCreateHelp(window, 0, -300);
    place(kLCommandHelp, 18, 246, 21, 21);
    LButtonCreateCancel(window, 0, -300, 100);
    place(kLCommandCancel, 408, 246, 100, 21);
    LButtonCreateOK(window, 0, -300, 100, "Extract");
    place(kLCommandOK, 522, 246, 100, 21);
}

void ExtractOptionsDialog::OnInitDialog() {
    LShortString title;
    title.Format("Extract Options - %s", archiveTitle_.c_str());
    SetWindowText(title.c_str());
    char folder[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", folder);
    // An empty value means no folder has been saved yet, so the field starts with the documents
    // folder.
    if (folder[0] == 0) {
        LShortString documents;
        GetDocumentsFolder(documents);
        SetControlText(kExtractFolderField, documents.c_str());
    } else {
        SetControlText(kExtractFolderField, folder);
    }
    const int policy = SettingsReadInt("Extract", "Overwrite", 0);
    // Sets every button, checked or not, so exactly one is on for a stored 0 to 3. Without a
    // stored value the default 0 selects "Don't overwrite any files".
    for (const PolicyRadio& radio : kPolicyRadios) LButtonSetCheck(this, radio.id, radio.policy == policy);
    SetDefaultButton(kLCommandOK);
    CenterOnOwner();
}

// Returning false keeps the dialog open. The empty-field check comes before the first write, so a
// refused OK leaves the settings untouched.
bool ExtractOptionsDialog::OnOK() {
    char folder[kLShortStringSize] = {};
    GetControlText(kExtractFolderField, folder);
    if (folder[0] == 0) {
        LControlShowBubble(this, kExtractFolderField, kExtractFolderMissingTip);
        return false;
    }
    SettingsWriteStringCurrentUser("Extract", "DefExtractFolder", folder);
    SettingsWriteStringCurrentUser("Extract", "CreateNewFolder", "1");
    // Stays 0, the policy that overwrites nothing, if no button is checked.
    int policy = 0;
    for (const PolicyRadio& radio : kPolicyRadios) {
        if (LButtonIsChecked(this, radio.id)) {
            policy = radio.policy;
            break;
        }
    }
    SettingsWriteStringCurrentUser("Extract", "Overwrite", std::to_string(policy).c_str());
    return true;
}

void ExtractOptionsDialog::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id != kExtractBrowseButton) {
        LDialog::OnCommand(id, detail);
        return;
    }
    char folder[kLShortStringSize] = {};
    GetControlText(kExtractFolderField, folder);
    char chosen[kLShortStringSize] = {};
    // The panel gets its own copy to change, and the field takes it over only when the panel
    // reports a choice; cancelling leaves the typed text alone.
    std::snprintf(chosen, sizeof chosen, "%s", folder);
    if (LShowChooseFolderPanel(view, chosen, "Extract Location", nullptr, "Extract Here", folder)) {
        SetControlText(kExtractFolderField, chosen);
    }
}

void ExtractOptionsDialog::OnHelp() { LOpenHelpTopic(view, "extract"); }
