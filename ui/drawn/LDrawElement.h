#pragma once
// LDrawElement: the base of every drawn element of a painted form.
//
// An element has a rectangle in its owner's coordinates, an id within its
// form (-1 for anonymous ones), a visible flag, two colours and the hover flag
// that its owner's router keeps. It is owned by its container, which deletes
// it when it is cleared or destroyed, and is named elsewhere by its registry
// handle, never by pointer, whenever it may be deleted first.
//
// Two elements stand at the ends of every chain: the null element (handle 0,
// every free registry entry) and the root container that owns every panel.
// Both ignore painting, invalidation and notification, and every lookup by
// handle treats them as no element at all.

#include <cstdint>

#include "graphics/LPaintContext.h"
#include "ui/drawn/LDrawMessage.h"

class LDrawContainer;
class LDrawHost;
class LDrawRegistry;

class LDrawElement {
public:
    // Sets the fields below; registering is the factory's work.
    LDrawElement(LDrawContainer* owner, std::int32_t id);
    // Frees the element's registry entry when it still names it, so that a
    // stale handle never reaches freed memory.
    virtual ~LDrawElement();
    LDrawElement(const LDrawElement&) = delete;
    LDrawElement& operator=(const LDrawElement&) = delete;

    LDrawElement* next = nullptr;       // the next sibling in the owner's list
    std::uint64_t handle = 0;           // registry index; 0 until registered
    LDrawRegistry* registry = nullptr;  // set when registered
    LDrawRect rect{};                   // in the owner's coordinates
    std::int32_t id = 0;
    LDrawContainer* owner = nullptr;
    std::uint8_t hover = 0;             // the mouse is over it (kept by the owner's router)
    std::uint8_t visible = 1;
    LRGBColor colour = kLDrawWhite;
    LRGBColor secondColour = kLDrawWhite;

    // Draws the element; the context's transformation is at the owner's origin.
    virtual void Paint(LPaintContext& context) = 0;
    // The owner's NotifyChild(id, code).
    virtual void Notify();
    virtual void Notify(std::int32_t code);
    // Dialog units to pixels (rounded to nearest), points to backing pixels;
    // asked of the owner, 0 when no window hosts the chain.
    virtual int ScaleX(float units);
    virtual int ScaleY(float units);
    virtual int ScaleToBacking(float length);
    // The element's rectangle in host-view coordinates.
    virtual LDrawRect GetHostRect();
    // Mouse capture and keyboard focus, kept up the owner chain.
    virtual bool SetCapture(std::uint64_t handle);
    virtual void ReleaseCapture();
    virtual bool HasCapture(std::uint64_t handle);
    virtual void SetFocus(std::uint64_t handle, bool set);
    // Property messages; 0 when the code is not handled.
    virtual int HandleMessage(LDrawMessage& message);
    // Input events; 0 when not handled.
    virtual int OnEvent(LDrawMessage& event);
    // Called once by the factory after registration.
    virtual void OnCreate() {}
    // Containers remove their children.
    virtual void Clear() {}
    // Repaint requests; rectangles of the *Owner* forms are in the owner's
    // coordinates, those of InvalidateRect in the element's own.
    virtual void Invalidate();
    virtual void InvalidateOwnerRect(const LDrawRect& r);
    virtual void InvalidateUnclipped();
    virtual void InvalidateOwnerRectUnclipped(const LDrawRect& r);
    virtual void InvalidateRect(const LDrawRect& r);
    virtual void InvalidateRectUnclipped(const LDrawRect& r);

    // --- Helpers -------------------------------------------------------------
    float Width() const { return rect.right - rect.left; }
    float Height() const { return rect.bottom - rect.top; }
    // HandleMessage with a message built here.
    int Send(std::uint32_t code, std::uint64_t param = 0, std::uint64_t param2 = 0);
    int SendPointer(std::uint32_t code, const void* data, std::uint64_t size);
    // The host of the chain: asks the element and then each owner in turn
    // with kLDrawGetHost, stopping at the null element or the root container;
    // null when nothing answers.
    LDrawHost* QueryAncestors();
    // Whether the hosting window draws dark now (light without a host).
    bool IsDark();
    // The element with the handle in this element's registry (the null
    // element when unknown).
    LDrawElement* Lookup(std::uint64_t handle) const;
    // Unregisters the element (its entry names the null element again).
    void Unregister();
    // The process's table of live elements.
    static LDrawRegistry& GetLiveElementTable();
};

// The null element and the root container, made on first use.
LDrawElement* LDrawNullElement();
LDrawContainer* LDrawRootContainer();
// Neither null nor the null element nor the root container.
bool LDrawIsReal(const LDrawElement* element);

// Picks the light or the dark value.
inline LRGBColor LDrawThemed(bool dark, LRGBColor light, LRGBColor darkValue) { return dark ? darkValue : light; }
