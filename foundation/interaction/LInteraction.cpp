/*
 * Routes message boxes and text prompts to one installed answerer, or to a built-in headless one
 * while none is installed. LMessageBoxAsk fills the parameters and goes through LMessageBox, which
 * checks what the answerer gave back before callers see it; LPromptForText passes the prompt's
 * answer on unchanged.
 */
#include "foundation/interaction/LInteraction.h"

#include <atomic>
#include <cstdio>

namespace {

class LHeadlessAnswerer final : public LInteractionAnswerer {
public:
    int AnswerMessageBox(LMessageBoxParams& params) override {
        std::fprintf(stderr, "%s\n%s\n", params.message.c_str(), params.informativeText.c_str());
        return LHeadlessMessageBoxAnswer(params);
    }
    bool AnswerTextPrompt(LTextPromptParams& params) override {
        std::fprintf(stderr, "%s: %s (cancelled: nobody can answer)\n", params.title.c_str(), params.label.c_str());
        return false;
    }
};

LHeadlessAnswerer theHeadlessAnswerer;
std::atomic<LInteractionAnswerer*> theAnswerer{nullptr};

LInteractionAnswerer& Current() {
    LInteractionAnswerer* answerer = theAnswerer.load();
    return answerer ? *answerer : theHeadlessAnswerer;
}

}  // namespace

// Leaves the check box's title and state and the default button as they were, which matters when a
// record is used again.
void LMessageBoxParams::Init(void* owner, const char* text, const char* headline) {
    ownerView = owner;
    alertStyle = kLAlertStyleInformational;
    suppressionShown = false;
    informativeText = text;
    message.Set(headline ? headline : "");
    button1.Set("OK");
    button2.Set("");
    button3.Set("");
}

LInteractionAnswerer* LSetInteractionAnswerer(LInteractionAnswerer* answerer) {
    return theAnswerer.exchange(answerer);
}

int LHeadlessMessageBoxAnswer(LMessageBoxParams& params) {
    if (!params.suppressionShown) params.suppressionState = false;
    if (!params.button3.IsEmpty()) return 3;
    if (!params.button2.IsEmpty()) return 2;
    return 1;
}

int LMessageBox(LMessageBoxParams& params) {
    int answer = Current().AnswerMessageBox(params);
    if (!params.suppressionShown) params.suppressionState = false;
    // An answer outside 1 to 3, such as 0, is replaced by the headless one.
    return answer >= 1 && answer <= 3 ? answer : LHeadlessMessageBoxAnswer(params);
}

bool LMessageBoxAsk(void* owner, const char* text, const char* headline, const char* button1, const char* button2) {
    LMessageBoxParams params;
    params.Init(owner, text, headline);
    params.button1.Set(button1 ? button1 : "");
    params.button2.Set(button2 ? button2 : "");
    // With nobody to answer, two buttons give 2 and so false, but an empty second title gives 1
    // and so true.
    return LMessageBox(params) == 1;
}

bool LPromptForText(LTextPromptParams& params) { return Current().AnswerTextPrompt(params); }
