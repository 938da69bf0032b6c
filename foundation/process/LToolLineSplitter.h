#pragma once
// Cuts a tool's output stream into lines as it arrives.
//
// A line feed ends a line (two in a row give an empty line). Tools redraw
// progress with carriage returns or backspaces: a run of those ends a line
// too, and a line feed right after such a run belongs to it (so "\r\n" is one
// break). "Scanning: 99.9%\rTarget: x\n" gives "Scanning: 99.9%" and
// "Target: x". What follows the last break is the unfinished line: a prompt
// waiting for an answer sits there.

#include <functional>
#include <string>
#include <string_view>

class LToolLineSplitter {
public:
    using LineHandler = std::function<void(std::string_view line)>;

    // Feeds bytes; complete lines go to the handler.
    void Feed(std::string_view bytes, const LineHandler& handler);
    // End of the stream: a non-empty unfinished line is handed over.
    void Finish(const LineHandler& handler);
    const std::string& UnfinishedLine() const { return line_; }

private:
    std::string line_;
    bool inRedrawRun_ = false;
};
