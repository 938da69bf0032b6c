#pragma once
// The system alert: a headline, an informative text, up to three buttons and
// an optional suppression check box, run modally as a child of its owner's
// window, above it and active. The first button is the default button
// (Return) unless the request names another; the second takes Escape when
// there are two or three. Main thread only.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

struct LAlertRequest {
    std::int64_t style = 1;            // 0 warning, 1 informational, 2 critical
    const char* message = "";          // the headline
    const char* informative = "";
    const char* buttons[3] = {"OK", nullptr, nullptr};  // null or empty: no button
    bool suppressionShown = false;
    const char* suppressionTitle = "";
    bool suppressionState = false;     // in: initial state; out: checked at the end
    LNativeView* ownerView = nullptr;  // the alert becomes a child of this view's window
    int defaultButton = 1;             // 1, 2 or 3; a missing button falls back to the first
};

// Runs the alert modally; answers the button chosen: 1, 2 or 3 (closing the
// alert without a button counts as the second button when there is one,
// else the first). The check box's final state is written back.
int LAlertRunModal(LAlertRequest& request);
