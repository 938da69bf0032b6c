/*
 * Keeps boxes and prompts in two separate queues, so a script fixes the order within each kind but
 * not between them. Every question is recorded before its queue is looked at, so an unexpected one
 * appears in the records too. The constructor installs the object and holds on to the answerer it
 * displaced for the destructor to put back, so nested objects must end in reverse order.
 */
#include "tests/support/ScriptedAnswerer.h"

#include <gtest/gtest.h>

namespace tessary::test {

ScriptedAnswerer::ScriptedAnswerer() : previous_(LSetInteractionAnswerer(this)) {}

ScriptedAnswerer::~ScriptedAnswerer() { LSetInteractionAnswerer(previous_); }

void ScriptedAnswerer::AnswerBox(int button, bool checkBox) { boxAnswers_.push_back({button, checkBox}); }

void ScriptedAnswerer::AnswerPrompt(const std::string& text) { promptAnswers_.push_back({true, text}); }

void ScriptedAnswerer::CancelPrompt() { promptAnswers_.push_back({false, std::string()}); }

int ScriptedAnswerer::AnswerMessageBox(LMessageBoxParams& params) {
    AskedMessageBox asked;
    asked.headline = params.message.c_str();
    asked.text = params.informativeText.c_str();
    for (const LShortString* title : {&params.button1, &params.button2, &params.button3}) {
        // Empty titles are skipped, so a place in the list is not a button number: "OK", "",
        // "Cancel" gives two entries, and the second is button 3.
        if (!title->IsEmpty()) asked.buttons.emplace_back(title->c_str());
    }
    if (params.suppressionShown) asked.checkBoxTitle = params.suppressionTitle.c_str();
    asked.checkBoxInitial = params.suppressionShown && params.suppressionState;
    asked.alertStyle = params.alertStyle;
    boxes_.push_back(asked);
    if (boxAnswers_.empty()) {
        ADD_FAILURE() << "unexpected message box \"" << asked.headline << "\": " << asked.text;
        return LHeadlessMessageBoxAnswer(params);
    }
    BoxAnswer answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    // Without a check box the state ends false, whatever the script queued.
    params.suppressionState = params.suppressionShown && answer.checkBox;
    return answer.button;
}

bool ScriptedAnswerer::AnswerTextPrompt(LTextPromptParams& params) {
    prompts_.push_back({params.title.c_str(), params.label.c_str(), params.secret});
    if (promptAnswers_.empty()) {
        ADD_FAILURE() << "unexpected text prompt \"" << params.title.c_str() << "\": " << params.label.c_str();
        return false;
    }
    PromptAnswer answer = promptAnswers_.front();
    promptAnswers_.pop_front();
    // A cancelled prompt leaves the text as the caller set it.
    if (answer.accepted) params.text.Set(answer.text.c_str());
    return answer.accepted;
}

}  // namespace tessary::test
