/*
 * Prepares the process and serves the command lines that do one job and end. LRunProcessMode
 * decides by the first argument: true means the job is finished and exitStatus holds its result,
 * false means the ordinary start goes on and exitStatus was left alone. Some words only leave a
 * flag or a selection behind for that later start. The other functions set up arguments, locale
 * and the open-file limit, keep the installation stamp in step and look for a display.
 */
#include "app/headless/LProcessEntry.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sys/resource.h>
#include <unistd.h>

#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LThreadTags.h"
#include "foundation/worker/LWorkerTask.h"
#include "foundation/files/LBundle.h"
#include "services/core/LPrefixCopy.h"
#include "services/core/LProductServices.h"
#include "services/core/LStartFlags.h"

namespace {

constexpr rlim_t kWantedOpenFiles = 1024;

bool IsWord(const char* argument, const char* word) { return std::strcmp(argument, word) == 0; }

// Answers -1 for anything else, the closing zero included, which is what ends the loop in
// LParseRelatedSelection.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The result of raising the limit is not looked at: a start goes on with fewer open files.
bool InitProcessEnvironment(int count, char** arguments) {
    LogSetThreadTag("MAIN");
    LFilterProgramArguments(count, arguments);
    LSetProgramLocale(LC_ALL);
    LRaiseOpenFileLimit();
    return true;
}

// With no stamp, one is written only if InstalledBy is set. A stamp of another version removes
// both values, and a matching one changes nothing.
void LUpdateInstallationStamp() {
    char version[kSettingsTextSize];
    SettingsReadStringCurrentUser("Software", "InstalledByVersion", "", version);
    if (version[0] == 0) {
        char installedBy[kSettingsTextSize];
        SettingsReadStringCurrentUser("Software", "InstalledBy", "", installedBy);
        if (installedBy[0] != 0) {
            SettingsWriteStringCurrentUser("Software", "InstalledByVersion", kLInstallationStampVersion);
        }
    } else if (std::strcmp(version, kLInstallationStampVersion) != 0) {
        SettingsDeleteValueAndEncrypted("Software", "InstalledBy");
        SettingsDeleteValueAndEncrypted("Software", "InstalledByVersion");
    }
}

// Raises the soft limit only, never beyond the hard one, and never lowers it. Soft 256 with hard
// 4096 becomes 1024; with hard 512 it becomes 512, which still answers true because no more can be
// had.
bool LRaiseOpenFileLimit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kWantedOpenFiles) {
        const rlim_t wanted = (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kWantedOpenFiles)
                                  ? kWantedOpenFiles
                                  : limit.rlim_max;
        if (wanted > limit.rlim_cur) {
            limit.rlim_cur = wanted;
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
        }
    }
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kWantedOpenFiles || limit.rlim_cur == limit.rlim_max;
}

// Reads hex digits up to the first other character: "1f" gives 1 * 16 + 15 = 31, "2g" gives 2, and
// "0x10" gives 0 because of the x. Null or empty text gives 0. Beyond eight digits the high ones
// drop out, as the unsigned value wraps.
std::uint32_t LParseRelatedSelection(const char* text) {
    std::uint32_t value = 0;
    for (const char* c = text; c && HexDigit(*c) >= 0; ++c) value = value * 16 + static_cast<std::uint32_t>(HexDigit(*c));
    return value;
}

bool LRunProcessMode(int* exitStatus) {
    const int count = LProgramArgumentCount();
    char** arguments = LProgramArguments();
    if (count < 2) return false;
    const char* first = arguments[1];
    // The words that need a value test the count first; without it they match nothing here and the
    // ordinary start follows.
    if (count >= 3 && IsWord(first, "-exe")) {
        *exitStatus = RunWorkerTask(arguments[2]) != 0 ? 1 : 0;
        return true;
    }
    if (count >= 3 && IsWord(first, "-call_launchctl_script")) {
        // Scheduled launches switch their timers through systemctl when they
        // end; a script named on the command line is never run.
        std::fputs(kLScriptStartRefusedText, stderr);
        *exitStatus = 1;
        return true;
    }
    if (count >= 3 && IsWord(first, "-elevated")) {
        *exitStatus = 1;
        return true;
    }
    if (count >= 3 && IsWord(first, "-installinto")) {
        // The installer's copy into a prefix it may not write to, run with
        // administrator rights: this program's files into the prefix.
        LShortString bundle;
        *exitStatus = LGetBundlePath(bundle) && LCopyProgramIntoPrefix(bundle.c_str(), arguments[2]) ? 0 : 1;
        return true;
    }
    // Only sets the flag; no later test matches this word, so the function ends with false and the
    // start goes on.
    if (IsWord(first, "-installer")) LSetInstallerStart(true);
    // Compares the first 15 characters only, so the word also matches with more text after it.
    if (std::strncmp(first, "-installrelated", 15) == 0) {
        // Without a selection nothing is selected: the vector's end is no value.
        LSetRelatedProgramsSelection(count >= 3 ? LParseRelatedSelection(arguments[2]) : 0);
        // The selection is stored before this point, so it is there for the window program when
        // false is returned. An empty selection ends at once with status 0.
        if (LRelatedProgramsSelection() != 0) {
            // The installer is a window: the window program runs it, and
            // without a display there is nobody to show it to.
            if (LHasGraphicalDisplay()) return false;
            std::fprintf(stderr, "The related programs are installed in a window; without a display "
                                 "nothing was installed.\n");
        }
        *exitStatus = 0;
        return true;
    }
    // Taken only when the word stands alone; with further arguments the ordinary start follows.
    if (count == 2 && IsWord(first, "-crashhandler")) {
        LGetProductServices().RunCrashHandler();
        *exitStatus = 0;
        return true;
    }
    return false;
}

// Looks at the environment only and opens no connection. A variable set to an empty text counts as
// not set, and one non-empty value is enough.
bool LHasGraphicalDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && value[0] != 0) return true;
    }
    return false;
}
