// What the par2 tool prints, cut into lines as the tool runner cuts it: the
// reader keeps its bounded text, its "Target:" lines and the progress it
// shows within their limits. The first byte says which stream a run of
// bytes came on.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archive/par2/LPar2Output.h"
#include "foundation/process/LToolLineSplitter.h"
#include "foundation/threads/LHeadlessProgress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    LHeadlessProgress progress;
    LPar2OutputReader reader(&progress);
    LToolLineSplitter output, errors;
    const LToolStream stream = (data[0] & 1) ? LToolStream::Error : LToolStream::Output;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    LToolLineSplitter& splitter = stream == LToolStream::Error ? errors : output;
    const auto deliver = [&](std::string_view line) {
        reader.OnToolLine(stream, line);
        LPar2Target target;
        if (LPar2ReadTargetLine(line, target) && target.name.size() > line.size()) std::abort();
        double fraction = 0;
        if (LPar2ProgressFraction(line, fraction) && !(fraction >= 0 && fraction <= 1)) std::abort();
        LPar2TextFrom(line, "Repair");
    };
    // In pieces, as a pipe delivers them.
    for (std::size_t at = 0; at < bytes.size(); at += 61) splitter.Feed(bytes.substr(at, 61), deliver);
    splitter.Finish(deliver);
    if (reader.Text().size() > LPar2OutputReader::kMaxKeptText + 1) std::abort();
    const double shown = progress.Progress();
    if (shown != -1 && !(shown >= 0 && shown <= 1)) std::abort();
    return 0;
}
