/*
 * Exercises a list of owned C strings through its public fields as well as its methods. The tests
 * rely on count, capacity and items agreeing after each step, with a null pointer kept behind the
 * last item, so the array can also be walked without the count.
 */
#include "foundation/text/LStringList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// One slot is held back for the null: 8, 64 and 512 slots give capacities of 7, 63 and 511.
TEST(StringList, GrowsEightfoldAndKeepsANullSlotAfterTheLastItem) {
    struct Step {
        std::uint64_t items;     // items present after adding
        std::uint64_t capacity;  // usable slots then
    } steps[] = {{1, 7}, {7, 7}, {8, 63}, {63, 63}, {64, 511}};
    LStringList list;
    EXPECT_EQ(list.items, nullptr);
    std::uint64_t added = 0;
    for (const auto& step : steps) {
        while (added < step.items) list.Add(std::to_string(added++).c_str());
        EXPECT_EQ(list.count, step.items);
        EXPECT_EQ(list.capacity, step.capacity) << "after " << step.items << " items";
        EXPECT_EQ(list.items[list.count], nullptr);
    }
    for (std::uint64_t i = 0; i < list.count; ++i) EXPECT_EQ(list[i], std::to_string(i));

    LStringList preset(256);
    EXPECT_EQ(preset.capacity, 255u);
    // The 256th item no longer fits in 255 usable slots, so the array grows from 256 to 2048.
    for (int i = 0; i < 256; ++i) preset.Add("x");
    EXPECT_EQ(preset.capacity, 2047u);
    EXPECT_EQ(preset.items[256], nullptr);
}

TEST(StringList, AddCopiesAndAddBufferGivesAnEmptyBuffer) {
    LStringList list;
    std::string source = "alpha";
    char* copy = list.Add(source.c_str());
    // Changing the source afterwards shows that the list holds its own copy.
    source[0] = 'X';
    EXPECT_STREQ(copy, "alpha");
    EXPECT_STREQ(list.Add(nullptr), "");
    char* buffer = list.AddBuffer(16);
    EXPECT_STREQ(buffer, "");
    // Fifteen characters and the terminator fill the 16 bytes exactly.
    std::strcpy(buffer, "fifteen bytes..");
    EXPECT_STREQ(list[2], "fifteen bytes..");
}

TEST(StringList, FindRemoveAtAndClear) {
    LStringList list;
    EXPECT_EQ(list.Find("a"), -1);
    for (const char* s : {"a", "b", "a", "c"}) list.Add(s);
    EXPECT_EQ(list.Find("a"), 0);
    EXPECT_EQ(list.Find("c"), 3);
    EXPECT_EQ(list.Find("A"), -1);

    list.RemoveAt(4);  // past the end: nothing
    EXPECT_EQ(list.count, 4u);
    // Later items move down and keep their order, so indices held across a removal go stale.
    list.RemoveAt(0);
    ASSERT_EQ(list.count, 3u);
    EXPECT_STREQ(list[0], "b");
    EXPECT_STREQ(list[1], "a");
    EXPECT_STREQ(list[2], "c");
    EXPECT_EQ(list.items[3], nullptr);
    EXPECT_EQ(list.Find("a"), 1);
    list.RemoveAt(2);
    EXPECT_EQ(list.items[2], nullptr);

    // Clear drops the items but keeps the array for reuse, hence the same pointer afterwards.
    char** array = list.items;
    list.Clear();
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.items, array);
    EXPECT_EQ(list.items[0], nullptr);
    EXPECT_EQ(list.Find("b"), -1);
    list.Add("again");
    EXPECT_EQ(list.Find("again"), 0);
}
