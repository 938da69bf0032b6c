/*
 * Builds two pages of the settings window, fills them from the stored settings and writes them
 * back on OK. Each page creates its controls in OnInitDialog and loads the values there; nothing
 * is stored until its OnOK runs. The General page checks its name and folders before the first
 * write and points at the field that stops it. The Other page has no entries to check: one table
 * drives its check boxes, links and stored keys. Both rely on SwitchIsOn and WriteSwitch to agree
 * on how a switch is stored.
 */
#include "app/dialogs/LSettingsPages.h"

#include <cstdio>
#include <cstring>

#include "app/LWebPages.h"
#include "archive/LFileScan.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LFilePanels.h"
#include "ui/framework/LHelpTopic.h"
#include "ui/framework/LPixelRounding.h"

namespace {

// Listed in the order of the level values from kLevelFastest to kLevelSmallest, because the page
// turns a list index into a level by adding kLevelFastest. A name added or moved here must match
// those values.
constexpr const char* kLevelNames[] = {"Fastest", "Fast", "Normal", "Small", "Smallest"};

// A stored switch is on when it is set and not "0"; `absent` answers for a
// value that is not stored at all.
bool SwitchIsOn(const char* section, const char* key, bool absent) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, key, "", value);
    // A stored empty text cannot be told from a missing one, so it too gets the `absent` answer.
    // Any other text than "0" counts as on, even "false".
    if (value[0] == 0) return absent;
    return std::strcmp(value, "0") != 0;
}

// Writes "0" for off instead of an empty value, since SwitchIsOn would answer an empty one with
// its `absent` default and could turn the switch on again.
void WriteSwitch(const char* key, bool on) { SettingsWriteStringCurrentUser("Settings", key, on ? "1" : "0"); }

// A name the new archive can have: not empty, not starting with a blank, and
// none of * / : < > ? \ |.
bool IsValidItemName(const char* name) {
    // Null is tested first because the other tests read the name. Only a leading blank is refused;
    // "My files" is fine.
    if (name == nullptr || name[0] == 0 || name[0] == ' ') return false;
    return std::strpbrk(name, "*/:<>?\\|") == nullptr;
}

}  // namespace

// ---- General ---------------------------------------------------------------------

void LGeneralSettingsPage::OnInitDialog() {
    // All controls are made first and filled afterwards, since the values below are set by control
    // id.
    LTextStaticFormat plain;
    LGroupCreateInRect(this, kGeneralFileGroup, "Default File and Folder", 18, 14, 688, 124);
    LTextStaticCreate(this, 10602, "Default zip name:", plain, 30, 40, 256, 21);
    LTextInputCreate(this, kGeneralZipName, LTextInputFormat{}, 292, 40, 256);
    LTextStaticCreate(this, 10605, "Default save location:", plain, 30, 72, 256, 21);
    LTextInputCreate(this, kGeneralSaveFolder, LTextInputFormat{}, 292, 72, 256);
    LButtonCreatePush(this, kGeneralSaveBrowse, "Browse...", 554, 72, 104, 21);
    LTextStaticCreate(this, 10609, "Compression Level:", plain, 30, 104, 256, 21);
    LPullDownListCreate(this, kGeneralLevel, 292, 104, 280, 21);
    for (const char* name : kLevelNames) LPullDownListAddItem(this, kGeneralLevel, name);

    LGroupCreateInRect(this, 10611, "Extract Destination", 18, 148, 688, 114);
    LButtonCreateRadio(this, kGeneralExtractSame, "Match the location of the archive file", 30, 174, 662, 21);
    LButtonCreateRadio(this, kGeneralExtractCustom, "Custom", 30, 200, 662, 21);
    LTextStaticCreate(this, kGeneralExtractLabel, "Extract location:", plain, 30, 226, 256, 21);
    LTextInputCreate(this, kGeneralExtractFolder, LTextInputFormat{}, 292, 226, 280);
    LButtonCreatePush(this, kGeneralExtractBrowse, "Browse...", 578, 226, 104, 21);

    LGroupCreateInRect(this, 10618, "Quick Zip", 18, 272, 688, 134);
    LButtonCreateCheckBox(this, kGeneralQuickZipNoPrompt, "Don't prompt me when using Quick Zip", 30, 298, 662, 21);
    LTextStaticCreate(this, 10621, "When using Quick Zip:", plain, 54, 324, 638, 21);
    LButtonCreateRadio(this, kGeneralQuickZipNew, "Always create a new zip file for Quick Zip items", 54, 350, 638, 21);
    LButtonCreateRadio(this, kGeneralQuickZipAppend, "Always append Quick Zip items to the current zip file", 54, 376,
                       638, 21);

    LGroupCreateInRect(this, 10624, "Ignore Files", 18, 416, 688, 56);
    LButtonCreateCheckBox(this, kGeneralHiddenFiles, kLIgnoreHiddenFilesText, 30, 442, 328, 21);
    LButtonCreateCheckBox(this, kGeneralHideExtensions, kLIgnoreDatabaseFilesText, 364, 442, 328, 21);

    // These two texts replace the ones given when the controls were made, so a change of wording
    // belongs here.
    LGroupSetTitle(this, kGeneralFileGroup, "Default Compression Settings");
    SetStaticText(kGeneralExtractLabel, "      Extract Location:");

    // One buffer serves all the reads, so each value must be put into its control before the next
    // read overwrites it.
    char text[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "DefaultSaveName", "", text);
    SetControlText(kGeneralZipName, text[0] != 0 ? text : "New");
    SettingsReadStringCurrentUser("Settings", "DefaultSavePath", "", text);
    // With no stored folder the Documents folder is shown. Confirming the page then stores that
    // path, as OnOK writes whatever the field holds.
    if (text[0] == 0) {
        LShortString documents;
        GetDocumentsFolder(documents);
        SetControlText(kGeneralSaveFolder, documents.c_str());
    } else {
        SetControlText(kGeneralSaveFolder, text);
    }
    // The stored extract folder is shown, so that confirming the sheet keeps
    // it rather than writing the empty field over it.
    SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", text);
    SetControlText(kGeneralExtractFolder, text);

    // With nothing stored, Custom is chosen. Both buttons are set explicitly so that exactly one
    // of the pair ends up checked.
    const bool same = SwitchIsOn("Settings", "ExtractSameFolder", false);
    LButtonSetCheck(this, same ? kGeneralExtractSame : kGeneralExtractCustom, 1);
    LButtonSetCheck(this, same ? kGeneralExtractCustom : kGeneralExtractSame, 0);
    LButtonSetCheck(this, kGeneralQuickZipNoPrompt, SwitchIsOn("Settings", "ZelvoDontPrompt", false) ? 1 : 0);
    // The setting records the opposite of what this variable asks, hence the negation. When
    // nothing is stored the switch counts as on, append is false and a new zip file is the
    // starting choice.
    const bool append = !SwitchIsOn("Settings", "ZelvoCreateNew", true);
    LButtonSetCheck(this, append ? kGeneralQuickZipAppend : kGeneralQuickZipNew, 1);
    LButtonSetCheck(this, append ? kGeneralQuickZipNew : kGeneralQuickZipAppend, 0);
    LButtonSetCheck(this, kGeneralHiddenFiles, SwitchIsOn("Settings", "HiddenFiles", false) ? 1 : 0);
    LButtonSetCheck(this, kGeneralHideExtensions, SwitchIsOn("Settings", "HideExtensions", false) ? 1 : 0);

    const int level = SettingsReadInt("Settings", "LastCompressionLevel", kLevelNormal);
    // A stored level outside the known range falls back to Normal, so the list never gets an index
    // it has no entry for. The subtraction makes kLevelFastest index 0.
    const bool known = level >= kLevelFastest && level <= kLevelSmallest;
    LPullDownListSelect(this, kGeneralLevel, (known ? level : kLevelNormal) - kLevelFastest);
}

// The folder text stays in its field while disabled, so switching back to Custom brings it up
// again.
void LGeneralSettingsPage::UpdateControls() {
    const bool custom = LButtonIsChecked(this, kGeneralExtractCustom);
    for (std::int32_t id : {kGeneralExtractLabel, kGeneralExtractFolder, kGeneralExtractBrowse}) EnableControl(id, custom);
}

// The buffer goes in with the field's present folder and comes back with the chosen one. If the
// panel reports no choice, the field keeps its text.
void LGeneralSettingsPage::ChooseFolder(std::int32_t field, const char* title) {
    char path[kLShortStringSize] = {};
    GetControlText(field, path);
    if (LShowChooseFolderPanel(view, path, title, nullptr, "Make Default", nullptr)) SetControlText(field, path);
}

void LGeneralSettingsPage::OnCommand(std::int32_t id, std::int32_t detail) {
    switch (id) {
        case kGeneralSaveBrowse:
            ChooseFolder(kGeneralSaveFolder, "Default Save Folder");
            return;
        case kGeneralExtractBrowse:
            ChooseFolder(kGeneralExtractFolder, "Default Extract Location");
            return;
        default:
            // Everything but the two Browse buttons goes on to the base page, which would
            // otherwise never see those commands.
            LPropertyPage::OnCommand(id, detail);
    }
}

// Always returns false, so that OnOK can show the message and refuse to close in a single return
// statement.
bool LGeneralSettingsPage::Refuse(std::int32_t field, const char* message) {
    LControlShowBubble(this, field, message);
    return false;
}

// All checks come before the first write, so a refused entry leaves the stored settings as they
// were instead of half updated.
bool LGeneralSettingsPage::OnOK() {
    char name[kLShortStringSize] = {}, saveFolder[kLShortStringSize] = {}, extractFolder[kLShortStringSize] = {};
    GetControlText(kGeneralZipName, name);
    GetControlText(kGeneralSaveFolder, saveFolder);
    GetControlText(kGeneralExtractFolder, extractFolder);
    // Folders are taken as absolute paths only: a relative one would depend
    // on where the program happened to be started.
    if (!IsValidItemName(name)) return Refuse(kGeneralZipName, kInvalidZipNameMessage);
    // An empty folder is accepted and stored as empty, which makes the page show the Documents
    // folder the next time. Otherwise the path must be absolute, exist and be writable, and the
    // first test that fails picks the message.
    if (saveFolder[0] != 0) {
        if (saveFolder[0] != '/' || !LFolderExists(saveFolder)) return Refuse(kGeneralSaveFolder, kMissingFolderMessage);
        if (!LDirectoryIsWritable(saveFolder)) return Refuse(kGeneralSaveFolder, kReadOnlyFolderMessage);
    }
    // This is checked whichever radio button is on, because the folder is stored in both cases.
    // Empty is allowed here as well.
    if (extractFolder[0] != 0 && (extractFolder[0] != '/' || !LFolderExists(extractFolder)))
        return Refuse(kGeneralExtractFolder, kMissingFolderMessage);

    SettingsWriteStringCurrentUser("Settings", "DefaultSaveName", name);
    SettingsWriteStringCurrentUser("Settings", "DefaultSavePath", saveFolder);
    WriteSwitch("ZelvoDontPrompt", LButtonIsChecked(this, kGeneralQuickZipNoPrompt));
    WriteSwitch("ZelvoCreateNew", LButtonIsChecked(this, kGeneralQuickZipNew));
    WriteSwitch("HiddenFiles", LButtonIsChecked(this, kGeneralHiddenFiles));
    WriteSwitch("HideExtensions", LButtonIsChecked(this, kGeneralHideExtensions));
    WriteSwitch("ExtractSameFolder", LButtonIsChecked(this, kGeneralExtractSame));
    SettingsWriteStringCurrentUser("Extract", "DefExtractFolder", extractFolder);
    // The extract folder is the user's own from now on: opening an archive
    // no longer moves the default folders to the archive's.
    SettingsWriteStringCurrentUser("Extract", "Separate", "1");
    // Reverses the mapping of OnInitDialog: index 0 is stored as kLevelFastest, and a negative
    // index, with nothing selected, as Normal.
    const int index = LPullDownListGetSelection(this, kGeneralLevel);
    char level[16];
    std::snprintf(level, sizeof level, "%d", index >= 0 ? kLevelFastest + index : kLevelNormal);
    SettingsWriteStringCurrentUser("Settings", "LastCompressionLevel", level);
    return true;
}

void LGeneralSettingsPage::OnHelp() { LOpenHelpTopic(view, "optionsgen"); }

// ---- Other ------------------------------------------------------------------------

const LOtherSettingsBox kOtherSettingsBoxes[8] = {
    {13600, "Prompt for Open or Create whenever Tessary is run", "ShowLaunchWizard", 14, 0, nullptr, nullptr, 0},
    {13601, "Open folder browser after unzipping using right click option", "ShowExtractFolder", 40, 0, nullptr,
     nullptr, 0},
    {13602, "Alert when extraction is successful", "ShowExtractionSuccessful", 66, 0, nullptr, nullptr, 0},
    {13605, "Prompt for Vidmorrow Video Compression Software whenever you attempt to compress a video file",
     "AllowPromoteForVideo", 92, 13606, "About the Vidmorrow video converter", "vidmorrow", 45},
    {13608, "Prompt for Tonevault Sound Compression Software whenever you attempt to compress a sound file",
     "AllowPromoteForSound", 150, 13609, "About the Tonevault sound converter", "tonevault", 47},
    {13611, "Remind me to rip cda files first when I attempt to add them to an archive", "AllowPromoteForRip", 208,
     13612, "About ripping audio CDs", "cd-ripper", 44},
    {13614, "Prompt for Lumbrant Image Compression Software whenever you attempt to compress an image",
     "AllowPromoteForImage", 266, 13615, "About the Lumbrant image converter", "lumbrant", 47},
    {13617, "Show start screen dialog on startup", "ShowStartScreen", 324, 0, nullptr, nullptr, 0},
};

// Each box of the table brings its own y in points. A row without a link takes 26 points (14 to
// 40) and one with a link 58 (92 to 150), so a new row has to move those below it.
void LOtherSettingsPage::OnInitDialog() {
    const double scale = LViewGetBackingScale(view);
    for (const LOtherSettingsBox& box : kOtherSettingsBoxes) {
        // The longest labels need a little more than 664 points beside the
        // dark look's larger box; the page has the room.
        LButtonCreateCheckBox(this, box.id, box.text, 18, box.y, kOtherPageWidth - 18 - 6, 21);
        // A key that was never stored counts as on, so these prompts appear until the user turns
        // them off.
        LButtonSetCheck(this, box.id, SwitchIsOn("Settings", box.key, true) ? 1 : 0);
        if (box.linkId == 0) continue;
        // The link sits at the check box's bottom edge, indented to where
        // the check box's text starts.
        const std::int32_t x = static_cast<std::int32_t>(18 * scale) + LRoundToPixels(1.4f * dialogUnitX) +
                               LRoundToPixels(1.33f * dialogUnitX);
        // The box is 21 points high, so with y = 92 and a scale of 2 the link starts at (92 + 21)
        // * 2 = 226 pixels.
        const std::int32_t y = static_cast<std::int32_t>((box.y + 21) * scale);
        LHyperLinkCreate(this, box.linkId, box.linkText, nullptr, x, y, LRoundToPixels(box.linkUnits * dialogUnitX),
                         LRoundToPixels(dialogUnitY));
    }
}

void LOtherSettingsPage::OnCommand(std::int32_t id, std::int32_t detail) {
    for (const LOtherSettingsBox& box : kOtherSettingsBoxes) {
        // Rows without a link carry linkId 0 and a null page, so they are ruled out before the ids
        // are compared; a command with id 0 would otherwise match one of them.
        if (box.linkId != 0 && box.linkId == id) {
            LOpenSiblingProgramPage(box.page);
            return;
        }
    }
    LPropertyPage::OnCommand(id, detail);
}

bool LOtherSettingsPage::OnOK() {
    // Stores every switch, changed or not. From then on each key has an explicit value, and the
    // default for missing ones no longer applies.
    for (const LOtherSettingsBox& box : kOtherSettingsBoxes) WriteSwitch(box.key, LButtonIsChecked(this, box.id));
    return true;
}

void LOtherSettingsPage::OnHelp() { LOpenHelpTopic(view, "otheroptions"); }
