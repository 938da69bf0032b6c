/*
 * Runs the command words that work on archives and e-mail without a window. LRunCommandWord looks
 * the word up in the table at the end, parses its options, stops with a usage status when required
 * ones are missing and otherwise calls the word's runner. Runners that take several archives or
 * attachments read their option lists side by side by index and look for an interruption before
 * each item. Results go to the console line by line, while failure is noted as a status for the
 * whole word, apart from the printed text.
 */
#include "app/headless/LCommandWordRunner.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/headless/LArchiveAccess.h"
#include "app/headless/LCommandWords.h"
#include "app/headless/LHeadlessWork.h"
#include "app/headless/tasks/LConvertTask.h"
#include "app/headless/tasks/LEncryptionTask.h"
#include "app/headless/tasks/LSplitZipTask.h"
#include "archive/LArchiveBase.h"
#include "archive/LFileScan.h"
#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipVolumes.h"
#include "formats/factory/LArchiveContent.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LRuntimeFolder.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/mail/LEmailDispatch.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/settings/Settings.h"
#include "net/mail/LEmailAddress.h"

namespace {

// Notes the failure but stops nothing: each caller decides with return or continue whether the
// word goes on with its next item.
void Failed() { LNoteCommandWordStatus(LCommandWordStatus::Failed); }

// A file that cannot be examined counts as 0 bytes, so the split word's size test turns it down as
// too small.
std::uint64_t FileSize(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The extension is compared with its dot and without regard to case, so "A.ZIP" matches ".zip".
bool HasExtension(const char* path, const char* extension) {
    LShortString found;
    PathGetExtension(found, path);
    return strcasecmp(found.c_str(), extension) == 0;
}

// The encryption task under the title: puts the password on, or with
// remove takes it off.
bool RunPasswordTask(LArchiveBase& archive, const char* title, const char* password, bool remove) {
    // The record has a field for the old and one for the new password. Filling just one of them
    // tells the task which way to go, so the other must stay as constructed.
    LEncryptionRecord record;
    record.archive = &archive;
    (remove ? record.oldPassword : record.newPassword).Set(password);
    return RunEncryptionTask(nullptr, title, record) == LTaskResult::Done;
}

// A file name a split output may carry.
bool IsValidOutputName(const char* name) {
    // Expects a bare file name, since "/" is among the refused characters. The set also holds
    // characters that Windows does not allow in names, so "a:b.zip" is turned down although Linux
    // would accept it.
    if (name == nullptr || name[0] == 0 || name[0] == ' ') return false;
    return std::strpbrk(name, "\"*/:<>?\\|") == nullptr;
}

// The compression level of the letter ("-cx" ... "-ct"), as the window's
// menu command and as the archive's level.
void ApplyCompressionLetter(LArchiveBase& archive, char letter) {
    // The level goes to two places: the archive at hand and the user's settings, where it stays as
    // the last level after the word has ended.
    const LWordLevel& chosen = LCommandWordLevel(letter);
    SettingsWriteStringCurrentUser("Settings", "LastCompressionLevel", chosen.command);
    archive.SetCompressionLevel(chosen.level);
}

// ---- ZIP ---------------------------------------------------------------------------

void RunZipWord(const LWordOptions& options, int) {
    // Works from checks to writing: target, sources, folder, staging, adding, password, and last
    // the commit. Until the target folder is made an early exit has nothing to undo; after that,
    // failures go through the `failed` lambda.
    const bool replace = options.Has("-o");
    const char letter = options.Level();
    LShortString path(options.Value("-a")), password(options.Value("-p"));
    const LStringList& sources = options.Values("-f");
    // What killed runs left beside the archive goes first, whether or not
    // this run gets as far as writing.
    LRemoveStaleSiblings(path.c_str());
    const bool exists = LFileExists(path.c_str());
    if (exists && !replace) {
        LConsolePrintf("Archive already exists. Aborted.");
        Failed();
        return;
    }

    // The sources first: a missing one ends the word before anything is
    // written.
    std::vector<std::string> gathered;
    bool missing = false;
    // The loop does not stop at the first missing source, so all of them are named on standard
    // error before the word gives up.
    for (std::uint64_t i = 0; i < sources.count; ++i) {
        std::string source = sources[i];
        if (LFolderExists(source.c_str())) {
            // One trailing slash is dropped, so "docs/" is gathered as "docs". The size test keeps
            // "/" itself from becoming empty.
            if (source.size() > 1 && source.back() == '/') source.pop_back();
            gathered.push_back(source);
        } else if (LFileExists(source.c_str())) {
            gathered.push_back(source);
        } else {
            std::fprintf(stderr, "Not found: %s\n", source.c_str());
            missing = true;
        }
    }
    if (missing) {
        LConsolePrintf("Nothing was added: a file or folder to add was not found.");
        Failed();
        return;
    }
    // Reached when no "-f" value was given: the option is not marked as required in the table, so
    // the parser's check lets that through.
    if (gathered.empty()) {
        LConsolePrintf("Nothing was added: no archive was made.");
        Failed();
        return;
    }

    // The new archive is built beside the old one under a name of its own
    // and takes the old one's place only when it is complete. A failure
    // takes away the folder the word made for it.
    LShortString folder;
    PathGetFolder(folder, path.c_str());
    LMadeFolder made;
    // The folder has to exist before the staging folder can be created beside the archive's path.
    if (!made.Make(folder.c_str())) {
        LConsolePrintf("Error adding files to archive. %s cannot be made: %s.", folder.c_str(), std::strerror(errno));
        Failed();
        return;
    }
    LSiblingTemporaryFolder staging;
    // The staging folder goes first because it lies inside the folder that RemoveWhenMade may take
    // away. Each failure from here on must call this, or both would be left to clean up elsewhere.
    auto failed = [&staging, &made] {
        staging.Remove();
        made.RemoveWhenMade();
        Failed();
    };
    LShortString staged, name;
    // The staged file carries the final file name, so its extension, by which LMakeArchiveFor
    // chooses the archive class, is the same as the target's.
    PathGetFileName(name, path.c_str());
    if (!staging.Create(path.c_str()) || !PathJoin(staged, staging.Path(), name.c_str())) {
        // errno can still be 0 when no system call failed, for instance when the path did not fit;
        // EACCES then stands in, so that the message does not name success as the cause.
        LConsolePrintf("Error adding files to archive. %s cannot be written to: %s.", folder.c_str(),
                       std::strerror(errno != 0 ? errno : EACCES));
        failed();
        return;
    }
    LShortString reason;
    std::unique_ptr<LArchiveBase> archive = LMakeArchiveFor(staged.c_str(), nullptr, reason);
    if (!archive) {
        LConsolePrintf("Error processing new archive. Aborted. %s", reason.c_str());
        failed();
        return;
    }
    // Set before anything is added, so that the level already holds when the entries are written.
    ApplyCompressionLetter(*archive, letter);
    // Neither the archive being replaced nor the folder its replacement is
    // built in goes into the new archive, whatever folder is added.
    if (!LAddToArchive(nullptr, *archive, gathered, {path.c_str(), staging.Path()})) {
        LConsolePrintf("Error adding files to archive. %s",
                       !archive->errorText.IsEmpty() ? archive->errorText.c_str() : "The work was stopped.");
        failed();
        return;
    }
    // Adding can succeed and still leave no file, when the rules of Ignore Files dropped every
    // source. That counts as a failure, and an existing archive stays as it was.
    if (!LFileExists(staged.c_str())) {
        // Everything listed was left out: each by the rule that did it.
        const LIgnoreFiles ignore = LIgnoreFiles::FromSettings();
        for (const std::string& source : gathered) {
            if (const char* rule = ignore.RuleLeavingOut(source.c_str())) {
                std::fprintf(stderr, "Left out by Ignore Files (%s): %s\n", rule, source.c_str());
            }
        }
        LConsolePrintf("Nothing was added: no archive was made.");
        failed();
        return;
    }
    // The password is put on while the archive is still staged, so an unencrypted version does not
    // appear under the final name, and a failure here leaves an old archive untouched.
    if (!password.IsEmpty()) {
        if (!RunPasswordTask(*archive, "Encrypt", password.c_str(), false)) {
            LConsolePrintf("The encryption process could not be completed as requested.  Please make sure the "
                           "archive is not in use by another application and try again later.");
            failed();
            return;
        }
    }
    // The old archive goes only now, as the complete new one takes its
    // place: that is when the word says so. A word interrupted by then ends
    // as a cancelled one.
    if (LUnattendedWork::Interrupted()) {
        failed();
        return;
    }
    if (LCommitStagedFile(staged.c_str(), path.c_str()) != LStagedCommit::Done) {
        LConsolePrintf("The archive could not take the place of %s: %s.", path.c_str(), std::strerror(errno));
        failed();
        return;
    }
    // `exists` is the answer from the start of the word. Asking again here would find the new
    // archive and say "Replaced" in both cases. `failed` must not run after this point, as the
    // folder now holds the result.
    LConsolePrintf(exists ? "Replaced %s." : "Made %s.", path.c_str());
    if (!password.IsEmpty()) LConsolePrintf("The password for this archive added.");
}

// ---- UNZIP and EXTRACT ---------------------------------------------------------------

void RunUnzipWord(const LWordOptions& given, int) {
    // Opens, joins if split, and extracts each archive in turn. A failure ends that archive's turn
    // and the next one is still tried.
    LExtractOptions options;
    options.overwriteMode = given.Has("-o") ? kExtractOverwriteAll : kExtractOverwriteNever;
    const bool folderPerArchive = given.Has("-m");
    const LStringList& archives = given.Values("-a");
    const LStringList& passwords = given.Values("-p");
    const LStringList& targets = given.Values("-d");

    LShortString target;
    for (std::uint64_t i = 0; i < archives.count && !LUnattendedWork::Interrupted(); ++i) {
        const char* path = archives[i];
        // `target` keeps its value when the list runs out: with archives a, b, c and targets x, y,
        // the third goes to y. Passwords are not carried on like this; past the end of "-p" an
        // empty one is used.
        if (i < targets.count) target.Set(targets[i]);
        const char* password = i < passwords.count ? passwords[i] : "";
        LTakeToldErrors();  // what an earlier archive told is not this one's
        std::string reason, damage;
        std::unique_ptr<LArchiveBase> archive;
        // With an empty target the archive stays null and takes the same failure path as one that
        // could not be opened.
        if (!target.IsEmpty()) archive = LOpenArchiveForExtraction(path, password, reason, damage);
        if (!archive) {
            LConsolePrintf("Failed to extract %s.", path);
            Failed();
            continue;
        }
        // A copy, so that the folder added for "-m" belongs to this archive alone and does not
        // pile up in `target`: a.zip and b.zip with target x go to x/a and x/b, given those
        // titles.
        LShortString destination = target;
        if (folderPerArchive) PathJoin(destination, target.c_str(), archive->title.c_str());
        LMadeFolder made;
        if (!made.Make(destination.c_str())) {
            std::fprintf(stderr, "%s cannot be made: %s\n", destination.c_str(), std::strerror(errno));
            LConsolePrintf("Failed to extract %s.", path);
            Failed();
            continue;
        }

        // A split zip is joined into one file before the extraction. This is skipped when the
        // contents could not be read, and the archive then goes to ExtractAll as it is.
        if (damage.empty() && HasExtension(path, ".zip") && archive->multiVolume) {
            // The object behind a ".zip" name need not be an LZipArchive, since reading may have
            // replaced it with the other engine's. The cast then gives null and the joining counts
            // as failed.
            auto* zip = dynamic_cast<LZipArchive*>(archive.get());
            LShortString combined, error;
            const LTaskResult joined =
                zip == nullptr ? LTaskResult::Failed
                               : LRunProgressTask(nullptr, "Combining Multipart Archive", 0, [&](LWaitable& progress) {
                                     return zip->CombineSplitParts(&progress, archive->path.c_str(), combined, error,
                                                                   false)
                                                ? LTaskResult::Done
                                                : LTaskResult::Failed;
                                 });
            if (joined != LTaskResult::Done) {
                LConsolePrintf("%s", error.c_str());
                made.RemoveWhenMade();
                Failed();
                continue;
            }
            // ExtractAll is handed the archive's own path below, so the object must point at the
            // joined file by then.
            archive->SetArchivePath(combined.c_str());
        }

        // An archive whose contents could not be read is extracted all the
        // same: the entries before the damage come out whole, as the tar
        // tools write them, and the damage is named.
        const LArchiveResult result = archive->ExtractAll(archive->path.c_str(), destination.c_str(), options);
        // Both conditions are needed: an extraction that ends as Done is still a failure for the
        // word when reading the contents had reported damage.
        if (result == LArchiveResult::Done && damage.empty()) {
            LConsolePrintf("Extracted %s.", path);
            continue;
        }
        // A cancelled run takes its new folder away again. A failed one keeps the folder as soon
        // as it holds a file, so that entries written before the damage stay with the user.
        if (result == LArchiveResult::Cancelled || LUnattendedWork::Interrupted()) {
            made.RemoveWhenMade();
        } else {
            made.RemoveWhenMadeAndHoldsNoFile();
        }
        // The damage first, then what else stopped the extraction.
        if (!damage.empty()) std::fprintf(stderr, "%s\n", damage.c_str());
        // The archive's own words are left out when they are the same as the damage just printed,
        // so one fault is not told twice.
        if (result != LArchiveResult::Done && damage != archive->errorText.c_str()) LTellArchiveReason(*archive);
        LConsolePrintf("Failed to extract %s.", path);
        Failed();
    }
}

// ---- CONVERT and MERGE ---------------------------------------------------------------

void RunConvertWord(const LWordOptions& options, int) {
    // Targets and passwords are taken strictly by index here, without carrying the last one on:
    // with two 7z archives and one "-d", the second fails for want of a folder. A skipped zip
    // still uses up its place in the lists.
    const bool replace = options.Has("-o");
    const LStringList& archives = options.Values("-a");
    const LStringList& targets = options.Values("-d");
    const LStringList& passwords = options.Values("-p");
    for (std::uint64_t i = 0; i < archives.count && !LUnattendedWork::Interrupted(); ++i) {
        const char* path = archives[i];
        // A zip is left alone; an archive named ".zip" whose bytes show
        // another kind (a 7z archive) is converted as what it is.
        if (HasExtension(path, ".zip")) {
            // A ".zip" whose kind cannot be told is treated like a real zip: it is passed over
            // without a message and without a failed status.
            const LArchiveContent content = LDetectArchiveContent(path);
            if (content == LArchiveContent::Zip || content == LArchiveContent::Unknown) continue;
        }
        const char* password = i < passwords.count ? passwords[i] : "";
        std::string reason;
        std::unique_ptr<LArchiveBase> archive = LOpenArchiveForWork(path, password, reason);
        if (!archive) {
            LConsolePrintf("Failed to extract %s", path);
            Failed();
            continue;
        }
        const char* folder = i < targets.count ? targets[i] : "";
        LShortString title, target;
        PathGetFileNameNoExt(title, path);
        // The new name is the archive's title with ".zip" in the target folder: "/in/a.7z" and
        // "/out" give "/out/a.zip". A path that cannot be joined ends here as well.
        if (folder[0] == 0 || !PathJoin(target, folder, title.c_str(), ".zip")) {
            LConsolePrintf("Failed to convert %s: no target folder (-d).", path);
            Failed();
            continue;
        }
        if (LFileExists(target.c_str()) && !replace) {
            // Without "-o" a target that exists is the user's: it stays.
            LConsolePrintf("Failed to convert %s: %s already exists (-o replaces it).", path, target.c_str());
            Failed();
            continue;
        }
        // The target folder is made as an extraction's is, and goes again
        // when the conversion fails.
        LMadeFolder made;
        if (!made.Make(folder)) {
            LConsolePrintf("Failed to convert %s: %s cannot be made: %s.", path, folder, std::strerror(errno));
            Failed();
            continue;
        }

        // The conversion extracts into a private folder of its own (nothing
        // of an earlier run reaches the new archive) and the new zip takes the
        // target's name only when it is complete. An encrypted source gives
        // an archive encrypted with the same password.
        const char* carried = archive->hasPassword && password[0] != 0 ? password : nullptr;
        LShortString converted, error;
        const LTaskResult done = LRunProgressTask(nullptr, "Converting ...", 0, [&](LWaitable& progress) {
            return LConvertArchiveFile(progress, *archive, target.c_str(), carried, converted, error);
        });
        // Done alone is not enough: the file the conversion reports must also be the target asked
        // for, because the success line names the target.
        if (done != LTaskResult::Done || std::strcmp(converted.c_str(), target.c_str()) != 0) {
            if (!error.IsEmpty()) std::fprintf(stderr, "%s\n", error.c_str());
            made.RemoveWhenMade();
            LConsolePrintf("Failed to convert %s.", path);
            Failed();
            continue;
        }
        LConsolePrintf("Converted %s to %s.", path, target.c_str());
    }
}

// ---- ENCRYPT and DECRYPT -------------------------------------------------------------

// The second name, DECRYPT, takes the password off.
void RunEncryptWord(const LWordOptions& options, int nameIndex) {
    // The index is the name's place in the word's table row, so reordering the two names there
    // would swap encrypting and decrypting.
    const bool decrypt = nameIndex == 1;
    const LStringList& archives = options.Values("-a");
    const LStringList& passwords = options.Values("-p");
    LShortString password;
    for (std::uint64_t i = 0; i < archives.count && !LUnattendedWork::Interrupted(); ++i) {
        const char* path = archives[i];
        // The last password stays in force for the archives after it: with a, b, c and passwords
        // p, q, archive c gets q.
        if (i < passwords.count) password.Set(passwords[i]);
        LTakeToldErrors();  // what an earlier archive told is not this one's
        std::string reason;
        std::unique_ptr<LArchiveBase> archive;
        // For encrypting, the archive is opened with an empty password, so one whose contents
        // cannot be read without a password fails here. Decrypting opens it with the password it
        // is about to remove. An empty password skips the open altogether.
        if (!password.IsEmpty()) archive = LOpenArchiveForWork(path, decrypt ? password.c_str() : "", reason);
        if (archive && !decrypt && RunPasswordTask(*archive, "Encrypt", password.c_str(), false)) {
            LConsolePrintf("Password added for %s.", path);
            continue;
        }
        if (archive && decrypt) {
            archive->password = password;
            archive->hasPassword = true;
            if (RunPasswordTask(*archive, "Decrypt", password.c_str(), true)) {
                LConsolePrintf("Password removed from %s.", path);
                continue;
            }
        }
        // Each success has left this turn through continue, so what arrives here has failed.
        // Without an archive object there is no error text to tell.
        if (archive) LTellArchiveReason(*archive);
        LConsolePrintf(decrypt ? "Failed to remove the password from %s." : "Failed to add a password to %s.", path);
        Failed();
    }
}

// ---- SPLIT ---------------------------------------------------------------------------

void RunSplitWord(const LWordOptions& options, int) {
    const bool replace = options.Has("-o");
    const LStringList& archives = options.Values("-a");
    const LStringList& outputs = options.Values("-s");
    const LStringList& sizes = options.Values("-z");
    // The shortest list sets the number of turns: three archives with three outputs and two sizes
    // give two splits.
    for (std::uint64_t i = 0; i < archives.count && i < outputs.count && i < sizes.count &&
                            !LUnattendedWork::Interrupted();
         ++i) {
        const char* path = archives[i];
        LRemoveStaleSiblings(outputs[i]);
        const long long partSize = std::strtoll(sizes[i], nullptr, 10);
        // strtoll reads leading digits and gives 0 when there are none, so "abc" becomes 0 and
        // "10MB" becomes 10, and both are refused. Negative numbers stop here too, before the
        // casts to an unsigned size below could make them huge.
        if (partSize < 65536) {
            LConsolePrintf("The splitsize must be greater than 64KB (65536 bytes)");
            Failed();
            return;
        }
        // A part as large as the archive is refused as well: 100000 bytes cannot be split into
        // parts of 100000. Like the other checks on the options, this ends the word; archives
        // split in earlier turns stay split.
        if (!LFileExists(path) || static_cast<std::uint64_t>(partSize) >= FileSize(path)) {
            LConsolePrintf("Invalid split file size. Must be less than the archive size.");
            Failed();
            return;
        }
        LShortString output(outputs[i]), folder, name;
        PathGetFolder(folder, output.c_str());
        PathGetFileName(name, output.c_str());
        if (folder.IsEmpty() || !LFolderExists(folder.c_str())) {
            LConsolePrintf("Invalid save location. The output drive and/or folder does not exist.");
            Failed();
            return;
        }
        if (!IsValidOutputName(name.c_str())) {
            LConsolePrintf("Invalid file name. Cannot be empty or contain invalid characters (\\/:*?\"<>|).");
            Failed();
            return;
        }
        // The extension is completed before the test for an existing file, so "/out/a" is looked
        // up as "/out/a.zip", the name it will be written under.
        if (!HasExtension(output.c_str(), ".zip")) {
            LShortString withExtension;
            withExtension.Format("%s.zip", output.c_str());
            output = withExtension;
        }
        if (LFileExists(output.c_str()) && !replace) {
            // Without "-o" an output that exists is the user's: it stays.
            LConsolePrintf("The output file already exists");
            Failed();
            // Passes over this archive alone, whereas the checks above end the word.
            continue;
        }
        LSplitZipRecord record;
        record.sourcePath.Set(path);
        record.targetPath = output;
        // Taken from the completed output path, because `name` was read before ".zip" may have
        // been added.
        PathGetFileName(record.targetFileName, output.c_str());
        record.splitSize = static_cast<std::uint64_t>(partSize);
        // Without "-o" no file of the new set that exists is touched; with
        // it the set on disk becomes exactly the new one.
        record.replace = replace;
        if (RunSplitZipTask(nullptr, record) != LTaskResult::Done) {
            LConsolePrintf("Split Process Error: %s", record.errorText.c_str());
            Failed();
            return;
        }
        LConsolePrintf("Split %s into %s.", path, output.c_str());
    }
}

// ---- EMAIL ---------------------------------------------------------------------------

// The messages of one attachment: one, or for a split zip one per part,
// each part attached once and named in the subject.
std::vector<std::pair<LEmailMessage, std::string>> MessagesFor(const LEmailMessage& base, const char* path) {
    // Each pair holds a message and the status line shown while it is sent. Files that are not
    // zips have no parts collected, and they share the single-message path with zips of fewer than
    // two parts.
    std::vector<std::pair<LEmailMessage, std::string>> messages;
    std::vector<std::string> parts;
    if (HasExtension(path, ".zip")) parts = LZipCollectVolumePaths(path);
    if (parts.size() < 2) {
        LEmailMessage message = base;
        message.attachments = {path};
        messages.emplace_back(std::move(message), "Sending Email ...");
        return messages;
    }
    const unsigned long count = static_cast<unsigned long>(parts.size());
    // k counts from 1 for the reader, hence parts[k - 1]. With three parts and the subject
    // "Report", the second message is "Report (Part 2 of 3)". The body stays in the first message
    // and is cleared in the later ones.
    for (unsigned long k = 1; k <= count; ++k) {
        LEmailMessage message = base;
        LString text;
        text.Format("%s (Part %lu of %lu)", base.subject.c_str(), k, count);
        message.subject = text.c_str();
        if (k > 1) message.body.clear();
        message.attachments = {parts[k - 1]};
        text.Format("Sending Email (%lu of %lu)...", k, count);
        messages.emplace_back(std::move(message), text.c_str());
    }
    return messages;
}

// Sends the attachments one after another, with recipient, subject and text taken by the same
// index. A missing or invalid recipient or an unset sender ends the word, while a failed check or
// send is noted and the next attachment is tried.
void RunEmailWord(const LWordOptions& options, int) {
    const LStringList& attachments = options.Values("-a");
    const LStringList& recipients = options.Values("-e");
    const LStringList& subjects = options.Values("-s");
    const LStringList& bodies = options.Values("-b");
    for (std::uint64_t i = 0; i < attachments.count && !LUnattendedWork::Interrupted(); ++i) {
        const char* path = attachments[i];
        const char* to = i < recipients.count ? recipients[i] : "";
        if (to[0] == 0) {
            LConsolePrintf("You must enter an email address");
            Failed();
            return;
        }
        if (!IsValidEmailAddressList(to)) {
            LConsolePrintf("Email address is invalid");
            Failed();
            return;
        }
        // A word reads the e-mail settings as they are; it writes none.
        char replyTo[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser(kEmailSettingsSection, "ReplyToEmail", "", replyTo);
        if (replyTo[0] == 0) {
            LConsolePrintf("%s was not sent: %s", path, kLEmailNoSenderText);
            Failed();
            return;
        }

        // The lock that keeps two sends of one file apart lives in the
        // program's runtime folder, never beside the user's file.
        LShortString runtime, fileName, lockName;
        LLockFile lock;
        // The lock is named after the file name without its folder, so two files of the same name
        // in different folders share one lock.
        PathGetFileName(fileName, path);
        if (LGetRuntimeFolder(runtime) && PathJoin(lockName, runtime.c_str(), fileName.c_str())) {
            lock.Acquire(lockName.c_str());
        }

        LEmailMessage base;
        base.to = to;
        base.from = replyTo;
        base.subject = i < subjects.count ? subjects[i] : "";
        base.body = i < bodies.count ? bodies[i] : "";
        const auto messages = MessagesFor(base, path);
        bool sent = true;
        // Every message is checked before the first one is sent, so a part that fails the check
        // does not leave the recipient with half a set.
        for (const auto& [message, status] : messages) {
            LHeadlessProgress check;
            // The test for an empty list also guards front(), which must not be called without an
            // entry.
            if (!LCheckEmailMessage(check, message) && !check.Errors().empty()) {
                std::fprintf(stderr, "%s\n", check.Errors().front().c_str());
                sent = false;
                break;
            }
        }
        if (sent) {
            sent = LRunProgressTask(nullptr, "Sending Email", 0, [&](LWaitable& progress) {
                       // The first message that does not end as Done stops the rest and its result
                       // becomes the task's. Parts sent before it have already gone out.
                       for (const auto& [message, status] : messages) {
                           progress.SetStatusText(status.c_str(), 0);
                           const LTaskResult result = SendEmail(progress, message);
                           if (result != LTaskResult::Done) return result;
                       }
                       return LTaskResult::Done;
                   }) == LTaskResult::Done;
        }
        lock.Release();
        if (!sent) {
            LConsolePrintf("Sending email failed");
            Failed();
        }
    }
}

// ---- The table -----------------------------------------------------------------------

using K = LWordOptionKind;
// These name the third and fourth fields of the option rows below; a plain false there means "not
// a path" or "not required".
constexpr bool kPath = true;
constexpr bool kRequired = true;

// The parser is given just the rows of the word that was called, so an option a runner asks for
// has to be listed in its own table, with the kind that fits how it is read.
constexpr LWordOption kZipOptions[] = {
    {"-a", K::Value, kPath, kRequired, "archive"},
    {"-f", K::Values, kPath, false, "files and folders"},
    {"-p", K::Value, false, false, "password"},
    {"-o", K::Flag, false, false, "replace"},
    {"-c", K::Level, false, false, "compression"},
};
constexpr LWordOption kUnzipOptions[] = {
    {"-a", K::Values, kPath, kRequired, "archives"},
    {"-d", K::Values, kPath, kRequired, "target folders (the last one serves the rest)"},
    {"-p", K::Values, false, false, "passwords"},
    {"-o", K::Flag, false, false, "overwrite"},
    {"-m", K::Flag, false, false, "a folder per archive"},
};
constexpr LWordOption kConvertOptions[] = {
    {"-a", K::Values, kPath, kRequired, "archives (a \".zip\" is left alone)"},
    {"-d", K::Values, kPath, kRequired, "target folders"},
    {"-p", K::Values, false, false, "passwords"},
    {"-o", K::Flag, false, false, "replace"},
};
constexpr LWordOption kEncryptOptions[] = {
    {"-a", K::Values, kPath, kRequired, "archives"},
    {"-p", K::Values, false, kRequired, "passwords (the last one serves the rest)"},
};
constexpr LWordOption kSplitOptions[] = {
    {"-a", K::Values, kPath, kRequired, "archives"},
    {"-s", K::Values, kPath, kRequired, "outputs"},
    {"-z", K::Values, false, kRequired, "part sizes in bytes"},
    {"-o", K::Flag, false, false, "replace"},
};
// "-e" is not marked as required; RunEmailWord looks for a recipient at each attachment instead,
// which also catches a list that is too short.
constexpr LWordOption kEmailOptions[] = {
    {"-a", K::Values, kPath, kRequired, "attachments"},
    {"-e", K::Values, false, false, "recipients"},
    {"-s", K::Values, false, false, "subjects"},
    {"-b", K::Values, false, false, "texts (one each per attachment)"},
};

// A name's place in its row is the index passed to the runner. RunEncryptWord depends on it; the
// runners for EXTRACT and MERGE ignore it, so those act as plain second names.
constexpr LCommandWord kWords[] = {
    {{"ZIP", nullptr}, kZipOptions, RunZipWord},
    {{"UNZIP", "EXTRACT"}, kUnzipOptions, RunUnzipWord},
    {{"CONVERT", "MERGE"}, kConvertOptions, RunConvertWord},
    {{"ENCRYPT", "DECRYPT"}, kEncryptOptions, RunEncryptWord},
    {{"SPLIT", nullptr}, kSplitOptions, RunSplitWord},
    {{"EMAIL", nullptr}, kEmailOptions, RunEmailWord},
};

}  // namespace

// The table has static storage, so the span stays valid for as long as the program runs.
std::span<const LCommandWord> LCommandWordTable() { return kWords; }

// The answer says whether the arguments were a command word, not whether it succeeded: it is true
// after a usage error or a failed run as well. The outcome travels through LNoteCommandWordStatus.
bool LRunCommandWord(char** argv, int argc) {
    int nameIndex = 0;
    // The count and the pointer are tested first, so argv[1] is not read when there is no word.
    const LCommandWord* word = argc >= 2 && argv != nullptr ? LFindCommandWord(argv[1], &nameIndex) : nullptr;
    if (word == nullptr) return false;
    // Must live until the end of the function: the runner's checks for an interruption and the
    // telling of it afterwards both fall within its lifetime.
    LUnattendedWork unattended;
    const LWordOptions options = LParseWordOptions(argv, argc, word->options);
    const std::string missing = LMissingWordOptions(*word, nameIndex, options);
    if (!missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        LNoteCommandWordStatus(LCommandWordStatus::Usage);
        return true;
    }
    word->run(options, nameIndex);
    // Comes after the runner, so that an interruption is told once the runner has cleaned up and
    // printed its own lines.
    LUnattendedWork::TellInterruption();
    return true;
}
