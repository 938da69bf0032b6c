/*
 * Decodes URL-form text into a buffer of fixed capacity by handing LUrlDecodeBytes a sink that
 * stores bytes while there is room, then trims a UTF-8 character that the capacity cut in two.
 */
#include "foundation/codecs/LUrlFormDecode.h"

#include "foundation/codecs/LUrlCodec.h"

namespace {

bool IsContinuation(std::uint8_t c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::uint64_t UrlFormDecodeInto(LBoundedBuffer* buffer, const char* text) {
    if (!text) return 0;
    const std::uint64_t start = buffer->length;
    bool dropped = false;
    std::uint8_t firstDropped = 0;
    auto put = [&](char byte) {
        if (buffer->length < buffer->capacity) {
            buffer->data[buffer->length++] = byte;
        } else if (!dropped) {
            dropped = true;
            firstDropped = static_cast<std::uint8_t>(byte);
        }
    };
    std::size_t incomplete = 0;
    const std::uint64_t at = LUrlDecodeBytes(text, nullptr, put, &incomplete);

    // The output was cut inside a character: leave the partial character out.
    if (dropped && IsContinuation(firstDropped)) {
        // With one byte of room left, "%C3%A9" stores C3 and drops A9; A9 is a continuation byte,
        // so the C3 goes too. Stopping at start keeps earlier content untouched.
        auto* bytes = reinterpret_cast<std::uint8_t*>(buffer->data);
        std::uint64_t end = buffer->length;
        while (end > start && IsContinuation(bytes[end - 1])) --end;
        if (end > start && bytes[end - 1] >= 0xC0) --end;
        buffer->length = end;
    }
    return at;
}
