/*
 * Checks how an archive path is split into path and folder, and how an unzip into a folder that
 * already holds files behaves. The archives are built on the spot by a Python script, so they can
 * hold entries that ordinary zip tools would not write. Both unzips go into the same destination,
 * so the final directory scan covers what either run left there.
 */
#include "foundation/files/LZipToolCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFolders.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

TEST(ZipTool, RecordKeepsTheArchiveFolder) {
    const struct {
        const char* path;
        // The folder loses its trailing separator except at the root: "/c.zip" gives "/", a bare
        // name gives an empty folder, and a backslash separates too, so "x\y.zip" gives "x".
        const char* folder;
    } cases[] = {{"/a/b/c.zip", "/a/b"}, {"/c.zip", "/"}, {"c.zip", ""}, {"x\\y.zip", "x"}};
    for (const auto& c : cases) {
        LZipToolCommand record;
        record.Init(c.path);
        EXPECT_STREQ(record.archivePath.c_str(), c.path);
        EXPECT_STREQ(record.archiveFolder.c_str(), c.folder) << c.path;
        EXPECT_EQ(record.level, '7');
    }
}

TEST(ZipTool, UnzipUnpacksWithoutLeavingTheDestination) {
    ScopedTempDir dir;
    ASSERT_EQ(mkdir((dir / "outside").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "dest").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(dir / "dest/old.txt", "old"));
    ASSERT_EQ(RunTool({"python3", "-c",
                       "import sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    for name, data in [('top.txt', 'top'), ('f/', ''), ('f/g/inner.txt', 'inner'),\n"
                       "                       ('old.txt', 'new'), ('../up.txt', 'up')]:\n"
                       "        z.writestr(zipfile.ZipInfo(name), data)\n",
                       dir / "plain.zip"})
                  .exitCode,
              0);
    LZipToolCommand record;
    record.Init((dir / "plain.zip").c_str());
    record.RunUnzip((dir / "dest").c_str());
    EXPECT_EQ(ReadFile(dir / "dest/top.txt"), "top");
    EXPECT_EQ(ReadFile(dir / "dest/f/g/inner.txt"), "inner");
    EXPECT_EQ(ReadFile(dir / "dest/old.txt"), "new");
    // Joined to dest, the entry "../up.txt" would land beside dest in the temporary folder, so
    // that is where a stray file would show.
    EXPECT_FALSE(LFileExists((dir / "up.txt").c_str()));

    // A link placed by the archive is never written through.
    ASSERT_EQ(RunTool({"python3", "-c",
                       "import sys, zipfile, stat\n"
                       "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                       "i = zipfile.ZipInfo('link'); i.create_system = 3; i.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
                       "z.writestr(i, sys.argv[2])\n"
                       "z.writestr('link/evil.txt', 'pwned')\n",
                       dir / "evil.zip", dir / "outside"})
                  .exitCode,
              0);
    LZipToolCommand evil;
    evil.Init((dir / "evil.zip").c_str());
    EXPECT_FALSE(evil.RunUnzip((dir / "dest").c_str()));
    EXPECT_FALSE(LFileExists((dir / "outside/evil.txt").c_str()));
    // No staging folder is left behind.
    LDirectoryIteratorAll it;
    // rfind with position 0 tests the prefix alone: it returns 0 when the name starts with the
    // staging prefix and npos otherwise.
    for (bool more = it.Open((dir / "dest").c_str(), "*"); more; more = it.Next())
        EXPECT_NE(std::string(it.Name()).rfind(".tessary-", 0), 0u) << it.Name();
}
