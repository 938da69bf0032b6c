/*
 * Appends characters one at a time to an LWideString until its first 260-unit buffer is full, then
 * checks the enlarged capacity, the kept text and the terminator.
 */
#include "foundation/text/LWideString.h"

#include <gtest/gtest.h>

TEST(WideString, AppendGrowsLikeTheHeapString) {
    LWideString s;
    s.AppendChar(u'a');
    EXPECT_EQ(s.capacity, 260u);
    for (int i = 1; i < 259; ++i) s.AppendChar(u'\x4E2D');
    EXPECT_EQ(s.length, 259u);
    EXPECT_EQ(s.capacity, 260u);
    s.AppendChar(u'z');  // length + 2 > 260: max(261 + 260, 260)
    EXPECT_EQ(s.capacity, 521u);
    EXPECT_EQ(s.data[0], u'a');
    EXPECT_EQ(s.data[259], u'z');
    EXPECT_EQ(s.data[260], 0);
}
