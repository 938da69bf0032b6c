#pragma once
// One preferences domain ("com.orvelsoftware.tessary", ...) kept in a file of
// its own: $XDG_CONFIG_HOME/tessary/<domain>.conf (default ~/.config/tessary),
// folder 0700, file 0600.
//
// Reads are served from memory and re-read (under a shared lock) as soon as
// the file on disk is another one or was changed (inode, size, times), so the
// writes of a worker process or a second instance are seen at once. Every
// write goes through at once: exclusive lock on <domain>.lock, re-read when
// the file changed, apply, write a new file beside it, fsync, rename over.
// The object is safe to use from several threads.

#include <functional>
#include <mutex>
#include <string>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "foundation/settings/LSettingsEntries.h"

class LSettingsDomain {
public:
    // The object of a domain id; it lives for the whole process.
    static LSettingsDomain& ForId(const std::string& id);

    // The folder that holds the domain files (empty when no home is known).
    static std::string Folder();

    // Answers true and the value when the key holds one.
    bool Read(const std::string& key, std::string* value);
    bool Contains(const std::string& key);
    // The keys in the domain's order.
    std::vector<std::string> Keys();

    // Answer true when the change is on disk (or nothing had to change).
    bool Write(const std::string& key, const std::string& value);
    // A record the program keeps about its own runs: written like any value
    // (the file is never left partly written), but without waiting for the
    // disk to hold it.
    bool WriteRunRecord(const std::string& key, const std::string& value);
    bool Delete(const std::string& key);
    // Deletes every key for which match answers true, in one write; answers
    // the number deleted, or -1 when the change could not be written.
    int DeleteMatching(const std::function<bool(const std::string& key)>& match);

    ~LSettingsDomain();
    LSettingsDomain(const LSettingsDomain&) = delete;
    LSettingsDomain& operator=(const LSettingsDomain&) = delete;

private:
    explicit LSettingsDomain(std::string id) : id_(std::move(id)) {}

    struct FileIdentity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified = {};
        struct timespec changed = {};
        bool operator==(const FileIdentity& other) const;
    };

    static FileIdentity IdentityOf(const struct stat& st);
    std::string FilePath(const std::string& folder) const;
    // Brings the cache up to date with the file; lockHeld tells whether the
    // caller holds the domain lock already. Answers false when the file
    // exists but cannot be read.
    bool RefreshLocked(const std::string& folder, bool lockHeld);
    bool Load(const std::string& path);
    // Applies change to a copy of the values and writes it; change answers
    // whether it changed anything.
    bool Change(const std::function<bool(LSettingsEntries&)>& change, bool waitForDisk = true);
    bool WriteFile(const std::string& folder, const LSettingsEntries& entries, bool waitForDisk);
    void Forget();

    const std::string id_;
    std::mutex mutex_;
    std::string loadedFolder_;  // the folder the cache belongs to
    bool valid_ = false;
    FileIdentity identity_;
    // The loaded file stays open so its inode cannot be reused by a later
    // file: a replaced file always shows another inode.
    int heldFile_ = -1;
    LSettingsEntries entries_;
};
