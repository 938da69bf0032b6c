#include "foundation/memory/LFixedSizePool.h"

#include "foundation/memory/LHugePages.h"

#include <algorithm>
#include <new>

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
    std::size_t capacity = 0;   // slots it may carve
    std::size_t live = 0;       // slots in use
    bool listed = false;        // in the available list
};

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
// How much of a first block on small pages is carved: a few dozen pages
// faulted in one by one cost less than clearing a huge page; past that the
// pool goes on in blocks of huge pages.
constexpr std::size_t kSmallBlockRoom = 256u << 10;

std::size_t RoundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

// A block of kBlockSize bytes at an address that is a multiple of it (the
// block's header is found from any slot address by rounding down), backed
// with a huge page or with small pages; null when there is no memory.
void* MapAlignedBlock(bool hugePages) {
    static_assert(LFixedSizePool::kBlockSize == kLHugePageSize);
    return LMapAlignedArea(LFixedSizePool::kBlockSize, hugePages);
}

}  // namespace

// Under AddressSanitizer every slot that is not handed out is poisoned, so a
// use after Free (or before Allocate) is reported as it is with the heap.
LFixedSizePool::LFixedSizePool(std::size_t objectSize, std::size_t alignment) : objectSize_(objectSize) {
    // A slot holds the free list's link while it is free.
    if (alignment < alignof(void*)) alignment = alignof(void*);
    slotSize_ = RoundUp(objectSize < sizeof(void*) ? sizeof(void*) : objectSize, alignment);
    firstSlotOffset_ = RoundUp(sizeof(Block), kAlignment);
    slotsPerBlock_ = slotSize_ <= kBlockSize - firstSlotOffset_ ? (kBlockSize - firstSlotOffset_) / slotSize_ : 0;
    smallBlockSlots_ = std::max<std::size_t>(1, std::min(slotsPerBlock_, (kSmallBlockRoom - firstSlotOffset_) / slotSize_));
}

LFixedSizePool::~LFixedSizePool() {
    // Slots still in use keep their blocks: objects of static lifetime may
    // outlive the pool's owner at exit.
    if (spare_) UnmapBlock(spare_);
    while (reserved_) {
        Block* block = reserved_;
        reserved_ = block->next;
        UnmapBlock(block);
    }
}

std::size_t LFixedSizePool::BlockCount() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return blocks_;
}

LFixedSizePool::Block* LFixedSizePool::MapBlock() {
    // A pool's first block, asked for without a reserve, gets small pages and
    // only its first part is carved: most programs that use a pool at all put
    // a few objects in it, and a huge page is cleared whole when first touched
    // (a few hundred microseconds, more than all the rest of a short
    // command's own work). Every later block is on huge pages.
    const bool huge = blocks_ > 0;
    void* area = MapAlignedBlock(huge);
    if (area == nullptr) return nullptr;
    ++blocks_;
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(area) + firstSlotOffset_, kBlockSize - firstSlotOffset_);
    auto* block = new (area) Block();
    block->capacity = huge ? slotsPerBlock_ : smallBlockSlots_;
    return block;
}

void LFixedSizePool::UnmapBlock(Block* block) {
    --blocks_;
    // The next mapping at this address must not start poisoned.
    ASAN_UNPOISON_MEMORY_REGION(block, kBlockSize);
    LUnmapHugePageArea(block, kBlockSize);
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
        if (spare_) {
            block = spare_;
            spare_ = nullptr;
        } else if (reserved_) {
            block = reserved_;
            reserved_ = block->next;
            block->next = nullptr;
            --reservedBlocks_;
        } else {
            block = MapBlock();
        }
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
    if (block->freeSlots == nullptr && block->carved == block->capacity) Unlink(block);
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

void LFixedSizePool::Reserve(std::size_t slots) {
    if (slotsPerBlock_ == 0) return;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            std::size_t ready = reservedBlocks_ * slotsPerBlock_ + (spare_ ? spare_->capacity : 0);
            for (const Block* block = available_; block != nullptr && ready < slots; block = block->next) {
                ready += block->capacity - block->live;
            }
            if (ready >= slots) return;
        }
        // Mapped and faulted in outside the lock: allocations go on meanwhile.
        void* area = MapAlignedBlock(true);
        if (area == nullptr) return;
        for (std::size_t page = 0; page < kBlockSize; page += 4096) static_cast<volatile char*>(area)[page] = 0;
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(area) + firstSlotOffset_, kBlockSize - firstSlotOffset_);
        auto* block = new (area) Block();
        block->capacity = slotsPerBlock_;
        std::lock_guard<std::mutex> hold(mutex_);
        ++blocks_;
        block->next = reserved_;
        reserved_ = block;
        ++reservedBlocks_;
    }
}

void LFixedSizePool::ReleaseReserve() {
    std::lock_guard<std::mutex> hold(mutex_);
    while (reserved_) {
        Block* block = reserved_;
        reserved_ = block->next;
        --reservedBlocks_;
        if (spare_ == nullptr) {
            block->next = nullptr;
            spare_ = block;
        } else {
            UnmapBlock(block);
        }
    }
}
