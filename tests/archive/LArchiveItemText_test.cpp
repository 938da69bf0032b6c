/*
 * Exercises the text type directly and through the name and folder fields of archive items. A
 * table of lengths checks what is stored, what is cut and what the result of a set says; the later
 * tests check that a text outlives the item it was copied from. Long texts can be shared between
 * items, so copies, self-assignment, setting from the field's own buffer and parallel creation and
 * deletion are each tried with one.
 */
#include "archive/LArchiveItemText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "archive/LArchiveItem.h"

namespace {

const std::string kLong = "a folder name long enough to be kept outside the item";

}  // namespace

TEST(ArchiveItemText, KeepsTextsWholeUpToThePathLimit) {
    const std::string limit(4095, 'x');
    // 4094 bytes plus the two bytes of é make 4096, one past the limit of 4095. A plain cut at
    // 4095 would keep half the character, so the expected text ends at 4094.
    const std::string over = std::string(4094, 'x') + "\xC3\xA9";  // é would end at byte 4096
    const struct {
        std::string source;
        std::string stored;
        bool fits;
    } cases[] = {
        {"", "", true},
        {"a.txt", "a.txt", true},
        {"fourteen bytes", "fourteen bytes", true},
        {"fifteen bytes!!", "fifteen bytes!!", true},
        {kLong, kLong, true},
        {limit, limit, true},
        {limit + "y", limit, false},
        {over, std::string(4094, 'x'), false},
    };
    for (const auto& c : cases) {
        LArchiveItemText text;
        // Set reports whether the whole text was kept. On false the shortened text is still
        // stored, as the next checks show.
        EXPECT_EQ(text.Set(c.source.c_str()), c.fits) << c.source;
        EXPECT_EQ(std::string(text.c_str()), c.stored) << c.source;
        EXPECT_EQ(text.size(), c.stored.size()) << c.source;
        EXPECT_EQ(text.IsEmpty(), c.stored.empty());
        LArchiveItemText fromView;
        EXPECT_EQ(fromView.Set(std::string_view(c.source)), c.fits) << c.source;
        EXPECT_EQ(std::string(fromView.c_str()), c.stored);
    }
    LArchiveItemText text;
    // The view is five bytes long but holds a zero byte at index 2. The text ends there as "ab",
    // and the lost rest counts as a cut.
    EXPECT_FALSE(text.Set(std::string_view("ab\0cd", 5)));
    EXPECT_STREQ(text.c_str(), "ab");
    EXPECT_TRUE(text.Set(static_cast<const char*>(nullptr)));
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_TRUE(text.Format("%s/%d", kLong.c_str(), 7));
    EXPECT_EQ(std::string(text.c_str()), kLong + "/7");
}

TEST(ArchiveItemText, CopiesAndOwnTextsStayIntact) {
    for (const std::string& source : {std::string("short"), kLong}) {
        auto* item = new LArchiveItem();
        item->folder = source.c_str();
        LArchiveItem copy(*item);
        LArchiveItem assigned;
        assigned = *item;
        // Changing and then deleting the source before the checks shows that neither copy depends
        // on it.
        item->folder = "changed";
        delete item;
        EXPECT_EQ(std::string(copy.folder.c_str()), source);
        EXPECT_EQ(std::string(assigned.folder.c_str()), source);
        const LArchiveItem& itself = assigned;
        assigned = itself;
        EXPECT_EQ(std::string(assigned.folder.c_str()), source);
        // Set from the field's own text, and from a part of it.
        assigned.folder.Set(assigned.folder.c_str());
        EXPECT_EQ(std::string(assigned.folder.c_str()), source);
        // The argument points into the buffer being replaced, so its bytes must survive until they
        // are copied: "short" has to become "ort".
        assigned.folder.Set(assigned.folder.c_str() + 2);
        EXPECT_EQ(std::string(assigned.folder.c_str()), source.substr(2));
        assigned.name = copy.folder;
        copy.folder = "";
        EXPECT_EQ(std::string(assigned.name.c_str()), source);
    }
}

TEST(ArchiveItemText, ItemsOfOneFolderOnSeveralThreads) {
    // Longer texts are shared between items and threads: every thread's
    // items keep their own texts while the others make and drop theirs.
    std::vector<std::thread> threads;
    // Each thread writes its own int. A vector<bool> packs its elements into shared bits, and
    // writing those from several threads would be a data race.
    std::vector<int> intact(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &intact] {
            // Threads 0 and 2 use one text, 1 and 3 the other, so equal long texts are made and
            // dropped in parallel.
            const std::string folder = kLong + " " + std::to_string(t % 2);
            std::vector<LArchiveItem*> items;
            for (int n = 0; n < 2000; ++n) {
                auto* item = new LArchiveItem();
                item->folder = folder.c_str();
                items.push_back(new LArchiveItem(*item));
                delete item;
            }
            bool same = true;
            for (LArchiveItem* item : items) {
                same = same && folder == item->folder.c_str();
                delete item;
            }
            intact[t] = same ? 1 : 0;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(intact[t], 1) << t;
}
