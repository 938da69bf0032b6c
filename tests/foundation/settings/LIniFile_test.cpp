/*
 * Checks the INI file cache against real files in a temporary folder. Entries set in memory mark a
 * file dirty; a save writes them out, clears the mark and notes the size and time found on disk.
 * Both tests finish with LIniFileDestroyList, which also saves dirty files, while their folder
 * still exists.
 */
#include "foundation/settings/LIniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/file.h>
#include <sys/stat.h>

#include "foundation/files/LHeldFileLock.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

TEST(IniFile, WritesSectionsAndEntriesInOrderWithCrLf) {
    ScopedTempDir dir;
    const std::string path = dir / "app.ini";
    LIniFile* file = LIniFileForPath(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(LIniFileForPath(path.c_str()), file);
    EXPECT_FALSE(file->dirty);

    LIniFileSetValue(file, "Window", "Width", "640");
    LIniFileSetValue(file, "Window", "Height", "480");
    LIniFileSetValue(file, "Recent", "1", "/tmp/a.zip");
    // Setting an entry again replaces its value in place: Width becomes 800 but stays ahead of
    // Height.
    LIniFileSetValue(file, "Window", "Width", "800");
    EXPECT_TRUE(file->dirty);
    ASSERT_TRUE(LIniFileSave(file));
    EXPECT_FALSE(file->dirty);

    const std::string text = "[Window]\r\nWidth=800\r\nHeight=480\r\n\r\n[Recent]\r\n1=/tmp/a.zip\r\n\r\n";
    EXPECT_EQ(ReadFile(path), text);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(file->size, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(file->modifiedTime, st.st_mtime);
    LIniFileDestroyList();
}

TEST(IniFile, ALockedFileStaysDirtyAndIsWrittenLater) {
    ScopedTempDir dir;
    const std::string path = dir / "locked.ini";
    ASSERT_TRUE(WriteFile(path, "old"));
    LIniFile* file = LIniFileForPath(path.c_str());
    LIniFileSetValue(file, "S", "k", "v");
    {
        // The lock lies on a file beside the INI file. The block must end before the list is
        // destroyed, or that last save would be refused too.
        LHeldFileLock other((path + ".lock").c_str(), LOCK_EX, true);
        ASSERT_TRUE(other.Held());
        EXPECT_FALSE(LIniFileSave(file));
        EXPECT_TRUE(file->dirty);
        EXPECT_EQ(ReadFile(path), "old");
    }
    // At exit every dirty file is saved.
    LIniFileDestroyList();
    EXPECT_EQ(ReadFile(path), "[S]\r\nk=v\r\n\r\n");
    EXPECT_NE(LIniFileForPath(path.c_str()), nullptr);
    LIniFileDestroyList();
}

}  // namespace
