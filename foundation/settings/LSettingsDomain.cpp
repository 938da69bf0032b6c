/*
 * Serves one domain's values from a cached copy of its file and writes changes by replacing that
 * file. Reads and changes both pass through RefreshLocked, which compares the file's identity on
 * disk with the cached one and loads again only when they differ. Changes also hold an exclusive
 * file lock from before that check until the new file is in place, so processes do not undo each
 * other's writes. Within the process, one mutex per object guards the cache, and the private
 * helpers that touch it rely on the caller holding it.
 */
#include "foundation/settings/LSettingsDomain.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LHeldFileLock.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"

namespace {

constexpr const char* kFolderName = "tessary";

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

// Two missing files count as equal, so an empty domain without a file stays cached. The change
// time catches an edit that kept the size and had its modification time set back.
bool LSettingsDomain::FileIdentity::operator==(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    if (!exists) return true;
    return device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

LSettingsDomain::FileIdentity LSettingsDomain::IdentityOf(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    id.changed = st.st_ctim;
    return id;
}

LSettingsDomain& LSettingsDomain::ForId(const std::string& id) {
    static std::mutex registryMutex;
    // Never destroyed: settings may still be used while the process exits.
    static auto* registry = new std::map<std::string, std::unique_ptr<LSettingsDomain>>;
    std::lock_guard<std::mutex> guard(registryMutex);
    // The map holds pointers and nothing is removed from it, so the reference stays good after the
    // registry mutex is released.
    auto& slot = (*registry)[id];
    if (!slot) slot.reset(new LSettingsDomain(id));
    return *slot;
}

std::string LSettingsDomain::Folder() {
    LShortString config;
    GetConfigFolder(config);
    return config.IsEmpty() ? std::string() : std::string(config.text) + "/" + kFolderName;
}

LSettingsDomain::~LSettingsDomain() {
    if (heldFile_ >= 0) close(heldFile_);
}

std::string LSettingsDomain::FilePath(const std::string& folder) const { return folder + "/" + id_ + ".conf"; }

// Leaves loadedFolder_ alone; RefreshLocked sets it when the folder changes.
void LSettingsDomain::Forget() {
    valid_ = false;
    entries_ = LSettingsEntries();
    identity_ = FileIdentity();
    if (heldFile_ >= 0) close(heldFile_);
    heldFile_ = -1;
}

// Starts from an empty cache, so a failed load leaves valid_ false and the next call tries again.
bool LSettingsDomain::Load(const std::string& path) {
    Forget();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return false;
        valid_ = true;  // no file yet: an empty domain
        return true;
    }
    struct stat st;
    std::string text;
    // The identity is taken from the open descriptor, not the path, so it belongs to the very file
    // that is read even if a rename happens meanwhile. Taking it before the read means a later
    // change in place shows up as a difference.
    if (fstat(fd, &st) != 0 || !LReadAll(fd, &text)) {
        close(fd);
        return false;
    }
    entries_ = LSettingsEntries::FromText(text);
    identity_ = IdentityOf(st);
    heldFile_ = fd;
    valid_ = true;
    return true;
}

bool LSettingsDomain::RefreshLocked(const std::string& folder, bool lockHeld) {
    if (folder != loadedFolder_) {
        Forget();
        loadedFolder_ = folder;
    }
    std::string path = FilePath(folder);
    FileIdentity onDisk;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        onDisk = IdentityOf(st);
    } else if (errno != ENOENT) {
        Forget();
        return false;
    }
    // The usual way out: one stat and no reading. A missing file matches too, as both identities
    // are then the default one.
    if (valid_ && onDisk == identity_) return true;
    if (!onDisk.exists) {
        Forget();
        valid_ = true;
        return true;
    }
    // The caller has the exclusive lock on the same lock file; asking for the shared one through a
    // second descriptor could wait on the caller itself.
    if (lockHeld) return Load(path);
    // A writer replaces the file by rename, so a read without the lock would
    // still see a whole file; the shared lock keeps readers behind a writer
    // that is part-way through its update.
    LHeldFileLock lock((folder + "/" + id_ + ".lock").c_str(), LOCK_SH, true);
    return Load(path);
}

bool LSettingsDomain::Read(const std::string& key, std::string* value) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::string folder = Folder();
    if (folder.empty() || !RefreshLocked(folder, false)) return false;
    const std::string* found = entries_.Find(key);
    if (!found) return false;
    // Contains passes null, as it needs just the answer. When the key is absent, the caller's
    // string is left as it was.
    if (value) *value = *found;
    return true;
}

bool LSettingsDomain::Contains(const std::string& key) { return Read(key, nullptr); }

std::vector<std::string> LSettingsDomain::Keys() {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::string> keys;
    std::string folder = Folder();
    if (folder.empty() || !RefreshLocked(folder, false)) return keys;
    keys.reserve(entries_.Size());
    for (const auto& item : entries_.Items()) keys.push_back(item.first);
    return keys;
}

bool LSettingsDomain::Write(const std::string& key, const std::string& value) {
    return Change([&](LSettingsEntries& entries) { return entries.Set(key, value); });
}

bool LSettingsDomain::WriteRunRecord(const std::string& key, const std::string& value) {
    return Change([&](LSettingsEntries& entries) { return entries.Set(key, value); }, false);
}

bool LSettingsDomain::Delete(const std::string& key) {
    return Change([&](LSettingsEntries& entries) { return entries.Erase(key); });
}

int LSettingsDomain::DeleteMatching(const std::function<bool(const std::string&)>& match) {
    int deleted = 0;
    bool written = Change([&](LSettingsEntries& entries) {
        // Keys are gathered first because Erase shifts the items that the loop is walking. With no
        // match the lambda answers false, nothing is written and the result is 0.
        std::vector<std::string> doomed;
        for (const auto& item : entries.Items())
            if (match(item.first)) doomed.push_back(item.first);
        for (const auto& key : doomed) entries.Erase(key);
        deleted = static_cast<int>(doomed.size());
        return deleted > 0;
    });
    return written ? deleted : -1;
}

// If another process has stored a=1 since the last load and this one sets b=2, the refresh under
// the lock brings in a=1 first, so the new file holds both.
bool LSettingsDomain::Change(const std::function<bool(LSettingsEntries&)>& change, bool waitForDisk) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::string folder = Folder();
    if (folder.empty()) return false;
    if (!LFolderExists(folder.c_str())) LCreateFolderRecursive(folder.c_str(), 0700);
    // The folder is looked for again instead of trusting the create call, so one made by another
    // process in the meantime is accepted.
    if (!LFolderExists(folder.c_str())) return false;

    LHeldFileLock lock((folder + "/" + id_ + ".lock").c_str(), LOCK_EX, true);
    if (!lock.Held()) return false;
    // Never write over a file that could not be read: its values would be lost.
    if (!RefreshLocked(folder, true)) return false;

    // The change works on a copy, so when the write fails the cache still matches the old file.
    LSettingsEntries next = entries_;
    if (!change(next)) return true;
    if (!WriteFile(folder, next, waitForDisk)) return false;
    entries_ = std::move(next);
    return true;
}

bool LSettingsDomain::WriteFile(const std::string& folder, const LSettingsEntries& entries, bool waitForDisk) {
    LReplacementFile file;
    if (!file.Create(FilePath(folder).c_str())) return false;
    file.SetMode(0600);
    file.SetWaitForDisk(waitForDisk);
    const std::string text = entries.ToText();
    if (!LWriteAll(file.Descriptor(), text.data(), text.size())) return false;
    // The descriptor of the new file is kept, both to take its identity and to hold its inode
    // afterwards.
    int fd = file.CommitKeepingDescriptor();
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // On disk but its identity is unknown: read it afresh next time.
        close(fd);
        Forget();
        loadedFolder_ = folder;
        return true;
    }
    // The old file is let go only now, after the new one exists, so the two could not share an
    // inode number.
    if (heldFile_ >= 0) close(heldFile_);
    heldFile_ = fd;
    identity_ = IdentityOf(st);
    valid_ = true;
    return true;
}
