#include "formats/sevenzip/L7ZipRunVerdict.h"

#include <cstring>
#include <initializer_list>

#include "foundation/text/LFormat.h"
#include "foundation/text/LUtf.h"

namespace {

// Bounds of the message taken from the tool's output (a run over thousands of
// entries can print an error line for each).
constexpr std::size_t kMaxMessageLines = 20;
constexpr std::size_t kMaxLineBytes = 300;

// The summary lines of standard output that report trouble.
constexpr const char* kSummaryPrefixes[] = {
    "Sub items Errors:", "Archives with Errors:", "Errors:",   "Can't open as archive:",
    "Open Errors:",      "Scan WARNINGS:",        "Warnings:", "Open WARNING:",
};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool Contains(const std::string& text, const char* needle) { return text.find(needle) != std::string::npos; }

// Calls take(line) for each line of text (without its line break).
template <typename Take>
void ForEachLine(const std::string& text, Take take) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        take(line);
        start = end + 1;
    }
}

class MessageBuilder {
public:
    void Add(std::string_view line) {
        if (line.empty()) return;
        if (lines_ == kMaxMessageLines) {
            text_ += "\n...";
            ++lines_;
        }
        if (lines_ > kMaxMessageLines) return;
        if (!text_.empty()) text_ += '\n';
        std::size_t length = Utf8CutLength(line.data(), line.size(), kMaxLineBytes);
        text_.append(line.data(), length);
        if (length < line.size()) text_ += "...";
        ++lines_;
    }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
    std::size_t lines_ = 0;
};

std::string ToolMessage(const LToolResult& result) {
    MessageBuilder message;
    ForEachLine(result.errorOutput, [&](std::string_view line) { message.Add(line); });
    std::string text = message.Take();
    if (!text.empty()) return text;
    ForEachLine(result.output, [&](std::string_view line) {
        for (const char* prefix : kSummaryPrefixes) {
            if (StartsWith(line, prefix)) {
                message.Add(line);
                break;
            }
        }
    });
    return message.Take();
}

L7ZipVerdict Fail(const LToolResult& result, const std::string& fallback) {
    L7ZipVerdict verdict;
    verdict.outcome = L7ZipOutcome::Failed;
    verdict.message = ToolMessage(result);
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
    if (result.exitCode == 0) {
        if (requireEverythingOk && !Contains(result.output, k7ZipEverythingIsOk)) {
            return Fail(result, "The 7-Zip tool did not report success.");
        }
        verdict.outcome = L7ZipOutcome::Ok;
        return verdict;
    }
    if (result.exitCode == 1) {
        verdict.outcome = L7ZipOutcome::Warning;
        verdict.message = ToolMessage(result);
        if (verdict.message.empty()) verdict.message = "The 7-Zip tool reported a warning.";
        return verdict;
    }
    return Fail(result, Formatted("The 7-Zip tool failed (exit code %d).", result.exitCode));
}

bool L7ZipAskedForPassword(const LToolResult& result) { return Contains(result.output, k7ZipPasswordPrompt); }

L7ZipPasswordCheck L7ZipJudgePasswordTest(const LToolResult& result) {
    if (result.end == LToolEnd::Exited && result.exitCode == 0 && Contains(result.output, k7ZipEverythingIsOk)) {
        return L7ZipPasswordCheck::Right;
    }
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
