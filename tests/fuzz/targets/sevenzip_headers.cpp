// Reading a 7z archive's headers with our own reader (the input as the
// file), every entry walked, then the listing worker over the same file. The
// CRCs of the start header and of the next header are set right first, so
// that damage reaches the header's fields instead of stopping at a checksum.

#include <lzma.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/LArchiveItem.h"
#include "formats/sevenzip/L7ZipHeaderReader.h"
#include "formats/sevenzip/L7ZipListJob.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::uint64_t Read64(const std::string& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

void Write32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::uint32_t Crc(const std::string& bytes, std::size_t at, std::size_t size) {
    return lzma_crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, size, 0);
}

void SetChecksums(std::string& bytes) {
    if (bytes.size() < 32) return;
    const std::uint64_t offset = Read64(bytes, 12);
    const std::uint64_t size = Read64(bytes, 20);
    const std::uint64_t data = bytes.size() - 32;
    if (offset <= data && size <= data - offset) Write32(bytes, 28, Crc(bytes, 32 + offset, size));
    Write32(bytes, 8, Crc(bytes, 12, 20));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    SetChecksums(bytes);
    const std::string path = tessary::fuzz::WriteScratchFile("input.7z", bytes);
    L7ZipHeaderReader reader;
    if (reader.Open(path.c_str())) {
        L7ZipEntry entry;
        std::size_t count = 0;
        while (reader.Next(entry) == L7ZipHeaderReader::Step::Entry) {
            // Never more entries than the header counts.
            if (++count > reader.EntryCount()) std::abort();
        }
    }
    LArchiveItem* head = nullptr;
    L7ZipListJob job;
    job.archivePath = path;
    job.items = &head;
    LHeadlessProgress progress;
    L7ZipListWithHeaderReader(progress, job);
    LArchiveItemList::Clear(head);
    return 0;
}
