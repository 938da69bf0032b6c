// The 7-Zip tool's technical listing ("l -slt") over any text: the records
// and entries it yields are looked at the way the archive class does.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/sevenzip/L7ZipListing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    L7ZipListing listing;
    if (!L7ZipReadTechnicalListing(text, listing)) return 0;
    if (listing.Innermost() == nullptr) std::abort();  // a listing that reads has a block
    listing.Property("Type");
    listing.Property("Method");
    listing.HasNote("WARNING");
    listing.IsMultiVolume();
    for (const L7ZipRecord& record : listing.records) {
        L7ZipParseTime(record.Value("Modified"));
        record.Find("Path");
    }
    for (const L7ZipEntry& entry : listing.entries) L7ZipStreamName(entry.path);
    return 0;
}
