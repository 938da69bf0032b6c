/*
 * Chooses the window level of a panel from three things: whether it floats, whether it closes on
 * losing focus, and whether the application is active. Floating panels follow the application's
 * state, dropping to the normal level when it goes inactive and rising again when it returns.
 */
#include "platform/cocoa/controls/LCocoaPanelImpl.h"

#include <QGuiApplication>

#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LModalGate.h"

LCocoaPanelImpl::LCocoaPanelImpl(std::uint32_t styleMask) : LNativeWindowWidget(true, styleMask) {}

LCocoaPanelImpl::~LCocoaPanelImpl() { QObject::disconnect(stateObserver_); }

bool LCocoaPanelImpl::CanBecomeKeyWindow() const {
    // A panel with neither title nor resizable frame can take the keyboard whenever it is enabled.
    if (!(StyleMask() & (kLWindowTitled | kLWindowResizable))) return Enabled();
    return LNativeWindowWidget::CanBecomeKeyWindow();
}

void LCocoaPanelImpl::SetAutoCloseOnFocusLost(bool autoClose) {
    if (autoClose == autoClose_) return;
    autoClose_ = autoClose;
    if (autoClose) {
        // The level must be saved before the next line overwrites it. On the way back, a saved
        // level below 1 is replaced by the floating level.
        nonAutoCloseLevel_ = Level();
        SetLevel(kPopUpMenuLevel);
    } else {
        SetLevel(nonAutoCloseLevel_ >= 1 ? nonAutoCloseLevel_ : kFloatingLevel);
    }
}

void LCocoaPanelImpl::SetFloatingPanel(bool floating) {
    floating_ = floating;
    if (floating && Level() < kFloatingLevel) SetLevel(kFloatingLevel);
    if (!floating && Level() == kFloatingLevel) SetLevel(kNormalLevel);
    // Disconnecting first keeps repeated calls from stacking up connections.
    QObject::disconnect(stateObserver_);
    if (floating) {
        stateObserver_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                          [this](Qt::ApplicationState state) { ApplicationStateChanged(state); });
    }
}

void LCocoaPanelImpl::ApplicationStateChanged(Qt::ApplicationState state) {
    if (isFullScreen()) return;
    if (state != Qt::ApplicationActive) {
        // Remembered so that only a panel that was showing is raised on return.
        wasVisible_ = isVisible();
        // Stops floating above other programs' windows, staying in front of ours.
        if (wasVisible_ && Level() >= kFloatingLevel) {
            SetLevel(kNormalLevel);
            raise();
        }
    } else if (wasVisible_ && floating_) {
        SetLevel(autoClose_ ? kPopUpMenuLevel : kFloatingLevel);
    }
}

bool LCocoaPanelImpl::WorksWhenModal() const {
    QWidget* modal = LModalGate::Instance().Current();
    // A panel that belongs to the modal window stays usable.
    if (modal && ParentWindow() == modal) return true;
    return autoClose_;
}
