#pragma once
// Starting command-line tools: the entry points the rest of the program uses.
// Every one of them runs its tool through LToolProcess (argument vector, own
// process group, always reaped); none goes through a shell.

#include "foundation/process/LToolCommand.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/text/LString.h"

// The one way to start a command-line tool: starts the command in the given
// process object, which the caller then drives (Pump, WriteInput, Wait) and
// which ends and reaps the tool at the latest when it goes away. False when
// the tool could not start (process.Result() says why).
bool RunShellCommandPiped(LToolProcess& process, const LToolCommand& command);

// Starts a tool whose standard input is /dev/null (it only writes output,
// which the process object reads).
bool LRunShellCommandReadOutput(LToolProcess& process, LToolCommand command);
// Starts a tool whose standard input is a pipe the caller writes through the
// process object (WriteInput, CloseInput), its output read as above.
bool LRunShellCommandWithPipes(LToolProcess& process, LToolCommand command);

// Runs the command to its end (nobody can cancel it; the command's own budget
// applies) and answers everything it wrote to standard output in text, which
// is emptied first. True when the tool ran and ended by itself, whatever its
// exit status.
bool RunShellCommandCaptureOutput(LString& text, const LToolCommand& command);
