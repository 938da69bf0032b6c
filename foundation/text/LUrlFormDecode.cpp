/*
 * Decodes form-encoded text onto the end of what the buffer already holds, advancing its length
 * and writing no terminator. Input is read on after the buffer is full, so the answer counts the
 * bytes consumed, not those stored.
 */
#include "foundation/text/LUrlFormDecode.h"

namespace {

unsigned HexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return 0;
}

bool IsContinuation(std::uint8_t c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::uint64_t UrlFormDecodeInto(LBoundedBuffer* buffer, const char* text) {
    if (!text) return 0;
    const std::uint64_t start = buffer->length;
    bool dropped = false;
    std::uint8_t firstDropped = 0;
    auto put = [&](std::uint8_t byte) {
        if (buffer->length < buffer->capacity) {
            buffer->data[buffer->length++] = static_cast<char>(byte);
        } else if (!dropped) {
            dropped = true;
            firstDropped = byte;
        }
    };

    std::uint64_t at = 0;
    while (text[at]) {
        char c = text[at];
        if (c == '%') {
            // An escape cut short by the terminator ends decoding, and the answer is the index of
            // its '%'.
            if (!text[at + 1] || !text[at + 2]) break;
            auto byte = static_cast<std::uint8_t>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
            // A decoded zero is consumed but not stored.
            if (byte) put(byte);
            at += 3;
            continue;
        }
        put(c == '+' ? ' ' : static_cast<std::uint8_t>(c));
        ++at;
    }

    // The output was cut inside a character: leave the partial character out.
    if (dropped && IsContinuation(firstDropped)) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(buffer->data);
        // With room for two bytes of E2 82 AC, AC is dropped first, so 82 and then E2 are taken
        // back. Stopping at start protects the earlier contents.
        std::uint64_t end = buffer->length;
        while (end > start && IsContinuation(bytes[end - 1])) --end;
        if (end > start && bytes[end - 1] >= 0xC0) --end;
        buffer->length = end;
    }
    return at;
}
