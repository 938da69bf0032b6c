/*
 * Tests copying a byte range between open descriptors and a temporary folder made beside a given
 * file. The copy reads at an explicit source offset but writes at the output's current position,
 * and the folder is removed with its contents when its object goes out of scope.
 */
#include "foundation/files/LFileRange.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "foundation/files/LFolders.h"
#include "foundation/files/LSiblingFolder.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

TEST(FileRange, CopiesTheRangeAtTheOutputPosition) {
    ScopedTempDir dir;
    std::string data;
    for (int i = 0; i < 300000; ++i) data += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(WriteFile(dir / "in", data));
    int in = open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC);
    int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    ASSERT_EQ(write(out, "head", 4), 4);
    // "head" left the output at position 4, so the range fills bytes 4 to 200003.
    EXPECT_TRUE(LCopyFileRange(in, 1000, out, 200000));
    EXPECT_TRUE(LCopyFileRange(in, 0, out, 0));
    // From 299990 just 10 of the 20 bytes exist. Some may be written before the failure, so the
    // comparison below stops at byte 200004.
    EXPECT_FALSE(LCopyFileRange(in, 299990, out, 20));  // the source ends first
    close(in);
    close(out);
    EXPECT_EQ(ReadFile(dir / "out").substr(0, 200004), "head" + data.substr(1000, 200000));
}

TEST(FileRange, SiblingFolderGoesAwayWithWhatIsInIt) {
    ScopedTempDir dir;
    std::string made;
    {
        LSiblingTemporaryFolder folder;
        ASSERT_TRUE(folder.Create((dir / "archive.zip").c_str()));
        made = folder.Path();
        EXPECT_EQ(made.rfind(dir / ".tessary-", 0), 0u);
        ASSERT_TRUE(WriteFile(made + "/left-over", "x"));
        // Removal must delete this link and not follow it, or the surrounding folder would be
        // emptied too.
        ASSERT_EQ(symlink(dir.path().c_str(), (made + "/link").c_str()), 0);
    }
    EXPECT_FALSE(LFileExists(made.c_str()));
    EXPECT_TRUE(LFolderExists(dir.path().c_str()));
    LSiblingTemporaryFolder nowhere;
    EXPECT_FALSE(nowhere.Create((dir / "no/such/a.zip").c_str()));
}
