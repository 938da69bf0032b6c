/*
 * Checks where the runtime folder is placed, that it ends up with mode 0700, and that a link in
 * its place is refused.
 */
#include "foundation/files/LRuntimeFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

TEST(RuntimeFolder, RuntimeDirOrRunInTheCachesFolderMadePrivate) {
    ScopedTempDir dir;
    LShortString path;
    {
        ScopedEnv env("XDG_RUNTIME_DIR", dir.path().c_str());
        MakeFolders(dir / "tessary");
        // The folder already exists with a wider mode, so it has to be tightened to 0700 and not
        // just accepted.
        chmod((dir / "tessary").c_str(), 0755);
        ASSERT_TRUE(LGetRuntimeFolder(path));
        EXPECT_EQ(std::string(path.text), dir / "tessary");
        EXPECT_EQ(ModeOf(dir / "tessary"), 0700u);
    }
    ScopedEnv env;
    // A relative XDG_RUNTIME_DIR counts as unset, so the run folder inside the caches folder is
    // used.
    env.Set("XDG_RUNTIME_DIR", "relative/run").Set("XDG_CACHE_HOME", (dir / "cache").c_str());
    ASSERT_TRUE(LGetRuntimeFolder(path));
    EXPECT_EQ(std::string(path.text), dir / "cache/tessary/run");
    EXPECT_EQ(ModeOf(dir / "cache/tessary"), 0700u);
    EXPECT_EQ(ModeOf(dir / "cache/tessary/run"), 0700u);
}

TEST(RuntimeFolder, ALinkInThePlaceOfTheFolderIsRefused) {
    ScopedTempDir dir;
    MakeFolders(dir / "elsewhere");
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "tessary").c_str()), 0);
    ScopedEnv env("XDG_RUNTIME_DIR", dir.path().c_str());
    // The old text shows that a refusal empties the path, so a caller cannot go on with a leftover
    // value.
    LShortString path("stale");
    EXPECT_FALSE(LGetRuntimeFolder(path));
    EXPECT_STREQ(path.text, "");
}
