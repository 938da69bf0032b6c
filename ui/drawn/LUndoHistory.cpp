/*
 * Keeps steps in an owned, singly linked list and moves through it by counting undone steps from
 * the head. With C, B, A recorded, two undos set the count to 2 and a redo runs B again; recording
 * D then deletes C and leaves D, B, A.
 */
#include "ui/drawn/LUndoHistory.h"

#include <vector>

#include "foundation/text/LUtf.h"

LUndoGroup::LUndoGroup(const char* groupName) : name(groupName ? groupName : "") {}

LUndoGroup::~LUndoGroup() {
    while (LUndoStep* step = steps) {
        // The link must be read before the step is deleted.
        steps = step->next;
        delete step;
    }
}

void LUndoGroup::Undo() {
    for (LUndoStep* step = steps; step; step = step->next) step->Undo();
}

void LUndoGroup::Redo() {
    // The list links only towards older steps, so the pointers are collected to walk it backwards.
    std::vector<LUndoStep*> order;
    for (LUndoStep* step = steps; step; step = step->next) order.push_back(step);
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->Redo();
}

void LUndoGroup::GetName(char* buffer) { Utf8SafeCopy(buffer, name.text, kLShortStringSize); }

void LUndoGroup::Add(LUndoStep* step) {
    step->next = steps;
    steps = step;
}

std::uint64_t LUndoGroup::Count() const {
    std::uint64_t count = 0;
    for (LUndoStep* step = steps; step; step = step->next) ++count;
    return count;
}

LUndoStep* LUndoHistory::At(std::uint64_t index) const {
    LUndoStep* step = steps;
    for (std::uint64_t i = 0; step && i < index; ++i) step = step->next;
    return step;
}

void LUndoHistory::Undo() {
    if (Count() <= undone) return;
    LUndoStep* step = At(undone);
    // Moved first, so code called from the step's Undo already sees the new state.
    ++undone;
    step->Undo();
}

void LUndoHistory::Redo() {
    if (undone == 0) return;
    --undone;
    At(undone)->Redo();
}

void LUndoHistory::DiscardRedo() {
    for (; undone > 0 && steps; --undone) {
        LUndoStep* step = steps;
        steps = step->next;
        delete step;
    }
    undone = 0;
}

void LUndoHistory::Record(LUndoStep* step) {
    DiscardRedo();
    Add(step);
}

LUndoStep* LUndoHistory::Current() const { return undone == 0 ? steps : nullptr; }
