/*
 * Checks that starting an Internet Config session reports false, nulls the caller's pointer and
 * accepts null.
 */
#include "net/mail/LInternetConfig.h"

#include <gtest/gtest.h>

TEST(InternetConfig, NoSessionIsBegunAndAnOldOneIsDropped) {
    auto* stale = reinterpret_cast<LInternetConfigInstance*>(0x1);
    EXPECT_FALSE(StartInternetConfigSession(&stale));
    EXPECT_EQ(stale, nullptr);
    EXPECT_FALSE(StartInternetConfigSession(nullptr));
}
