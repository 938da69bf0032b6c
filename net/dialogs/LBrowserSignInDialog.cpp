#include "net/dialogs/LBrowserSignInDialog.h"

#include <algorithm>

#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"

namespace {

std::int32_t Round(float value) { return static_cast<std::int32_t>(value + 0.5f); }

constexpr const char* kMessage = "Continue in your browser: sign in there and allow access.";
constexpr const char* kDetail = "This window closes by itself once the sign-in is finished.";

}  // namespace

bool LBrowserSignInDialog::Run(LNativeView* ownerView, LSignInWindowResult& result) {
    result_ = &result;
    result.status = 1;
    LString redirect;
    if (!webView_.OpenRedirectReceiver(&redirect)) return false;
    result.redirectUri = redirect.c_str();
    webView_.SetMatchString(redirect.c_str());
    if (!webView_.LoadURL(request_.authorizationUrl(redirect.c_str()).c_str())) return false;
    DoModal(ownerView, "SignInDlg", 56, 7, 40, 6);
    return true;
}

void LBrowserSignInDialog::OnInitDialog() {
    SetWindowText(request_.title);
    LTextStaticCreateForLayout(this, kMessageId, kMessage, LTextStaticFormat{});
    LTextStaticCreateForLayout(this, kDetailId, kDetail, LTextStaticFormat{});
    LButtonCreateCancel(this, 0, 0, 100);
    const std::int32_t side = Round(2 * dialogUnitX);
    const std::int32_t margin = Round(0.94f * dialogUnitY);
    const std::int32_t line = Round(1.23f * dialogUnitY);
    LGUILayoutTableTemplateW* content = AddPaddedTable(&layoutRoot, this, side, margin, side, margin);
    // Each line keeps its whole text on one line.
    content->AddRowWithControl(kMessageId, MeasureLabelText(kMessage) + side, line, 100, 0);
    content->AddRowWithControl(kDetailId, MeasureLabelText(kDetail) + side, line, 100, 0);
    content->Finish();
    layoutRoot.AddDialogButtonRow(false, true, false, 0, -1, -1, -1);
    std::int32_t width = 0, height = 0;
    LWindowGetSize(this, &width, &height);
    layoutRoot.Measure(layoutRoot.GetStartLevel(this, width));
    if (layoutRoot.minHeight > height || layoutRoot.minWidth > width) {
        width = std::max(width, layoutRoot.minWidth);
        height = std::max(height, layoutRoot.minHeight);
        LWindowSetSize(this, width, height, false);
    }
    LayoutControls(0, 0, width, height);
    SetTimer(kPollTimer, kPollMs);
}

void LBrowserSignInDialog::OnTimer(int id) {
    if (id != kPollTimer || result_ == nullptr || destroying) return;
    LString url;
    webView_.GetInterceptedURL(&url);
    if (url.IsEmpty()) return;
    LShortString code;
    switch (LReadSignInRedirect(url.c_str(), request_.state.c_str(), code)) {
    case LSignInOutcome::Waiting:
        return;
    case LSignInOutcome::Code:
        result_->status = 0;
        result_->code = code;
        break;
    case LSignInOutcome::Error:
    case LSignInOutcome::StateMismatch:
        result_->status = 2;
        break;
    }
    KillTimer(kPollTimer);
    EndDialog(kLCommandOK);
}

bool LBrowserSignInDialog::OnCancel() {
    if (result_ != nullptr) result_->status = 1;
    return true;
}

void LBrowserSignInDialog::OnDestroy() {
    KillAllTimers();
    webView_.Close();
    if (windowName != nullptr) SavePlacement(windowName);
}

void LInstallSignInWindows(LNativeView* ownerView) {
    LSetSignInWindowRunner([ownerView](const LSignInWindowRequest& request, LSignInWindowResult& result) {
        LBrowserSignInDialog dialog(request);
        return dialog.Run(ownerView, result);
    });
}
