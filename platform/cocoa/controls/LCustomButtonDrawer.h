#pragma once
// Lets a window draw its push buttons itself: a button attached to the drawer
// paints through DrawButton, and the drawer sets up how the button shows its
// border and which commands it sends. Every call does nothing without a
// window, or when the control with the id is not a button.

#include <QPointer>
#include <cstdint>
#include <vector>

#include "platform/cocoa/controls/LCocoaButtonImpl.h"

class LWindow;

class LCustomButtonDrawer : public LCoolButtonContainer {
public:
    LCustomButtonDrawer() = default;
    // Buttons still attached stop drawing through the drawer, so a drawer that
    // goes before its window leaves no button calling into freed memory.
    ~LCustomButtonDrawer() override;
    LCustomButtonDrawer(const LCustomButtonDrawer&) = delete;
    LCustomButtonDrawer& operator=(const LCustomButtonDrawer&) = delete;

    // The button draws through this drawer from now on, its border no longer
    // limited to the mouse being over it.
    void AttachToButton(std::int32_t id);
    void SetBorderOnHover(std::int32_t id, bool on);
    // The button sends `downCommand` when pressed and `upCommand` when released.
    void SetButtonCommands(std::int32_t id, std::int32_t upCommand, std::int32_t downCommand, bool borderOnHover);
    // Whether the mouse is over the button now.
    bool IsMouseOverButton(std::int32_t id) const;

    void SetWindow(LWindow* owner) { window = owner; }
    void ClearWindow() { window = nullptr; }

private:
    LCocoaButtonImpl* Button(std::int32_t id) const;

    std::vector<QPointer<LCocoaButtonImpl>> attached_;
};
