/*
 * Joins a paint control to a drawn panel in both directions. View callbacks are passed to the
 * panel and do nothing without one; the panel's requests come back through the LDrawHost methods
 * and go to the control, its window or the clipboard. Attach binds the control first and the panel
 * second, and Unbind goes the other way round, because the panel needs a working host while it
 * lets go.
 */
#include "ui/drawn/LDrawPanelHost.h"

#include <string>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCursors.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/qt/LKeyCodes.h"
#include "ui/drawn/LDrawPanel.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LWindow.h"

// The panel is borrowed and may be null; this class does not delete it.
LDrawPanelHost::LDrawPanelHost(LDrawPanel* panel) : panel_(panel) {}

// Unbinding here keeps the panel from holding a pointer to a destroyed host.
LDrawPanelHost::~LDrawPanelHost() { Unbind(); }

bool LDrawPanelHost::Attach(LWindow* window, std::int32_t id) {
    // An earlier binding is dropped first, so when the control cannot attach, the host is left
    // unbound with control id 0.
    Unbind();
    if (!LPaintControl::Attach(window, id)) return false;
    // The id is stored before the panel is told, since PlaceControl names the control by it.
    controlId_ = id;
    if (panel_) {
        panel_->Attach(this, id);
        // The view reports later changes of its size; the panel starts at the
        // size it is bound with.
        panel_->OnHostSize(Width(), Height());
    }
    return true;
}

// A panel that has meanwhile been attached to another host is left as it is.
void LDrawPanelHost::Unbind() {
    // The panel releases its capture through this host, so it goes first.
    if (panel_ && panel_->host == this) panel_->Detach();
    LPaintControl::Detach();
    controlId_ = 0;
}

// --- Callbacks of the host view ------------------------------------------------------

void LDrawPanelHost::OnMouseLeave() {
    if (panel_) panel_->OnHostMouseExited();
}
void LDrawPanelHost::OnMouseMove(std::int32_t x, std::int32_t y) {
    if (panel_) panel_->OnHostMouseMove(x, y);
}
void LDrawPanelHost::OnLeftDown(std::int32_t x, std::int32_t y) {
    if (panel_) panel_->OnHostLButtonDown(x, y);
}
void LDrawPanelHost::OnLeftUp(std::int32_t x, std::int32_t y) {
    if (panel_) panel_->OnHostLButtonUp(x, y);
}
void LDrawPanelHost::OnLeftDoubleClick(std::int32_t x, std::int32_t y) {
    if (panel_) panel_->OnHostLButtonDblClk(x, y);
}
void LDrawPanelHost::OnRightDown(std::int32_t x, std::int32_t y) {
    if (panel_) panel_->OnHostRButtonDown(x, y);
}
void LDrawPanelHost::OnRightUp(std::int32_t x, std::int32_t y) {
    if (panel_) panel_->OnHostRButtonUp(x, y);
}
void LDrawPanelHost::OnScrollVertical(std::int32_t x, std::int32_t y, std::int32_t delta) {
    if (panel_) panel_->OnHostWheel(x, y, delta);
}
void LDrawPanelHost::OnScrollHorizontal(std::int32_t x, std::int32_t y, std::int32_t delta) {
    if (panel_) panel_->OnHostHWheel(x, y, delta);
}

// Without a panel the key counts as not handled.
bool LDrawPanelHost::OnKeyDown(std::uint64_t code) { return panel_ && panel_->OnHostKeyDown(code); }
bool LDrawPanelHost::OnKeyRepeat(std::uint64_t code) { return panel_ && panel_->OnHostKeyRepeat(code); }
bool LDrawPanelHost::OnKeyUp(std::uint64_t code) { return panel_ && panel_->OnHostKeyUp(code); }
// Drawn fields take any character, not only the first 256.
bool LDrawPanelHost::OnTypedUnit(std::uint16_t unit) { return panel_ && unit != 0 && panel_->OnHostChar(unit); }

void LDrawPanelHost::OnKillFocus() {
    if (panel_) panel_->OnHostKillFocus();
}

void LDrawPanelHost::OnSize(std::int32_t width, std::int32_t height) {
    if (panel_) panel_->OnHostSize(width, height);
}

void LDrawPanelHost::Paint(LPaintContext& context) {
    if (panel_) panel_->OnHostPaint(context);
}

// --- LDrawHost ---------------------------------------------------------------------------

void LDrawPanelHost::InvalidateRect(int x, int y, int width, int height) {
    // The qualified name is needed: a plain call would come back to this method without end.
    LPaintControl::InvalidateRect(x, y, width, height);
}

bool LDrawPanelHost::CaptureMouse() { return LPaintControl::CaptureMouse(); }

void LDrawPanelHost::ReleaseMouse() { LPaintControl::ReleaseCapture(); }

void LDrawPanelHost::SetCursor(LDrawCursor cursor) {
    switch (cursor) {
        case LDrawCursor::kArrow: LCursorSetArrow(); break;
        case LDrawCursor::kIBeam: LSetIBeamCursor(); break;
    }
}

void LDrawPanelHost::MakeFirstResponder() {
    // The window and target are used only while the control is bound; before that the request is
    // dropped.
    if (IsBound()) LWindowMakeFirstResponder(parent, Target());
}

void LDrawPanelHost::SendCommand(std::int32_t id, std::int32_t code) {
    if (IsBound()) LViewSendCommandUnchecked(hostView, id, code, parent);
}

// Without a window the unit is 0, which makes the panel's scaled lengths 0 as well.
float LDrawPanelHost::DialogUnitX() { return parent ? parent->dialogUnitX : 0.0f; }
float LDrawPanelHost::DialogUnitY() { return parent ? parent->dialogUnitY : 0.0f; }
double LDrawPanelHost::BackingScale() { return backingScale; }

void LDrawPanelHost::PlaceControl(int x, int y, int width, int height) {
    if (IsBound()) parent->PlaceControl(controlId_, x, y, width, height);
}

bool LDrawPanelHost::UsesDarkTheme() { return parent && parent->UsesDarkTheme(); }

std::uint32_t LDrawPanelHost::CurrentModifiers() {
    // Moves the modifier bits from 16-23 of a key code down to 0-7, so a held key at 0x20000 is
    // reported as 0x2.
    return static_cast<std::uint32_t>((LModifierKeysHeld() & kLKeyModifierMask) >> 16);
}

void LDrawPanelHost::GetClipboardText(LString* text) {
    if (text) LClipboard::GetText(text);
}

void LDrawPanelHost::SetClipboardText(const char* text, std::uint64_t length) {
    // The panel hands a counted run of bytes; the clipboard takes a
    // zero-terminated text.
    const std::string copied(text ? text : "", text ? length : 0);
    // The scope stays open across both steps, and the old content is cleared before the new text
    // is set. Null text is treated as empty whatever the length says, and the clipboard is still
    // cleared.
    LClipboardScope scope;
    LClipboard::Clear(&scope);
    LClipboard::SetText(copied.c_str());
}

// Both pointers are lent to the caller; the panel hands them out in its answers to the host window
// and host view queries.
LWindow* LDrawPanelHost::Window() { return parent; }
LNativeView* LDrawPanelHost::View() { return hostView; }
