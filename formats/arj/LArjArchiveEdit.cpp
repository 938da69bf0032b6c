// The changing operations of the arj archive: adding, deleting, moving and
// renaming entries. Each works on a private copy (LArjWorkArea) that takes
// the archive's place only when every run of the tool succeeded.

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "archive/LAddQuestions.h"
#include "archive/LArchiveNameHelpers.h"
#include "formats/arj/LArjArchive.h"
#include "formats/arj/LArjWorkArea.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LNumberedPath.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

// Deletions use this limit too. With 200 names the tool runs three times, on 80, 80 and 40.
constexpr std::size_t kAddGroup = 80;  // names per add run

// Works byte by byte. The cast matters: std::tolower has undefined behaviour for a negative char,
// which bytes above 127 are where char is signed.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just as an empty folder does, so callers
    // cannot tell the two apart.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// The folder inside the archive of a target folder "<archive name>/<inside>".
bool FolderInside(const char* targetFolder, std::string& inside) {
    // Null or a target without '/' gives false and leaves inside alone. "a.arj/docs/" gives
    // "docs", while "a.arj/" gives true with an empty folder, which means the root of the archive.
    if (targetFolder == nullptr) return false;
    const char* slash = std::strchr(targetFolder, '/');
    if (slash == nullptr) return false;
    inside = slash + 1;
    while (!inside.empty() && inside.back() == '/') inside.pop_back();
    return true;
}

// An empty part brings no slash with it, so an entry in the root becomes "a.txt" and not "/a.txt".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (name.empty()) return folder;
    return folder + "/" + name;
}

// Asks about a path the tool is said not to take, offering a new name.
bool AskRename(void* ownerView, const char* format, const char* current, const char* renamed) {
    // The format must hold exactly two %s, first for the current path and then for the new one.
    LString text;
    text.Format(format, current, renamed);
    LMessageBoxParams box;
    box.Init(ownerView, text.c_str(), "Unsupported File Name");
    box.button1.Set("Rename");
    box.button2.Set("Don't add");
    // Only the answer 1, the Rename button, is a yes; whatever else the box returns means the file
    // is not added.
    return LMessageBox(box) == 1;
}

// True when the source is the archive itself: the two whole paths are compared as text, case
// ignored. A null source gives false. Both add operations ask this first, since an archive cannot
// be added to itself.
bool IsInsideArchivePath(const char* source, const LShortString& archivePath) {
    return source != nullptr && strcasecmp(source, archivePath.c_str()) == 0;
}

}  // namespace

// Tries one character after another, from the last to the first, and returns the first pattern
// that fits this folder alone. For "docs/src" beside a sibling "srd", "sr?" fits both and is
// dropped; "s?c" fits only "src", so the result is "docs/s?c". The siblings may include the
// folder's own name.
std::string LArjFolderPattern(const std::string& relativeFolder, const std::vector<std::string>& siblings) {
    const std::size_t slash = relativeFolder.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : relativeFolder.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? relativeFolder : relativeFolder.substr(slash + 1);
    if (name.empty()) return std::string();
    // Wildcard characters of the name itself stay wildcards: they are part
    // of the check below. The tool's '?' stands for one byte, so a character
    // of several bytes is replaced by '*'.
    for (std::size_t end = name.size(); end > 0;) {
        // end is one past the character being tried. The loop below steps back over UTF-8
        // continuation bytes (10xxxxxx) to the first byte of the character, so a character is
        // replaced whole and never cut in two.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) --start;
        std::string pattern = name;
        pattern.replace(start, end - start, 1, end - start == 1 ? '?' : '*');
        end = start;
        const std::string lowered = Lower(pattern);
        // The pattern must still match the folder's own name, or the tool would find nothing to
        // add.
        bool unique = LWildcardMatch(lowered.c_str(), Lower(name).c_str());
        for (const std::string& sibling : siblings) {
            // The folder itself is left out by its exact spelling. A sibling that differs only in
            // case, such as "Src" beside "src", does count; it matches every pattern that matches
            // the folder, so the result is then "".
            if (unique && sibling != name && LWildcardMatch(lowered.c_str(), Lower(sibling).c_str())) unique = false;
        }
        // Only the last part of the path carries the wildcard; the parent goes back unchanged.
        if (unique) return parent + pattern;
    }
    return std::string();
}

// The folders must already exist under stagingRoot, because the siblings a pattern has to avoid
// are read from the disk. The result can be shorter than relative, since a folder without a
// pattern gets no name here, so its indexes must not be used with isFolder afterwards.
std::vector<std::string> LArjArchive::AddNames(const std::string& stagingRoot, const std::vector<std::string>& relative,
                                               const std::vector<bool>& isFolder) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < relative.size(); ++i) {
        if (!isFolder[i]) {
            names.push_back(relative[i]);
            continue;
        }
        // A folder name would make the tool add what the folder holds; a
        // pattern that matches the folder alone adds its own entry.
        const std::size_t slash = relative[i].rfind('/');
        // A folder without a slash has the staging root itself as its parent; for "docs/src" the
        // names are read from "<root>/docs".
        std::string parent = stagingRoot;
        if (slash != std::string::npos) {
            parent += '/';
            parent.append(relative[i], 0, slash);
        }
        const std::string pattern = LArjFolderPattern(relative[i], FolderNames(parent));
        if (!pattern.empty()) names.push_back(pattern);
    }
    return names;
}

// All groups go into the same copy of the archive. The first run that fails or is cancelled ends
// the loop; what earlier groups added stays in the copy, which callers then leave uncommitted. An
// empty list runs nothing and counts as Done.
LArjArchive::RunOutcome LArjArchive::AddInGroups(LWaitable& progress, LArjWorkArea& area,
                                                 const std::string& stagingRoot, const std::vector<std::string>& names,
                                                 const std::vector<bool>& isFolder) {
    const std::vector<std::string> arguments = AddNames(stagingRoot, names, isFolder);
    LArjRunSpec spec;
    spec.code = kArjAdd;
    spec.archive = area.Copy();
    spec.password = Password();
    // The names are relative, so the tool has to run in the folder they are relative to.
    spec.workingFolder = stagingRoot;
    for (std::size_t next = 0; next < arguments.size(); next += kAddGroup) {
        const std::size_t end = std::min(arguments.size(), next + kAddGroup);
        // Only the names change from run to run; the rest of the spec is reused.
        spec.names.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next),
                          arguments.begin() + static_cast<std::ptrdiff_t>(end));
        const RunOutcome outcome = RunTool(progress, spec, true);
        if (outcome != RunOutcome::Done) return outcome;
    }
    return RunOutcome::Done;
}

// Copies the source into a scratch folder at the path it shall have in the archive, then adds it
// from there by that relative path. The questions to the user come before the copying, and the
// archive is copied last, so a refusal or a failed copy ends the call before any work on the
// archive.
bool LArjArchive::AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                          int flags) {
    errorText = "";
    // Takes the place of a missing progress object, so the code below can use the reference
    // without checking for null.
    LWaitHandler nobody;
    LWaitable& waitable = progress != nullptr ? *progress : nobody;
    std::string inside;
    if (!ready || sourcePath == nullptr || targetFolder == nullptr || *targetFolder == 0) return false;
    if (IsInsideArchivePath(sourcePath, path)) {
        waitable.ReportError(kAddArchiveToItselfText);
        return false;
    }
    if (!FolderInside(targetFolder, inside)) return false;

    bool replace = flags != 0;
    LShortString fileName;
    PathGetFileName(fileName, sourcePath);
    // The whole path is checked and not just the file name, so a plain name in a folder with
    // special characters leads to the question too.
    if (!IsAsciiString(sourcePath)) {
        LShortString folder, extension, renamedPath, renamedName;
        PathGetFolder(folder, sourcePath);
        PathGetExtension(extension, sourcePath);
        renamedName.Format("Renamed_File%s", extension.c_str());
        PathJoin(renamedPath, folder.c_str(), renamedName.c_str());
        if (!AskRename(owner,
                       "The source file %s contains special characters which the arj tool does not support. Do you "
                       "wish to rename the file to %s or quit adding and rename it manually?",
                       sourcePath, renamedPath.c_str())) {
            return false;
        }
        // The file goes into the archive under the new name; the source
        // itself is left alone.
        fileName = renamedName;
        // The caller's consent to replace was for the original name. The new name may belong to
        // another stored entry, so the conflict check must run again for it.
        replace = false;
    }

    LArjScratchFolder staging;
    if (!staging.Make(temporaryFolder.c_str())) {
        errorText = "The file cannot be added: no private folder could be made.";
        return false;
    }
    LShortString relative, staged;
    // relative is the path inside the archive and staged is the same path below the scratch
    // folder. The two must stay in step, because the tool is given relative and finds the file at
    // staged.
    if (!PathJoin(relative, inside.c_str(), fileName.c_str()) ||
        !PathJoin(staged, staging.Path().c_str(), relative.c_str())) {
        errorText = "The file cannot be added: its path is too long.";
        return false;
    }
    // This is the only guard against overwriting: the tool's add replaces an entry of the same
    // name without a question.
    if (!replace && !ResolveAddConflict(owner, items, inside.c_str(), relative, staged, replace)) return false;

    struct stat source {};
    // The size is set before the copy is made and stays set when a later step fails. A source that
    // cannot be examined gives 0.
    if (item != nullptr) item->size = stat(sourcePath, &source) == 0 ? static_cast<std::uint64_t>(source.st_size) : 0;
    LShortString stagedFolder;
    PathGetFolder(stagedFolder, staged.c_str());
    if (!LFolderExists(stagedFolder.c_str())) LCreateFolderRecursive(stagedFolder.c_str());
    if (LCopyFileWithProgress(&waitable, sourcePath, staged.c_str()) != LTaskResult::Done) return false;

    LArjWorkArea area;
    if (!BeginChange(area, true)) return false;
    if (AddInGroups(waitable, area, staging.Path(), {relative.c_str()}, {false}) != RunOutcome::Done) {
        return false;
    }
    return Commit(area);
}

// Builds the whole tree in a scratch folder first and adds it to the archive afterwards, with one
// commit at the end. The options value is not used.
bool LArjArchive::AddFiles(LWaitable* progress, const LStringList* sources, int, const char* basePath,
                           const char* targetFolder) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& waitable = progress != nullptr ? *progress : nobody;
    if (!ready || sources == nullptr) return false;
    // All sources are checked before the first is staged, so one that is the archive itself stops
    // the whole call before any copying.
    for (std::uint64_t i = 0; i < sources->count; ++i) {
        if (IsInsideArchivePath((*sources)[i], path)) {
            waitable.ReportError(kAddArchiveToItselfText);
            return false;
        }
    }
    waitable.SetStatusText("Preparing ...", 0);

    std::string target = targetFolder != nullptr ? targetFolder : "";
    if (basePath != nullptr && !IsAsciiString(basePath)) {
        LShortString root, renamed;
        PathGetRoot(root, target.c_str());
        PathJoin(renamed, root.c_str(), "Renamed_Folder");
        if (!AskRename(owner,
                       "The source folder %s contains special characters which the arj tool does not support. Do "
                       "you wish to rename the folder to %s or quit adding and rename it manually?",
                       basePath, renamed.c_str())) {
            return false;
        }
        target = renamed.c_str();
    }
    std::string inside;
    // A target without a folder part means the root of the archive here, whereas AddFile refuses a
    // target without a slash.
    if (!FolderInside(target.c_str(), inside)) inside.clear();

    // Everything is staged in a private folder of this call.
    LArjScratchFolder staging;
    if (!staging.Make(temporaryFolder.c_str())) {
        errorText = "The files cannot be added: no private folder could be made.";
        return false;
    }
    std::vector<std::string> names;
    // Runs parallel to names: each name pushed needs its flag pushed with it, or AddNames would
    // treat files as folders.
    std::vector<bool> isFolder;
    bool skipAll = false;
    for (std::uint64_t i = 0; i < sources->count; ++i) {
        const char* source = (*sources)[i];
        if (source == nullptr || *source == 0) continue;
        LShortString relativeToBase;
        // With the base "/home/u", the source "/home/u/docs/a.txt" becomes "docs/a.txt". Without a
        // base, or when no relative path can be made, only the file name is kept, so files from
        // different folders can then meet under one name.
        if (basePath == nullptr || !PathGetRelativeToFolder(relativeToBase, basePath, source)) {
            PathGetFileName(relativeToBase, source);
        }
        const std::string relative = Join(inside, relativeToBase.c_str());
        LShortString staged;
        if (!PathJoin(staged, staging.Path().c_str(), relative.c_str())) continue;
        struct stat info {};
        // A folder is staged empty and gets only its own entry; its files are added when they are
        // among the sources themselves. When stat fails, the source takes the file path below.
        if (stat(source, &info) == 0 && S_ISDIR(info.st_mode)) {
            LCreateFolderRecursive(staged.c_str());
            names.push_back(relative);
            isFolder.push_back(true);
            continue;
        }
        std::string stagedRelative = relative;
        // The scratch folder belongs to this call, so an existing file means that an earlier
        // source had the same relative path. The later one is staged under a copy name instead of
        // overwriting the first, and is left out when no free name is found.
        if (LFileExists(staged.c_str())) {
            unsigned long counter = 1;
            LShortString copyName;
            if (!LMakeCopyName(copyName, staged.c_str(), counter) || LFileExists(copyName.c_str())) continue;
            LShortString copyRelative;
            // The stored name must follow the new file name, so it is worked out again relative to
            // the staging root.
            PathGetRelativeToFolder(copyRelative, staging.Path().c_str(), copyName.c_str());
            staged = copyName;
            stagedRelative = copyRelative.c_str();
        }
        LString detail;
        char cut[64];
        Utf8SafeCopy(cut, source, 50);
        // 1048576 bytes count as one MB, so a file of 1572864 bytes shows as "1.50 MB".
        detail.Format("%s... (%.2f MB)", cut, static_cast<double>(info.st_size) / 1048576.0);
        waitable.SetStatusText(detail.c_str(), 1);
        LShortString stagedFolder;
        PathGetFolder(stagedFolder, staged.c_str());
        if (!LFolderExists(stagedFolder.c_str())) LCreateFolderRecursive(stagedFolder.c_str());
        const LTaskResult copied = LCopyFileWithProgress(&waitable, source, staged.c_str());
        if (copied == LTaskResult::Done) {
            names.push_back(stagedRelative);
            isFolder.push_back(false);
            continue;
        }
        // The archive has not been copied yet, so stopping here leaves it as it was.
        if (copied == LTaskResult::Cancelled) return false;
        if (skipAll) continue;
        // Answer 2 gives up the whole add. Answer 3 skips this file and all later failures without
        // asking again. Other answers skip this file only.
        const int answer = AskCopyFailure(owner, staged.c_str());
        if (answer == 2) return false;
        if (answer == 3) skipAll = true;
    }

    waitable.SetIndeterminate();
    waitable.SetStatusText("Compressing", 0);
    char shortened[kLShortStringSize];
    LShortenWithEllipsis(shortened, sizeof shortened, path.c_str(), 50);
    waitable.SetStatusText(shortened, 1);
    // Reached when no source could be staged, neither a file nor a folder entry. It is checked
    // before the work area so that the archive is not copied for nothing.
    if (names.empty()) {
        ShowAddEmptyFolder(owner);
        return false;
    }
    LArjWorkArea area;
    if (!BeginChange(area, true)) return false;
    if (AddInGroups(waitable, area, staging.Path(), names, isFolder) != RunOutcome::Done) return false;
    return Commit(area);
}

// Needs no staging: the path already lies in the working folder, so the tool runs right there and
// the path relative to it is the entry's name. A path for which no relative one can be made is
// refused.
bool LArjArchive::AddFileToFolder(const char* stagedPath, LWaitable* progress) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& waitable = progress != nullptr ? *progress : nobody;
    LShortString relative;
    if (!ready || stagedPath == nullptr || workingFolder.IsEmpty() ||
        !PathGetRelativeToFolder(relative, workingFolder.c_str(), stagedPath)) {
        return false;
    }
    struct stat info {};
    // lstat does not follow links, so a link to a folder is not treated as a folder and its
    // target's tree is not added.
    if (lstat(stagedPath, &info) != 0) return false;
    LArjWorkArea area;
    if (!BeginChange(area, true)) return false;
    const bool folder = S_ISDIR(info.st_mode);
    // A folder: its own entry, then its whole tree.
    if (AddInGroups(waitable, area, workingFolder.c_str(), {relative.c_str()}, {folder}) != RunOutcome::Done) {
        return false;
    }
    // Given a plain folder name the tool adds what the folder holds, while the pattern used above
    // adds only the folder's own entry; both runs are needed. They share one copy and one commit,
    // so the archive gets both or neither.
    if (folder) {
        LArjRunSpec spec;
        spec.code = kArjAdd;
        spec.archive = area.Copy();
        spec.names = {relative.c_str()};
        spec.recurse = true;
        spec.password = Password();
        spec.workingFolder = workingFolder.c_str();
        if (RunTool(waitable, spec, true) != RunOutcome::Done) return false;
    }
    return Commit(area);
}

// Walks the list through next and deletes by full name in groups, all on one copy. When a group
// fails, the groups before it are dropped along with the copy.
bool LArjArchive::DeleteItems(LWaitable* progress, const char*, LArchiveItem* list) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& waitable = progress != nullptr ? *progress : nobody;
    if (!ready) return false;
    waitable.SetStatusText("Deleting ...", 0);
    std::vector<std::string> names;
    for (const LArchiveItem* item = list; item != nullptr; item = item->next) {
        const std::string name = FullName(*item);
        if (!name.empty()) names.push_back(name);  // a folder name takes what the folder holds too
    }
    // An empty list, or one without usable names, has nothing to delete and counts as success.
    if (names.empty()) return true;
    LArjWorkArea area;
    if (!BeginChange(area, true)) return false;
    LArjRunSpec spec;
    spec.code = kArjDelete;
    spec.archive = area.Copy();
    for (std::size_t next = 0; next < names.size(); next += kAddGroup) {
        const std::size_t end = std::min(names.size(), next + kAddGroup);
        spec.names.assign(names.begin() + static_cast<std::ptrdiff_t>(next),
                          names.begin() + static_cast<std::ptrdiff_t>(end));
        char shortened[kLShortStringSize];
        LShortenWithEllipsis(shortened, sizeof shortened, spec.names.front().c_str(), 50);
        waitable.SetStatusText(shortened, 1);
        LArjCommandLine tool;
        if (RunTool(waitable, spec, true, &tool) != RunOutcome::Done) return false;
        // A run can succeed without deleting anything, so the output is read as well. The space
        // before the 0 matters: without it "10 file(s)" would match too.
        if (tool.GetOutput().find(" 0 file(s)") != std::string::npos) {
            errorText = "Nothing was deleted: the items are not in the archive.";
            return false;
        }
    }
    // The opened copies are removed only after the commit, so a failed deletion leaves them in
    // place.
    if (!Commit(area)) return false;
    // Copies of the deleted items opened before are out of date now.
    for (const std::string& name : names) {
        LShortString copy;
        // Without a working folder there are no such copies, and the name must not be joined to an
        // empty path.
        if (!workingFolder.IsEmpty() && PathJoin(copy, workingFolder.c_str(), name.c_str())) {
            struct stat info {};
            // lstat looks at the entry itself, so for a link the link is removed and not what it
            // points to.
            if (lstat(copy.c_str(), &info) == 0) {
                if (S_ISDIR(info.st_mode)) {
                    LDeleteFolderTreeForce(copy.c_str());
                } else {
                    unlink(copy.c_str());
                }
            }
        }
    }
    return !waitable.IsSignalled();
}

// Null counts as done. DeleteItems works on a copy of the item, which is freed here; the caller
// keeps its own. The folder's name alone takes its contents along.
bool LArjArchive::DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) {
    if (folderItem == nullptr) return true;
    auto* copy = new LArchiveItem(*folderItem);
    const bool deleted = DeleteItems(progress, archivePath, copy);
    delete copy;
    return deleted;
}

// Moves an entry by extracting, deleting and adding it again on one copy. For "docs/a.txt" to
// "old/a.txt" the file comes out at "from/docs/a.txt", is renamed to "to/old/a.txt" and is added
// from "to". The archive changes only at the final commit, so a failure halfway cannot lose the
// item. Equal or empty paths give false without an error text.
bool LArjArchive::Relocate(LWaitable& progress, const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || from == to) return false;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        // An existing target must be refused here, because the tool's add would replace it without
        // asking. The comparison is by exact case.
        if (FullName(*item) == to) {
            errorText.Format("An item named \"%s\" exists already.", to.c_str());
            return false;
        }
    }
    LArjWorkArea area;
    if (!BeginChange(area, true)) return false;
    // rename() fails across file systems, so both folders are made in the same work area. Keeping
    // them apart prevents the old and new paths from colliding, for instance when "docs" becomes
    // "docs/old".
    const std::string extracted = area.MakeFolder("from");
    const std::string staged = area.MakeFolder("to");
    if (extracted.empty() || staged.empty()) {
        errorText = "The item cannot be moved: no private folder could be made.";
        return false;
    }
    // The item (with what it holds) out of the copy...
    LArjRunSpec extract;
    extract.code = kArjExtract;
    extract.archive = area.Copy();
    extract.target = extracted;
    extract.names = {from};
    extract.password = Password();
    // Not cancellable, like the delete and tree runs below; only the runs inside AddInGroups can
    // be cancelled, and that too ends before the commit.
    if (RunTool(progress, extract, false) != RunOutcome::Done) return false;
    // ... to its new place in the staging tree ...
    const std::string source = extracted + "/" + from;
    const std::string destination = staged + "/" + to;
    struct stat info {};
    LShortString parent;
    PathGetFolder(parent, destination.c_str());
    // The lstat also catches an extraction that produced nothing. Its result is needed again below
    // to tell a folder from a file, when the source path no longer exists. The parent must be
    // there before the rename.
    if (lstat(source.c_str(), &info) != 0 || !LCreateFolderRecursive(parent.c_str()) ||
        rename(source.c_str(), destination.c_str()) != 0) {
        errorText.Format("\"%s\" could not be taken out of the archive to be moved.", from.c_str());
        return false;
    }
    // ... out of the archive, and in again under the new name.
    LArjRunSpec remove;
    remove.code = kArjDelete;
    remove.archive = area.Copy();
    remove.names = {from};
    // The deletion must come before the add. When "docs" moves to "docs/old", deleting "docs"
    // afterwards would take the new entries with it.
    if (RunTool(progress, remove, false) != RunOutcome::Done) return false;
    const bool folder = S_ISDIR(info.st_mode);
    if (AddInGroups(progress, area, staged, {to}, {folder}) != RunOutcome::Done) return false;
    if (folder) {
        LArjRunSpec tree;
        tree.code = kArjAdd;
        tree.archive = area.Copy();
        tree.names = {to};
        tree.recurse = true;
        tree.password = Password();
        tree.workingFolder = staged;
        // A folder with nothing in it has no tree to add; the run above has dealt with its own
        // entry.
        if (!FolderNames(destination).empty() && RunTool(progress, tree, false) != RunOutcome::Done) return false;
    }
    return Commit(area);
}

// Keeps the item's name and changes only its folder: "docs/a.txt" moved to "old" becomes
// "old/a.txt", and without a destination "a.txt". Only the given item is moved, not those linked
// after it.
bool LArjArchive::MoveItems(LWaitable* progress, const char*, LArchiveItem* item, LArchiveItem* destinationFolderItem) {
    errorText = "";
    LWaitHandler nobody;
    if (!ready || item == nullptr) return false;
    const std::string folder = destinationFolderItem != nullptr ? FullName(*destinationFolderItem) : std::string();
    return Relocate(progress != nullptr ? *progress : nobody, FullName(*item), Join(folder, item->name.c_str()));
}

// The new path is built from both the folder and the name of renamedItem, so a different folder
// there moves the entry as well.
bool LArjArchive::RenameItem(LWaitable* progress, const char*, LArchiveItem* item, LArchiveItem* renamedItem) {
    errorText = "";
    LWaitHandler nobody;
    LWaitable& waitable = progress != nullptr ? *progress : nobody;
    if (!ready || item == nullptr || renamedItem == nullptr) return false;
    waitable.SetStatusText("Renaming", 0);
    return Relocate(waitable, FullName(*item), FullName(*renamedItem));
}
