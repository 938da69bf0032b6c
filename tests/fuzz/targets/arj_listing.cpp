// What the arj tool prints: its verbose listing and the verdict lines read
// from any text; every entry kept carries what its lines said.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "formats/arj/LArjListing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<LArjEntry> entries;
    std::size_t unreadable = 0;
    if (!LArjParseListing(text, entries, &unreadable) && !entries.empty()) std::abort();
    for (const LArjEntry& entry : entries)
        if (entry.name.size() > size) std::abort();
    LArjShowsWrongPassword(text);
    LArjShowsPasswordNeeded(text);
    if (LArjFailureLine(text).size() > size) std::abort();
    LArjListedTime(text.substr(0, 8), text.substr(size > 8 ? 8 : size, 8));
    return 0;
}
