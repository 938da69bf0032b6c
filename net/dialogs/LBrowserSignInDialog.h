#pragma once
// The sign-in window: while the user signs in to a service in the web
// browser, it says so and offers Cancel; it watches for the service's
// redirect (through LWebView) and closes by itself once it came.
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

    explicit LBrowserSignInDialog(const LSignInWindowRequest& request) : request_(request) {}

    // Runs the window over the owner view's window; false when the receiver or
    // the browser could not be opened (nothing was shown then).
    bool Run(LNativeView* ownerView, LSignInWindowResult& result);

    void OnInitDialog() override;
    void OnDestroy() override;
    bool OnCancel() override;
    void OnTimer(int id) override;

private:
    const LSignInWindowRequest& request_;
    LWebView webView_;
    LSignInWindowResult* result_ = nullptr;
};

// Makes the sign-in window the one every sign-in uses, over the view's window.
void LInstallSignInWindows(LNativeView* ownerView);
