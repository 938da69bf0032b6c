#pragma once
// LCocoaPanelImpl: the top-level window of a portable LWindow made as a panel
// (a tool window). A panel may float above other windows, hiding while the
// application is inactive unless it is in full screen, and may close itself
// when it loses the focus, sitting at the pop-up menu level meanwhile.

#include "platform/cocoa/controls/LNativeWindowWidget.h"

class LCocoaPanelImpl : public LNativeWindowWidget {
    Q_OBJECT
public:
    explicit LCocoaPanelImpl(std::uint32_t styleMask);
    ~LCocoaPanelImpl() override;

    // A panel without title bar and resize border becomes active exactly when
    // enabled; any other panel also needs what a window needs.
    bool CanBecomeKeyWindow() const override;

    bool IsTopMost() const { return topMost_; }
    void SetIsTopMost(bool topMost) { topMost_ = topMost; }

    bool AutoCloseOnFocusLost() const { return autoClose_; }
    void SetAutoCloseOnFocusLost(bool autoClose);

    bool IsFloatingPanel() const { return floating_; }
    void SetFloatingPanel(bool floating);

    // Whether the panel stays usable while another window runs modally: when
    // its parent is the modal window, or when it closes on focus loss.
    bool WorksWhenModal() const;

private:
    void ApplicationStateChanged(Qt::ApplicationState state);

    bool topMost_ = false;
    bool autoClose_ = false;
    int nonAutoCloseLevel_ = kNormalLevel;
    bool floating_ = false;
    bool wasVisible_ = false;
    QMetaObject::Connection stateObserver_;
};
