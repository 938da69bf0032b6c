#include "archive/zip/LZipProperties.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipDosTime.h"
#include "foundation/time/LDateTime.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

TEST(ZipDosTime, MatchesTheCLibrary) {
    const struct {
        int year, month, day, hour, minute, second;
    } cases[] = {
        {2025, 1, 1, 12, 0, 0},   {1980, 1, 1, 0, 0, 0},    {2107, 12, 31, 23, 59, 58},
        {2024, 2, 29, 6, 30, 10}, {2024, 3, 31, 2, 30, 0},  {2024, 10, 27, 2, 30, 0},
        {2023, 2, 31, 1, 1, 2},   {2023, 0, 0, 0, 0, 0},    {2023, 15, 31, 31, 63, 62},
    };
    for (const auto& c : cases) {
        std::uint16_t date = static_cast<std::uint16_t>(((c.year - 1980) << 9) | (c.month << 5) | c.day);
        std::uint16_t time = static_cast<std::uint16_t>((c.hour << 11) | (c.minute << 5) | (c.second / 2));
        std::tm t{};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        t.tm_isdst = -1;
        // Twice: the second answer comes from what the first remembered.
        EXPECT_EQ(DosDateTimeToTime(date, time), std::mktime(&t)) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(DosDateTimeToTime(date, time), std::mktime(&t));
    }
}

TEST(ZipProperties, EntryAndFolderTexts) {
    ScopedTempDir dir;
    const std::string path = dir / "p.zip";
    // 2025-01-01 12:00:00; the method field only labels the stored data.
    ASSERT_TRUE(WriteStoredZip(path, {{"docs/", ""},
                                      {"docs/a.txt", "hello"},
                                      {"docs/sub/", ""},
                                      {"docs/sub/b.txt", "worlds", 0x0800, 14},
                                      {"secret.bin", "xyz", 0x0001, 8},
                                      {"docsmore/c.txt", "not in docs"}}));
    LZipArchive archive;
    ASSERT_TRUE(archive.SetArchivePath(path.c_str()));
    char when[64];
    LDateTime(DosDateTimeToTime(0x5A21, 0x6000)).FormatDateTime(when, sizeof when);
    LString text;
    ASSERT_TRUE(archive.GetItemPropertiesText("DOCS/SUB/B.TXT", text));
    EXPECT_EQ(std::string(text.c_str()),
              std::string("File Name:  b.txt\r\nRelative Path:  docs/sub/\r\n\nCompressed Size:  6 Bytes\r\n"
                          "Uncompressed Size:  6 Bytes\r\nModified Time:  ") +
                  when + "\r\n\nCRC:  0xF4E1A830\r\nMethod:  LZMA\r\nEncrypted:  No\r\nName Encoding:  UTF8");
    ASSERT_TRUE(archive.GetItemPropertiesText("secret.bin", text));
    EXPECT_NE(std::string(text.c_str()).find("Relative Path:  \r\n"), std::string::npos);
    EXPECT_NE(std::string(text.c_str()).find("Method:  Deflate\r\nEncrypted:  Yes\r\nName Encoding:  IBM437"),
              std::string::npos);

    const std::string rule = "- - - - - - - - - - - - - - - - - - - - - - - - - - -";
    // Counted in prefix mode; the encoding is that of the last entry counted
    // in list order (the archive's first, "docs/").
    ASSERT_TRUE(archive.GetItemPropertiesText("docs/", text));
    EXPECT_EQ(std::string(text.c_str()), "Folder:  docs\r\n" + rule + "\r\nSub Files:  2\r\nSub Folders:  1\r\n" + rule +
                                             "\r\nCompressed Size:  11\r\nUncompressed Size:  11\r\n" + rule +
                                             "\r\nName Encoding:  IBM437");
    // A name no entry has: counted as a folder of that name.
    ASSERT_TRUE(archive.GetItemPropertiesText("docsmore", text));
    EXPECT_NE(std::string(text.c_str()).find("Folder:  docsmore\r\n" + rule + "\r\nSub Files:  1\r\nSub Folders:  0"),
              std::string::npos);
    // No archive at all still answers a text.
    LZipArchive none;
    ASSERT_TRUE(none.SetArchivePath((dir / "missing.zip").c_str()));
    EXPECT_TRUE(none.GetItemPropertiesText("x", text));
    EXPECT_NE(std::string(text.c_str()).find("Sub Files:  0"), std::string::npos);
}

// The encoding named is how the name is read: as it is shown and as it is
// written out. Bytes that are no UTF-8 are shown as Mac OS Roman and written
// as stored, whatever the flag claims; UTF-8 bytes are UTF-8 with or without
// the flag.
TEST(ZipProperties, TheNameEncodingIsHowTheNameIsShownAndWritten) {
    ScopedTempDir dir;
    const std::string notUtf8 = "Not UTF-8 (shown as Mac OS Roman, extracted as stored)";
    const struct {
        std::string name;
        std::uint16_t flags;
        std::string encoding;
    } cases[] = {
        {"plain.txt", 0, "IBM437"},
        {"flagged.txt", 0x0800, "UTF8"},
        {"caf\xc3\xa9.txt", 0, "UTF8"},
        {"caf\x82.txt", 0, notUtf8},
        {"claims\x82.txt", 0x0800, notUtf8},
        {"dir\x8f/inner.txt", 0, notUtf8},
    };
    std::vector<StoredEntry> entries;
    for (const auto& c : cases) entries.push_back({c.name, "x", c.flags});
    const std::string path = dir / "names.zip";
    ASSERT_TRUE(WriteStoredZip(path, entries));
    LZipArchive archive;
    ASSERT_TRUE(archive.SetArchivePath(path.c_str()));
    LString text;
    for (const auto& c : cases) {
        ASSERT_TRUE(archive.GetItemPropertiesText(c.name.c_str(), text)) << c.name;
        const std::string shown = text.c_str();
        EXPECT_NE(shown.find("File Name:  "), std::string::npos) << c.name;
        EXPECT_TRUE(shown.ends_with("\r\nName Encoding:  " + c.encoding)) << c.name << ": " << shown;
    }
    // A folder's line follows the last name counted in it.
    ASSERT_TRUE(archive.GetItemPropertiesText("dir\x8f/", text));
    EXPECT_TRUE(std::string(text.c_str()).ends_with("Name Encoding:  " + notUtf8)) << text.c_str();
}

TEST(ZipProperties, MethodNames) {
    const struct {
        std::uint16_t method;
        const char* name;
    } cases[] = {{0, "Store (No compression)"}, {1, "Shrunk"}, {3, "Reduce"}, {8, "Deflate"}, {9, "Deflate64"},
                 {12, "BZIP2"}, {14, "LZMA"}, {19, "IBM LZ77"}, {98, "PPMd"}, {11, "Unknown"}, {99, "Unknown"}};
    for (const auto& c : cases) EXPECT_STREQ(LZipMethodName(c.method), c.name) << c.method;
}
