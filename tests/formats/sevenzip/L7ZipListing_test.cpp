/*
 * Checks how printed 7-Zip output becomes an L7ZipListing, from the plain table with its columns
 * and from the technical listing with its "key = value" records. Both readers fill the same blocks
 * and entries, so ExpectEntries serves both. A third path, L7ZipListingReader, takes the table
 * while it is still growing and has to agree with the reader that sees the whole text. Most inputs
 * are built from a frame cut out of one recorded listing, which is loaded before the first test
 * runs; the last test reads recorded outputs as they are.
 */
#include "formats/sevenzip/L7ZipListing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/time/LDateTime.h"
#include "tests/support/ToolRunner.h"

using tessary::test::ReadTestData;

namespace {

// What the tool printed for a solid 7z archive (recorded by
// scripts/record-tool-outputs.sh); its banner and the head and end of its
// table frame the rows of the cases below.
const std::string kRecordedListing = ReadTestData("formats/sevenzip/data/solid-7z-list.out");

// Searches for the end mark from the start mark onwards, so an earlier match of the end mark does
// no harm. When either mark is missing the result is empty, and the tests built on that piece then
// fail rather than the program.
std::string Slice(const std::string& from, const std::string& to, bool withTo) {
    const std::size_t start = kRecordedListing.find(from);
    const std::size_t end = kRecordedListing.find(to, start);
    if (start == std::string::npos || end == std::string::npos) return std::string();
    return kRecordedListing.substr(start, end - start + (withTo ? to.size() : 0));
}

// These pieces are cut while the program starts, in the order they are defined, so
// kRecordedListing has to stay above them.
const std::string kBanner = Slice("\n7-Zip", "--\n", false);
// The cut stops at the line break before the first row, which is found by its year 2024. That
// leaves the dash line without its break, so one is added for rows to follow directly.
const std::string kTableHead = Slice("   Date", "\n2024", false) + "\n";
const std::string kTableEnd = kRecordedListing.substr(kRecordedListing.rfind("-------------------"));

// Builds the expected value from calendar fields, so a case can state a time just as its row
// prints it.
std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
    LDateTime time;
    time.Set(year, month, day, hour, minute, second);
    return time.value;
}

struct Expected {
    std::string path;
    long long size;    // -1: none shown
    long long packed;  // -1: none shown
    bool folder;
};

// The count is asserted first because the loop indexes both lists. That assertion leaves only this
// helper, so the calling test goes on after a mismatch. Times and attributes are not compared
// here; tests that care check them separately.
void ExpectEntries(const L7ZipListing& listing, const std::vector<Expected>& expected) {
    ASSERT_EQ(listing.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const L7ZipEntry& entry = listing.entries[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.path);
        EXPECT_EQ(entry.path, want.path);
        EXPECT_EQ(entry.hasSize, want.size >= 0);
        // A size that was not shown must read as 0 with its flag off, so a caller that looks only
        // at the number gets no leftover value.
        EXPECT_EQ(entry.size, want.size >= 0 ? static_cast<std::uint64_t>(want.size) : 0u);
        EXPECT_EQ(entry.hasPackedSize, want.packed >= 0);
        EXPECT_EQ(entry.packedSize, want.packed >= 0 ? static_cast<std::uint64_t>(want.packed) : 0u);
        EXPECT_EQ(entry.isFolder, want.folder);
    }
}

}  // namespace

TEST(SevenZipListing, ReadsTableRowsByTheColumnsOfTheDashLine) {
    // The rows are spaced by hand to the dash line, and their blanks are part of the test. The
    // second row overflows its columns: 13 and 14 digits push the name from offset 53 to 56, and
    // the reader has to follow that shift.
    const std::string text = kBanner + "--\nPath = x.7z\nType = 7z\nPhysical Size = 300\nSolid = +\n\n" + kTableHead +
                             "2024-01-02 03:04:05 ....A 999999999999 999999999998  big file.bin\n"
                             "2024-01-02 03:04:05 ....A 1234567890123 12345678901234  huge.bin\n"
                             "2026-12-12 04:59:21 ....A        20000               sub/b c é.txt\n"
                             "2026-12-12 04:59:21 D....            0            0  emptydir\n"
                             "2026-12-12 04:59:21   D..            0            0  blank attributes\n"
                             "                    .....        10240          236  s.tar\n"
                             "                    .....                            t.tar\n"
                             "2026-12-12 04:59:21 ....A        20000               123 starts with digits\n"
                             "2026-12-12 04:59:21 ....A            5            5   leading blank\n" +
                             kTableEnd;
    L7ZipListing listing;
    ASSERT_TRUE(L7ZipReadListing(text, listing));
    EXPECT_TRUE(listing.hasEntrySection);
    // Position decides what a field is. In "123 starts with digits" the packed column is blank and
    // the digits stand at the name column, so they belong to the name and packed is -1. Two blanks
    // separate packed size and name, so a third one is kept as the first character of " leading
    // blank".
    ExpectEntries(listing, {
                               {"big file.bin", 999999999999LL, 999999999998LL, false},
                               {"huge.bin", 1234567890123LL, 12345678901234LL, false},
                               {"sub/b c é.txt", 20000, -1, false},
                               {"emptydir", 0, 0, true},
                               {"blank attributes", 0, 0, true},
                               {"s.tar", 10240, 236, false},
                               {"t.tar", -1, -1, false},
                               {"123 starts with digits", 20000, -1, false},
                               {" leading blank", 5, 5, false},
                           });
    EXPECT_EQ(listing.entries[0].modified, Local(2024, 1, 2, 3, 4, 5));
    EXPECT_EQ(listing.entries[0].attributes, "....A");
    // The attribute column holds "  D.." here; its leading blanks are removed, and the D still
    // marks a folder.
    EXPECT_EQ(listing.entries[4].attributes, "D..");
    // A row with a blank date column is valid and gives time 0.
    EXPECT_EQ(listing.entries[5].modified, 0);
    EXPECT_EQ(listing.Property("Solid"), "+");
}

TEST(SevenZipListing, RefusesRowsItCannotRead) {
    const std::string head = kBanner + "--\nPath = x.7z\nType = 7z\n\n" + kTableHead;
    // Stands before each bad row, so a refusal can only come from the row after it. It also shows
    // that one unreadable row fails the whole listing, not just that row.
    const std::string good = "2026-12-12 04:59:21 ....A            5            5  a.txt\n";
    const std::string rows[] = {
        "2026-12-12 04:59:21 ....A   12\n",                                         // cut short
        "2026-12-12 04:59:21 ....A         12x5            5  a.txt\n",             // not a number
        "2026-12-12 04:59:21 ....A            5            5\n",                    // no name
        "2026-12-12 04:59:21 ....A            5            5 xa.txt\n",             // name not at its column
        "2026-12-12 04:59:21 ....A 99999999999999999999999            5  a.txt\n",  // too large
    };
    L7ZipListing listing;
    for (const std::string& row : rows) EXPECT_FALSE(L7ZipReadListing(head + good + row + kTableEnd, listing)) << row;
    // Output that ends inside the table, with or without a last line break.
    EXPECT_FALSE(L7ZipReadListing(head + good, listing));
    EXPECT_FALSE(L7ZipReadListing(head + good.substr(0, good.size() - 1), listing));
    // No archive block at all: the tool could not open the archive.
    EXPECT_FALSE(L7ZipReadListing(kBanner + "\nErrors: 1\n", listing));
    EXPECT_FALSE(L7ZipReadListing("", listing));
    // The same listing object went through all the failed reads above. Finding exactly one entry
    // shows that a new read starts from an empty listing and does not add to what was there.
    ASSERT_TRUE(L7ZipReadListing(head + good + kTableEnd, listing));
    ASSERT_EQ(listing.entries.size(), 1u);
}

// A "--" line opens an archive block and "----" opens the item inside it that the next block
// describes. Property answers from the inner archive: Type is 7z although the outer block says
// Split.
TEST(SevenZipListing, ReadsNestedBlocksAndKeepsMultiLineValuesWithTheirKey) {
    // A comment can hold lines that look like listing lines: they stay its text.
    const std::string text = kBanner +
                             "--\nPath = v.7z.001\nType = Split\nVolumes = 3\n----\nPath = v.7z\nSize = 300144\n"
                             "--\nPath = v.7z\nOpen WARNING: Cannot open the file as [zip] archive\nType = 7z\n"
                             "Comment = \n{\n----------\nPath = evil.txt\n\n" +
                             kTableHead + "}\nMethod = LZMA2:24k 7zAES\n\n" + kTableHead +
                             "2024-01-02 03:04:05 ....A            6           16  a.txt\n" + kTableEnd;
    L7ZipListing listing;
    ASSERT_TRUE(L7ZipReadListing(text, listing));
    ASSERT_EQ(listing.blocks.size(), 2u);
    EXPECT_EQ(listing.blocks[0].properties.Value("Type"), "Split");
    EXPECT_EQ(listing.blocks[0].innerItem.Value("Path"), "v.7z");
    EXPECT_EQ(listing.blocks[0].innerItem.Value("Size"), "300144");
    EXPECT_EQ(listing.Property("Type"), "7z");
    EXPECT_EQ(listing.Property("Method"), "LZMA2:24k 7zAES");
    // The braces bound the value, so dashes, a Path line, blank lines and even a table head
    // between them open nothing. The value is the text between the brace lines without its last
    // line break, hence the shortened table head. Method, printed after the closing brace, is
    // still read as a property of the block.
    EXPECT_EQ(listing.Property("Comment"),
              "----------\nPath = evil.txt\n\n" + kTableHead.substr(0, kTableHead.size() - 1));
    EXPECT_TRUE(listing.HasNote("Cannot open the file as [zip] archive"));
    EXPECT_TRUE(listing.IsMultiVolume());
    ExpectEntries(listing, {{"a.txt", 6, 16, false}});
}

// Formats print different keys, so nothing may depend on their order or presence. The 7z records
// have no Folder key and show a folder by the D in Attributes, while zip, tar and iso state
// Folder. An empty size means none was shown and becomes -1. A line is split at its first " = ",
// so "Path = k = v.txt" gives the name "k = v.txt".
TEST(SevenZipTechnicalListing, ReadsRecordsByKeyWhateverTheFormat) {
    struct Case {
        const char* format;
        std::string blocks;
        std::string records;
        // Records without a Path take their name from the archive that holds the stream.
        // "dir/t.TBZ2" gives "t.tar", and the deb case uses the inner "data.tar.xz", not "x.deb",
        // and gives "data.tar".
        std::vector<Expected> expected;
    } cases[] = {
        {"7z",
         "--\nPath = x.7z\nType = 7z\nMethod = LZMA2:24k\nSolid = +\n",
         "Path = d\nSize = 0\nPacked Size = 0\nModified = 2026-12-12 06:17:35.4887926\nAttributes = D drwxr-xr-x\nCRC "
         "= "
         "\nEncrypted = -\nMethod = \nBlock = \n\n"
         "Path = d/b c é.txt\nSize = 20000\nPacked Size = \nModified = 2026-12-12 06:17:35.4888311\nAttributes = A "
         "-rw-r--r--\nCRC = 4114D7A2\nEncrypted = +\nMethod = LZMA2:24k 7zAES:19\nBlock = 0\n",
         {{"d", 0, 0, true}, {"d/b c é.txt", 20000, -1, false}}},
        {"zip",
         "--\nPath = x.zip\nType = zip\nPhysical Size = 210\n",
         "Path = k = v.txt\nFolder = -\nSize = 6\nPacked Size = 6\nModified = 2026-12-12 06:17:35\nCreated = "
         "\nAccessed = "
         "\nAttributes =  -rw-r--r--\nEncrypted = -\nComment = c1_Path = evil\nCRC = 363A3020\nMethod = Store\n"
         "Characteristics = UT:MA:1 ux\nHost OS = Unix\nVersion = 10\nVolume Index = 0\nOffset = 0\n\n"
         "Path = dir\nFolder = +\nSize = 0\nPacked Size = 0\nModified = 2026-12-12 06:17:35\nAttributes = D "
         "drwxr-xr-x\n",
         {{"k = v.txt", 6, 6, false}, {"dir", 0, 0, true}}},
        {"tar",
         "--\nPath = t.tar\nType = tar\nPhysical Size = 30720\n",
         "Path = d\nFolder = +\nSize = 0\nPacked Size = 0\nModified = 2026-12-12 06:17:35\nCreated = \nAccessed = "
         "\nMode "
         "= drwxr-xr-x\nUser = root\nGroup = root\nSymbolic Link = \nHard Link = \n\n"
         "Path = d/b.bin\nFolder = -\nSize = 20000\nPacked Size = 20480\nModified = 2026-12-12 06:17:35\nMode = "
         "-rw-r--r--\n",
         {{"d", 0, 0, true}, {"d/b.bin", 20000, 20480, false}}},
        {"gzip",
         "--\nPath = t.tar.gz\nType = gzip\nHeaders Size = 16\n",
         "Path = t.tar\nSize = 30720\nPacked Size = 20375\nModified = 2026-12-12 06:17:36\nHost OS = Unix\nCRC = "
         "85760613\n",
         {{"t.tar", 30720, 20375, false}}},
        {"bzip2 without a name",
         "--\nPath = dir/t.TBZ2\nType = bzip2\n",
         "Size = \nPacked Size = \n",
         {{"t.tar", -1, -1, false}}},
        {"iso",
         "--\nPath = x.iso\nType = Iso\nComment = \n{\nVolumeSpaceSize: 403456\n}\nCreated = 2026-12-12\n",
         "Path = a.txt\nFolder = -\nSize = 6\nPacked Size = 6\nModified = 2026-12-12 06:17:35\nMode = \nSymbolic Link "
         "= "
         "\n\nPath = empty\nFolder = +\nSize = \nPacked Size = \nModified = 2026-12-12 06:17:35\nMode = \n",
         {{"a.txt", 6, 6, false}, {"empty", -1, -1, true}}},
        {"udf",
         "--\nPath = u.iso\nType = Udf\nComment = \n{\nPrimary Volumes:\n  VolumeId: VOL\n}\n",
         "Path = sub/with space é.txt\nFolder = -\nSize = 7\nPacked Size = 2048\nModified = 2026-12-12 "
         "06:17:35.000000\nAccessed = 2026-12-12 06:17:35.000000\nCreated = \nLinks = 1\n",
         {{"sub/with space é.txt", 7, 2048, false}}},
        {"deb",
         "--\nPath = x.deb\nType = Ar\nSubType = deb\n----\nPath = data.tar.xz\nSize = 252\nMode = -rw-r--r--\n"
         "--\nPath = data.tar.xz\nType = xz\nMethod = LZMA2:23 CRC64\n",
         "Size = 10240\nPacked Size = 252\nMethod = LZMA2:23 CRC64\n",
         {{"data.tar", 10240, 252, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        L7ZipListing listing;
        // The blocks end with a line break, so the one added here makes the blank line before the
        // ten dashes that open the records. The break added at the end closes the last record with
        // a blank line.
        ASSERT_TRUE(L7ZipReadTechnicalListing(kBanner + c.blocks + "\n----------\n" + c.records + "\n", listing));
        EXPECT_TRUE(listing.hasEntrySection);
        ExpectEntries(listing, c.expected);
        // Each entry has its record at the same index, which is how the full set of printed keys
        // is found for an entry.
        EXPECT_EQ(listing.records.size(), c.expected.size());
    }
}

TEST(SevenZipTechnicalListing, KeepsTimesAttributesAndTheRecordAsPrinted) {
    const std::string text =
        kBanner +
        "--\nPath = x.7z\nType = 7z\n\n----------\n"
        "Path = a.txt\nSize = 6\nPacked Size = 10\nModified = 2024-01-02 03:04:05.1234567\nAttributes = A -rw-r--r--\n"
        "CRC = 363A3020\nERRORS:\n\nPath = b\nModified = \nAttributes = D drwxr-xr-x\n";
    L7ZipListing listing;
    ASSERT_TRUE(L7ZipReadTechnicalListing(text, listing));
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].modified, Local(2024, 1, 2, 3, 4, 5));
    EXPECT_EQ(listing.entries[0].attributes, "A -rw-r--r--");
    EXPECT_EQ(listing.records[0].Value("CRC"), "363A3020");
    // The six are Path, Size, Packed Size, Modified, Attributes and CRC. The line "ERRORS:" has no
    // " = " and adds no property.
    EXPECT_EQ(listing.records[0].properties.size(), 6u);
    EXPECT_EQ(listing.entries[1].modified, 0);
    EXPECT_TRUE(listing.entries[1].isFolder);
    // Without records the listing holds blocks only; without a block it is none.
    ASSERT_TRUE(L7ZipReadTechnicalListing(kBanner + "--\nPath = e.7z\nType = 7z\n\n", listing));
    EXPECT_FALSE(listing.hasEntrySection);
    EXPECT_FALSE(L7ZipReadTechnicalListing(kBanner + "\n\nErrors: 1\n", listing));
}

// Fractions of a second are cut off, so 13:05:00.437184854 equals 13:05:00. Text that is blank,
// incomplete, not numeric or out of range gives 0, the same value as a row without a date.
TEST(SevenZipListing, TimesAndStreamNames) {
    EXPECT_EQ(L7ZipParseTime("2024-02-29 13:05:00"), Local(2024, 2, 29, 13, 5, 0));
    EXPECT_EQ(L7ZipParseTime("2024-02-29 13:05:00.437184854"), Local(2024, 2, 29, 13, 5, 0));
    for (const char* bad : {"", "                   ", "2024-02-29", "2024-02-29 13:05", "x024-02-29 13:05:00",
                            "9999999999999-1-1 1:1:1"}) {
        EXPECT_EQ(L7ZipParseTime(bad), 0) << bad;
    }
    // The folder is dropped, then the last extension. Short forms such as tgz, TBZ2 and txz become
    // ".tar" whatever their letter case. A name without an extension gets a "~", so the stream
    // never has the same name as its archive.
    struct {
        const char* path;
        const char* name;
    } names[] = {{"t.tar.bz2", "t.tar"}, {"a/data.tar.xz", "data.tar"}, {"t.tgz", "t.tar"},  {"t.TBZ2", "t.tar"},
                 {"t.txz", "t.tar"},     {"foo.weird", "foo"},          {"noext", "noext~"}, {"", "~"}};
    for (const auto& n : names) EXPECT_EQ(L7ZipStreamName(n.path), n.name) << n.path;
}

TEST(SevenZipListing, ReadingWhileTheToolWritesGivesTheSameListing) {
    // The comment holds a complete table head, so a reader that looks only for the dash line would
    // start its rows too early, inside the comment.
    const std::string head = kBanner + "--\nPath = v.7z\nType = 7z\nComment = \n{\n" + kTableHead + "\n}\n\n" + kTableHead;
    const std::string rows = "2024-01-02 03:04:05 ....A            6           16  a.txt\n"
                             "2026-12-12 04:59:21 D....            0            0  sub dir\n";
    const struct {
        std::string text;
        bool readable;
    } cases[] = {
        {head + rows + kTableEnd, true},
        {head + rows, false},                                // ends inside the table
        {head + rows.substr(0, rows.size() - 1), false},     // a row without its line break
        {head + rows + kTableEnd.substr(0, 20), true},       // the closing line without its break
        {head + rows + "2024-01-02 03\n" + kTableEnd, false},  // a row cut short
        {kBanner + "--\nPath = v.7z\nType = 7z\n\n", true},  // no table
        {kBanner + "\nErrors: 1\n", false},                  // no block
    };
    for (const auto& c : cases) {
        L7ZipListing whole;
        EXPECT_EQ(L7ZipReadListing(c.text, whole), c.readable) << c.text;
        // Every way of cutting the text into what arrived so far.
        for (std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
            L7ZipListingReader reader;
            std::vector<L7ZipEntry> entries;
            const auto add = [&](L7ZipEntry& entry) { entries.push_back(entry); };
            // Feed receives all the text that has arrived so far, not just the new piece. The loop
            // stops short of the full length, leaving the complete text to Finish. With a step of
            // 1 the text is cut at every possible place, including the middle of a row or of a
            // dash line.
            for (std::size_t size = step; size < c.text.size(); size += step) reader.Feed(c.text.substr(0, size), add);
            L7ZipListing streamed;
            EXPECT_EQ(reader.Finish(c.text, streamed, add), c.readable) << step << ": " << c.text;
            // For unreadable text only the verdict counts. Entries from good rows may have been
            // handed out before the fault appeared, so a caller must be ready to drop them when
            // Finish answers false.
            if (!c.readable) continue;
            // Entries arrive through the callback, not in the listing that Finish fills. They are
            // put in here so that the shared comparison can be used.
            streamed.entries = entries;
            ExpectEntries(streamed, [&] {
                std::vector<Expected> expected;
                for (const L7ZipEntry& entry : whole.entries) {
                    // Taking the sizes straight over works because both rows of these cases print
                    // a size and a packed size. A row without one would need -1 here.
                    expected.push_back({entry.path, static_cast<long long>(entry.size),
                                        static_cast<long long>(entry.packedSize), entry.isFolder});
                }
                return expected;
            }());
            EXPECT_EQ(streamed.hasEntrySection, whole.hasEntrySection);
            EXPECT_EQ(streamed.Property("Comment"), whole.Property("Comment"));
            EXPECT_EQ(streamed.blocks.size(), whole.blocks.size());
        }
    }
}

TEST(SevenZipListing, WhatTheToolPrintedIsReadAsItMeant) {
    // In this solid archive the 15 packed bytes are printed at a.txt, and the second file shows no
    // packed size, hence the -1.
    const std::vector<Expected> tree = {
        {"tree", 0, 0, true},         {"tree/empty", 0, 0, true},           {"tree/sub", 0, 0, true},
        {"tree/a.txt", 6, 15, false}, {"tree/sub/b c é.txt", 5, -1, false},
    };
    L7ZipListing plain;
    ASSERT_TRUE(L7ZipReadListing(kRecordedListing, plain));
    ExpectEntries(plain, tree);
    EXPECT_EQ(plain.Property("Solid"), "+");
    EXPECT_EQ(plain.Property("Type"), "7z");
    EXPECT_EQ(plain.entries[3].modified, Local(2024, 1, 2, 3, 4, 5));

    L7ZipListing technical;
    ASSERT_TRUE(L7ZipReadTechnicalListing(ReadTestData("formats/sevenzip/data/solid-7z-technical.out"), technical));
    ASSERT_EQ(technical.entries.size(), tree.size());
    // The two listings of the archive give their entries in the same order, so they can be
    // compared by index.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(technical.entries[i].path, tree[i].path);
        EXPECT_EQ(technical.entries[i].size, plain.entries[i].size);
        EXPECT_EQ(technical.entries[i].isFolder, tree[i].folder);
        EXPECT_EQ(technical.entries[i].modified, Local(2024, 1, 2, 3, 4, 5));
    }
    EXPECT_EQ(technical.records[3].Value("Encrypted"), "-");

    ASSERT_TRUE(L7ZipReadTechnicalListing(ReadTestData("formats/sevenzip/data/x-zip-technical.out"), technical));
    EXPECT_EQ(technical.Property("Type"), "zip");
    // The zip lists a.txt before the folders, unlike the 7z tree above: entries keep the order in
    // which the tool printed them. Both files have a packed size of their own here.
    ExpectEntries(technical, {{"tree", 0, 0, true},
                              {"tree/a.txt", 6, 6, false},
                              {"tree/empty", 0, 0, true},
                              {"tree/sub", 0, 0, true},
                              {"tree/sub/b c é.txt", 5, 5, false}});

    ASSERT_TRUE(L7ZipReadTechnicalListing(ReadTestData("formats/sevenzip/data/t-tar-gz-technical.out"), technical));
    EXPECT_EQ(technical.Property("Type"), "gzip");
    // A gzip file holds one stream, so the listing names the tar and not the files inside it.
    ASSERT_EQ(technical.entries.size(), 1u);
    EXPECT_EQ(technical.entries[0].path, "t.tar");
    EXPECT_EQ(technical.entries[0].size, 10240u);

    // What the tool printed when it could not open an archive is no listing.
    for (const char* failed : {"junk-list", "names-no-password-list", "names-wrong-password-list"}) {
        L7ZipListing none;
        EXPECT_FALSE(L7ZipReadListing(ReadTestData(std::string("formats/sevenzip/data/") + failed + ".out"), none))
            << failed;
    }
}
