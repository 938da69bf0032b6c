#pragma once
// LCocoaCommandLinkButton: the host view of a command link; it owns the
// button and deletes it with itself. Platform code only.

#include <memory>

#include "platform/cocoa/controls/LCocoaPaintControlImpl.h"
#include "platform/cocoa/controls/LCommandLinkButton.h"

class LCocoaCommandLinkButton : public LCocoaPaintControlImpl {
public:
    LCocoaCommandLinkButton(const QRect& rect, std::int64_t id, LWindow* window, QWidget* parent);
    ~LCocoaCommandLinkButton() override;

    LCommandLinkButton* CmdLinkBtn() const { return button_.get(); }
    void SetCmdLinkBtn(std::unique_ptr<LCommandLinkButton> button) { button_ = std::move(button); }

private:
    std::unique_ptr<LCommandLinkButton> button_;
};
