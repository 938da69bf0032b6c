#pragma once
// LDrawContainer: an element that owns child elements, paints them in its own
// coordinates, routes mouse and keyboard input to them, keeps the mouse
// capture and the keyboard focus of its chain, and shows a tooltip for the
// hovered child.
//
// Children form a list in creation order: the last child is painted last and
// is the topmost for hit testing. The tooltip element is a child like the
// others but is painted after all of them.
//
// Children removed while an event is being dispatched into the container are
// parked (and no longer reachable by handle) until the outermost dispatch
// returns, because an element may clear its own container while it handles a
// click.
//
// Timers: 1000 shows the tooltip 500 ms after the mouse came to rest on a
// child with tooltip text; 1001 hides it.

#include <cstdint>

#include "foundation/threads/LTimerOwner.h"
#include "ui/drawn/LDrawElement.h"

inline constexpr int kLDrawTooltipShowTimer = 1000;
inline constexpr int kLDrawTooltipHideTimer = 1001;
inline constexpr std::int64_t kLDrawTooltipDelayMs = 500;

class LDrawContainer : public LDrawElement, public LTimerOwner {
public:
    LDrawContainer(LDrawContainer* owner, std::int32_t id);
    // Deletes the children and the parked children.
    ~LDrawContainer() override;

    LDrawElement* children = nullptr;
    LDrawElement* pendingDelete = nullptr;
    std::int32_t dispatchDepth = 0;
    std::uint64_t captureHandle = 0;
    std::uint8_t capturing = 0;
    std::uint64_t focusHandle = 0;
    std::uint8_t clipChildren = 1;
    std::int32_t tooltipOwnerId = -1;
    std::uint64_t tooltipHandle = 0;
    std::int32_t lastMouseX = 0;
    std::int32_t lastMouseY = 0;
    std::uint64_t dropListHandle = 0;
    // Whether focus changes of focusable controls repaint them (focus rings).
    std::uint8_t focusDisplay = 0;
    // The flag of kLDrawSetContainerFlag; set at first.
    std::uint8_t containerFlag = 1;
    // Amount a line step of a scroll bar scrolls.
    std::int32_t lineStep = 20;

    void Paint(LPaintContext& context) override;
    bool SetCapture(std::uint64_t handle) override;
    void ReleaseCapture() override;
    bool HasCapture(std::uint64_t handle) override;
    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;
    void Clear() override;
    void InvalidateRect(const LDrawRect& r) override;

    // A child's notification, climbing to the panel.
    virtual void NotifyChild(std::int32_t id, std::int32_t code);
    // Content of a child moved by delta along an axis (0 vertical, 1
    // horizontal); r in this container's coordinates.
    virtual void InvalidateChildRect(int axis, int delta, const LDrawRect& r);
    // Where the children's content lies relative to the host view.
    virtual int ChildOriginX();
    virtual int ChildOriginY();
    // Hook for containers that scroll.
    virtual void OnHook() {}
    // Asks the chain to bring a child into view; the panel hands its own
    // rectangle to the window.
    virtual void EnsureVisible(std::int32_t childId, std::int32_t value);
    void OnTimer(int id) override;
    // Called after the rectangle's size changed.
    virtual void OnSize() {}
    // Hands a key event to the focused element; 0 when there is none.
    virtual int RouteKey(LDrawMessage& event);
    virtual void SetClipChildren(bool clip);

    // --- Helpers -------------------------------------------------------------
    // Appends a child at the end of the list.
    void AppendChild(LDrawElement* child);
    // Delivers an event to the element with the handle, counting the dispatch
    // so that children removed meanwhile outlive it; 6 for no such element.
    int Dispatch(std::uint64_t handle, LDrawMessage& event);
    // Whether the child is still in the list and registered.
    bool StillChild(const LDrawElement* child) const;
    // Deletes the parked children once no dispatch runs.
    void FlushDeferredDeletes();
    // The last visible child whose rectangle holds the point (edges
    // inclusive), else the nearest visible child within ScaleX(0.5); null
    // when none.
    LDrawElement* FindElementAt(float x, float y);
    // The popup (the tooltip element): OnPopupTimer gives it `text` and
    // places it at once when it is visible, otherwise shows it after the
    // delay (timer 1000); CancelPopupTimer stops that timer and hides it.
    void OnPopupTimer(const char* text);
    void CancelPopupTimer();
    // The mouse left the container: every child the mouse was over is told
    // it left (its hover flag cleared), then CancelPopupTimer.
    void DeliverPendingEvents();
    // Moves a popup rectangle that sticks out of the container back inside,
    // next to the last mouse position.
    LDrawRect FitPopupRect(LDrawRect r);

protected:
    // Counts a dispatch into the children for the life of the scope.
    class DispatchScope {
    public:
        explicit DispatchScope(LDrawContainer& container) : container_(container) { ++container_.dispatchDepth; }
        ~DispatchScope() {
            if (--container_.dispatchDepth == 0) container_.FlushDeferredDeletes();
        }
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        LDrawContainer& container_;
    };

    // The clip rectangle of the context's dirty area, made relative to this
    // container's integer origin; the context's area is rewritten likewise.
    LDrawRect LocalizeUpdateRect(LPaintContext& context);
    // Paints the children (and then the tooltip) in container coordinates.
    void PaintChildren(LPaintContext& context, const LDrawRect& clip);
    // Mouse routing of OnEvent.
    int RouteMouse(LDrawMessage& event);
    int TrackMouseMove(LDrawMessage& event);
    // Tells the hovered children that the mouse left.
    void LeaveChildren(LDrawElement* except);
    // Places the tooltip at the last mouse position and shows it.
    void PlaceTooltip(LDrawElement* tooltip, bool show);
};
