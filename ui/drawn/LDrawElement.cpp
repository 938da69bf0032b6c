/*
 * Supplies the default behaviour of drawn elements, most of which is forwarding: scaling, capture,
 * focus, notifications and repaint requests go to the owner, which may answer or pass them further
 * up. The chain ends at a root container that owns itself and ignores what reaches it, so the
 * forwarding methods need no null checks as long as owner is set. Property messages are answered
 * locally from the element's fields. Host and handle lookups walk the same chain in a loop and
 * stop at the root.
 */
#include "ui/drawn/LDrawElement.h"

#include "ui/drawn/LDrawContainer.h"
#include "ui/drawn/LDrawHost.h"
#include "ui/drawn/LDrawRegistry.h"

namespace {

// The element of handle 0 and of every free registry entry: paints nothing,
// answers nothing.
class NullElement final : public LDrawElement {
public:
    // Owned by the root, so inherited methods not overridden here, such as Notify and ScaleX,
    // still have an owner to call and end there harmlessly.
    NullElement() : LDrawElement(LDrawRootContainer(), 0) {}
    void Paint(LPaintContext&) override {}
    int HandleMessage(LDrawMessage&) override { return kLDrawNotHandled; }
    int OnEvent(LDrawMessage&) override { return kLDrawNotHandled; }
    void Invalidate() override {}
    void InvalidateRect(const LDrawRect&) override {}
};

// The owner of every panel and its own owner: every request that climbs the
// owner chain ends here.
class RootContainer final : public LDrawContainer {
public:
    // The owner can be set only once the base exists. Because the root owns itself, an inherited
    // method that forwards to owner would call itself forever; a new forwarding virtual therefore
    // needs an override here.
    RootContainer() : LDrawContainer(nullptr, 0) { owner = this; }
    void Paint(LPaintContext&) override {}
    void Notify() override {}
    void Notify(std::int32_t) override {}
    int ScaleX(float) override { return 0; }
    int ScaleY(float) override { return 0; }
    int ScaleToBacking(float) override { return 0; }
    LDrawRect GetHostRect() override { return {}; }
    bool SetCapture(std::uint64_t) override { return false; }
    void ReleaseCapture() override {}
    bool HasCapture(std::uint64_t) override { return false; }
    void SetFocus(std::uint64_t, bool) override {}
    int HandleMessage(LDrawMessage&) override { return kLDrawNotHandled; }
    int OnEvent(LDrawMessage&) override { return kLDrawNotHandled; }
    void Invalidate() override {}
    void InvalidateOwnerRect(const LDrawRect&) override {}
    void InvalidateUnclipped() override {}
    void InvalidateOwnerRectUnclipped(const LDrawRect&) override {}
    void InvalidateRect(const LDrawRect&) override {}
    void InvalidateRectUnclipped(const LDrawRect&) override {}
    void NotifyChild(std::int32_t, std::int32_t) override {}
    void InvalidateChildRect(int, int, const LDrawRect&) override {}
    int ChildOriginX() override { return 0; }
    int ChildOriginY() override { return 0; }
    void EnsureVisible(std::int32_t, std::int32_t) override {}
    void SetClipChildren(bool clip) override { clipChildren = clip; }
};

}  // namespace

// The null element's constructor calls this function, so building the root must not ask for the
// null element in turn.
LDrawContainer* LDrawRootContainer() {
    // Never destroyed: elements may still name it while statics go away.
    static RootContainer* root = new RootContainer;
    return root;
}

LDrawElement* LDrawNullElement() {
    static NullElement* element = new NullElement;
    return element;
}

// Compares addresses, which works because there is one null element and one root per process; the
// first call with a non-null element may create them.
bool LDrawIsReal(const LDrawElement* element) {
    return element && element != LDrawNullElement() && element != LDrawRootContainer();
}

// The owner is stored unchecked, yet most methods below dereference it; an element without a real
// container should name the root, not null.
LDrawElement::LDrawElement(LDrawContainer* owner, std::int32_t id) : id(id), owner(owner) {}

LDrawElement::~LDrawElement() { Unregister(); }

// An element that was never registered has no registry and skips this. The registry pointer is
// kept, so the destructor calls Release again after an explicit Unregister.
void LDrawElement::Unregister() {
    if (registry) registry->Release(this);
}

void LDrawElement::Notify() { owner->NotifyChild(id, 0); }

void LDrawElement::Notify(std::int32_t code) { owner->NotifyChild(id, code); }

int LDrawElement::ScaleX(float units) { return owner->ScaleX(units); }
int LDrawElement::ScaleY(float units) { return owner->ScaleY(units); }
int LDrawElement::ScaleToBacking(float length) { return owner->ScaleToBacking(length); }

// Recursive: the owner resolves its own place first, then its child origin and this rectangle are
// added. With the owner at left 100, a child origin of -20 and rect.left 30, the result starts at
// 110.
LDrawRect LDrawElement::GetHostRect() {
    const LDrawRect host = owner->GetHostRect();
    const float dx = host.left + float(owner->ChildOriginX());
    const float dy = host.top + float(owner->ChildOriginY());
    return LDrawRectOffset(rect, dx, dy);
}

// The handle passes up unchanged, so a container further up learns which element asked and not
// which one forwarded the request.
bool LDrawElement::SetCapture(std::uint64_t h) { return owner->SetCapture(h); }
void LDrawElement::ReleaseCapture() { owner->ReleaseCapture(); }
bool LDrawElement::HasCapture(std::uint64_t h) { return owner->HasCapture(h); }
void LDrawElement::SetFocus(std::uint64_t h, bool set) { owner->SetFocus(h, set); }

int LDrawElement::HandleMessage(LDrawMessage& message) {
    switch (message.code) {
        case kLDrawMouseEntered:
            if (LDrawHost* host = QueryAncestors()) host->SetCursor(LDrawCursor::kArrow);
            return kLDrawHandled;
        case kLDrawGetRect:
        case kLDrawGetBounds: {
            auto* out = static_cast<LDrawRect*>(message.RecordOf(sizeof(LDrawRect)));
            // Both codes return the same rectangle and differ only in the error reported for an
            // unusable record.
            if (!out) return message.code == kLDrawGetBounds ? kLDrawBadBounds : kLDrawBadParameter;
            *out = rect;
            return kLDrawHandled;
        }
        case kLDrawGetHandle: {
            auto* out = static_cast<std::uint64_t*>(message.RecordOf(sizeof(std::uint64_t)));
            if (!out) return kLDrawBadParameter;
            *out = handle;
            return kLDrawHandled;
        }
        case kLDrawSetRect: {
            const auto* in = static_cast<const LDrawRect*>(message.RecordOf(sizeof(LDrawRect)));
            if (!in) return kLDrawBadParameter;
            const LDrawRect moved = *in;
            if (LDrawRectEqual(moved, rect)) return kLDrawHandled;
            // Invalidate reads rect, so the old area must be requested before the assignment and
            // the new one after it; otherwise the element's old image could stay on screen. Empty
            // rectangles have nothing to repaint.
            if (!LDrawRectEmpty(rect)) Invalidate();
            rect = moved;
            if (!LDrawRectEmpty(rect)) Invalidate();
            return kLDrawHandled;
        }
        case kLDrawSetColour:
            colour = message.ColourParam();
            Invalidate();
            return kLDrawHandled;
        // Unlike kLDrawSetColour, this requests no repaint.
        case kLDrawSetSecondColour:
            secondColour = message.ColourParam();
            return kLDrawHandled;
        case kLDrawGetVisible:
            if (std::uint8_t* out = message.FlagOut()) *out = visible;
            return kLDrawHandled;
        case kLDrawHasTooltip:
            if (std::uint8_t* out = message.FlagOut()) *out = 0;
            return kLDrawHandled;
        case kLDrawSetVisible: {
            const std::uint8_t shown = message.FlagParam() ? 1 : 0;
            if (shown != visible) {
                visible = shown;
                // Needed in both directions: hiding must also repaint the area so that what lies
                // beneath appears.
                Invalidate();
            }
            return kLDrawHandled;
        }
        default:
            return kLDrawNotHandled;
    }
}

int LDrawElement::OnEvent(LDrawMessage&) { return kLDrawNotHandled; }

// No offset is needed: rect is already in the owner's coordinates, which are what the owner's
// InvalidateRect expects.
void LDrawElement::Invalidate() { owner->InvalidateRect(rect); }

void LDrawElement::InvalidateOwnerRect(const LDrawRect& r) {
    if (LDrawIsReal(owner)) owner->InvalidateRect(r);
}

void LDrawElement::InvalidateUnclipped() { owner->InvalidateRectUnclipped(rect); }

void LDrawElement::InvalidateOwnerRectUnclipped(const LDrawRect& r) { owner->InvalidateRectUnclipped(r); }

// Shifts r into the owner's coordinates before climbing. For an element at (10, 20), a rectangle
// from (1, 2) to (5, 6) becomes (11, 22) to (15, 26). Nothing is clipped to the element here.
void LDrawElement::InvalidateRect(const LDrawRect& r) { owner->InvalidateRect(LDrawRectOffset(r, rect.left, rect.top)); }

void LDrawElement::InvalidateRectUnclipped(const LDrawRect& r) { InvalidateRect(r); }

int LDrawElement::Send(std::uint32_t code, std::uint64_t param, std::uint64_t param2) {
    LDrawMessage message(code, param, param2);
    return HandleMessage(message);
}

// Although data is const here, handlers of the kLDrawGet codes write their answer through it, so
// pass a writable object for those.
int LDrawElement::SendPointer(std::uint32_t code, const void* data, std::uint64_t size) {
    LDrawMessage message = LDrawMessage::Pointer(code, data, size);
    return HandleMessage(message);
}

LDrawHost* LDrawElement::QueryAncestors() {
    for (LDrawElement* element = this; LDrawIsReal(element); element = element->owner) {
        std::uint64_t answer = 0;
        // The first element to report the message handled ends the climb, even if its answer is 0.
        // The pointer travels as a 64-bit integer.
        if (element->SendPointer(kLDrawGetHost, &answer, sizeof answer) == kLDrawHandled)
            return reinterpret_cast<LDrawHost*>(static_cast<std::uintptr_t>(answer));
    }
    return nullptr;
}

bool LDrawElement::IsDark() {
    LDrawHost* host = QueryAncestors();
    return host && host->UsesDarkTheme();
}

// The nearest registry on the chain decides alone: a handle unknown there is not tried further up
// or in the live table, which serves only chains without a registry.
LDrawElement* LDrawElement::Lookup(std::uint64_t h) const {
    for (const LDrawElement* element = this; LDrawIsReal(element); element = element->owner) {
        if (element->registry) return element->registry->Lookup(h);
    }
    return LDrawRegistry::Live().Lookup(h);
}

LDrawRegistry& LDrawElement::GetLiveElementTable() { return LDrawRegistry::Live(); }
