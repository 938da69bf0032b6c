#pragma once
// LDrawPanelHost: the paint control that shows a drawn panel in a window.
//
// It binds to a paint-control host view of the window like any self-drawn
// control and hands the view's callbacks to the panel (mouse, wheel, keys,
// typed characters, focus loss, size, paint); in the other direction it is
// the panel's LDrawHost: repaints, the shared mouse capture, cursors, first
// responder, commands to the window, dialog units, placing the view, the
// dark look, modifier keys and the clipboard text.
//
// The panel is not owned; it must outlive the binding or be detached first.
// Main thread only.

#include <cstdint>

#include "ui/drawn/LDrawHost.h"
#include "ui/framework/LPaintControl.h"

class LDrawPanel;

class LDrawPanelHost : public LPaintControl, public LDrawHost {
public:
    explicit LDrawPanelHost(LDrawPanel* panel);
    ~LDrawPanelHost() override;

    // Binds to the host view with the id and attaches the panel to this host
    // (its view becomes the first responder); false and the panel detached
    // when the view with the id is not a paint-control host.
    bool Attach(LWindow* window, std::int32_t id) override;
    // Detaches the panel, then unbinds from the view.
    void Unbind();

    LDrawPanel* Panel() const { return panel_; }

    // --- Callbacks of the host view --------------------------------------------------
    void OnMouseLeave() override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void OnLeftDoubleClick(std::int32_t x, std::int32_t y) override;
    void OnRightDown(std::int32_t x, std::int32_t y) override;
    void OnRightUp(std::int32_t x, std::int32_t y) override;
    void OnScrollVertical(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void OnScrollHorizontal(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    bool OnKeyDown(std::uint64_t code) override;
    bool OnKeyRepeat(std::uint64_t code) override;
    bool OnKeyUp(std::uint64_t code) override;
    bool OnTypedUnit(std::uint16_t unit) override;
    void OnKillFocus() override;
    void OnSize(std::int32_t width, std::int32_t height) override;
    void Paint(LPaintContext& context) override;

    // --- LDrawHost ---------------------------------------------------------------------
    void InvalidateRect(int x, int y, int width, int height) override;
    bool CaptureMouse() override;
    void ReleaseMouse() override;
    void SetCursor(LDrawCursor cursor) override;
    void MakeFirstResponder() override;
    void SendCommand(std::int32_t id, std::int32_t code) override;
    float DialogUnitX() override;
    float DialogUnitY() override;
    double BackingScale() override;
    void PlaceControl(int x, int y, int width, int height) override;
    bool UsesDarkTheme() override;
    std::uint32_t CurrentModifiers() override;
    void GetClipboardText(LString* text) override;
    void SetClipboardText(const char* text, std::uint64_t length) override;
    LWindow* Window() override;
    LNativeView* View() override;

private:
    LDrawPanel* panel_;
    std::int32_t controlId_ = 0;
};
