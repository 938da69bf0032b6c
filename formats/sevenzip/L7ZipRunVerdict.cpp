/*
 * Turns a tool run's end state, exit code and printed texts into a verdict; nothing is run here.
 * L7ZipJudgeRun first settles runs that did not exit by themselves, then goes by the exit code,
 * and most failures go through one helper that prefers words drawn from the tool's output to a
 * general sentence. A nonzero exit also feeds the calling thread's out-of-space watch. A password
 * test is judged separately, by fixed phrases in the same kind of result.
 */
#include "formats/sevenzip/L7ZipRunVerdict.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "formats/sevenzip/L7ZipToolWords.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/text/LFormat.h"

namespace {

bool Contains(const std::string& text, const char* needle) { return text.find(needle) != std::string::npos; }

L7ZipVerdict Fail(const LToolResult& result, const std::string& fallback) {
    L7ZipVerdict verdict;
    verdict.outcome = L7ZipOutcome::Failed;
    verdict.message = L7ZipRunWords(result.errorOutput, result.output);
    if (verdict.message.empty()) verdict.message = fallback;
    return verdict;
}

std::string Formatted(const char* format, int value) {
    LString text;
    text.Format(format, value);
    return text.c_str();
}

}  // namespace

L7ZipVerdict L7ZipJudgeRun(const LToolResult& result, bool requireEverythingOk) {
    L7ZipVerdict verdict;
    switch (result.end) {
        case LToolEnd::Cancelled:
            verdict.outcome = L7ZipOutcome::Cancelled;
            return verdict;
        case LToolEnd::FailedToStart: {
            LString text;
            text.Format("The 7-Zip tool could not be started: %s", strerror(result.error));
            // The outcome needs no setting here or in the unfinished case below: a new verdict
            // starts as Failed.
            verdict.message = text.c_str();
            return verdict;
        }
        case LToolEnd::TimedOut:
            return Fail(result, "The 7-Zip tool did not finish in time.");
        case LToolEnd::Signalled:
            return Fail(result, Formatted("The 7-Zip tool was ended by signal %d.", result.signal));
        case LToolEnd::NotStarted:
        case LToolEnd::Running:
            verdict.message = "The 7-Zip tool has not finished.";
            return verdict;
        case LToolEnd::Exited:
            break;
    }
    // A write the disk had no room for ("errno=28 : No space left on
    // device", alone after "System ERROR:" or naming the file) is told to the
    // thread's out-of-space watch, for the command to offer what can be done.
    if (result.exitCode != 0) {
        std::string_view rest(result.errorOutput);
        while (!rest.empty()) {
            // The last line may lack a break, so npos is cut down to the size. For two lines of 2
            // characters with one break between them, the first pass removes 3 and the second
            // min(3, 2) = 2, which ends the loop.
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            LNoteWriteError(L7ZipErrnoIn(rest.substr(0, end)));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
    if (result.exitCode == 0) {
        if (requireEverythingOk && !Contains(result.output, k7ZipEverythingIsOk)) {
            return Fail(result, "The 7-Zip tool did not report success.");
        }
        verdict.outcome = L7ZipOutcome::Ok;
        return verdict;
    }
    // A warning stays a warning whether or not the success phrase was required and printed.
    if (result.exitCode == 1) {
        verdict.outcome = L7ZipOutcome::Warning;
            verdict.message = L7ZipRunWords(result.errorOutput, result.output);
        if (verdict.message.empty()) verdict.message = "The 7-Zip tool reported a warning.";
        return verdict;
    }
    return Fail(result, Formatted("The 7-Zip tool failed (exit code %d).", result.exitCode));
}

bool L7ZipAskedForPassword(const LToolResult& result) { return Contains(result.output, k7ZipPasswordPrompt); }

L7ZipPasswordCheck L7ZipJudgePasswordTest(const LToolResult& result) {
    // Exit code 0 without the phrase is not enough and goes on to the checks below.
    if (result.end == LToolEnd::Exited && result.exitCode == 0 && Contains(result.output, k7ZipEverythingIsOk)) {
        return L7ZipPasswordCheck::Right;
    }
    // A cancelled or timed-out run proves nothing about the password, so this comes before the
    // search for signs, which partial output might hold.
    if (result.end != LToolEnd::Exited) return L7ZipPasswordCheck::Failed;
    for (const std::string* text : {&result.output, &result.errorOutput}) {
        for (const char* sign :
             {"Wrong password", "Cannot open encrypted archive", "Sub items Errors", "Can't open as archive"}) {
            if (Contains(*text, sign)) return L7ZipPasswordCheck::Wrong;
        }
    }
    // The tool asked and read the end of its input: the run had no password.
    if (L7ZipAskedForPassword(result)) return L7ZipPasswordCheck::Wrong;
    return L7ZipPasswordCheck::Failed;
}
