/*
 * Asks how the parts of a split archive should go out and leaves the answer in two public flags.
 * Run hands Build to the framework as the function that makes the controls, and the window then
 * runs modally. OnInitDialog fills the read-only summary, and OnOK copies the radio buttons into
 * sendTogether and onePerPart. The caller reads those flags after Run has returned true.
 */
#include "net/dialogs/EmailPartsDlg.h"

#include "foundation/interaction/LInteraction.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LHelpTopic.h"

bool EmailPartsDlg::Run(LNativeView* ownerView) {
    LDialogSpec spec;
    spec.Fill("Sending Split Archive", 600, 264, &EmailPartsDlg::Build, 1);
    return DoModal(ownerView, spec);
}

// All positions are offsets from x and y. Content is 564 wide from x + 18, so it ends at 582 and
// leaves 18 free in the 600-wide window; the OK button ends there too (482 + 100).
void EmailPartsDlg::Build(LWindow* window, std::int32_t x, std::int32_t y, bool withButtons) {
    // The window takes the desktop's appearance before its controls are made.
    if (IsDarkTheme()) {
        LWindowEnableDarkTheme(window);
    } else {
        LViewEnableDarkThemeRecursive(window->view, false);
    }
    LEditFlags text;
    text.readOnly = true;
    text.border = true;
    text.verticalScroller = true;
    LEditViewCreate(window, kEmailPartsSummary, text, x + 18, y + 14, 564, 85);
    LTextStaticCreate(window, kEmailPartsQuestion, "How do you want to send the archive's parts?", LTextStaticFormat{},
                      x + 18, y + 109, 564, 21);
    LGroupCreateInRect(window, kEmailPartsGroup, "Email Parts", x + 18, y + 135, 564, 82);
    LButtonCreateRadio(window, kEmailPartsTogether, "Send all parts together", x + 30, y + 161, 538, 21);
    LButtonCreateRadio(window, kEmailPartsOnePerPart, "Send one email for every part", x + 30, y + 187, 538, 21);
    if (!withButtons) return;
    LButtonCreateHelp(window, x + 18, y + 227);
    LButtonCreateOK(window, x + 482, y + 227, 100, "OK");
    LButtonCreateCancel(window, x + 368, y + 227, 100);
}

void EmailPartsDlg::OnInitDialog() { LEditViewSetText(this, kEmailPartsSummary, summary_.c_str()); }

// Neither Build nor OnInitDialog checks a radio button, so pressing OK straight away leaves both
// flags false. That case gets the warning and returns false, which refuses the OK.
bool EmailPartsDlg::OnOK() {
    sendTogether = LButtonIsChecked(this, kEmailPartsTogether);
    onePerPart = LButtonIsChecked(this, kEmailPartsOnePerPart);
    if (sendTogether || onePerPart) return true;
    LMessageBoxParams params;
    params.Init(view, "You must check one of the options.", "Check Option");
    params.alertStyle = kLAlertStyleWarning;
    LMessageBox(params);
    return false;
}

void EmailPartsDlg::OnHelp() { LOpenHelpTopic(view, "sendemail"); }
