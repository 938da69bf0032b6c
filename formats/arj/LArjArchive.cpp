/*
 * Handles arj archives by running an external arj tool and interpreting its output. An operation
 * fills an LArjRunSpec, RunTool runs it and turns its end into a RunOutcome, and failures of a run
 * are explained in errorText. Listings are parsed into entries, which feed the item list, the
 * encryption check and the properties text. Extraction goes through a staging folder before the
 * destination is touched, and password changes are prepared in an LArjWorkArea that replaces the
 * archive only at Commit. The constructor looks for the tool, and most operations give up at once
 * while ready is false.
 */
#include "formats/arj/LArjArchive.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "archive/LExtractBaseFolder.h"
#include "archive/LExtractOverwrite.h"
#include "archive/LExtractProblems.h"
#include "archive/LOverwriteQuestion.h"
#include "archive/LStagedExtraction.h"
#include "archive/LTempStorage.h"
#include "formats/arj/LArjHeaders.h"
#include "formats/arj/LArjWorkArea.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/time/LDateTime.h"

namespace {

// Must stay above zero: ExtractWork moves forward by this many names at a time and would loop for
// ever otherwise.
constexpr std::size_t kExtractGroup = 200;  // names per extraction run
constexpr const char* kWrongPasswordText = "The password entered is not valid for this archive.";
constexpr const char* kPasswordNeededText = "The archive is encrypted: a password is needed to extract it.";

// Splits the entry's full name into the item's folder and name; FullName joins them again. Returns
// false when one of the two cannot be stored, and the item may then be half filled, so the caller
// has to discard it.
bool FillItem(LArchiveItem& item, const LArjEntry& entry) {
    std::string path = entry.name;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // "docs/a/b.txt" gives folder "docs/a" and name "b.txt"; "b.txt" alone gives an empty folder.
    // Trailing slashes are gone by now, otherwise "docs/" would end up with an empty name.
    const std::size_t slash = path.rfind('/');
    const std::string_view all(path);
    if (!item.folder.Set(slash == std::string::npos ? std::string_view() : all.substr(0, slash)) ||
        !item.name.Set(slash == std::string::npos ? all : all.substr(slash + 1))) {
        return false;
    }
    item.time = entry.modified;
    item.size = entry.size;
    item.packedSize = entry.packedSize;
    item.isFolder = entry.isFolder;
    return true;
}

}  // namespace

// Folder items come out without a trailing slash, which the comparisons in LArjNamesToExtractAll
// count on.
std::string LArjArchive::FullName(const LArchiveItem& item) {
    if (item.folder.IsEmpty()) return item.name.c_str();
    return std::string(item.folder.c_str()) + "/" + item.name.c_str();
}

// A missing tool does not stop construction: ready stays false and errorText holds the reason for
// the caller to show.
LArjArchive::LArjArchive() {
    editable = true;
    LString message;
    ready = LEnsureComponent("arj", toolPath, nullptr, &message);
    if (!ready) errorText.Set(message.c_str());
}

LArjArchive::~LArjArchive() { LFreeItemList(convertItems); }

bool LArjArchive::SetArchivePath(const char* newPath) {
    if (!LArchiveBase::SetArchivePath(newPath)) return false;
    workingFolderReady = !workingFolder.IsEmpty() && LFolderExists(workingFolder.c_str());
    return true;
}

// ---- Running the tool ----

void LArjArchive::SetToolFailure(const LArjCommandLine& tool, const char* doing) {
    // The causes are tried from the most telling to the least: no start, a password problem, the
    // tool's own failure line, its exit code, and last an end without an exit code. The password
    // checks come before the failure line so that the user reads a plain sentence instead of the
    // tool's wording.
    const LToolResult& result = tool.Result();
    if (result.end == LToolEnd::FailedToStart) {
        errorText.Format("The arj tool (%s) could not be started.", toolPath.c_str());
        return;
    }
    const std::string line = LArjFailureLine(result.output);
    if (LArjShowsWrongPassword(result.output)) {
        errorText = kWrongPasswordText;
    } else if (LArjShowsPasswordNeeded(result.output)) {
        errorText = kPasswordNeededText;
    } else if (!line.empty()) {
        errorText.Format("%s failed. The arj tool reported: %s", doing, line.c_str());
    } else if (result.end == LToolEnd::Exited) {
        errorText.Format("%s failed. The arj tool ended with exit code %d.", doing, result.exitCode);
    } else {
        errorText.Format("%s failed. The arj tool was ended before it finished.", doing);
    }
}

// The spec is taken by value because the tool path and perhaps a working folder are filled in
// here; ExtractWork can therefore pass the same spec again for its next group. With keep the
// caller's own command line object is used, so the output can still be read after the return.
LArjArchive::RunOutcome LArjArchive::RunTool(LWaitable& progress, LArjRunSpec spec, bool cancellable,
                                             LArjCommandLine* keep) {
    LArjCommandLine own;
    LArjCommandLine& tool = keep != nullptr ? *keep : own;
    spec.toolPath = toolPath.c_str();
    // Declared at function level because the folder has to last until Wait has returned, not just
    // until the tool has started.
    LArjScratchFolder scratch;
    if (spec.workingFolder.empty()) {
        // An empty folder of its own: nothing there can be taken for a base
        // folder or be hit by the tool's fixed temporary name.
        if (!scratch.Make(temporaryFolder.c_str())) {
            errorText = "The arj tool cannot run: no private folder could be made.";
            return RunOutcome::Failed;
        }
        spec.workingFolder = scratch.Path();
    }
    if (!tool.Run(spec)) {
        // Run returns false for two reasons, told apart by the result: the program did not start,
        // or the password could not be handed over.
        if (tool.Result().end == LToolEnd::FailedToStart) {
            SetToolFailure(tool, "");
        } else {
            errorText = "The arj tool cannot take this password (it holds a line break).";
        }
        return RunOutcome::Failed;
    }
    tool.Wait(progress, cancellable);
    // Asked before Succeeded, so that a run the user stopped is not reported as a failure with an
    // error text.
    if (tool.WasCancelled()) return RunOutcome::Cancelled;
    if (!tool.Succeeded()) {
        // Indexed by spec.code, so the order must follow the values of the kArj constants. Codes
        // outside 1 to 7 get the general wording instead.
        static const char* const kDoing[] = {"",         "Listing", "Adding",     "Updating",
                                             "Deleting", "Testing", "Extracting", "Encrypting"};
        SetToolFailure(tool, spec.code >= 1 && spec.code <= 7 ? kDoing[spec.code] : "The operation");
        return RunOutcome::Failed;
    }
    return RunOutcome::Done;
}

LArchiveResult LArjArchive::ResultOf(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Done: return LArchiveResult::Done;
        case RunOutcome::Cancelled: return LArchiveResult::Cancelled;
        case RunOutcome::Failed: break;
    }
    return LArchiveResult::Failed;
}

// With copyArchive the work area starts from a copy that the tool then changes, as in AddPassword.
// Without it the new archive is built from nothing at area.Copy(), as in RemovePassword.
bool LArjArchive::BeginChange(LArjWorkArea& area, bool copyArchive) {
    std::string text;
    if (area.Begin(path.c_str(), temporaryFolder.c_str(), copyArchive, text)) return true;
    errorText.Set(text.c_str());
    return false;
}

bool LArjArchive::Commit(LArjWorkArea& area) {
    std::string text;
    if (!area.Commit(text)) {
        errorText.Set(text.c_str());
        return false;
    }
    // The file at the path is a new one after the commit, so the time remembered for the old one
    // no longer applies.
    RefreshModificationTime();
    return true;
}

// ---- Reading ----

LArjArchive::RunOutcome LArjArchive::List(LWaitable& progress, const char* archivePath, bool cancellable,
                                          std::vector<LArjEntry>& entries) {
    LArjRunSpec spec;
    spec.code = kArjList;
    spec.archive = archivePath;
    // Kept outside RunTool because its output is parsed after the run.
    LArjCommandLine tool;
    const RunOutcome outcome = RunTool(progress, spec, cancellable, &tool);
    if (outcome != RunOutcome::Done) return outcome;
    std::size_t unreadable = 0;
    if (!LArjParseListing(tool.GetOutput(), entries, &unreadable)) {
        errorText = "The arj tool's listing could not be read.";
        return RunOutcome::Failed;
    }
    // This is a note, not a failure: the outcome is still Done. Callers must go by the outcome and
    // not by whether errorText is empty.
    if (unreadable > 0) errorText = "Some entries of the listing could not be read and are not shown.";
    return RunOutcome::Done;
}

LArchiveResult LArjArchive::ReadContents(const char* archivePath, void* ownerView) {
    // The tool runs in a folder of its own: a relative path is made absolute here.
    LShortString absolute;
    // A null path, or one that cannot be made absolute, falls back to the path set on this object.
    archivePath = archivePath == nullptr || !PathMakeAbsolute(absolute, archivePath) ? path.c_str() : absolute.c_str();
    errorText = "";
    // Cleared before the ready check, so a failed read leaves an empty list and never the items of
    // an earlier one.
    LArchiveItemList::Clear(items);
    if (!ready) return LArchiveResult::Failed;
    bool encrypted = false;
    const LTaskResult code = LRunProgressTask(ownerView, "Reading Contents ...", 0, [&](LWaitable& progress) {
        LPreventSleepScope awake(ownerView);
        char shortened[kLShortStringSize];
        LShortenWithEllipsis(shortened, sizeof shortened, archivePath, 50);
        progress.SetStatusText(shortened, 0);
        progress.SetIndeterminate();
        std::vector<LArjEntry> entries;
        const RunOutcome outcome = List(progress, archivePath, true, entries);
        if (outcome != RunOutcome::Done) {
            return outcome == RunOutcome::Cancelled ? LTaskResult::Cancelled : LTaskResult::Failed;
        }
        LArchiveItemCollector collector;
        for (const LArjEntry& entry : entries) {
            // One encrypted entry is enough to mark the whole archive.
            encrypted = encrypted || entry.encrypted;
            auto* item = new LArchiveItem();
            // The collector takes the item only when it is completely filled; a refused item still
            // belongs to this loop and is deleted here.
            if (FillItem(*item, entry)) {
                collector.Add(item);
            } else {
                delete item;
                errorText = "Some items have names too long to be shown and were left out.";
            }
        }
        collector.Finish(items);
        return LTaskResult::Done;
    });
    if (code == LTaskResult::Done) {
        isEmpty = items == nullptr;
        constructionFlag = false;
        // Only ever raised here: a listing without encrypted entries does not take back a password
        // mark set earlier.
        hasPassword = hasPassword || encrypted;
        RefreshModificationTime();
        return LArchiveResult::Done;
    }
    LArchiveItemList::Clear(items);
    return code == LTaskResult::Cancelled ? LArchiveResult::Cancelled : LArchiveResult::Failed;
}

// Returns false for a listing that failed as well as for an archive without encrypted entries, so
// false alone does not prove that the archive is open. A true result also sets hasPassword, while
// a false one leaves it as it was.
bool LArjArchive::IsPasswordProtected(const char* archivePath) {
    LWaitHandler nobody;
    std::vector<LArjEntry> entries;
    LShortString absolute;
    if (archivePath == nullptr || !PathMakeAbsolute(absolute, archivePath)) absolute = path;
    if (List(nobody, absolute.c_str(), false, entries) != RunOutcome::Done) {
        return false;
    }
    const bool encrypted =
        std::any_of(entries.begin(), entries.end(), [](const LArjEntry& entry) { return entry.encrypted; });
    if (encrypted) hasPassword = true;
    return encrypted;
}

// Looks for a file with exactly this name first. Anything else is described as a folder, so a path
// that matches nothing still returns true, with all counts at zero.
bool LArjArchive::GetItemPropertiesText(const char* itemPath, LString& text) {
    if (itemPath == nullptr || !ready) return false;
    LWaitHandler nobody;
    std::vector<LArjEntry> entries;
    if (List(nobody, path.c_str(), false, entries) != RunOutcome::Done) return false;
    const std::string asked = itemPath;
    for (const LArjEntry& entry : entries) {
        if (entry.isFolder || entry.name != asked) continue;
        std::map<std::string, std::uint32_t> crcs;
        // The checksums are read from the archive file itself and matched by full name. An entry
        // that is not found there leaves crcText empty.
        LArjReadEntryCrcs(path.c_str(), crcs);
        const auto crc = crcs.find(entry.name);
        LShortString name, relative;
        PathGetFileName(name, entry.name.c_str());
        PathGetFolder(relative, entry.name.c_str());
        char modified[64] = {};
        LDateTime(entry.modified).FormatDateTime(modified, sizeof modified);
        LShortString crcText;
        if (crc != crcs.end()) crcText.Format("%08X", crc->second);
        text.Format(
            "File Name:  %s\r\nRelative Path:  %s\r\n\nUncompressed Size:  %llu Bytes\r\nCompressed Size:  "
            "%llu Bytes\r\nModified Time:  %s\r\n\nCRC:  0x%s\r\nEncrypted:  %s\r\nHost OS:  %s\r\n",
            name.c_str(), relative.c_str(), static_cast<unsigned long long>(entry.size),
            static_cast<unsigned long long>(entry.packedSize), modified, crcText.c_str(), entry.encrypted ? "+" : "-",
            "");
        return true;
    }
    // A folder: what lies below it.
    std::string folder = asked;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // The slash keeps folders with a similar start apart. For "docs", the files "docs/a.txt" of 10
    // bytes and "docs/sub/b.txt" of 20 bytes count as 2 files and 30 bytes, while "docs2/c.txt" is
    // passed over.
    const std::string prefix = folder + "/";
    unsigned long files = 0, folders = 0;
    unsigned long long size = 0;
    for (const LArjEntry& entry : entries) {
        if (entry.name.compare(0, prefix.size(), prefix) != 0) continue;
        if (entry.isFolder) {
            ++folders;
        } else {
            ++files;
            size += entry.size;
        }
    }
    text.Format("Folder:  %s\r\n\nSub Files:  %lu\r\nSub Folders:  %lu\r\n\nFolder Size:  %llu Bytes\r\n",
                folder.c_str(), files, folders, size);
    return true;
}

// ---- Extracting ----

LTaskResult LArjArchive::ExtractWork(LWaitable& progress, const char* archivePath, const char* destination,
                                     const std::vector<std::string>* names, const LExtractOptions& options) {
    // Works in three steps: sort out the names, let the tool extract into a staging folder, then
    // move the result to the destination. A null names pointer stands for the whole archive.
    LPreventSleepScope awake(owner);
    progress.SetStatusText("Extracting...", 0);
    progress.SetIndeterminate();
    progress.SetStatusText("", 1);

    // Named entries of a base folder land relative to it; the others are
    // left out.
    const LExtractBaseFolder base(names != nullptr ? options.baseFolder.c_str() : nullptr);
    if (!base.IsUsable()) {
        errorText.Set(base.Refusal().c_str());
        return LTaskResult::Failed;
    }

    // Names the tool is never given: those that climb out or name a drive.
    LOverwriteQuestion question(options.overwriteMode, LExtractOverwriteTexts(), owner);
    LExtractProblems problems;
    std::vector<std::string> wanted;
    for (std::size_t i = 0; names != nullptr && i < names->size(); ++i) {
        std::string name = (*names)[i];
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        // Names outside the base folder are skipped silently; they do not count as problems.
        if (name.empty() || !base.Covers(name)) continue;
        LShortString normalized;
        // Only the verdict is used. The tool gets the name as listed, since it has to find the
        // entry by it.
        const LEntryNameVerdict verdict = LNormalizeEntryName(name.c_str(), normalized);
        if (verdict == LEntryNameVerdict::Ok) {
            wanted.push_back(name);
            continue;
        }
        LExtractAnswer answer = LExtractAnswer::Refused;
        if (verdict == LEntryNameVerdict::ParentReference) {
            // The answer decides only what is reported: Cancel ends the extraction, Refused adds a
            // problem, and other answers pass without a message. In no case does the name join the
            // wanted ones.
            answer = AskExtractOverwrite(question, owner, destination, name.c_str(), nullptr, 0);
        }
        if (answer == LExtractAnswer::Cancel) return LTaskResult::Cancelled;
        if (answer == LExtractAnswer::Refused) {
            LString text;
            LDescribeEntryRefusal(text, name.c_str(), verdict);
            problems.Add(text.c_str());
        }
    }

    // When every name was sorted out the tool must not run at all, because a run without names
    // extracts the whole archive.
    if (names == nullptr || !wanted.empty()) {
        LStagedExtraction staged;
        std::string text;
        if (!staged.Prepare(destination, title.IsEmpty() ? "arj" : title.c_str(), text)) {
            errorText.Set(text.c_str());
            return LTaskResult::Failed;
        }
        LArjRunSpec spec;
        spec.code = kArjExtract;
        spec.archive = archivePath;
        spec.target = staged.StagingFolder();
        spec.password = Password();
        std::size_t next = 0;
        do {
            // With 450 wanted names the runs take 0 to 199, 200 to 399 and 400 to 449. For a null
            // names pointer end is 0, and the do loop makes exactly one run with an empty name
            // list.
            const std::size_t end = names == nullptr ? 0 : std::min(wanted.size(), next + kExtractGroup);
            spec.names.assign(wanted.begin() + static_cast<std::ptrdiff_t>(next),
                              wanted.begin() + static_cast<std::ptrdiff_t>(end));
            next = end;
            switch (RunTool(progress, spec, true)) {
                case RunOutcome::Done: break;
                // The files of earlier groups are still in the staging folder at this point, so
                // stopping in a later group leaves the destination untouched too.
                case RunOutcome::Cancelled: return LTaskResult::Cancelled;
                case RunOutcome::Failed: return LTaskResult::Failed;  // nothing was placed
            }
        } while (next < wanted.size());
        // Comes after the last group, so overwrite questions are asked only once the tool has
        // delivered everything. What cannot be placed is added to problems.
        if (staged.MoveIn(progress, question, owner, problems, &base) != 0) return LTaskResult::Cancelled;
    }
    // Failed here does not mean that nothing was extracted: the entries without a problem are
    // already in the destination.
    if (problems.Any()) {
        errorText.Set(problems.Text().c_str());
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

LArchiveResult LArjArchive::ExtractFiles(const char* archivePath, const char* destinationFolder,
                                         const LStringList* names, const LExtractOptions& options) {
    errorText = "";
    if (!ready) return LArchiveResult::Failed;
    std::vector<std::string> wanted;
    for (std::uint64_t i = 0; names != nullptr && i < names->count; ++i) {
        // Null and empty names are dropped here, so the check below also catches a list that holds
        // nothing else.
        if ((*names)[i] != nullptr && *(*names)[i] != 0) wanted.emplace_back((*names)[i]);
    }
    // Nothing asked for counts as done. A null list ends here as well and does not extract
    // everything; ExtractAll is the call for that.
    if (wanted.empty()) return LArchiveResult::Done;
    // The tool runs in a folder of its own: relative paths are made absolute here.
    LShortString absolute;
    archivePath = archivePath == nullptr || !PathMakeAbsolute(absolute, archivePath) ? path.c_str() : absolute.c_str();
    LShortString destination;
    if (destinationFolder == nullptr || !PathMakeAbsolute(destination, destinationFolder)) destination.Set("");
    const LTaskResult code = LRunProgressTask(owner, "Extracting", 0, [&](LWaitable& progress) {
        return ExtractWork(progress, archivePath, destination.c_str(), &wanted, options);
    });
    return LArchiveResultFromTask(code);
}

LArchiveResult LArjArchive::ExtractAll(const char* archivePath, const char* destinationFolder,
                                       const LExtractOptions& options) {
    // The names come from the listing: a fresh object reads it first.
    if (items == nullptr) {
        const LArchiveResult listed = ReadContents(archivePath, owner);
        if (listed != LArchiveResult::Done) return listed;
    }
    LStringList names(1024);
    for (const std::string& name : LArjNamesToExtractAll(items)) names.Add(name.c_str());
    LExtractOptions fullNames = options;  // every entry keeps its full name
    fullNames.baseFolder.Set("");
    return ExtractFiles(archivePath, destinationFolder, &names, fullNames);
}

int LArjArchive::OpenItem(LArchiveItem* item, void*) { return OpenItemFromWorkingFolder(item); }

// Builds the shortest list that names the archive's contents: every file once, plus the top-most
// folders that have no file below them. With the file "a/x.txt" and the folders "a" and "c" the
// result is "a/x.txt" and "c".
std::vector<std::string> LArjNamesToExtractAll(const LArchiveItem* items) {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::set<std::string> seenFiles;
    // True only for something strictly below the folder: "a/x" is under "a", but "ab" and "a"
    // itself are not.
    auto under = [](const std::string& name, const std::string& folder) {
        return name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 && name[folder.size()] == '/';
    };
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        const std::string name = LArjArchive::FullName(*item);
        if (name.empty()) continue;
        if (!item->isFolder) {
            // The set only detects repeated names; the vector keeps the order of the listing.
            if (seenFiles.insert(name).second) files.push_back(name);
            continue;
        }
        // Only top-most folders are kept.
        if (std::any_of(folders.begin(), folders.end(),
                        [&](const std::string& folder) { return folder == name || under(name, folder); })) {
            continue;
        }
        // Covers a parent listed after its subfolders: if "a/b" was kept and "a" arrives, "a/b" is
        // removed. The opposite order is caught by the check above.
        folders.erase(std::remove_if(folders.begin(), folders.end(),
                                     [&](const std::string& folder) { return under(folder, name); }),
                      folders.end());
        folders.push_back(name);
    }
    // A folder is named itself only when no listed file lies below it.
    for (const std::string& folder : folders) {
        // Folders appended to files during this loop do not disturb later checks, because no kept
        // folder lies below another.
        if (std::none_of(files.begin(), files.end(), [&](const std::string& file) { return under(file, folder); })) {
            files.push_back(folder);
        }
    }
    return files;
}

// ---- Passwords ----

bool LArjArchive::CheckPasswordWork(LWaitable& progress, const char* candidate) {
    // Lets the tool test the whole archive with the candidate. Only a successful test stores the
    // password; on failure or cancellation password and hasPassword keep their values.
    if (candidate == nullptr) candidate = "";
    LShortString kept;
    // A candidate too long to be kept is refused before the tool runs. No errorText is set in that
    // case, which RemovePassword allows for.
    if (!ready || !kept.Set(candidate)) return false;
    LArjRunSpec spec;
    spec.code = kArjTest;
    spec.archive = path.c_str();
    spec.password = candidate;
    if (RunTool(progress, spec, true) != RunOutcome::Done) return false;
    password = kept;
    // An archive that passes the test with an empty candidate counts as having no password.
    hasPassword = !password.IsEmpty();
    return true;
}

bool LArjArchive::CheckPassword(const char* candidate) {
    LWaitHandler nobody;
    return CheckPasswordWork(nobody, candidate);
}

bool LArjArchive::CheckStoredPassword() {
    if (password.IsEmpty()) return false;
    // A copy, so that the candidate does not point into the member that a successful check
    // assigns.
    const LShortString stored = password;
    return CheckPassword(stored.c_str());
}

bool LArjArchive::TestPassword(const char* candidate, void* ownerView) {
    const LTaskResult code = LRunProgressTask(ownerView, "Testing password...", 0, [&](LWaitable& progress) {
        progress.SetIndeterminate();
        return CheckPasswordWork(progress, candidate) ? LTaskResult::Done : LTaskResult::Failed;
    });
    // A cancelled test also gives false, so the caller cannot tell it from a wrong password by
    // this result.
    return code == LTaskResult::Done;
}

// Encrypts a copy and commits it, so each return before Commit leaves the archive as it was. An
// empty new password is refused without an error text.
LArchiveResult LArjArchive::AddPassword(LWaitable* progress, const char* newPassword) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& waitable = progress != nullptr ? *progress : nobody;
    if (!ready || newPassword == nullptr || *newPassword == 0) return LArchiveResult::Failed;
    if (IsPasswordProtected(path.c_str())) {
        errorText = "The archive is protected by a password already.";
        return LArchiveResult::Failed;
    }
    LArjWorkArea area;
    if (!BeginChange(area, true)) return LArchiveResult::Failed;
    LArjRunSpec spec;
    spec.code = kArjEncrypt;
    spec.archive = area.Copy();
    spec.password = newPassword;
    const RunOutcome outcome = RunTool(waitable, spec, true);
    if (outcome != RunOutcome::Done) return ResultOf(outcome);
    if (!Commit(area)) return LArchiveResult::Failed;
    // Stored only after the commit, so the remembered password matches the file that is really at
    // the path.
    password.Set(newPassword);
    hasPassword = true;
    return LArchiveResult::Done;
}

// Rebuilds the archive: tests the password, extracts everything to a private folder, packs it
// again without a password and compares the two listings. The original is replaced only when all
// of this has succeeded.
LArchiveResult LArjArchive::RemovePassword(LWaitable* progress, const char* oldPassword) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& waitable = progress != nullptr ? *progress : nobody;
    if (!ready) return LArchiveResult::Failed;
    // A wrong password would extract garbage that would then be stored in
    // the archive's place: the password is tested first.
    if (!CheckPasswordWork(waitable, oldPassword)) {
        // CheckPasswordWork returns just false for a cancelled run, so the signal has to be asked
        // to tell that from a wrong password.
        if (waitable.IsSignalled()) return LArchiveResult::Cancelled;
        if (errorText.IsEmpty()) errorText = kWrongPasswordText;
        return LArchiveResult::Failed;
    }
    std::vector<LArjEntry> before;
    // Taken from the untouched archive, as the measure for the check at the end.
    RunOutcome outcome = List(waitable, path.c_str(), true, before);
    if (outcome != RunOutcome::Done) return ResultOf(outcome);

    LArjWorkArea area;
    if (!BeginChange(area, false)) return LArchiveResult::Failed;
    const std::string extracted = area.MakeFolder("entries");
    if (extracted.empty()) {
        errorText = "The password cannot be removed: no private folder could be made.";
        return LArchiveResult::Failed;
    }
    LArjRunSpec extract;
    extract.code = kArjExtract;
    extract.archive = path.c_str();
    extract.target = extracted;
    extract.password = oldPassword;
    outcome = RunTool(waitable, extract, true);
    if (outcome != RunOutcome::Done) return ResultOf(outcome);

    // The new archive takes everything extracted, without a password.
    LArjRunSpec add;
    add.code = kArjAdd;
    add.archive = area.Copy();
    // The pattern is resolved in the working folder set below. Running inside the extracted folder
    // also keeps the stored names relative to it, so they can match those of the first listing.
    add.names = {"*"};
    add.recurse = true;
    add.workingFolder = extracted;
    outcome = RunTool(waitable, add, true);
    if (outcome != RunOutcome::Done) return ResultOf(outcome);

    // Every entry must be in the new archive with its size, unencrypted.
    std::vector<LArjEntry> after;
    outcome = List(waitable, area.Copy().c_str(), true, after);
    if (outcome != RunOutcome::Done) return ResultOf(outcome);
    std::map<std::string, const LArjEntry*> made;
    // The map points into after, which must therefore not change while made is in use. Of several
    // entries with one name the last one counts.
    for (const LArjEntry& entry : after) made[entry.name] = &entry;
    for (const LArjEntry& entry : before) {
        const auto found = made.find(entry.name);
        // Compares names, sizes and the encryption mark, not contents. An entry of 1200 bytes
        // passes only if the new archive lists the same name with 1200 bytes and unencrypted.
        if (found == made.end() || found->second->size != entry.size || found->second->encrypted) {
            errorText.Format(
                "The password could not be removed: \"%s\" did not come through. The archive was left "
                "as it was.",
                entry.name.c_str());
            return LArchiveResult::Failed;
        }
    }
    if (!Commit(area)) return LArchiveResult::Failed;
    // Forgotten only now: had the commit failed, the archive at the path would still need the old
    // password.
    password.Set("");
    hasPassword = false;
    return LArchiveResult::Done;
}
