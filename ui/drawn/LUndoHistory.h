#pragma once
// Undo history of the drawn text edit.
//
// LUndoStep is one undoable action. LUndoGroup holds several steps (newest
// first) and undoes them newest first and redoes them oldest first, so that
// byte positions stay valid. LUndoHistory is the group at the top: its steps
// are the undoable actions, the first `undone` of which are currently undone
// and can be redone until a new step is recorded.

#include <cstdint>

#include "foundation/text/LString.h"

class LUndoStep {
public:
    LUndoStep() = default;
    virtual ~LUndoStep() = default;
    LUndoStep(const LUndoStep&) = delete;
    LUndoStep& operator=(const LUndoStep&) = delete;

    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Writes the step's name into a 4,096-byte buffer.
    virtual void GetName(char* buffer) = 0;
    // Drops what could be redone.
    virtual void DiscardRedo() {}

    LUndoStep* next = nullptr;
};

class LUndoGroup : public LUndoStep {
public:
    explicit LUndoGroup(const char* name = "");
    // Deletes every step.
    ~LUndoGroup() override;

    LShortString name;
    LUndoStep* steps = nullptr;  // newest first
    std::uint64_t undone = 0;    // used by the history

    void Undo() override;
    void Redo() override;
    void GetName(char* buffer) override;
    // Puts the step at the head (newest); the group owns it from now on.
    void Add(LUndoStep* step);
    std::uint64_t Count() const;
};

class LUndoHistory : public LUndoGroup {
public:
    // Undoes the newest step that is not undone yet; nothing when none is left.
    void Undo() override;
    // Redoes the step undone last; nothing when none is undone.
    void Redo() override;
    // Deletes the undone steps: they can no longer be redone.
    void DiscardRedo() override;
    // Drops what could be redone and records the step (already performed).
    void Record(LUndoStep* step);
    // The newest step that is not undone (what a new edit may join), or null.
    LUndoStep* Current() const;
    bool CanUndo() const { return Count() > undone; }
    bool CanRedo() const { return undone > 0; }

private:
    LUndoStep* At(std::uint64_t index) const;
};
