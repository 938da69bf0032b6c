/*
 * Turns bytes into Base64 text and back. One template does the encoding for both the growing
 * string and the bounded buffer, which differ only in how they store a character. The decoder
 * collects four usable characters at a time, whatever stands between them, and packs them into
 * bytes. The size function is a separate estimate and does not run the encoder.
 */
#include "foundation/codecs/LBase64.h"

namespace {

constexpr char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t kGroupsPerLine = 19;  // 76 characters

// The one encoder behind both front ends; put(c) stores one character.
template <typename Put>
void EncodeBase64(const unsigned char* in, std::size_t count, int flags, Put put) {
    const char* const kAlphabet = flags & kBase64UrlAlphabet ? kUrlAlphabet : kStandardAlphabet;
    std::size_t wholeGroups = count / 3;
    for (std::size_t g = 0; g < wholeGroups; ++g) {
        // Three bytes become a 24-bit number that is cut into four 6-bit indexes. "Man" is
        // 0x4D616E, giving 19, 22, 5 and 46, so "TWFu". The first index needs no mask because v
        // has no bits above 23.
        std::uint32_t v = std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
        in += 3;
        if (!(flags & kBase64NoLineBreaks) && (g + 1) % kGroupsPerLine == 0) {
            put('\r');
            put('\n');
        }
    }
    std::size_t rest = count % 3;
    if (rest == 0) return;
    // The missing bytes count as zero bits, and in[1] is read only when it exists. A single "M"
    // (0x4D) gives 19 and 16, so "TQ" and then two "=".
    std::uint32_t v = std::uint32_t(in[0]) << 16 | (rest == 2 ? std::uint32_t(in[1]) << 8 : 0);
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    if (rest == 2) put(kAlphabet[(v >> 6) & 63]);
    if (!(flags & kBase64NoPadding)) {
        for (std::size_t n = rest + 1; n < 4; ++n) put('=');
    }
}

int DecodeValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

void Base64EncodeToString(const void* bytes, std::size_t count, LStringLongTemplate<char>* out, int flags) {
    // Groups are rounded up, and each 57 input bytes add one line break: 58 bytes need 80 + 2 = 82
    // characters. Without padding this is up to two more than needed.
    std::size_t length = (count + 2) / 3 * 4;
    if (!(flags & kBase64NoLineBreaks)) length += count / (3 * kGroupsPerLine) * 2;
    out->Reserve(length + 1);
    out->Empty();
    EncodeBase64(static_cast<const unsigned char*>(bytes), count, flags, [out](char c) { out->AppendChar(c); });
}

void LBase64Encode(const void* bytes, std::size_t count, LBoundedBuffer* target, int flags) {
    EncodeBase64(static_cast<const unsigned char*>(bytes), count, flags, [target](char c) {
        // Length stops at capacity, so a full target may hold cut text.
        if (target->length < target->capacity) target->data[target->length++] = c;
    });
}

std::size_t Base64Decode(const char* text, std::size_t length, LByteBuffer* out) {
    out->SetLength(0);
    if (!text || length == 0) return 0;
    // Four characters give at most three bytes; skipped characters give none.
    std::uint64_t most = (std::uint64_t(length) + 3) / 4 * 3;
    if (out->capacity < most) out->SetCapacity(most);
    if (!out->data) return 0;
    std::uint8_t* put = out->data;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    // Zero is tested only between groups; inside a group it is skipped like other foreign
    // characters. Trailing line breaks or "=" form a group with no valid characters, which writes
    // nothing.
    while (p < end && *p != 0) {
        std::uint32_t bits = 0;
        int valid = 0;
        while (valid < 4 && p < end) {
            int v = DecodeValue(*p++);
            if (v < 0) continue;
            bits = bits << 6 | std::uint32_t(v);
            ++valid;
        }
        // valid characters hold 6 * valid bits: write the whole bytes, most
        // significant first.
        int bytes = valid * 6 / 8;
        // Moves a short group to the top of the 24 bits, so the same shifts serve all groups. "TQ"
        // gives 19 << 6 | 16 = 1232; shifted left by 12, its top byte is 77, "M".
        bits <<= 6 * (4 - valid);
        for (int i = 0; i < bytes; ++i) *put++ = static_cast<std::uint8_t>(bits >> (16 - 8 * i));
    }
    out->length = static_cast<std::uint64_t>(put - out->data);
    return static_cast<std::size_t>(out->length);
}

std::int32_t Base64EncodedSize(std::int32_t length, int flags) {
    // With no flags, 58 bytes give 77 + 1 = 78, one full line and 2 characters over; rounding
    // makes 80, and the line breaks add 4, so 84. No terminating zero is counted.
    std::int32_t size = length * 4 / 3;
    if (!(flags & kBase64NoPadding)) size += length % 3;
    const std::int32_t lines = size / 76;
    const std::int32_t rest = size - 76 * lines;
    if (rest % 4 != 0) size += 4 - rest % 4;
    if (!(flags & kBase64NoLineBreaks)) size += 2 * lines + 2;
    return size;
}
