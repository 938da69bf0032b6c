/*
 * Switches starting at login on and off by writing or deleting one desktop entry in the autostart
 * folder below the configuration folder. Enabling also deletes a settings value that removing sets
 * to "1". Whether the start is enabled is judged from the entry file alone, which must exist, not
 * be switched off and name the current executable.
 */
#include "foundation/system/LLaunchAtLogin.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LBundle.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LDesktopEntry.h"

namespace {

constexpr const char* kEntryName = "com.orvelsoftware.tessary.desktop";
constexpr const char* kSection = "Settings";
constexpr const char* kDisableKey = "DisableLaunchAtLogin";

// Empties the destination and returns false, so that it can end an || chain: a caller that ignores
// the result finds no half-built path.
bool Fail(LShortString& dest) {
    dest.text[0] = 0;
    return false;
}

bool AutostartFolder(LShortString& dest) {
    LShortString config;
    GetConfigFolder(config);
    return (!config.IsEmpty() && PathJoin(dest, config.text, "autostart")) || Fail(dest);
}

// The path is quoted as one argument and then escaped as a value, so a program in a folder with
// blanks in its name comes back whole from Parse and SplitExec.
std::string EntryText(const char* program) {
    return std::string("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Tessary\n"
                       "Exec=") +
           LDesktopEntry::EscapeValue(LDesktopEntry::QuoteExecArgument(program)) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// An absent key matches no value: a missing Type makes an entry invalid, while a missing Hidden
// does not.
bool IsValue(const LDesktopEntry& entry, const char* key, const char* value) {
    const char* text = entry.Get(key);
    return text && std::strcmp(text, value) == 0;
}

}  // namespace

bool LGetLaunchAgentPath(LShortString& dest) {
    LShortString folder;
    if (!AutostartFolder(folder)) return Fail(dest);
    return PathJoin(dest, folder.text, kEntryName) || Fail(dest);
}

bool LEnableLaunchAtLogin() {
    LShortString folder, path, program;
    if (!AutostartFolder(folder) || !LGetLaunchAgentPath(path) || !LGetExecutablePath(program)) return false;
    SettingsDeleteValue(kSettingsCurrentUser, kSection, kDisableKey);
    // The result is not needed here: without the folder the open below fails and the answer is
    // false.
    if (!LFolderExists(folder.text)) LCreateFolderRecursive(folder.text, 0700);
    // Never written through a symbolic link planted at the entry's name.
    int fd = open(path.text, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string text = EntryText(program.text);
    // The mode given to open is reduced by the umask and ignored for an existing file; fchmod sets
    // it in both cases.
    bool written = LWriteAll(fd, text.data(), text.size()) && fchmod(fd, 0644) == 0;
    // Some file systems report a failed write only at close.
    if (close(fd) != 0) written = false;
    return written;
}

bool LIsLaunchAgentValid(const char* path) {
    LShortString program;
    LDesktopEntry entry;
    if (!path || !LGetExecutablePath(program) || !entry.Load(path)) return false;
    if (!IsValue(entry, "Type", "Application") || IsValue(entry, "Hidden", "true") ||
        IsValue(entry, "X-GNOME-Autostart-enabled", "false")) {
        return false;
    }
    const char* exec = entry.Get("Exec");
    std::vector<std::string> arguments;
    // Only the first argument is compared, so an entry that starts a program at another path
    // counts as invalid, while further arguments do not matter.
    return exec && LDesktopEntry::SplitExec(exec, &arguments) && !arguments.empty() && arguments[0] == program.text;
}

bool LIsLaunchAtLoginEnabled() {
    LShortString path;
    if (!LGetLaunchAgentPath(path) || !LFileExists(path.text)) return false;
    return LIsLaunchAgentValid(path.text);
}

bool LRemoveLaunchAtLogin() {
    LShortString path;
    if (!LGetLaunchAgentPath(path)) return false;
    // An entry that is already gone counts as removed, so a second call succeeds too. Any other
    // error returns before the settings value is written.
    if (unlink(path.text) != 0 && errno != ENOENT) return false;
    SettingsWriteString(kSettingsCurrentUser, kSection, kDisableKey, "1");
    return true;
}
