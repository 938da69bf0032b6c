// Convert, split, encryption and self-extracting archives: the main window's
// commands of this area, each opening its dialog over the window and, when
// it made a new file, opening that in the window.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/dialogs/LConvertDialog.h"
#include "app/dialogs/LEncryptionDialog.h"
#include "app/dialogs/LSplitZipDialog.h"
#include "app/headless/tasks/LSplitZipTask.h"
#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "archive/zip/LZipArchive.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/LSplitTest.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LControlFunctions.h"

namespace {

// The file an empty new archive leaves: an end record and nothing else.
bool IsEmptyZipFile(const char* path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link to an empty zip answers false. 22 bytes is
    // the length of a zip end record without a comment, so a file of any other size is turned down
    // before it is opened.
    if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 22) return false;
    std::FILE* file = std::fopen(path, "rbe");
    if (file == nullptr) return false;
    unsigned char bytes[4] = {};
    const bool read = std::fread(bytes, 1, 4, file) == 4;
    std::fclose(file);
    // The size alone could fit another small file, so the signature of the end record, PK followed
    // by 5 and 6, must match too; a short read counts as no match.
    return read && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 5 && bytes[3] == 6;
}

}  // namespace

// The entry points of the command table.
void MainDialog::RunEncryptionCommand() { EncryptArchive(); }
void MainDialog::RunSplitCommand() { SplitArchive(); }
void MainDialog::MakeSelfExtracting(bool forApple) { CreateSelfExtractingArchive(forApple ? 3092 : 3091); }

// Joins the parts of the open zip under a progress task and leaves the path of the joined file in
// combined. With no archive open the cast yields null as well, so that case ends in the same
// message as another format. Every false return has already told the user why, so callers just
// stop.
bool MainDialog::CombineForDialog(LShortString& combined) {
    auto* zip = dynamic_cast<LZipArchive*>(archive.get());
    if (zip == nullptr) {
        LWindowShowMessage(this, "Only zip archives in parts can be joined.", "Combine Failed");
        return false;
    }
    LShortString error;
    const LShortString source = archive->path;
    const LTaskResult joined = LRunProgressTask(view, "Combining Multipart Archive", 0, [&](LWaitable& progress) {
        return zip->CombineSplitParts(&progress, source.c_str(), combined, error, false) ? LTaskResult::Done
                                                                                         : LTaskResult::Failed;
    });
    if (joined != LTaskResult::Done) {
        LWindowShowAlert(this, error.c_str(), "Combine Failed", kLAlertStyleCritical);
        return false;
    }
    return true;
}

// True means the caller may go on, also when there was nothing to join: no archive, another
// extension, or a zip in one piece. The joined path is dropped here; callers keep passing the path
// they had.
bool MainDialog::JoinSplitZipFirst() {
    if (!archive || strcasecmp(currentArchiveExtension.c_str(), ".zip") != 0 || !archive->multiVolume) return true;
    LShortString combined;
    return CombineForDialog(combined);
}

// A zip in one piece is encrypted where it lies. A set of parts takes a detour: join, point the
// archive at the joined file, run the dialog on that, point back, and cut the result into parts
// again over the old set. If the dialog is cancelled or fails, the split step is skipped and the
// old parts are not replaced.
void MainDialog::EncryptArchive() {
    if (!archive) return;
    if (archive->items == nullptr) {
        ShowToolHint(3021);
        // Only an empty archive the window made itself goes; a listing that
        // failed also shows no items, and that file stays.
        if (archive->IsNewArchive() && IsEmptyZipFile(archive->path.c_str())) unlink(archive->path.c_str());
        return;
    }
    const bool multiPart = strcasecmp(archive->FormatExtension(), ".zip") == 0 && archive->multiVolume;
    // Copied now because SetArchivePath below changes the archive's path, and the first part's
    // path is needed again for the split and the reopening.
    const LShortString firstPath = archive->path;
    LShortString combined;
    std::uint64_t partSize = 0;
    if (multiPart) {
        partSize = LSplitPartSizeOf(firstPath.c_str());
        if (!CombineForDialog(combined)) return;
        archive->SetArchivePath(combined.c_str());
    }
    LEncryptionDialog dialog(*archive, archive->hasPassword);
    const bool ran = dialog.Run(view);
    if (!multiPart) {
        if (ran && dialog.Succeeded()) RefreshModificationTimeOfArchive();
        return;
    }
    // Put back whatever the dialog's outcome, so the archive does not go on pointing at the joined
    // file.
    archive->SetArchivePath(firstPath.c_str());
    if (ran && dialog.Succeeded()) {
        // The set again, with the part size it had, in place of the old one.
        LSplitZipRecord record;
        const LTaskResult split = LRunProgressTask(view, kSplitTaskTitle, 0, [&](LWaitable& progress) {
            return LReplaceSplitSet(progress, combined.c_str(), firstPath.c_str(), partSize, record.errorText);
        });
        if (split != LTaskResult::Done) LWindowShowMessage(this, record.errorText.c_str(), "Split Process Error");
    }
    // Reached after success, cancel and a failed split alike, so the window lists what is now on
    // disk under the first part's path.
    OpenArchive(firstPath.c_str(), true);
}

void MainDialog::RefreshModificationTimeOfArchive() {
    if (archive) archive->RefreshModificationTime();
}

void MainDialog::ConvertArchive(const char* extension) {
    if (!archive || !CheckArchiveExists()) return;
    LShortString heldPassword;
    LShortString combined;
    // Either sign of a password is enough to carry it over. For a zip the stored one is checked
    // first and the user is asked only if it does not fit; other formats hand over what they hold.
    // Without a password heldPassword stays empty, which later means none is set on the new
    // archive.
    if (archive->HasPassword() || !archive->password.IsEmpty()) {
        if (strcasecmp(archive->FormatExtension(), ".zip") == 0) {
            if (!archive->CheckStoredPassword() && !PromptForPassword(archive.get())) return;
        }
        heldPassword = archive->password;
    }
    LConvertDialog dialog(*archive, archive->path.c_str(), extension, heldPassword.c_str());
    const bool converted = dialog.Run(view);
    // The dialog worked on this archive by reference. Its owner is set to the window's view again
    // before the early return, so a cancelled conversion leaves it set too.
    archive->owner = view;
    if (!converted) return;

    LShortString success;
    success.Format("You have successfully converted your archive file to %s", extension);
    char bubbles[kSettingsTextSize] = {};
    // The stored count is replaced by 8 only while the converted file opens. The return value
    // tells whether there was one before: if so it is written back afterwards, otherwise the value
    // is deleted so that no trace of the temporary one remains.
    const bool hadBubbles = SettingsReadStringCurrentUser("Settings", "ExtractFilesBubbleCount", "", bubbles);
    SettingsWriteStringCurrentUser("Settings", "ExtractFilesBubbleCount", "8");
    const LShortString convertedPath(dialog.ConvertedPath());
    // The new archive carries the password just used: it opens with it,
    // nobody is asked again.
    heldPassword_ = heldPassword;
    const bool opened = OpenArchiveAtStartup(convertedPath.c_str());
    // Cleared straight after the opening, successful or not, so that this password is not held for
    // the next archive opened.
    heldPassword_.Set("");
    if (hadBubbles) {
        SettingsWriteStringCurrentUser("Settings", "ExtractFilesBubbleCount", bubbles);
    } else {
        SettingsDeleteValueAndEncrypted("Settings", "ExtractFilesBubbleCount");
    }
    // By now archive can be a different object from the one converted, hence the new null test.
    // The password is set only if there was one and the new format can have one.
    if (opened && archive && !heldPassword.IsEmpty() && archive->SupportsPassword()) {
        archive->password = heldPassword;
        archive->hasPassword = true;
        archive->SetHasPassword(true);
    }
    if (opened && LSplitTestVariant("TESSARYInfobarconvertv2on", "TESSARYInfobarconvertv2off"))
        infoBar.Show(success.c_str(), "Open Archive File", 3158, nullptr, -1, nullptr, -1, -1);
}

void MainDialog::SplitArchive() {
    if (!archive || archive->items == nullptr) {
        ShowToolHint(3134);
        return;
    }
    if (!CheckArchiveExists()) return;
    LShortString source = archive->path;
    // source starts as the archive's own path and is overwritten with the joined file when the zip
    // is already in parts. The dialog thus gets the whole file to cut and, separately, the path
    // the user knows; for a zip in one piece both are the same.
    if (strcasecmp(archive->FormatExtension(), ".zip") == 0 && archive->multiVolume && !CombineForDialog(source))
        return;
    LSplitZipDialog dialog(source.c_str(), archive->path.c_str());
    if (dialog.Run(view)) OpenArchiveAtStartup(dialog.Target());
}

void MainDialog::CreateSelfExtractingArchive(std::int32_t) {
    if (!archive || archive->items == nullptr) {
        LWindowShowMessage(this,
                           "The Archive is empty.  Please add at least one file before attempting to create a self "
                           "extracting archive.",
                           "Empty Archive.");
        return;
    }
    if (!CheckArchiveExists()) return;
    // The program a self-extracting archive starts with is a component of its
    // own; without it nothing can be made, and nothing is changed.
    LShortString stub;
    LString missing;
    // On failure missing holds the text that goes both to the usage statistics and to the user.
    if (!LEnsureComponent("zipextractingstub", stub, view, &missing)) {
        LUsageStatsSetLastFailed("selfxtract", missing.c_str());
        LWindowShowMessage(this, missing.c_str(), "Self-Extracting Archive");
        return;
    }
    LWindowShowMessage(this, "Self-extracting archives cannot be made on this system.", "Self-Extracting Archive");
}
