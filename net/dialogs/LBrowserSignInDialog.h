#pragma once
// The sign-in window: while the user signs in to a service in the web
// browser, it says so and offers Cancel; it watches for the service's
// redirect (through LWebView) and closes by itself once it came: with
// 'ok  ' for the code, with 'not!' for an error, an answer of another
// sign-in, Cancel, or when no answer came within the wait limit.
//
// LInstallSignInWindows makes it the window of every sign-in
// (LSetSignInWindowRunner); without it the sign-ins fall back to the code the
// user pastes.

#include <cstdint>
#include <string>

#include "foundation/threads/LTimerOwner.h"
#include "net/signin/LSignInRedirect.h"
#include "net/signin/LWebView.h"
#include "ui/framework/LKeyHandlerDialog.h"

class LBrowserSignInDialog : public LKeyHandlerDialog, public LTimerOwner {
public:
    static constexpr std::int32_t kMessageId = 101;
    static constexpr std::int32_t kDetailId = 102;
    static constexpr int kPollTimer = 1;
    static constexpr std::int64_t kPollMs = 100;
    // Sign-in codes lapse within minutes; a window left waiting ends then.
    static constexpr std::int64_t kWaitLimitMs = 10 * 60 * 1000;

    explicit LBrowserSignInDialog(const LSignInWindowRequest& request) : request_(request) {}

    // Runs the window over the owner view's window; false when the receiver or
    // the browser could not be opened (nothing was shown then).
    bool Run(LNativeView* ownerView, LSignInWindowResult& result);

    void OnInitDialog() override;
    void OnDestroy() override;
    bool OnCancel() override;
    void OnTimer(int id) override;
    void LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;

    // How long the window waits for the redirect (kWaitLimitMs unless set).
    std::int64_t waitLimitMs = kWaitLimitMs;

private:
    // Sets the status and closes the window by it.
    void Finish(int status);

    const LSignInWindowRequest& request_;
    LWebView webView_;
    LSignInWindowResult* result_ = nullptr;
    std::int64_t startedMs_ = 0;
};

// Makes the sign-in window the one every sign-in uses, over the view's window.
void LInstallSignInWindows(LNativeView* ownerView);
