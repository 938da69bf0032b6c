#include "foundation/memory/LMemoryAhead.h"

#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Under the size glibc hands to mmap and over what it keeps per thread, so
// that the blocks come from the heap itself and go back to it whole.
constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

void LPrepareMemoryAhead(std::size_t heapBytes, std::function<void()> more) {
    // Shared with the helper; ours alone again when no helper could start.
    auto blocks = std::make_shared<std::vector<void*>>();
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's heap is its own: freed blocks are kept from reuse.
    for (std::size_t taken = 0; taken < heapBytes; taken += kBlock) {
        void* block = std::malloc(kBlock);
        if (block == nullptr) break;
        blocks->push_back(block);
    }
    static void* const keeper = std::malloc(kBlock);
    (void)keeper;
#else
    (void)heapBytes;
#endif
    try {
        std::thread([held = blocks, more = std::move(more)] {
            for (void* block : *held) {
                for (std::size_t page = 0; page < kBlock; page += 4096) static_cast<volatile char*>(block)[page] = 0;
            }
            for (void* block : *held) std::free(block);
            if (more) more();
        }).detach();
    } catch (const std::system_error&) {
        // No helper ran: the blocks go back untouched.
        for (void* block : *blocks) std::free(block);
    }
}
