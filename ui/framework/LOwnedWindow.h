#pragma once
// LOwnedWindow: a modeless dialog window that belongs to another window. It
// closes when its owner closes, hides while the owner is minimised and comes
// back with it. With auto-close on it behaves like a popover: it ends itself
// as a cancel ('not!') when it loses the focus or when its owner is sized by
// the user, minimised or closes; a panel then also stays usable while
// another window runs modally.

#include "ui/framework/LDialog.h"

class LOwnedWindow : public LDialog {
public:
    LOwnedWindow();
    // Ends a window that is still shown with 'ok  '.
    ~LOwnedWindow() override;

    bool autoClose = false;
    bool closable = true;  // the native window gets a close box

    void SetAutoClose(bool on);
    // Creates the native window without a close box over the owner view and
    // shows it centred on the screen.
    bool CreateSized(LNativeView* ownerView);
    // Shows the window beside its owner (not modally) and starts following it.
    bool Create(LWindow* owner, int mode) override;
    void EndDialog(std::int32_t code) override;
    void OnDeactivate() override;

private:
    void Follow(LWindow* owner);
    void StopFollowing();

    LWindowLifeRef owner_;
    int ownerToken_ = 0;
};
