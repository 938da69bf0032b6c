#pragma once
// A small UDF volume writer for tests, for the parts of UDF that the Debian
// tools do not write on their own (long, embedded and extended allocation
// descriptors, continuation extents, fragmented files, deleted file
// identifiers) and for damaged volumes: the recognition sequence, an anchor,
// main and reserve descriptor sequences (partition, logical volume with one
// type 1 map, terminator), a file set descriptor and the file entries and
// folders. Every descriptor gets a correct tag; the layout records where
// each entry and file identifier lies so that tests can change them and
// reseal the tag (ResealUdfTag).

#include <cstdint>
#include <string>
#include <vector>

#include "formats/iso/LUdfVolume.h"
#include "tests/formats/iso/ImageTestSupport.h"

namespace tessary::test {

enum class UdfAllocation { Short, Long, Embedded, Extended };

struct UdfEntrySpec {
    int parent = -1;  // index of the folder in the list; -1 the root folder
    bool folder = false;
    std::string name;      // UTF-8; recorded with compression 8 (characters below U+0100)
    bool wide = false;     // compression 16 (UTF-16)
    std::string data;      // files
    UdfAllocation allocation = UdfAllocation::Short;
    bool extendedEntry = false;  // an extended file entry (tag 266) instead of a file entry
    int runs = 1;                // the data in this many non-adjacent extents
    bool continuation = false;   // the descriptors after the first in an allocation extent descriptor
    bool deleted = false;        // the identifier carries the deleted bit
    std::uint8_t fileType = 0;   // 0: file or folder; 12: symbolic link
};

struct UdfImage {
    std::string bytes;
    std::uint64_t partitionStart = 0;          // byte position of logical block 0
    std::vector<std::uint64_t> entryPositions;  // for each listed entry: its file entry
    std::vector<std::uint64_t> idPositions;     // for each listed entry: its file identifier
    std::uint64_t rootEntry = 0;
    std::uint64_t fileSet = 0;
    std::uint64_t logicalVolume = 0;
};

constexpr std::uint32_t kUdfPartitionStart = 260;

// Recomputes the checksum and CRC of the descriptor at the byte position
// (its CRC length stays as recorded).
inline void ResealUdfTag(std::string& bytes, std::size_t at) {
    const std::size_t crcLength = static_cast<std::uint8_t>(bytes[at + 10]) | (static_cast<std::uint8_t>(bytes[at + 11]) << 8);
    PutLe16(bytes, at + 8,
            static_cast<std::uint16_t>(LUdfCrc(reinterpret_cast<const unsigned char*>(bytes.data() + at + 16), crcLength)));
    std::uint8_t sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(bytes[at + i]));
    bytes[at + 4] = static_cast<char>(sum);
}

inline void WriteUdfTag(std::string& bytes, std::size_t at, std::uint16_t id, std::uint32_t location,
                        std::size_t length) {
    PutLe16(bytes, at, id);
    PutLe16(bytes, at + 2, 2);
    PutLe16(bytes, at + 10, static_cast<std::uint16_t>(length - 16));
    PutLe32(bytes, at + 12, location);
    ResealUdfTag(bytes, at);
}

// The OSTA compressed Unicode form of a UTF-8 name.
inline std::string UdfName(const std::string& name, bool wide) {
    std::u32string chars;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = name[i];
        char32_t value = c;
        int more = 0;
        if (c >= 0xF0) value = c & 0x07, more = 3;
        else if (c >= 0xE0) value = c & 0x0F, more = 2;
        else if (c >= 0xC0) value = c & 0x1F, more = 1;
        for (int k = 1; k <= more; ++k) value = (value << 6) | (name[i + k] & 0x3F);
        chars.push_back(value);
        i += 1 + more;
    }
    std::string out(1, static_cast<char>(wide ? 16 : 8));
    for (char32_t value : chars) {
        if (wide) out += static_cast<char>(value >> 8);
        out += static_cast<char>(value & 0xFF);
    }
    return out;
}

struct UdfLayoutOptions {
    bool anchorAt256 = true;     // else only in the last sector
    std::uint32_t fileSetBlock = 0;  // the file set descriptor's logical block
};

inline UdfImage MakeUdfImage(const std::vector<UdfEntrySpec>& entries, const UdfLayoutOptions& options = {}) {
    constexpr std::uint64_t B = 2048;
    UdfImage image;
    std::string& img = image.bytes;
    const std::uint32_t S = kUdfPartitionStart;
    image.partitionStart = std::uint64_t(S) * B;
    std::uint32_t next = options.fileSetBlock + 1;  // logical blocks, after the file set descriptor
    auto allocate = [&](std::uint32_t blocks) {
        const std::uint32_t first = next;
        next += blocks;
        img.resize((std::uint64_t(S) + next) * B, '\0');
        return first;
    };
    img.resize((std::uint64_t(S) + next) * B, '\0');
    auto at = [&](std::uint32_t block) { return static_cast<std::size_t>((std::uint64_t(S) + block) * B); };

    // Entry blocks first, so that identifiers can name them.
    const std::uint32_t rootBlock = allocate(1);
    std::vector<std::uint32_t> entryBlocks(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) entryBlocks[i] = allocate(1);

    // Writes a file entry with its data placed as the entry asks; answers where
    // the data went (byte position and length of each piece).
    auto writeEntry = [&](std::uint32_t block, const UdfEntrySpec& spec, const std::string& data, bool folder) {
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
        const bool efe = spec.extendedEntry;
        const std::size_t base = at(block);
        const std::size_t header = efe ? 216 : 176;
        std::string ads;
        std::uint16_t allocationType = 0;
        const std::size_t adSize = spec.allocation == UdfAllocation::Long ? 16 : 8;
        if (spec.allocation == UdfAllocation::Embedded) {
            allocationType = 3;
            ads = data;
        } else if (spec.allocation == UdfAllocation::Extended) {
            allocationType = 2;
            ads.assign(20, '\0');
            PutLe32(ads, 0, static_cast<std::uint32_t>(data.size()));
        } else {
            allocationType = spec.allocation == UdfAllocation::Long ? 1 : 0;
            const std::uint32_t blocks = static_cast<std::uint32_t>((data.size() + B - 1) / B);
            const int runs = std::max(1, std::min<int>(spec.runs, static_cast<int>(blocks)));
            std::uint32_t done = 0;
            std::vector<std::string> descriptors;
            for (int r = 0; r < runs && blocks > 0; ++r) {
                const std::uint32_t count = r + 1 == runs ? blocks - done : blocks / runs;
                const std::uint32_t first = allocate(count);
                const std::size_t from = std::size_t(done) * B;
                const std::size_t length = std::min<std::size_t>(data.size() - from, std::size_t(count) * B);
                img.replace(at(first), length, data, from, length);
                pieces.push_back({at(first), length});
                allocate(1);  // a gap
                std::string ad(adSize, '\0');
                PutLe32(ad, 0, static_cast<std::uint32_t>(length));
                PutLe32(ad, 4, first);
                descriptors.push_back(ad);
                done += count;
            }
            if (spec.continuation && descriptors.size() > 1) {
                const std::uint32_t aedBlock = allocate(1);
                std::string rest;
                for (std::size_t k = 1; k < descriptors.size(); ++k) rest += descriptors[k];
                const std::size_t aed = at(aedBlock);
                PutLe32(img, aed + 20, static_cast<std::uint32_t>(rest.size()));
                img.replace(aed + 24, rest.size(), rest);
                WriteUdfTag(img, aed, 258, aedBlock, 24 + rest.size());
                std::string link(adSize, '\0');
                PutLe32(link, 0, (3u << 30) | static_cast<std::uint32_t>(B));
                PutLe32(link, 4, aedBlock);
                ads = descriptors[0] + link;
            } else {
                for (const std::string& d : descriptors) ads += d;
            }
        }
        img[base + 16 + 11] = static_cast<char>(spec.fileType != 0 ? spec.fileType : folder ? 4 : 5);
        PutLe16(img, base + 16 + 18, allocationType);
        PutLe64(img, base + 56, data.size());
        const std::size_t stamp = base + (efe ? 92 : 84);
        PutLe16(img, stamp, 0x1000);  // local time, UTC+0
        PutLe16(img, stamp + 2, 2024);
        img[stamp + 4] = 3;
        img[stamp + 5] = 4;
        img[stamp + 6] = 5;
        img[stamp + 7] = 6;
        img[stamp + 8] = 7;
        PutLe32(img, base + (efe ? 212 : 172), static_cast<std::uint32_t>(ads.size()));
        img.replace(base + header, ads.size(), ads);
        WriteUdfTag(img, base, efe ? 266 : 261, block, header + ads.size());
        return pieces;
    };

    // Folders: their identifiers, then their entries.
    auto folderData = [&](int folder, std::vector<std::size_t>& idOffsets) {
        std::string data;
        std::string parent(40, '\0');
        parent[18] = 0x0A;  // directory, parent
        PutLe32(parent, 20, B);
        PutLe32(parent, 24, rootBlock);
        data += parent;
        idOffsets.assign(entries.size(), std::string::npos);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].parent != folder) continue;
            const std::string name = UdfName(entries[i].name, entries[i].wide);
            std::string id(38 + name.size(), '\0');
            id[18] = static_cast<char>((entries[i].folder ? 0x02 : 0) | (entries[i].deleted ? 0x04 : 0));
            id[19] = static_cast<char>(name.size());
            PutLe32(id, 20, B);
            PutLe32(id, 24, entryBlocks[i]);
            id.replace(38, name.size(), name);
            id.resize((id.size() + 3) & ~std::size_t(3), '\0');
            idOffsets[i] = data.size();
            data += id;
        }
        return data;
    };
    // A folder's identifiers are sealed in its data before the data is
    // placed (in as many extents as the folder entry asks).
    auto writeFolder = [&](int folder, std::uint32_t block, const UdfEntrySpec& spec) {
        std::vector<std::size_t> idOffsets;
        std::string data = folderData(folder, idOffsets);
        std::vector<std::size_t> starts{0};
        for (std::size_t offset : idOffsets)
            if (offset != std::string::npos) starts.push_back(offset);
        for (std::size_t start : starts) {
            const std::size_t length = 38 + static_cast<std::uint8_t>(data[start + 19]);
            WriteUdfTag(data, start, 257, block, length);
        }
        UdfEntrySpec plain = spec;
        plain.allocation = UdfAllocation::Short;
        const auto pieces = writeEntry(block, plain, data, true);
        for (std::size_t i = 0; i < idOffsets.size(); ++i) {
            if (idOffsets[i] == std::string::npos) continue;
            std::size_t offset = idOffsets[i];
            for (const auto& [position, length] : pieces) {
                if (offset < length) {
                    image.idPositions[i] = position + offset;
                    break;
                }
                offset -= length;
            }
        }
    };
    image.idPositions.assign(entries.size(), 0);
    image.entryPositions.assign(entries.size(), 0);
    writeFolder(-1, rootBlock, UdfEntrySpec{});
    image.rootEntry = at(rootBlock);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        image.entryPositions[i] = at(entryBlocks[i]);
        if (entries[i].folder) {
            writeFolder(static_cast<int>(i), entryBlocks[i], entries[i]);
        } else {
            writeEntry(entryBlocks[i], entries[i], entries[i].data, false);
        }
    }

    // File set descriptor.
    const std::size_t fsd = at(options.fileSetBlock);
    image.fileSet = fsd;
    PutLe32(img, fsd + 400, B);
    PutLe32(img, fsd + 404, rootBlock);
    WriteUdfTag(img, fsd, 256, options.fileSetBlock, 512);

    const std::uint32_t partitionLength = next + 16;
    img.resize((std::uint64_t(S) + partitionLength + 1) * B, '\0');
    const std::uint64_t sectors = img.size() / B;

    // Recognition sequence.
    for (auto [sector, id] : {std::pair<int, const char*>{16, "BEA01"}, {17, "NSR02"}, {18, "TEA01"}}) {
        img[sector * B + 0] = 0;
        img.replace(sector * B + 1, 5, id);
        img[sector * B + 6] = 1;
    }
    // Descriptor sequences at 32 (main) and 48 (reserve).
    for (std::uint32_t seq : {32u, 48u}) {
        const std::size_t pd = seq * B;
        PutLe16(img, pd + 22, 0);  // partition number 0
        PutLe32(img, pd + 188, S);
        PutLe32(img, pd + 192, partitionLength);
        WriteUdfTag(img, pd, 5, seq, 512);
        const std::size_t lvd = (seq + 1) * B;
        if (seq == 32) image.logicalVolume = lvd;
        PutLe32(img, lvd + 212, B);
        PutLe32(img, lvd + 248, B);
        PutLe32(img, lvd + 252, options.fileSetBlock);
        PutLe16(img, lvd + 256, 0);
        PutLe32(img, lvd + 264, 6);
        PutLe32(img, lvd + 268, 1);
        img[lvd + 440] = 1;
        img[lvd + 441] = 6;
        PutLe16(img, lvd + 442, 1);
        PutLe16(img, lvd + 444, 0);
        WriteUdfTag(img, lvd, 6, seq + 1, 446);
        WriteUdfTag(img, (seq + 2) * B, 8, seq + 2, 512);
    }
    // Anchors.
    auto anchor = [&](std::uint64_t sector) {
        const std::size_t a = static_cast<std::size_t>(sector * B);
        PutLe32(img, a + 16, 16 * B);
        PutLe32(img, a + 20, 32);
        PutLe32(img, a + 24, 16 * B);
        PutLe32(img, a + 28, 48);
        WriteUdfTag(img, a, 2, static_cast<std::uint32_t>(sector), 512);
    };
    if (options.anchorAt256) anchor(256);
    anchor(sectors - 1);
    return image;
}

}  // namespace tessary::test
