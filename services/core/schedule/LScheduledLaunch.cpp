/*
 * Keeps a schedule as a pair of systemd user units and turns the timer on and off through
 * systemctl. WriteScheduleLaunchAgent builds the label, calendar value and unit texts, writes both
 * files and hands the timer's path to LoadLaunchAgent; RemoveScheduleLaunchAgent takes the way
 * back. Loading and unloading first ask LIsScheduledLaunchProcess: normally systemctl runs at
 * once, while a scheduled launch only collects unit names in theDeferred, which an exit handler
 * turns into commands. That state is shared without a lock, so calls must not overlap.
 */
#include "services/core/schedule/LScheduledLaunch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/system/LProgramEnvironment.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

constexpr const char* kWeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::int64_t kSystemctlBudgetMs = 30000;

// Each list holds a unit once, in the order of first adding; a unit to be switched off and on
// again stands in both.
struct Deferred {
    std::vector<std::string> unload;  // timer unit names
    std::vector<std::string> load;
    bool flushRegistered = false;
};

Deferred theDeferred;
bool theNoManagerSaid = false;
// -1 lets the program's arguments decide, 0 forces a normal process, a positive value a scheduled
// launch.
int theScheduledOverride = -1;

std::string UnitName(const char* timerPath) {
    const char* slash = std::strrchr(timerPath, '/');
    return slash ? slash + 1 : timerPath;
}

void AddOnce(std::vector<std::string>& list, const std::string& unit) {
    if (std::find(list.begin(), list.end(), unit) == list.end()) list.push_back(unit);
}

bool MakeFolders(const std::string& folder) {
    // $XDG_CONFIG_HOME/systemd/user, the missing parts private.
    std::string path;
    // Searching from behind the first character passes over the root slash, so mkdir never gets an
    // empty path. "/home/u/.config" makes "/home", then "/home/u"; then find returns npos, substr
    // takes the whole text, and the loop ends after that last part.
    std::size_t at = 1;
    while (at != std::string::npos) {
        at = folder.find('/', at + 1);
        path = folder.substr(0, at);
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool WriteText(const std::string& path, const std::string& text) {
    LReplacementFile file;
    if (!file.Create(path.c_str(), 0644)) return false;
    file.SetMode(0644);
    std::size_t written = 0;
    // write may take only part of the text, so the loop goes on from the count reached. An
    // interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
    // spinning.
    while (written < text.size()) {
        const ssize_t n = write(file.Descriptor(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return file.Commit();
}

// A value of an Exec line: quoted, with '\\', '"' escaped and the unit
// specifier and variable characters doubled, so it reaches the program as it is.
std::string QuoteExecArgument(const std::string& argument) {
    // The text 50%" becomes "50%%\"" with the outer quotes added.
    std::string out = "\"";
    for (char c : argument) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '%') {
            out += "%%";
        } else if (c == '$') {
            out += "$$";
        } else if (c == '\n') {
            // A raw line break would end the ExecStart line in the unit file, so it is written as
            // a backslash and an n.
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void SayNoManagerOnce() {
    if (theNoManagerSaid) return;
    theNoManagerSaid = true;
    std::fprintf(stderr, "%s\n", kLNoUserManagerText);
}

bool RunSystemctl(const std::vector<std::string>& operation) {
    LToolCommand command;
    command.argv = {"systemctl", "--user"};
    command.argv.insert(command.argv.end(), operation.begin(), operation.end());
    command.timeoutMs = kSystemctlBudgetMs;
    LWaitHandler nobodyCancels;
    const LToolResult result = LRunTool(command, nobodyCancels);
    if (result.end == LToolEnd::FailedToStart) {
        SayNoManagerOnce();
        return false;
    }
    // A timeout or a non-zero exit code both give false. For "is-enabled" that is an ordinary
    // answer, so the missing manager is reported only when the error output shows it.
    const bool ok = result.end == LToolEnd::Exited && result.exitCode == 0;
    // systemctl answers 1 with "Failed to connect to bus" when no user
    // manager runs.
    if (!ok && (result.errorOutput.find("Failed to connect") != std::string::npos ||
                result.errorOutput.find("No medium found") != std::string::npos)) {
        SayNoManagerOnce();
    }
    return ok;
}

bool SwitchOn(const std::string& unit) {
    // systemd must reread the unit files before it can enable a timer just written or changed;
    // when the reload fails, enabling is not tried.
    if (!RunSystemctl({"daemon-reload"})) return false;
    return RunSystemctl({"enable", "--now", unit});
}

bool SwitchOff(const std::string& unit) { return RunSystemctl({"disable", "--now", unit}); }

void FlushAtExit() { FlushDeferredLaunchAgentChanges(); }

void RegisterFlush() {
    if (theDeferred.flushRegistered) return;
    theDeferred.flushRegistered = true;
    // Exit handlers run in reverse order of registration, mixed with static destructors.
    // Registering after theDeferred was constructed makes the flush run while its lists still
    // exist.
    std::atexit(FlushAtExit);
}

}  // namespace

std::string GetLaunchAgentsFolder() {
    LShortString config;
    if (!GetConfigFolder(config) || config.IsEmpty()) return {};
    return std::string(config.c_str()) + "/systemd/user";
}

std::string LScheduleLabel(const char* name) {
    char label[kLShortStringSize];
    // A null name gives the bare prefix, and a label longer than the buffer is cut.
    std::snprintf(label, sizeof label, kLScheduleLabelFormat, name ? name : "");
    return label;
}

std::string LScheduleCalendar(const LScheduleRecord& schedule, const std::tm& launch) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:00", launch.tm_hour, launch.tm_min);
    char text[64];
    // Daily wins when both flags are set, and the weekday mask is then ignored.
    if (schedule.daily) {
        std::snprintf(text, sizeof text, "*-*-* %s", time);
        return text;
    }
    if (schedule.weekly) {
        std::string days;
        // Mask 34 has bits 1 and 5 set, so a launch time of 07:05 gives "Mon,Fri *-*-* 07:05:00".
        for (int w = 0; w < 7; ++w) {
            if ((schedule.weekdays & (1u << w)) == 0) continue;
            if (!days.empty()) days += ',';
            days += kWeekdayNames[w];
        }
        if (days.empty()) return {};
        return days + " *-*-* " + time;
    }
    // With neither flag the date itself is used, with the year left open. tm_mon counts from 0, so
    // tm_mon 2 and tm_mday 9 at 07:05 give "*-03-09 07:05:00".
    std::snprintf(text, sizeof text, "*-%02d-%02d %s", launch.tm_mon + 1, launch.tm_mday, time);
    return text;
}

std::string LScheduleServiceText(const char* label, const std::vector<std::string>& arguments) {
    std::string exec;
    for (const std::string& argument : arguments) {
        if (!exec.empty()) exec += ' ';
        // Each argument is quoted by itself, so a space inside a path does not split it; the first
        // one is the executable.
        exec += QuoteExecArgument(argument);
    }
    return std::string("[Unit]\nDescription=Tessary scheduled launch ") + label + "\n\n[Service]\nType=exec\nExecStart=" +
           exec + "\n";
}

std::string LScheduleTimerText(const char* label, const std::string& calendar) {
    std::string text = std::string("[Unit]\nDescription=Tessary scheduled launch ") + label + "\n\n[Timer]\n";
    if (!calendar.empty()) text += "OnCalendar=" + calendar + "\n";
    // The WantedBy line is what "enable" acts on to have the timer started with timers.target.
    text += "Unit=" + std::string(label) + ".service\n\n[Install]\nWantedBy=timers.target\n";
    return text;
}

bool WriteScheduleLaunchAgent(const LScheduleRecord& schedule, const char* name, const char* programPath,
                              const char* extraArgument, const std::time_t* launchTime) {
    const std::string label = LScheduleLabel(name);
    std::vector<std::string> arguments = {programPath ? programPath : "", "-scheduled_launch"};
    // An empty extra argument is left out, since quoting would turn it into a real, empty argument
    // of the program.
    if (extraArgument && *extraArgument) arguments.emplace_back(extraArgument);
    std::tm launch{};
    const std::time_t when = launchTime ? *launchTime : std::time(nullptr);
    localtime_r(&when, &launch);

    const std::string folder = GetLaunchAgentsFolder();
    std::string timerPath;
    // The steps stop at the first failure and the timer is written last. Unless all succeed,
    // timerPath stays empty, LoadLaunchAgent turns it down at its first check, and no systemctl
    // runs.
    if (!folder.empty() && MakeFolders(folder) &&
        WriteText(folder + "/" + label + ".service", LScheduleServiceText(label.c_str(), arguments)) &&
        WriteText(folder + "/" + label + ".timer", LScheduleTimerText(label.c_str(), LScheduleCalendar(schedule, launch)))) {
        timerPath = folder + "/" + label + ".timer";
    }
    LoadLaunchAgent(timerPath.c_str());
    return true;
}

void RemoveScheduleLaunchAgent(const char* name) {
    const std::string label = LScheduleLabel(name);
    const std::string folder = GetLaunchAgentsFolder();
    if (folder.empty()) return;
    const std::string timerPath = folder + "/" + label + ".timer";
    // Unloading has to come before the unlink calls, because UnloadLaunchAgent gives up when the
    // timer's file is gone.
    if (RunSystemctl({"is-enabled", "--quiet", label + ".timer"})) UnloadLaunchAgent(timerPath.c_str());
    unlink(timerPath.c_str());
    unlink((folder + "/" + label + ".service").c_str());
}

bool LoadLaunchAgent(const char* timerPath) {
    if (!timerPath || !*timerPath || access(timerPath, F_OK) != 0) return false;
    const std::string unit = UnitName(timerPath);
    if (LIsScheduledLaunchProcess()) {
        // True here means only that the change was queued; whether systemctl succeeds shows at the
        // flush.
        AddOnce(theDeferred.unload, unit);
        AddOnce(theDeferred.load, unit);
        RegisterFlush();
        return true;
    }
    // The result is ignored because a timer that was never on is no obstacle; only switching on
    // decides the answer.
    UnloadLaunchAgent(timerPath);
    return SwitchOn(unit);
}

bool UnloadLaunchAgent(const char* timerPath) {
    if (!timerPath || !*timerPath || access(timerPath, F_OK) != 0) return false;
    const std::string unit = UnitName(timerPath);
    if (LIsScheduledLaunchProcess()) {
        AddOnce(theDeferred.unload, unit);
        RegisterFlush();
        return true;
    }
    return SwitchOff(unit);
}

// Builds the commands without emptying the lists. With "a.timer" in both lists the result is
// disable a.timer, daemon-reload, enable a.timer; one reload serves all the units to be loaded.
std::vector<std::vector<std::string>> LDeferredLaunchAgentCommands() {
    std::vector<std::vector<std::string>> commands;
    for (const std::string& unit : theDeferred.unload) commands.push_back({"disable", "--now", unit});
    if (!theDeferred.load.empty()) commands.push_back({"daemon-reload"});
    for (const std::string& unit : theDeferred.load) commands.push_back({"enable", "--now", unit});
    return commands;
}

void FlushDeferredLaunchAgentChanges() {
    const std::vector<std::vector<std::string>> commands = LDeferredLaunchAgentCommands();
    // The lists are emptied before the commands run, so a flush called by hand leaves nothing for
    // the exit handler to repeat. A failed command does not stop the ones after it.
    theDeferred.unload.clear();
    theDeferred.load.clear();
    for (const std::vector<std::string>& operation : commands) RunSystemctl(operation);
}

bool LIsScheduledLaunchProcess() {
    if (theScheduledOverride >= 0) return theScheduledOverride != 0;
    const int count = LProgramArgumentCount();
    char** arguments = LProgramArguments();
    if (count < 2 || !arguments) return false;
    if (std::strcmp(arguments[1], "-scheduled_launch") == 0) return true;
    for (int i = 1; i < count; ++i) {
        if (arguments[i] && std::strcmp(arguments[i], "-surveysched") == 0) return true;
    }
    return false;
}

void LSetScheduledLaunchProcessForTesting(int state) { theScheduledOverride = state; }

// flushRegistered stays as it is, because an exit handler cannot be taken back and a second
// registration would add another. The override set for tests stays too.
void LResetScheduledLaunchStateForTesting() {
    theDeferred.unload.clear();
    theDeferred.load.clear();
    theNoManagerSaid = false;
}
