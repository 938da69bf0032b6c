/*
 * Asks for a password in a modal window and hands the text back through a pointer. Ask points
 * password_ at a local string, DoModal shows the controls made by Build, and OnOK fills that
 * string before the window closes. PromptForArchive passes Ask as a callback to the shared prompt,
 * which checks the text against the archive; the window itself only refuses an empty one.
 */
#include "app/dialogs/LZipPasswordDialog.h"

#include <memory>

#include "archive/LArchivePasswordPrompt.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LHelpTopic.h"

bool LZipPasswordDialog::Ask(LNativeView* ownerView, LShortString& password) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<LZipPasswordDialog> dialog(new LZipPasswordDialog());
    LShortString typed;
    dialog->password_ = &typed;
    LDialogSpec spec;
    spec.Fill("Password Required", kWidth, kHeight, &LZipPasswordDialog::Build, 0);
    // The caller's string is assigned only after OK, so Cancel leaves it unchanged.
    if (!dialog->DoModal(ownerView, spec)) return false;
    password = typed;
    return true;
}

bool LZipPasswordDialog::PromptForArchive(LNativeView* ownerView, LArchiveBase& archive) {
    // Every call of the callback makes a new dialog, so a repeated question starts with an empty
    // field.
    return LPromptForArchivePassword(archive, ownerView,
                                     [ownerView](LShortString& text) { return Ask(ownerView, text); });
}

void LZipPasswordDialog::Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons) {
    if (IsDarkTheme()) {
        LWindowEnableDarkTheme(window);
    } else {
        LViewEnableDarkThemeRecursive(window->view, false);
    }
    LTextStaticCreate(window, kLabelId, kExplanation, LTextStaticFormat{}, x0 + 18, y0 + 14, 444, 38);
    LTextStaticCreate(window, kFieldLabelId, "Password:", LTextStaticFormat{}, x0 + 18, y0 + 66, 214, 21);
    LTextInputFormat secret;
    secret.password = 1;
    LTextInputCreate(window, kPasswordId, secret, x0 + 240, y0 + 64, 222);
    LSeparatorCreate(window, kLSeparatorId, x0 + 18, y0 + 96, 444);
    if (!withButtons) return;
    LButtonCreateHelp(window, x0 + 18, y0 + 112);
    LButtonCreateCancel(window, x0 + 248, y0 + 112, 100);
    LButtonCreateOK(window, x0 + 362, y0 + 112, 100, "OK");
}

void LZipPasswordDialog::OnInitDialog() { SetWindowText("Password Required"); }

bool LZipPasswordDialog::OnOK() {
    char text[kLShortStringSize] = {};
    GetControlText(kPasswordId, text);
    // Only an empty text is refused; spaces count and are passed on untrimmed.
    if (text[0] == 0) {
        LControlShowBubble(this, kPasswordId, "Please enter a password", "Password Invalid");
        return false;
    }
    if (password_ != nullptr) password_->Set(text);
    return true;
}

void LZipPasswordDialog::OnHelp() { LOpenHelpTopic(view, "encryption"); }
