#include "tests/support/ToolRunner.h"

#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitHandler.h"

namespace tessary::test {

ToolRun RunTool(const std::vector<std::string>& argv, const std::string& folder) {
    LToolCommand command(argv);
    command.workingFolder = folder;
    command.timeoutMs = 120000;
    LWaitHandler nobody;
    LToolResult result = LRunTool(command, nobody);
    ToolRun run;
    if (result.end == LToolEnd::Exited) run.exitCode = result.exitCode;
    run.output = std::move(result.output);
    run.errorOutput = std::move(result.errorOutput);
    return run;
}

ToolRunRecorder::ToolRunRecorder() : previous_(LSetToolRunObserver(this)) {}

ToolRunRecorder::~ToolRunRecorder() { LSetToolRunObserver(previous_); }

}  // namespace tessary::test
