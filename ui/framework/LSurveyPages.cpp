/*
 * Drives the two pages of a survey wizard: a question page whose answer buttons decide how the
 * wizard goes on, and a comment page that sends what the user typed. Both pages share the wizard's
 * buttons, so each sets its own titles and visibility when it becomes active and hides its own
 * controls when it is left. The question page's remind flag carries the answer from OnCommand to
 * OnOK, which stores the request to ask again.
 */
#include "ui/framework/LSurveyPages.h"

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"

namespace {

constexpr std::int32_t kQuestionControls[] = {111, 112, 113, 115, 114};

// Run after a button title changes, so that the button row is laid out anew with the new title.
void RelayoutButtons(LWizard* wizard) {
    std::int32_t width = 0, height = 0;
    LWindowGetSize(wizard, &width, &height);
    wizard->LayoutButtons(0, 0, width, height);
}

}  // namespace

// Cancel is hidden here, and CloseWizard shows it again before it posts the cancel command.
void LSurveyQuestionPage::OnSetActive() {
    ShowCancelButton(false);
    if (wizard && wizard->IsAlive()) {
        wizard->SetButtonText(kLCommandFinish, "Ask Me Later");
        RelayoutButtons(wizard);
    }
    ShowFinishButton(true);
    for (std::int32_t id : kQuestionControls) ShowControl(id, true);
}

void LSurveyQuestionPage::OnKillActive() {
    // The range covers the same five ids as kQuestionControls; a control added to the page must be
    // covered in both places.
    for (std::int32_t id = 111; id <= 115; ++id) ShowControl(id, false);
}

bool LSurveyQuestionPage::OnOK() {
    // When remind is false nothing is written, so a value stored earlier stays as it is.
    if (remind) SettingsWriteStringCurrentUser("Software", "ShowSurvey", "1");
    return true;
}

void LSurveyQuestionPage::CloseWizard() {
    ShowCancelButton(true);
    if (wizard && wizard->IsAlive()) wizard->PostCommand(kLCommandCancel);
}

void LSurveyQuestionPage::OnCommand(std::int32_t id, std::int32_t detail) {
    switch (id) {
        case kLSurveyLikeIt:
            remind = false;
            if (services_) services_->OpenLikeItPage();
            CloseWizard();
            return;
        case kLSurveyComment:
            remind = false;
            ShowNextButton(true);
            EnableNextButton(true);
            // The wizard can move on only from a page that is shown; otherwise the wish is kept in
            // nextWhenShown.
            if (shown && wizard && wizard->IsAlive())
                wizard->GoNext();
            else
                nextWhenShown = true;
            return;
        case kLSurveyLater:
            // remind keeps its value here, unlike in the two answers above.
            answeredLater = true;
            CloseWizard();
            return;
        case kLSurveyNoThanks:
            CloseWizard();
            return;
        default:
            LWizardPage::OnCommand(id, detail);
    }
}

void LSurveyCommentPage::OnSetActive() {
    if (wizard && wizard->IsAlive()) {
        wizard->SetButtonText(kLCommandFinish, "Submit");
        RelayoutButtons(wizard);
        wizard->SetButtonText(kLCommandCancel, "I don't want to tell you");
        RelayoutButtons(wizard);
    }
    ShowCancelButton(true);
    EnableBackButton(true);
    ShowControl(kLSurveyCommentEdit, true);
    ShowControl(kLSurveyCommentLabel, true);
}

void LSurveyCommentPage::OnKillActive() {
    ShowControl(kLSurveyCommentEdit, false);
    ShowControl(kLSurveyCommentLabel, false);
}

bool LSurveyCommentPage::OnOK() {
    LStringLongTemplate<char> comment;
    LControlGetTextLong(this, kLSurveyCommentEdit, &comment);
    // A comment of 10 bytes is dropped without a message and one of 11 is sent; the page accepts
    // either way. The pointer is valid only during the call, because comment is a local.
    if (comment.length >= kLSurveyMinimumComment && services_) services_->SendCommentReport(comment.c_str());
    return true;
}
