#pragma once
// LDrawPanel: the container that is a whole drawn form. It lives inside one
// paint control of a window, turns the control's callbacks (mouse, keys,
// focus loss, size, paint) into element events, keeps the keyboard focus and
// the application's mouse capture for its elements, and delivers every
// element's notification to the window's command handler with the element's
// id as command id.
//
// Its coordinates are those of the host view: the panel paints and routes
// from the view's origin, and its rectangle places the control in the window.
// The factories below make, register and append an element and call its
// OnCreate; callers pass an empty rectangle and place it later.

#include <cstdint>

#include "ui/drawn/LDrawContainer.h"

class LDrawButton;
class LDrawDropList;
class LDrawHistoryField;
class LDrawHost;
class LDrawLabel;
class LDrawRegistry;
class LDrawSeparator;
class LDrawTextEdit;
class LDrawTextField;
class LDrawTooltip;

class LDrawPanel : public LDrawContainer {
public:
    // Registers the panel; the root container is its owner. Without a host
    // nothing is painted or delivered until Attach.
    explicit LDrawPanel(LDrawHost* host = nullptr, std::int32_t controlId = 0,
                        LDrawRegistry* registry = nullptr);
    ~LDrawPanel() override;

    LDrawHost* host = nullptr;
    std::int32_t controlId = 0;

    // Binds the panel to its host control, which becomes the first responder.
    void Attach(LDrawHost* newHost, std::int32_t id);
    void Detach();

    // --- Callbacks of the host control (panel coordinates, pixels) -----------
    void OnHostMouseExited();
    void OnHostMouseMove(int x, int y);
    void OnHostLButtonDown(int x, int y);
    void OnHostLButtonUp(int x, int y);
    void OnHostLButtonDblClk(int x, int y);
    void OnHostRButtonDown(int x, int y);
    void OnHostRButtonUp(int x, int y);
    void OnHostWheel(int x, int y, int delta);
    void OnHostHWheel(int x, int y, int delta);
    // Framework key codes (character in bits 0-15, modifiers in 16-23,
    // hardware key in 24-31, Caps Lock in 32-39); true when handled.
    virtual bool OnHostKeyDown(std::uint64_t keyCode);
    bool OnHostKeyRepeat(std::uint64_t keyCode);
    bool OnHostKeyUp(std::uint64_t keyCode);
    // A key already translated to its character.
    bool OnHostChar(std::uint64_t keyCode);
    bool OnHostKillFocus();
    void OnHostSize(int width, int height);
    // Paints the area of context.rect (host view pixels).
    void OnHostPaint(LPaintContext& context);

    // --- Element overrides -------------------------------------------------
    void Paint(LPaintContext& context) override;
    int ScaleX(float units) override;
    int ScaleY(float units) override;
    int ScaleToBacking(float length) override;
    LDrawRect GetHostRect() override;
    bool SetCapture(std::uint64_t handle) override;
    void ReleaseCapture() override;
    void SetFocus(std::uint64_t handle, bool set) override;
    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;
    void Invalidate() override;
    void InvalidateRect(const LDrawRect& r) override;
    // The rectangle-redraw entry (RedrawRect): the host repaints r, clipped
    // by nothing; InvalidateRect is the same for a rectangle that is not empty.
    void InvalidateRectUnclipped(const LDrawRect& r) override { RedrawRect(r); }
    void RedrawRect(const LDrawRect& r);
    void NotifyChild(std::int32_t id, std::int32_t code) override;
    void InvalidateChildRect(int axis, int delta, const LDrawRect& r) override;
    int ChildOriginX() override { return 0; }
    int ChildOriginY() override { return 0; }
    void EnsureVisible(std::int32_t childId, std::int32_t value) override;
    void SetClipChildren(bool clip) override { clipChildren = clip ? 1 : 0; }
    // The first child with the id handles the message; its answer, or 0 when
    // no child has the id.
    int SendMessageToChild(std::int32_t id, LDrawMessage message);
    // Dispatch and Clear under the names the form code also uses.
    int DeliverToElement(std::uint64_t elementHandle, LDrawMessage& message) { return Dispatch(elementHandle, message); }
    void DestroyChildElements() { Clear(); }

    // The child element with the id in the panel's element list, or null.
    LDrawElement* FindChild(std::int32_t id) const;
    // Passes the message with the value (a number, or the address of the
    // caller's data) to the child with the id: its answer, or kLDrawNotHandled
    // when no child has the id.
    int SendItemMessage(std::int32_t id, std::uint32_t code, std::uint64_t value);
    int SendItemMessage(std::int32_t id, std::uint32_t code, const void* data) {
        return SendItemMessage(id, code, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data)));
    }

    // --- Factories ------------------------------------------------------------
    LDrawTooltip* AddTooltip(std::int32_t id, const LDrawRect& r);
    LDrawDropList* AddDropList(std::int32_t id, const LDrawRect& r);
    LDrawLabel* AddLabel(std::int32_t id, const LDrawRect& r);
    LDrawHistoryField* AddTextField(std::int32_t id, const LDrawRect& r);
    LDrawTextField* AddLineEdit(std::int32_t id, const LDrawRect& r);
    LDrawTextEdit* AddTextEdit(std::int32_t id, const LDrawRect& r);
    LDrawSeparator* AddSeparator(std::int32_t id, const LDrawRect& r);
    LDrawButton* AddButton(std::int32_t id, const LDrawRect& r);
    // A button with the command id 'ok  ' (kLCommandOK), an empty rectangle
    // and the accent colours.
    LDrawButton* AddDefaultButton(const char* caption);

    // Registers, appends and creates an element made with this panel as owner.
    template <typename T>
    T* Adopt(T* element, const LDrawRect& r) {
        element->rect = r;
        AppendChild(element);
        Register(element);
        element->OnCreate();
        return element;
    }

private:
    void Register(LDrawElement* element);
    bool KeyEvent(std::uint32_t code, std::uint64_t keyCode);
    void MouseEvent(std::uint32_t code, int x, int y);
    void WheelEvent(std::uint32_t code, int x, int y, int delta);
};
