#include "foundation/process/LToolLineSplitter.h"

namespace {

// Only these bytes end a line; they are all below 0x0e, so most bytes are
// passed over with one comparison.
bool IsBreak(char c) { return static_cast<unsigned char>(c) <= '\r' && (c == '\n' || c == '\r' || c == '\b'); }

}  // namespace

void LToolLineSplitter::Feed(std::string_view bytes, const LineHandler& handler) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        // The run of ordinary bytes up to the next break goes in whole.
        const char* run = p;
        while (p < end && !IsBreak(*p)) ++p;
        if (p > run) {
            inRedrawRun_ = false;
            line_.append(run, static_cast<std::size_t>(p - run));
        }
        if (p == end) break;
        const char c = *p++;
        if (c == '\n') {
            if (inRedrawRun_) {
                inRedrawRun_ = false;
            } else {
                handler(line_);
                line_.clear();
            }
        } else if (!inRedrawRun_) {
            handler(line_);
            line_.clear();
            inRedrawRun_ = true;
        }
    }
}

void LToolLineSplitter::Finish(const LineHandler& handler) {
    if (!line_.empty()) handler(line_);
    line_.clear();
    inRedrawRun_ = false;
}
