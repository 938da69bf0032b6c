// The folder records the main window builds from an archive's item list.
#include "app/headless/LFolderRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "archive/LArchiveItem.h"

namespace tessary::test {
namespace {

struct Listed {
    const char* folder;
    const char* name;
    bool isFolder;
    std::uint64_t size;
    std::int64_t time;
};

LArchiveItem* MakeList(const std::vector<Listed>& listed) {
    LArchiveItem* head = nullptr;
    LArchiveItem** tail = &head;
    for (const Listed& entry : listed) {
        auto* item = new LArchiveItem();
        item->folder.Set(entry.folder);
        item->name.Set(entry.name);
        item->isFolder = entry.isFolder;
        item->size = entry.size;
        item->packedSize = entry.size / 2;
        item->time = entry.time;
        *tail = item;
        tail = &item->next;
    }
    return head;
}

std::vector<std::string> Names(const QXFolderInfo& record) {
    std::vector<std::string> names;
    for (const QXFolderEntry& entry : record.entries) names.push_back((entry.isFolder ? "d:" : "f:") + entry.name);
    return names;
}

TEST(QXFolderInfo, BuildsOneRecordPerFolderWithoutDuplicates) {
    // As the zip reader lists them: folder entries with an empty name, files
    // in folders that have no entry of their own, a duplicate name, "..".
    LArchiveItem* items = MakeList({
        {"docs", "", true, 0, 0},
        {"docs", "a.txt", false, 100, 5},
        {"docs/deep/er", "b.txt", false, 200, 6},
        {"", "top.txt", false, 50, 7},
        {"", "top.txt", false, 50, 8},
        {"", "..", false, 1, 9},
        {"", "pics", true, 0, 10},
        {"docs\\win", "c.txt", false, 10, 11},
    });
    QXFolderRecords records;
    QXFolderTotals totals;
    ASSERT_EQ(QXBuildFolderRecords(nullptr, items, records, totals), LTaskResult::Done);
    LArchiveItemList::Clear(items);

    ASSERT_EQ(records.size(), 6u);  // root, docs, deep, er, pics, win
    EXPECT_EQ(Names(records[0]), (std::vector<std::string>{"d:docs", "f:top.txt", "d:pics"}));
    EXPECT_EQ(totals.files, 4u);
    EXPECT_EQ(totals.folders, 5u);
    EXPECT_EQ(totals.totalSize, 360u);

    const QXFolderEntry* docs = records[0].Find("docs", true);
    ASSERT_NE(docs, nullptr);
    const QXFolderInfo& docsRecord = records[static_cast<std::size_t>(docs->record)];
    EXPECT_EQ(docsRecord.path, "docs");
    EXPECT_EQ(Names(docsRecord), (std::vector<std::string>{"f:a.txt", "d:deep", "d:win"}));
    const QXFolderInfo& er = records[static_cast<std::size_t>(
        records[static_cast<std::size_t>(docsRecord.Find("deep", true)->record)].Find("er", true)->record)];
    EXPECT_EQ(er.path, "docs/deep/er");
    EXPECT_EQ(Names(er), (std::vector<std::string>{"f:b.txt"}));
    // The duplicate keeps the first entry and its time.
    EXPECT_EQ(records[0].Find("top.txt", false)->time, 7);
    // A folder made from a path takes the time of the first item inside.
    EXPECT_EQ(docs->time, 0);
    EXPECT_EQ(records[0].Find("pics", true)->time, 10);

    const QXFolderContents all = QXCountFolderContents(records, docs->record);
    EXPECT_EQ(all.files, 3u);
    EXPECT_EQ(all.folders, 3u);
    EXPECT_EQ(all.size, 310u);
    EXPECT_EQ(all.packedSize, 155u);
}

TEST(QXFolderInfo, GroupsItemsOfAFolderThatTheListingKeepsApart) {
    // Listings put every folder first, then the files by name whatever their
    // folder: a folder's items come far apart, folders are made from paths
    // below folders made from paths, and a folder's own item can come after
    // a path made it.
    LArchiveItem* items = MakeList({
        {"", "b", true, 0, 0},
        {"a/x", "y", true, 0, 1},
        {"a/x", "", true, 0, 2},
        {"", "a", true, 0, 3},
        {"b", "1.txt", false, 1, 4},
        {"a/x", "1.txt", false, 2, 5},
        {"", "1.txt", false, 4, 6},
        {"b", "2.txt", false, 8, 0},
        {"a/x/y", "2.txt", false, 16, 7},
        {"b", "2.txt", false, 32, 8},
        {"a", "3.txt", false, 64, 9},
        {"b", "3.txt", false, 128, 10},
        {"a/x", "3.txt", false, 256, 11},
        {"a/x", "x", false, 512, 12},
    });
    QXFolderRecords records;
    QXFolderTotals totals;
    ASSERT_EQ(QXBuildFolderRecords(nullptr, items, records, totals), LTaskResult::Done);
    LArchiveItemList::Clear(items);

    struct Expected {
        const char* path;
        const char* parent;
        std::vector<std::string> names;
    };
    const Expected expected[] = {
        {"", nullptr, {"d:b", "d:a", "f:1.txt"}},
        {"b", "", {"f:1.txt", "f:2.txt", "f:3.txt"}},
        {"a", "", {"d:x", "f:3.txt"}},
        {"a/x", "a", {"d:y", "f:1.txt", "f:3.txt", "f:x"}},
        {"a/x/y", "a/x", {"f:2.txt"}},
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (const Expected& want : expected) {
        SCOPED_TRACE(want.path);
        const auto record = std::find_if(records.begin(), records.end(),
                                         [&](const QXFolderInfo& info) { return info.path == want.path; });
        ASSERT_NE(record, records.end());
        EXPECT_EQ(Names(*record), want.names);
        if (want.parent != nullptr) {
            EXPECT_EQ(records[static_cast<std::size_t>(record->parent)].path, want.parent);
        }
        // Every entry is found by its name and kind, and no other kind.
        for (const QXFolderEntry& entry : record->entries) {
            EXPECT_EQ(record->Find(entry.name, entry.isFolder), &entry);
            if (entry.isFolder) {
                EXPECT_EQ(records[static_cast<std::size_t>(entry.record)].path, QXFolderOfEntry(records, *record, entry));
                EXPECT_EQ(record->Find(entry.name, false), nullptr);
            }
        }
        EXPECT_EQ(record->Find("missing", false), nullptr);
    }
    EXPECT_EQ(totals.files, 9u);
    EXPECT_EQ(totals.folders, 4u);
    EXPECT_EQ(totals.totalSize, 1023u - 32u);
    // A folder made from a path takes the first item's time; its own later
    // item keeps it. The duplicate without a time takes the next one's.
    EXPECT_EQ(records[0].Find("a", true)->time, 1);
    const QXFolderInfo& b = records[static_cast<std::size_t>(records[0].Find("b", true)->record)];
    EXPECT_EQ(b.Find("2.txt", false)->time, 8);
    EXPECT_EQ(b.Find("2.txt", false)->size, 8u);
    EXPECT_EQ(QXFolderOfEntry(records, b, *b.Find("1.txt", false)), "b");
}

// Each shown item links to the items the listing made for it: a change
// hands the archive those, spelled as stored, and a shown item that stands
// for entries stored under different names says so.
TEST(QXFolderInfo, ShownItemsLinkToTheirStoredEntries) {
    struct Stored {
        const char* folder;
        const char* name;
        bool isFolder;
        const char* storedName;
    };
    // As the zip listing gives them ("/abs.txt" in folder "/") and as the
    // tool and tar listings do (shown names, the stored one kept).
    const std::vector<Stored> stored = {
        {"/", "abs.txt", false, ""},        {"", "abs.txt", false, ""},        {"", "keep.txt", false, ""},
        {"", "keep.txt", false, ""},        {"./docs", "a.txt", false, ""},    {"docs", "b.txt", false, ""},
        {"a//b", "c.txt", false, ""},       {"", "rel.txt", false, "./rel.txt"}, {"dot", "x.txt", false, "./dot/x.txt"},
        {"", "dot", true, "./dot"},         {"/abs", "d.txt", false, ""},
    };
    LArchiveItem* items = nullptr;
    LArchiveItem** tail = &items;
    for (const Stored& entry : stored) {
        auto* item = new LArchiveItem();
        item->folder.Set(entry.folder);
        item->name.Set(entry.name);
        item->isFolder = entry.isFolder;
        item->storedName.Set(entry.storedName);
        *tail = item;
        tail = &item->next;
    }
    QXFolderRecords records;
    QXFolderTotals totals;
    ASSERT_EQ(QXBuildFolderRecords(nullptr, items, records, totals), LTaskResult::Done);
    LArchiveItemList::Clear(items);
    const QXFolderInfo& root = records[0];
    auto file = [&](const QXFolderInfo& holder, const char* name) { return QXLinksOfEntry(records, holder, *holder.Find(name, false)); };
    auto folder = [&](const QXFolderInfo& holder, const char* name) { return holder.Find(name, true)->record; };

    const QXItemLinks abs = file(root, "abs.txt");
    EXPECT_EQ(abs.storedNames, (std::vector<std::string>{"/abs.txt", "abs.txt"}));
    EXPECT_TRUE(abs.Ambiguous());
    EXPECT_EQ(QXDescribeAmbiguity("abs.txt", abs.storedNames),
              "\"abs.txt\" stands for 2 entries of the archive, stored under different names: \"/abs.txt\" and "
              "\"abs.txt\". Nothing was changed, since it cannot be told which of them is meant.");
    const QXItemLinks keep = file(root, "keep.txt");
    EXPECT_FALSE(keep.Ambiguous());
    EXPECT_EQ(keep.link, (QXEntryLink{"", "keep.txt", ""}));
    const QXItemLinks rel = file(root, "rel.txt");
    EXPECT_EQ(rel.link, (QXEntryLink{"", "rel.txt", "./rel.txt"}));
    EXPECT_EQ(rel.storedNames, (std::vector<std::string>{"./rel.txt"}));

    const QXItemLinks docs = QXLinksOfFolder(records, folder(root, "docs"));
    EXPECT_EQ(docs.storedNames, (std::vector<std::string>{"./docs", "docs"}));
    EXPECT_EQ(docs.link, (QXEntryLink{".", "docs", ""}));
    // Folders split as listings split names: joined again they give the
    // spelling back.
    const std::int32_t a = folder(root, "a");
    EXPECT_EQ(QXLinksOfFolder(records, folder(records[static_cast<std::size_t>(a)], "b")).link,
              (QXEntryLink{"a//", "b", ""}));
    EXPECT_EQ(QXLinksOfFolder(records, folder(root, "abs")).link, (QXEntryLink{"/", "abs", ""}));
    // A folder whose items all spell it "./dot" stands for that one folder.
    const QXItemLinks dot = QXLinksOfFolder(records, folder(root, "dot"));
    EXPECT_FALSE(dot.Ambiguous());
    EXPECT_EQ(dot.storedNames, (std::vector<std::string>{"./dot"}));
    EXPECT_EQ(dot.link, (QXEntryLink{"", "dot", ""}));
    EXPECT_TRUE(QXLinksOfFolder(records, 0).storedNames.empty());
}

// A listing big enough to be filled by several threads: 400 folders of 200
// files, each folder's files far apart in the listing, every fifth spelled
// "./fNNN"; with duplicates, the first of each listed twice (the first time
// without a time).
struct BigListing {
    static constexpr int kFolders = 400, kFiles = 200;
    std::vector<std::string> folders, spelled, names;
    std::vector<Listed> listed;

    explicit BigListing(bool duplicates) {
        for (int f = 0; f < kFolders; ++f) {
            folders.push_back("f" + std::to_string(1000 + f));
            spelled.push_back("./" + folders.back());
        }
        for (int n = 0; n < kFiles; ++n) names.push_back("file-" + std::to_string(1000 + n) + ".txt");
        if (duplicates) {
            for (int f = 0; f < kFolders; ++f) listed.push_back({folders[f].c_str(), names[0].c_str(), false, 1, 0});
        }
        for (int n = 0; n < kFiles; ++n) {
            for (int f = 0; f < kFolders; ++f) {
                const char* folder = n % 5 == 4 ? spelled[f].c_str() : folders[f].c_str();
                listed.push_back({folder, names[n].c_str(), false, static_cast<std::uint64_t>(n + 1), n + 1});
            }
        }
    }

    // The records are those of the listing, duplicates listed once.
    void ExpectRecords(const QXFolderRecords& records, const QXFolderTotals& totals) const {
        ASSERT_EQ(records.size(), static_cast<std::size_t>(kFolders + 1));
        EXPECT_EQ(totals.files, static_cast<std::uint64_t>(kFolders * kFiles));
        EXPECT_EQ(totals.folders, static_cast<std::uint64_t>(kFolders));
        EXPECT_EQ(totals.totalSize, static_cast<std::uint64_t>(kFolders) * (kFiles * (kFiles + 1) / 2));
        for (int f = 0; f < kFolders; ++f) {
            const QXFolderEntry* folder = records[0].Find(folders[f], true);
            ASSERT_NE(folder, nullptr);
            const QXFolderInfo& record = records[static_cast<std::size_t>(folder->record)];
            ASSERT_EQ(record.entries.size(), static_cast<std::size_t>(kFiles)) << folders[f];
            for (int n = 0; n < kFiles; ++n) {
                const QXFolderEntry& entry = record.entries[static_cast<std::size_t>(n)];
                ASSERT_EQ(entry.name, names[n]);
                ASSERT_EQ(record.Find(names[n], false), &entry);
                // A duplicate took the time of the second listing; each file
                // keeps the folder text its item gave.
                ASSERT_EQ(entry.time, n + 1);
                ASSERT_EQ(QXFolderOfEntry(records, record, entry), n % 5 == 4 ? spelled[f] : folders[f]);
            }
            const QXFolderContents contents = QXCountFolderContents(records, folder->record);
            EXPECT_EQ(contents.files, static_cast<std::uint64_t>(kFiles));
            EXPECT_EQ(contents.folders, 0u);
            EXPECT_EQ(contents.size, static_cast<std::uint64_t>(kFiles * (kFiles + 1) / 2));
        }
        const QXFolderContents all = QXCountFolderContents(records, 0);
        EXPECT_EQ(all.files, totals.files);
        EXPECT_EQ(all.folders, totals.folders);
        EXPECT_EQ(all.size, totals.totalSize);
    }
};

TEST(QXFolderInfo, ABigListingIsBuiltAsASmallOneIs) {
    const BigListing big(true);
    LArchiveItem* items = MakeList(big.listed);
    // The count of items a caller may give only sizes the room: counted,
    // exact, far too low or far too high, the records are the same.
    for (const std::size_t expected : {std::size_t{0}, big.listed.size(), std::size_t{1}, big.listed.size() * 8}) {
        SCOPED_TRACE("expected items " + std::to_string(expected));
        QXFolderRecords records;
        QXFolderTotals totals;
        ASSERT_EQ(QXBuildFolderRecords(nullptr, items, records, totals, expected), LTaskResult::Done);
        big.ExpectRecords(records, totals);
    }
    LArchiveItemList::Clear(items);
}

TEST(QXFolderInfo, ABigListingsRecordsBelowTheRootAreFilledOnAfterTheBuild) {
    for (const bool duplicates : {false, true}) {
        SCOPED_TRACE(duplicates ? "a name listed twice in each folder" : "every name listed once");
        const BigListing big(duplicates);
        LArchiveItem* items = MakeList(big.listed);
        QXFolderRecords records;
        QXFolderTotals totals;
        std::unique_ptr<QXFolderRecordsRest> rest;
        ASSERT_EQ(QXBuildFolderRecords(nullptr, items, records, totals, 0, &rest), LTaskResult::Done);
        ASSERT_NE(rest, nullptr);
        // The root is in, and the sums are the listing's: a name listed
        // twice is counted twice until the entries are in.
        ASSERT_EQ(records[0].entries.size(), static_cast<std::size_t>(BigListing::kFolders));
        const std::uint64_t extra = duplicates ? 1 : 0;
        EXPECT_EQ(totals.files, BigListing::kFolders * (BigListing::kFiles + extra));
        // What the window reads meanwhile: every folder's name, path and sums.
        for (const QXFolderEntry& folder : records[0].entries) {
            const QXFolderInfo& record = records[static_cast<std::size_t>(folder.record)];
            ASSERT_EQ(record.name, folder.name);
            ASSERT_EQ(record.path, folder.name);
            ASSERT_EQ(QXCountFolderContents(records, folder.record).files, BigListing::kFiles + extra);
        }
        // The records may be handed on (the window takes them over) while
        // they are filled.
        QXFolderRecords taken = std::move(records);
        EXPECT_EQ(rest->Finish(taken, totals), duplicates);
        rest.reset();
        big.ExpectRecords(taken, totals);
        LArchiveItemList::Clear(items);
    }
    // Dropped before it is finished, the fill stops and the records go safely.
    const BigListing big(false);
    LArchiveItem* items = MakeList(big.listed);
    {
        QXFolderRecords records;
        QXFolderTotals totals;
        std::unique_ptr<QXFolderRecordsRest> rest;
        ASSERT_EQ(QXBuildFolderRecords(nullptr, items, records, totals, 0, &rest), LTaskResult::Done);
        rest.reset();
    }
    // A small listing is built whole.
    std::vector<Listed> few(big.listed.begin(), big.listed.begin() + 1000);
    LArchiveItem* small = MakeList(few);
    QXFolderRecords records;
    QXFolderTotals totals;
    std::unique_ptr<QXFolderRecordsRest> rest;
    ASSERT_EQ(QXBuildFolderRecords(nullptr, small, records, totals, 0, &rest), LTaskResult::Done);
    EXPECT_EQ(rest, nullptr);
    EXPECT_EQ(totals.files, 1000u);
    LArchiveItemList::Clear(small);
    LArchiveItemList::Clear(items);
}

}  // namespace
}  // namespace tessary::test
