#pragma once
// Running a tool with administrator rights.
//
// The tool runs under pkexec, which asks the user through the desktop's
// authentication agent: pkexec <absolute tool path> <arguments...>, from an
// argument vector. Answers Done, Cancelled when the user dismissed the
// request or was not authorised (nothing ran), Failed (no pkexec, tool not
// found, the run could not start).
//
// With waitForOutput the call returns when the tool has ended: what it wrote
// is copied to this program's standard output and its exit status goes to
// *exitStatus. Without it the tool is left to run on a background job, which
// reaps it; the answer is then 0 once it has started, and *exitStatus -1.

#include "foundation/process/LToolCommand.h"
#include "foundation/threads/LTaskResult.h"

LTaskResult RunPrivileged(const LToolCommand& command, bool waitForOutput, int* exitStatus = nullptr);

// The same for a command line written as text ("cp -r \"a b\" /opt/x"): it is
// split into words (blanks separate, double quotes group, a backslash before
// a blank keeps it) and never handed to a shell.
LTaskResult RunPrivilegedWithAuthorization(const char* commandLine, bool waitForOutput, int* exitStatus = nullptr);
