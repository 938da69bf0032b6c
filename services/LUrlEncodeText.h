#pragma once
// Appends a text to a query or address, every byte encoded as LUrlEncodeChar
// does; no text appends nothing.

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/text/LString.h"

inline void LUrlEncodeText(LString& out, const char* text) {
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text ? text : ""); *c; ++c)
        LUrlEncodeChar(&out, *c);
}
