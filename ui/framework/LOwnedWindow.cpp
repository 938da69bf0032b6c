#include "ui/framework/LOwnedWindow.h"

#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"

LOwnedWindow::LOwnedWindow() { placementState = kLPlacementCentredOnOwner; }

LOwnedWindow::~LOwnedWindow() {
    StopFollowing();
    if (IsAlive()) EndDialog(kLCommandOK);
}

void LOwnedWindow::SetAutoClose(bool on) {
    if (on == autoClose) return;
    autoClose = on;
    if (IsAlive()) Follow(owner_ ? owner_->window : nullptr);
}

bool LOwnedWindow::CreateSized(LNativeView* ownerView) {
    closable = false;
    LWindowCreate(this, 0, 0, kLWindowTitled, panel, ownerView);
    return Create(LGetWindowForView(ownerView), kLShowCentredOnScreen);
}

bool LOwnedWindow::Create(LWindow* owner, int mode) {
    if (!view) return false;
    LWindowSetClosable(this, closable);
    if (!OpenModeless(owner, mode, true)) return false;
    owner_ = owner ? owner->Life() : nullptr;
    Follow(owner);
    return true;
}

void LOwnedWindow::Follow(LWindow* owner) {
    StopFollowing();
    LWindowSetAutoCloseOnFocusLost(this, autoClose);
    if (!owner) return;
    LWindowLifeRef self = Life();
    ownerToken_ = LWindowObserveChanges(owner, [this, self](LWindowChange change) {
        if (!self->window || !IsAlive()) return;
        if (autoClose) {
            if (change != LWindowChange::Deminiaturized) SendCommand(kLCommandCancel);
            return;
        }
        switch (change) {
            case LWindowChange::Closing:
                LWindowPerformClose(this);
                break;
            case LWindowChange::Miniaturized:
                ShowWindow(false);
                break;
            case LWindowChange::Deminiaturized:
                ShowWindow(true);
                break;
            case LWindowChange::LiveResizeStarted:
                break;
        }
    });
}

void LOwnedWindow::StopFollowing() {
    if (ownerToken_) LWindowStopObservingChanges(ownerToken_);
    ownerToken_ = 0;
}

void LOwnedWindow::EndDialog(std::int32_t code) {
    if (!view) return;
    autoClose = false;
    StopFollowing();
    LDialog::EndDialog(code);
}

void LOwnedWindow::OnDeactivate() {
    if (!autoClose) return;
    LWindowMakeFirstResponder(this, nullptr);
    ShowWindow(false);
    SendCommand(kLCommandCancel);
}
