#pragma once
// Starting one of the maker's other programs for the user, and the
// install-and-run behind the "Run %s" tasks (the burner, the converters, a
// notification's "install" button, the suite's programs): the program is
// looked for among the installed applications, installed on demand when it
// is missing, and started with its argument text. A started program runs in
// a session of its own and goes on after this program ends.

#include <string>

#include "foundation/threads/LTaskResult.h"

class LWaitable;

struct LRelatedLaunchRequest {
    std::string shortName;  // "Flintdisc", "Lumbrant", a suite program's short name
    std::string arguments;  // the program's argument text (empty: none)
    bool wait = false;      // wait until the program has quit
};

// The installed program of the short name: a related program by its full
// name, a suite program by its installer, short or full name, any other by
// the short name itself. Its absolute path goes to path; false when none.
bool LFindRelatedProgram(const char* shortName, std::string& path);

// The command line of a start: the path (quoted when it holds a blank),
// then a blank and the arguments only when there are any.
std::string LRelatedProgramCommandLine(const std::string& path, const std::string& arguments);

// Failed (2) without a word when the program is not installed. Otherwise
// writes "Settings"/"RelatedProgramsInstalled" = "1" into the program's own
// settings, shows "Waiting for %s" and "%s will resume when %s has exited."
// when it waits, and answers what LaunchApplicationAndWait answers.
LTaskResult LaunchRelatedProgram(LWaitable* task, const LRelatedLaunchRequest& request);

// Install and run: the program is installed first when it is missing
// (DownloadInstallOnDemandComponent with the source tag: "co" converters,
// "pn" notifications, "su" suite; the install reports why it could not),
// then started without waiting. Done once it runs.
LTaskResult LInstallAndRunRelatedProgram(LWaitable& task, const char* shortName, const std::string& arguments,
                                         const char* source);
