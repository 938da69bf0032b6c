#pragma once
// What the tool runner starts and what it hands back.
//
// A tool always starts from an argument vector, never through a shell: the
// entries of `argv` reach the tool byte for byte, whatever quotes, `$()` or
// backticks they hold. argv[0] is the tool: an absolute path, or a name that
// is looked up on PATH (ResolveToolPath).
//
// The child runs in its own process group with default signal dispositions,
// an empty signal mask, no descriptor but 0-2, LC_ALL=C.UTF-8 and then the
// environment overlay. Its standard input is one of:
//   Null      /dev/null (an unexpected prompt reads end of file);
//   Pipe      a pipe the caller writes answers into (LToolProcess::WriteInput);
//   Terminal  a pseudo-terminal (echo off) for tools that read only from a
//             terminal; output and error output then both arrive on the
//             terminal and are recorded as output.
// Prompts listed in `answers` are answered on the pipe or terminal whenever
// the output's unfinished last line ends with the prompt text (trailing blanks
// ignored): the answer is written followed by a line feed. On a terminal the
// answer waits until the tool is ready to read it (it turned the echo off or
// flushed its input for the prompt), at the longest a second.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class LStdinMode { Null, Pipe, Terminal };

struct LToolPromptAnswer {
    std::string prompt;  // e.g. "password:"
    std::string answer;  // written followed by "\n"
};

struct LToolCommand {
    std::vector<std::string> argv;
    // NAME, value pairs set in the child's environment (after LC_ALL=C.UTF-8,
    // which an entry for LC_ALL replaces).
    std::vector<std::pair<std::string, std::string>> environment;
    LStdinMode stdinMode = LStdinMode::Null;
    // false: standard output and error go to /dev/null.
    bool captureOutput = true;
    // Empty: the program's current folder.
    std::string workingFolder;
    // Budget for the whole run in milliseconds; 0 none. A run over its budget
    // is ended like a cancelled one and reported as timed out.
    std::int64_t timeoutMs = 0;
    std::vector<LToolPromptAnswer> answers;
    // Standard output is data (a file's contents), not text: it is neither
    // cut into lines (a sink hears only the error output) nor read for
    // prompts, so a long run of bytes without a line feed is never gathered.
    bool dataOutput = false;
    // An application the user keeps working with rather than a tool: it runs
    // in a session of its own (still the leader of its own process group),
    // detached from this program's terminal, and it outlives the program. A
    // tool (the default) is killed when the program ends. Only with the Null
    // or Pipe input modes.
    bool ownSession = false;

    LToolCommand() = default;
    LToolCommand(std::initializer_list<std::string> arguments) : argv(arguments) {}
    explicit LToolCommand(std::vector<std::string> arguments) : argv(std::move(arguments)) {}
};

enum class LToolEnd {
    NotStarted,     // no run yet
    Running,        // started, not ended
    Exited,         // ended by itself: exitCode holds its status
    Signalled,      // killed by a signal that the runner did not send: signal holds it
    Cancelled,      // the waitable reported stop; the runner ended the tool
    TimedOut,       // the command's budget ran out; the runner ended the tool
    FailedToStart,  // it never ran: error holds the errno (ENOENT for a tool not found)
};

struct LToolResult {
    LToolEnd end = LToolEnd::NotStarted;
    int exitCode = -1;  // Exited only
    int signal = 0;     // Signalled only
    int error = 0;      // FailedToStart only
    std::string output;       // everything the tool wrote to standard output (and the terminal)
    std::string errorOutput;  // everything it wrote to standard error

    bool ExitedWith(int code) const { return end == LToolEnd::Exited && exitCode == code; }
};

enum class LToolStream { Output, Error };

// Receives the tool's output while it runs, one complete line at a time (see
// LToolLineSplitter for where lines break). Called on the thread that pumps.
class LToolOutputSink {
public:
    virtual ~LToolOutputSink() = default;
    virtual void OnToolLine(LToolStream stream, std::string_view line) = 0;
};

// Sees every command just before the runner starts it; tests install one to
// record the argument vectors that were run.
class LToolRunObserver {
public:
    virtual ~LToolRunObserver() = default;
    virtual void OnToolStart(const LToolCommand& command) = 0;
};

// Installs an observer (null: none) and answers the one it replaces.
LToolRunObserver* LSetToolRunObserver(LToolRunObserver* observer);

// Hears of every run that ended: the program's log installs one that writes
// the failures down. Installs a reporter (null: none), answers the old one.
using LToolEndReporter = void (*)(const LToolCommand& command, const LToolResult& result);
LToolEndReporter LSetToolEndReporter(LToolEndReporter reporter);
