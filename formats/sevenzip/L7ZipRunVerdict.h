#pragma once
// Judging a finished run of the 7-Zip tool from its exit status and the texts
// it prints.
//
// The tool prints its errors and warnings on standard error, everything else
// (prompts included) on standard output. Exit codes: 0 done, 1 warning,
// 2 error, 7 bad command line, 255 stopped (a prompt read end of input).
// A command succeeded only with exit code 0, and the commands that change or
// check an archive also print "Everything is Ok".

#include <string>
#include <string_view>

#include "foundation/process/LToolCommand.h"

// Texts the tool prints.
inline constexpr char k7ZipEverythingIsOk[] = "Everything is Ok";
// Its question for a password (standard output, no line break after it).
inline constexpr char k7ZipPasswordPrompt[] = "Enter password (will not be echoed):";

enum class L7ZipOutcome {
    Ok,         // exit code 0 (and "Everything is Ok" where it was required)
    Warning,    // exit code 1: done, but the tool warned (a source was missing, ...)
    Failed,     // not started, an error exit code, a crash, or no "Everything is Ok"
    Cancelled,  // ended by the user's cancel: the tool was killed and reaped
};

struct L7ZipVerdict {
    L7ZipOutcome outcome = L7ZipOutcome::Failed;
    // For Warning and Failed: what went wrong in our words (see
    // L7ZipToolWords.h), a sentence a line; a text of ours naming the run's
    // end when the tool said nothing we know.
    std::string message;
};

// Judges a finished run. requireEverythingOk: the command reports its
// success with "Everything is Ok" (all but the listings); exit code 0
// without it is a failure.
L7ZipVerdict L7ZipJudgeRun(const LToolResult& result, bool requireEverythingOk);

// The tool asked for a password during the run.
bool L7ZipAskedForPassword(const LToolResult& result);

// The verdict on a password tried with the test command (code 5).
enum class L7ZipPasswordCheck {
    Right,   // the archive tested fine with it ("Everything is Ok", exit code 0)
    Wrong,   // the tool reported a wrong password or data it could not open or
             // decode with it ("Wrong password", "Cannot open encrypted archive",
             // "Sub items Errors", "Can't open as archive"), or it asked for a
             // password that the run did not have
    Failed,  // any other failure (no archive, tool missing, cancelled)
};
L7ZipPasswordCheck L7ZipJudgePasswordTest(const LToolResult& result);
