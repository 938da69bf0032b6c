/*
 * Answers questions from windowless code with real windows. Installing puts one static answerer,
 * the save-failure chooser and the progress runner in place, and keeps the two replaced hooks in
 * file-level variables for removal. Message boxes go through LShowAlert, which picks the window to
 * cover before it runs the alert; text prompts go to LTextInputDialog. Both write their results
 * back into the caller's parameter object.
 */
#include "ui/framework/LWindowInteraction.h"

#include <cstdio>

#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LLowDiskSpace.h"
#include "platform/cocoa/controls/LAlert.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LModalSession.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "ui/framework/LLowDiskSpaceDialog.h"
#include "ui/framework/LModalDialog.h"
#include "ui/framework/LTextInputDialog.h"
#include "ui/framework/LWindow.h"

namespace {

// The window of a view: the one bound to it, else the one its commands go to.
LWindow* WindowOfView(LNativeView* view) {
    // The direct binding wins, so a view that is a window's own never resolves to another window;
    // only an inner view, such as a control, needs the command route.
    if (LWindow* window = LGetWindowForView(view)) return window;
    return LGetWindowForView(LViewFindCommandRoute(view));
}

class WindowAnswerer final : public LInteractionAnswerer {
public:
    int AnswerMessageBox(LMessageBoxParams& params) override { return LShowAlert(params); }

    bool AnswerTextPrompt(LTextPromptParams& params) override {
        // The dialog edits a fixed buffer: a longer initial text is cut to fit, and snprintf ends
        // it with a zero in any case.
        char text[kLShortStringSize] = {};
        std::snprintf(text, sizeof text, "%s", params.text.c_str());
        const bool accepted = LTextInputDialog::Run(text, params.title.c_str(), static_cast<LNativeView*>(params.ownerView),
                                                    params.label.c_str(), nullptr, nullptr, nullptr, params.secret);
        // A cancelled prompt leaves the caller's text as it was.
        if (accepted) params.text.Set(text);
        return accepted;
    }
};

WindowAnswerer theAnswerer;
LInteractionAnswerer* thePrevious = nullptr;
LSaveFailureChooser thePreviousChooser = nullptr;
bool theInstalled = false;

}  // namespace

int LShowAlert(LMessageBoxParams& params) {
    LNativeView* ownerView = static_cast<LNativeView*>(params.ownerView);
    LNativeView* modalView = LCurrentModalWindowView();
    // Without an owner the alert belongs to the running modal window, if there is one.
    if (!ownerView) ownerView = modalView;
    if (LWindow* owner = WindowOfView(ownerView)) {
        if (!owner->topLevel) {
            if (LWindow* top = LWindowGetTopLevel(owner)) owner = top;
        }
        // A running modal window (the progress of an extraction asking about
        // a file) covers the windows under it: an alert owned by one of those
        // would open beneath it, unseen yet answerable blindly. It goes over
        // the modal window instead.
        LWindow* modal = WindowOfView(modalView);
        if (modal && !modal->topLevel) {
            if (LWindow* top = LWindowGetTopLevel(modal)) modal = top;
        }
        if (modal && modal != owner && LWindowIsVisible(modal)) owner = modal;
        // The owner is brought up before the alert runs, so that the question doesn't appear over
        // a hidden or inactive window.
        if (!LWindowIsActive(owner) || !LWindowIsVisible(owner)) owner->ShowWindow(true);
        // When no window was found this is skipped, and the request carries the view as it came,
        // possibly null.
        ownerView = owner->view;
    }
    LAlertRequest request;
    request.style = params.alertStyle;
    request.message = params.message.c_str();
    request.informative = params.informativeText.c_str();
    request.buttons[0] = params.button1.c_str();
    request.buttons[1] = params.button2.c_str();
    request.buttons[2] = params.button3.c_str();
    request.suppressionShown = params.suppressionShown;
    request.suppressionTitle = params.suppressionTitle.c_str();
    request.suppressionState = params.suppressionState;
    request.ownerView = ownerView;
    request.defaultButton = params.defaultButton;
    // The disable and enable calls form a pair around the modal run; a return added between them
    // would leave the main menu disabled.
    LMainMenuBeginDisable();
    const int answer = LAlertRunModal(request);
    LMainMenuEndDisable();
    params.suppressionState = request.suppressionShown && request.suppressionState;
    return answer;
}

void LInstallWindowInteraction(bool install) {
    // A repeated call must do nothing: a second install would save theAnswerer as its own
    // predecessor, and the real one could no longer be put back.
    if (install == theInstalled) return;
    theInstalled = install;
    if (install) {
        thePrevious = LSetInteractionAnswerer(&theAnswerer);
        thePreviousChooser = LSetSaveFailureChooser(&LShowLowDiskSpaceDialog);
    } else {
        LSetInteractionAnswerer(thePrevious);
        thePrevious = nullptr;
        LSetSaveFailureChooser(thePreviousChooser);
        thePreviousChooser = nullptr;
    }
    LInstallProgressWindowRunner(install);
}
