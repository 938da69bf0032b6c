#pragma once
// Percent-encoding of the values of sign-in URLs and token requests: ASCII
// letters, digits and "!-._~" stay, every other byte becomes "%" and two
// upper-case hexadecimal digits.

#include "foundation/text/LString.h"

void LOAuthEncodeAppend(LString* out, const char* text);
// Appends "&" (unless out is empty), the name, "=" and the encoded value.
void LOAuthAppendParameter(LString* out, const char* name, const char* value);
