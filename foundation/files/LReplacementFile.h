#pragma once
// The one way to rewrite a file safely: the new contents go into a uniquely
// named temporary file beside the target, which replaces the target by
// rename() only when everything was written. Until then (and on failure or
// cancel) the target stays as it was; an uncommitted temporary file is
// deleted with the object.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

class LReplacementFile {
public:
    LReplacementFile() = default;
    ~LReplacementFile() { Discard(); }
    LReplacementFile(const LReplacementFile&) = delete;
    LReplacementFile& operator=(const LReplacementFile&) = delete;

    // Makes the temporary file (private while it is written) in the target's
    // folder. At Commit the file gets the mode of the target it replaces, or
    // for a new target `newFileMode` filtered by the file-creation mask,
    // unless SetMode chose one.
    bool Create(const char* target, mode_t newFileMode = 0666);
    // The descriptor to write to (-1 before Create or after Commit/Discard).
    int Descriptor() const { return fd_; }
    const char* TemporaryPath() const { return temporary_.c_str(); }
    const char* TargetPath() const { return target_.c_str(); }
    void SetMode(mode_t mode);
    // Without the wait, Commit still writes the data out before the rename,
    // so that a crash leaves the old file or the whole new one, but does not
    // wait for the disk to hold the change: a crash soon after may lose it.
    // For records the program keeps about itself, never for a user's data.
    void SetWaitForDisk(bool wait) { waitForDisk_ = wait; }

    // Flushes the data to the disk, sets the mode, renames the temporary
    // file over the target and flushes the folder entry. On failure the
    // temporary file is deleted and the target is untouched.
    bool Commit();
    // Commit, but the descriptor stays open on the file that is now the
    // target and passes to the caller, who closes it; -1 on failure.
    int CommitKeepingDescriptor();
    // Deletes the temporary file; the target is untouched.
    void Discard();

private:
    // Commits; with keptDescriptor the descriptor is not closed but handed out.
    bool Finish(int* keptDescriptor);

    int fd_ = -1;
    mode_t mode_ = 0;
    bool waitForDisk_ = true;
    std::string temporary_;
    std::string target_;
};

// A path beside `target` in its folder with a unique hidden name (no entry of
// that name exists when it is made); the caller creates the entry with
// O_EXCL, symlink() or mkdir() and tries again on EEXIST. The name records
// the process that made it (".tessary-<random>-<pid>-<start time>").
std::string LSiblingTemporaryName(const char* target);

// Removes the files and folders of such names in the target's folder that
// belong to this user and whose process has ended (a program killed in the
// middle of its work left them behind); what a running process made stays.
// Replacement files and sibling staging folders call it when they are made.
void LRemoveStaleSiblings(const char* target);
// The same for the entries in the folder itself.
void LRemoveStaleEntriesIn(const char* folder);
// The same for the folder open at the descriptor (which may be an O_PATH
// one), never following a link below it.
void LRemoveStaleEntriesAt(int folderFd);

// "<pid>-<start time>" of this process, as the names above record it, and
// whether the process such a stamp names has ended.
std::string LProcessStamp();
bool LProcessStampIsGone(const char* stamp);

// What LCommitStagedFile did.
enum class LStagedCommit {
    Done,           // the staged file is the target now
    TargetChanged,  // the target is not the expected file any more: nothing was changed
    Failed,         // nothing was changed; the staged file stays where it was
};

// Puts a finished file in the target's place in one step: a file a tool wrote
// into a staging folder beside the target, the last of a set of parts, a
// backup that takes an archive's place again, a link made beside a link, an
// unpacked component's folder. A file or folder gets the mode of the file it
// replaces (a new target keeps its own mode) and is flushed to the disk
// before the rename; the folder entry is flushed after it. A folder that
// replaces a folder holding something changes places with it in one step
// (the old one works until then) and the old one is deleted afterwards. With
// `expected`, the target must still be that file, of
// that size and modification time. A staged file on another file system is
// copied into a replacement file beside the target, and deleted once that has
// taken the target's place.
LStagedCommit LCommitStagedFile(const char* staged, const char* target, const struct stat* expected = nullptr);
