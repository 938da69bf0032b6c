#include "foundation/codecs/LUrlCodec.h"

#include <cstring>

#include "foundation/text/LFormat.h"

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

bool IsStop(char c, const char* stops) { return stops && *stops && std::strchr(stops, c) != nullptr; }

void Terminate(LStringLongTemplate<char>* out) {
    if (out->data) out->data[out->length] = 0;
}

}  // namespace

std::size_t LUrlDecodeUntilAny(LStringLongTemplate<char>* out, const char* text, const char* stopCharacters) {
    if (!text) return 0;
    const char* p = text;
    while (*p && !IsStop(*p, stopCharacters)) {
        if (*p == '+') {
            LFormatPutChar(out, ' ');
            ++p;
        } else if (*p == '%') {
            if (p[1] == 0) {
                ++p;
                break;
            }
            if (p[2] == 0) {
                p += 2;
                break;
            }
            char byte = static_cast<char>(HexDigitValue(p[1]) << 4 | HexDigitValue(p[2]));
            if (byte != 0) LFormatPutChar(out, byte);
            p += 3;
        } else {
            LFormatPutChar(out, *p++);
        }
    }
    Terminate(out);
    return static_cast<std::size_t>(p - text);
}

std::size_t LUrlDecodeUntil(LStringLongTemplate<char>* out, const char* text, char stopCharacter) {
    const char stops[2] = {stopCharacter, 0};
    return LUrlDecodeUntilAny(out, text, stops);
}

std::size_t LUrlDecodeAppend(LStringLongTemplate<char>* out, const char* text) {
    return LUrlDecodeUntilAny(out, text, nullptr);
}

void LUrlEncodeChar(LStringLongTemplate<char>* out, unsigned char byte) {
    bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                 byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '!';
    if (plain) {
        LFormatPutChar(out, static_cast<char>(byte));
    } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        LFormatPutChar(out, '%');
        LFormatPutChar(out, kHex[byte >> 4]);
        LFormatPutChar(out, kHex[byte & 15]);
    }
    Terminate(out);
}
