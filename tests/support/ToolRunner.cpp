/*
 * Bridges tests to the program's own tool runner and to data kept in the source tree. RunTool
 * turns a runner result into the smaller ToolRun, and SameBytes builds on it by running cmp.
 * RecordedToolRun starts no process and fills the runner's result type from stored files instead.
 */
#include "tests/support/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/support/TestEnvironment.h"

namespace tessary::test {

ToolRun RunTool(const std::vector<std::string>& argv, const std::string& folder) {
    LToolCommand command(argv);
    command.workingFolder = folder;
    // No budget of its own: a fixture made on a loaded machine may take long,
    // and the test's own time limit ends a tool that hangs.
    command.timeoutMs = 0;
    LWaitHandler nobody;
    LToolResult result = LRunTool(command, nobody);
    ToolRun run;
    // Any other ending leaves exitCode at -1, so a comparison with 0 fails for a tool that never
    // exited.
    if (result.end == LToolEnd::Exited) run.exitCode = result.exitCode;
    run.output = std::move(result.output);
    run.errorOutput = std::move(result.errorOutput);
    return run;
}

ToolRunRecorder::ToolRunRecorder() : previous_(LSetToolRunObserver(this)) {}

// Recorders nest like a stack: destroy the newest first, or a stale observer is put back.
ToolRunRecorder::~ToolRunRecorder() { LSetToolRunObserver(previous_); }

std::string ReadTestData(const std::string& relative) {
    return ReadFile(std::string(TESSARY_SOURCE_DIR) + "/tests/" + relative);
}

bool SameBytes(const std::string& a, const std::string& b) { return RunTool({"cmp", "-s", "--", a, b}).exitCode == 0; }

LToolResult RecordedToolRun(const std::string& name) {
    LToolResult result;
    const std::string status = ReadTestData(name + ".status");
    EXPECT_FALSE(status.empty()) << "no recorded run " << name;
    result.end = LToolEnd::Exited;
    result.exitCode = std::atoi(status.c_str());
    result.output = ReadTestData(name + ".out");
    result.errorOutput = ReadTestData(name + ".err");
    return result;
}

}  // namespace tessary::test
