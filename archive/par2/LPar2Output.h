#pragma once
// Reading what the par2 tool prints.
//
// par2 writes everything but argument errors to its standard output and
// redraws its progress in place ("Scanning: 12.5%\rScanning: 13.0%\r..."),
// with a result often glued to the last redraw on the same physical line
// ("Scanning: 99.9%\rTarget: "a.zip" - found."). The tool runner cuts that
// stream at every line feed and carriage return, so each progress step and
// each result arrives as a line of its own here.
//
// The reader keeps the lines worth showing (progress lines are dropped),
// collects the "Target:" lines (one per protected file, whatever its state),
// moves the progress bar with the tool's percentages, and keeps the error
// output apart. Verdicts are never taken from this text: the tool's exit
// status decides (see LPar2CommandLine); the text is what the user is shown.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/process/LToolCommand.h"

class LWaitable;

enum class LPar2TargetState {
    Found,    // present and intact
    Damaged,  // present, some blocks wrong
    Missing,  // not there
    Other,    // any other report about the file
};

struct LPar2Target {
    std::string name;  // as the recovery set names it, relative to the set's folder
    LPar2TargetState state = LPar2TargetState::Other;
};

// A line `Target: "NAME" - STATE`: true with the name and the state.
bool LPar2ReadTargetLine(std::string_view line, LPar2Target& target);

// True for the lines par2 redraws while it works: those that begin with
// "Solving:", "Repairing:", "Loading:", "Scanning:", "Opening:",
// "Processing:" or "Constructing:".
bool LPar2IsProgressLine(std::string_view line);

// The share done of a progress line that ends in a percentage
// ("Processing: 45.5%" gives 0.455); false for any other line.
bool LPar2ProgressFraction(std::string_view line, double& fraction);

// The text from the first place the phrase occurs to the end; the whole text
// when the phrase does not occur (*found then false).
std::string LPar2TextFrom(std::string_view text, std::string_view phrase, bool* found = nullptr);

class LPar2OutputReader final : public LToolOutputSink {
public:
    // At most this many bytes of output are kept for showing; what comes
    // later is still read (the tool never blocks) but not kept.
    static constexpr std::size_t kMaxKeptText = 65534;

    // progress (may be null) gets the tool's percentages.
    explicit LPar2OutputReader(LWaitable* progress) : progress_(progress) {}

    void OnToolLine(LToolStream stream, std::string_view line) override;

    // The kept lines of the standard output, each followed by "\n".
    const std::string& Text() const { return text_; }
    // The error output, line by line.
    const std::string& ErrorText() const { return errorText_; }
    // Every "Target:" line in the order the tool printed them.
    const std::vector<LPar2Target>& Targets() const { return targets_; }

private:
    static void Keep(std::string& text, std::string_view line);

    LWaitable* progress_;
    std::string text_;
    std::string errorText_;
    std::vector<LPar2Target> targets_;
    int lastPermille_ = -1;
};
