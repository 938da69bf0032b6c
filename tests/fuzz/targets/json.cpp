// The JSON reader over any text: the tree is walked whole and freed; the
// error text is always terminated (a lone member at the top fails silently).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/json/LJsonValue.h"

namespace {

void Walk(const LJsonValue* node, int depth) {
    if (depth > LJsonValue::kMaxDepth + 8) std::abort();  // deeper than the reader may build
    for (const LJsonMember* member = node->members; member != nullptr; member = member->next) {
        if (std::memchr(member->name, 0, sizeof member->name) == nullptr) std::abort();
        Walk(&member->node, depth + 1);
    }
    if (node->count > node->capacity) std::abort();
    for (std::uint64_t i = 0; i < node->count; ++i) Walk(&node->elements[i], depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LJsonCursor cursor;
    LJsonValue root;
    ParseJson(cursor, nullptr, &root, text.c_str());
    if (std::memchr(cursor.error, 0, sizeof cursor.error) == nullptr) std::abort();
    Walk(&root, 0);
    return 0;
}
