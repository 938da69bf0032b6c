#pragma once
// Writing extracted entries strictly below a destination folder.
//
// Every extractor writes through these classes and nothing else:
//
//   LExtractDestination destination;
//   if (int error = destination.Open(folder)) ... fail the whole extraction
//   for each entry:
//     LShortString name;
//     verdict = LNormalizeEntryName(stored, name, options, &isFolder);
//     if (verdict != Ok) { LDescribeEntryRefusal(...); report; continue; }
//     folder entry:  destination.CreateFolder(name)
//     file entry:    destination.StatEntry(name, &info) for the overwrite policy, then
//                    LExtractedFile file; file.Begin(destination, name);
//                    write to file.Descriptor(); file.Commit(time, replace) or file.Abort()
//                    (or first file.BeginNew(destination, name): EEXIST sends
//                    the caller to the overwrite policy and Begin)
//     tool output:   destination.MoveIn(stagingFolder, stagedName, name, replace)
//     links:         destination.CreateSymbolicLink(name, target, replace),
//                    destination.CreateHardLink(extractedName, name, replace)
//
// Paths are resolved below the destination's descriptor with openat2 and
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or, where the kernel refuses openat2,
// one component at a time with O_NOFOLLOW: a symbolic link met on the way
// (one the archive placed, say) is never followed, and nothing is created
// outside the destination. Relative names must be in normalised form
// (LNormalizeEntryName); any other name is refused with EINVAL.
//
// Operations answer 0 or an errno value: ELOOP when a symbolic link stands in
// the path, ENOTDIR when a file stands where a folder is needed, EEXIST when
// an entry exists and may not be replaced. LDescribeExtractFailure words them.
//
// Two entries of one archive may land on one name ("abs.txt" and "/abs.txt",
// "./x" and "x", "a\b" and "a/b", "d" and "d/"). The destination remembers
// what it placed: a second entry at a name placed before is refused with
// kLExtractNameCollides by every operation (StatEntry too, before any
// overwrite question), so no entry of an archive replaces another of it.

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unordered_set>

#include "foundation/text/LString.h"

class LExtractDestination {
public:
    LExtractDestination() = default;
    ~LExtractDestination() { Close(); }
    LExtractDestination(const LExtractDestination&) = delete;
    LExtractDestination& operator=(const LExtractDestination&) = delete;

    // Opens the destination folder (the user's choice; a link to a folder is
    // accepted here, and only here).
    int Open(const char* folder);
    void Close();
    int Descriptor() const { return fd_; }

    // Makes the folder and its missing parents below the destination (0777
    // filtered by the file-creation mask). An existing folder is fine.
    int CreateFolder(const char* relative);
    // lstat of the entry below the destination (its folders are not created);
    // ENOENT when there is none.
    int StatEntry(const char* relative, struct stat* info);
    // Opens the folder that holds the entry (made with its parents when
    // create is set) and gives its descriptor (the caller closes it) and the
    // entry's last component.
    int OpenParent(const char* relative, bool create, int* parentFd, LShortString& leaf);
    // Moves a file or symbolic link that a tool made in a private staging
    // folder (stagedName below stagingFolder, normalised, found under the same
    // rules: no link on the way is followed) to the entry's place; across file
    // systems it is copied, then deleted. A staged folder only makes the
    // folder. Other kinds of entries are refused (EPERM). Without replace an
    // existing entry stays and EEXIST is answered.
    int MoveIn(const char* stagingFolder, const char* stagedName, const char* relative, bool replace);
    // Makes a symbolic link holding the target text as it is, at the entry's
    // place (its folders made). A target that leads out of the destination
    // (LLinkTargetStaysBelow) is refused with kLExtractLinkLeadsOut, and the
    // link is never followed by any operation of this class. Without replace
    // an existing entry stays and EEXIST is answered; a folder there is never
    // replaced (EISDIR). MoveIn refuses a staged link the same way.
    int CreateSymbolicLink(const char* relative, const char* target, bool replace);
    // Makes the entry a second name of an entry below the destination (a file
    // or a link, itself never followed; a folder gives EPERM), both found
    // under the rules above. Replace as for CreateSymbolicLink.
    int CreateHardLink(const char* existingRelative, const char* relative, bool replace);
    // Notes the name of a file prepared by LExtractedFile::PrepareNew as
    // placed, once it was committed.
    void NoteFileWritten(const char* relative) { NotePlaced(relative, false); }

private:
    friend class LExtractedFile;

    // kLExtractNameCollides when an earlier entry was placed at the name (a
    // folder only collides with a file or link, and the other way round).
    int CheckFree(const char* relative, bool folder) const;
    void NotePlaced(const char* relative, bool folder);

    // The folder that holds the entry, found (or made) below the destination:
    // a descriptor the destination keeps (the caller must not close it). The
    // last folder found is kept, so the entries of one folder share one walk.
    // made: the folder was made by this destination since Open.
    int ParentFolder(const char* relative, bool create, int* folderFd, LShortString& leaf, bool* made = nullptr);
    // Before the first file is written into a folder (the entry's folder
    // part, open at folderFd), what killed runs left there under hidden
    // names of their own goes: the run that writes into a folder clears
    // it, whoever's start it is. What a live process is writing stays.
    void ClearLeftoversOnce(const char* relative, int folderFd);

    // A copy of the kept folder's descriptor (or the destination's) that
    // the files prepared in it share, closed with the last of them.
    struct SharedFolder {
        int fd = -1;
        ~SharedFolder();
    };
    std::shared_ptr<const SharedFolder> ShareFolder(int folderFd);

    int fd_ = -1;
    LShortString cachedFolder_;  // relative path of the kept folder
    int cachedFd_ = -1;
    bool cachedMade_ = false;    // the kept folder was made since Open
    std::shared_ptr<const SharedFolder> shared_;
    int sharedOf_ = -1;          // the descriptor shared_ copies
    // Folders made since Open, as entries or on the way to one: nothing in
    // them but what this destination placed, unless another process put it.
    std::unordered_set<std::string> madeFolders_;
    std::unordered_set<std::string> placedFiles_;    // files and links placed since Open
    std::unordered_set<std::string> placedFolders_;  // folders made as entries since Open
    std::unordered_set<std::string> clearedFolders_;  // folders cleared of leftovers since Open
};

// The answer for a symbolic link whose target leads out of the destination
// (a value no call on the way answers).
inline constexpr int kLExtractLinkLeadsOut = EDOM;
// The answer for an entry whose name an earlier entry of the same
// extraction took.
inline constexpr int kLExtractNameCollides = ENOTUNIQ;

// Whether the symbolic link `leaf` in the open folder, placed at the entry
// `relative` below a destination, would lead below it (LLinkTargetStaysBelow).
bool LStagedLinkStaysBelow(int folder, const char* leaf, const char* relative);

// Keeps the time the file got when it was written.
inline constexpr std::int64_t kLExtractKeepTime = INT64_MIN;

// One extracted file: written into a unique hidden name in the target's
// folder and renamed over the target only at Commit, so a failed or cancelled
// extraction never loses a file that was there before. An uncommitted file is
// removed with the object.
//
// An entry whose place is free can be begun without the overwrite question
// (BeginNew): it is written the same way, and Commit never replaces what
// took the name meanwhile. Either way a killed run leaves only a hidden name
// of its own, which the next start takes away.
class LExtractedFile {
public:
    LExtractedFile() = default;
    ~LExtractedFile() { Abort(); }
    LExtractedFile(const LExtractedFile&) = delete;
    LExtractedFile& operator=(const LExtractedFile&) = delete;

    // Makes the entry's folders and the temporary file. mode: the file's
    // permission bits, filtered by the file-creation mask.
    int Begin(LExtractDestination& destination, const char* relative, mode_t mode = 0666);
    // Makes the entry's folders and the temporary file when nothing has the
    // entry's name: EEXIST when anything of that name is there (a link too),
    // and nothing was made then. Commit then never replaces.
    int BeginNew(LExtractDestination& destination, const char* relative, mode_t mode = 0666);
    // BeginNew in two steps, for a file written on another thread: the checks
    // and the entry's folders here, on the destination's thread; the hidden
    // file (Create), its contents and Commit may then follow on one other
    // thread while the destination goes on. Commit does not note the name as
    // placed: the destination's thread does (LExtractDestination::NoteFileWritten).
    // In a folder this destination made, a name it did not place is free
    // without a look (what another process put there meanwhile is still
    // never replaced: Commit answers EEXIST), and the files prepared in one
    // folder share one descriptor of it.
    int PrepareNew(LExtractDestination& destination, const char* relative, mode_t mode = 0666);
    int Create();
    int Descriptor() const { return fd_; }
    // Writes every byte (0 or errno).
    int Write(const void* data, std::size_t length);
    // Gives the file the modification time (seconds since 1970;
    // kLExtractKeepTime keeps it), then renames it to the entry's name.
    // Without replace an existing entry stays and EEXIST is answered. On
    // failure the temporary file is removed (a file begun in place: deleted).
    int Commit(std::int64_t modificationTime, bool replace = true);
    // Removes the temporary file (or the file begun in place); the target is untouched.
    void Abort();

private:
    int fd_ = -1;
    int folderFd_ = -1;
    // The descriptor folderFd_ is, when shared with other prepared files.
    std::shared_ptr<const LExtractDestination::SharedFolder> sharedFolder_;
    std::string temporaryName_;
    std::string leaf_;
    bool onlyNew_ = false;  // begun by BeginNew
    mode_t mode_ = 0;       // of a prepared file, until Create
    // The destination and the entry's name, noted as placed at Commit.
    LExtractDestination* destination_ = nullptr;
    std::string relative_;
};

// "\"<name>\" was not extracted: <reason>." for an errno value of the
// operations above.
void LDescribeExtractFailure(LString& text, const char* name, int error);

// A write failure no later entry can escape (the volume is full, over its
// quota, read-only or failing): the reason, then the file that failed.
void LDescribeVolumeFailure(LString& text, const char* name);

// Test hook: false makes the operations walk component by component as on a
// kernel without openat2; true restores the normal choice.
void LSetOpenat2AllowedForTesting(bool allowed);
