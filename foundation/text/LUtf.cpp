#include "foundation/text/LUtf.h"

#include <cstring>
#include <memory>
#include <new>

#include "foundation/text/LString.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// Bytes announced by a lead byte (continuation bytes count as one).
int Utf8SequenceLength(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    return 6;
}

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The start of the character after the one at `p` by the lead-byte rule,
// stopping at the terminator.
const unsigned char* NextCharacter(const unsigned char* p) {
    int length = Utf8SequenceLength(*p);
    ++p;
    for (int i = 1; i < length && *p; ++i) ++p;
    return p;
}

const unsigned char* Bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Decodes one well-formed sequence at `p`. Answers its length in bytes, or 0
// when it is malformed (a sequence cut short by the terminator included; no
// byte after a terminator is read).
int DecodeUtf8(const unsigned char* p, char32_t* codePoint) {
    unsigned char lead = p[0];
    int length;
    char32_t value;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if (lead < 0xC2) {
        return 0;  // continuation byte as lead, or overlong two-byte form
    } else if (lead < 0xE0) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead < 0xF0) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead < 0xF5) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;  // beyond U+10FFFF, or five- and six-byte forms
    }
    for (int i = 1; i < length; ++i) {
        unsigned char c = p[i];  // stops at the terminator: 0 is no continuation byte
        unsigned char low = 0x80, high = 0xBF;
        if (i == 1) {
            if (lead == 0xE0) low = 0xA0;       // overlong three-byte form
            else if (lead == 0xED) high = 0x9F; // encoded surrogate
            else if (lead == 0xF0) low = 0x90;  // overlong four-byte form
            else if (lead == 0xF4) high = 0x8F; // beyond U+10FFFF
        }
        if (c < low || c > high) return 0;
        value = (value << 6) | (c & 0x3F);
    }
    *codePoint = value;
    return length;
}

// Length in bytes of the longest well-formed beginning of a text.
std::size_t WellFormedPrefixLength(const char* text) {
    const unsigned char* start = Bytes(text);
    const unsigned char* p = start;
    char32_t ignored;
    while (*p) {
        int length = DecodeUtf8(p, &ignored);
        if (length == 0) break;
        p += length;
    }
    return static_cast<std::size_t>(p - start);
}

// Writes one code point as UTF-8; answers the bytes it takes (1 to 4). `out`
// must have room for 4 bytes, or be null to only measure.
int EncodeUtf8(char32_t c, unsigned char* out) {
    if (c < 0x80) {
        if (out) out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        if (out) {
            out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        return 2;
    }
    if (c < 0x10000) {
        if (out) {
            out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        return 3;
    }
    if (out) {
        out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return 4;
}

bool IsSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Unicode values of the Mac OS Roman bytes 0x80-0xFF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

}  // namespace

std::size_t Utf8CutLength(const char* text, std::size_t length, std::size_t limit) {
    if (limit >= length) return length;
    if (limit == 0) return 0;
    // Look at the last byte that fits and walk back to the lead byte of the
    // character it belongs to.
    const unsigned char* bytes = Bytes(text);
    std::size_t lead = limit - 1;
    while (IsContinuation(bytes[lead])) {
        if (lead == 0) return 0;
        --lead;
    }
    std::size_t announced = static_cast<std::size_t>(Utf8SequenceLength(bytes[lead]));
    std::size_t present = limit - lead;  // bytes of this character inside the window
    // Continuation bytes that follow beyond the window.
    std::size_t trailing = present;
    while (lead + trailing < length && IsContinuation(bytes[lead + trailing])) ++trailing;
    if (present < announced || trailing > announced) return lead;
    return limit;
}

bool Utf8SafeCopy(char* destination, const char* source, std::size_t size) {
    if (size == 0) return false;
    std::size_t sourceLength = std::strlen(source);
    if (sourceLength < size) {
        std::memmove(destination, source, sourceLength + 1);
        return true;
    }
    std::size_t keep = Utf8CutLength(source, sourceLength, size - 1);
    std::memmove(destination, source, keep);
    destination[keep] = 0;
    return false;
}

void LCFStringToBuffer(const LStringLongTemplate<char>* holder, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return;
    Utf8SafeCopy(buffer, holder ? holder->c_str() : "", size);
}

std::size_t Utf8CharCount(const char* text) {
    if (!text) return 0;
    std::size_t count = 0;
    for (const unsigned char* p = Bytes(text); *p; p = NextCharacter(p)) ++count;
    return count;
}

std::size_t Utf8CharCountLimited(const char* text, std::size_t n) {
    if (!text) return 0;
    const unsigned char* start = Bytes(text);
    const unsigned char* p = start;
    std::size_t count = 0;
    while (static_cast<std::size_t>(p - start) < n && *p) {
        p = NextCharacter(p);
        ++count;
    }
    return count;
}

std::size_t LUtf8ByteCount(const char* text, std::size_t n) {
    if (!text) return 0;
    const unsigned char* start = Bytes(text);
    const unsigned char* p = start;
    for (std::size_t i = 0; i < n && *p; ++i) p = NextCharacter(p);
    return static_cast<std::size_t>(p - start);
}

int Utf8ToUtf32(char32_t* output, const char* text, std::size_t capacity) {
    if (capacity == 0) return kUtfOutputFull;
    std::size_t written = 0;
    int result = kUtfDone;
    const unsigned char* p = Bytes(text ? text : "");
    while (*p) {
        if (written + 1 >= capacity) {
            result = kUtfOutputFull;
            break;
        }
        char32_t codePoint;
        int length = DecodeUtf8(p, &codePoint);
        if (length == 0) {
            result = kUtfMalformed;
            break;
        }
        // The decoder admits neither, but a replaced value must never pass.
        if (IsSurrogate(codePoint)) codePoint = kReplacementCharacter;
        if (codePoint > kLastCodePoint) {
            codePoint = kReplacementCharacter;
            result = kUtfMalformed;
        }
        output[written++] = codePoint;
        p += length;
    }
    output[written] = 0;
    return result;
}

int Utf32ToUtf8(char* output, const char32_t* text, std::size_t capacity) {
    if (capacity == 0) return kUtfOutputFull;
    unsigned char* out = reinterpret_cast<unsigned char*>(output);
    std::size_t written = 0;
    bool replaced = false;
    bool full = false;
    for (const char32_t* p = text; p && *p; ++p) {
        char32_t c = *p;
        if (c > kLastCodePoint) {
            c = kReplacementCharacter;
            replaced = true;
        }
        std::size_t length = static_cast<std::size_t>(EncodeUtf8(c, nullptr));
        if (written + length + 1 > capacity) {
            full = true;
            break;
        }
        EncodeUtf8(c, out + written);
        written += length;
    }
    out[written] = 0;
    if (full) return kUtfOutputFull;
    return replaced ? kUtfMalformed : kUtfDone;
}

void Utf32ToUtf16(char16_t* output, const char32_t* text, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t written = 0;
    for (const char32_t* p = text; p && *p; ++p) {
        char32_t c = *p;
        if (c > kLastCodePoint) c = kReplacementCharacter;
        if (c <= 0xFFFF) {
            if (written + 1 >= capacity) break;
            output[written++] = static_cast<char16_t>(c);
        } else {
            if (written + 2 >= capacity) break;
            char32_t v = c - 0x10000;
            output[written++] = static_cast<char16_t>(0xD800 + (v >> 10));
            output[written++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        }
    }
    output[written] = 0;
}

void Utf16ToUtf32(char32_t* output, const char16_t* units, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t written = 0;
    const char16_t* p = units ? units : u"";
    while (*p && written + 1 < capacity) {
        char32_t unit = *p;
        if (!IsSurrogate(unit)) {
            output[written++] = unit;
            ++p;
            continue;
        }
        char32_t next = p[1];  // the terminator at the latest: nothing beyond is read
        if (next == 0) break;  // a surrogate cut off by the end of the text is dropped
        if (IsHighSurrogate(unit) && IsLowSurrogate(next)) {
            output[written++] = unit * 1024 + next - 0x35FDC00;
            p += 2;
        } else {
            // An unpaired half: marked, and the unit after it keeps its own meaning.
            output[written++] = kReplacementCharacter;
            ++p;
        }
    }
    output[written] = 0;
}

void Utf8ToUtf16(char16_t* output, const char* text, std::size_t capacity) {
    if (capacity == 0) return;
    std::unique_ptr<char32_t[]> wide(new (std::nothrow) char32_t[capacity]);
    if (!wide) {
        output[0] = 0;
        return;
    }
    Utf8ToUtf32(wide.get(), text, capacity);
    Utf32ToUtf16(output, wide.get(), capacity);
}

void Utf16ToUtf8(char* output, const char16_t* units, std::size_t capacity) {
    if (capacity == 0) return;
    std::unique_ptr<char32_t[]> wide(new (std::nothrow) char32_t[capacity]);
    if (!wide) {
        output[0] = 0;
        return;
    }
    Utf16ToUtf32(wide.get(), units, capacity);
    Utf32ToUtf8(output, wide.get(), capacity);
    output[capacity - 1] = 0;
}

std::string LNSStringFromWide(const char16_t* text) {
    if (text == nullptr) return std::string();
    return Utf16ToUtf8String(std::u16string_view(text));
}

char32_t Utf8DecodeNext(const char* text, std::size_t* at) {
    char32_t c = 0;
    const int length = DecodeUtf8(Bytes(text) + *at, &c);
    *at += length > 0 ? static_cast<std::size_t>(length) : 1;
    return length > 0 ? c : 0xFFFD;
}

void Utf8AppendCodePoint(std::string* text, char32_t c) {
    unsigned char bytes[4];
    const int length = EncodeUtf8(c, bytes);
    text->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::string Utf16ToUtf8String(std::u16string_view units) {
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        Utf8AppendCodePoint(&text, c);
    }
    return text;
}

bool IsAsciiString(const char* text) {
    if (!text) return true;
    for (const unsigned char* p = Bytes(text); *p; ++p) {
        if (*p & 0x80) return false;
    }
    return true;
}

bool Utf8IsWellFormed(const char* text) {
    if (!text) return true;
    return text[WellFormedPrefixLength(text)] == 0;
}

void LShortenWithEllipsis(char* output, std::size_t outputSize, const char* text, std::size_t n) {
    if (outputSize == 0) return;
    if (!text) text = "";
    std::size_t count = Utf8CharCount(text);
    if (count <= n) {
        Utf8SafeCopy(output, text, outputSize);
        return;
    }
    LString shortened;
    if (n < 5) {
        shortened.Append("...", n == 0 ? 0 : n - 1);
    } else {
        std::size_t head = ((n - 4) / 2) + (n % 2);
        std::size_t tail = n - 3 - head;
        shortened.Append(text, LUtf8ByteCount(text, head));
        shortened.Append("...");
        shortened.Append(text + LUtf8ByteCount(text, count - tail));
    }
    Utf8SafeCopy(output, shortened.c_str(), outputSize);
}

void LMacRomanToUtf8(LString* output, const char* text) {
    output->Empty();
    if (!text) return;
    for (const unsigned char* p = Bytes(text); *p; ++p) {
        unsigned char encoded[4];
        char32_t c = *p < 0x80 ? char32_t(*p) : char32_t(kMacRomanHigh[*p - 0x80]);
        int length = EncodeUtf8(c, encoded);
        output->Append(reinterpret_cast<const char*>(encoded), static_cast<std::uint64_t>(length));
    }
}

void LUtf8DecodeForDisplay(LString* output, const char* text) {
    output->Empty();
    if (!text) return;
    if (Utf8IsWellFormed(text)) {
        *output = text;
        return;
    }
    // A text that reaches the 259-byte limit of the fixed buffers may have been
    // cut inside a character: its first 259 bytes without their trailing bytes
    // of 0x80 and above. A shorter text was not cut there; its last bytes are
    // more likely a legacy character, which the Mac OS Roman reading keeps.
    constexpr std::size_t kCutLength = kLShortStringSize - 1;
    std::size_t cut = std::strlen(text) >= kCutLength ? kCutLength : 0;
    const unsigned char* bytes = Bytes(text);
    while (cut > 0 && bytes[cut - 1] >= 0x80) --cut;
    if (cut > 0) {
        LString head;
        head.Append(text, cut);
        if (Utf8IsWellFormed(head.c_str())) {
            *output = head;
            return;
        }
    }
    LMacRomanToUtf8(output, text);
}

void LUtf8WellFormedPrefix(LString* output, const char* text) {
    output->Empty();
    if (!text) return;
    output->Append(text, WellFormedPrefixLength(text));
}
