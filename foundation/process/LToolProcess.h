#pragma once
// LToolProcess: one run of a command-line tool, the only way the program
// starts a child process.
//
// Start launches the command (see LToolCommand for how the child is set up).
// The caller then drives the run from its own loop through Pump, which waits
// on the tool's output through the caller's LWaitable, so cancel and the
// progress dialog keep working while the tool runs; or lets Wait drive it to
// the end. Everything the tool writes is kept in the result (nothing is
// dropped) and also handed line by line to the output sink, so progress can
// be parsed while the tool works. Prompts are answered from the command's
// answer list, or by the caller through WriteInput.
//
// A run always ends with the child reaped and every descriptor closed:
//   - when the tool ends by itself, its output is read to end of file before
//     its exit status is taken;
//   - on cancel (the waitable reports stop), when the budget runs out, and in
//     the destructor, the tool's process group gets SIGTERM, then SIGKILL
//     after a short grace, and is reaped before the call returns.
// Writes to the tool's input never raise SIGPIPE; a tool that has gone away
// is an ordinary failed write.
//
// One object runs one command. Use it from one thread at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/process/LToolCommand.h"
#include "foundation/process/LToolLineSplitter.h"
#include "foundation/threads/LWaitable.h"

class LToolProcess {
public:
    LToolProcess() = default;
    ~LToolProcess();
    LToolProcess(const LToolProcess&) = delete;
    LToolProcess& operator=(const LToolProcess&) = delete;

    // Starts the command. False when it could not start: Result() is then
    // FailedToStart with the errno (ENOENT: the tool was not found).
    bool Start(const LToolCommand& command);

    // Complete output lines go to this sink from now on (null: none). The
    // sink must not call this object; to end the run early it cancels through
    // the waitable, and the next wait ends the tool.
    void SetOutputSink(LToolOutputSink* sink) { sink_ = sink; }

    // Waits up to timeoutMs (-1: until something happens) for output or the
    // tool's end, reads what has come and answers prompts. Answers 1 once the
    // run has ended (Result() is final), 0 while the tool runs.
    int Pump(LWaitable& waitable, int timeoutMs);
    // Pumps until the run has ended; answers the final result.
    const LToolResult& Wait(LWaitable& waitable);

    // Writes to the tool's input (Pipe or Terminal mode), waiting through the
    // waitable while the pipe is full and reading output meanwhile. False when
    // there is no input, the tool has gone (EPIPE) or the wait was cancelled.
    bool WriteInput(std::string_view data, LWaitable& waitable);
    // The tool sees the end of its input (Pipe mode; a terminal stays open).
    void CloseInput();
    // Ends a running tool now: SIGTERM, grace, SIGKILL, reap; reported as
    // cancelled.
    void Terminate();

    bool IsRunning() const { return result_.end == LToolEnd::Running; }
    int Pid() const { return pid_; }
    // The command as given (argv[0] as the caller wrote it) and the path that ran.
    const LToolCommand& Command() const { return command_; }
    const std::string& ToolPath() const { return toolPath_; }
    const LToolResult& Result() const { return result_; }
    // Forgets the first `count` bytes of the standard output kept so far (a
    // caller that has read them as they came), so that a tool that writes
    // much does not have all of it held in memory.
    void DiscardOutput(std::size_t count);
    // The output after the last line break (a prompt waiting for its answer).
    const std::string& UnfinishedLine(LToolStream stream) const;

private:
    bool SpawnWithPipes(char* const* argv, char* const* envp);
    bool SpawnOnTerminal(char* const* argv, char* const* envp);
    void FailStart(int error);
    void ReadAvailable(int stream);
    void AnswerPrompts(int stream);
    // Writes the pending answer once the tool can take it (see AnswerPrompts).
    void WritePendingAnswer();
    void DropPendingAnswer();
    bool CheckExited();
    void Reap(LToolEnd forcedEnd);
    void EndRun(LToolEnd reason);
    void CloseAll();
    bool WriteSome(std::string_view data, std::size_t& written, int& error);

    LToolCommand command_;
    std::string toolPath_;
    LToolResult result_;
    LToolOutputSink* sink_ = nullptr;
    int pid_ = -1;
    int pidfd_ = -1;
    int fds_[2] = {-1, -1};  // output, error output (the terminal is the output)
    int inputFd_ = -1;       // pipe write end, or the terminal
    bool terminal_ = false;
    bool exited_ = false;
    bool groupKilled_ = false;
    std::int64_t deadline_ = -1;
    std::int64_t exitedAt_ = 0;
    LToolLineSplitter splitters_[2];
    std::size_t answeredAt_[2] = {std::string::npos, std::string::npos};
    // An answer waiting to be written to the terminal, the time its prompt
    // came, whether the echo was on then, and whether the terminal's input
    // was flushed since the last answer.
    std::string pendingAnswer_;
    std::int64_t pendingSince_ = 0;
    bool echoAtPrompt_ = false;
    bool inputFlushed_ = false;
};

// Starts a tool and drives it to its end through the waitable.
LToolResult LRunTool(const LToolCommand& command, LWaitable& waitable, LToolOutputSink* sink = nullptr);
