/*
 * Connects a tree of drawn elements to the host control that shows it. Host callbacks are packed
 * into LDrawMessage events and go through OnEvent, which answers focus loss and size changes
 * itself and leaves the rest to the container. In the other direction, redraws, mouse capture,
 * placement and commands go out through the host pointer, which is tested first because a panel
 * can exist without a host. Focus and capture are stored as element handles and not as pointers,
 * so the focused element is looked up each time it is needed.
 */
#include "ui/drawn/LDrawPanel.h"

#include "ui/drawn/LDrawButton.h"
#include "ui/drawn/LDrawHost.h"
#include "ui/drawn/LDrawLabel.h"
#include "ui/drawn/LDrawList.h"
#include "ui/drawn/LDrawPainting.h"
#include "ui/drawn/LDrawRegistry.h"
#include "ui/drawn/LDrawSeparator.h"
#include "ui/drawn/LDrawTextEdit.h"
#include "ui/drawn/LDrawTextField.h"
#include "ui/framework/LWindow.h"

// A null table means the live registry. The panel registers itself here, before any child can be
// added to it.
LDrawPanel::LDrawPanel(LDrawHost* panelHost, std::int32_t id, LDrawRegistry* table)
    : LDrawContainer(LDrawRootContainer(), 0), host(panelHost), controlId(id) {
    (table ? *table : LDrawRegistry::Live()).Register(this);
}

LDrawPanel::~LDrawPanel() { Detach(); }

void LDrawPanel::Attach(LDrawHost* newHost, std::int32_t id) {
    host = newHost;
    controlId = id;
    if (host) host->MakeFirstResponder();
}

// The mouse is released while the host pointer is still set; clearing the pointer first would
// leave the host capturing. Both capture fields are reset so that a later SetCapture can succeed.
// A second call finds no host and changes nothing more.
void LDrawPanel::Detach() {
    if (host && capturing) host->ReleaseMouse();
    capturing = 0;
    captureHandle = 0;
    host = nullptr;
}

void LDrawPanel::Register(LDrawElement* element) { registry->Register(element); }

// --- Host callbacks --------------------------------------------------------------

void LDrawPanel::MouseEvent(std::uint32_t code, int x, int y) {
    LDrawMessage event = LDrawMessage::MouseAt(code, x, y);
    OnEvent(event);
}

void LDrawPanel::WheelEvent(std::uint32_t code, int x, int y, int delta) {
    // Position and delta travel together in one record on the stack, so its address is good only
    // until OnEvent returns.
    LDrawPoint point{x, y, delta};
    LDrawMessage event = LDrawMessage::Pointer(code, &point, sizeof point);
    OnEvent(event);
}

bool LDrawPanel::KeyEvent(std::uint32_t code, std::uint64_t keyCode) {
    // The low 32 bits become the first parameter and the Caps Lock byte is reduced to 0 or 1:
    // 0x100000041 is sent as 0x41 and 1.
    LDrawMessage event(code, keyCode & 0xFFFFFFFFu, ((keyCode >> 32) & 0xFF) ? 1 : 0);
    return OnEvent(event) == kLDrawHandled;
}

void LDrawPanel::OnHostMouseExited() {
    LDrawMessage event(kLDrawEventMouseLeft);
    OnEvent(event);
}
void LDrawPanel::OnHostMouseMove(int x, int y) { MouseEvent(kLDrawEventMouseMove, x, y); }
void LDrawPanel::OnHostLButtonDown(int x, int y) { MouseEvent(kLDrawEventLButtonDown, x, y); }
void LDrawPanel::OnHostLButtonUp(int x, int y) { MouseEvent(kLDrawEventLButtonUp, x, y); }
void LDrawPanel::OnHostLButtonDblClk(int x, int y) { MouseEvent(kLDrawEventLDoubleClick, x, y); }
void LDrawPanel::OnHostRButtonDown(int x, int y) { MouseEvent(kLDrawEventRButtonDown, x, y); }
void LDrawPanel::OnHostRButtonUp(int x, int y) { MouseEvent(kLDrawEventRButtonUp, x, y); }
void LDrawPanel::OnHostWheel(int x, int y, int delta) { WheelEvent(kLDrawEventWheel, x, y, delta); }
// The horizontal delta changes sign on the way in, so 3 arrives as -3; the vertical one is passed
// unchanged.
void LDrawPanel::OnHostHWheel(int x, int y, int delta) { WheelEvent(kLDrawEventHWheel, x, y, -delta); }
bool LDrawPanel::OnHostKeyDown(std::uint64_t keyCode) { return KeyEvent(kLDrawEventKeyDown, keyCode); }
bool LDrawPanel::OnHostKeyRepeat(std::uint64_t keyCode) { return KeyEvent(kLDrawEventKeyRepeat, keyCode); }
bool LDrawPanel::OnHostKeyUp(std::uint64_t keyCode) { return KeyEvent(kLDrawEventKeyUp, keyCode); }
bool LDrawPanel::OnHostChar(std::uint64_t keyCode) { return KeyEvent(kLDrawEventChar, keyCode); }

bool LDrawPanel::OnHostKillFocus() {
    LDrawMessage event(kLDrawEventHostFocusLost);
    return OnEvent(event) == kLDrawHandled;
}

void LDrawPanel::OnHostSize(int width, int height) {
    // The sizes are widened with their sign, and OnEvent takes the low 32 bits back as signed
    // numbers, so a negative value would survive the trip.
    LDrawMessage event(kLDrawEventHostSize, std::uint64_t(std::int64_t(width)), std::uint64_t(std::int64_t(height)));
    OnEvent(event);
}

void LDrawPanel::OnHostPaint(LPaintContext& context) { Paint(context); }

// --- Element overrides ---------------------------------------------------------

void LDrawPanel::Paint(LPaintContext& context) {
    // Kept because the children paint with the same context; its rectangle is put back at the end.
    const LRectD dirty = context.rect;
    // Antialiasing is off for the background only, and on again before the children paint.
    context.SetAntialias(false);
    LDrawFillRect(context, colour, float(int(dirty.x)), float(int(dirty.y)), float(int(dirty.width)),
                  float(int(dirty.height)));
    context.SetAntialias(true);
    // The panel's origin is the host view's.
    const LDrawRect clip{float(int(dirty.x)), float(int(dirty.y)), float(int(dirty.x + dirty.width)),
                         float(int(dirty.y + dirty.height))};
    PaintChildren(context, clip);
    context.rect = dirty;
}

int LDrawPanel::ScaleX(float units) { return host ? int(units * host->DialogUnitX() + 0.5f) : 0; }
int LDrawPanel::ScaleY(float units) { return host ? int(units * host->DialogUnitY() + 0.5f) : 0; }
int LDrawPanel::ScaleToBacking(float length) { return host ? int(double(length) * host->BackingScale() + 0.5) : 0; }

// Starts at zero and not at rect, whose left and top place the control in the window.
LDrawRect LDrawPanel::GetHostRect() { return {0, 0, Width(), Height()}; }

// The first holder keeps the mouse: until ReleaseCapture or Detach, further requests are refused,
// even for the same handle.
bool LDrawPanel::SetCapture(std::uint64_t h) {
    if (capturing) return false;
    captureHandle = h;
    capturing = 1;
    if (host) host->CaptureMouse();
    return true;
}

void LDrawPanel::ReleaseCapture() {
    if (!capturing) return;
    // The state is cleared before the host is called, so a nested call would find nothing left to
    // release.
    captureHandle = 0;
    capturing = 0;
    if (host) host->ReleaseMouse();
}

// The old element hears of its loss while focusHandle still names it, and the new one hears last,
// once the handle and the first responder are set. Asking for the element that already has the
// focus sends it both messages. With set false the focus is cleared whatever h is.
void LDrawPanel::SetFocus(std::uint64_t h, bool set) {
    LDrawElement* old = focusHandle ? Lookup(focusHandle) : nullptr;
    if (LDrawIsReal(old)) old->Send(kLDrawFocusLost);
    if (host) host->MakeFirstResponder();
    focusHandle = set ? h : 0;
    LDrawElement* now = focusHandle ? Lookup(focusHandle) : nullptr;
    if (LDrawIsReal(now)) now->Send(kLDrawFocusGained);
}

int LDrawPanel::HandleMessage(LDrawMessage& message) {
    switch (message.code) {
        case kLDrawGetHost:
        case kLDrawGetHostWindow:
        case kLDrawGetHostView: {
            // The three queries share one 64-bit record, which receives an address as a number, or
            // 0 without a host. A missing record is refused before anything is written.
            auto* out = static_cast<std::uint64_t*>(message.RecordOf(sizeof(std::uint64_t)));
            if (!out) return kLDrawBadParameter;
            const void* answer = host;
            if (message.code == kLDrawGetHostWindow) answer = host ? static_cast<const void*>(host->Window()) : nullptr;
            if (message.code == kLDrawGetHostView) answer = host ? static_cast<const void*>(host->View()) : nullptr;
            *out = reinterpret_cast<std::uintptr_t>(answer);
            return kLDrawHandled;
        }
        case kLDrawSetRect: {
            // The container goes first, and the control is moved only if it handled the message;
            // rect is read after that.
            const int answer = LDrawContainer::HandleMessage(message);
            if (answer == kLDrawHandled && host)
                host->PlaceControl(int(rect.left), int(rect.top), int(Width()), int(Height()));
            return answer;
        }
        default:
            return LDrawContainer::HandleMessage(message);
    }
}

int LDrawPanel::OnEvent(LDrawMessage& event) {
    switch (event.code) {
        case kLDrawEventHostFocusLost: {
            // focusHandle is kept, so the panel still knows its focused element while the host is
            // without the keyboard.
            LDrawElement* focused = focusHandle ? Lookup(focusHandle) : nullptr;
            if (LDrawIsReal(focused)) focused->Send(kLDrawFocusLost);
            return kLDrawHandled;
        }
        case kLDrawEventHostSize:
            // Only the right and bottom edges move: with left = 5, a width of 200 puts right at
            // 205. OnSize runs on the new rectangle, before the repaint is requested.
            rect.right = rect.left + float(std::int32_t(std::uint32_t(event.param)));
            rect.bottom = rect.top + float(std::int32_t(std::uint32_t(event.param2)));
            OnSize();
            Invalidate();
            return kLDrawHandled;
        default:
            return LDrawContainer::OnEvent(event);
    }
}

void LDrawPanel::Invalidate() {
    // The extra pixel covers a fractional size: a width of 100.5 asks for 101.
    if (host) host->InvalidateRect(0, 0, int(Width()) + 1, int(Height()) + 1);
}

void LDrawPanel::InvalidateRect(const LDrawRect& r) {
    if (!LDrawRectEmpty(r)) RedrawRect(r);
}

void LDrawPanel::RedrawRect(const LDrawRect& r) {
    // Cutting off the origin and the size can lose almost a pixel each, which the 2 makes good.
    // For left = 10.7 and right = 20.3 the host repaints from 10 for 11 pixels, up to 21.
    if (host) host->InvalidateRect(int(r.left), int(r.top), int(r.right - r.left + 2), int(r.bottom - r.top + 2));
}

void LDrawPanel::NotifyChild(std::int32_t childId, std::int32_t code) {
    if (host) host->SendCommand(childId, code);
}

// Axis and delta are ignored: the rectangle is repainted whole, with no shifting of pixels already
// drawn.
void LDrawPanel::InvalidateChildRect(int, int, const LDrawRect& r) { InvalidateRect(r); }

// Neither argument is used. The panel asks itself for its rectangle by message and places the host
// control there again.
void LDrawPanel::EnsureVisible(std::int32_t, std::int32_t) {
    LDrawRect own{};
    SendPointer(kLDrawGetRect, &own, sizeof own);
    if (host) host->PlaceControl(int(own.left), int(own.top), int(own.right - own.left), int(own.bottom - own.top));
}

// --- Factories -------------------------------------------------------------------

LDrawElement* LDrawPanel::FindChild(std::int32_t childId) const {
    // Only direct children are searched, in list order, so with duplicate ids the first one is
    // found.
    for (LDrawElement* child = children; child; child = child->next) {
        if (child->id == childId) return child;
    }
    return nullptr;
}

int LDrawPanel::SendItemMessage(std::int32_t childId, std::uint32_t code, std::uint64_t value) {
    LDrawElement* child = FindChild(childId);
    return child ? child->Send(code, value) : kLDrawNotHandled;
}

// In each factory Adopt sets the rectangle, appends and registers the element, and only then calls
// OnCreate, which can therefore count on all three.
LDrawTooltip* LDrawPanel::AddTooltip(std::int32_t id, const LDrawRect& r) { return Adopt(new LDrawTooltip(this, id), r); }
LDrawDropList* LDrawPanel::AddDropList(std::int32_t id, const LDrawRect& r) {
    return Adopt(new LDrawDropList(this, id, r), r);
}
LDrawLabel* LDrawPanel::AddLabel(std::int32_t id, const LDrawRect& r) { return Adopt(new LDrawLabel(this, id), r); }
LDrawHistoryField* LDrawPanel::AddTextField(std::int32_t id, const LDrawRect& r) {
    return Adopt(new LDrawHistoryField(this, id, r), r);
}
LDrawTextField* LDrawPanel::AddLineEdit(std::int32_t id, const LDrawRect& r) {
    return Adopt(new LDrawTextField(this, id, r), r);
}
LDrawTextEdit* LDrawPanel::AddTextEdit(std::int32_t id, const LDrawRect& r) {
    return Adopt(new LDrawTextEdit(this, id, r), r);
}
LDrawSeparator* LDrawPanel::AddSeparator(std::int32_t id, const LDrawRect& r) {
    return Adopt(new LDrawSeparator(this, id), r);
}
LDrawButton* LDrawPanel::AddButton(std::int32_t id, const LDrawRect& r) {
    return Adopt(new LDrawButton(this, id, r, kLDrawAlignCentre), r);
}

LDrawButton* LDrawPanel::AddDefaultButton(const char* caption) {
    LDrawButton* button = AddButton(kLCommandOK, LDrawRect{});
    // The caption and colours are applied to a button that is already registered and created.
    button->SetCaption(caption);
    button->SetAccentColours();
    return button;
}
