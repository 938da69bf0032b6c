// Changing a zip archive: adding, moving, renaming and deleting items.
//
// Every change writes a new archive beside the old one and renames it over
// the old one only when it is complete, so a change that fails or is
// cancelled leaves the archive as it was:
//   - additions copy the archive's entries into a replacement file as they
//     lie (leaving out the entries being replaced), write the new entries
//     after them (LZipNewEntries) and then the one directory of both;
//   - moves, renames and deletions copy the entries as they are stored
//     (LZipEntryRewriter), under their new names or leaving the deleted ones
//     out, so nothing is decompressed or decrypted. The entries are those the
//     items name exactly: an item of the listing names its entry's listing
//     name (LZipListingNames), never a normalised or pattern-matched form,
//     so "/abs.txt" is never taken for "abs.txt", nor "a\b.txt" for "a/b.txt".
// The user's source files are only ever read: a file added under another
// name ("Add, but keep both files") is read from where it is.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

#include "archive/LArchiveNameHelpers.h"
#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipEntryRewriter.h"
#include "archive/zip/LZipNameRepair.h"
#include "archive/zip/LZipNewEntries.h"
#include "archive/zip/MinizipRoutines.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileRange.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/text/LTextSearch.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kAccessDeniedTitle = "Access Denied";
constexpr const char* kAccessDeniedText =
    "You do not have permission to write and create a Zip Archive in the default folder:  %s \r\nPlease create the "
    "archive in a different folder, or change the permission for this folder.";
constexpr const char* kConflictTitle = "Adding file to archive";
constexpr const char* kConflictText = "The file \"%s\" already exists in archive.\r\nWould you like to replace this file?";
constexpr const char* kConflictReplace = "Replace";
constexpr const char* kConflictSkip = "Skip";
constexpr const char* kConflictKeepBoth = "Add, but keep both files";
constexpr const char* kConflictForAll = "Do this for all conflicts";

constexpr const char* kChangeFailedText = "The archive could not be changed. It may be damaged, or the folder holding "
                                          "it may not be writable or may be full.";
constexpr const char* kNothingToDeleteText = "The items to delete are not in the archive.";
constexpr const char* kItemNotFoundText = "The item \"%s\" is not in the archive.";
constexpr const char* kNameTakenText = "The item \"%s\" cannot be moved there: an item of that name exists already.";
constexpr const char* kIntoItselfText = "The folder \"%s\" cannot be moved into itself.";
constexpr const char* kBadNameText = "\"%s\" cannot be used as a name inside the archive.";
constexpr const char* kSourceMissingText = "The file \"%s\" cannot be read.";

constexpr std::size_t kStatusWidth = 50;
constexpr std::size_t kMaxEntryName = kLShortStringSize - 1;

// ---- Names inside the archive ----

std::string ParentPart(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Names compared without regard to ASCII case, as the listing finds entries.
std::string Lower(std::string text) {
    for (char& c : text) c = LAsciiToLower(c);
    return text;
}

// A name the archive can take: relative, no empty, "." or ".." parts, and it
// fits the listing's 4,095 bytes (with a folder's trailing '/').
bool IsUsableEntryName(const std::string& name, bool folder) {
    return !name.empty() && name.size() + (folder ? 1 : 0) <= kMaxEntryName && LIsNormalizedEntryName(name.c_str());
}

// The first copy name ("a - Copy.txt", then "a - Copy (2).txt", ...) of the
// entry that is not taken; "" when none fits. The names are made below a
// folder of the private temporary folder that is never created, so that
// only the archive's names (and those being added) decide.
std::string CopyEntryName(const LShortString& temporaryFolder, const std::string& entry,
                          const std::function<bool(const std::string&)>& taken) {
    LShortString root;
    LShortString path;
    if (temporaryFolder.IsEmpty() || !PathJoin(root, temporaryFolder.c_str(), ".copy-names") ||
        !PathJoin(path, root.c_str(), entry.c_str()))
        return std::string();
    const std::size_t rootLength = std::string_view(root.c_str()).size() + 1;
    unsigned long counter = 1;
    for (;;) {
        LShortString candidate;
        if (!LMakeCopyName(candidate, path.c_str(), counter)) return std::string();
        std::string name = std::string(candidate.c_str()).substr(rootLength);
        if (!taken(name)) return name;
    }
}

// The archive's entries by their names ('/' separators), found through
// sorted hashes of the names: a large archive costs no table node and no
// kept text for each of its entries.
class ArchiveNames {
public:
    // False when the directory cannot be read or is damaged (an addition
    // would keep only the entries that were read), with the reason in
    // failure.
    bool Read(const char* archivePath) {
        LZipDirectoryReport report;
        failure = kChangeFailedText;
        if (!LZipReadCentralDirectory(directory_, archivePath, &report)) return false;
        if (report.damaged) {
            failure = LZipDescribeDamage(report);
            return false;
        }
        read_ = true;
        exact_.reserve(directory_.Count());
        lower_.reserve(directory_.Count());
        for (std::size_t i = 0; i < directory_.Count(); ++i) {
            std::string name = LZipEntryNameWithSlashes(directory_.At(i));
            exact_.push_back({Hash(name), i});
            for (char& c : name) c = LAsciiToLower(c);
            lower_.push_back({Hash(name), i});
        }
        std::sort(exact_.begin(), exact_.end());
        std::sort(lower_.begin(), lower_.end());
        return true;
    }
    // Whether an entry has the name as stored ('/' separators).
    bool Holds(const std::string& name) const {
        bool found = false;
        Visit(exact_, name, [&](const std::string& slashed, std::size_t) { found = found || slashed == name; });
        return found;
    }
    bool HoldsIgnoringCase(const std::string& name) const { return !StoredIgnoringCase(name).empty(); }
    // Whether no entry is stored (or no directory was read).
    bool Empty() const { return exact_.empty(); }
    // The directory read, or null when none was.
    const LZipDirectory* Directory() const { return read_ ? &directory_ : nullptr; }
    std::string failure;
    // The stored names (as in the directory) of the entries that have the
    // name when case is not regarded.
    std::vector<std::string> StoredIgnoringCase(const std::string& name) const {
        const std::string lower = Lower(name);
        std::vector<std::string> stored;
        Visit(lower_, lower, [&](const std::string& slashed, std::size_t index) {
            if (Lower(slashed) == lower) stored.push_back(directory_.At(index).name);
        });
        return stored;
    }

private:
    using Key = std::pair<std::size_t, std::size_t>;  // hash of the name, entry index

    static std::size_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

    // Hands every entry whose key hashes as the text to the visitor, with
    // its name in '/' separators and its index.
    template <typename Visitor>
    void Visit(const std::vector<Key>& keys, const std::string& text, Visitor&& visit) const {
        const std::size_t hash = Hash(text);
        for (auto at = std::lower_bound(keys.begin(), keys.end(), Key{hash, 0}); at != keys.end() && at->first == hash;
             ++at)
            visit(LZipEntryNameWithSlashes(directory_.At(at->second)), at->second);
    }

    LZipDirectory directory_;
    bool read_ = false;
    std::vector<Key> exact_;
    std::vector<Key> lower_;
};

// ---- What is added ----

bool IsArchiveFile(const struct stat& st, const struct stat* archive) {
    return archive != nullptr && LSameFile(st, *archive);
}

// Adds the file at the path (a regular file, or a link to one) under the
// name; anything else is passed over. The archive never takes itself in.
// linkStatus, when given, is the path's own status (lstat): a regular file's
// is its status, and only a link is looked up again.
void CollectFile(std::string path, std::string entry, std::vector<LZipAddition>& out, const struct stat* archive,
                 const struct stat* linkStatus = nullptr) {
    struct stat st;
    if (linkStatus != nullptr && S_ISREG(linkStatus->st_mode)) {
        st = *linkStatus;
    } else if (stat(path.c_str(), &st) != 0) {
        return;
    }
    if (!S_ISREG(st.st_mode) || IsArchiveFile(st, archive)) return;
    out.push_back({std::move(path), std::move(entry)});
}

// Collects the folder's files (".DS_Store" left out, links to files read
// through, links to folders not descended into) under the entry prefix, in
// name order; a folder with nothing added below it gets a folder entry.
// Answers Done, Cancelled or Failed (too deep, or a name that does not fit).
LTaskResult CollectTree(const std::string& folder, const std::string& entry, std::vector<LZipAddition>& out,
                        LWaitable* progress, const struct stat* archive) {
    LFolderWalkPolicy policy;
    policy.order = LFolderWalkOrder::ByName;
    policy.skipNames = {".DS_Store"};
    policy.exclude = archive;
    policy.progress = progress;
    LFolderWalker walker(policy);
    std::vector<std::size_t> sizeBefore;  // out's size when each open folder began
    walker.onEntry = [&](const LFolderWalkEntry& child) {
        const std::string childEntry = entry + "/" + child.relative;
        if (!IsUsableEntryName(childEntry, child.isFolder)) return LFolderWalkStep::Stop;
        if (child.isFolder)
            sizeBefore.push_back(out.size());
        else
            CollectFile(child.path, childEntry, out, archive);
        return LFolderWalkStep::Continue;
    };
    walker.onFolderDone = [&](const LFolderWalkEntry& child) {
        if (out.size() == sizeBefore.back()) out.push_back({child.path, entry + "/" + child.relative + "/"});
        sizeBefore.pop_back();
        return LFolderWalkStep::Continue;
    };
    const std::size_t before = out.size();
    const LTaskResult result = walker.Walk(folder.c_str());
    if (result == LTaskResult::Done && out.size() == before) out.push_back({folder, entry + "/"});
    return result;
}

// The additions for one source (a file, or a folder tree) under the name.
LTaskResult CollectSource(const std::string& source, const std::string& entry, std::vector<LZipAddition>& out,
                          LWaitable* progress, const struct stat* archive) {
    struct stat st;
    if (lstat(source.c_str(), &st) != 0) return LTaskResult::Failed;
    if (S_ISDIR(st.st_mode)) {
        if (!IsUsableEntryName(entry, true)) return LTaskResult::Failed;
        return CollectTree(source, entry, out, progress, archive);
    }
    if (!IsUsableEntryName(entry, false)) return LTaskResult::Failed;
    std::size_t before = out.size();
    CollectFile(source, entry, out, archive);
    return out.size() > before ? LTaskResult::Done : LTaskResult::Failed;
}

// Drops the entries that the additions would otherwise duplicate.
void ReplaceSameNames(const ArchiveNames& names, const std::vector<LZipAddition>& additions, LZipEntryEdits& edits) {
    for (const LZipAddition& addition : additions) {
        if (!names.Holds(addition.entryName)) continue;
        for (const std::string& stored : names.StoredIgnoringCase(addition.entryName))
            if (LEntryWithSlashes(stored) == addition.entryName) edits.drop.insert(stored);
    }
}

// Folder entries the archive has already are not added again.
void SkipExistingFolders(const ArchiveNames& names, std::vector<LZipAddition>& additions) {
    additions.erase(std::remove_if(additions.begin(), additions.end(),
                                   [&](const LZipAddition& a) {
                                       return a.entryName.back() == '/' && names.Holds(a.entryName);
                                   }),
                    additions.end());
}

// The addition itself, into a replacement file beside the archive: the
// archive's entries (less the dropped ones) as they lie, the new entries
// after them, then the one directory of both; the replacement takes the
// archive's place when complete. `directory` is the archive's when read
// already (null: read here).
LTaskResult ApplyAdditions(const char* archivePath, const std::vector<LZipAddition>& additions,
                           const LZipEntryEdits& edits, const LZipAddOptions& options, LWaitable* progress,
                           const LZipDirectory* directory, std::string& refusal) {
    LReplacementFile replacement;
    if (!replacement.Create(archivePath)) return LTaskResult::Failed;
    auto onEntry = [&](std::size_t index) {
        if (progress == nullptr) return;
        char status[kLShortStringSize];
        LShortenWithEllipsis(status, sizeof status, additions[index].entryName.c_str(), kStatusWidth);
        progress->SetStatusText(status, 1);
        progress->SetProgress(additions.empty() ? 1.0 : static_cast<double>(index) / additions.size());
    };
    LZipNewEntries added(additions, options, progress, onEntry);
    struct stat st;
    const LTaskResult result =
        stat(archivePath, &st) == 0 && st.st_size > 0
            ? LZipCopyArchiveEdited(archivePath, replacement.Descriptor(), edits, progress, directory, &refusal, &added)
            : LZipWriteNewArchive(replacement.Descriptor(), added);
    if (result != LTaskResult::Done) return result;
    return replacement.Commit() ? LTaskResult::Done : LTaskResult::Failed;
}

// The archive's error text for an addition that did not succeed (none when
// cancelled).
void SayWhyNotAdded(LShortString& errorText, LTaskResult result, const std::string& refusal) {
    if (result == LTaskResult::Failed) errorText = refusal.empty() ? kChangeFailedText : refusal.c_str();
}

// The options of an addition: the level, and the archive's password when it
// has one.
LZipAddOptions OptionsFor(LZipArchive& zip, char level) {
    LZipAddOptions options;
    options.level = level;
    options.hasPassword = zip.HasPassword() && !zip.password.IsEmpty();
    if (options.hasPassword) options.password = zip.password.c_str();
    return options;
}

std::uint64_t FileSize(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace

// ---- Making sure the archive file is there ----

bool LZipArchive::EnsureArchiveFile(const char* archivePath, bool quiet) {
    if (archivePath == nullptr || *archivePath == 0) return false;
    if (LFileExists(archivePath) || CreateEmptyZipFile(archivePath) || LFileExists(archivePath)) return true;
    if (!quiet) {
        LShortString folder;
        PathGetFolder(folder, archivePath);
        LString text;
        text.Format(kAccessDeniedText, folder.c_str());
        LMessageBoxParams box;
        box.Init(nullptr, text.c_str(), kAccessDeniedTitle);
        LMessageBox(box);
    }
    return false;
}

// ---- Adding ----

bool LZipArchive::AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                          int) {
    errorText = "";
    if (sourcePath == nullptr || *sourcePath == 0) return false;
    const char* folder = useTargetFolderOverride ? targetFolderOverride.c_str() : targetFolder;
    LShortString fileName;
    PathGetFileName(fileName, sourcePath);
    std::string entry = LEntryJoin(folder ? folder : "", fileName.c_str());

    ArchiveNames names;
    if (FileSize(path.c_str()) > 0 && !names.Read(path.c_str())) {
        errorText = names.failure.c_str();
        return false;
    }
    if (names.HoldsIgnoringCase(entry)) {
        entry = CopyEntryName(temporaryFolder, entry,
                              [&](const std::string& name) { return names.HoldsIgnoringCase(name); });
        if (entry.empty()) {
            errorText = kChangeFailedText;
            return false;
        }
    }

    struct stat archiveStat;
    const struct stat* archive = stat(path.c_str(), &archiveStat) == 0 ? &archiveStat : nullptr;
    std::vector<LZipAddition> additions;
    LTaskResult collected = CollectSource(sourcePath, entry, additions, progress, archive);
    if (collected != LTaskResult::Done) {
        if (collected == LTaskResult::Failed) errorText.Format(kSourceMissingText, sourcePath);
        return false;
    }
    SkipExistingFolders(names, additions);
    LZipAddOptions options = OptionsFor(*this, compressionLevel);

    const std::uint64_t sizeBefore = FileSize(path.c_str());
    std::string refusal;
    LTaskResult result = additions.empty() ? LTaskResult::Done
                                           : ApplyAdditions(path.c_str(), additions, {}, options, progress,
                                                            names.Directory(), refusal);
    if (result != LTaskResult::Done) {
        SayWhyNotAdded(errorText, result, refusal);
        EnsureArchiveFile(path.c_str(), true);
        return false;
    }
    if (item != nullptr) {
        struct stat source;
        bool known = stat(sourcePath, &source) == 0;
        const std::uint64_t size = known && S_ISREG(source.st_mode) ? static_cast<std::uint64_t>(source.st_size) : 0;
        const std::uint64_t sizeAfter = FileSize(path.c_str());
        item->time = known ? source.st_mtime : 0;
        item->name.Set(std::string_view(LEntryLastPart(entry)));
        item->folder.Set(std::string_view(ParentPart(entry)));
        item->isFolder = false;
        item->size = size;
        item->packedSize = std::min(sizeAfter > sizeBefore ? sizeAfter - sizeBefore : 0, size);
    }
    RefreshModificationTime();
    return true;
}

bool LZipArchive::AddFiles(LWaitable* progress, const LStringList* sources, int, const char* basePath,
                           const char* targetFolder) {
    errorText = "";
    if (!EnsureArchiveFile(path.c_str(), true)) return false;
    if (progress) progress->SetStatusText("Preparing ...", 0);
    LShortString baseFolder;
    if (!PathGetFolder(baseFolder, basePath ? basePath : "")) {
        errorText.Format(kSourceMissingText, basePath);
        return false;
    }
    sourceBaseFolder = baseFolder;
    const std::string basePrefix = baseFolder.IsEmpty() ? std::string() : std::string(baseFolder.c_str()) + "/";
    struct stat archiveStat;
    const struct stat* archive = stat(path.c_str(), &archiveStat) == 0 ? &archiveStat : nullptr;

    // Every source by the name it takes: files, and folders that get an
    // entry of their own only when nothing below them is added.
    std::vector<LZipAddition> files;
    std::vector<LZipAddition> folders;
    std::unordered_set<std::string> planned;
    if (sources != nullptr) files.reserve(sources->count);
    for (std::uint64_t i = 0; sources != nullptr && i < sources->count; ++i) {
        if (progress != nullptr && progress->IsSignalled()) return false;
        std::string source = (*sources)[i];
        // Named by the path below the base folder, else by the file name.
        std::string relative = !basePrefix.empty() && source.compare(0, basePrefix.size(), basePrefix) == 0
                                   ? source.substr(basePrefix.size())
                                   : LEntryLastPart(LEntryTrimSlashes(source));
        std::string entry = LEntryJoin(targetFolder ? targetFolder : "", relative);
        struct stat st;
        if (lstat(source.c_str(), &st) != 0) {
            errorText.Format(kSourceMissingText, source.c_str());
            return false;
        }
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!IsUsableEntryName(entry, isFolder)) {
            errorText.Format(kBadNameText, entry.c_str());
            return false;
        }
        if (!planned.insert(entry).second) continue;
        if (isFolder) {
            folders.push_back({source, entry + "/"});
        } else {
            CollectFile(std::move(source), std::move(entry), files, archive, &st);
        }
    }

    if (progress) {
        progress->SetStatusText("Archiving ...", 0);
        progress->SetStatusText("", 1);
    }
    ArchiveNames names;
    if (FileSize(path.c_str()) > 0 && !names.Read(path.c_str())) {
        errorText = names.failure.c_str();
        return false;
    }
    // The names planned, in lower case: made when a first "Keep Both" needs them.
    std::unordered_set<std::string> plannedLower;
    bool plannedLowerMade = false;
    auto plannedIgnoringCase = [&]() -> std::unordered_set<std::string>& {
        if (!plannedLowerMade)
            for (const LZipAddition& file : files) plannedLower.insert(Lower(file.entryName));
        plannedLowerMade = true;
        return plannedLower;
    };

    LZipEntryEdits edits;
    std::vector<LZipAddition> additions;
    // Into an archive without entries every file goes as it is.
    if (names.Empty()) additions.swap(files);
    int rememberedAnswer = 0;
    for (LZipAddition& file : files) {
        const std::vector<std::string> found = names.StoredIgnoringCase(file.entryName);
        if (found.empty()) {
            additions.push_back(file);
            continue;
        }
        int answer = rememberedAnswer;
        if (answer == 0) {
            LString text;
            text.Format(kConflictText, LEntryLastPart(file.entryName).c_str());
            LMessageBoxParams box;
            box.Init(nullptr, text.c_str(), kConflictTitle);
            box.button1 = kConflictReplace;
            box.button2 = kConflictSkip;
            box.button3 = kConflictKeepBoth;
            box.suppressionShown = true;
            box.suppressionTitle = kConflictForAll;
            answer = LMessageBox(box);
            if (box.suppressionState) rememberedAnswer = answer;
        }
        if (answer == 1) {
            for (const std::string& stored : found) edits.drop.insert(stored);
            additions.push_back(file);
        } else if (answer == 3) {
            std::string copy = CopyEntryName(temporaryFolder, file.entryName, [&](const std::string& name) {
                return names.HoldsIgnoringCase(name) || plannedIgnoringCase().count(Lower(name)) != 0;
            });
            if (!IsUsableEntryName(copy, false)) {
                errorText.Format(kBadNameText, copy.c_str());
                return false;
            }
            plannedIgnoringCase().insert(Lower(copy));
            additions.push_back({file.sourcePath, copy});
        }
    }
    // A folder source gets its own entry when nothing below it is added and
    // the archive does not have it yet.
    std::unordered_set<std::string> filledFolders;
    auto markParents = [&filledFolders](const std::string& name) {
        for (std::size_t slash = name.find('/'); slash != std::string::npos && slash + 1 < name.size();
             slash = name.find('/', slash + 1))
            filledFolders.insert(name.substr(0, slash + 1));
    };
    for (const LZipAddition& addition : additions) markParents(addition.entryName + "/");
    // Deepest first, so that a folder holding an empty folder gets no entry.
    std::stable_sort(folders.begin(), folders.end(), [](const LZipAddition& a, const LZipAddition& b) {
        return std::count(a.entryName.begin(), a.entryName.end(), '/') >
               std::count(b.entryName.begin(), b.entryName.end(), '/');
    });
    for (const LZipAddition& folder : folders) {
        if (names.Holds(folder.entryName) || filledFolders.count(folder.entryName)) continue;
        markParents(folder.entryName);
        additions.push_back(folder);
    }
    if (additions.empty()) return true;

    LZipAddOptions options = OptionsFor(*this, compressionLevel);
    std::string refusal;
    LTaskResult result = ApplyAdditions(path.c_str(), additions, edits, options, progress, names.Directory(), refusal);
    if (result != LTaskResult::Done) {
        SayWhyNotAdded(errorText, result, refusal);
        EnsureArchiveFile(path.c_str(), true);
        return false;
    }
    RefreshModificationTime();
    // The working folder's copies no longer match the archive.
    if (!workingFolder.IsEmpty() && LFolderExists(workingFolder.c_str())) {
        LDeleteFolderTreeForce(workingFolder.c_str());
        workingFolderReady = false;
    }
    return true;
}

namespace {

// Adds the source (a file or a folder tree) under the entry name, replacing
// entries of the same names instead of adding them twice.
bool AddSourceReplacing(LZipArchive& zip, const std::string& source, const std::string& entry, char level,
                        LWaitable* progress) {
    const char* archivePath = zip.path.c_str();
    ArchiveNames names;
    if (FileSize(archivePath) > 0 && !names.Read(archivePath)) {
        zip.errorText = names.failure.c_str();
        return false;
    }
    struct stat archiveStat;
    const struct stat* archive = stat(archivePath, &archiveStat) == 0 ? &archiveStat : nullptr;
    std::vector<LZipAddition> additions;
    LTaskResult result = CollectSource(source, entry, additions, progress, archive);
    if (result == LTaskResult::Failed) zip.errorText.Format(kSourceMissingText, source.c_str());
    if (result == LTaskResult::Done) {
        SkipExistingFolders(names, additions);
        LZipEntryEdits edits;
        ReplaceSameNames(names, additions, edits);
        std::string refusal;
        if (!additions.empty())
            result = ApplyAdditions(archivePath, additions, edits, OptionsFor(zip, level), progress, names.Directory(),
                                    refusal);
        SayWhyNotAdded(zip.errorText, result, refusal);
    }
    zip.RefreshModificationTime();
    if (result != LTaskResult::Done) zip.EnsureArchiveFile(archivePath, true);
    return result == LTaskResult::Done;
}

}  // namespace

bool LZipArchive::AddFileToFolder(const char* targetFolder, LWaitable* progress) {
    errorText = "";
    if (progress != nullptr && progress->IsSignalled()) return false;
    std::string name = LEntryTrimSlashes(LEntryWithSlashes(targetFolder ? targetFolder : ""));
    if (name.empty() || !EnsureArchiveFile(path.c_str(), true)) return false;
    std::string source = sourceBaseFolder.IsEmpty() ? name : std::string(sourceBaseFolder.c_str()) + "/" + name;
    return AddSourceReplacing(*this, source, name, '7', progress);
}

bool LZipArchive::AddFolderTree(LWaitable* progress, const char* folderPath, const char* targetFolder,
                                LArchiveItem* item) {
    LShortString name;
    LShortString parent;
    if (folderPath == nullptr || item == nullptr || !PathGetFileName(name, folderPath) ||
        !PathGetFolder(parent, folderPath))
        return false;
    if (!AddFolderEntry(name.c_str(), parent.c_str(), progress, targetFolder)) return false;
    struct stat st;
    item->name = name;
    item->folder.Set(targetFolder ? targetFolder : "");
    item->time = stat(folderPath, &st) == 0 ? st.st_mtime : 0;
    return true;
}

bool LZipArchive::AddFolderEntry(const char* folderName, const char* sourceFolder, LWaitable* progress,
                                 const char* targetFolder) {
    errorText = "";
    std::string name = LEntryTrimSlashes(LEntryWithSlashes(folderName ? folderName : ""));
    if (name.empty() || !EnsureArchiveFile(path.c_str(), true)) return false;
    std::string source = sourceFolder && *sourceFolder ? std::string(sourceFolder) + "/" + name : name;
    return AddSourceReplacing(*this, source, LEntryJoin(targetFolder ? targetFolder : "", name), compressionLevel,
                              progress);
}

bool LZipArchive::AddFolderWithZipTool(const char*, LArchiveItem* folderItem) {
    errorText = "";
    std::string folder = LEntryPathOfItem(folderItem);
    if (!IsUsableEntryName(folder, true)) {
        errorText.Format(kBadNameText, folder.c_str());
        return false;
    }
    // The folder is made in a fresh folder of its own, so that zip takes in
    // nothing but the new folder.
    LShortString staging;
    if (temporaryFolder.IsEmpty() || !PathJoin(staging, temporaryFolder.c_str(), "0XXXXXX") ||
        mkdtemp(staging.text) == nullptr)
        return false;
    std::string made = std::string(staging.c_str()) + "/" + folder;
    LSiblingTemporaryFolder zipStaging;
    bool ok = LCreateFolderRecursive(made.c_str()) && zipStaging.Create(path.c_str());
    if (ok) {
        std::string archiveArgument = path.c_str();
        if (archiveArgument[0] == '-') archiveArgument.insert(0, "./");
        LToolCommand command{"/usr/bin/zip", "-q", "-r", "-y", "-b", zipStaging.Path(), archiveArgument, "--", folder};
        command.workingFolder = staging.c_str();
        LWaitHandler nobody;
        ok = LRunTool(command, nobody).ExitedWith(0);
    }
    LDeleteFolderTreeForce(staging.c_str());
    if (!ok) {
        errorText = kChangeFailedText;
        EnsureArchiveFile(path.c_str(), true);
        return false;
    }
    RefreshModificationTime();
    return true;
}

// ---- Moving, renaming and deleting ----

namespace {

// Reads the directory of an archive that is to be changed; false with the
// reason in error when it cannot be read or is damaged (a copy would keep
// only the entries that were read).
bool ReadDirectoryToChange(const char* archivePath, LZipDirectory& directory, LZipDirectoryReport& report,
                           LShortString& error) {
    if (!LZipReadCentralDirectory(directory, archivePath, &report)) {
        error = kChangeFailedText;
        return false;
    }
    if (report.damaged) {
        error.Set(std::string_view(LZipDescribeDamage(report)));
        return false;
    }
    return true;
}

// Copies the archive with the edits into its place; false with the reason
// in the archive's error text (none when cancelled).
bool Rewrite(LZipArchive& zip, const char* archivePath, const LZipEntryEdits& edits, LWaitable* progress,
             const LZipDirectory& directory) {
    std::string refusal;
    LTaskResult result = LZipRewriteArchive(archivePath, edits, progress, &directory, &refusal);
    if (result == LTaskResult::Done) return true;
    if (result == LTaskResult::Failed) zip.errorText = refusal.empty() ? kChangeFailedText : refusal.c_str();
    return false;
}

// The edits that give the entry (or the folder with everything below it)
// whose listing name is oldPath the name newPath; false with the reason in
// error.
bool PlanRename(const LZipDirectory& directory, const std::string& oldPath, const std::string& newPath,
                LZipEntryEdits& edits, LShortString& error) {
    const LZipListingNames listed(directory);
    const std::string folderPrefix = oldPath + "/";
    std::unordered_set<std::string> kept;
    std::vector<std::pair<std::string, std::string>> renames;  // stored name, new name
    bool movingFolder = false;
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        const LZipDirectoryEntry& entry = directory.At(i);
        const std::string name(listed[i]);
        const bool below = name.compare(0, folderPrefix.size(), folderPrefix) == 0;
        if (name == oldPath || below)
            renames.emplace_back(entry.name, newPath + name.substr(oldPath.size()));
        else
            kept.insert(name);
        movingFolder = movingFolder || below;
    }
    if (renames.empty()) {
        error.Format(kItemNotFoundText, oldPath.c_str());
        return false;
    }
    // A file may not take a folder's name, nor a folder a file's.
    const std::string newFolderPrefix = newPath + "/";
    if (kept.count(newPath) ||
        (!movingFolder && std::any_of(kept.begin(), kept.end(), [&](const std::string& name) {
             return name.compare(0, newFolderPrefix.size(), newFolderPrefix) == 0;
         }))) {
        error.Format(kNameTakenText, newPath.c_str());
        return false;
    }
    for (const auto& [stored, renamed] : renames) {
        const bool folderEntry = renamed.back() == '/';
        if (kept.count(renamed)) {
            // A folder that is there already takes the moved folder's contents.
            if (folderEntry) {
                edits.drop.insert(stored);
                continue;
            }
            error.Format(kNameTakenText, renamed.c_str());
            return false;
        }
        if (renamed.size() > kMaxEntryName) {
            error.Format(kBadNameText, renamed.c_str());
            return false;
        }
        edits.rename[stored] = renamed;
    }
    return true;
}

}  // namespace

// A listing name and a name joined as the listing joins them: one '/'
// between, none after a folder that ends in '/' ("/" and "abs.txt" give
// "/abs.txt").
static std::string JoinListingName(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined.append(name);
    return joined;
}

// Gives the entries at oldPath the name newPath (see MoveItems). The name
// given is checked; the folder it goes into keeps its stored spelling
// ("./docs", "/abs").
static bool RenameEntries(LZipArchive& zip, LWaitable* progress, const char* archivePath, const std::string& oldPath,
                          const std::string& newPath) {
    zip.errorText = "";
    const std::string newName = LEntryLastPart(newPath);
    if (oldPath.empty() || !IsUsableEntryName(newName, false) || newPath.size() > kMaxEntryName) {
        zip.errorText.Format(kBadNameText, newPath.c_str());
        return false;
    }
    if (newPath == oldPath) return true;
    if (newPath.compare(0, oldPath.size() + 1, oldPath + "/") == 0) {
        zip.errorText.Format(kIntoItselfText, oldPath.c_str());
        return false;
    }
    LZipDirectory directory;
    LZipDirectoryReport report;
    if (!ReadDirectoryToChange(archivePath, directory, report, zip.errorText)) return false;
    LZipEntryEdits edits;
    if (!PlanRename(directory, oldPath, newPath, edits, zip.errorText)) return false;
    if (!Rewrite(zip, archivePath, edits, progress, directory)) return false;
    // The working folder's copies carry the old names.
    if (!zip.workingFolder.IsEmpty() && LFolderExists(zip.workingFolder.c_str())) {
        LDeleteFolderTreeForce(zip.workingFolder.c_str());
        zip.workingFolderReady = false;
    }
    zip.EnsureArchiveFile(archivePath, true);
    zip.RefreshModificationTime();
    return true;
}

bool LZipArchive::MoveItems(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                            LArchiveItem* destinationFolderItem) {
    if (progress) progress->SetStatusText("Moving ...", 0);
    std::string oldPath = item == nullptr ? std::string() : LZipItemPath(*item);
    const std::string destination = destinationFolderItem == nullptr ? std::string() : LZipItemPath(*destinationFolderItem);
    std::string newPath = JoinListingName(destination, LZipSplitListingName(oldPath).name);
    return RenameEntries(*this, progress, archivePath ? archivePath : path.c_str(), oldPath, newPath);
}

bool LZipArchive::RenameItem(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                             LArchiveItem* renamedItem) {
    if (progress) progress->SetStatusText("Renaming", 0);
    std::string oldPath = item == nullptr ? std::string() : LZipItemPath(*item);
    std::string newName = renamedItem == nullptr ? std::string()
                          : !renamedItem->name.IsEmpty() ? std::string(renamedItem->name.c_str())
                                                         : LEntryLastPart(LEntryPathOfItem(renamedItem));
    if (newName.empty() || newName.find_first_of("/\\") != std::string::npos) {
        errorText.Format(kBadNameText, newName.c_str());
        return false;
    }
    return RenameEntries(*this, progress, archivePath ? archivePath : path.c_str(), oldPath,
                         JoinListingName(LZipSplitListingName(oldPath).folder, newName));
}

namespace {

// One item to delete: its full name (LZipItemPath) and whether it is a
// folder, which goes with everything below it.
struct Deletion {
    std::string path;
    bool folder = false;
};

std::vector<Deletion> DeletionsOf(const LArchiveItem* list) {
    std::vector<Deletion> deletions;
    for (const LArchiveItem* item = list; item != nullptr; item = item->next) {
        std::string path = LZipItemPath(*item);
        if (!path.empty()) deletions.push_back({std::move(path), item->isFolder});
    }
    return deletions;
}

// The items to delete, by their full names: a file item names the entry of
// that listing name; a folder item its folder entry and every entry whose
// folder (as the listing shows it) is the folder or lies below it.
class Selection {
public:
    explicit Selection(const std::vector<Deletion>& deletions) {
        for (const Deletion& deletion : deletions) (deletion.folder ? folders_ : files_).insert(deletion.path);
    }

    bool Chooses(std::string_view listingName) const {
        const LZipListingParts parts = LZipSplitListingName(listingName);
        if (!parts.isFolder && files_.count(listingName) != 0) return true;
        return InSelectedFolder(parts.folder);
    }

private:
    bool InSelectedFolder(std::string_view folder) const {
        if (folders_.empty() || folder.empty()) return false;
        if (folders_.count(folder)) return true;
        for (std::size_t slash = folder.find('/', 1); slash != std::string_view::npos; slash = folder.find('/', slash + 1))
            if (folders_.count(folder.substr(0, slash))) return true;
        return false;
    }

    std::unordered_set<std::string_view> files_;
    std::unordered_set<std::string_view> folders_;
};

// Reads what the copy needs of each entry, and whether the selection takes
// it, in one pass over the directory. A name that holds '\' may read as
// another entry's: the listing names then need the whole directory first.
class DeletionSink final : public LZipEntrySink {
public:
    explicit DeletionSink(const Selection& selection) : selection_(selection) {}

    bool OnEntry(const LZipDirectoryEntry& entry) override {
        LZipCopyEntry& copy = entries.emplace_back(LZipCopyEntryOf(entry));
        if (entry.name.find('\\') != std::string::npos) namesWithBackslash = true;
        copy.dropped = selection_.Chooses(std::string_view(entry.name).substr(0, entry.name.find('\0')));
        return true;
    }
    void OnRestart() override {
        entries.clear();
        namesWithBackslash = false;
    }
    void OnExpectedCount(std::uint64_t count) override { entries.reserve(static_cast<std::size_t>(count)); }

    std::vector<LZipCopyEntry> entries;  // the archive's order
    bool namesWithBackslash = false;

private:
    const Selection& selection_;
};

// The entries of the archive with those the selection takes marked dropped,
// and the kept ones whose stored names hold '\' named by their repairs (held
// in `repairs`); false with the reason in error.
bool PlanDeletion(const char* archivePath, const Selection& selection, std::vector<LZipCopyEntry>& entries,
                  LZipEntryEdits& repairs, LShortString& error) {
    DeletionSink sink(selection);
    LZipDirectoryReport report;
    if (LZipReadCentralDirectoryInto(sink, archivePath, &report) != LTaskResult::Done) {
        error = kChangeFailedText;
        return false;
    }
    if (report.damaged) {
        error.Set(std::string_view(LZipDescribeDamage(report)));
        return false;
    }
    entries = std::move(sink.entries);
    if (!sink.namesWithBackslash) return true;
    LZipDirectory directory;
    if (!ReadDirectoryToChange(archivePath, directory, report, error)) return false;
    const LZipListingNames listed(directory);
    LZipPlanNameRepairs(directory, LZipEntryEdits(), repairs);
    entries.clear();
    for (std::size_t i = directory.Count(); i-- > 0;) {  // the archive's order
        LZipCopyEntry& copy = entries.emplace_back(LZipCopyEntryOf(directory.At(i)));
        copy.dropped = selection.Chooses(listed[i]);
        auto repaired = repairs.rename.find(directory.At(i).name);
        if (!copy.dropped && repaired != repairs.rename.end()) copy.newName = &repaired->second;
    }
    return true;
}

// Removes the working folder's copies of deleted entries; names that would
// lead out of the working folder are left alone.
void RemoveWorkingCopies(const LShortString& workingFolder, const std::vector<Deletion>& deletions) {
    if (workingFolder.IsEmpty() || !LFolderExists(workingFolder.c_str())) return;
    for (const Deletion& deletion : deletions) {
        LShortString normalized;
        LShortString copy;
        if (LNormalizeEntryName(deletion.path.c_str(), normalized, kEntryNameBackslashSeparates) !=
                LEntryNameVerdict::Ok ||
            !PathJoin(copy, workingFolder.c_str(), normalized.c_str()))
            continue;
        struct stat st;
        if (lstat(copy.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            LDeleteFolderTreeForce(copy.c_str());
        else
            unlink(copy.c_str());
    }
}

}  // namespace

// Deletes the entries the items name, in one copy of the archive without
// them. Names that match nothing are passed over as long as one matched.
static bool DeleteNames(LZipArchive& zip, LWaitable* progress, const char* archivePath,
                        const std::vector<Deletion>& deletions) {
    zip.errorText = "";
    if (deletions.empty()) return true;
    if (progress) {
        char status[kLShortStringSize];
        LShortenWithEllipsis(status, sizeof status, deletions.front().path.c_str(), kStatusWidth);
        progress->SetStatusText(status, 1);
    }
    const Selection selection(deletions);
    std::vector<LZipCopyEntry> entries;
    LZipEntryEdits repairs;
    if (!PlanDeletion(archivePath, selection, entries, repairs, zip.errorText)) return false;
    if (std::none_of(entries.begin(), entries.end(), [](const LZipCopyEntry& e) { return e.dropped; })) {
        zip.errorText = kNothingToDeleteText;
        return false;
    }
    std::string refusal;
    const LTaskResult result = LZipRewriteArchiveEntries(archivePath, entries, progress, &refusal);
    zip.RefreshModificationTime();
    if (result != LTaskResult::Done) {
        if (result == LTaskResult::Failed) zip.errorText = refusal.empty() ? kChangeFailedText : refusal.c_str();
        return false;
    }
    RemoveWorkingCopies(zip.workingFolder, deletions);
    return true;
}

bool LZipArchive::DeleteItems(LWaitable* progress, const char* archivePath, LArchiveItem* list) {
    if (progress) progress->SetStatusText("Deleting ...", 0);
    std::vector<Deletion> deletions = DeletionsOf(list);
    if (deletions.empty()) return false;
    return DeleteNames(*this, progress, archivePath ? archivePath : path.c_str(), deletions);
}

bool LZipArchive::DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) {
    if (progress) progress->SetStatusText("Deleting ...", 0);
    if (folderItem == nullptr) return false;
    LArchiveItem folder(*folderItem);
    folder.isFolder = true;
    std::vector<Deletion> deletions = DeletionsOf(&folder);
    if (deletions.empty()) return false;
    return DeleteNames(*this, progress, archivePath ? archivePath : path.c_str(), deletions);
}

void LZipArchive::RevertChanges(LWaitable* progress, const char* archivePath, const char*, LArchiveItem* list) {
    if (progress) progress->SetStatusText("Reverting ...", 0);
    DeleteNames(*this, progress, archivePath ? archivePath : path.c_str(), DeletionsOf(list));
}
