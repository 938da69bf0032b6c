#include "foundation/text/LUtf.h"

#include <cstring>

namespace {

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

}  // namespace

std::size_t Utf8CutLength(const char* text, std::size_t length, std::size_t limit) {
    if (limit >= length) return length;
    if (limit == 0) return 0;
    // Look at the last byte that fits and walk back to the lead byte of the
    // character it belongs to.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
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
