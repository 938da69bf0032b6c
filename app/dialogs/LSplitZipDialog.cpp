/*
 * Drives the split window from opening to a written set. OnInitDialog measures the archive and
 * fills the fields from the shown path and the stored settings. A change in the size list or the
 * custom field then runs UpdatePartCount, which turns the choice into bytes through LSplitSizeFor
 * and into a file count through LSplitPartCount. OnOK passes the same bytes to LCheckSplitChoice,
 * asks about files in the way, runs the split task and stores the choice only after success.
 * archiveSize_, read once at the opening, serves both the count and the check.
 */
#include "app/dialogs/LSplitZipDialog.h"

#include <strings.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/headless/tasks/LSplitZipTask.h"
#include "archive/zip/LZipSplit.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LLowDiskSpace.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LFilePanels.h"
#include "ui/framework/LHelpTopic.h"

namespace {

constexpr std::int32_t kSplitZipWidth = 560;
constexpr std::int32_t kSplitZipHeight = 287;
constexpr const char* kPartCountUnit = "File(s)";

// strchr also finds the terminator of its own string, so a zero character would count as bad; the
// loop in LCheckSplitChoice stops before passing one.
bool IsBadNameCharacter(char c) { return std::strchr("\\/:*?\"<>|", c) != nullptr; }

}  // namespace

// Zero stands for every unusable choice, so callers need a single test. The range check keeps an
// index such as -1 from reaching the table, whose last entry must stay the one at
// kSplitCustomIndex.
std::uint64_t LSplitSizeFor(int index, const char* customText) {
    if (index < 0 || index > kSplitCustomIndex) return 0;
    if (index != kSplitCustomIndex) return kSplitSizeItems[index].bytes;
    std::uint64_t megabytes = 0;
    const char* text = customText != nullptr ? customText : "";
    const char* end = text + std::strlen(text);
    const auto parsed = std::from_chars(text, end, megabytes);
    // The whole text must be digits: "100" gives 100 * 1,048,576 = 104,857,600 bytes, while "1.5",
    // "100 MB" and an empty text give 0. Larger values than UINT64_MAX >> 20 are refused because
    // the shift below would drop their high bits and make a huge number look small.
    if (parsed.ec != std::errc() || parsed.ptr != end || megabytes > (UINT64_MAX >> 20)) return 0;
    return megabytes << 20;
}

std::uint64_t LSplitPartCount(std::uint64_t archiveSize, std::uint64_t splitSize) {
    if (splitSize == 0) return 0;
    // Rounds up without first adding to archiveSize, which could overflow. A 10 MB archive in 4 MB
    // parts gives 2 full parts and a rest of 2 MB, so 3.
    return archiveSize / splitSize + (archiveSize % splitSize != 0 ? 1 : 0);
}

LSplitChoiceCheck LCheckSplitChoice(std::uint64_t archiveSize, bool archiveExists, int index, std::uint64_t splitSize,
                                    const char* targetText, LShortString& target) {
    // A message about the size goes to the control where the user can change it: the text field
    // for a custom size, the list for a fixed one.
    const std::int32_t sizeControl = index == kSplitCustomIndex ? kSplitCustomFieldId : kSplitSizeListId;
    if (splitSize == 0) return {sizeControl, "Please indicate a split size."};
    // A part as large as the archive would leave nothing to split, so equality is refused too.
    // OnInitDialog records an unreadable archive as size 0, which fails here for any split size.
    if (!archiveExists || splitSize >= archiveSize)
        return {sizeControl, "Invalid split file size. Must be less than the archive size."};
    // The split records hold a part's offsets in 32 bits.
    if (splitSize > kZipMaximumSplitPartSize)
        return {sizeControl, "Invalid split file size. Parts can be at most 4,095 MB."};
    LShortString folder;
    LShortString name;
    const char* text = targetText != nullptr ? targetText : "";
    // The folder has to exist already, since nothing here creates it.
    if (!PathGetFolder(folder, text) || folder.IsEmpty() || !LFolderExists(folder.c_str()))
        return {kSplitTargetFieldId, "Invalid save location. The output drive and/or folder does not exist."};
    PathGetFileName(name, text);
    // A leading space is refused like an empty name; the loop then ends at the first forbidden
    // character.
    bool badName = name.IsEmpty() || name.c_str()[0] == ' ';
    for (const char* c = name.c_str(); *c != 0 && !badName; ++c) badName = IsBadNameCharacter(*c);
    if (badName)
        return {kSplitTargetFieldId, "Invalid file name. Cannot be empty or contain invalid characters (\\/:*?\"<>|)."};
    LShortString extension;
    PathGetExtension(extension, text);
    // The comparison ignores case, so "set.ZIP" is kept as typed. Another extension is kept and
    // extended rather than replaced: "set.tar" becomes "set.tar.zip".
    if (strcasecmp(extension.c_str(), ".zip") == 0) {
        target.Set(text);
    } else if (!target.Format("%s.zip", text)) {
        return {kSplitTargetFieldId, "Invalid save location. The output drive and/or folder does not exist."};
    }
    return {};
}

LSplitZipDialog::LSplitZipDialog(const char* archivePath, const char* shownPath) {
    archivePath_.Set(archivePath);
    shownPath_.Set(shownPath != nullptr ? shownPath : archivePath);
}

bool LSplitZipDialog::Run(LNativeView* ownerView) {
    LDialogSpec spec;
    spec.Fill(kSplitDialogTitle, kSplitZipWidth, kSplitZipHeight, &LSplitZipDialog::Build, 0);
    return DoModal(ownerView, spec);
}

// Positions are offsets from x and y, so the whole layout moves with its origin. The ids given
// here are the ones the other methods use to reach the controls.
void LSplitZipDialog::Build(LWindow* window, std::int32_t x, std::int32_t y, bool withButtons) {
    if (IsDarkTheme()) {
        LWindowEnableDarkTheme(window);
    } else {
        LViewEnableDarkThemeRecursive(window->view, false);
    }
    const LTextStaticFormat plain;
    LTextStaticCreate(window, kSplitArchiveLabelId, "Current Archive:", plain, x + 18, y + 14, 524, 21);
    LTextInputFormat readOnly;
    readOnly.readOnly = 1;
    LTextInputCreate(window, kSplitArchiveFieldId, readOnly, x + 18, y + 40, 440);
    LTextStaticCreate(window, kSplitTargetLabelId, "Save File:", plain, x + 18, y + 72, 524, 21);
    LTextInputCreate(window, kSplitTargetFieldId, LTextInputFormat{}, x + 18, y + 98, 440);
    LButtonCreatePush(window, kSplitBrowseId, "Browse...", x + 464, y + 98, 88, 21);
    LSeparatorCreate(window, kSplitSeparatorId, x + 18, y + 130, 524);
    LTextStaticCreate(window, kSplitArchiveSizeLabelId, "Archive Size:", plain, x + 18, y + 146, 176, 21);
    LTextStaticCreate(window, kSplitArchiveSizeId, "", plain, x + 200, y + 146, 96, 21);
    LTextStaticCreate(window, kSplitSizeLabelId, "Split Size:", plain, x + 18, y + 172, 176, 21);
    LPullDownListCreate(window, kSplitSizeListId, x + 200, y + 172, 240, 21);
    LTextStaticCreate(window, kSplitPartCountId, "    0 Files", plain, x + 446, y + 172, 112, 21);
    LTextStaticCreate(window, kSplitCustomLabelId, "Custom Split Size:", plain, x + 18, y + 202, 176, 21);
    LTextInputCreate(window, kSplitCustomFieldId, LTextInputFormat{}, x + 200, y + 202, 240);
    LTextStaticCreate(window, kSplitCustomUnitId, "MB", plain, x + 446, y + 202, 112, 21);
    // Without buttons the layout ends above the lower separator, leaving out Help, Cancel and OK.
    if (!withButtons) return;
    LSeparatorCreate(window, kLSeparatorId, x + 18, y + 234, 524);
    LButtonCreateHelp(window, x + 18, y + 250);
    LButtonCreateCancel(window, x + 328, y + 250, 100);
    LButtonCreateOK(window, x + 442, y + 250, 100, "Split Zip");
}

void LSplitZipDialog::OnInitDialog() {
    SetWindowText(kSplitDialogTitle);
    for (std::int32_t id : {kSplitCustomLabelId, kSplitCustomFieldId, kSplitCustomUnitId})
        LControlSetEnabled(this, id, false);
    struct stat st;
    // The size comes from archivePath_, the file really cut, while the names below come from
    // shownPath_. If stat fails the window still opens with size 0, and OnOK then refuses every
    // choice.
    archiveSize_ = stat(archivePath_.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    LShortString sizeText;
    sizeText.Format("%.2f MB", static_cast<double>(archiveSize_) / 1048576.0);
    SetControlText(kSplitArchiveSizeId, sizeText.c_str());
    SetControlText(kSplitArchiveFieldId, shownPath_.c_str());

    LShortString folder, title, extension, target;
    PathGetFolder(folder, shownPath_.c_str());
    PathGetFileNameNoExt(title, shownPath_.c_str());
    PathGetExtension(extension, shownPath_.c_str());
    // For "/a/photos.zip" this proposes "/a/photos-split.zip", so the proposal does not name the
    // archive itself.
    target.Format("%s/%s-split%s", folder.c_str(), title.c_str(), extension.c_str());
    SetControlText(kSplitTargetFieldId, target.c_str());

    // Items are added in table order because the list's index is used directly as the index into
    // kSplitSizeItems.
    for (const LSplitSizeItem& item : kSplitSizeItems) LPullDownListAddItem(this, kSplitSizeListId, item.text);
    int index = SettingsReadInt("Settings", "LastSplitSizeId", 0);
    // The stored number may lie outside the table; it then falls back to the first entry.
    if (index < 0 || index > kSplitCustomIndex) index = 0;
    LPullDownListSelect(this, kSplitSizeListId, index);
    if (index == kSplitCustomIndex) {
        char custom[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Settings", "LastSplitCustom", "100", custom);
        SetControlText(kSplitCustomFieldId, custom);
    }
    CenterOnOwner();
    // Runs after the selection and the custom text are set, because it reads both back from the
    // controls. It also enables the custom controls again when the stored choice was "Custom".
    UpdatePartCount();
}

int LSplitZipDialog::SelectedIndex() { return LPullDownListGetSelection(this, kSplitSizeListId); }

// The custom text is fetched for fixed sizes too; LSplitSizeFor ignores it unless the index is the
// custom one.
std::uint64_t LSplitZipDialog::SelectedSize() {
    char custom[kLShortStringSize] = {};
    GetControlText(kSplitCustomFieldId, custom);
    return LSplitSizeFor(SelectedIndex(), custom);
}

void LSplitZipDialog::UpdatePartCount() {
    // Both places that can show a count are reset first, so an unusable size or a switch between
    // fixed and custom leaves no old count behind.
    SetControlText(kSplitPartCountId, "");
    SetControlText(kSplitCustomUnitId, "MB");
    const bool custom = SelectedIndex() == kSplitCustomIndex;
    for (std::int32_t id : {kSplitCustomLabelId, kSplitCustomFieldId, kSplitCustomUnitId})
        LControlSetEnabled(this, id, custom);
    const std::uint64_t size = SelectedSize();
    if (size == 0) return;
    LShortString text;
    text.Format("%s%d %s", custom ? "MB" : "", static_cast<int>(LSplitPartCount(archiveSize_, size)), kPartCountUnit);
    // A custom size shows its count in the unit label beside its own field, a fixed size in the
    // label beside the list.
    SetControlText(custom ? kSplitCustomUnitId : kSplitPartCountId, text.c_str());
}

void LSplitZipDialog::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id == kSplitSizeListId || id == kSplitCustomFieldId) {
        UpdatePartCount();
        return;
    }
    if (id == kSplitBrowseId) {
        char path[kLShortStringSize] = {};
        char folder[kLShortStringSize] = {};
        LShortString title, archiveFolder;
        PathGetFileNameNoExt(title, shownPath_.c_str());
        PathGetFolder(archiveFolder, shownPath_.c_str());
        // path carries the proposed name into the panel and the chosen path out of it. The name
        // has no extension here; "zip" is handed to the panel separately.
        std::snprintf(path, sizeof path, "%s/%s-split", archiveFolder.c_str(), title.c_str());
        std::snprintf(folder, sizeof folder, "%s", archiveFolder.c_str());
        static constexpr char kFilter[] = "Zip Files\0*.zip\0\0";
        // The field changes only when the panel answers true, so cancelling keeps what was typed.
        if (LGetSaveFileName(view, path, "Save File", folder, kFilter, "zip")) SetControlText(kSplitTargetFieldId, path);
        return;
    }
    LDialog::OnCommand(id, detail);
}

// Nothing is left to do here: UpdatePartCount enables and disables the custom controls itself.
void LSplitZipDialog::UpdateControls() {}

bool LSplitZipDialog::OnOK() {
    // Held until OnOK returns, so it covers the split as well as the questions before it.
    LPreventSleepScope awake(this);
    const int index = SelectedIndex();
    const std::uint64_t size = SelectedSize();
    char targetText[kLShortStringSize] = {};
    GetControlText(kSplitTargetFieldId, targetText);
    LShortString target;
    const LSplitChoiceCheck check =
        LCheckSplitChoice(archiveSize_, LFileExists(archivePath_.c_str()), index, size, targetText, target);
    if (check.control != 0) {
        LControlShowBubble(this, check.control, check.message);
        return false;
    }
    // Shows the path really used when ".zip" was appended, so the field agrees with the question
    // and the file written.
    if (std::strcmp(target.c_str(), targetText) != 0) SetControlText(kSplitTargetFieldId, target.c_str());

    // One question for every file of the set's names: its last file, its
    // parts, and the parts of an older, longer set, which the split removes.
    const std::vector<std::string> taken = LExistingSplitSet(target.c_str());
    if (!taken.empty()) {
        LShortString name;
        PathGetFileName(name, taken.front().c_str());
        LMessageBoxParams box;
        LString text;
        text.Format("\"%s\" already exists.  Do you want to overwrite it with this split zip?", name.c_str());
        box.Init(view, text.c_str(), "File Exists");
        box.button1.Set("Overwrite");
        box.button2.Set("Cancel");
        // Any answer but the first button keeps the window open with nothing replaced.
        if (LMessageBox(box) != 1) return false;
    }

    LSplitZipRecord record;
    record.sourcePath = archivePath_;
    record.targetPath = target;
    PathGetFileName(record.targetFileName, target.c_str());
    record.splitSize = size;
    // True only after the user agreed to overwrite, since a refusal has returned above.
    record.replace = !taken.empty();
    // A disk without room offers its choices: after a clean-up the split
    // runs again; another location keeps the dialog open for another path.
    const LOfferingRoomEnd split = LRunOfferingRoom(view, target.c_str(), [&](bool& outOfSpace) {
        // The record is captured by reference, so its errorText and outOfSpace are still readable
        // after the last run.
        const LTaskResult result = RunSplitZipTask(view, record);
        outOfSpace = record.outOfSpace;
        return result;
    });
    // No error box here: the user has chosen to pick another path and needs the window open.
    if (split == LOfferingRoomEnd::Elsewhere) return false;
    if (split != LOfferingRoomEnd::Done) {
        LMessageBoxParams box;
        box.Init(view, record.errorText.c_str(), "Split Process Error");
        box.alertStyle = kLAlertStyleCritical;
        LMessageBox(box);
        return false;
    }
    // Set only after a finished split, so Target() never names a set that failed.
    lastTarget_ = target;
    char number[32];
    std::snprintf(number, sizeof number, "%d", index);
    // OnInitDialog reads this index back to select the same entry next time.
    SettingsWriteStringCurrentUser("Settings", "LastSplitSizeId", number);
    std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(size));
    SettingsWriteStringCurrentUser("Settings", "LastSplitSize", number);
    if (index == kSplitCustomIndex) {
        char custom[kLShortStringSize] = {};
        GetControlText(kSplitCustomFieldId, custom);
        // Stores the text as typed, which OnInitDialog puts back into the field. A fixed size
        // skips this, so the last custom number survives.
        SettingsWriteStringCurrentUser("Settings", "LastSplitCustom", custom);
    }
    return true;
}

void LSplitZipDialog::OnHelp() { LOpenHelpTopic(view, "splitzip"); }
