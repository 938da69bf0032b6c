#pragma once
// LMouseHandler: receives the mouse events of one view (or, for a window
// whose view carries the monitor mark, of the whole window through an event
// monitor) in framework pixels: points times the backing scale, origin at the
// top left of the view.
//
// A view delivers through its handler while the handler is attached
// (LViewSetMouseHandler, or Attach for a window's view). Destroying a handler
// detaches it from its view and releases the shared mouse capture when it
// holds it. Main thread only.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LWindow;
struct LEventMonitor;

class LMouseHandler {
public:
    LMouseHandler() = default;
    virtual ~LMouseHandler();
    LMouseHandler(const LMouseHandler&) = delete;
    LMouseHandler& operator=(const LMouseHandler&) = delete;

    // The events; the defaults do nothing.
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnLeftDown(std::int32_t, std::int32_t) {}
    // A press whose click count is exactly 2.
    virtual void OnLeftDoubleClick(std::int32_t, std::int32_t) {}
    virtual void OnLeftUp(std::int32_t, std::int32_t) {}
    virtual void OnRightUp(std::int32_t, std::int32_t) {}
    virtual void OnRightDown(std::int32_t, std::int32_t) {}
    virtual void OnMouseMove(std::int32_t, std::int32_t) {}
    // Wheel steps: lines times 8, or pixels for devices with precise deltas.
    virtual void OnScrollVertical(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void OnScrollHorizontal(std::int32_t, std::int32_t, std::int32_t) {}

    // Binds the handler to the window's view: through an event monitor when
    // the view carries the monitor mark, else as the view's mouse handler. A
    // window without a view detaches the handler.
    void Attach(LWindow* target);
    // Removes the monitor, leaves the view and forgets view and window.
    void Detach();
    // The position of the mouse event being handled now in pixels of the
    // handler's view (of the window, tool bar included, for a window's view);
    // false when detached, when no mouse event is being handled, or above the
    // window's content.
    bool GetEventLocation(std::int32_t* x, std::int32_t* y) const;

    LWindow* window = nullptr;
    LNativeView* view = nullptr;
    LEventMonitor* eventMonitor = nullptr;
};
