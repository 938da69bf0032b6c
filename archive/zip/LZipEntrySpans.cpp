#include "archive/zip/LZipEntrySpans.h"

#include <algorithm>
#include <limits>

#include "archive/zip/LZipRecords.h"

namespace {

constexpr std::uint64_t kFar = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return b > kFar - a ? kFar : a + b; }

}  // namespace

void LZipEntrySpans::Add(std::uint64_t start, std::uint64_t compressedSize) {
    spans_.push_back({start, SaturatingAdd(SaturatingAdd(start, kZipLocalHeaderSize), compressedSize), spans_.size()});
}

bool LZipEntrySpans::Check(std::uint64_t directoryStart, std::uint64_t bytesEnd, std::vector<std::size_t>* cutShort) {
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    limits_.assign(spans_.size(), directoryStart);
    pastEnd_ = false;
    std::uint64_t reached = 0;  // the furthest end of the spans before
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const Span& span = spans_[i];
        if (span.start >= bytesEnd) {
            limits_[span.index] = kFar;
            continue;
        }
        if (span.start < reached) return false;
        // Data that runs past the end of the bytes was cut off (or never
        // there): the entry holds nothing another could share, and is no
        // overlap. So is the last entry's running into the directory, when
        // the copy was cut inside it and its directory put after the cut.
        const bool last = i + 1 == spans_.size() || spans_[i + 1].start >= bytesEnd;
        if (span.minimumEnd > bytesEnd ||
            (last && span.start < directoryStart && span.minimumEnd > std::min(directoryStart, bytesEnd))) {
            pastEnd_ = true;
            if (cutShort == nullptr) return false;
            cutShort->push_back(span.index);
            limits_[span.index] = std::min(directoryStart, bytesEnd);
            continue;
        }
        reached = std::max(reached, span.minimumEnd);
        if (i + 1 < spans_.size() && spans_[i + 1].start < bytesEnd) limits_[span.index] = spans_[i + 1].start;
    }
    // The last span (the furthest reach of all) must end before the central
    // directory; a span that starts inside or after it ends after it too.
    return reached <= directoryStart;
}
