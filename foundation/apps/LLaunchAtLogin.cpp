/*
 * Writes, checks and removes one desktop entry in the user's autostart folder. Its path is built
 * in two steps, folder then file name, and a step that fails yields false with an empty path.
 * Enabling goes through a replacement file, and the check reads the entry back and compares its
 * command with the running executable. Enabling and removing also change the disable setting, so
 * the entry and the setting have to be kept in step.
 */
#include "foundation/apps/LLaunchAtLogin.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LBundle.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LDesktopEntry.h"

namespace {

constexpr const char* kEntryName = "com.orvelsoftware.tessary.desktop";
constexpr const char* kSection = "Settings";
constexpr const char* kDisableKey = "DisableLaunchAtLogin";

// Empties dest and yields false, so that "|| Fail(dest)" can end a path expression without leaving
// a half-built path behind.
bool Fail(LShortString& dest) {
    dest.text[0] = 0;
    return false;
}

bool AutostartFolder(LShortString& dest) {
    LShortString config;
    GetConfigFolder(config);
    return (!config.IsEmpty() && PathJoin(dest, config.text, "autostart")) || Fail(dest);
}

// Two layers of escaping, in this order: the program is quoted as an Exec argument, then the
// result is escaped as a desktop entry value. A reader undoes them the other way round.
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

// A missing key matches nothing: an entry without Type is refused, while one without Hidden
// passes.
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
    // All paths are found before anything is changed, so a failure here leaves both setting and
    // entry as they were.
    if (!AutostartFolder(folder) || !LGetLaunchAgentPath(path) || !LGetExecutablePath(program)) return false;
    SettingsDeleteValue(kSettingsCurrentUser, kSection, kDisableKey);
    if (!LFolderExists(folder.text)) LCreateFolderRecursive(folder.text, 0700);
    // A symbolic link planted at the entry's name is left alone (and the new
    // entry, renamed into place, would never write through it anyway).
    struct stat st;
    // lstat looks at the link itself; stat would follow it and S_ISLNK could not be true. With no
    // entry yet, lstat fails and the work goes on.
    if (lstat(path.text, &st) == 0 && S_ISLNK(st.st_mode)) return false;
    LReplacementFile file;
    if (!file.Create(path.text)) return false;
    file.SetMode(0644);
    const std::string text = EntryText(program.text);
    // Commit is reached only after the whole text was written.
    return LWriteAll(file.Descriptor(), text.data(), text.size()) && file.Commit();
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
    // Only the program is compared, exactly; further arguments are allowed. An entry left from
    // another location of the executable is therefore not valid.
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
    // An entry that is already absent counts as removed. Any other error returns before the
    // setting is written.
    if (unlink(path.text) != 0 && errno != ENOENT) return false;
    SettingsWriteString(kSettingsCurrentUser, kSection, kDisableKey, "1");
    return true;
}
