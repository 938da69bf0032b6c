#pragma once
// A scripted stand-in for the user at the file panels: installed for its
// lifetime, it answers each panel from a queue (the chosen paths and the
// type entry, or a cancel) and records every request. A panel the script did
// not foresee fails the test and is cancelled.

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ui/framework/LFilePanels.h"

namespace tessary::test {

class ScriptedPanelRunner final : public LFilePanelRunner {
public:
    ScriptedPanelRunner() : previous_(LSetFilePanelRunner(this)) {}
    ~ScriptedPanelRunner() override { LSetFilePanelRunner(previous_); }
    ScriptedPanelRunner(const ScriptedPanelRunner&) = delete;
    ScriptedPanelRunner& operator=(const ScriptedPanelRunner&) = delete;

    // The next panel is accepted with these paths (and this type entry; 0 keeps the one shown).
    void Choose(std::vector<std::string> paths, std::int32_t group = 0) {
        answers_.push_back(Answer{true, std::move(paths), group});
    }
    void Cancel() { answers_.push_back(Answer{false, {}, 0}); }

    const std::vector<LFilePanelRequest>& requests() const { return requests_; }
    bool ScriptDone() const { return answers_.empty(); }

    bool RunFilePanel(LFilePanelRequest& request) override {
        requests_.push_back(request);
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected panel \"" << request.title << "\"";
            return false;
        }
        const Answer answer = answers_.front();
        answers_.pop_front();
        if (!answer.accept) return false;
        request.chosen = answer.paths;
        if (answer.group > 0) request.selectedGroup = answer.group;
        return true;
    }

private:
    struct Answer {
        bool accept;
        std::vector<std::string> paths;
        std::int32_t group;
    };
    LFilePanelRunner* previous_;
    std::deque<Answer> answers_;
    std::vector<LFilePanelRequest> requests_;
};

}  // namespace tessary::test
