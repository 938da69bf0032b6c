/*
 * Records, in one file per process, the folders where that process may leave entries, and cleans
 * up from the files of dead processes. LNoteStagingFolder appends entries through one
 * mutex-guarded Record, and an exit handler deletes the file, so a file that outlives its process
 * marks an exit that skipped the handler. LSweepStagingLeftovers passes each entry of such files
 * to Sweep, which acts on its leading letter.
 */
#include "foundation/files/LStagingRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"

namespace {

// The folder of the records; "" when there is none.
std::string RecordFolder() {
    LShortString state;
    if (!GetLogFolder(state) || state.IsEmpty()) return std::string();
    std::string folder = std::string(state.c_str()) + "/Staging";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return folder;
}

// The mutex guards the other fields; noted keeps an entry from being written twice by one process.
struct Record {
    std::mutex mutex;
    std::string owner;  // the process the record and the set belong to
    std::string path;
    std::set<std::string> noted;
};

Record& TheRecord() {
    static Record* record = new Record;  // used until the very end of the process
    return *record;
}

void ForgetRecord() {
    Record& record = TheRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    // A forked child inherits this handler and the parent's fields; the owner test keeps it from
    // deleting the parent's file.
    if (record.owner == LProcessStamp() && !record.path.empty()) unlink(record.path.c_str());
}

// The order must follow the enum: Beside gives R, Below T, Made M, and Sweep removes folders for
// M.
constexpr char kPlaceLetters[] = {'R', 'T', 'M'};  // by LStagingPlace

// Each entry is the place's letter, the path and a NUL: a path may hold any
// byte but that.
void Sweep(const std::string& entry) {
    if (entry.size() < 2) return;
    const std::string folder = entry.substr(1);
    LRemoveStaleEntriesIn(folder.c_str());
    if (entry[0] == 'R') return;
    const bool made = entry[0] == 'M';
    LFolderWalkPolicy policy;
    LFolderWalker walker(policy);
    walker.onEntry = [](const LFolderWalkEntry& found) {
        if (found.isFolder) LRemoveStaleEntriesIn(found.path.c_str());
        return LFolderWalkStep::Continue;
    };
    // Only an empty folder goes: whatever else is there stays.
    walker.onFolderDone = [made](const LFolderWalkEntry& found) {
        if (made) rmdir(found.path.c_str());
        return LFolderWalkStep::Continue;
    };
    walker.Walk(folder.c_str());
    // Comes after the walk, since rmdir fails while subfolders remain.
    if (made) rmdir(folder.c_str());
}

}  // namespace

void LNoteStagingFolder(const char* folder, LStagingPlace place) {
    if (folder == nullptr || folder[0] != '/') return;
    const std::string entry = kPlaceLetters[static_cast<int>(place)] + std::string(folder);
    Record& record = TheRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    // A process made by fork keeps its own record.
    const std::string owner = LProcessStamp();
    // Also true on the first note. Clearing path makes a forked child start its own file instead
    // of appending to its parent's.
    if (record.owner != owner) {
        record.owner = owner;
        record.path.clear();
        record.noted.clear();
    }
    if (!record.noted.insert(entry).second) return;
    if (record.path.empty()) {
        const std::string records = RecordFolder();
        if (records.empty()) return;
        record.path = records + "/" + owner;
        static bool registered = false;
        if (!registered) registered = std::atexit(ForgetRecord) == 0;
    }
    const int fd = open(record.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // The extra byte is the string's own NUL, the separator: "T/data/out" has 10 bytes and is
    // written as 11.
    LWriteAll(fd, entry.c_str(), entry.size() + 1);
    close(fd);
}

void LSweepStagingLeftovers() {
    const std::string records = RecordFolder();
    if (records.empty()) return;
    LDirectoryIteratorAll it;
    for (bool more = it.Open(records.c_str(), "*"); more; more = it.Next()) {
        const std::string name = it.Name();
        if (!LProcessStampIsGone(name.c_str())) continue;
        const std::string path = records + "/" + name;
        std::string text;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        const bool read = LReadAll(fd, &text, 1 << 20);
        close(fd);
        // An unreadable record stays for a later sweep.
        if (!read) continue;
        // For "R/a", NUL, "T/b", NUL, end is 3 and then 7; start becomes 4, then 8, the size,
        // which ends the loop.
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\0', start);
            if (end == std::string::npos) end = text.size();
            Sweep(text.substr(start, end - start));
            start = end + 1;
        }
        // Removed only after its entries are swept, so an interrupted sweep can start over from
        // it.
        unlink(path.c_str());
    }
}
