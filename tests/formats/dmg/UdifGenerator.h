/*
 * MakeUdif pads the volume to whole sectors, describes its chunks in a binary table, wraps that
 * table as Base64 in a property list and closes with the trailer. The parts are joined as volume,
 * property list, trailer, so chunk offsets count from the start of the file and the list begins
 * where the volume ends. The checksums are taken after the padding, since they must cover the
 * bytes that are really stored. Numbers go into zero-filled buffers of fixed size, so a field that
 * is not set reads as zero.
 */
#pragma once
// A UDIF (.dmg) writer for tests: no Debian tool writes one. The volume is
// stored in raw chunks of at most 1 MiB; the resource fork's "blkx" entry
// (a base64 "mish" block in the XML property list) maps them, and the
// 512-byte "koly" trailer points at the data and the property list, with
// CRC32 checksums as the format records them.

#include <array>
#include <cstdint>
#include <string>

#include "tests/formats/iso/ImageTestSupport.h"

namespace tessary::test {

// Table-driven CRC-32 with the reflected polynomial. The table is built once, on the first call.
// Empty input gives 0, and "123456789" gives 0xCBF43926.
inline std::uint32_t Crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Turns each three bytes into four characters and fills a short last group with '='. The single
// byte "M" gives "TQ==".
inline std::string Base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
        // The cast matters for bytes above 0x7F: a negative char would set the higher bits too and
        // spoil the byte before it.
        if (i + 1 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

// The volume (a whole number of 512-byte sectors) as a UDIF image.
inline std::string MakeUdif(std::string volume) {
    // Rounds up to a full sector: 1000 bytes become 1024. The volume is passed by value, so the
    // caller's string stays as it is.
    volume.resize((volume.size() + 511) / 512 * 512, '\0');
    const std::uint64_t sectors = volume.size() / 512;
    constexpr std::uint64_t kChunkSectors = 2048;

    // Rounds up as well: 5000 sectors need 3 chunks.
    const std::uint64_t chunkCount = (sectors + kChunkSectors - 1) / kChunkSectors;
    // A header of 204 bytes, then 40 for each chunk and for the closing entry: 3 chunks make 204 +
    // 160 = 364 bytes.
    std::string mish(204 + 40 * (chunkCount + 1), '\0');
    mish.replace(0, 4, "mish");
    PutBe32(mish, 4, 1);
    PutBe64(mish, 16, sectors);
    PutBe32(mish, 32, 0x208);
    PutBe32(mish, 64, 2);
    PutBe32(mish, 68, 32);
    PutBe32(mish, 72, Crc32(volume));
    PutBe32(mish, 200, static_cast<std::uint32_t>(chunkCount + 1));
    for (std::uint64_t c = 0; c <= chunkCount; ++c) {
        const std::size_t at = 204 + 40 * c;
        // The closing entry maps no data. It records where the volume ends, in sectors and in
        // bytes.
        if (c == chunkCount) {
            PutBe32(mish, at, 0xFFFFFFFFu);
            PutBe64(mish, at + 8, sectors);
            PutBe64(mish, at + 32, volume.size());
            break;
        }
        const std::uint64_t first = c * kChunkSectors;
        // The last chunk may be short: of 5000 sectors, the third chunk starts at 4096 and holds
        // 904.
        const std::uint64_t count = std::min(kChunkSectors, sectors - first);
        PutBe32(mish, at, 1);  // raw
        PutBe64(mish, at + 8, first);
        PutBe64(mish, at + 16, count);
        PutBe64(mish, at + 24, first * 512);
        PutBe64(mish, at + 32, count * 512);
    }

    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>resource-fork</key>\n\t<dict>\n\t\t<key>blkx</key>\n\t\t<array>\n"
        "\t\t\t<dict>\n\t\t\t\t<key>Attributes</key>\n\t\t\t\t<string>0x0050</string>\n"
        "\t\t\t\t<key>CFName</key>\n\t\t\t\t<string>disk image (Apple_HFS : 0)</string>\n"
        "\t\t\t\t<key>Data</key>\n\t\t\t\t<data>\n\t\t\t\t" + Base64(mish) + "\n\t\t\t\t</data>\n"
        "\t\t\t\t<key>ID</key>\n\t\t\t\t<string>0</string>\n"
        "\t\t\t\t<key>Name</key>\n\t\t\t\t<string>disk image (Apple_HFS : 0)</string>\n"
        "\t\t\t</dict>\n\t\t</array>\n\t</dict>\n</dict>\n</plist>\n";

    std::string koly(512, '\0');
    koly.replace(0, 4, "koly");
    PutBe32(koly, 4, 4);
    PutBe32(koly, 8, 512);
    PutBe32(koly, 12, 1);
    PutBe64(koly, 32, volume.size());
    PutBe32(koly, 56, 1);
    PutBe32(koly, 60, 1);
    // A fixed pattern keeps the output the same on every run. The last value, 0x110, is cut to
    // 0x10.
    for (int i = 0; i < 16; ++i) koly[64 + i] = static_cast<char>(0x11 * (i + 1));
    PutBe32(koly, 80, 2);
    PutBe32(koly, 84, 32);
    PutBe32(koly, 88, Crc32(volume));
    PutBe64(koly, 216, volume.size());
    PutBe64(koly, 224, plist.size());
    // This checksum covers the block table's checksum, as four big-endian bytes, and not the
    // volume itself.
    std::string blkxChecksums(4, '\0');
    PutBe32(blkxChecksums, 0, Crc32(volume));
    PutBe32(koly, 352, 2);
    PutBe32(koly, 356, 32);
    PutBe32(koly, 360, Crc32(blkxChecksums));
    PutBe32(koly, 488, 1);
    PutBe64(koly, 492, sectors);
    return volume + plist + koly;
}

}  // namespace tessary::test
