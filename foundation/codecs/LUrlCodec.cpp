/*
 * Decodes and encodes percent escapes, appending to a growing string. The decoding functions all
 * lead to one, which differs only in the set of characters that end the input. Encoding is built
 * on a function for a single byte, which the size-limited form uses to measure each piece before
 * taking it.
 */
#include "foundation/codecs/LUrlCodec.h"

#include "foundation/text/LFormat.h"

namespace {

void Terminate(LStringLongTemplate<char>* out) {
    // The zero goes at the position of length and is not counted in it, so the next append
    // overwrites it.
    if (out->data) out->data[out->length] = 0;
}

}  // namespace

std::size_t LUrlDecodeUntilAny(LStringLongTemplate<char>* out, const char* text, const char* stopCharacters) {
    // A null text returns before out is touched, so not even a terminator is written.
    if (!text) return 0;
    std::size_t incomplete = 0;
    std::size_t decoded = LUrlDecodeBytes(text, stopCharacters, [out](char byte) { LFormatPutChar(out, byte); }, &incomplete);
    Terminate(out);
    // An incomplete escape at the end is consumed with the decoding.
    return decoded + incomplete;
}

std::size_t LUrlDecodeUntil(LStringLongTemplate<char>* out, const char* text, char stopCharacter) {
    const char stops[2] = {stopCharacter, 0};
    return LUrlDecodeUntilAny(out, text, stops);
}

std::size_t LUrlDecodeAppend(LStringLongTemplate<char>* out, const char* text) {
    // Null stands for no stop characters.
    return LUrlDecodeUntilAny(out, text, nullptr);
}

void LUrlEncodeChar(LStringLongTemplate<char>* out, unsigned char byte) {
    // A blank becomes "%20", not "+", and "!" stays plain.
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

void LUrlEncodeAppend(LStringLongTemplate<char>* out, const char* text) {
    // Null counts as empty text; either way out is left unchanged.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text ? text : ""); *c; ++c)
        LUrlEncodeChar(out, *c);
}

void LUrlEncodeAppendLimited(std::string& out, std::string_view text, std::size_t limit) {
    for (unsigned char byte : text) {
        LString one;
        LUrlEncodeChar(&one, byte);
        // A piece is taken whole or not at all, so an escape is never cut. What out already holds
        // counts too: from empty with limit 5, "ab c" gives "ab%20", and "c" no longer fits.
        if (out.size() + one.view().size() > limit) return;
        out += one.view();
    }
}
