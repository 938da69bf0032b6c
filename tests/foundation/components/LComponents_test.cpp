/*
 * Checks how component names turn into a path, or into a message saying what is absent. The first
 * test looks at the real system, the second points the lookup at a temporary root and fills it
 * step by step. That root is a setting of the process and not of one call, so the second test
 * switches it back when it is done.
 */
#include "foundation/components/LComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/support/TestEnvironment.h"

using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

// The setup packages install every tool and library of the table.
TEST(Components, NamesResolveToTheDebianTools) {
    // Tools resolve to an absolute path, libraries of the system to a bare file name for the
    // dynamic loader to find. Upper case is accepted for some names and not for others: ZLIB and
    // INFOZIP resolve here, while PAR2 is unknown below.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"7za3x64", "/usr/bin/7zz"},
        {"minizip2x64", "libminizip.so.1"},
        {"zlib1x64", "libz.so.1"},
        {"zlib", "libz.so.1"},
        {"ZLIB", "libz.so.1"},
        {"zipcloak3x64", "/usr/bin/zipcloak"},
        {"par2", "/usr/bin/par2"},
        {"infozip", "/usr/bin/unzip"},
        {"INFOZIP", "/usr/bin/unzip"},
        {"dmg2img", "/usr/bin/dmg2img"},
        {"arj", "/usr/bin/arj"},
    };
    for (const auto& c : cases) {
        LShortString path("previous");
        EXPECT_TRUE(ResolveComponentPath(c.name, path)) << c.name;
        EXPECT_STREQ(path, c.path) << c.name;
        LShortString same;
        EXPECT_TRUE(LEnsureComponent(c.name, same, nullptr));
        EXPECT_STREQ(same, c.path);
    }
    // Near misses must fail too: 7za3x6 lacks the last character of 7za3x64 and zli that of zlib,
    // so a matching prefix is not enough.
    for (const char* unknown : {"ffmpeg52", "zipextractingstub", "snappy2x64", "unrar", "7za3x6", "PAR2", "", "zli"}) {
        // The old text shows that a failed lookup empties the path instead of leaving it as it
        // was.
        LShortString path("previous");
        LString message;
        EXPECT_FALSE(LGetComponentPath(unknown, path)) << unknown;
        EXPECT_STREQ(path, "") << unknown;
        EXPECT_FALSE(LEnsureComponent(unknown, path, nullptr, &message));
        EXPECT_EQ(message.view(), "The component \"" + std::string(unknown) + "\" is not available on this system.");
    }
}

// Against a folder standing in for the root: a tool counts only as an
// executable file, and a missing one is named with its package.
TEST(Components, MissingComponentsNameTheirPackage) {
    ScopedTempDir root;
    LSetComponentRootForTesting(root.path().c_str());
    const std::string bin = root / "usr/bin";
    ASSERT_EQ(mkdir((root / "usr").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(bin + "/par2", "#!/bin/sh\n"));                   // not executable
    ASSERT_EQ(mkdir((bin + "/arj").c_str(), 0755), 0);                      // a folder
    ASSERT_TRUE(WriteFile(bin + "/unzip", "#!/bin/sh\n"));
    // The execute bit makes unzip count as installed, so infozip is the one case below that is
    // present and leaves its message empty.
    ASSERT_EQ(chmod((bin + "/unzip").c_str(), 0755), 0);

    const struct {
        const char* name;
        bool present;
        std::string message;
    } cases[] = {
        {"7za3x64", false,
         "The 7-Zip tool (" + bin + "/7zz) is not installed. Install the Debian package 7zip."},
        {"par2", false, "The par2 tool (" + bin + "/par2) is not installed. Install the Debian package par2."},
        {"arj", false, "The arj tool (" + bin + "/arj) is not installed. Install the Debian package arj."},
        {"zipcloak3x64", false,
         "The zipcloak tool (" + bin + "/zipcloak) is not installed. Install the Debian package zip."},
        {"infozip", true, ""},
        {"libunrarx64", false,
         "The rar library (" + root.path() + "/lib/tessary/libunrarx64.so) is missing. Please reinstall Tessary."},
    };
    for (const auto& c : cases) {
        LShortString path;
        LString message;
        EXPECT_EQ(LEnsureComponent(c.name, path, nullptr, &message), c.present) << c.name;
        EXPECT_EQ(message.view(), c.message) << c.name;
    }

    ASSERT_EQ(mkdir((root / "lib").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root / "lib/tessary").c_str(), 0755), 0);
    // Unlike a tool, the library needs no execute bit, and an empty file is enough because only
    // the path is resolved here. Asking for it with the ending .dylib leads to the same .so file.
    ASSERT_TRUE(WriteFile(root / "lib/tessary/libunrarx64.so", ""));
    for (const char* name : {"libunrarx64", "libunrarx64.dylib"}) {
        LShortString path;
        EXPECT_TRUE(ResolveComponentPath(name, path)) << name;
        EXPECT_EQ(std::string(path.c_str()), root / "lib/tessary/libunrarx64.so");
    }
    LSetComponentRootForTesting(nullptr);
}
