#include "formats/sevenzip/L7ZipExtractJob.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "archive/LArchiveNameHelpers.h"
#include "archive/LExtractBaseFolder.h"
#include "archive/LExtractOverwrite.h"
#include "archive/LExtractProblems.h"
#include "archive/LStagedExtraction.h"
#include "archive/LOverwriteQuestion.h"
#include "formats/sevenzip/L7ZipCommandLine.h"
#include "formats/sevenzip/L7ZipExtractRepair.h"
#include "formats/sevenzip/L7ZipListFile.h"
#include "formats/sevenzip/L7ZipStreamedExtraction.h"
#include "formats/sevenzip/L7ZipToolWords.h"
#include "formats/tar/LTarExtractor.h"
#include "formats/tar/LTarListing.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LFileName.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LRenameNoReplace.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LFormat.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kNeedsPasswordToExtractText = "The archive is encrypted: a password is needed to extract it.";

bool StartsWithFolder(const std::string& name, const std::string& folder) {
    return name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 && name[folder.size()] == '/';
}

std::string JoinFullName(const char* folder, const char* name) {
    if (*folder == 0) return name;
    if (*name == 0) return folder;
    std::string full = folder;
    full += '/';
    full += name;
    return full;
}

// Adds every folder above the path (its proper '/'-prefixes) to the set.
void AddAncestors(std::unordered_set<std::string>& set, const std::string& path) {
    for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
        if (!set.insert(path.substr(0, slash)).second) break;  // the ones above are there already
    }
}

// Through a temporary folder, files at the top of the staging folder take
// names fit for the top of a destination (SanitizeItemName).
void SanitizeTopLevelNames(const char* staging, const std::string& base) {
    // The names at the top are those below the base folder, found without
    // following a link the tool staged on the way.
    LExtractDestination stagingFolder;
    int top = -1;
    LShortString leaf;
    if (stagingFolder.Open(staging) != 0) return;
    if (!base.empty() && stagingFolder.OpenParent((base + "/x").c_str(), false, &top, leaf) != 0) return;
    const int folder = openat(top >= 0 ? top : stagingFolder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top >= 0) close(top);
    if (folder < 0) return;
    std::vector<std::string> names;
    if (DIR* dir = fdopendir(folder)) {
        while (dirent* entry = readdir(dir)) {
            struct stat info {};
            if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode)) {
                names.emplace_back(entry->d_name);
            }
        }
        const int kept = fcntl(dirfd(dir), F_DUPFD_CLOEXEC, 0);
        closedir(dir);
        if (kept < 0) return;
        for (const std::string& name : names) {
            LShortString sanitized;
            if (SanitizeItemName(sanitized, name.c_str()) && name != sanitized.c_str()) {
                LRenameAtNoReplace(kept, name.c_str(), kept, sanitized.c_str());
            }
        }
        close(kept);
    } else {
        close(folder);
    }
}

// After a run that failed on single entries (see L7ZipExtractRepair.h):
// takes the failed entries out of the staging folder and reports them, and
// makes the links the tool refused when they stay inside the destination.
// Done when the rest can be placed; Failed when the errors do not all concern
// single entries; Cancelled.
// The tool's archive is a tar (the inner tar of a compressed one included).
bool IsTarName(const std::string& path) {
    LShortString extension;
    return PathGetExtension(extension, path.c_str()) && strcasecmp(extension.c_str(), ".tar") == 0;
}

// The second run of RepairFailedEntries: the entries that lay beneath links
// now taken away, each into a plain folder of the link's name. One the tool
// still cannot write is reported.
LTaskResult ExtractBeneathRefusedLinks(LWaitable& progress, const L7ZipExtractJob& job, const std::string& output,
                                       LExtractDestination& staging, const std::vector<std::string>& names,
                                       LExtractProblems& problems) {
    L7ZipListFile list;
    bool listed = list.Create(job.listFolder);
    for (std::size_t i = 0; listed && i < names.size(); ++i)
        listed = list.Add(job.toolPattern ? job.toolPattern(names[i]) : names[i]);
    listed = listed && list.Close();
    L7ZipCommandLine tool;
    if (listed && tool.Run(k7ZipExtract, job.toolPath, job.archivePath,
                           L7ZipExtractArguments(output, list.Path(), "", job.options.overwriteMode, "",
                                                 static_cast<bool>(job.toolPattern)),
                           job.password, false)) {
        tool.Wait(progress);
    }
    if (tool.Verdict(true).outcome == L7ZipOutcome::Cancelled || progress.IsSignalled()) return LTaskResult::Cancelled;
    std::vector<L7ZipEntryError> errors;
    L7ZipReadEntryErrors(tool.GetErrorOutput(), output, errors);
    for (const std::string& name : names) {
        struct stat placed {};
        bool failed = staging.StatEntry(name.c_str(), &placed) != 0;
        std::string reason;
        for (const L7ZipEntryError& error : errors) {
            if (error.name == name) {
                failed = true;
                reason = L7ZipEntryReasonWords(error.reason);
            }
        }
        if (!failed) continue;
        LDeleteEntryBelow(staging.Descriptor(), name, true);
        if (reason.empty()) {
            LShortString shown;
            LShortenPathMiddle(shown, name.c_str(), k7ZipShownNameWidth);
            LString text;
            LDescribeExtractFailure(text, shown.c_str(), ELOOP);
            problems.Add(name, text.c_str());
        } else {
            problems.Add(name, L7ZipEntryNotExtractedText(name, reason).c_str());
        }
    }
    return LTaskResult::Done;
}

LTaskResult RepairFailedEntries(LWaitable& progress, const L7ZipExtractJob& job, const L7ZipCommandLine& tool,
                                const std::string& output, LExtractProblems& problems) {
    std::vector<L7ZipEntryError> errors;
    // A tar is read entry by entry: what the tool wrote before a cut or a
    // header it cannot read is whole, and is kept.
    std::vector<std::string> archiveErrors;
    const bool tar = IsTarName(job.archivePath);
    if (!L7ZipReadEntryErrors(tool.GetErrorOutput(), output, errors, tar ? &archiveErrors : nullptr) ||
        (errors.empty() && archiveErrors.empty())) {
        return LTaskResult::Failed;
    }
    std::vector<std::string> damage;
    for (const std::string& line : archiveErrors) {
        if (line == "Unexpected end of archive") {
            damage.emplace_back("The archive is damaged: it ends before its last entry does.");
        } else if (line == "Headers Error") {
            damage.emplace_back("The archive is damaged: a header cannot be read, and what follows it is lost.");
        } else {
            return LTaskResult::Failed;  // nothing the run wrote can be trusted
        }
    }
    std::vector<L7ZipStoredLink> refused;
    const bool anyRefused = std::any_of(errors.begin(), errors.end(), [](const L7ZipEntryError& e) { return e.refusedLink; });
    if (anyRefused) {
        // What the archive stores for its links: the listing says it.
        L7ZipCommandLine listing;
        if (listing.Run(k7ZipTechnicalList, job.toolPath, job.archivePath, {}, job.password, false)) {
            listing.Wait(progress);
        }
        const L7ZipVerdict listed = listing.Verdict(false);
        if (listed.outcome == L7ZipOutcome::Cancelled) return LTaskResult::Cancelled;
        L7ZipListing technical;
        if (listed.outcome == L7ZipOutcome::Failed || !L7ZipReadTechnicalListing(listing.GetOutput(), technical) ||
            !L7ZipResolveRefusedLinks(errors, L7ZipStoredLinks(technical), refused)) {
            return LTaskResult::Failed;
        }
    }
    LExtractDestination staging;
    if (staging.Open(output.c_str()) != 0) return LTaskResult::Failed;
    for (const std::string& text : damage) problems.Add(text.c_str());
    if (std::any_of(errors.begin(), errors.end(), [](const L7ZipEntryError& e) { return e.block; })) {
        problems.Add(kL7ZipBlockDamageText);
    }
    // An entry the tool would not write through a link on its way is placed
    // as the destination places it: beneath a link that is kept it is
    // refused; beneath a refused link it goes into a plain folder of the
    // link's name, by a second run once that link is gone.
    std::vector<std::string> again;
    std::vector<std::string> linksLeadingOut;  // links the tool made that are taken away
    for (const L7ZipEntryError& error : errors) {
        if (error.refusedLink || error.block) continue;
        std::string link;
        const L7ZipLinkOnTheWay onTheWay = L7ZipFindLinkOnTheWay(staging.Descriptor(), error.name, refused, link);
        LDeleteEntryBelow(staging.Descriptor(), error.name, true);
        // A name may be far longer than a message can show: its start and
        // its file name are kept.
        LShortString shown;
        LShortenPathMiddle(shown, error.name.c_str(), k7ZipShownNameWidth);
        LString text;
        if (onTheWay == L7ZipLinkOnTheWay::Kept) {
            LDescribeExtractFailure(text, shown.c_str(), ELOOP);
            problems.Add(error.name, text.c_str());
            continue;
        }
        if (onTheWay == L7ZipLinkOnTheWay::LeadsOut) {
            again.push_back(error.name);
            const bool refusedByTool = std::any_of(refused.begin(), refused.end(),
                                                   [&](const L7ZipStoredLink& r) { return r.name == link; });
            if (!refusedByTool && std::find(linksLeadingOut.begin(), linksLeadingOut.end(), link) == linksLeadingOut.end())
                linksLeadingOut.push_back(link);
            continue;
        }
        // The tool's "Data Error" on a cut tar: the entry's data is not all there.
        const std::string reason = tar && !damage.empty() && error.reason == "Data Error"
                                       ? std::string("the archive ends inside it")
                                       : L7ZipEntryReasonWords(error.reason);
        problems.Add(error.name, L7ZipEntryNotExtractedText(error.name, reason).c_str());
    }
    for (const L7ZipStoredLink& link : refused) {
        const int made = L7ZipMakeLink(staging, link, false);
        if (made == 0) continue;
        LString text;
        if (made == EPERM) {
            text.Format("\"%s\" was not extracted: it is a link that leads out of the destination folder.",
                        link.name.c_str());
        } else {
            LDescribeExtractFailure(text, link.name.c_str(), made);
        }
        problems.Add(link.name, text.c_str());
    }
    for (const std::string& link : linksLeadingOut) {
        LDeleteEntryBelow(staging.Descriptor(), link, false);
        LString text;
        LDescribeExtractFailure(text, link.c_str(), kLExtractLinkLeadsOut);
        problems.Add(link, text.c_str());
    }
    if (!again.empty()) return ExtractBeneathRefusedLinks(progress, job, output, staging, again, problems);
    return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Done;
}

// After a run that stopped because the disk took no more: the files that
// failed go from the staging folder, each is reported by name, and what the
// tool wrote before them is placed. Failed when one cannot be taken out.
LTaskResult TakeOutFailedWrites(const std::string& output, const std::vector<L7ZipWriteFailure>& failures,
                                LExtractProblems& problems) {
    LExtractDestination staging;
    if (staging.Open(output.c_str()) != 0) return LTaskResult::Failed;
    for (const L7ZipWriteFailure& failure : failures) {
        if (!LDeleteEntryBelow(staging.Descriptor(), failure.name, false)) return LTaskResult::Failed;
        LShortString shown;
        LShortenPathMiddle(shown, failure.name.c_str(), k7ZipShownNameWidth);
        LString text;
        if (failure.error == EFBIG) {
            LDescribeExtractFailure(text, shown.c_str(), failure.error);
        } else {
            LDescribeVolumeFailure(text, shown.c_str());
        }
        problems.Add(failure.name, text.c_str());
    }
    return LTaskResult::Done;
}

// A tar that the tool cannot open (an entry claims more data than the file
// holds stops it before the first entry): our reader extracts, with the
// job's choice and overwrite mode, the entries that lie before the damage.
LTaskResult ExtractTarUpToDamage(LWaitable& progress, const L7ZipExtractJob& job) {
    LTarExtractJob tar;
    tar.archivePath = job.archivePath;
    tar.destination = job.destination;
    tar.everything = job.everything;
    tar.names = job.items;
    tar.baseFolder = job.options.baseFolder.c_str();
    tar.options = job.options;
    tar.owner = job.owner;
    return LTarExtractWorker(progress, tar);
}

}  // namespace

std::string L7ZipTarDamageText(const std::string& archivePath) {
    const LTarDamage damage = LTarFindDamage(archivePath.c_str());
    if (damage.cutEntry.empty()) return damage.text;
    LString text;
    text.Format("The archive is damaged: the entry \"%s\" claims more data than the file holds.",
                damage.cutEntry.c_str());
    return text.c_str();
}

LTaskResult L7ZipExtractItems(LWaitable& progress, L7ZipExtractJob& job) {
    LPreventSleepScope awake(&job);
    progress.SetStatusText("Extracting...", 0);
    progress.SetIndeterminate();
    progress.SetStatusText("", 1);
    job.errorText.clear();
    job.writeFailed = false;
    job.outOfSpace = false;

    // Named entries of a base folder land relative to it; the others are
    // left out.
    const LExtractBaseFolder base(job.everything ? nullptr : job.options.baseFolder.c_str());
    if (!base.IsUsable()) {
        job.errorText = base.Refusal();
        return LTaskResult::Failed;
    }
    std::vector<std::string> items;
    for (const std::string& name : job.items) {
        if (base.Covers(name)) items.push_back(name);
    }

    // A whole archive of plain files and folders that meets nothing in the
    // destination is made by us from the tool's decoded stream.
    {
        L7ZipStreamPlan plan;
        if (L7ZipPlanStreamedExtraction(job, plan)) return L7ZipExtractStreamed(progress, job, plan);
    }

    // The tool writes into a staging folder in the destination only.
    LStagedExtraction staging;
    {
        LOutOfSpaceWatch watch;  // a disk without an inode left for the folder
        if (!staging.Prepare(job.destination.c_str(), job.title.c_str(), job.errorText)) {
            job.outOfSpace = watch.Seen();
            return LTaskResult::Failed;
        }
    }

    // The names no run may write as they are, whether listed or asked for.
    std::vector<std::string> unsafe = job.unsafeNames;
    std::unordered_set<std::string> unsafeSet(unsafe.begin(), unsafe.end());
    std::vector<std::string> wanted;
    for (std::string name : items) {
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        LShortString normalized;
        const LEntryNameVerdict verdict = LNormalizeEntryName(name.c_str(), normalized);
        if (verdict == LEntryNameVerdict::ParentReference || verdict == LEntryNameVerdict::DriveLetter) {
            if (unsafeSet.insert(name).second) unsafe.push_back(name);
            continue;
        }
        if (!name.empty()) wanted.push_back(name);
    }

    // Ask about the unsafe entries this extraction covers; none of them
    // reaches the tool.
    LOverwriteQuestion question(job.options.overwriteMode, LExtractOverwriteTexts(), job.owner);
    // Without a window each problem is told as it comes; a window names them
    // all in the one message of the result.
    LExtractProblems problems = job.owner == nullptr ? LExtractProblems(progress) : LExtractProblems();
    for (const std::string& name : unsafe) {
        bool covered = job.everything;
        for (std::size_t i = 0; !covered && i < items.size(); ++i) {
            covered = name == items[i] || StartsWithFolder(name, items[i]);
        }
        if (!covered) continue;
        LShortString normalized;
        const LEntryNameVerdict verdict = LNormalizeEntryName(name.c_str(), normalized);
        if (verdict != LEntryNameVerdict::ParentReference) {
            LString text;
            LDescribeEntryRefusal(text, name.c_str(), verdict);
            problems.Add(name, text.c_str());
            continue;
        }
        switch (AskExtractOverwrite(question, job.owner, job.destination.c_str(), name.c_str(), nullptr, 0)) {
        case LExtractAnswer::Cancel:
            return LTaskResult::Cancelled;
        case LExtractAnswer::Refused: {
            LString text;
            LDescribeEntryRefusal(text, name.c_str(), verdict);
            problems.Add(name, text.c_str());
            break;
            }
            case LExtractAnswer::Extract:
            case LExtractAnswer::Skip: break;
        }
    }

    if (job.everything || !wanted.empty()) {
        L7ZipListFile includeList;
        L7ZipListFile excludeList;
        bool listsMade = true;
        if (!job.everything && wanted.size() > 1) {
            listsMade = includeList.Create(job.listFolder);
            for (std::size_t i = 0; listsMade && i < wanted.size(); ++i)
                listsMade = includeList.Add(job.toolPattern ? job.toolPattern(wanted[i]) : wanted[i]);
            listsMade = listsMade && includeList.Close();
        }
        if (listsMade && !unsafe.empty()) {
            listsMade = excludeList.Create(job.listFolder);
            for (std::size_t i = 0; listsMade && i < unsafe.size(); ++i) listsMade = excludeList.Add(unsafe[i]);
            listsMade = listsMade && excludeList.Close();
        }
        if (!listsMade) {
            job.errorText = "File extraction failed. The list of items for the 7-Zip tool could not be written.";
            return LTaskResult::Failed;
        }

        // The tool is given the staging folder's real path: the links it
        // points into that folder are found by it afterwards.
        char real[PATH_MAX];
        const std::string output =
            realpath(staging.StagingFolder(), real) ? std::string(real) : std::string(staging.StagingFolder());
        const std::string item = job.everything || wanted.size() != 1 ? std::string()
                                 : job.toolPattern                    ? job.toolPattern(wanted[0])
                                                                      : wanted[0];
        std::vector<std::string> arguments = L7ZipExtractArguments(output, includeList.Path(), item,
                                                                   job.options.overwriteMode, excludeList.Path(),
                                                                   static_cast<bool>(job.toolPattern));
        // Each entry named as the tool starts it: a write that fails names
        // no file itself. No progress lines: nothing reads them, and writing
        // them into the pipe costs the tool a tenth more time on many files.
        arguments.insert(arguments.begin(), {"-bb1", "-bsp0"});
        L7ZipCommandLine tool;
        if (tool.Run(k7ZipExtract, job.toolPath, job.archivePath, arguments, job.password, false)) {
            tool.Wait(progress);
        }
        const L7ZipVerdict verdict = tool.Verdict(true);
        if (verdict.outcome == L7ZipOutcome::Cancelled) return LTaskResult::Cancelled;
        if (verdict.outcome == L7ZipOutcome::Failed) {
            // Entries that failed one by one are taken out and reported; the
            // others are placed. Any other failure places nothing.
            // A disk that took no more keeps what was written before.
            const bool needsPassword = job.password.empty() && L7ZipAskedForPassword(tool.Result());
            std::vector<L7ZipWriteFailure> writeFailures;
            job.writeFailed = !needsPassword && L7ZipReadWriteFailures(tool.GetErrorOutput(), tool.GetOutput(),
                                                                       output, writeFailures);
            for (const L7ZipWriteFailure& failure : writeFailures) {
                if (job.writeFailed && LIsOutOfSpaceError(failure.error)) job.outOfSpace = true;
            }
            const LTaskResult repaired = needsPassword      ? LTaskResult::Failed
                                         : job.writeFailed ? TakeOutFailedWrites(output, writeFailures, problems)
                                                           : RepairFailedEntries(progress, job, tool, output, problems);
            if (repaired == LTaskResult::Cancelled) return LTaskResult::Cancelled;
            if (repaired != LTaskResult::Done) {
                // A tar the tool could not read is said in our reader's words.
                const std::string damage =
                    needsPassword || !IsTarName(job.archivePath) ? std::string() : L7ZipTarDamageText(job.archivePath);
                job.errorText = needsPassword ? kNeedsPasswordToExtractText : !damage.empty() ? damage : verdict.message;
                // The entries before the damage are read by our own reader,
                // as the tar tools read them; the damage still fails the run.
                if (!damage.empty() && ExtractTarUpToDamage(progress, job) == LTaskResult::Cancelled) {
                    return LTaskResult::Cancelled;
                }
                return LTaskResult::Failed;
            }
        }
        if (verdict.outcome == L7ZipOutcome::Warning) {
            job.errorText = verdict.message;
            progress.ReportError(verdict.message.c_str());
        }
        if (const int error = L7ZipRestoreAbsoluteLinks(output)) {
            LString text;
            LDescribeExtractFailure(text, staging.StagingFolder(), error);
            job.errorText = text.c_str();
            return LTaskResult::Failed;
        }

        if (job.options.throughTemporaryFolder) SanitizeTopLevelNames(staging.StagingFolder(), base.Name());
        if (staging.MoveIn(progress, question, job.owner, problems, &base) == ECANCELED) {
            return LTaskResult::Cancelled;
        }
    }

    if (problems.Any()) {
        job.errorText = problems.Summary(kLExtractOthersLead);
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

std::vector<std::string> L7ZipNamesToExtractAll(const LArchiveItem* items) {
    std::vector<std::string> names;
    std::vector<std::string> folders;
    std::unordered_set<std::string> holdingFiles;    // folders with a listed file at any depth
    std::unordered_set<std::string> holdingFolders;  // folders with a listed folder at any depth
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        std::string full = JoinFullName(item->folder.c_str(), item->name.c_str());
        if (full.empty()) continue;
        if (item->isFolder) {
            AddAncestors(holdingFolders, full);
            folders.push_back(std::move(full));
        } else {
            AddAncestors(holdingFiles, full);
            names.push_back(std::move(full));
        }
    }
    std::unordered_set<std::string> added;
    for (std::string& folder : folders) {
        if (holdingFolders.count(folder) != 0 || holdingFiles.count(folder) != 0) continue;
        if (added.insert(folder).second) names.push_back(std::move(folder));
    }
    return names;
}

bool IsCompressedTarName(const char* path, LShortString& innerName) {
    LShortString extension;
    if (path == nullptr || !PathGetExtension(extension, path)) return false;
    if (strcasecmp(extension.c_str(), ".gz") != 0 && strcasecmp(extension.c_str(), ".xz") != 0 &&
        strcasecmp(extension.c_str(), ".bz2") != 0) {
        return false;
    }
    LShortString fileName;
    if (!PathGetFileName(fileName, path)) return false;
    LShortString inner;
    if (!inner.Set(std::string_view(fileName.c_str(), fileName.size() - extension.size()))) return false;
    LShortString innerExtension;
    PathGetExtension(innerExtension, inner.c_str());
    if (strcasecmp(innerExtension.c_str(), ".tar") != 0) return false;
    innerName = inner;
    return true;
}

bool L7ZipIsShortTarName(const char* path) {
    LShortString extension;
    if (path == nullptr || !PathGetExtension(extension, path)) return false;
    for (const char* shortName : {".tgz", ".txz", ".tbz2", ".tbz"}) {
        if (strcasecmp(extension.c_str(), shortName) == 0) return true;
    }
    return false;
}

bool SanitizeItemName(LShortString& sanitized, const char* name) {
    std::string text = name ? name : "";
    for (char& c : text) {
        if (c == ':') c = '_';
    }
    if (LCheckFileName(text.c_str(), nullptr)) return sanitized.Set(std::string_view(text));
    std::string prefixed = "_";
    prefixed += text;
    return sanitized.Set(std::string_view(prefixed));
}
