/*
 * Registers four notices and checks that joining gives two parallel texts, names and bodies,
 * newest first. A null or empty part adds neither text nor separator, so the two may hold
 * different numbers of pieces.
 */
#include "foundation/components/LComponentNotices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ComponentNotices, JoinedNewestFirstWithSeparators) {
    const std::string separator = "\r\n\r\n===================\r\n\r\n";
    LComponentNotice* one = LRegisterComponentNotice("one", "first");
    LRegisterComponentNotice(nullptr, "second only");
    LRegisterComponentNotice("two", "");
    LRegisterComponentNotice("three", nullptr);
    EXPECT_STREQ(one->first, "one");

    LString a, b;
    LJoinComponentNotices(a, b);
    EXPECT_EQ(std::string(a.c_str()), "three" + separator + "two" + separator + "one");
    EXPECT_EQ(std::string(b.c_str()), "second only" + separator + "first");
}

}  // namespace
