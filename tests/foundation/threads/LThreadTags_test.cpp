#include "foundation/threads/LThreadTags.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string TagOfThisThread() {
    char tag[5] = "x";
    return LGetThreadTag(tag) ? std::string(tag) : std::string("(none)");
}

}  // namespace

TEST(ThreadTags, RegisterOnceRenameAndATableOfSixtyFour) {
    LResetThreadTagsForTesting();
    EXPECT_EQ(TagOfThisThread(), "(none)");
    RenameThreadTag("NOPE");  // no entry: nothing
    EXPECT_EQ(TagOfThisThread(), "(none)");
    LogSetThreadTag("MAINLY");  // cut to four characters
    EXPECT_EQ(TagOfThisThread(), "MAIN");
    LogSetThreadTag("ANEW");  // a listed thread keeps its entry
    EXPECT_EQ(TagOfThisThread(), "MAIN");
    RenameThreadTag("zip");
    EXPECT_EQ(TagOfThisThread(), "zip");

    // A null tag gives the thread number as four digits; 63 more threads fill
    // the table, and the next one is not listed.
    std::vector<std::string> tags;
    for (std::size_t i = 1; i <= kLThreadTagCapacity; ++i) {
        std::thread([&tags] {
            LogSetThreadTag(nullptr);
            tags.push_back(TagOfThisThread());
        }).join();
    }
    ASSERT_EQ(tags.size(), kLThreadTagCapacity);
    EXPECT_EQ(tags.front().size(), 4u);
    EXPECT_NE(tags.front().find_first_not_of("0123456789"), 0u);
    EXPECT_EQ(tags.back(), "(none)") << "the table was full";
    LResetThreadTagsForTesting();
}
