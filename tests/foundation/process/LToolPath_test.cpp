/*
 * Checks how a tool name becomes a path: absolute names pass unchecked, and plain ones give the
 * first executable match in the order of PATH.
 */
#include "foundation/process/LToolPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

TEST(ResolveToolPath, AbsoluteNamesStayAndPlainNamesAreSearchedOnPath) {
    ScopedTempDir first, second;
    ASSERT_TRUE(WriteFile(first / "tool", "not executable"));
    ASSERT_TRUE(WriteFile(second / "tool", "#!/bin/sh\n"));
    chmod((second / "tool").c_str(), 0755);
    ASSERT_TRUE(WriteFile(first / "other", "#!/bin/sh\n"));
    chmod((first / "other").c_str(), 0755);
    // The empty entries at the front must not end the search, and the slash after the second
    // folder must not be doubled in the result.
    ScopedEnv path("PATH", ("::" + first.path() + ":" + second.path() + "/:/usr/bin").c_str());

    struct Case {
        const char* name;
        bool found;
        std::string path;
    } cases[] = {
        {"/usr/bin/zip", true, "/usr/bin/zip"},
        {"/no/such/tool", true, "/no/such/tool"},  // absolute names are not checked
        {"zip", true, "/usr/bin/zip"},
        {"tool", true, second.path() + "/tool"},   // the non-executable one is skipped
        {"other", true, first.path() + "/other"},
        {"no-such-tool-anywhere", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // The old text shows whether a failed search clears the result, as the cases with an empty
        // path expect.
        LShortString result("stale");
        EXPECT_EQ(ResolveToolPath(result, c.name), c.found) << c.name;
        EXPECT_EQ(std::string(result.c_str()), c.path) << c.name;
    }
}
