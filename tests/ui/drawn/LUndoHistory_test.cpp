#include "ui/drawn/LUndoHistory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/drawn/LTextUndoRecord.h"

namespace {

// Records where the caret was sent.
struct Observer : LTextUndoTarget {
    void OnTextChanged(std::uint64_t position) override { positions.push_back(position); }
    std::vector<std::uint64_t> positions;
};

// A step that writes its name into a shared log when undone or redone.
struct Step : LUndoStep {
    Step(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    void Undo() override { log->push_back("undo " + name); }
    void Redo() override { log->push_back("redo " + name); }
    void GetName(char* buffer) override { std::snprintf(buffer, 260, "%s", name.c_str()); }
    std::string name;
    std::vector<std::string>* log;
};

}  // namespace

TEST(UndoHistory, UndoesNewestFirstAndDropsRedoWhenSomethingNewIsRecorded) {
    std::vector<std::string> log;
    LUndoHistory history;
    history.Undo();  // nothing to undo
    for (const char* name : {"a", "b", "c"}) history.Record(new Step(name, &log));
    history.Redo();  // nothing undone yet
    EXPECT_TRUE(log.empty());

    history.Undo();
    history.Undo();
    history.Redo();
    EXPECT_EQ(log, (std::vector<std::string>{"undo c", "undo b", "redo b"}));
    EXPECT_TRUE(history.CanRedo());

    history.Record(new Step("d", &log));  // c can no longer be redone
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Count(), 3u);
    log.clear();
    history.Redo();
    history.Undo();
    history.Undo();
    history.Undo();
    history.Undo();
    EXPECT_EQ(log, (std::vector<std::string>{"undo d", "undo b", "undo a"}));
}

TEST(UndoHistory, AGroupUndoesNewestFirstAndRedoesOldestFirst) {
    std::vector<std::string> log;
    auto* group = new LUndoGroup("Typing");
    for (const char* name : {"1", "2", "3"}) group->Add(new Step(name, &log));
    LUndoHistory history;
    history.Record(group);
    history.Undo();
    history.Redo();
    EXPECT_EQ(log, (std::vector<std::string>{"undo 3", "undo 2", "undo 1", "redo 1", "redo 2", "redo 3"}));
    char name[kLShortStringSize];
    group->GetName(name);
    EXPECT_STREQ(name, "Typing");
}

// Records keep the position they acted at, so that undoing puts back exactly
// what was there, also when the position lay past the end of the text.
TEST(TextUndoRecord, InsertionsAndRemovalsUndoToTheSameText) {
    struct Case {
        const char* text;
        bool insert;
        std::uint64_t position;
        const char* bytes;  // inserted
        std::uint64_t count; // removed
        const char* after;
        std::uint64_t caretAfter;
        std::uint64_t caretUndone;
    } cases[] = {
        {"hello", true, 5, " world", 0, "hello world", 11, 5},
        {"hello", true, 0, ">", 0, ">hello", 1, 0},
        {"hello", true, 99, "!", 0, "hello!", 6, 5},      // past the end: at the end
        {"hello", false, 1, nullptr, 3, "ho", 1, 4},
        {"hello", false, 3, nullptr, 99, "hel", 3, 5},     // reaching past the end: to the end
        {"hello", false, 99, nullptr, 2, "hello", 5, 5},   // wholly past the end: nothing
    };
    for (const Case& c : cases) {
        LString text(c.text);
        Observer observer;
        LTextUndoRecord* record =
            c.insert ? LTextUndoRecord::Insert(&text, c.position, c.bytes, std::strlen(c.bytes), &observer)
                     : LTextUndoRecord::Remove(&text, c.position, c.count, &observer);
        record->Redo();
        EXPECT_EQ(text.view(), c.after) << c.text << " " << c.position;
        record->Undo();
        EXPECT_EQ(text.view(), c.text) << c.position;
        record->Redo();
        EXPECT_EQ(text.view(), c.after) << c.position;
        ASSERT_EQ(observer.positions.size(), 3u);
        EXPECT_EQ(observer.positions[0], c.caretAfter) << c.position;
        EXPECT_EQ(observer.positions[1], c.caretUndone) << c.position;
        char name[kLShortStringSize];
        record->GetName(name);
        EXPECT_STREQ(name, c.insert ? "Insert text" : "Remove text");
        delete record;
    }
}
