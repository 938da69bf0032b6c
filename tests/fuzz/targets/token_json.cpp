// The small reader of sign-in token replies over any text, with the lookups
// the sign-in code makes (plain names, nested objects, array items), into a
// string and into a bounded buffer.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/json/LJsonLite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LJsonLiteContext context;
    LJsonLiteObject reply;
    const char* at = text.c_str();
    LJsonLiteParseObject(context, &at, &reply);
    if (at < text.c_str() || at > text.c_str() + text.size()) std::abort();
    if (context.depth != 0) std::abort();  // every container read was left again

    static const char* const kPaths[] = {"access_token", "refresh_token", "expires_in", "error/message",
                                         "entries[0]/name", "entries[3]/path_display", "a/b/c[1]/d", ""};
    for (const char* path : kPaths) {
        LString value;
        LJsonLiteGetValue(context, &reply, path, value);
        char buffer[16];
        LJsonLiteBoundedSink sink{buffer, 0, sizeof buffer};
        LJsonLiteGetValueToBuffer(context, &reply, path, sink);
        if (sink.length > sink.capacity) std::abort();
    }
    LJsonLiteFreeMembers(&reply.members);
    return 0;
}
