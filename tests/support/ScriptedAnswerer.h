#pragma once
// A scripted stand-in for the user: installed for its lifetime as the
// interaction answerer, it answers message boxes and text prompts from a queue
// of answers and records every question with its exact texts. A question that
// the script did not foresee fails the test and gets the headless answer.

#include <deque>
#include <string>
#include <vector>

#include "foundation/interaction/LInteraction.h"

namespace tessary::test {

struct AskedMessageBox {
    std::string headline;
    std::string text;
    std::vector<std::string> buttons;  // the titles shown, first to last
    std::string checkBoxTitle;         // empty when no check box was shown
    bool checkBoxInitial = false;
    std::int64_t alertStyle = 0;
};

struct AskedPrompt {
    std::string title;
    std::string label;
    bool secret = false;
};

class ScriptedAnswerer final : public LInteractionAnswerer {
public:
    ScriptedAnswerer();
    ~ScriptedAnswerer() override;
    ScriptedAnswerer(const ScriptedAnswerer&) = delete;
    ScriptedAnswerer& operator=(const ScriptedAnswerer&) = delete;

    // Queues the answer to the next message box: the button (1-3) and the
    // state in which the check box is left.
    void AnswerBox(int button, bool checkBox = false);
    // Queues the answer to the next text prompt: accepted with this text.
    void AnswerPrompt(const std::string& text);
    // Queues a cancelled text prompt.
    void CancelPrompt();

    const std::vector<AskedMessageBox>& boxes() const { return boxes_; }
    const std::vector<AskedPrompt>& prompts() const { return prompts_; }
    // True when every queued answer was used.
    bool ScriptDone() const { return boxAnswers_.empty() && promptAnswers_.empty(); }

    int AnswerMessageBox(LMessageBoxParams& params) override;
    bool AnswerTextPrompt(LTextPromptParams& params) override;

private:
    struct BoxAnswer {
        int button;
        bool checkBox;
    };
    struct PromptAnswer {
        bool accepted;
        std::string text;
    };
    LInteractionAnswerer* previous_;
    std::deque<BoxAnswer> boxAnswers_;
    std::deque<PromptAnswer> promptAnswers_;
    std::vector<AskedMessageBox> boxes_;
    std::vector<AskedPrompt> prompts_;
};

}  // namespace tessary::test
