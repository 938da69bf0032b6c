#pragma once
// The undo history of an edit view: steps that were done, the newest last,
// and steps that were undone and can be redone until a new step is recorded.

#include <memory>
#include <vector>

class LEditUndoStack {
public:
    class Step {
    public:
        virtual ~Step() = default;
        virtual void Undo() = 0;
        virtual void Redo() = 0;
    };

    // Records a step that was just done; what could be redone is dropped.
    void Record(std::unique_ptr<Step> step) {
        redo_.clear();
        undo_.push_back(std::move(step));
    }
    // The newest step that can be undone, or null.
    Step* Newest() const { return undo_.empty() ? nullptr : undo_.back().get(); }
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // False when there is nothing to undo (or redo).
    bool Undo() { return Move(undo_, redo_, &Step::Undo); }
    bool Redo() { return Move(redo_, undo_, &Step::Redo); }
    void Clear() {
        undo_.clear();
        redo_.clear();
    }

private:
    using Steps = std::vector<std::unique_ptr<Step>>;
    static bool Move(Steps& from, Steps& to, void (Step::*action)()) {
        if (from.empty()) return false;
        std::unique_ptr<Step> step = std::move(from.back());
        from.pop_back();
        ((*step).*action)();
        to.push_back(std::move(step));
        return true;
    }

    Steps undo_;
    Steps redo_;
};
