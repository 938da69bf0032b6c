// The XML reader over any text: the tree it builds is walked whole (names,
// attributes, texts) and freed; the error buffer must stay terminated.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/xml/LXmlParser.h"

namespace {

std::size_t Walk(const LXmlElement* node, int depth) {
    if (depth > LXmlParser::kMaxDepth + 8) std::abort();  // deeper than the reader may build
    std::size_t bytes = 0;
    for (const LXmlElement* child = node->firstChild; child != nullptr; child = child->next) {
        if (child->name) bytes += std::strlen(child->name) + (child->Attribute("value") ? 1 : 0);
        if (child->text) bytes += std::strlen(child->text);
        bytes += Walk(child, depth + 1);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LXmlElement root;
    LXmlParser::Reader reader(text.c_str());
    LXmlParser::ParseContent(&root, reader);
    if (std::memchr(reader.error, 0, sizeof reader.error) == nullptr) std::abort();
    Walk(&root, 0);
    return 0;
}
