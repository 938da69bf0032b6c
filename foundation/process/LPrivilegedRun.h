#pragma once
// Running a tool with administrator rights.
//
// The tool runs under pkexec, which asks the user through the desktop's
// authentication agent: pkexec <absolute tool path> <arguments...>, from an
// argument vector. Answers 0 done, 1 when the user dismissed the request or
// was not authorised (nothing ran), 2 failed (no pkexec, tool not found, the
// run could not start).
//
// With waitForOutput the call returns when the tool has ended: what it wrote
// is copied to this program's standard output and its exit status goes to
// *exitStatus. Without it the tool is left to run on a background job, which
// reaps it; the answer is then 0 once it has started, and *exitStatus -1.

#include "foundation/process/LToolCommand.h"

int RunPrivileged(const LToolCommand& command, bool waitForOutput, int* exitStatus = nullptr);
