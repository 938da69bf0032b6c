#include "foundation/memory/LFixedSizePool.h"

#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

struct LFixedSizePool::Block {
    Block* next = nullptr;  // in the available list
    Block* previous = nullptr;
    void* freeSlots = nullptr;  // freed slots, linked through their first word
    std::size_t carved = 0;     // slots handed out at least once, from the start
    std::size_t live = 0;       // slots in use
    bool listed = false;        // in the available list
};

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);

std::size_t RoundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

}  // namespace

// Under AddressSanitizer every slot that is not handed out is poisoned, so a
// use after Free (or before Allocate) is reported as it is with the heap.
LFixedSizePool::LFixedSizePool(std::size_t objectSize) : objectSize_(objectSize) {
    slotSize_ = RoundUp(objectSize < sizeof(void*) ? sizeof(void*) : objectSize, kAlignment);
    firstSlotOffset_ = RoundUp(sizeof(Block), kAlignment);
    slotsPerBlock_ = slotSize_ <= kBlockSize - firstSlotOffset_ ? (kBlockSize - firstSlotOffset_) / slotSize_ : 0;
}

LFixedSizePool::~LFixedSizePool() {
    // Slots still in use keep their blocks: objects of static lifetime may
    // outlive the pool's owner at exit.
    if (spare_) UnmapBlock(spare_);
}

std::size_t LFixedSizePool::BlockCount() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return blocks_;
}

LFixedSizePool::Block* LFixedSizePool::MapBlock() {
    // Twice the size, then the unaligned head and tail go back: the block's
    // header is found from any slot address by rounding down.
    void* area = mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(area);
    std::uintptr_t aligned = RoundUp(start, kBlockSize);
    if (aligned > start) munmap(area, aligned - start);
    std::uintptr_t end = start + 2 * kBlockSize;
    if (end > aligned + kBlockSize) munmap(reinterpret_cast<void*>(aligned + kBlockSize), end - aligned - kBlockSize);
    madvise(reinterpret_cast<void*>(aligned), kBlockSize, MADV_HUGEPAGE);
    ++blocks_;
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(aligned) + firstSlotOffset_, kBlockSize - firstSlotOffset_);
    return new (reinterpret_cast<void*>(aligned)) Block();
}

void LFixedSizePool::UnmapBlock(Block* block) {
    --blocks_;
    // The next mapping at this address must not start poisoned.
    ASAN_UNPOISON_MEMORY_REGION(block, kBlockSize);
    munmap(block, kBlockSize);
}

void LFixedSizePool::Unlink(Block* block) {
    if (!block->listed) return;
    if (block->previous)
        block->previous->next = block->next;
    else
        available_ = block->next;
    if (block->next) block->next->previous = block->previous;
    block->next = block->previous = nullptr;
    block->listed = false;
}

void LFixedSizePool::PushAvailable(Block* block) {
    block->previous = nullptr;
    block->next = available_;
    if (available_) available_->previous = block;
    available_ = block;
    block->listed = true;
}

void* LFixedSizePool::Allocate() {
    if (slotsPerBlock_ == 0) return nullptr;
    std::lock_guard<std::mutex> hold(mutex_);
    Block* block = available_;
    if (block == nullptr) {
        block = spare_ ? spare_ : MapBlock();
        spare_ = nullptr;
        if (block == nullptr) return nullptr;
        PushAvailable(block);
    }
    void* slot = nullptr;
    if (block->freeSlots) {
        slot = block->freeSlots;
        ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(void*));
        block->freeSlots = *static_cast<void**>(slot);
    } else {
        slot = reinterpret_cast<char*>(block) + firstSlotOffset_ + block->carved * slotSize_;
        ++block->carved;
    }
    ASAN_UNPOISON_MEMORY_REGION(slot, objectSize_);
    ++block->live;
    if (block->freeSlots == nullptr && block->carved == slotsPerBlock_) Unlink(block);
    return slot;
}

void LFixedSizePool::Free(void* slot) {
    if (slot == nullptr) return;
    std::lock_guard<std::mutex> hold(mutex_);
    auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kBlockSize - 1));
    ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(void*));
    *static_cast<void**>(slot) = block->freeSlots;
    block->freeSlots = slot;
    ASAN_POISON_MEMORY_REGION(slot, slotSize_);
    --block->live;
    if (block->live == 0) {
        Unlink(block);
        // The block starts over empty: its slots are carved again in order.
        block->freeSlots = nullptr;
        block->carved = 0;
        if (spare_ == nullptr) {
            spare_ = block;
        } else {
            UnmapBlock(block);
        }
        return;
    }
    if (!block->listed) PushAvailable(block);
}
