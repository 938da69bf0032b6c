#pragma once
// A pool for many objects of one size.
//
// Listings build hundreds of thousands of records of the same size at once.
// Allocated one by one from the general heap, each of their pages is touched
// and faulted in separately, which on virtual machines costs more than all the
// rest of a listing. The pool carves them from 2 MiB blocks that the kernel is
// asked to back with huge pages, keeps freed slots for reuse, and returns a
// block to the system as soon as none of its slots is in use (one empty block
// is kept to avoid mapping and unmapping at a block's edge).
//
// Thread-safe. Objects larger than a block's usable room are not pooled.

#include <cstddef>
#include <cstdint>
#include <mutex>

class LFixedSizePool {
public:
    explicit LFixedSizePool(std::size_t objectSize);
    ~LFixedSizePool();
    LFixedSizePool(const LFixedSizePool&) = delete;
    LFixedSizePool& operator=(const LFixedSizePool&) = delete;

    // A slot of the object size (aligned for any object of that size); null
    // when the system gives no memory.
    void* Allocate();
    // Gives back a slot that Allocate answered.
    void Free(void* slot);

    // Blocks mapped now (for tests).
    std::size_t BlockCount() const;
    static constexpr std::size_t kBlockSize = 2u << 20;

private:
    struct Block;
    Block* MapBlock();
    void UnmapBlock(Block* block);
    void Unlink(Block* block);
    void PushAvailable(Block* block);

    std::size_t objectSize_;
    std::size_t slotSize_;
    std::size_t slotsPerBlock_;
    std::size_t firstSlotOffset_;
    Block* available_ = nullptr;  // blocks with a free slot
    Block* spare_ = nullptr;      // one empty block kept for reuse
    std::size_t blocks_ = 0;
    mutable std::mutex mutex_;
};
