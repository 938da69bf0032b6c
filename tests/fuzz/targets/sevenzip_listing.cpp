// The 7-Zip tool's plain listing ("l") over any text, read whole and read
// while it grows (in pieces the input's own bytes choose): both readings must
// give the same entries and the same verdict.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sevenzip/L7ZipListing.h"

namespace {

// Presence flags are compared along with the sizes, so a missing size does not pass for a size of
// 0.
bool SameEntry(const L7ZipEntry& a, const L7ZipEntry& b) {
    return a.path == b.path && a.size == b.size && a.packedSize == b.packedSize && a.hasSize == b.hasSize &&
           a.hasPackedSize == b.hasPackedSize && a.modified == b.modified && a.attributes == b.attributes &&
           a.isFolder == b.isFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    L7ZipListing whole;
    const bool wholeRead = L7ZipReadListing(text, whole);
    // The results are dropped: these calls only have to survive whatever paths and properties the
    // text produced.
    for (const L7ZipEntry& entry : whole.entries) L7ZipStreamName(entry.path);
    whole.Property("Type");
    whole.IsMultiVolume();

    L7ZipListingReader reader;
    std::vector<L7ZipEntry> streamed;
    const auto keep = [&](L7ZipEntry& entry) { streamed.push_back(entry); };
    std::size_t shown = 0;
    // Seeded from the input alone, so a failing input is cut at the same places on every run.
    std::uint32_t state = static_cast<std::uint32_t>(size);
    while (shown < text.size()) {
        state = state * 1103515245u + 12345u + (shown < size ? data[shown] : 0);
        // Steps run from 1 to 200 bytes, so the loop always advances: a shifted state of 450 gives
        // 1 + 50 = 51.
        shown += 1 + (state >> 16) % 200;
        if (shown > text.size()) shown = text.size();
        // Each call passes the whole text so far, not just the new piece, and it may end in
        // mid-line.
        reader.Feed(std::string_view(text).substr(0, shown), keep);
    }
    L7ZipListing streamedListing;
    // Empty input skips the loop, leaving all the reading to this call.
    const bool streamedRead = reader.Finish(text, streamedListing, keep);

    // Equal counts are required first, which keeps the index into whole.entries in range.
    bool same = wholeRead == streamedRead && streamed.size() == whole.entries.size();
    for (std::size_t i = 0; same && i < streamed.size(); ++i) same = SameEntry(streamed[i], whole.entries[i]);
    if (!same) {
        std::fprintf(stderr, "7-Zip listing: read whole %d with %zu entries, read as it grew %d with %zu\n",
                     wholeRead, whole.entries.size(), streamedRead, streamed.size());
        std::abort();
    }
    return 0;
}
