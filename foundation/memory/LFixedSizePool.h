#pragma once
// A pool for many objects of one size.
//
// Listings build hundreds of thousands of records of the same size at once.
// Allocated one by one from the general heap, each of their pages is touched
// and faulted in separately, which on virtual machines costs more than all the
// rest of a listing. The pool carves them from 2 MiB blocks that the kernel is
// asked to back with huge pages (but for the first part of a first block not
// reserved, on small pages), keeps freed slots for reuse, and returns a block
// to the system as soon as none of its slots is in use (one empty block is
// kept to avoid mapping and unmapping at a block's edge).
//
// Thread-safe. Objects larger than a block's usable room are not pooled.

#include <cstddef>
#include <cstdint>
#include <mutex>

class LFixedSizePool {
public:
    // Slots are aligned for any object unless a smaller alignment is given
    // (the objects' own): a few bytes less for each of many small objects.
    explicit LFixedSizePool(std::size_t objectSize, std::size_t alignment = alignof(std::max_align_t));
    ~LFixedSizePool();
    LFixedSizePool(const LFixedSizePool&) = delete;
    LFixedSizePool& operator=(const LFixedSizePool&) = delete;

    // A slot of the object size (aligned for any object of that size); null
    // when the system gives no memory.
    void* Allocate();
    // Gives back a slot that Allocate answered.
    void Free(void* slot);

    // Makes sure that at least `slots` slots can be allocated without the
    // system having to give the pool memory: blocks are mapped and their
    // pages faulted in now, by the calling thread. A listing runs this on a
    // helper thread ahead of the records it builds, so that faulting the
    // memory in (which on virtual machines costs more than building the
    // records) no longer holds it up.
    void Reserve(std::size_t slots);
    // Unmaps the blocks that Reserve mapped and nothing has used (one empty
    // block is kept, as always).
    void ReleaseReserve();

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
    std::size_t smallBlockSlots_;  // carved of a first block on small pages
    std::size_t firstSlotOffset_;
    Block* available_ = nullptr;  // blocks with a free slot
    Block* spare_ = nullptr;      // one empty block kept for reuse
    Block* reserved_ = nullptr;   // empty blocks faulted in ahead of use, linked through next
    std::size_t reservedBlocks_ = 0;
    std::size_t blocks_ = 0;
    mutable std::mutex mutex_;
};
