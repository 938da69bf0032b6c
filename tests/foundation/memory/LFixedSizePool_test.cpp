#include "foundation/memory/LFixedSizePool.h"
#include "foundation/memory/LHugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

TEST(FixedSizePool, SlotsAreDistinctAlignedAndBlocksGoBackWhenEmpty) {
    const std::size_t objectSize = 1100;
    LFixedSizePool pool(objectSize);
    const std::size_t perBlock = LFixedSizePool::kBlockSize / objectSize;
    std::vector<void*> slots;
    for (std::size_t i = 0; i < 3 * perBlock; ++i) {
        void* slot = pool.Allocate();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % alignof(std::max_align_t), 0u);
        std::memset(slot, static_cast<int>(i), objectSize);
        slots.push_back(slot);
    }
    EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char*>(slots[i])[objectSize - 1], static_cast<unsigned char>(i)) << i;
    EXPECT_GE(pool.BlockCount(), 3u);

    // Freed slots are reused before new blocks are mapped.
    const std::size_t blocks = pool.BlockCount();
    for (std::size_t i = 0; i < slots.size(); i += 2) pool.Free(slots[i]);
    for (std::size_t i = 0; i < slots.size(); i += 2) slots[i] = pool.Allocate();
    EXPECT_EQ(pool.BlockCount(), blocks);
    EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), slots.size());

    // Empty blocks go back to the system, but for one spare.
    for (void* slot : slots) pool.Free(slot);
    EXPECT_EQ(pool.BlockCount(), 1u);
    void* again = pool.Allocate();
    EXPECT_EQ(pool.BlockCount(), 1u);
    pool.Free(again);
}

TEST(FixedSizePool, ObjectsLargerThanABlockAreRefused) {
    LFixedSizePool pool(LFixedSizePool::kBlockSize);
    EXPECT_EQ(pool.Allocate(), nullptr);
    pool.Free(nullptr);
    EXPECT_EQ(pool.BlockCount(), 0u);
}

TEST(FixedSizePool, AReserveIsUsedBeforeNewBlocksAndGivenBackWhenLeftOver) {
    const std::size_t objectSize = 1100;
    LFixedSizePool pool(objectSize);
    const std::size_t perBlock = LFixedSizePool::kBlockSize / objectSize;
    // Made ready on another thread, as a listing does.
    std::thread helper([&] { pool.Reserve(6 * perBlock); });
    helper.join();
    const std::size_t reserved = pool.BlockCount();
    EXPECT_GE(reserved, 6u);
    pool.Reserve(perBlock);  // ready already: nothing more
    EXPECT_EQ(pool.BlockCount(), reserved);
    std::vector<void*> slots;
    for (std::size_t i = 0; i < 2 * perBlock; ++i) slots.push_back(pool.Allocate());
    EXPECT_EQ(pool.BlockCount(), reserved);
    // What was not used goes back, but for one spare block.
    pool.ReleaseReserve();
    EXPECT_LE(pool.BlockCount(), 4u);
    for (void* slot : slots) pool.Free(slot);
    EXPECT_EQ(pool.BlockCount(), 1u);
}

namespace {

// What the kernel says of the mapping that holds the address: whether it may
// be backed with huge pages (its THPeligible line: 1 or 0; -1 when not found).
int HugePagesEligible(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("THPeligible:", 0) == 0) {
            return std::stoi(line.substr(12));
        }
    }
    return -1;
}

// Whether this process gets huge pages where it asks for them: an area of
// its own, asked for as the pool asks, as the kernel then describes it.
bool ProcessGetsHugePages() {
    void* area = LMapHugePageArea(LFixedSizePool::kBlockSize);
    if (area == nullptr) return false;
    const bool eligible = HugePagesEligible(area) == 1;
    LUnmapHugePageArea(area, LFixedSizePool::kBlockSize);
    return eligible;
}

}  // namespace

TEST(FixedSizePool, AFirstBlockNotReservedHasSmallPagesAndTheOthersHugeOnes) {
    // A short command puts a few objects in a pool: their block is not
    // cleared whole as a huge page would be, and only its first part is
    // used before the pool goes on in blocks of huge pages.
    const std::size_t objectSize = 1100;
    const std::size_t perBlock = LFixedSizePool::kBlockSize / objectSize;
    LFixedSizePool pool(objectSize);
    std::vector<void*> slots{pool.Allocate()};
    const int first = HugePagesEligible(slots[0]);
    if (first < 0) GTEST_SKIP() << "the kernel does not say which mappings may have huge pages";
    EXPECT_EQ(first, 0);
    while (pool.BlockCount() < 2) slots.push_back(pool.Allocate());
    EXPECT_LT(slots.size(), perBlock / 4);  // the small block's first part only
    // A reserved block (a listing's, made ready ahead) is on huge pages too.
    LFixedSizePool reserved(objectSize);
    reserved.Reserve(1);
    void* ready = reserved.Allocate();
    if (ProcessGetsHugePages()) {
        EXPECT_EQ(HugePagesEligible(slots.back()), 1);
        EXPECT_EQ(HugePagesEligible(ready), 1);
    }
    // Every slot is usable, and all go back but for one spare block.
    for (void* slot : slots) std::memset(slot, 0x5a, objectSize);
    reserved.Free(ready);
    for (void* slot : slots) pool.Free(slot);
    EXPECT_EQ(pool.BlockCount(), 1u);
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer a slot that is not handed out cannot be touched.
TEST(FixedSizePoolDeathTest, UseOfAFreedSlotIsReported) {
    LFixedSizePool pool(40);
    auto* kept = static_cast<char*>(pool.Allocate());
    auto* slot = static_cast<char*>(pool.Allocate());
    pool.Free(slot);
    EXPECT_DEATH(slot[20] = 1, "use-after-poison");
    EXPECT_DEATH(kept[41] = 1, "use-after-poison");  // past the object, in the slot's padding
    pool.Free(kept);
}
#endif
