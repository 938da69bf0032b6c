// Back and Forward through the folders shown: the steps, a new visit after
// going back emptying the forward list, and folders that went away skipped.
#include "app/window/LFolderHistory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(FolderHistory, StepsBackAndForwardAndANewVisitEndsTheForwardList) {
    LFolderHistory history;
    EXPECT_FALSE(history.CanGoBack());
    for (const char* folder : {"a/", "a/b/", "c/"}) history.Visit(folder, true);
    std::string to;
    ASSERT_TRUE(history.Back({}, to));
    EXPECT_EQ(to, "a/b/");
    ASSERT_TRUE(history.Back({}, to));
    EXPECT_EQ(to, "a/");
    EXPECT_TRUE(history.CanGoForward());
    ASSERT_TRUE(history.Forward({}, to));
    EXPECT_EQ(to, "a/b/");
    // A new visit: nothing ahead any more.
    history.Visit("d/", true);
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_FALSE(history.Forward({}, to));
    ASSERT_TRUE(history.Back({}, to));
    EXPECT_EQ(to, "a/b/");
    ASSERT_TRUE(history.Back({}, to));
    EXPECT_EQ(to, "a/");
    ASSERT_TRUE(history.Back({}, to));
    EXPECT_EQ(to, "");
    EXPECT_FALSE(history.Back({}, to));
}

TEST(FolderHistory, FoldersThatWentAwayAreSkippedAndStepsWhileNavigatingAreNotVisits) {
    LFolderHistory history;
    for (const char* folder : {"a/", "gone/", "gone/deeper/", "b/"}) history.Visit(folder, true);
    const std::set<std::string> present = {"", "a/", "b/"};
    auto exists = [&](const std::string& folder) { return present.count(folder) == 1; };
    std::string to;
    ASSERT_TRUE(history.Back(exists, to));
    EXPECT_EQ(to, "a/");
    // The tree selecting the folder of a step records no visit.
    history.navigating = true;
    history.Visit("a/", true);
    history.navigating = false;
    ASSERT_TRUE(history.Forward(exists, to));
    EXPECT_EQ(to, "b/");
    // Nothing left that exists behind the root: the step is refused.
    LFolderHistory lone;
    lone.Visit("gone/", true);
    lone.Visit("b/", true);
    ASSERT_TRUE(lone.Back(exists, to));
    EXPECT_EQ(to, "");
}

TEST(FolderHistory, OneRowTreesOfferNoBackStep) {
    LFolderHistory history;
    history.Visit("a/", false);
    std::string to;
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.Back({}, to));
}

}  // namespace
