/*
 * Exercises a slab that hands out pieces of one block to containers through an allocator, with the
 * heap taking over once the block is used up. The allocators share ownership of the slab, so it
 * ends with the last container that refers to it. Direct Take calls show the limits and the
 * alignment of the block itself.
 */
#include "foundation/memory/LSlab.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memory/LHugePages.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBlocks = false;  // sanitizer builds give heap room only
#else
constexpr bool kBlocks = true;
#endif

using Numbers = std::vector<std::uint64_t, LSlabAllocator<std::uint64_t>>;

}  // namespace

TEST(Slab, ContainersShareTheBlockAndItGoesWithTheLastOfThem) {
    auto slab = std::make_shared<LSlab>(LSlab::RoomFor<std::uint64_t>(1000) * 2);
    std::weak_ptr<LSlab> watched = slab;
    std::vector<Numbers> held;
    for (int n = 0; n < 2; ++n) {
        Numbers& numbers = held.emplace_back(LSlabAllocator<std::uint64_t>(slab));
        numbers.reserve(1000);
        // The reserved room fits all 1000 elements, so no push_back reallocates and takes a second
        // share of the block.
        for (std::uint64_t i = 0; i < 1000; ++i) numbers.push_back(i * 7 + n);
        EXPECT_EQ(slab->Holds(numbers.data()), kBlocks);
    }
    // Full: a further container gets heap room and still works.
    Numbers more{LSlabAllocator<std::uint64_t>(slab)};
    more.assign(10, 3);
    EXPECT_FALSE(slab->Holds(more.data()));
    // A copy is the copy's own and outlives the slab.
    Numbers copy = held[1];
    EXPECT_FALSE(slab->Holds(copy.data()));
    slab.reset();
    more = Numbers();
    held.clear();
    EXPECT_TRUE(watched.expired());
    ASSERT_EQ(copy.size(), 1000u);
    EXPECT_EQ(copy[999], 999u * 7 + 1);
}

TEST(Slab, ABigBlockLiesOnHugePagesAndKeepsAlignment) {
    if (!kBlocks) GTEST_SKIP() << "sanitizer builds take every container's room from the heap";
    LSlab slab(kLHugePageSize + 100);
    void* first = slab.Take(3, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % kLHugePageSize, 0u);
    void* aligned = slab.Take(16, 8);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 8, 0u);
    EXPECT_EQ(slab.Take(kLHugePageSize + 100, 1), nullptr);  // more than is left
    // The first 3 bytes, rounded up to 8, and the 16 after them use 24, so 76 are left beyond one
    // huge page: this request fits, and the 100 that follow do not.
    EXPECT_NE(slab.Take(kLHugePageSize, 1), nullptr);
    EXPECT_EQ(slab.Take(100, 1), nullptr);
    LSlab empty(0);
    EXPECT_EQ(empty.Take(1, 1), nullptr);
}
