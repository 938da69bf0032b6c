// The typed-text history in the settings store: what saving does to the
// entries and "Count", and that a damaged count never runs away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings/LTextHistory.h"
#include "foundation/settings/Settings.h"

namespace {

using Strings = std::vector<std::string>;

std::string Section(const std::string& name) { return "History/" + name; }

// Fills a section as if the entries had been saved: {"a", "b"} gives Item 1 = a, Item 2 = b and
// Count = 2. Item 0, where a save puts its text, is left unset, and leftover items of a longer
// list are not removed.
void Store(const std::string& section, const Strings& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        SettingsWriteStringCurrentUser(section.c_str(), ("Item " + std::to_string(i + 1)).c_str(), entries[i].c_str());
    SettingsWriteStringCurrentUser(section.c_str(), "Count", std::to_string(entries.size()).c_str());
}

std::string Read(const std::string& section, const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section.c_str(), name, "<none>", value);
    return value;
}

// Goes through the real loader and drops the current text, so the save checks depend on loading
// too.
Strings Entries(const std::string& section) {
    Strings entries;
    std::string current;
    LTextHistoryLoad(section.c_str(), &entries, &current);
    return entries;
}

// A saved text becomes the first entry. If it was in the list, the entries ahead of it move down
// by one and those behind stay: a, t, b becomes t, a, b. A new text moves the whole list down, and
// beyond nine the last entry falls off.
TEST(TextHistory, SavingMovesTheTextToTheFront) {
    const Strings nine = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    struct Case {
        const char* name;
        Strings before;
        const char* text;
        Strings after;
        const char* count;
    } cases[] = {
        {"first", {}, "a", {"a"}, "1"},
        {"new", {"a", "b"}, "c", {"c", "a", "b"}, "3"},
        {"same twice", {"a", "b", "c"}, "a", {"a", "b", "c"}, "3"},
        {"third to first", {"a", "b", "t"}, "t", {"t", "a", "b"}, "3"},
        {"second to first", {"a", "t", "b"}, "t", {"t", "a", "b"}, "3"},
        {"oldest drops at the limit", nine, "new", {"new", "1", "2", "3", "4", "5", "6", "7", "8"}, "9"},
        {"last to first when full", nine, "9", {"9", "1", "2", "3", "4", "5", "6", "7", "8"}, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own section, so items from an earlier row cannot show up.
        const std::string section = Section(std::string("Save/") + c.name);
        Store(section, c.before);
        LTextHistorySave(section.c_str(), c.text);
        EXPECT_EQ(Entries(section), c.after);
        EXPECT_EQ(Read(section, "Count"), c.count);
        EXPECT_EQ(Read(section, "Item 0"), c.text);
    }
}

TEST(TextHistory, AnEmptyTextWritesNothing) {
    const std::string section = Section("Empty");
    LTextHistorySave(section.c_str(), "");
    EXPECT_EQ(Read(section, "Item 0"), "<none>");
    EXPECT_EQ(Read(section, "Count"), "<none>");
    EXPECT_EQ(Read(section, "Item 1"), "<none>");
}

// Counts above nine are cut to nine, even one too large for 32 bits; a negative number and a text
// without digits count as 0.
TEST(TextHistory, ADamagedCountIsHeldToTheHistorysSize) {
    struct Case {
        const char* stored;
        int count;
    } cases[] = {{"2000000000", 9}, {"99999999999999", 9}, {"-5", 0}, {"x", 0}, {"4", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string section = Section(std::string("Count/") + c.stored);
        SettingsWriteStringCurrentUser(section.c_str(), "Count", c.stored);
        EXPECT_EQ(LTextHistoryCount(section.c_str()), c.count);
        // No items were stored, yet the loader returns as many entries as the count says, so a
        // count of 4 gives four.
        EXPECT_EQ(Entries(section).size(), std::size_t(c.count));
    }
    // Saving over a huge count neither loops nor grows the history.
    const std::string section = Section("Count/huge-save");
    SettingsWriteStringCurrentUser(section.c_str(), "Count", "2000000000");
    LTextHistorySave(section.c_str(), "x");
    EXPECT_EQ(Entries(section).front(), "x");
    EXPECT_EQ(Entries(section).size(), 9u);
}

// With two saves, the current text must be the later one, which is also the first entry.
TEST(TextHistory, LoadingGivesTheSavedText) {
    const std::string section = Section("Load");
    LTextHistorySave(section.c_str(), "first");
    LTextHistorySave(section.c_str(), "second");
    Strings entries;
    std::string current;
    LTextHistoryLoad(section.c_str(), &entries, &current);
    EXPECT_EQ(entries, (Strings{"second", "first"}));
    EXPECT_EQ(current, "second");
}

}  // namespace
