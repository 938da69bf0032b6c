/*
 * Turns names and dates from disc image records into UTF-8 strings and Unix seconds. The byte-wise
 * conversion is also the fallback for text that should have been UTF-8. Zero bytes and zero units
 * become U+FFFD, so a converted name carries no embedded terminator.
 */
#include "formats/iso/LImageText.h"

#include <ctime>
#include <vector>

#include "foundation/text/LUtf.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendLatin1(std::string& out, std::uint8_t byte) {
    if (byte == 0) {
        out += "\xEF\xBF\xBD";
    } else if (byte < 0x80) {
        out += static_cast<char>(byte);
    } else {
        // Splits the byte over a two-byte sequence: 0xE9 gives 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

}  // namespace

std::string LImageUtf16BeToUtf8(const std::uint8_t* bytes, std::size_t units) {
    std::vector<char16_t> wide(units + 1, 0);
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        wide[i] = unit == 0 ? kReplacement : unit;
    }
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair four for two units;
    // the extra byte holds the terminator.
    std::vector<char> utf8(3 * units + 1, 0);
    Utf16ToUtf8(utf8.data(), wide.data(), utf8.size());
    return std::string(utf8.data());
}

std::string LImageLatin1ToUtf8(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) AppendLatin1(out, bytes[i]);
    return out;
}

std::string LImageBytesToUtf8(const std::uint8_t* bytes, std::size_t length) {
    std::string text(reinterpret_cast<const char*>(bytes), length);
    // Zero bytes are looked for first because c_str() would hide what follows one.
    if (text.find('\0') == std::string::npos && Utf8IsWellFormed(text.c_str())) return text;
    return LImageLatin1ToUtf8(bytes, length);
}

std::int64_t LImageUtcToUnix(int year, int month, int day, int hour, int minute, int second) {
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60) {
        return 0;
    }
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&fields));
}
