// Components shipped with the program go into the user's components folder,
// and that folder's tree gets private modes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/headless/LBundleComponents.h"
#include "foundation/files/LStandardFolders.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// Uses EXPECT because ASSERT macros cannot return from a function with a result; after a failure
// the test goes on with whatever the buffer holds.
std::string ComponentsFolder() {
    LShortString folder;
    EXPECT_TRUE(GetComponentsFolder(folder));
    return folder.text;
}

TEST(BundleComponents, InstallsWhatIsMissingUnderItsComponentName) {
    ScopedTempDir bundle;
    const std::string shared = ComponentsFolder();
    // The ".bin" ending goes too: "helpera.bin" becomes "helpera", then "helper".
    ASSERT_TRUE(WriteFile(bundle / "helpera.bin", "tool"));          // last "a" cut: "helper"
    ASSERT_TRUE(WriteFile(bundle / "arm64", "never"));               // never installed
    ASSERT_TRUE(WriteFile(bundle / "7za3x64.bin", "system's"));      // present at its system place
    MakeFolders(bundle / "codecs/lib");
    ASSERT_TRUE(WriteFile(bundle / "codecs/lib/one.so", "library"));
    MakeFolders(bundle / "emptyfolder");
    // A zip unpacks like a downloaded component and stays in the bundle.
    ScopedTempDir staging;
    // Packed outside the bundle: a plain "packed" folder there could be installed as a folder, and
    // the readme check would pass without any unpacking.
    MakeFolders(staging / "packed");
    ASSERT_TRUE(WriteFile(staging / "packed/readme", "inside"));
    // Run from the staging folder so the entry names begin with "packed/", which gives the
    // installed readme its path.
    ASSERT_EQ(RunTool({"zip", "-qr", bundle / "packed.zip", "packed"}, staging.path()).exitCode, 0);

    LInstallComponentsFromFolder(bundle.path().c_str());

    EXPECT_EQ(ReadFile(shared + "/helper"), "tool");
    EXPECT_FALSE(PathExists(shared + "/arm64"));
    EXPECT_FALSE(PathExists(shared + "/7za3x64"));
    EXPECT_EQ(ReadFile(shared + "/codecs/lib/one.so"), "library");
    EXPECT_FALSE(PathExists(shared + "/emptyfolder"));
    EXPECT_EQ(ReadFile(shared + "/packed/readme"), "inside");
    EXPECT_TRUE(PathExists(bundle / "packed.zip"));
}

TEST(BundleComponents, FolderTreeGetsPrivateModesAndLinksAreNotFollowed) {
    ScopedTempDir root;
    const std::string tree = root / "Components";
    MakeFolders(tree + "/tool/bin");
    ASSERT_TRUE(WriteFile(tree + "/tool/bin/run", "#!/bin/sh\n"));
    ASSERT_TRUE(WriteFile(tree + "/tool/data", "data"));
    ASSERT_TRUE(WriteFile(root / "outside", "someone else's"));
    // chmod sets the starting modes exactly, since modes given at creation are cut by the umask.
    ASSERT_EQ(chmod((tree + "/tool/bin/run").c_str(), 0700), 0);
    ASSERT_EQ(chmod((tree + "/tool/data").c_str(), 0666), 0);
    ASSERT_EQ(chmod((tree + "/tool").c_str(), 0777), 0);
    ASSERT_EQ(chmod((root / "outside").c_str(), 0644), 0);
    // The target has mode 0644 and no execute bit, so following the link would show as a change to
    // 0600, as happens to "data".
    ASSERT_EQ(symlink((root / "outside").c_str(), (tree + "/link").c_str()), 0);

    LSetComponentsTreeModes(tree.c_str());

    EXPECT_EQ(ModeOf(tree), 0700u);
    EXPECT_EQ(ModeOf(tree + "/tool"), 0700u);
    EXPECT_EQ(ModeOf(tree + "/tool/bin"), 0700u);
    // The owner's execute bit separates the two kinds of file: 0700 becomes 0755, while 0666
    // becomes 0600. The 0700 folders above still keep other users from reaching it.
    EXPECT_EQ(ModeOf(tree + "/tool/bin/run"), 0755u);
    EXPECT_EQ(ModeOf(tree + "/tool/data"), 0600u);
    EXPECT_EQ(ModeOf(root / "outside"), 0644u);
}

}  // namespace
