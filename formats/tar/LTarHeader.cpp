/*
 * Turns one raw 512-byte block into a verdict and, for a header, into typed fields.
 * ClassifyTarBlock has to come first, since ParseTarHeader tests no checksum itself and would fill
 * the fields from whatever bytes it gets. Both read octal text through ParseTarOctal;
 * ParseTarNumber adds the base-256 form on top of it. Nothing is kept between calls, and the
 * offsets are fixed, so the caller must hand over a full block.
 */
#include "formats/tar/LTarHeader.h"

#include <cstring>

namespace {

constexpr std::size_t kNameOffset = 0;
// Also the length of the link name field.
constexpr std::size_t kNameSize = 100;
constexpr std::size_t kModeOffset = 100;
constexpr std::size_t kOwnerOffset = 108;
constexpr std::size_t kGroupOffset = 116;
// Shared by the mode and both id fields.
constexpr std::size_t kIdSize = 8;
constexpr std::size_t kSizeOffset = 124;
constexpr std::size_t kTimeOffset = 136;
constexpr std::size_t kNumberSize = 12;
constexpr std::size_t kChecksumOffset = 148;
constexpr std::size_t kChecksumSize = 8;
constexpr std::size_t kTypeOffset = 156;
constexpr std::size_t kLinkOffset = 157;
constexpr std::size_t kMagicOffset = 257;
constexpr std::size_t kPrefixOffset = 345;
constexpr std::size_t kPrefixSize = 155;

std::string FieldText(const unsigned char* block, std::size_t offset, std::size_t size) {
    const char* start = reinterpret_cast<const char*>(block + offset);
    const void* zero = std::memchr(start, 0, size);
    return std::string(start, zero ? static_cast<const char*>(zero) - start : size);
}

}  // namespace

std::uint64_t ParseTarOctal(const char* field, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Skipping other characters handles padding at either end: "0000644" with a closing blank
        // or zero byte gives 0644, which is 420.
        if (field[i] >= '0' && field[i] <= '7') value = (value << 3) | static_cast<std::uint64_t>(field[i] - '0');
    }
    return value;
}

bool ParseTarNumber(const unsigned char* field, std::size_t size, std::int64_t& value) {
    // A refused field leaves 0 here, so callers get a defined value along with false.
    value = 0;
    if (size == 0) return true;
    if ((field[0] & 0x80) == 0) {
        // Octal text: the widest field (12 bytes) holds 36 bits at most.
        value = static_cast<std::int64_t>(ParseTarOctal(reinterpret_cast<const char*>(field), size) &
                                          0x7FFFFFFFFFFFFFFFull);
        return true;
    }
    // 10xxxxxx: positive, its low bits the number's top; 0xFF: negative, in
    // two's complement. The bytes after the first follow big-endian.
    const bool negative = field[0] == 0xFF;
    if (!negative && (field[0] & 0xC0) != 0x80) return false;
    std::uint64_t magnitude = negative ? 0 : (field[0] & 0x3F);
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char byte = negative ? static_cast<unsigned char>(~field[i]) : field[i];
        // The shift below needs eight free bits under the sign bit. Leading zero bytes pass
        // freely, so a 12-byte field works: 0x80, six zero bytes, then 02 00 00 00 00 gives 8 GiB.
        if (magnitude >> 55) return false;
        magnitude = (magnitude << 8) | byte;
    }
    if (magnitude > 0x7FFFFFFFFFFFFFFEull) return false;
    // The negative bytes were inverted while reading, so this undoes the complement: a field of FF
    // bytes ending in FE leaves magnitude 1 and gives -2.
    value = negative ? -static_cast<std::int64_t>(magnitude) - 1 : static_cast<std::int64_t>(magnitude);
    return true;
}

LTarBlockKind ClassifyTarBlock(const unsigned char* block) {
    // The whole block in one plain pass (which the compiler vectorises: a
    // listing classifies every header), then the checksum field counted as
    // blanks instead of its bytes.
    std::uint32_t unsignedSum = 0;
    std::int32_t signedSum = 0;
    unsigned char any = 0;
    for (std::size_t i = 0; i < kTarBlockSize; ++i) {
        unsignedSum += block[i];
        signedSum += static_cast<signed char>(block[i]);
        any |= block[i];
    }
    // Has to precede the checksum test: a zero block holds no digit there and would count as
    // damaged.
    if (any == 0) return LTarBlockKind::Zero;
    for (std::size_t i = kChecksumOffset; i < kChecksumOffset + kChecksumSize; ++i) {
        // May wrap below zero, yet the total comes out right in modulo arithmetic: a stored '1'
        // (49) was added above, 32 - 49 is added here, and 32 remains.
        unsignedSum += static_cast<std::uint32_t>(' ') - block[i];
        signedSum += ' ' - static_cast<signed char>(block[i]);
    }
    const char* stored = reinterpret_cast<const char*>(block + kChecksumOffset);
    // At least one octal digit must be there: a field of blanks is no checksum.
    bool hasDigit = false;
    for (std::size_t i = 0; i < kChecksumSize; ++i) hasDigit = hasDigit || (stored[i] >= '0' && stored[i] <= '7');
    if (!hasDigit) return LTarBlockKind::Damaged;
    const std::uint64_t recorded = ParseTarOctal(stored, kChecksumSize);
    // The two sums differ only when a byte is 0x80 or more: 0xC3 counts as 195 in one and -61 in
    // the other, 256 apart.
    if (recorded == unsignedSum || static_cast<std::int64_t>(recorded) == signedSum) return LTarBlockKind::Header;
    return LTarBlockKind::Damaged;
}

void ParseTarHeader(const unsigned char* block, LTarHeaderFields& fields) {
    fields.name = FieldText(block, kNameOffset, kNameSize);
    // Six bytes take in the literal's own terminating zero, so "ustar" followed by a blank does
    // not match and the prefix area is left alone.
    if (std::memcmp(block + kMagicOffset, "ustar", 6) == 0) {
        const std::string prefix = FieldText(block, kPrefixOffset, kPrefixSize);
        if (!prefix.empty()) fields.name = prefix + "/" + fields.name;
    }
    fields.linkName = FieldText(block, kLinkOffset, kNameSize);
    fields.typeFlag = static_cast<char>(block[kTypeOffset]);
    std::int64_t number = 0;
    fields.numbersValid = true;
    // An unreadable mode or id becomes 0 and does not make the header invalid; larger values keep
    // their low 32 bits.
    const auto small = [&](std::size_t offset, std::size_t size) {
        if (!ParseTarNumber(block + offset, size, number)) number = 0;
        return static_cast<std::uint32_t>(number);
    };
    fields.mode = small(kModeOffset, kIdSize) & 07777;
    fields.ownerId = small(kOwnerOffset, kIdSize);
    fields.groupId = small(kGroupOffset, kIdSize);
    fields.checksum = static_cast<std::uint32_t>(
        ParseTarOctal(reinterpret_cast<const char*>(block + kChecksumOffset), kChecksumSize));
    // The size alone decides numbersValid, because a negative or unreadable one cannot say how
    // much data follows. An unreadable time just becomes 0.
    fields.numbersValid = ParseTarNumber(block + kSizeOffset, kNumberSize, fields.size) && fields.size >= 0;
    if (!fields.numbersValid) fields.size = 0;
    if (!ParseTarNumber(block + kTimeOffset, kNumberSize, fields.modificationTime)) fields.modificationTime = 0;
}
