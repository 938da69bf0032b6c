/*
 * Turns program events into single text entries and passes each to the shared log.
 * LLogProgramStart comes first in a run, because it also registers LLogToolFailure as the reporter
 * for ended tools; before that call, this code has not asked for tool failures to be reported. The
 * failure entry is put together from the tool's name, the way it ended and the first line of its
 * error output.
 */
#include "foundation/files/LProgramLog.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/files/LBundleVersion.h"
#include "foundation/files/LLogFile.h"
#include "foundation/process/LToolCommand.h"

namespace {

constexpr std::size_t kLoggedErrorLine = 200;

// The tool's program name without its folder.
std::string ToolName(const LToolCommand& command) {
    // A command without arguments has no program to name, and reading argv[0] would be out of
    // bounds.
    if (command.argv.empty()) return "(none)";
    const std::string& program = command.argv[0];
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// Leading blanks and empty lines are skipped: "\n  Error: x\r\nmore" gives "Error: x". Text of
// blanks alone gives an empty string, and the caller then adds no colon.
std::string FirstLine(const std::string& text) {
    std::size_t start = text.find_first_not_of("\r\n \t");
    if (start == std::string::npos) return {};
    // Without a line end find_first_of answers npos; the length is then larger than what is left,
    // and substr stops at the end of the text.
    std::string line = text.substr(start, text.find_first_of("\r\n", start) - start);
    if (line.size() > kLoggedErrorLine) line.resize(kLoggedErrorLine);
    return line;
}

}  // namespace

void LLogProgramStart(const char* mode) {
    // Registered before the entry is written, so the reporter is in place once the start is
    // logged.
    LSetToolEndReporter(&LLogToolFailure);
    std::string entry = std::string("Tessary ") + LBuildVersionText() + " started";
    if (mode && *mode) entry += std::string(" (") + mode + ")";
    entry += ", process " + std::to_string(getpid());
    LLogFile::Shared().Write(entry.c_str());
}

void LLogArchiveError(const char* text) {
    LLogFile::Shared().Write((std::string("Error: ") + (text ? text : "")).c_str());
}

void LLogToolFailure(const LToolCommand& command, const LToolResult& result) {
    std::string entry = "Tool " + ToolName(command);
    switch (result.end) {
        case LToolEnd::FailedToStart:
            entry += std::string(" could not start: ") + std::strerror(result.error);
            break;
        case LToolEnd::Signalled:
            entry += " was ended by signal " + std::to_string(result.signal);
            break;
        case LToolEnd::TimedOut:
            entry += " ran out of time";
            break;
        case LToolEnd::Exited:
            // Returning here, as in the default case, drops the entry begun above, so nothing
            // reaches the log.
            if (result.exitCode == 0) return;
            entry += " exited with status " + std::to_string(result.exitCode);
            break;
        default:
            return;
    }
    if (const std::string line = FirstLine(result.errorOutput); !line.empty()) entry += ": " + line;
    LLogFile::Shared().Write(entry.c_str());
}
