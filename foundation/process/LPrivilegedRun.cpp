/*
 * Rewrites a command so that pkexec starts it, then either leaves it to a background job or runs
 * it to its end and translates the exit status. The text form splits its line into words and goes
 * the same way, so both share the tool lookup and the answers.
 */
#include "foundation/process/LPrivilegedRun.h"

#include <cstdio>

#include "foundation/process/LShellCommandJob.h"
#include "foundation/process/LToolPath.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/text/LArgumentSplitter.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

// pkexec's own answers: the request was dismissed or refused; it could not ask.
constexpr int kPkexecNotAuthorised = 126;
constexpr int kPkexecFailed = 127;

}  // namespace

LTaskResult RunPrivileged(const LToolCommand& command, bool waitForOutput, int* exitStatus) {
    // Set first, so that every path except a finished run leaves -1.
    if (exitStatus) *exitStatus = -1;
    LShortString pkexec, tool;
    if (command.argv.empty() || !ResolveToolPath(pkexec, "pkexec") || !ResolveToolPath(tool, command.argv[0].c_str())) {
        return LTaskResult::Failed;
    }
    LToolCommand privileged = command;
    // The tool's name gives way to its resolved path and the other arguments follow unchanged: cp
    // a b becomes pkexec, the path of cp, a, b.
    privileged.argv.assign({pkexec.c_str(), tool.c_str()});
    privileged.argv.insert(privileged.argv.end(), command.argv.begin() + 1, command.argv.end());
    privileged.stdinMode = LStdinMode::Null;

    if (!waitForOutput)
        return RunShellCommandDetached(nullptr, privileged, 0, nullptr);

    LWaitHandler nobody;
    LToolResult result = LRunTool(privileged, nobody);
    // Copied before the result is judged, so output from a failed run is shown too.
    if (!result.output.empty()) {
        std::fwrite(result.output.data(), 1, result.output.size(), stdout);
        std::fflush(stdout);
    }
    // The exit code is looked at only after a normal exit.
    if (result.end != LToolEnd::Exited) return LTaskResult::Failed;
    if (result.exitCode == kPkexecNotAuthorised) return LTaskResult::Cancelled;
    if (result.exitCode == kPkexecFailed) return LTaskResult::Failed;
    if (exitStatus) *exitStatus = result.exitCode;
    return LTaskResult::Done;
}

LTaskResult RunPrivilegedWithAuthorization(const char* commandLine, bool waitForOutput, int* exitStatus) {
    LToolCommand command;
    LArgumentSplitter words(commandLine);
    while (words.Next()) command.argv.emplace_back(words.argument.c_str());
    if (command.argv.empty()) {
        if (exitStatus) *exitStatus = -1;
        return LTaskResult::Failed;
    }
    return RunPrivileged(command, waitForOutput, exitStatus);
}
