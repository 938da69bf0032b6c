/*
 * Checks memory placed on huge pages, both through an allocator used by standard containers and by
 * mapping areas directly.
 */
#include "foundation/memory/LHugePages.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(HugePages, BigBuffersLieOnHugePageBoundsAndKeepTheirContentAsTheyGrow) {
    std::vector<std::uint32_t, LHugePageAllocator<std::uint32_t>> numbers;
    for (std::uint32_t i = 0; i < 3'000'000; ++i) numbers.push_back(i);  // grows from the heap into areas
#if !defined(__SANITIZE_ADDRESS__)
    // (Sanitizer builds keep big buffers on the heap too.)
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(numbers.data()) % kLHugePageSize, 0u);
#endif
    // A sample of the 3 million numbers is enough to show that moving to a larger buffer kept the
    // content.
    for (std::uint32_t i = 0; i < numbers.size(); i += 4099) ASSERT_EQ(numbers[i], i);

    std::basic_string<char, std::char_traits<char>, LHugePageAllocator<char>> small("a few bytes");
    EXPECT_EQ(small, "a few bytes");
}

TEST(HugePages, AreasAreWholePagesAndAnEmptyRequestGetsNone) {
    EXPECT_EQ(LMapHugePageArea(0), nullptr);
    // One byte over a page is rounded up to two whole pages. The same unrounded size is passed
    // again when the area is unmapped.
    void* area = LMapHugePageArea(kLHugePageSize + 1);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(area) % kLHugePageSize, 0u);
    static_cast<char*>(area)[2 * kLHugePageSize - 1] = 1;  // the second page is there
    LUnmapHugePageArea(area, kLHugePageSize + 1);
}
