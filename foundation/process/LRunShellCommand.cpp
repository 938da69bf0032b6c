/*
 * Chooses a command's standard input and starts it in the caller's LToolProcess, or runs it whole
 * through LRunTool. The stdin variants take the command by value, so the caller's own stays
 * unchanged.
 */
#include "foundation/process/LRunShellCommand.h"

#include "foundation/threads/LWaitHandler.h"

bool RunShellCommandPiped(LToolProcess& process, const LToolCommand& command) { return process.Start(command); }

bool LRunShellCommandReadOutput(LToolProcess& process, LToolCommand command) {
    command.stdinMode = LStdinMode::Null;
    return RunShellCommandPiped(process, command);
}

bool LRunShellCommandWithPipes(LToolProcess& process, LToolCommand command) {
    command.stdinMode = LStdinMode::Pipe;
    return RunShellCommandPiped(process, command);
}

bool RunShellCommandCaptureOutput(LString& text, const LToolCommand& command) {
    text.Empty();
    LWaitHandler nobody;
    LToolResult result = LRunTool(command, nobody);
    // Output is kept even when the answer is false, so text may then be incomplete.
    text.Append(result.output.data(), result.output.size());
    return result.end == LToolEnd::Exited;
}
