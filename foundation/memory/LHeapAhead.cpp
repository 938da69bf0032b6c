#include "foundation/memory/LHeapAhead.h"

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

void LPrepareHeapAhead(std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's heap is its own: nothing to gain, and freed blocks are
    // kept from reuse anyway.
    (void)bytes;
#else
    // Blocks under the size the heap hands to mmap, so that they come from
    // the heap itself.
    constexpr std::size_t kBlock = 64 * 1024;
    auto blocks = std::make_unique<std::vector<void*>>();
    for (std::size_t taken = 0; taken < bytes; taken += kBlock) {
        void* block = std::malloc(kBlock);
        if (block == nullptr) break;
        blocks->push_back(block);
    }
    // Kept: the freed blocks below it stay with the heap.
    static void* const keeper = std::malloc(kBlock);
    (void)keeper;
    std::thread([held = std::move(blocks)] {
        for (void* block : *held) {
            for (std::size_t page = 0; page < kBlock; page += 4096) static_cast<volatile char*>(block)[page] = 0;
        }
        for (void* block : *held) std::free(block);
    }).detach();
#endif
}
