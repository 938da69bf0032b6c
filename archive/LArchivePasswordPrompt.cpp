#include "archive/LArchivePasswordPrompt.h"

#include "archive/LArchiveBase.h"
#include "foundation/interaction/LInteraction.h"

bool LPromptForArchivePassword(LArchiveBase& archive, void* ownerView) {
    for (;;) {
        LTextPromptParams prompt;
        prompt.ownerView = ownerView;
        prompt.title.Set("Password Required");
        prompt.label.Set("Password:");
        prompt.secret = true;
        if (!LPromptForText(prompt)) return false;
        if (prompt.text.IsEmpty()) {
            LMessageBoxParams box;
            box.Init(ownerView, "Please enter a password", "Password Invalid");
            LMessageBox(box);
            continue;
        }
        if (archive.CheckPassword(prompt.text.c_str())) {
            archive.password.Set(prompt.text.c_str());
            archive.hasPassword = true;
            return true;
        }
        LMessageBoxParams box;
        box.Init(ownerView, "The password entered is not valid for this archive.", "Incorrect Password");
        LMessageBox(box);
    }
}
