/*
 * Changes an archive's password in two stages, the old one off and then the new one on, and rolls
 * back when the second stage does not finish. The worker notes each stage in the outcome bits, and
 * its rollback reads them to decide whether an old password has to go back on. Taking off runs the
 * archive's own operation or, for a zip on request, a rebuild that extracts the contents, packs
 * them again and swaps the new file in. The archive object carries the error text between these
 * steps, and that text also tells a cancel from a failure.
 */
#include "app/headless/tasks/LEncryptionTask.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "archive/LArchiveBase.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LPrivateCacheFolder.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LWaitable.h"

namespace {

bool IsCanceledText(LArchiveBase& archive) { return std::strcmp(archive.errorText.c_str(), kEncryptionCanceledText) == 0; }

// The archive's own flag, and a class's override of it.
void KeepPassword(LArchiveBase& archive, const char* password) {
    // The stored password and both flags change together, so later operations on the same object
    // use what the file now needs. An empty password clears them: "" gives hasPassword false.
    archive.password.Set(password);
    archive.hasPassword = *password != 0;
    archive.SetHasPassword(archive.hasPassword);
}

bool IsZip(LArchiveBase& archive) { return strcasecmp(archive.FormatExtension(), ".zip") == 0; }

// Takes the password off by the archive's own operation, or by rebuilding.
LArchiveResult TakeOff(LWaitable& progress, LArchiveBase& archive, const char* password, bool useDummy) {
    // Only a zip can take the rebuilding route; for another type useDummy has no effect and the
    // archive's own operation runs.
    if (useDummy && IsZip(archive))
        return LArchiveResultFromTask(LRemoveZipPasswordByRebuilding(progress, archive, password));
    return archive.RemovePassword(&progress, password);
}

}  // namespace

LTaskResult LEncryptionWorker(LWaitable& progress, LEncryptionRecord* record) {
    if (record == nullptr || record->archive == nullptr) return LTaskResult::Failed;
    LArchiveBase& archive = *record->archive;
    int ignored = 0;
    // Without a caller's variable the bits go to a local one, because the rollback below depends
    // on them either way.
    int& outcome = record->outcome != nullptr ? *record->outcome : ignored;
    outcome = 0;
    LShortString usage;
    usage.Format("encr%s", archive.extension.c_str());
    progress.SetIndeterminate();
    progress.SetStatusText(record->statusText != nullptr ? record->statusText : kEncryptionDefaultStatus, 0);

    const char* oldPassword = record->oldPassword.c_str();
    const char* newPassword = record->newPassword.c_str();
    // The steps that put the archive back as it was run to their end: the
    // user's cancel is what they answer, so they must not see it.
    LHeadlessProgress uninterrupted;
    auto failed = [&](bool cancelled) {
        // An operation may report plain failure although the user cancelled it, so the text
        // decides too. A cancel is kept out of the failure statistics.
        if (IsCanceledText(archive)) cancelled = true;
        if (!cancelled) LUsageStatsSetLastFailed(usage.c_str(), archive.errorText.c_str());
        return cancelled ? LTaskResult::Cancelled : LTaskResult::Failed;
    };
    // Puts the old password back on (when there was one): Cancelled when it
    // is back (or there was none), else Failed.
    auto restoreOld = [&]() {
        progress.SetStatusText("Canceling ...", 0);
        // With no old password, or with the removed bit clear, there is nothing to put back, and
        // the cancel already leaves the archive as it was.
        if (*oldPassword == 0 || (outcome & kEncryptionRemoved) == 0) return LTaskResult::Cancelled;
        if (archive.AddPassword(&uninterrupted, oldPassword) == LArchiveResult::Done) {
            KeepPassword(archive, oldPassword);
            // Clearing the bit keeps the outcome true for the caller: after a successful rollback
            // no password counts as removed.
            outcome &= ~kEncryptionRemoved;
            return LTaskResult::Cancelled;
        }
        return LTaskResult::Failed;
    };

    if (archive.HasPassword()) {
        const LArchiveResult removed = TakeOff(progress, archive, oldPassword, record->useDummy);
        if (removed != LArchiveResult::Done) return failed(removed == LArchiveResult::Cancelled);
        outcome |= kEncryptionRemoved;
    }
    // An old password given for an archive that reports none counts as already taken off. A later
    // cancel or failure then puts it back on, just as if this run had removed it.
    if (*oldPassword != 0) outcome |= kEncryptionRemoved;

    // A cancel that arrived during the removal is answered here, before the new password is tried.
    if (progress.IsSignalled()) return restoreOld();
    if (*newPassword != 0 && archive.SupportsPassword()) {
        const LArchiveResult added = archive.AddPassword(&progress, newPassword);
        // A cancel can show as the result, as the text, or as a signal that came too late to stop
        // a finished operation. Only a Done result means that the new password is on and must come
        // off before the old one returns.
        if (added == LArchiveResult::Cancelled || IsCanceledText(archive) ||
            (added == LArchiveResult::Done && progress.IsSignalled())) {
            if (added == LArchiveResult::Done) {
                // The new password is on: it comes off again first.
                progress.SetStatusText("Canceling ...", 0);
                if (TakeOff(uninterrupted, archive, newPassword, record->useDummy) != LArchiveResult::Done)
                    return LTaskResult::Failed;
            }
            return restoreOld();
        }
        // The rollback may overwrite the error text, so the first reason is saved and set again
        // once the old password is back. If the rollback itself fails, its own text stays. For a
        // change from "a" to "b" where adding "b" fails, the outcome goes from 1 back to 0, "a" is
        // on again and the result is still Failed.
        if (added != LArchiveResult::Done) {
            // The archive must not end up with no password when it had one.
            const LShortString reason = archive.errorText;
            if (restoreOld() == LTaskResult::Cancelled) archive.errorText = reason;
            progress.SetStatusText(record->statusText != nullptr ? record->statusText : kEncryptionDefaultStatus, 0);
            return failed(false);
        }
        KeepPassword(archive, newPassword);
        // A completed change ends with both bits set, 1 | 2 = 3; a first password on an open
        // archive gives 2.
        outcome |= kEncryptionAdded;
    } else if ((outcome & kEncryptionRemoved) != 0) {
        KeepPassword(archive, "");
    }
    LUsageStatsIncrement(usage.c_str());
    return LTaskResult::Done;
}

LTaskResult RunEncryptionTask(void* ownerView, const char* title, LEncryptionRecord& record) {
    return LRunProgressTask(ownerView, title, 0,
                            [&record](LWaitable& progress) { return LEncryptionWorker(progress, &record); });
}

LTaskResult LRemoveZipPasswordByRebuilding(LWaitable& progress, LArchiveBase& archive, const char* password) {
    archive.errorText.Set("");
    LPrivateCacheFolder contents;
    LSiblingTemporaryFolder staging;
    LShortString name;
    LShortString dummy;
    // The new zip is built in a staging folder apart from the extracted tree, so the walk below
    // cannot pick it up as one of its own sources.
    if (!contents.Create() || !staging.Create(archive.path.c_str()) ||
        !PathJoin(dummy, staging.Path(), "QX_Dummy.zip")) {
        archive.errorText.Format("Failed to write in the folder of \"%s\".", archive.path.c_str());
        return LTaskResult::Failed;
    }
    archive.password.Set(password != nullptr ? password : "");
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    const LArchiveResult extracted = archive.ExtractAll(archive.path.c_str(), contents.Path(), options);
    // ExtractAll is not handed this progress, so a cancel signalled on it is looked for
    // afterwards, even when the extraction finished.
    if (extracted == LArchiveResult::Cancelled || progress.IsSignalled()) {
        archive.errorText.Set(kEncryptionCanceledText);
        return LTaskResult::Cancelled;
    }
    if (extracted != LArchiveResult::Done) return LTaskResult::Failed;

    // Every file and folder below the extracted tree goes into the new zip.
    LStringList sources(256);
    LFolderWalkPolicy policy;
    policy.progress = &progress;
    LFolderWalker walker(policy);
    walker.onEntry = [&](const LFolderWalkEntry& entry) {
        sources.Add(entry.path.c_str());
        return LFolderWalkStep::Continue;
    };
    const LTaskResult walked = walker.Walk(contents.Path());
    if (walked != LTaskResult::Done) {
        if (walked == LTaskResult::Cancelled) archive.errorText.Set(kEncryptionCanceledText);
        return walked;
    }
    L7ZipArchive rebuilt;
    if (!rebuilt.ready || !rebuilt.SetArchivePath(dummy.c_str())) {
        archive.errorText = rebuilt.errorText;
        return LTaskResult::Failed;
    }
    rebuilt.editable = true;
    // The extracted folder is passed as the base of the collected paths, which are full paths
    // inside it. A false result covers both cancel and failure; the signal tells them apart.
    if (!rebuilt.AddFiles(&progress, &sources, 0, contents.Path(), "")) {
        if (progress.IsSignalled()) {
            archive.errorText.Set(kEncryptionCanceledText);
            return LTaskResult::Cancelled;
        }
        archive.errorText = rebuilt.errorText;
        return LTaskResult::Failed;
    }
    // Up to this point the file at the archive's path has not been written, so each earlier return
    // leaves it as it was.
    if (LCommitStagedFile(dummy.c_str(), archive.path.c_str()) != LStagedCommit::Done) {
        archive.errorText.Format("Failed to write \"%s\".", archive.path.c_str());
        return LTaskResult::Failed;
    }
    // The object still describes the encrypted file; its password state and its modification time
    // have to follow the one that replaced it.
    KeepPassword(archive, "");
    archive.RefreshModificationTime();
    return LTaskResult::Done;
}
