#pragma once
// Starting the program later at a chosen time without running in between:
// a systemd user timer and its service ("<label>.timer" and
// "<label>.service" in $XDG_CONFIG_HOME/systemd/user, the label
// "com.orvelsoftware.tessary.schedule.<name>") start the program's
// executable with "-scheduled_launch" and an extra argument on a calendar
// schedule. The units are switched on and off with `systemctl --user`
// through the tool runner (an argument vector, never a shell).
//
// While the program runs as a scheduled launch, switching units on and off
// waits for its end: the operations are collected and run, in order, when
// the process ends. Without a systemd user manager a schedule is not set;
// the program says so once, on standard error (the failed systemctl run is
// in the log).
//
// No property-list readers are built here: the units are plain text written
// whole, and the system version that a launch agent's list would be read for
// is a fixed value on this system (LSystemVersion), so no path reads one.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct LScheduleRecord {
    bool daily = false;   // every day at the launch time's hour and minute
    bool weekly = false;  // on the weekdays of the mask at that time
    std::uint32_t weekdays = 0;  // bit 0 Sunday ... bit 6 Saturday
};

inline constexpr const char kLNoUserManagerText[] =
    "Scheduled launches are not available: no systemd user manager answers for this session.";
inline constexpr const char kLScheduleLabelFormat[] = "com.orvelsoftware.tessary.schedule.%s";

// The unit files' folder, $XDG_CONFIG_HOME/systemd/user.
std::string GetLaunchAgentsFolder();
// The label of a schedule name.
std::string LScheduleLabel(const char* name);
// The "OnCalendar=" value of a schedule at the launch time (local time); ""
// for a weekly schedule without weekdays, which gets no calendar line.
std::string LScheduleCalendar(const LScheduleRecord& schedule, const std::tm& launch);
// The two unit files' texts.
std::string LScheduleServiceText(const char* label, const std::vector<std::string>& arguments);
std::string LScheduleTimerText(const char* label, const std::string& calendar);

// Writes the timer and service of the schedule and switches the timer on
// (LoadLaunchAgent). Answers true; failures only show in the log.
bool WriteScheduleLaunchAgent(const LScheduleRecord& schedule, const char* name, const char* programPath,
                              const char* extraArgument, const std::time_t* launchTime);
// Switches the schedule's timer off when systemd knows it, then deletes both
// unit files.
void RemoveScheduleLaunchAgent(const char* name);
// Switches a written timer on (off first); false when its file is missing or
// systemctl failed. In a scheduled launch the operations wait for the end.
bool LoadLaunchAgent(const char* timerPath);
// Switches a timer off; false when its file is missing or systemctl failed.
bool UnloadLaunchAgent(const char* timerPath);
// Runs the operations collected in a scheduled launch (off for each unit of
// the unload list, then a reload, then on for each of the load list).
void FlushDeferredLaunchAgentChanges();
// The operations waiting for the end of a scheduled launch, as argument
// vectors (tests).
std::vector<std::vector<std::string>> LDeferredLaunchAgentCommands();
// Whether this process is a scheduled launch: argument 1 is
// "-scheduled_launch" or any argument is "-surveysched". Tests may set it.
bool LIsScheduledLaunchProcess();
void LSetScheduledLaunchProcessForTesting(int state);  // -1: from the arguments
// Forgets the collected operations and the said-once note (tests).
void LResetScheduledLaunchStateForTesting();
