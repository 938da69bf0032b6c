/*
 * Feeds hand-written tool output to the part of the 7-Zip listing job that turns text into archive
 * items, so no tool has to run. A test joins a banner, an archive block, a table and a closing
 * line into one string. Parse hands it to L7ZipParseListing and returns the verdict, the job with
 * its flags and texts, and the item names in list order. The hidden-files case also writes a user
 * setting that outlives the single parse, so it puts it back afterwards.
 */
#include "formats/sevenzip/L7ZipListJob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/threads/LHeadlessProgress.h"

namespace {

const std::string kHead = "\n7-Zip (z) 26.02 (x64) : Copyright\n\nListing archive: x\n\n";
// The dash line sets where the columns start, and Row pads its fields to match: with one-digit
// sizes the name begins at offset 53, under the last run of dashes. A change to one needs the same
// change in the other.
const std::string kTable =
    "   Date      Time    Attr         Size   Compressed  Name\n"
    "------------------- ----- ------------ ------------  ------------------------\n";
const std::string kEnd =
    "------------------- ----- ------------ ------------  ------------------------\n"
    "                                    0            0  0 files\n";

std::string Row(const std::string& name, bool folder = false) {
    return std::string("2024-01-02 03:04:05 ") + (folder ? "D...." : "....A") + "            1            1  " + name +
           "\n";
}

std::vector<std::string> FullNames(LArchiveItem* head) {
    std::vector<std::string> names;
    for (LArchiveItem* item = head; item; item = item->next) {
        names.push_back(item->folder.IsEmpty() ? item->name.c_str()
                                               : std::string(item->folder.c_str()) + "/" + item->name.c_str());
    }
    return names;
}

struct Parsed {
    bool answer;
    L7ZipListJob job;
    std::vector<std::string> names;
};

// Points the job at a local list head for the call. The names are copied out before Clear empties
// the list, and the pointer is reset because the returned job would otherwise refer to a variable
// that no longer exists.
Parsed Parse(const std::string& output, std::size_t maxEntries = k7ZipMaxListedEntries) {
    LArchiveItem* head = nullptr;
    Parsed parsed;
    parsed.job.items = &head;
    parsed.job.maxEntries = maxEntries;
    LHeadlessProgress progress;
    parsed.answer = L7ZipParseListing(&progress, parsed.job, output);
    parsed.names = FullNames(head);
    LArchiveItemList::Clear(head);
    parsed.job.items = nullptr;
    return parsed;
}

}  // namespace

// The Method text reveals encryption whatever its letter case, as 7ZaeS shows. oneRun comes from
// "Solid = +" or from types such as gzip and TAR. The block with neither Type nor Multivolume is
// refused, and then no item reaches the list.
TEST(SevenZipListJob, SetsTheArchiveFlagsFromTheArchiveBlock) {
    struct Case {
        std::string block;
        bool answer, hasPassword, oneRun;
        std::string type;
    } cases[] = {
        {"Path = x.7z\nType = 7z\nMethod = LZMA2:24k 7ZaeS\nSolid = -\n", true, true, false, "7z"},
        {"Path = x.7z\nType = 7z\nMethod = LZMA2:24k\nSolid = +\n", true, false, true, "7z"},
        {"Path = x.tgz\nType = gzip\n", true, false, true, "gzip"},
        {"Path = x.tar\nType = TAR\n", true, false, true, "TAR"},
        {"Path = x.bz2\nType = bzip2\n", true, false, true, "bzip2"},
        {"Path = x.cab\nType = Cab\n", true, false, false, "Cab"},
        {"Path = x.001\nMultivolume = +\n", true, false, false, ""},
        {"Path = x.what\n", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Parsed parsed = Parse(kHead + "--\n" + c.block + "\n" + kTable + Row("a.txt") + kEnd);
        EXPECT_EQ(parsed.answer, c.answer);
        EXPECT_EQ(parsed.job.hasPassword, c.hasPassword);
        EXPECT_EQ(parsed.job.oneRun, c.oneRun);
        EXPECT_EQ(parsed.job.type, c.type);
        EXPECT_EQ(parsed.names.size(), c.answer ? 1u : 0u);
    }
}

TEST(SevenZipListJob, FailsOnToolErrorsAndToleratesEmptyArchives) {
    // What the tool prints for a header-encrypted archive and a wrong password.
    EXPECT_FALSE(Parse(kHead + "\nErrors: 1\n").answer);
    // A complete table is not enough: the error count printed after it still makes the answer
    // false.
    EXPECT_FALSE(
        Parse(kHead + "--\nPath = x.7z\nType = 7z\n\n" + kTable + Row("a.txt") + kEnd + "\nErrors: 1\n").answer);
    const std::string empty =
        kHead + "--\nPath = e.7z\nType = 7z\nPhysical Size = 32\nSolid = -\nBlocks = 0\n\n" + kTable + kEnd;
    EXPECT_TRUE(L7ZipIsEmptyListing(empty));
    EXPECT_TRUE(L7ZipIsEmptyListing(kHead + "--\nPath = e.7z\nType = 7z\nPhysical Size = 0\n\n"));
    EXPECT_FALSE(L7ZipIsEmptyListing(kHead + "--\nPath = x.7z\nType = 7z\n\n" + kTable + Row("a.txt") + kEnd));
    Parsed parsed = Parse(empty);
    EXPECT_TRUE(parsed.answer);
    EXPECT_TRUE(parsed.names.empty());
}

TEST(SevenZipListJob, HiddenFoldersLongNamesAndTheEntryLimit) {
    // The last two names take 4,200 and 4,106 bytes, the second counted with its folder. Both are
    // over 4,095, so they are dropped with a note in errorText while the listing itself succeeds.
    const std::string rows = Row("a/../b/up.txt") + Row(".hidden", true) + Row(".hidden/x.txt") + Row("b/ok.txt") +
                             Row(std::string(4200, 'n')) + Row(std::string(4100, 'd') + "/x.txt");
    const std::string output = kHead + "--\nPath = x.7z\nType = 7z\n\n" + kTable + rows + kEnd;
    for (const char* setting : {"", "0", "1"}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "HiddenFiles", setting));
        Parsed parsed = Parse(output);
        ASSERT_TRUE(parsed.answer);
        std::vector<std::string> expected = {".hidden", "b/ok.txt", "a/../b/up.txt", ".hidden/x.txt"};
        // Only "1" hides anything. It drops the entries below a folder whose name starts with a
        // dot, which includes "..", but the .hidden folder itself stays.
        if (setting[0] == '1') expected = {".hidden", "b/ok.txt"};
        EXPECT_EQ(parsed.names, expected);
        EXPECT_EQ(parsed.job.errorText, "Entries whose names are longer than 4,095 bytes are not listed.");
    }
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "HiddenFiles", ""));

    std::string many;
    for (char name : {'0', '1', '2', '3', '4'}) many += Row(std::string{'f', name});
    const std::string listing = kHead + "--\nPath = x.7z\nType = 7z\n\n" + kTable + many + kEnd;
    // Five rows with a limit of five do not count as reaching it; the flag needs a row that no
    // longer fits. With a limit of four the first four rows are kept.
    Parsed exact = Parse(listing, 5);
    EXPECT_EQ(exact.names.size(), 5u);
    EXPECT_FALSE(exact.job.limitReached);
    Parsed over = Parse(listing, 4);
    EXPECT_EQ(over.names, (std::vector<std::string>{"f0", "f1", "f2", "f3"}));
    EXPECT_TRUE(over.job.limitReached);
}
