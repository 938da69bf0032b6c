/*
 * Checks how resizing sets the capacity and that entries coming into use start at zero, even where
 * an old value stood.
 */
#include "foundation/containers/LVector.h"

#include <gtest/gtest.h>

TEST(LVector, ResizeGrowsToTwiceOrTheCount) {
    LVector<int> v;
    // Growth takes the larger of the count and twice the old capacity: 3 to 4 gives 6, 6 to 20
    // gives 20. Shrinking keeps the capacity.
    struct Step {
        std::uint64_t count, capacity;
    } steps[] = {{3, 3}, {4, 6}, {6, 6}, {20, 20}, {21, 40}, {5, 40}, {0, 40}};
    for (const auto& s : steps) {
        ASSERT_TRUE(v.Resize(s.count));
        EXPECT_EQ(v.count, s.count);
        EXPECT_EQ(v.capacity, s.capacity) << s.count;
    }
}

TEST(LVector, KeepsValuesAndClearsReusedEntries) {
    LVector<int> v;
    v.Resize(2);
    v[0] = 7;
    v[1] = 8;
    v.Resize(10);  // moved to a larger array
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[1], 8);
    EXPECT_EQ(v[9], 0);
    v.Resize(1);
    v.Resize(2);  // entry 1 comes back into use
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[1], 0);
}
