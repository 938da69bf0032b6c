#pragma once
// Shared helpers for the test programs.
//
// Every test program starts with HOME and the XDG folders (config, cache, data,
// runtime) pointing into one fresh private folder, so no test reads or writes
// the developer's own settings, caches or files. TestHome() answers that folder.
// ScopedTempDir makes a fresh folder below it that is removed with the object.

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tessary::test {

// The private home folder of this test program (created at start-up, 0700).
const std::string& TestHome();

// A fresh, uniquely named folder removed (without following links) when the
// object goes away.
class ScopedTempDir {
public:
    ScopedTempDir();
    // Made below the given folder instead (see OtherFileSystemFolder).
    explicit ScopedTempDir(const std::string& parentFolder);
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets or unsets (value null) environment variables and puts every one back
// as it was when the object goes away (or at Restore).
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const char* name, const char* value) { Set(name, value); }
    ~ScopedEnv() { Restore(); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    ScopedEnv& Set(const char* name, const char* value);
    // Puts the variables back, the last one set first.
    void Restore();

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> saved_;
};

// The state of a path, links not followed.
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
// The permission bits (07777); 0 when the path does not exist.
mode_t ModeOf(const std::string& path);
// The names in a folder, without "." and "..".
std::set<std::string> FolderEntries(const std::string& folder);
// Every path below the folder (relative to it, after the prefix) with what
// it is: "f:<contents>", "d", or "l:<target>"; links are not followed.
std::map<std::string, std::string> TreeContents(const std::string& folder, const std::string& prefix = "");
// Every path below the folder ('/' between folders), links not followed.
std::set<std::string> TreeBelow(const std::string& folder);
// Makes the folders of a path, missing parents included (0700).
void MakeFolders(const std::string& path);

// A folder on another file system than the test home (the shared-memory
// tmpfs), for the paths that copy across file systems; "" when there is none.
std::string OtherFileSystemFolder();

// The local time of a calendar date (seconds since 1970).
std::time_t LocalTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
// Sets the access and modification times of the path (a link itself).
void SetModificationTime(const std::string& path, std::time_t when);

// Waits up to the time for the process to end (a zombie has ended); true at
// once when there is no such process.
bool ProcessEndsWithin(int pid, int timeoutMs);
// This process has no child left, running or unreaped.
bool NoChildLeft();

// Writes a file with the given bytes, creating nothing else; answers success.
bool WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; answers an empty string when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace tessary::test
