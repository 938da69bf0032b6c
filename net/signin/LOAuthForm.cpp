/*
 * Builds a form body or query one parameter at a time; only the values are percent-encoded, the
 * names go in as given.
 */
#include "net/signin/LOAuthForm.h"

#include "foundation/codecs/LUrlCodec.h"

void LOAuthEncodeAppend(LString* out, const char* text) {
    for (const char* c = text ? text : ""; *c; ++c) LUrlEncodeChar(out, static_cast<unsigned char>(*c));
}

void LOAuthAppendParameter(LString* out, const char* name, const char* value) {
    if (!out->IsEmpty()) out->AppendChar('&');
    out->Append(name);
    out->AppendChar('=');
    LOAuthEncodeAppend(out, value);
}
