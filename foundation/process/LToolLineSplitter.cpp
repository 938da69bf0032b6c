#include "foundation/process/LToolLineSplitter.h"

void LToolLineSplitter::Feed(std::string_view bytes, const LineHandler& handler) {
    for (char c : bytes) {
        if (c == '\r' || c == '\b') {
            if (!inRedrawRun_) {
                handler(line_);
                line_.clear();
                inRedrawRun_ = true;
            }
        } else if (c == '\n') {
            if (inRedrawRun_) {
                inRedrawRun_ = false;
            } else {
                handler(line_);
                line_.clear();
            }
        } else {
            inRedrawRun_ = false;
            line_.push_back(c);
        }
    }
}

void LToolLineSplitter::Finish(const LineHandler& handler) {
    if (!line_.empty()) handler(line_);
    line_.clear();
    inRedrawRun_ = false;
}
