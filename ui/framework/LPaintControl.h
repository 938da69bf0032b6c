#pragma once
// LPaintControl: the root of the self-drawn controls. The control's pixels are
// painted by the program through LPaintContext into a host view made by the
// desktop layer (LPaintControlCreate: an LCocoaPaintControlImpl, alone or as
// the document view of an LCustomCocoaScrollView).
//
// Life: unbound after construction; Attach binds it to the host view with a
// control id (the view calls the control's operations from then on); Detach
// (run by the destructor at the latest) unbinds it. Everything is in pixels
// of the host view: points times the window's backing scale.
//
// What the host view calls: OnPaint (in device pixels, clipped to the dirty
// rectangle less the control's origin GetX/GetY), OnSize when the whole-pixel
// size changed, OnShow, OnSetFocus/OnKillFocus, the key hooks, the mouse
// operations (through the embedded LPaintControlMouseHandler, unless the host
// ignores mouse events), OnCommand for a command posted to the host view, and
// OnBackingScaleChanged when its window moved to a screen of another scale.
// Main thread only.

#include <cstdint>

#include "graphics/LGraphicsTypes.h"
#include "graphics/LPaintExtentOperations.h"
#include "platform/qt/LViewAnchor.h"
#include "ui/framework/LMouseHandler.h"

class LPaintContext;
class LPaintControl;
class LWindow;

// Forwards the host view's mouse events to the control; a move only while the
// control holds the shared mouse capture or the point lies inside it.
class LPaintControlMouseHandler : public LMouseHandler {
public:
    explicit LPaintControlMouseHandler(LPaintControl* owner) : owner(owner) {}

    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnLeftDoubleClick(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void OnRightUp(std::int32_t x, std::int32_t y) override;
    void OnRightDown(std::int32_t x, std::int32_t y) override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnScrollVertical(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void OnScrollHorizontal(std::int32_t x, std::int32_t y, std::int32_t delta) override;

    LPaintControl* owner;
};

class LPaintControl : public LPaintExtentOperations {
public:
    LPaintControl();
    ~LPaintControl() override;
    LPaintControl(const LPaintControl&) = delete;
    LPaintControl& operator=(const LPaintControl&) = delete;

    // Binds to the host view with the id in the parent's view: an
    // LCocoaPaintControlImpl, or with scrollHosted set an
    // LCustomCocoaScrollView whose document view is the drawing target. A
    // view of another kind leaves the control unbound (false).
    virtual bool Attach(LWindow* window, std::int32_t id);
    // Unbinds: the scale observer, the timers kept with the host view, the
    // shared capture when this control holds it, the mouse handler and the
    // target's control go.
    void Detach();
    bool IsBound() const;

    // Repaint requests in pixels; nothing while unbound.
    void Invalidate();
    void InvalidateRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // A rectangle {left, top, right, bottom} of drawing-target pixels (no
    // origin taken off); nothing without a parent window.
    void InvalidateRectInPoints(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Dialog units to pixels (0 while unbound): round(value x unit).
    std::int32_t DialogUnitsX(float value) const;
    std::int32_t ScaleToPixels(float value) const;
    // Re-reads the pixel size from the host view (0 x 0 without one).
    void UpdateSize();
    // Takes the shared mouse capture for the control's handler (delivered to
    // the drawing target); false while unbound.
    bool CaptureMouse();
    void ReleaseCapture();
    bool HoldsCapture() const;

    // The host's drawing (called by the host view): the dirty rectangle in
    // points of the port's painter.
    void Draw(LGraphicsPort* port, const LRectD& dirty);

    // The control's origin inside its host (subtracted from the update
    // rectangle); a scrolling control answers its scroll offsets.
    virtual std::int32_t GetX() const { return originX; }
    virtual std::int32_t GetY() const { return originY; }
    std::int32_t Width() const { return controlWidth; }
    std::int32_t Height() const { return controlHeight; }

    // Events (the defaults do nothing or answer false).
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnMouseMove(std::int32_t, std::int32_t) {}
    virtual void OnLeftDown(std::int32_t, std::int32_t) {}
    virtual void OnLeftUp(std::int32_t, std::int32_t) {}
    virtual void OnRightUp(std::int32_t, std::int32_t) {}
    virtual void OnRightDown(std::int32_t, std::int32_t) {}
    virtual void OnScrollVertical(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void OnScrollHorizontal(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void OnLeftDoubleClick(std::int32_t, std::int32_t) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    // The pixel size changed to width x height (already stored).
    virtual void OnSize(std::int32_t, std::int32_t) {}
    // Paints the control; the default calls Paint.
    virtual void OnPaint(LPaintContext& context) { Paint(context); }
    virtual void Paint(LPaintContext&) {}
    virtual void OnShow(bool) {}
    virtual void OnCommand(std::int32_t, std::int32_t) {}
    virtual void OnWindowActivated() {}
    virtual void OnWindowDeactivated() {}
    virtual bool OnKeyDown(std::uint64_t) { return false; }
    virtual bool OnKeyRepeat(std::uint64_t) { return false; }
    virtual bool OnKeyUp(std::uint64_t) { return false; }
    virtual bool OnChar(std::int8_t) { return false; }
    // A typed character (one UTF-16 unit) that no key hook took; the default
    // hands units up to 255 to OnChar as a signed 8-bit character and declines
    // the others. Controls that take any text override it.
    virtual bool OnTypedUnit(std::uint16_t unit) {
        return unit <= 255 && OnChar(static_cast<std::int8_t>(static_cast<std::uint8_t>(unit)));
    }
    // The window's backing scale changed (at least 1).
    virtual void OnBackingScaleChanged(double) {}
    // The desktop switched between the light and the dark look: colours the
    // control keeps for the look are chosen again (it is redrawn after).
    virtual void OnDarkThemeChanged() {}

    // The host window's backing scale changed from the stored one: tells the
    // control, redraws and stores the new scale (called by the observer).
    void BackingScaleChanged(double newScale);

    LNativeView* hostView = nullptr;  // found by id; null while unbound
    LWindow* parent = nullptr;
    LPaintControlMouseHandler mouseHandler;
    bool dimWhenDisabled = false;     // paint at half opacity while the host is disabled
    std::int32_t cornerRadius = 0;    // clip to a rounded rectangle (pixels; 0 none)
    double backingScale = 1.0;        // at least 1
    bool scrollHosted = false;        // the host is a scroll view; its document view draws
    std::int32_t originX = 0;
    std::int32_t originY = 0;

protected:
    // The view the control draws into: the host, or its document view.
    LNativeView* Target() const;

private:
    LViewAnchorRef host_;
    LViewAnchorRef target_;
    int scaleObserver_ = 0;
    int darkThemeObserver_ = 0;
};
