#include "foundation/files/LSiblingRewrite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// What a tool such as 7zz does to the file it is given: a new file beside
// it, renamed over it.
void ToolRewrites(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(WriteFile(path + ".tmp", bytes));
    ASSERT_EQ(rename((path + ".tmp").c_str(), path.c_str()), 0);
}

}  // namespace

TEST(SiblingRewrite, TheFileChangesOnlyAtCommitAndOnlyWhenNobodyElseChangedIt) {
    ScopedTempDir dir;
    const std::string target = dir / "x.7z";
    for (const char* step : {"commit", "changed meanwhile", "abandoned"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(WriteFile(target, "old"));
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        {
            LSiblingRewrite rewrite;
            ASSERT_TRUE(rewrite.Begin(target.c_str()));
            EXPECT_TRUE(rewrite.TargetExisted());
            EXPECT_EQ(rewrite.ToolPath().front(), '/');
            EXPECT_EQ(ReadFile(rewrite.ToolPath()), "old");
            ToolRewrites(rewrite.ToolPath(), "new");
            EXPECT_EQ(ReadFile(target), "old");
            if (std::string(step) == "changed meanwhile") {
                ASSERT_TRUE(WriteFile(dir / "other", "someone else's"));
                ASSERT_EQ(rename((dir / "other").c_str(), target.c_str()), 0);
                EXPECT_EQ(rewrite.Commit(), LStagedCommit::TargetChanged);
                EXPECT_EQ(ReadFile(target), "someone else's");
            } else if (std::string(step) == "commit") {
                EXPECT_EQ(rewrite.Commit(), LStagedCommit::Done);
                EXPECT_EQ(ReadFile(target), "new");
                EXPECT_EQ(ModeOf(target), 0640u);
            }
        }
        if (std::string(step) == "abandoned") {
            EXPECT_EQ(ReadFile(target), "old");
        }
        // Nothing is left beside the file.
        EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"x.7z"});
    }

    // A target named relative to the current folder gives the tool an
    // absolute path (it runs in a folder of its own).
    {
        char current[PATH_MAX];
        ASSERT_NE(getcwd(current, sizeof current), nullptr);
        std::string relative;
        for (const char* c = current; *c; ++c) relative += *c == '/' ? "../" : "";
        relative += target.substr(1);
        LSiblingRewrite rewrite;
        ASSERT_TRUE(rewrite.Begin(relative.c_str()));
        EXPECT_EQ(rewrite.ToolPath().front(), '/');
        EXPECT_EQ(ReadFile(rewrite.ToolPath()), ReadFile(target));
    }

    // A file that does not exist yet; something appearing at its name first wins.
    const std::string fresh = dir / "new.7z";
    for (bool taken : {false, true}) {
        LSiblingRewrite rewrite;
        ASSERT_TRUE(rewrite.Begin(fresh.c_str()));
        EXPECT_FALSE(rewrite.TargetExisted());
        EXPECT_FALSE(PathExists(rewrite.ToolPath()));
        ASSERT_TRUE(WriteFile(rewrite.ToolPath(), "made"));
        if (taken) {
            ASSERT_TRUE(WriteFile(fresh, "first"));
        }
        EXPECT_EQ(rewrite.Commit(), taken ? LStagedCommit::TargetChanged : LStagedCommit::Done);
        EXPECT_EQ(ReadFile(fresh), taken ? "first" : "made");
        unlink(fresh.c_str());
    }
}
