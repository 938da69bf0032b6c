/*
 * Runs a sign-in that happens in the web browser and collects its answer. Run opens a local
 * receiver for the redirect, sends the browser to the service's page and shows a small modal
 * window. While it is up, a timer polls webView_ for the intercepted address, and Finish writes
 * the status into the caller's result and closes the window. Status 0 means a code arrived, 1
 * means cancelled, timed out or never started, and 2 means an error or an answer with the wrong
 * state.
 */
#include "net/dialogs/LBrowserSignInDialog.h"

#include <algorithm>
#include <string>

#include "foundation/threads/LPollWait.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LAuthDialog.h"
#include "ui/framework/LPixelRounding.h"

namespace {

constexpr const char* kMessage = "Continue in your browser: sign in there and allow access.";
constexpr const char* kDetail = "This window closes by itself once the sign-in is finished.";

}  // namespace

bool LBrowserSignInDialog::Run(LNativeView* ownerView, LSignInWindowResult& result) {
    result_ = &result;
    // Status starts at 1, so each early return below already reports a sign-in that did not
    // happen.
    result.status = 1;
    LString redirect;
    // The receiver has to be open first: its address goes into the result, the match string and
    // the authorization page.
    if (!webView_.OpenRedirectReceiver(request_.state.c_str(), &redirect)) return false;
    result.redirectUri = redirect.c_str();
    webView_.SetMatchString(redirect.c_str());
    // No page (the service's address is not set up): nothing is opened.
    const std::string page = request_.authorizationUrl(redirect.c_str());
    if (page.empty() || !webView_.LoadURL(page.c_str())) return false;
    // The true below says the window was run, not that the sign-in worked; that is in
    // result.status.
    DoModal(ownerView, "SignInDlg", 56, 7, 40, 6);
    return true;
}

void LBrowserSignInDialog::OnInitDialog() {
    SetWindowText(request_.title);
    LTextStaticCreateForLayout(this, kMessageId, kMessage, LTextStaticFormat{});
    LTextStaticCreateForLayout(this, kDetailId, kDetail, LTextStaticFormat{});
    LButtonCreateCancel(this, 0, 0, 100);
    const std::int32_t side = LRoundToPixels(2 * dialogUnitX);
    const std::int32_t margin = LRoundToPixels(0.94f * dialogUnitY);
    const std::int32_t line = LRoundToPixels(1.23f * dialogUnitY);
    LGUILayoutTableTemplateW* content = AddPaddedTable(&layoutRoot, this, side, margin, side, margin);
    // Each line keeps its whole text on one line.
    content->AddRowWithControl(kMessageId, MeasureLabelText(kMessage) + side, line, 100, 0);
    content->AddRowWithControl(kDetailId, MeasureLabelText(kDetail) + side, line, 100, 0);
    content->Finish();
    layoutRoot.AddDialogButtonRow(false, true, false, 0, -1, -1, -1);
    std::int32_t width = 0, height = 0;
    LWindowGetSize(this, &width, &height);
    layoutRoot.Measure(layoutRoot.GetStartLevel(this, width));
    // The window grows to the measured minimum but is not shrunk, so a size that is already large
    // enough stays.
    if (layoutRoot.minHeight > height || layoutRoot.minWidth > width) {
        width = std::max(width, layoutRoot.minWidth);
        height = std::max(height, layoutRoot.minHeight);
        LWindowSetSize(this, width, height, false);
    }
    LayoutControls(0, 0, width, height);
    startedMs_ = LMonotonicMs();
    SetTimer(kPollTimer, kPollMs);
}

void LBrowserSignInDialog::LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    LAuthDialogLayoutControls(this, x, y, width, height);
}

// The timer stops before the window closes, so no later tick can overwrite the status.
void LBrowserSignInDialog::Finish(int status) {
    KillTimer(kPollTimer);
    if (result_ != nullptr) result_->status = status;
    LAuthDialogClose(this, status == 0);
}

void LBrowserSignInDialog::OnTimer(int id) {
    if (id != kPollTimer || result_ == nullptr || destroying) return;
    LString url;
    webView_.GetInterceptedURL(&url);
    std::string code;
    switch (url.IsEmpty() ? LSignInOutcome::Waiting : LReadSignInRedirect(url.c_str(), request_.state.c_str(), code)) {
    case LSignInOutcome::Waiting:
        // The limit is tested only while no answer is there, so a redirect found on the last tick
        // still counts. With the default limit the window gives up on the first tick at or after
        // 600000 ms.
        if (LMonotonicMs() - startedMs_ >= waitLimitMs) Finish(1);
        return;
    case LSignInOutcome::Code:
        result_->code = code;
        Finish(0);
        return;
    case LSignInOutcome::Error:
    case LSignInOutcome::StateMismatch:
        Finish(2);
        return;
    }
}

bool LBrowserSignInDialog::OnCancel() {
    if (result_ != nullptr) result_->status = 1;
    return true;
}

// Polling ends before webView_ is closed, since OnTimer reads from it.
void LBrowserSignInDialog::OnDestroy() {
    KillAllTimers();
    webView_.Close();
    if (windowName != nullptr) SavePlacement(windowName);
}

// The runner keeps the bare view pointer, so the view must stay valid for as long as the runner
// can be called. Each request gets its own dialog, which lives until Run returns.
void LInstallSignInWindows(LNativeView* ownerView) {
    LSetSignInWindowRunner([ownerView](const LSignInWindowRequest& request, LSignInWindowResult& result) {
        LBrowserSignInDialog dialog(request);
        return dialog.Run(ownerView, result);
    });
}
