#pragma once
// Running real tools from tests (making fixtures with zip, 7zz, tar, ...)
// through the program's own tool runner: an argument vector, no shell, the
// child always reaped. Never use system() or popen in tests.

#include <string>
#include <vector>

#include "foundation/process/LToolCommand.h"
#include "foundation/process/LToolProcess.h"

namespace tessary::test {

struct ToolRun {
    int exitCode = -1;        // -1 when the tool did not exit by itself (not found, killed, timed out)
    std::string output;       // standard output
    std::string errorOutput;  // standard error
};

// Runs argv (argv[0] a path or a name on PATH) in the folder (empty: the
// current one) with standard input /dev/null and a two-minute budget.
ToolRun RunTool(const std::vector<std::string>& argv, const std::string& folder = std::string());

// A file of the tests' data, below the tests/ folder of the source tree
// ("formats/sevenzip/data/solid-7z-list.out"); "" when it cannot be read.
std::string ReadTestData(const std::string& relative);

// cmp says the two files are byte for byte the same (for files too big to
// compare in memory).
bool SameBytes(const std::string& a, const std::string& b);

// A run of a real tool as scripts/record-tool-outputs.sh recorded it: the
// files <name>.out, <name>.err and <name>.status below tests/ (a missing
// .err is no error output), as the tool runner would have reported it.
LToolResult RecordedToolRun(const std::string& name);

// Records, for its lifetime, the argument vector of every tool the runner starts.
class ToolRunRecorder final : public LToolRunObserver {
public:
    ToolRunRecorder();
    ~ToolRunRecorder() override;
    ToolRunRecorder(const ToolRunRecorder&) = delete;
    ToolRunRecorder& operator=(const ToolRunRecorder&) = delete;

    const std::vector<std::vector<std::string>>& runs() const { return runs_; }
    void OnToolStart(const LToolCommand& command) override { runs_.push_back(command.argv); }

private:
    LToolRunObserver* previous_;
    std::vector<std::vector<std::string>> runs_;
};

}  // namespace tessary::test
