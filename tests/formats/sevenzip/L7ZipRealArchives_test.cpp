// The listing code on what the real tool prints for archives made here with
// 7zz, tar, gzip, bzip2, xz and dpkg-deb.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/sevenzip/L7ZipCommandLine.h"
#include "formats/sevenzip/L7ZipListJob.h"
#include "formats/sevenzip/L7ZipListing.h"
#include "formats/sevenzip/L7ZipProperties.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/formats/sevenzip/SevenZipTestSupport.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using tessary::test::kSevenZipPassword;
using tessary::test::kSevenZipTool;
using tessary::test::SevenZipFixtures;

namespace {


// Has to stay in the byte order that std::sort gives strings, because it is compared with the
// result of SortedPaths. The name "-c.txt" looks like a command switch and "with space é.txt" has
// a blank and a non-ASCII letter, which makes them good probes for quoting and parsing.
const std::vector<std::string> kTreePaths = {"tree",
                                             "tree/a.txt",
                                             "tree/b.bin",
                                             "tree/empty",
                                             "tree/sub",
                                             "tree/sub/deeper",
                                             "tree/sub/deeper/-c.txt",
                                             "tree/sub/with space é.txt"};

class SevenZipRealArchives : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests share one folder of archives and
    // should leave it unchanged.
    static void SetUpTestSuite() { SevenZipFixtures::Folder(); }
    static std::string At(const std::string& name) { return SevenZipFixtures::At(name); }

    // Runs a listing command and answers its output (empty when it failed).
    static std::string Listing(int code, const std::string& archive, const std::string& password) {
        // Wait has to come before the verdict and the output are read, since the tool is still
        // writing until then. A start that fails and a bad outcome both give an empty string,
        // which the plain reader refuses, so the test that asked for the listing fails at its own
        // assertion.
        L7ZipCommandLine tool;
        LWaitHandler nobody;
        if (!tool.Run(code, kSevenZipTool, At(archive), {}, password, false)) return std::string();
        tool.Wait(nobody);
        if (tool.Verdict(false).outcome != L7ZipOutcome::Ok) return std::string();
        return tool.GetOutput();
    }
};

// Archives list their entries in different orders, so the paths are sorted before they are
// compared with the one expected tree.
std::vector<std::string> SortedPaths(const L7ZipListing& listing) {
    std::vector<std::string> paths;
    for (const L7ZipEntry& entry : listing.entries) paths.push_back(entry.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The defaulted comparison covers all four fields and lets whole lists be compared at once, order
// included.
struct ListedItem {
    std::string folder, name;
    std::uint64_t size;
    bool isFolder;
    bool operator==(const ListedItem&) const = default;
};

// Copies the values out of the linked list, so the result stays usable after the list is cleared.
std::vector<ListedItem> Items(LArchiveItem* head) {
    std::vector<ListedItem> items;
    for (LArchiveItem* item = head; item; item = item->next) {
        items.push_back({item->folder.c_str(), item->name.c_str(), item->size, item->isFolder});
    }
    return items;
}

}  // namespace

// Lists each archive twice, as a table and as records, and expects the same entries from both
// readers. The compressed tars show one stream and not the tree within, and x.deb has type xz
// because the type comes from the innermost block. Of the encrypted archives only names.7z needs
// its password for this, as its names are encrypted too.
TEST_F(SevenZipRealArchives, PlainListingsAgreeWithTheToolsTechnicalListing) {
    struct Case {
        std::string archive;
        std::string password;
        std::vector<std::string> paths;
        std::string type;
    } cases[] = {
        {"plain.7z", "", kTreePaths, "7z"},     {"solid.7z", "", kTreePaths, "7z"},
        {"data.7z", "", kTreePaths, "7z"},      {"names.7z", kSevenZipPassword, kTreePaths, "7z"},
        {"split.7z.001", "", kTreePaths, "7z"}, {"x.zip", "", kTreePaths, "zip"},
        {"locked.zip", "", kTreePaths, "zip"},  {"t.tar", "", kTreePaths, "tar"},
        {"t.tar.gz", "", {"t.tar"}, "gzip"},    {"t.tar.bz2", "", {"t.tar"}, "bzip2"},
        {"t.tar.xz", "", {"t.tar"}, "xz"},      {"x.deb", "", {"data.tar"}, "xz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        L7ZipListing plain, technical;
        ASSERT_TRUE(L7ZipReadListing(Listing(k7ZipList, c.archive, c.password), plain));
        ASSERT_TRUE(L7ZipReadTechnicalListing(Listing(k7ZipTechnicalList, c.archive, c.password), technical));
        EXPECT_EQ(plain.Property("Type"), c.type);
        EXPECT_EQ(technical.Property("Type"), c.type);
        EXPECT_EQ(SortedPaths(plain), c.paths);
        ASSERT_EQ(plain.entries.size(), technical.entries.size());
        for (std::size_t i = 0; i < plain.entries.size(); ++i) {
            const L7ZipEntry& a = plain.entries[i];
            const L7ZipEntry& b = technical.entries[i];
            SCOPED_TRACE(a.path);
            EXPECT_EQ(a.path, b.path);
            EXPECT_EQ(a.hasSize, b.hasSize);
            EXPECT_EQ(a.size, b.size);
            EXPECT_EQ(a.hasPackedSize, b.hasPackedSize);
            EXPECT_EQ(a.packedSize, b.packedSize);
            EXPECT_EQ(a.isFolder, b.isFolder);
            // The plain table may leave the date of an entry blank. That reads as 0 and says
            // nothing about the time in the technical record, so only dates that were shown are
            // compared.
            if (a.modified != 0) {
                EXPECT_EQ(a.modified, b.modified);
            }
            // Agreement alone would also hold if both readers were wrong in the same way, so one
            // size is checked against a fixed number.
            if (a.path == "tree/b.bin") {
                EXPECT_EQ(a.size, 3000u);
            }
        }
    }
}

// Runs the whole job against the real tool. data.7z and locked.zip list without a password but
// still report hasPassword, since their contents are encrypted. names.7z cannot be opened without
// the right one, so it fails with its flags still false. An archive without entries is Done with
// no items, which sets it apart from a failure.
TEST_F(SevenZipRealArchives, ListingJobFillsTheItemListAndTheArchiveFlags) {
    struct Case {
        std::string archive;
        std::string password;
        LTaskResult code;
        std::size_t items;
        bool hasPassword, oneRun, editable, multiVolume;
    } cases[] = {
        {"plain.7z", "", LTaskResult::Done, 8, false, false, true, false},
        {"solid.7z", "", LTaskResult::Done, 8, false, true, true, false},
        {"data.7z", "", LTaskResult::Done, 8, true, true, true, false},
        {"names.7z", kSevenZipPassword, LTaskResult::Done, 8, true, true, true, false},
        {"names.7z", "", LTaskResult::Failed, 0, false, false, true, false},
        {"names.7z", "not it", LTaskResult::Failed, 0, false, false, true, false},
        {"split.7z.001", "", LTaskResult::Done, 8, false, true, true, true},
        {"x.zip", "", LTaskResult::Done, 8, false, false, true, false},
        {"locked.zip", "", LTaskResult::Done, 8, true, false, true, false},
        {"not-zip.zip", "", LTaskResult::Done, 8, false, true, true, false},  // a 7z archive, changed as one
        {"t.tar", "", LTaskResult::Done, 8, false, true, true, false},
        {"t.tar.gz", "", LTaskResult::Done, 1, false, true, true, false},
        {"t.tar.bz2", "", LTaskResult::Done, 1, false, true, true, false},
        {"x.deb", "", LTaskResult::Done, 1, false, false, true, false},
        {"empty.7z", "", LTaskResult::Done, 0, false, false, true, false},
        {"junk.7z", "", LTaskResult::Failed, 0, false, false, true, false},
        {"missing.7z", "", LTaskResult::Failed, 0, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive + (c.password.empty() ? "" : " with a password"));
        // List head and job are made anew for each case, so no flag or item carries over from the
        // one before.
        LArchiveItem* head = nullptr;
        L7ZipListJob job;
        job.archivePath = At(c.archive);
        job.toolPath = kSevenZipTool;
        job.password = c.password;
        job.items = &head;
        LHeadlessProgress progress;
        EXPECT_EQ(L7ZipListContents(progress, job), c.code);
        EXPECT_EQ(Items(head).size(), c.items);
        EXPECT_EQ(job.hasPassword, c.hasPassword);
        EXPECT_EQ(job.oneRun, c.oneRun);
        EXPECT_EQ(job.editable, c.editable);
        EXPECT_EQ(job.multiVolume, c.multiVolume);
        // An error text and a result other than Done have to come together: a failure without a
        // text, or a text after success, fails here.
        EXPECT_EQ(job.errorText.empty(), c.code == LTaskResult::Done);
        // Whatever the result, the job must have given back its hold on the system's sleep by the
        // time it returns.
        EXPECT_EQ(PreventSleepCount(), 0u);
        if (c.password == "not it") {
            EXPECT_NE(job.errorText.find("The password entered is not valid for this archive."), std::string::npos) << job.errorText;
        }
        if (c.archive == "missing.7z") {
            EXPECT_NE(job.errorText.find("\"missing.7z\" cannot be opened: it is not there."), std::string::npos) << job.errorText;
        }
        LArchiveItemList::Clear(head);
    }
}

TEST_F(SevenZipRealArchives, ItemsCarryTheEntrysFolderNameSizeAndKind) {
    LArchiveItem* head = nullptr;
    L7ZipListJob job;
    job.archivePath = At("plain.7z");
    job.toolPath = kSevenZipTool;
    job.items = &head;
    LHeadlessProgress progress;
    ASSERT_EQ(L7ZipListContents(progress, job), LTaskResult::Done);
    // Folders first, then files, each by name.
    const std::vector<ListedItem> expected = {
        {"tree/sub", "deeper", 0, true},
        {"tree", "empty", 0, true},
        {"tree", "sub", 0, true},
        {"", "tree", 0, true},
        {"tree/sub/deeper", "-c.txt", 6, false},
        {"tree", "a.txt", 6, false},
        {"tree", "b.bin", 3000, false},
        {"tree/sub", "with space é.txt", 5, false},
    };
    EXPECT_EQ(Items(head), expected);
    for (LArchiveItem* item = head; item; item = item->next) EXPECT_NE(item->time, 0) << item->name.c_str();
    LArchiveItemList::Clear(head);
}

// The last argument chooses the form: true gives labelled text for display, false gives the lines
// of the record nearly as the tool printed them.
TEST_F(SevenZipRealArchives, PropertiesTextComesFromTheRecordOfTheItem) {
    const std::string technical7z = Listing(k7ZipTechnicalList, "plain.7z", "");
    LString text;
    ASSERT_TRUE(L7ZipFormatItemProperties(text, technical7z, "tree/sub/with space é.txt", true));
    EXPECT_NE(text.view().find("File Name:  with space é.txt\r\nRelative Path:  tree/sub/\r\n\nUncompressed Size:  5 "
                               "Bytes\r\nModified Time:  "),
              std::string::npos)
        << text.c_str();
    EXPECT_NE(text.view().find("\r\nEncrypted:  -\r\nMethod:  LZMA2"), std::string::npos) << text.c_str();
    // The slash at the end asks for a folder summary, counted over everything below it. The tree
    // has four files of 6, 3000, 6 and 5 bytes, together 3017, and the three folders empty, sub
    // and deeper; "tree" itself is not counted.
    ASSERT_TRUE(L7ZipFormatItemProperties(text, technical7z, "tree/", true));
    EXPECT_EQ(
        std::string(text.c_str()),
        "Folder:  tree\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - -\r\nSub Files:  4\r\nSub Folders:  "
        "3\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - -\r\nFolder Size:  3017 Bytes\r\n");
    // An item no record names leaves the text as it was.
    text = "unchanged";
    ASSERT_TRUE(L7ZipFormatItemProperties(text, technical7z, "tree/none.txt", true));
    EXPECT_STREQ(text.c_str(), "unchanged");

    const std::string technicalZip = Listing(k7ZipTechnicalList, "x.zip", "");
    ASSERT_TRUE(L7ZipFormatItemProperties(text, technicalZip, "tree/a.txt", false));
    // The 29 characters reach exactly to the end of "Size = ". The text starts with the path
    // itself, without its "Path = " key, and the next check shows that the Version line is left
    // out.
    EXPECT_EQ(text.view().substr(0, 29), "tree/a.txt\nFolder = -\nSize = ");
    EXPECT_EQ(text.view().find("Version ="), std::string::npos);
    EXPECT_NE(text.view().find("\nHost OS = "), std::string::npos);
    // In this form an item without a record is a failure, while the labelled form above answers
    // true and leaves the text alone. Output without an archive block fails in the labelled form
    // as well.
    EXPECT_FALSE(L7ZipFormatItemProperties(text, technicalZip, "tree/none.txt", false));
    EXPECT_FALSE(L7ZipFormatItemProperties(text, "Errors: 1\n", "tree/a.txt", true));
}

TEST_F(SevenZipRealArchives, ACancelledListingEndsTheToolAndListsNothing) {
    LArchiveItem* head = nullptr;
    L7ZipListJob job;
    job.archivePath = At("plain.7z");
    job.toolPath = kSevenZipTool;
    job.items = &head;
    LHeadlessProgress progress;
    // The first poll already asks for the cancel, so the job has to stop a tool that it has
    // started. The list head must still be null afterwards, which is why this test has nothing to
    // clear.
    progress.CancelAfterPolls(1);
    EXPECT_EQ(L7ZipListContents(progress, job), LTaskResult::Cancelled);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(progress.StatusHistory(0).back(), "Canceling ...");
    EXPECT_EQ(PreventSleepCount(), 0u);
}
