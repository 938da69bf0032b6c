#pragma once
// Where the entries of a zip archive lie, and whether any two share bytes.
//
// Each entry takes a span of the archive: its local header, the local name
// and extra field, and its stored data. In a sound archive the spans follow
// one another and all end before the central directory. An archive in which
// spans share bytes (many directory entries naming one local header, or an
// entry whose data holds the next entry's header and data) unpacks into far
// more than it holds, a zip bomb, and is refused before anything is written.
//
// The central directory tells each span's start and a lower bound of its end
// (the local header's fixed part and the data, without the local name and
// extra field, which only the local header tells): Check looks at those up
// front. LimitOf then gives each entry the start of the span after it, so
// that its reader can check the exact span once it has read the local header.

#include <cstddef>
#include <cstdint>
#include <vector>

class LZipEntrySpans {
public:
    // The span of the next entry (indexes count from 0 in the order of the
    // calls): its local header's place in the archive's byte stream and its
    // compressed size.
    void Add(std::uint64_t start, std::uint64_t compressedSize);
    void Reserve(std::size_t count) { spans_.reserve(count); }
    std::size_t Count() const { return spans_.size(); }

    // True when no two spans overlap and every span ends at or before the
    // central directory, which begins at directoryStart. A span that starts
    // at or beyond the end of the archive's bytes is left out: it holds
    // nothing, and its entry's reader reports it as damaged.
    // A span whose data runs past the end of the bytes (a copy cut short,
    // or an entry that states more data than the file holds), and the last
    // span when it runs into the directory, share bytes with no other: with
    // cutShort given they do not fail the check but their indexes go there,
    // and the other spans are checked without them. Without cutShort they
    // fail it, and FoundPastEnd tells so.
    bool Check(std::uint64_t directoryStart, std::uint64_t bytesEnd, std::vector<std::size_t>* cutShort = nullptr);
    // The last Check met a span cut short.
    bool FoundPastEnd() const { return pastEnd_; }
    // After Check: the furthest the span of the entry may reach (where the
    // next span, or the central directory, begins).
    std::uint64_t LimitOf(std::size_t index) const { return limits_[index]; }
    // After Check: the index of the entry whose span comes at this place in
    // the order of the archive's bytes (spans left out come last).
    std::size_t IndexAt(std::size_t place) const { return spans_[place].index; }

private:
    struct Span {
        std::uint64_t start = 0;
        std::uint64_t minimumEnd = 0;
        std::size_t index = 0;
    };
    std::vector<Span> spans_;
    std::vector<std::uint64_t> limits_;
    bool pastEnd_ = false;
};
