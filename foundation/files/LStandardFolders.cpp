/*
 * Works out the user's and the program's folders from environment variables, the home folder and
 * the desktop's user-dirs.dirs file. XdgBase picks a base folder, PathJoin extends it, and the
 * public functions then either just test for the folder or create it first. Fail empties the
 * result when no path can be formed; if the path is known but the folder is missing, the answer is
 * false and the path stays in dest. Callers can therefore tell the two cases apart by testing for
 * an empty path.
 */
#include "foundation/files/LStandardFolders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"

namespace {

// Returns false so that "dest.Set(x) || Fail(dest)" clears dest and reports the failure in one
// expression.
bool Fail(LShortString& dest) {
    dest.text[0] = 0;
    return false;
}

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

// An XDG base folder: the variable when it holds an absolute path, else the
// home folder joined with the default.
bool XdgBase(LShortString& dest, const char* variable, const char* homeDefault) {
    const char* value = std::getenv(variable);
    // An absolute value is final: if Set refuses it, the result is a failure and the home default
    // is not tried. An unset, empty or relative value falls through to the default.
    if (IsAbsolute(value)) return dest.Set(value) || Fail(dest);
    LShortString home;
    if (!LGetHomeFolder(home)) return Fail(dest);
    return PathJoin(dest, home.text, homeDefault) || Fail(dest);
}

// Makes a private folder (and missing parents, also private) when absent.
bool EnsurePrivateFolder(const char* path) {
    if (LFolderExists(path)) return true;
    // The mode applies only to what is created here; a folder that already exists keeps its own.
    // The second existence test decides the answer, so a folder another process made in the
    // meantime counts as success.
    LCreateFolderRecursive(path, 0700);
    return LFolderExists(path);
}

// The joined path of a folder below an XDG base, made private.
bool PrivateFolderBelow(LShortString& dest, const char* variable, const char* homeDefault, const char* name) {
    LShortString base;
    if (!XdgBase(base, variable, homeDefault)) return Fail(dest);
    if (!PathJoin(dest, base.text, name)) return Fail(dest);
    return EnsurePrivateFolder(dest.text);
}

// The keys are spelled as xdg-user-dirs writes them, which differs from the enum for Movies
// (VIDEOS) and Downloads (DOWNLOAD, singular).
const char* UserDirsKey(LSpecialFolderKind kind) {
    switch (kind) {
    case LSpecialFolderKind::Documents: return "XDG_DOCUMENTS_DIR";
    case LSpecialFolderKind::Music: return "XDG_MUSIC_DIR";
    case LSpecialFolderKind::Movies: return "XDG_VIDEOS_DIR";
    case LSpecialFolderKind::Pictures: return "XDG_PICTURES_DIR";
    case LSpecialFolderKind::Desktop: return "XDG_DESKTOP_DIR";
    case LSpecialFolderKind::Downloads: return "XDG_DOWNLOAD_DIR";
    }
    return "";
}

// Reads one entry of user-dirs.dirs: lines KEY="VALUE" where the value is
// "$HOME/..." or an absolute path and '\' escapes the next byte.
bool ReadUserDir(std::string& out, const char* key, const std::string& home) {
    LShortString config;
    // The answer is ignored on purpose of the emptiness test below: a path whose folder is missing
    // simply makes fopen fail.
    GetConfigFolder(config);
    if (config.IsEmpty()) return false;
    LShortString file;
    if (!PathJoin(file, config.text, "user-dirs.dirs")) return false;
    FILE* f = std::fopen(file.text, "re");
    if (!f) return false;
    bool found = false;
    std::size_t keyLength = std::strlen(key);
    // Lines are read whole: a folder of 4,095 bytes with its key and quotes
    // is longer than any path.
    char* line = nullptr;
    // getline allocates the buffer, grows it as needed and reuses it for each line, so it is freed
    // once, after the loop.
    std::size_t capacity = 0;
    while (getline(&line, &capacity, f) != -1) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        // Only a prefix is compared here; the '=' test below rejects a longer key that begins the
        // same way. Comment lines starting with '#' drop out here too.
        if (std::strncmp(p, key, keyLength) != 0) continue;
        p += keyLength;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p++ != '=') continue;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p++ != '"') continue;
        std::string value;
        // Only the variable is replaced: with home "/h/u", "$HOME/Music" starts value as "/h/u"
        // and the loop below appends "/Music". A value that starts with neither "$HOME" nor '/' is
        // skipped.
        if (std::strncmp(p, "$HOME", 5) == 0) {
            value = home;
            p += 5;
        } else if (*p != '/') {
            continue;
        }
        bool closed = false;
        for (; *p; ++p) {
            // An escaped quote becomes part of the value instead of ending it. The p[1] test keeps
            // the step from running past the terminating NUL.
            if (*p == '\\' && p[1]) {
                value += *++p;
            } else if (*p == '"') {
                closed = true;
                break;
            } else {
                value += *p;
            }
        }
        // A line without its closing quote leaves any earlier match in place. Trailing slashes are
        // then cut, so "/data/Music//" becomes "/data/Music", while a lone "/" stays.
        if (!closed) continue;
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        out = value;
        found = true;  // the last entry for the key wins
    }
    std::free(line);
    std::fclose(f);
    return found;
}

}  // namespace

bool LGetHomeFolder(LShortString& dest) {
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) return dest.Set(home) || Fail(dest);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no fixed limit, hence the 16,384-byte default.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry;
    passwd* result = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested.
    // pw_dir points into buffer and is valid only until this function returns.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result ||
        !IsAbsolute(result->pw_dir))
        return Fail(dest);
    return dest.Set(result->pw_dir) || Fail(dest);
}

bool GetSpecialFolder(LShortString& dest, LSpecialFolderKind kind, const char* fallback) {
    LShortString home;
    // The home folder is required even when the configured path turns out to be absolute.
    if (!LGetHomeFolder(home)) return Fail(dest);
    std::string configured;
    if (ReadUserDir(configured, UserDirsKey(kind), home.text)) {
        if (!dest.Set(configured.c_str())) return Fail(dest);
        // A configured folder that is missing is not created and the fallback is not tried; dest
        // still holds its path.
        return LFolderExists(dest.text);
    }
    if (!PathJoin(dest, home.text, fallback)) return Fail(dest);
    // The result of mkdir is not read, because the test below settles the answer.
    if (!LFolderExists(dest.text)) mkdir(dest.text, 0777);
    return LFolderExists(dest.text);
}

bool GetDocumentsFolder(LShortString& dest) { return GetSpecialFolder(dest, LSpecialFolderKind::Documents, "Documents"); }
bool GetMusicFolder(LShortString& dest) { return GetSpecialFolder(dest, LSpecialFolderKind::Music, "Music"); }
bool GetMoviesFolder(LShortString& dest) { return GetSpecialFolder(dest, LSpecialFolderKind::Movies, "Movies"); }
bool GetPicturesFolder(LShortString& dest) { return GetSpecialFolder(dest, LSpecialFolderKind::Pictures, "Pictures"); }
bool GetDesktopFolder(LShortString& dest) { return GetSpecialFolder(dest, LSpecialFolderKind::Desktop, "Desktop"); }
bool GetDownloadsFolder(LShortString& dest) {
    return GetSpecialFolder(dest, LSpecialFolderKind::Downloads, "Downloads");
}

bool GetConfigFolder(LShortString& dest) {
    return XdgBase(dest, "XDG_CONFIG_HOME", ".config") && LFolderExists(dest.text);
}

bool GetDataFolder(LShortString& dest) {
    return XdgBase(dest, "XDG_DATA_HOME", ".local/share") && LFolderExists(dest.text);
}

bool GetCachesFolder(LShortString& dest) { return PrivateFolderBelow(dest, "XDG_CACHE_HOME", ".cache", "tessary"); }

bool GetAppSupportFolder(LShortString& dest) {
    return PrivateFolderBelow(dest, "XDG_DATA_HOME", ".local/share", "Tessary");
}

bool GetAppSupportSubfolder(LShortString& dest, const char* name) {
    LShortString support;
    GetAppSupportFolder(support);
    // Tests for an empty path rather than the call's answer; if the parent could not be made,
    // mkdir below fails and the last test answers false.
    if (support.IsEmpty() || !PathJoin(dest, support.text, name)) return Fail(dest);
    if (!LFolderExists(dest.text)) mkdir(dest.text, 0700);
    return LFolderExists(dest.text);
}

bool GetSharedFolder(LShortString& dest) { return GetAppSupportSubfolder(dest, "Shared"); }
bool GetLogFolder(LShortString& dest) { return PrivateFolderBelow(dest, "XDG_STATE_HOME", ".local/state", "tessary"); }

bool GetComponentsFolder(LShortString& dest) {
    LShortString base, maker;
    if (!XdgBase(base, "XDG_DATA_HOME", ".local/share") || !PathJoin(maker, base.text, "Orvel Software") ||
        !PathJoin(dest, maker.text, "Components"))
        return Fail(dest);
    // Created recursively because the folder above it may be missing as well.
    if (!LFileExists(dest.text)) LCreateFolderRecursive(dest.text, 0700);
    return LFileExists(dest.text);
}

bool GetTrashFolder(LShortString& dest) {
    LShortString base;
    if (!XdgBase(base, "XDG_DATA_HOME", ".local/share") || !PathJoin(dest, base.text, "Trash")) return Fail(dest);
    // False here still leaves the path in dest, so a caller can see where the trash would be.
    return LFolderExists(dest.text);
}
