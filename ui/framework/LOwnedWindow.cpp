#include "ui/framework/LOwnedWindow.h"

#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"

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
            // A window with a miniaturise button of its own stays when its
            // owner goes to the dock, and the user brings it back himself.
            case LWindowChange::Miniaturized:
                if (!LWindowHasMiniaturizeButton(this)) ShowWindow(false);
                break;
            case LWindowChange::Deminiaturized:
                if (!LWindowHasMiniaturizeButton(this)) ShowWindow(true);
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
