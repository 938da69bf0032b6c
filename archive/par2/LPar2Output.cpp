/*
 * Turns the par2 tool's output, one line at a time, into kept text, a list of targets and progress
 * bar moves. OnToolLine is the entry point: error lines go straight to their own buffer, and other
 * lines are tried as a percentage, then as a progress line, then as a target. The parsing
 * functions hold no state; the reader carries the last permille from line to line.
 */
#include "archive/par2/LPar2Output.h"

#include <array>
#include <charconv>
#include <cmath>

#include "foundation/threads/LWaitable.h"

namespace {

constexpr std::string_view kTargetPrefix = "Target: \"";
constexpr std::string_view kTargetSeparator = "\" - ";

constexpr std::array<std::string_view, 7> kProgressWords = {
    "Solving:", "Repairing:", "Loading:", "Scanning:", "Opening:", "Processing:", "Constructing:",
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// On false the target is left untouched. States match by prefix, so "found." with its full stop
// still gives Found.
bool LPar2ReadTargetLine(std::string_view line, LPar2Target& target) {
    if (!StartsWith(line, kTargetPrefix)) return false;
    std::string_view rest = line.substr(kTargetPrefix.size());
    // The name may itself hold quotes or " - "; the state text holds neither,
    // so the last separator ends the name.
    const std::size_t separator = rest.rfind(kTargetSeparator);
    if (separator == std::string_view::npos) return false;
    target.name.assign(rest.substr(0, separator));
    const std::string_view state = rest.substr(separator + kTargetSeparator.size());
    if (StartsWith(state, "found"))
        target.state = LPar2TargetState::Found;
    else if (StartsWith(state, "damaged"))
        target.state = LPar2TargetState::Damaged;
    else if (StartsWith(state, "missing"))
        target.state = LPar2TargetState::Missing;
    else
        target.state = LPar2TargetState::Other;
    return true;
}

bool LPar2IsProgressLine(std::string_view line) {
    for (std::string_view word : kProgressWords)
        if (StartsWith(line, word)) return true;
    return false;
}

bool LPar2ProgressFraction(std::string_view line, double& fraction) {
    if (!LPar2IsProgressLine(line) || line.empty() || line.back() != '%') return false;
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string_view::npos) return false;
    // The last character is '%', so the blank lies before it and the length cannot wrap.
    // "Processing: 45.5%" has 17 characters with the blank at 11, which leaves 4: "45.5".
    const std::string_view number = line.substr(blank + 1, line.size() - blank - 2);
    // "NN.N": digits and at most one point, read without regard to the locale.
    if (number.empty() || number.find_first_not_of("0123456789.") != std::string_view::npos) return false;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The end check rejects a second point: "1.2.3" parses as 1.2 and stops early.
    if (error != std::errc() || end != number.data() + number.size() || value > 100) return false;
    fraction = value / 100;
    return true;
}

std::string LPar2TextFrom(std::string_view text, std::string_view phrase, bool* found) {
    // An empty phrase counts as not found, though find would match it at 0.
    const std::size_t at = phrase.empty() ? std::string_view::npos : text.find(phrase);
    if (found) *found = at != std::string_view::npos;
    return std::string(at == std::string_view::npos ? text : text.substr(at));
}

void LPar2OutputReader::Keep(std::string& text, std::string_view line) {
    // A line that does not fit is dropped whole, and a shorter one after it may still be kept.
    if (text.size() + line.size() + 1 > kMaxKeptText) return;
    text.append(line).push_back('\n');
}

void LPar2OutputReader::OnToolLine(LToolStream stream, std::string_view line) {
    if (stream == LToolStream::Error) {
        Keep(errorText_, line);
        return;
    }
    double fraction = 0;
    if (LPar2ProgressFraction(line, fraction)) {
        const int permille = static_cast<int>(std::lround(fraction * 1000));
        // Redraws that round to the same permille leave the bar alone. The initial -1 makes the
        // first percentage switch it to determinate.
        if (progress_ != nullptr && permille != lastPermille_) {
            if (lastPermille_ < 0) progress_->SetDeterminate();
            progress_->SetProgress(fraction);
        }
        lastPermille_ = permille;
        return;
    }
    if (LPar2IsProgressLine(line)) return;
    LPar2Target target;
    // Targets are collected even when the text is full.
    if (LPar2ReadTargetLine(line, target)) targets_.push_back(std::move(target));
    Keep(text_, line);
}
