/*
 * Asks for an archive's password, through the caller's asker or else a secret text prompt, until
 * CheckPassword accepts one or the asking is cancelled. An empty or refused answer shows a message
 * and asks again, with no limit on the tries.
 */
#include "archive/LArchivePasswordPrompt.h"

#include "archive/LArchiveBase.h"
#include "foundation/interaction/LInteraction.h"

namespace {

bool AskThroughTextPrompt(void* ownerView, LShortString& text) {
    LTextPromptParams prompt;
    prompt.ownerView = ownerView;
    prompt.title.Set("Password Required");
    prompt.label.Set("Password:");
    prompt.secret = true;
    if (!LPromptForText(prompt)) return false;
    text = prompt.text;
    return true;
}

}  // namespace

bool LPromptForArchivePassword(LArchiveBase& archive, void* ownerView, const LArchivePasswordAsker& asker) {
    for (;;) {
        LShortString text;
        const bool answered = asker ? asker(text) : AskThroughTextPrompt(ownerView, text);
        if (!answered) return false;
        // An empty answer never reaches CheckPassword.
        if (text.IsEmpty()) {
            LMessageBoxParams box;
            box.Init(ownerView, "Please enter a password", "Password Invalid");
            LMessageBox(box);
            continue;
        }
        if (archive.CheckPassword(text.c_str())) {
            // Both fields are set only here, after acceptance, so cancelling leaves them as this
            // loop found them.
            archive.password.Set(text.c_str());
            archive.hasPassword = true;
            return true;
        }
        LMessageBoxParams box;
        box.Init(ownerView, "The password entered is not valid for this archive.", "Incorrect Password");
        LMessageBox(box);
    }
}
