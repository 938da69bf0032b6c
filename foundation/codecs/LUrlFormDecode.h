#pragma once
// Decoding of URL-form text ("a+b%41") into a fixed buffer.

#include <cstdint>

#include "foundation/text/LFormat.h"

// Appends the decoded bytes of text after buffer->length while there is room:
// '+' becomes a space, '%' and two characters the byte of those hexadecimal
// digits (a character that is not one counts as 0), a decoded 0 is not stored,
// every other byte is copied. A '%' with fewer than two characters after it
// ends the decoding. When bytes had to be dropped, a character cut at the end
// of the buffer is left out. Nothing is terminated. Answers the count of input
// bytes used.
std::uint64_t UrlFormDecodeInto(LBoundedBuffer* buffer, const char* text);
