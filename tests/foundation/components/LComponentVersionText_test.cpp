// The version text of a component: missing, recorded at download, or from
// the system's packages.
#include "foundation/components/LComponentVersionText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/components/LComponentInstall.h"
#include "foundation/components/LComponents.h"
#include "foundation/settings/SharedSettings.h"
#include "tests/support/TestEnvironment.h"

namespace tessary::test {
namespace {

TEST(ComponentVersionText, MissingRecordedOrFromThePackages) {
    // Only the arj and par2 tools are present.
    ScopedTempDir root;
    MakeFolders(root / "usr/bin");
    ASSERT_EQ(symlink("/usr/bin/arj", (root / "usr/bin/arj").c_str()), 0);
    ASSERT_EQ(symlink("/usr/bin/par2", (root / "usr/bin/par2").c_str()), 0);
    LSetComponentRootForTesting(root.path().c_str());
    ASSERT_TRUE(SharedSettingsSetValue(kComponentVersionsSection, "arj", "3.10"));
    // A version recorded for a component that is gone again says nothing.
    ASSERT_TRUE(SharedSettingsSetValue(kComponentVersionsSection, "dmg2img", "1.60"));
    const struct {
        const char* component;
        const char* version;
    } cases[] = {
        {"arj", "3.10"}, {"par2", "1.0"}, {"dmg2img", "0.0"}, {"7za3x64", "0.0"}, {"nothing", "0.0"}, {"", "0.0"},
    };
    for (const auto& c : cases) {
        LShortString version("previous");
        GetComponentVersionText(c.component, version);
        EXPECT_STREQ(version.c_str(), c.version) << c.component;
    }
    LSetComponentRootForTesting(nullptr);
    LShortString shared;
    if (SharedSettingsPath(shared)) unlink(shared.c_str());
}

}  // namespace
}  // namespace tessary::test
