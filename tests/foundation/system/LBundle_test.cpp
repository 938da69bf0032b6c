/*
 * Checks that the bundle, resource and library paths are all worked out from the target of the
 * proc/self/exe link. Each getter fills a caller's buffer, reports success, and takes an optional
 * root folder under which a fake process entry is planted. The last test leaves the root out and
 * so reads the link of the running test program.
 */
#include "foundation/system/LBundle.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/foundation/system/SystemTestSupport.h"
#include "tests/support/TestEnvironment.h"

using tessary::test::AddFakeProcess;
using tessary::test::ScopedTempDir;

// The bundle is the executable's path without its last two parts: /opt/tessary/bin/tessary gives
// /opt/tessary. For /bin/tessary that leaves "/", and the longer paths must then not start with
// two slashes.
TEST(LBundle, PathsFollowTheExecutable) {
    struct Case {
        const char* executable;
        const char* bundle;
        const char* resources;
        const char* libraries;
    } cases[] = {
        {"/opt/tessary/bin/tessary", "/opt/tessary", "/opt/tessary/share/tessary/resources", "/opt/tessary/lib/tessary"},
        {"/home/u/.local/opt/tessary/bin/tessary", "/home/u/.local/opt/tessary",
         "/home/u/.local/opt/tessary/share/tessary/resources", "/home/u/.local/opt/tessary/lib/tessary"},
        {"/bin/tessary", "/", "/share/tessary/resources", "/lib/tessary"},
    };
    for (const auto& c : cases) {
        ScopedTempDir root;
        // The link's target need not exist, as the getters are expected to return its text.
        AddFakeProcess(root.path(), "self", c.executable);
        char out[260] = "old";
        EXPECT_TRUE(LGetExecutablePath(out, sizeof out, root.path().c_str()));
        EXPECT_STREQ(out, c.executable);
        EXPECT_TRUE(LGetBundlePath(out, sizeof out, root.path().c_str()));
        EXPECT_STREQ(out, c.bundle);
        EXPECT_TRUE(LGetResourcesPath(out, sizeof out, root.path().c_str()));
        EXPECT_STREQ(out, c.resources);
        EXPECT_TRUE(LGetPrivateLibrariesPath(out, sizeof out, root.path().c_str()));
        EXPECT_STREQ(out, c.libraries);
    }
}

TEST(LBundle, FailuresLeaveNoCutPath) {
    ScopedTempDir root;
    char out[260] = "old";
    EXPECT_FALSE(LGetExecutablePath(out, sizeof out, root.path().c_str()));  // no /proc/self/exe
    EXPECT_STREQ(out, "");

    // The path has 1 + 250 + 12 = 263 characters, too many for 260 bytes. The bundle part has 251
    // and fits, but adding the 24 of /share/tessary/resources makes 275, which fails again and
    // must empty the buffer.
    const std::string deep = "/" + std::string(250, 'd') + "/bin/tessary";
    AddFakeProcess(root.path(), "self", deep);
    char small[260] = "old";
    EXPECT_FALSE(LGetExecutablePath(small, sizeof small, root.path().c_str()));
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(LGetBundlePath(small, sizeof small, root.path().c_str()));
    EXPECT_FALSE(LGetResourcesPath(small, sizeof small, root.path().c_str()));
    EXPECT_STREQ(small, "");
}

TEST(LBundle, RealProcessTree) {
    char out[4096];
    ASSERT_TRUE(LGetExecutablePath(out, sizeof out));
    EXPECT_EQ(out[0], '/');
    EXPECT_EQ(access(out, X_OK), 0);
}
