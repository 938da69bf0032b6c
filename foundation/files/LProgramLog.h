#pragma once
// What the program writes to its log (LLogFile::Shared): its start, the
// errors archive operations report, and tools that failed. Entries carry no
// passwords: a tool is named by its program only, never by its arguments.

struct LToolCommand;
struct LToolResult;

// "Tessary <version> started (<mode>), process <pid>"; the mode is the
// process's mode word ("-exe <task>", "window", ...), left out when empty.
// From then on failed tool runs are logged too (LLogToolFailure).
void LLogProgramStart(const char* mode);
// "Error: <text>".
void LLogArchiveError(const char* text);
// A tool that could not start, was killed by a signal, ran out of time or
// exited with a status other than 0, with the first line of its error
// output; nothing for a tool that succeeded or was cancelled.
void LLogToolFailure(const LToolCommand& command, const LToolResult& result);
