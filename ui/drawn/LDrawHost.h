#pragma once
// LDrawHost: what a drawn panel needs from the window control that hosts it.
//
// The panel paints and routes input itself; the host turns the panel's
// requests into work on the window: repainting part of the view, the
// application's shared mouse capture, the cursor, the keyboard focus, the
// window's command handler, its dialog units and backing scale, the place of
// the control in the window, the pasteboard and the modifier keys held now.
// Lengths are pixels of the host view (points times the backing scale).

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/framework/LNativeTypes.h"

class LWindow;

enum class LDrawCursor {
    kArrow,
    kIBeam,
};

// Modifier bits of LDrawHost::CurrentModifiers and of key codes (bits 16-23).
enum : std::uint32_t {
    kLDrawModCommand = 0x01,
    kLDrawModShift = 0x02,
    kLDrawModOption = 0x08,
    kLDrawModControl = 0x10,
};

class LDrawHost {
public:
    virtual ~LDrawHost() = default;

    // Marks (x, y, width, height) of the view as needing paint.
    virtual void InvalidateRect(int x, int y, int width, int height) = 0;
    // Makes the host the shared mouse capture of the application; false when
    // it cannot.
    virtual bool CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // Shows the cursor again when the program had hidden it, then sets it.
    virtual void SetCursor(LDrawCursor cursor) = 0;
    // Makes the host view the first responder of its window.
    virtual void MakeFirstResponder() = 0;
    // The window's command handler with (command id, notify code).
    virtual void SendCommand(std::int32_t id, std::int32_t code) = 0;
    // Pixels per horizontal and vertical dialog unit of the window.
    virtual float DialogUnitX() = 0;
    virtual float DialogUnitY() = 0;
    // The window's backing scale (at least 1).
    virtual double BackingScale() = 0;
    // Moves the control in its window (pixels).
    virtual void PlaceControl(int x, int y, int width, int height) = 0;
    // Whether the window draws dark (the process flag and the window's own).
    virtual bool UsesDarkTheme() = 0;
    // The modifier keys held now (kLDrawMod* bits).
    virtual std::uint32_t CurrentModifiers() = 0;
    // The pasteboard's plain text (empty when it holds none); replacing it
    // clears the pasteboard first.
    virtual void GetClipboardText(LString* text) = 0;
    virtual void SetClipboardText(const char* text, std::uint64_t length) = 0;
    // The window and the view of the control; may be null.
    virtual LWindow* Window() = 0;
    virtual LNativeView* View() = 0;
};
