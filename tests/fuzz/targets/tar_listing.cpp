// Reading a tar archive (the input as the file; plain, or gzip, xz or bzip2
// by its first bytes): every header with its long names and pax records, and
// every entry's data, through the reader the listing and extraction share;
// then the listing's item list over the same file.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "archive/LArchiveItem.h"
#include "formats/tar/LTarListing.h"
#include "formats/tar/LTarReader.h"
#include "formats/tar/LTarSource.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessary::fuzz::WriteScratchFile("input.tar", data, size);
    std::string error;
    std::unique_ptr<LTarSource> source = LOpenTarSource(path.c_str(), error);
    if (source) {
        LTarReader reader(*source);
        LTarEntry entry;
        std::uint64_t previous = 0;
        for (int guard = 0;; ++guard) {
            const LTarReader::Step step = reader.Next(entry);
            if (step != LTarReader::Step::Entry) {
                if (step == LTarReader::Step::Failed && reader.ErrorText().empty()) std::abort();  // says why
                break;
            }
            // Each entry starts further on: a damaged archive never loops.
            if (guard > 0 && entry.headerPosition <= previous) std::abort();
            previous = entry.headerPosition;
            if (entry.name.size() > kTarMaxNameLength || entry.linkName.size() > kTarMaxNameLength) std::abort();
            std::uint64_t read = 0;
            if (!reader.ReadData([&](const std::uint8_t*, std::size_t n) {
                    read += n;
                    return true;
                }))
                break;
            if (read != entry.size) std::abort();  // data read whole is the size declared
        }
    }
    LHeadlessProgress progress;
    LTarListing listing;
    LTarListContents(progress, path.c_str(), listing);
    LArchiveItemList::Clear(listing.items);
    return 0;
}
