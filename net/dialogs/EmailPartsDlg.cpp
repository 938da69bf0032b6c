#include "net/dialogs/EmailPartsDlg.h"

#include "foundation/interaction/LInteraction.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "ui/framework/LHelpTopic.h"

bool EmailPartsDlg::Run(LNativeView* ownerView) {
    LDialogSpec spec;
    spec.Fill("Sending Split Archive", 600, 264, &EmailPartsDlg::Build, 1);
    return DoModal(ownerView, spec);
}

void EmailPartsDlg::Build(LWindow* window, std::int32_t x, std::int32_t y, bool withButtons) {
    LEditFlags flags;
    flags.verticalScroller = true;
    LEditViewCreate(window, kEmailPartsSummary, flags, x + 18, y + 14, 564, 85);
    LEditViewSetReadOnly(window, kEmailPartsSummary, true);
    LTextStaticCreate(window, kEmailPartsQuestion, "How do you want to send the archive's parts?", LTextStaticFormat{},
                      x + 18, y + 110, 564, 21);
    LGroupCreateInRect(window, kEmailPartsGroup, "Email Parts", x + 18, y + 136, 564, 78);
    LButtonCreateRadio(window, kEmailPartsTogether, "Send all parts together", x + 30, y + 160, 540, 21);
    LButtonCreateRadio(window, kEmailPartsOnePerPart, "Send one email for every part", x + 30, y + 184, 540, 21);
    if (!withButtons) return;
    LButtonCreateHelp(window, x + 18, y + 228);
    LButtonCreateCancel(window, x + 368, y + 228, 100);
    LButtonCreateOK(window, x + 482, y + 228, 100, "OK");
}

void EmailPartsDlg::OnInitDialog() { LEditViewSetText(this, kEmailPartsSummary, summary_.c_str()); }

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
