/*
 * Asks for a target path and turns the open archive into a new one there. OnOK runs the cheap
 * checks first (path form, same file, existing file, free space) and then calls Convert, which
 * takes an LArchiveConversion through preparing, extracting, building, encrypting and placing, in
 * that order. The stages that write run inside LRunOfferingRoom, so a full disk can be answered
 * and the step tried again. The outcome travels in convertedPath_: it is set only once an archive
 * has been placed, and Run reads it to tell a conversion from a mere closing of the window.
 */
#include "app/dialogs/LConvertDialog.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/dialogs/LZipPasswordDialog.h"
#include "app/headless/tasks/LConvertTask.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LLowDiskSpace.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LFilePanels.h"
#include "ui/framework/LHelpTopic.h"

namespace {

constexpr std::int32_t kConvertWidth = 480;
constexpr std::int32_t kConvertHeight = 125;

}  // namespace

// Both extensions are compared without regard to case. Only zip to zip gets a special title,
// chosen by multiVolume; otherwise the leading dot is dropped, so ".7z" gives "Convert to 7z
// file".
void LConvertDialogTitle(LShortString& title, const char* archiveExtension, bool multiVolume,
                         const char* targetExtension) {
    if (strcasecmp(archiveExtension, ".zip") == 0 && strcasecmp(targetExtension, ".zip") == 0) {
        title.Set(multiVolume ? "Merge split zip to single zip file" : "Convert to standard zip file");
        return;
    }
    title.Format("Convert to %s file", targetExtension[0] == '.' ? targetExtension + 1 : targetExtension);
}

// The tests run from the folder to the name to the extension, and the first that fails decides the
// message. target is written only in the last steps, so callers must look at control before they
// use it.
LConvertPathCheck LCheckConvertPath(const char* text, LShortString& target) {
    LShortString folder, name, extension;
    if (!PathGetFolder(folder, text) || folder.IsEmpty() || !LFolderExists(folder.c_str()))
        return {kConvertPathId, "Invalid Folder"};
    PathGetFileNameNoExt(name, text);
    if (name.IsEmpty()) return {kConvertPathId, kConvertInvalidFileText};
    PathGetExtension(extension, text);
    // A name without an extension is taken as a zip: "/a/b" becomes "/a/b.zip". If Format reports
    // failure, the path is refused instead of being used in part.
    if (extension.IsEmpty()) {
        if (!target.Format("%s.zip", text)) return {kConvertPathId, kConvertInvalidFileText};
        return {};
    }
    // Only the types an engine writes pass (".lzh" is read by nothing here).
    if (!LIsConvertTargetExtension(extension.c_str())) return {kConvertPathId, kConvertInvalidFileText};
    target.Set(text);
    return {};
}

// The archive is held by reference and must outlive the dialog; the strings are copied. Null
// arguments become an empty path, ".zip" and no password.
LConvertDialog::LConvertDialog(LArchiveBase& archive, const char* archivePath, const char* targetExtension,
                               const char* carryPassword)
    : archive_(archive) {
    archivePath_.Set(archivePath != nullptr ? archivePath : "");
    targetExtension_.Set(targetExtension != nullptr ? targetExtension : ".zip");
    carryPassword_.Set(carryPassword != nullptr ? carryPassword : "");
}

bool LConvertDialog::Run(LNativeView* ownerView) {
    LDialogSpec spec;
    spec.Fill(kConvertDialogTitle, kConvertWidth, kConvertHeight, &LConvertDialog::Build, 0);
    // Closing through OK is not enough: OnOK also returns true when the settings forbid
    // overwriting an existing file, and then convertedPath_ is still empty.
    return DoModal(ownerView, spec) && !convertedPath_.IsEmpty();
}

void LConvertDialog::Build(LWindow* window, std::int32_t x, std::int32_t y, bool withButtons) {
    if (IsDarkTheme()) {
        LWindowEnableDarkTheme(window);
    } else {
        LViewEnableDarkThemeRecursive(window->view, false);
    }
    LTextStaticCreate(window, kConvertPathLabelId, "New Archive Path:", LTextStaticFormat{}, x + 18, y + 14, 444, 21);
    LTextInputCreate(window, kConvertPathId, LTextInputFormat{}, x + 18, y + 40, 360);
    LButtonCreatePush(window, kConvertBrowseId, "Browse...", x + 384, y + 40, 88, 21);
    // The path row above is made in either case; only the separator and the bottom buttons depend
    // on this flag.
    if (!withButtons) return;
    LSeparatorCreate(window, kLSeparatorId, x + 18, y + 72, 444);
    LButtonCreateHelp(window, x + 18, y + 88);
    LButtonCreateCancel(window, x + 248, y + 88, 100);
    LButtonCreateOK(window, x + 362, y + 88, 100, "Convert");
}

// Called again after Browse, because the title depends on targetExtension_, which a chosen path
// can change.
void LConvertDialog::UpdateTitle() {
    LShortString title;
    LConvertDialogTitle(title, archive_.FormatExtension(), archive_.multiVolume, targetExtension_.c_str());
    SetWindowText(title.c_str());
}

// Proposes the archive's own folder and name with the target extension: "/a/b.7z" and ".zip" give
// "/a/b.zip". The documents folder stands in when the archive path yields no folder.
void LConvertDialog::OnInitDialog() {
    LShortString folder, title, field;
    if (archivePath_.IsEmpty() || !PathGetFolder(folder, archivePath_.c_str()) || folder.IsEmpty())
        GetDocumentsFolder(folder);
    PathGetFileNameNoExt(title, archivePath_.c_str());
    field.Format("%s/%s%s", folder.c_str(), title.c_str(), targetExtension_.c_str());
    SetControlText(kConvertPathId, field.c_str());
    UpdateTitle();
    CenterOnOwner();
}

void LConvertDialog::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id != kConvertBrowseId) {
        LDialog::OnCommand(id, detail);
        return;
    }
    // The panel starts from the archive's own folder and name, not from what is typed in the
    // field.
    LShortString folder, title;
    PathGetFolder(folder, archivePath_.c_str());
    PathGetFileNameNoExt(title, archivePath_.c_str());
    char path[kLShortStringSize] = {};
    char start[kLShortStringSize] = {};
    std::snprintf(path, sizeof path, "%s/%s", folder.c_str(), title.c_str());
    std::snprintf(start, sizeof start, "%s", folder.c_str());
    // "Archive Files" with the target's pattern, as a filter of pairs.
    std::string filter = "Archive Files";
    // The terminators are added one by one because appending a C string stops at its first NUL.
    // For ".zip" the result is "Archive Files", NUL, "*.zip", NUL, NUL, the last one closing the
    // list of pairs.
    filter.push_back('\0');
    filter += std::string("*") + targetExtension_.c_str();
    filter.append(2, '\0');
    if (!LGetSaveFileName(view, path, "Select Output Directory", start, filter.c_str(), targetExtension_.c_str() + 1))
        return;
    SetControlText(kConvertPathId, path);
    LShortString extension;
    PathGetExtension(extension, path);
    // A chosen path without an extension keeps the previous target type.
    if (!extension.IsEmpty()) targetExtension_ = extension;
    UpdateTitle();
}

bool LConvertDialog::OnOK() {
    // Lives until OnOK returns, so it covers the whole conversion as well as the questions before
    // it.
    LPreventSleepScope awake(this);
    char text[kLShortStringSize] = {};
    GetControlText(kConvertPathId, text);
    LShortString target;
    const LConvertPathCheck check = LCheckConvertPath(text, target);
    if (check.control != 0) {
        LControlShowBubble(this, check.control, check.message);
        return false;
    }
    // Shows the path that will really be written when the check appended ".zip".
    if (std::strcmp(target.c_str(), text) != 0) SetControlText(kConvertPathId, target.c_str());
    // Ignores case, since "/a/B.zip" and "/a/b.zip" can name one file on a Mac volume. Writing
    // over the source archive is refused whatever the overwrite setting says.
    if (strcasecmp(target.c_str(), archivePath_.c_str()) == 0) {
        LWindowShowMessage(this, "Your output path must be different from the current archive path.", "Bad Save Path");
        return false;
    }
    if (LFileExists(target.c_str())) {
        // 0 refuses and closes the window, 2 asks, and other values, the default 3 among them, go
        // on without a question.
        const int overwrite = SettingsReadInt("Convert", "Overwrite", 3);
        if (overwrite == 0) {
            LWindowShowMessage(this,
                               "The file to convert to already exists. Please rename it or please select the option "
                               "other than \"Don't Overwrite Any Files\"",
                               "File Exists");
            return true;
        }
        if (overwrite == 2) {
            LMessageBoxParams box;
            LString question;
            question.Format("The archive file \"%s\" already exists. Do you wish to overwrite it?", target.c_str());
            box.Init(view, question.c_str(), "File Exists");
            box.button1.Set("Overwrite");
            box.button2.Set("Cancel");
            // The file is replaced only by the finished archive, never
            // deleted ahead of it.
            if (LMessageBox(box) != 1) return false;
        }
    }
    struct stat st;
    // An early estimate that compares the current archive's size with the free space at the
    // target: 5 GB against 4 GB free stops here. If stat fails the test is skipped, and the later
    // stages still handle a full disk.
    if (stat(archivePath_.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > LGetFreeDiskSpace(target.c_str())) {
        LControlShowBubble(this, kConvertPathId,
                           "The destination drive has insufficient free space.  Please select a different destination.");
        return false;
    }
    return Convert(target.c_str());
}

// Returning false leaves the dialog open for another try. The conversion object is local, so a new
// OK starts again from Prepare.
bool LConvertDialog::Convert(const char* target) {
    LArchiveConversion conversion;
    if (conversion.Prepare(target) != LTaskResult::Done) {
        LWindowShowMessage(this, conversion.errorText.c_str(), "Failure");
        return false;
    }
    // Asked before the extraction starts, and only if the archive has a password and the stored
    // one does not pass. Declining the prompt ends the attempt without a further message.
    if (archive_.hasPassword && !archive_.CheckStoredPassword() && !LZipPasswordDialog::PromptForArchive(view, archive_))
        return false;

    // Each step that runs out of room offers the low-disk-space choices;
    // another location keeps the dialog open for another path.
    void* previousOwner = archive_.owner;
    archive_.owner = view;  // the extraction's progress goes over this window
    const LOfferingRoomEnd extracted = LRunOfferingRoom(view, conversion.TreePath(), [&](bool& outOfSpace) {
        // Cleared on each run of the step, so that a full disk met in an earlier run is not
        // reported for this one.
        archive_.outOfSpace = false;
        const LTaskResult result = conversion.Extract(archive_);
        outOfSpace = archive_.outOfSpace;
        return result;
    });
    // Put back before any of the returns below, so the archive does not keep pointing at this
    // dialog's view.
    archive_.owner = previousOwner;
    if (extracted == LOfferingRoomEnd::Cancelled) {
        LWindowShowMessage(this, "Extraction of current archive to a temporary folder was canceled.", "Extraction Canceled");
        return false;
    }
    if (extracted == LOfferingRoomEnd::Elsewhere) return false;
    if (extracted != LOfferingRoomEnd::Done) {
        LWindowShowMessage(this, conversion.errorText.c_str(), "Extraction Error");
        return false;
    }

    LShortString usage;
    LShortString extension;
    PathGetExtension(extension, target);
    // One key serves both the failure record and the success count. With ".7z" as the archive's
    // extension and a ".zip" target it is ".7zTo.zip".
    usage.Format("%sTo%s", archive_.extension.c_str(), extension.c_str());
    const LOfferingRoomEnd built = LRunOfferingRoom(view, conversion.BuiltPath(), [&](bool& outOfSpace) {
        return LRunWatchedProgressTask(view, "Adding Files ...", outOfSpace,
                                       [&](LWaitable& progress) { return conversion.Build(progress); });
    });
    if (built == LOfferingRoomEnd::Failed) {
        LUsageStatsSetLastFailed(usage.c_str(), conversion.errorText.c_str());
        LWindowShowMessage(this, "Failed to add files to the new archive.", "Failure");
        return false;
    }
    // What is left here is a cancel or the wish for another place, neither of which needs an error
    // message.
    if (built != LOfferingRoomEnd::Done) return false;
    // The password goes on the built archive before it is moved, so a failed or cancelled
    // encryption never puts an unprotected copy at the target.
    if (!carryPassword_.IsEmpty()) {
        const LOfferingRoomEnd encrypted = LRunOfferingRoom(view, conversion.BuiltPath(), [&](bool& outOfSpace) {
            return LRunWatchedProgressTask(view, "Encrypt", outOfSpace, [&](LWaitable& progress) {
                return conversion.Encrypt(progress, carryPassword_.c_str());
            });
        });
        if (encrypted == LOfferingRoomEnd::Failed) LWindowShowMessage(this, conversion.errorText.c_str(), "Error");
        if (encrypted != LOfferingRoomEnd::Done) return false;
    }

    // The new archive to its target; a target disk without room offers its
    // choices, and giving up keeps the archive in another place as before.
    const LOfferingRoomEnd atTarget = LRunOfferingRoom(view, target, [&](bool& outOfSpace) {
        // The watch must exist before PlaceAtTarget runs, since that call returns just a bool and
        // Seen() supplies the reason for a failure.
        LOutOfSpaceWatch watch;
        const bool placed = conversion.PlaceAtTarget();
        outOfSpace = watch.Seen();
        return placed ? LTaskResult::Done : LTaskResult::Failed;
    });
    if (atTarget == LOfferingRoomEnd::Elsewhere) return false;
    LShortString kept;
    // Place runs only if the target could not be written and the user did not ask for another
    // location. It fills kept, the path used by the KeptElsewhere case.
    switch (atTarget == LOfferingRoomEnd::Done ? LConvertPlacement::Placed : conversion.Place(kept)) {
    case LConvertPlacement::Placed:
        convertedPath_.Set(target);
        break;
    // Counts as converted even though the message is shown: the caller gets the path where the
    // archive really is, and the dialog closes.
    case LConvertPlacement::KeptElsewhere:
        LWindowShowMessage(this, conversion.errorText.c_str(), "Write Failure");
        convertedPath_ = kept;
        break;
    case LConvertPlacement::Failed:
        LWindowShowMessage(this, conversion.errorText.c_str(), "Write Failure");
        return false;
    }
    LUsageStatsIncrement(usage.c_str());
    return true;
}

void LConvertDialog::OnHelp() { LOpenHelpTopic(view, "convert"); }
