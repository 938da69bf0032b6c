/*
 * Checks how archive items are ordered in their linked list, how they are copied and how they are
 * filled from a path on disk. Items are built on the heap, handed to a list or a collector that
 * then owns them, and turned into short texts so that whole lists can be compared. Inserting one
 * item at a time serves as the reference for the collector, which gathers items and links them in
 * one step at Finish.
 */
#include "archive/LArchiveItem.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

namespace {

// Returns a heap item that the caller must hand on to a list or a collector, since nothing here
// deletes it.
LArchiveItem* MakeItem(const char* name, bool isFolder, std::uint64_t tag = 0) {
    auto* item = new LArchiveItem();
    item->name = name;
    item->isFolder = isFolder;
    item->size = tag;  // tells equal names apart
    return item;
}

// The list as "name/tag" texts, folders marked with a trailing '/'.
std::vector<std::string> Describe(const LArchiveItem* head) {
    std::vector<std::string> out;
    for (const LArchiveItem* item = head; item != nullptr; item = item->next) {
        out.push_back(std::string(item->name.c_str()) + (item->isFolder ? "/" : "") + "#" +
                      std::to_string(item->size));
    }
    return out;
}

}  // namespace

TEST(ArchiveItem, SortedInsertionOrder) {
    // Folders come before files, and within each kind names compare without case. "readme" and
    // "README" are therefore equal and keep the order in which they came, as do the folders "z"
    // and "Z".
    const struct {
        std::vector<std::pair<const char*, bool>> inserted;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"b.txt", false}, {"A", true}, {"a.txt", false}, {"c", true}}, {"A/#0", "c/#0", "a.txt#0", "b.txt#0"}},
        {{{"readme", false}, {"README", false}}, {"readme#0", "README#0"}},
        {{{"z", true}, {"Z", true}, {"a", false}, {"y", true}}, {"y/#0", "z/#0", "Z/#0", "a#0"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        LArchiveItem* head = nullptr;
        // The head is passed by reference because an item that sorts first becomes the new head:
        // "A" takes that place from "b.txt" in the first case.
        for (const auto& [name, isFolder] : c.inserted) LInsertArchiveItemSorted(head, MakeItem(name, isFolder));
        EXPECT_EQ(Describe(head), c.expected);
        LArchiveItemList::Clear(head);
        EXPECT_EQ(head, nullptr);
    }
}

// The collector must give exactly the list that inserting one item at a time
// gives: same kinds first, same case-blind name order, equal names in the
// order they came, also when merged into a list that already holds items.
TEST(ArchiveItem, CollectorMatchesSequentialInsertion) {
    // A fixed seed gives the same names and counts on every run, so a failing round can be
    // repeated.
    std::mt19937 random(20240611);
    // Names about as long as the sort's keys hold, and beyond, that differ
    // only in case or only past the key; bytes of UTF-8 characters.
    const char* names[] = {"a", "A", "b", "B.txt", "b.TXT", "readme", "README", "Readme", "z", "_x", "10", "9", "",
                           "photos-of-2024", "photos-of-2024a", "Photos-of-2024A", "photos-of-2024ab",
                           "PHOTOS-OF-2024AB", "photos-of-2024aB.jpg", "photos-of-2024a0", "\xc3\x84rger",
                           "\xc3\xa4rger", "\xc3\xa4rger-und-noch-mehr-\xc3\xa4rger"};
    for (int round = 0; round < 20; ++round) {
        LArchiveItem* inserted = nullptr;
        LArchiveItem* collected = nullptr;
        // The list starts with 0 to 19 items and the collector gets 200 to 399 more. With 23 names
        // to pick from, many duplicates are certain.
        const int existing = static_cast<int>(random() % 20);
        const int count = 200 + static_cast<int>(random() % 200);
        LArchiveItemCollector collector;
        for (int i = 0; i < existing + count; ++i) {
            const char* name = names[random() % std::size(names)];
            const bool isFolder = random() % 3 == 0;
            // Each list owns its items, so every name is built twice. The running number i becomes
            // the size, which makes a wrong order among equal names visible in the described list.
            LInsertArchiveItemSorted(inserted, MakeItem(name, isFolder, i));
            if (i < existing) {
                LInsertArchiveItemSorted(collected, MakeItem(name, isFolder, i));
            } else {
                collector.Add(MakeItem(name, isFolder, i));
            }
        }
        // Finish merges into the items already there. Among equal names the earlier ones must stay
        // in front, because sequential insertion saw them first.
        collector.Finish(collected);
        EXPECT_EQ(Describe(collected), Describe(inserted)) << "round " << round;
        LArchiveItemList::Clear(inserted);
        LArchiveItemList::Clear(collected);
    }
}

TEST(ArchiveItem, CollectorDeletesWhatItWasNotAskedToLink) {
    // No Finish is called on this collector, so its destructor is what has to delete the item at
    // the end of the test.
    LArchiveItemCollector collector;
    collector.Add(MakeItem("left", false));
    LArchiveItem* head = nullptr;
    LArchiveItemCollector empty;
    empty.Finish(head);  // nothing collected: the list stays empty
    EXPECT_EQ(head, nullptr);
}  // the leak checker fails the run if "left" survives

TEST(ArchiveItem, CopyAndAssignment) {
    LArchiveItem source;
    source.name = "n";
    source.folder = "f/g";
    source.time = 42;
    source.packedSize = 7;
    source.size = 9;
    source.reservedWord = 0x1234;
    source.isFolder = true;
    source.storedName = "./f/g/n";
    source.Views().displayName = "shown";
    source.Views().displayFlag = true;
    source.Views().displayPath = "f/g/n";
    source.Views().viewWide[1] = 5;
    source.Views().viewWords[3] = 6;
    source.Views().viewWideMore[0] = 8;
    source.Views().viewMark = true;
    LArchiveItem other;
    // The link points to an item on the stack. A copy that took it over would appear to be part of
    // this list, so both ways of copying must leave next null.
    source.next = &other;

    const LArchiveItem copy(source);
    EXPECT_EQ(copy.next, nullptr);
    // Construction and assignment differ here: the copy constructor resets reservedWord and
    // viewMark, while assignment further down carries both over. Code that swaps one for the other
    // changes these two fields.
    EXPECT_EQ(copy.reservedWord, 0u);
    EXPECT_FALSE(copy.ViewFields().viewMark);
    EXPECT_STREQ(copy.name, "n");
    EXPECT_STREQ(copy.folder, "f/g");
    EXPECT_EQ(copy.time, 42);
    EXPECT_EQ(copy.packedSize, 7u);
    EXPECT_EQ(copy.size, 9u);
    EXPECT_TRUE(copy.isFolder);
    EXPECT_STREQ(copy.storedName, "./f/g/n");  // a copy still names the stored entry
    EXPECT_STREQ(copy.ViewFields().displayName, "shown");
    EXPECT_TRUE(copy.ViewFields().displayFlag);
    EXPECT_STREQ(copy.ViewFields().displayPath, "f/g/n");
    EXPECT_EQ(copy.ViewFields().viewWide[1], 5u);
    EXPECT_EQ(copy.ViewFields().viewWords[3], 6u);
    EXPECT_EQ(copy.ViewFields().viewWideMore[0], 8u);

    LArchiveItem assigned;
    assigned = source;
    EXPECT_EQ(assigned.next, nullptr);
    EXPECT_EQ(assigned.reservedWord, 0x1234u);
    EXPECT_TRUE(assigned.ViewFields().viewMark);
    EXPECT_STREQ(assigned.ViewFields().displayPath, "f/g/n");
    EXPECT_STREQ(assigned.storedName, "./f/g/n");
    // An item without view fields leaves none behind where it is assigned.
    assigned = LArchiveItem();
    // The view fields read as empty text and zeros again, so assignment must drop the old ones and
    // not merely skip a source that has none.
    EXPECT_STREQ(assigned.ViewFields().displayPath, "");
    EXPECT_EQ(assigned.ViewFields().viewWords[3], 0u);
}

TEST(ArchiveItem, BuiltFromDisk) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "file.txt", "12345"));
    // A folder reports zero for both sizes but still has its modification time.
    const LArchiveItem folder(dir.path().c_str());
    EXPECT_TRUE(folder.isFolder);
    EXPECT_EQ(folder.size, 0u);
    EXPECT_EQ(folder.packedSize, 0u);
    EXPECT_GT(folder.time, 0);

    const LArchiveItem file((dir / "file.txt").c_str());
    EXPECT_FALSE(file.isFolder);
    EXPECT_STREQ(file.name, "file.txt");
    EXPECT_STREQ(file.folder, "");
    EXPECT_GT(file.time, 0);

    // A path that does not exist still gives an item: the name comes from the last part of the
    // path, the time stays 0 and it counts as a file.
    const LArchiveItem missing((dir / "missing").c_str());
    EXPECT_FALSE(missing.isFolder);
    EXPECT_EQ(missing.time, 0);
    EXPECT_STREQ(missing.name, "missing");
}

TEST(ArchiveItem, HolderReplacesItsItem) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "one", ""));
    LArchiveItemHolder holder((dir / "one").c_str());
    ASSERT_NE(holder.item, nullptr);
    EXPECT_STREQ(holder.item->name, "one");
    // Set may put another item in place of the first, so the checks read holder.item again instead
    // of keeping the earlier pointer.
    holder.Set(dir.path().c_str());
    EXPECT_TRUE(holder.item->isFolder);
    EXPECT_STREQ(holder.path, dir.path().c_str());
}
