/*
 * Makes byte and 32-bit arrays with non-throwing new, weighing requests above kAlwaysAttempted
 * against LGetAvailableMemory first, and frees lists of such buffers. The replacing functions free
 * the old array before making the new one, so the two never take up memory together.
 */
#include "foundation/memory/LMemory.h"

#include <new>

#include "foundation/memory/LSystemMemory.h"

namespace {
constexpr std::uint64_t kAlwaysAttempted = 1000000;
}

std::uint8_t* LNewArrayChecked(std::uint64_t size) {
    if (size > kAlwaysAttempted && size > LGetAvailableMemory() / 2) return nullptr;
    return new (std::nothrow) std::uint8_t[size];
}

std::uint8_t* LReallocBuffer(std::uint8_t** buffer, std::uint64_t size) {
    // After a refusal the old content is gone and *buffer is null.
    delete[] *buffer;
    *buffer = LNewArrayChecked(size);
    return *buffer;
}

std::uint32_t* LNewArrayOf32(std::uint64_t n) {
    // Above this bound n * 4 would wrap and pass the check below as a small size.
    if (n > UINT64_MAX / 4) return nullptr;
    std::uint64_t size = n * 4;
    if (size > kAlwaysAttempted && size > LGetAvailableMemory() / 2) return nullptr;
    return new (std::nothrow) std::uint32_t[n];
}

std::uint32_t* LReplaceArrayOf32(std::uint32_t** array, std::uint64_t n) {
    delete[] *array;
    *array = LNewArrayOf32(n);
    return *array;
}

void LFreeBufferList(LBufferListNode** head) {
    LBufferListNode* node = *head;
    while (node) {
        LBufferListNode* next = node->next;
        delete[] node->buffer;
        delete node;
        node = next;
    }
    *head = nullptr;
}
