/*
 * Holds a linked list of child elements in coordinates of its own, paints them and passes mouse,
 * key and timer input to them. Requests going up to the owner are shifted by this container's
 * position; events going down are shifted to the target's. Any handler may remove children, so
 * elements are looked up by handle, and removal during a dispatch only parks them until
 * FlushDeferredDeletes. Mouse moves also drive the tooltip: TrackMouseMove starts its timer, and
 * OnTimer places and shows it.
 */
#include "ui/drawn/LDrawContainer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/drawn/LDrawPainting.h"
#include "ui/drawn/LDrawRegistry.h"

LDrawContainer::LDrawContainer(LDrawContainer* owner, std::int32_t id) : LDrawElement(owner, id) {}

LDrawContainer::~LDrawContainer() {
    // No timer may reach a container that is going away.
    KillAllTimers();
    // Frees the parked children as well as the current ones. Each is unlinked before it is
    // deleted, so neither list ever points to freed memory.
    for (LDrawElement** list : {&children, &pendingDelete}) {
        while (LDrawElement* child = *list) {
            *list = child->next;
            delete child;
        }
    }
}

// --- Painting ------------------------------------------------------------------

LDrawRect LDrawContainer::LocalizeUpdateRect(LPaintContext& context) {
    // Adding 0.5 before the cut rounds the origin to the nearest pixel: a left edge of 10.6 gives
    // 11, so a dirty x of 31 becomes 20. The context's rectangle is overwritten too, and the
    // caller has to restore it.
    const int originX = int(rect.left + 0.5f);
    const int originY = int(rect.top + 0.5f);
    const int x0 = int(context.rect.x) - originX;
    const int x1 = int(context.rect.x + context.rect.width) - originX;
    const int y0 = int(context.rect.y) - originY;
    const int y1 = int(context.rect.y + context.rect.height) - originY;
    context.rect = {double(x0), double(y0), double(x1 - x0), double(y1 - y0)};
    return {float(x0), float(y0), float(x1), float(y1)};
}

void LDrawContainer::PaintChildren(LPaintContext& context, const LDrawRect& clip) {
    auto paint = [&](LDrawElement* child) {
        // Without clipping, a child is painted in full even if it lies outside the dirty area.
        if (!clipChildren) {
            child->Paint(context);
            return;
        }
        LDrawRect area;
        if (!LDrawRect::Intersect(&area, child->rect, clip)) return;
        LDrawClip clipped(context, area);
        child->Paint(context);
    };
    for (LDrawElement* child = children; child; child = child->next) {
        // The tooltip and the open drop list are left out here and painted after the loop, on top
        // of the rest. Handle 0 means there is none, so it is tested first.
        if (!child->visible || (tooltipHandle && child->handle == tooltipHandle)) continue;
        if (dropListHandle && child->handle == dropListHandle) continue;
        paint(child);
    }
    // An open drop list lies over the fields, whatever their order.
    LDrawElement* dropList = dropListHandle ? Lookup(dropListHandle) : nullptr;
    // The handle could belong to an element of another container, whose rectangle would be in
    // other coordinates; hence the check of the owner.
    if (LDrawIsReal(dropList) && dropList->visible && dropList->owner == this) paint(dropList);
    LDrawElement* tooltip = tooltipHandle ? Lookup(tooltipHandle) : nullptr;
    if (LDrawIsReal(tooltip) && tooltip->visible) tooltip->Paint(context);
}

void LDrawContainer::Paint(LPaintContext& context) {
    LDrawTranslation origin(context, rect.left, rect.top);
    // The dirty area is put back afterwards, so that the siblings painted
    // after this container still see it.
    const LRectD dirty = context.rect;
    const LDrawRect clip = LocalizeUpdateRect(context);
    PaintChildren(context, clip);
    context.rect = dirty;
}

// --- Invalidation -----------------------------------------------------------------

void LDrawContainer::InvalidateRect(const LDrawRect& r) {
    if (LDrawRectEmpty(r)) return;
    // From the children's coordinates to the owner's: with this container at (100, 50), a child
    // area starting at (10, 10) is reported at (110, 60). When clipping, whatever lies outside the
    // container is dropped, since it can't be seen.
    LDrawRect shifted = LDrawRectOffset(r, rect.left, rect.top);
    if (clipChildren && !LDrawRect::Intersect(&shifted, shifted, rect)) return;
    owner->InvalidateRect(shifted);
}

void LDrawContainer::NotifyChild(std::int32_t childId, std::int32_t code) { owner->NotifyChild(childId, code); }

void LDrawContainer::InvalidateChildRect(int axis, int delta, const LDrawRect& r) {
    owner->InvalidateChildRect(axis, delta, LDrawRectOffset(r, rect.left, rect.top));
}

int LDrawContainer::ChildOriginX() { return owner->ChildOriginX(); }
int LDrawContainer::ChildOriginY() { return owner->ChildOriginY(); }

// The child's id is replaced by this container's own, because the owner knows the container and
// not what is inside it. NotifyChild, in contrast, passes the child's id up unchanged.
void LDrawContainer::EnsureVisible(std::int32_t, std::int32_t value) { owner->EnsureVisible(id, value); }

// The setting also goes to the owner, so through nested containers it travels all the way up.
void LDrawContainer::SetClipChildren(bool clip) {
    clipChildren = clip ? 1 : 0;
    owner->SetClipChildren(clip);
}

// --- Children ------------------------------------------------------------------------

void LDrawContainer::AppendChild(LDrawElement* child) {
    // Cuts the child off from whatever followed it, so it must not be in another list. New
    // children go to the end, which means they are painted over earlier ones and win the hit test.
    child->next = nullptr;
    LDrawElement** link = &children;
    while (*link) link = &(*link)->next;
    *link = child;
}

// Tells whether a child collected earlier is still here after handlers have run. It reads the
// child's handle, so the memory must still exist: callers keep a DispatchScope open, during which
// Clear parks children instead of deleting them.
bool LDrawContainer::StillChild(const LDrawElement* child) const {
    if (!child || Lookup(child->handle) != child) return false;
    for (const LDrawElement* c = children; c; c = c->next) {
        if (c == child) return true;
    }
    return false;
}

void LDrawContainer::Clear() {
    while (LDrawElement* child = children) {
        // Unlinked before anything else happens to it, so code that runs during the removal no
        // longer finds the child in the list.
        children = child->next;
        child->next = nullptr;
        // A removed child is no longer reachable by handle at once; while a
        // dispatch runs it stays in memory until the dispatch returns.
        child->Unregister();
        if (capturing && captureHandle == child->handle) ReleaseCapture();
        if (dispatchDepth > 0) {
            child->next = pendingDelete;
            pendingDelete = child;
        } else {
            child->Clear();
            delete child;
        }
    }
    // Both belonged to children that are now gone; painting and hit testing treat 0 as none.
    tooltipHandle = 0;
    dropListHandle = 0;
    Invalidate();
}

// Frees what Clear parked. The areas of the visible children are joined and repainted in one go
// after the last one is deleted.
void LDrawContainer::FlushDeferredDeletes() {
    LDrawRect dirty{};
    while (LDrawElement* child = pendingDelete) {
        // Taken off the list before it is deleted, so a nested call would not meet the same child
        // again.
        pendingDelete = child->next;
        child->next = nullptr;
        if (child->visible && !LDrawRectEmpty(child->rect)) dirty = LDrawRectUnion(dirty, child->rect);
        child->Unregister();
        child->Clear();
        delete child;
    }
    if (!LDrawRectEmpty(dirty)) InvalidateRect(dirty);
}

// Expects the event in the target's coordinates already. A handle of 0, or one that no longer
// resolves, gives kLDrawBadParameter. The scope keeps the target in memory even if its handler
// clears this container.
int LDrawContainer::Dispatch(std::uint64_t target, LDrawMessage& event) {
    DispatchScope scope(*this);
    LDrawElement* element = target ? Lookup(target) : nullptr;
    if (!LDrawIsReal(element)) return kLDrawBadParameter;
    return element->OnEvent(event);
}

LDrawElement* LDrawContainer::FindElementAt(float x, float y) {
    // The open drop list is on top, so it takes the clicks that land on it.
    LDrawElement* dropList = dropListHandle ? Lookup(dropListHandle) : nullptr;
    if (LDrawIsReal(dropList) && dropList->visible && dropList->owner == this &&
        LDrawRectContains(dropList->rect, x, y))
        return dropList;
    LDrawElement* hit = nullptr;
    for (LDrawElement* child = children; child; child = child->next) {
        // Goes on to the end of the list: the last match is the one painted on top.
        if (child->visible && LDrawRectContains(child->rect, x, y)) hit = child;
    }
    if (hit) return hit;
    // Nothing was hit directly, so the nearest child within half a unit is taken. Distances are
    // compared squared: with a reach of 4 the limit is 16, so a point 3 left of and 2 above a
    // corner (9 + 4 = 13) still hits, while 3 and 3 (18) misses. On a tie the later child wins.
    const float reach = float(ScaleX(0.5f));
    float limit = reach * reach;
    for (LDrawElement* child = children; child; child = child->next) {
        if (!child->visible) continue;
        // Zero while the point is level with the child; otherwise the gap to its nearer side.
        const float dx = std::max({child->rect.left - x, x - child->rect.right, 0.0f});
        const float dy = std::max({child->rect.top - y, y - child->rect.bottom, 0.0f});
        const float distance = dx * dx + dy * dy;
        if (distance <= limit) {
            hit = child;
            limit = distance;
        }
    }
    return hit;
}

// --- Capture and focus -----------------------------------------------------------------

bool LDrawContainer::SetCapture(std::uint64_t h) {
    // Each level remembers its direct child and gives the owner its own handle, so captured events
    // can find their way down one container at a time.
    captureHandle = h;
    capturing = 1;
    return owner->SetCapture(handle);
}

void LDrawContainer::ReleaseCapture() {
    // Without a capture here the owner isn't called, so a capture held elsewhere is not dropped.
    // The state is cleared before the owner is told, so a call coming back ends at this line.
    if (!capturing) return;
    captureHandle = 0;
    capturing = 0;
    owner->ReleaseCapture();
}

bool LDrawContainer::HasCapture(std::uint64_t h) { return capturing && captureHandle == h; }

// --- Messages ------------------------------------------------------------------------

int LDrawContainer::HandleMessage(LDrawMessage& message) {
    switch (message.code) {
        case kLDrawGetFirstChild:
        case kLDrawGetLastChild: {
            auto* out = static_cast<std::uint64_t*>(message.RecordOf(sizeof(std::uint64_t)));
            if (!out) return kLDrawBadChildQuery;
            // An empty container answers with handle 0.
            LDrawElement* chosen = children;
            if (message.code == kLDrawGetLastChild) {
                while (chosen && chosen->next) chosen = chosen->next;
            }
            *out = chosen ? chosen->handle : 0;
            return kLDrawHandled;
        }
        case kLDrawGetFocusRect: {
            auto* out = static_cast<LDrawRect*>(message.RecordOf(sizeof(LDrawRect)));
            if (!out) return kLDrawBadParameter;
            LDrawElement* focused = focusHandle ? Lookup(focusHandle) : nullptr;
            // With nothing focused the record is left untouched and the answer is still handled,
            // so the sender should fill it in beforehand.
            if (LDrawIsReal(focused)) *out = focused->rect;
            return kLDrawHandled;
        }
        case kLDrawToFocused: {
            LDrawElement* focused = focusHandle ? Lookup(focusHandle) : nullptr;
            // The code is passed on unchanged, so a focused container hands the message to its own
            // focused child.
            return LDrawIsReal(focused) ? focused->HandleMessage(message) : kLDrawNotHandled;
        }
        case kLDrawToEveryChild: {
            DispatchScope scope(*this);
            // Works on a snapshot because a handler may add or remove children. Those removed
            // meanwhile are skipped, and each child gets a fresh copy, so that what one writes
            // into the message doesn't reach the next.
            std::vector<LDrawElement*> list;
            for (LDrawElement* child = children; child; child = child->next) list.push_back(child);
            for (LDrawElement* child : list) {
                if (!StillChild(child)) continue;
                LDrawMessage copy = message;
                child->HandleMessage(copy);
            }
            return kLDrawHandled;
        }
        case kLDrawSetContainerFlag:
            containerFlag = message.FlagParam() ? 1 : 0;
            return kLDrawHandled;
        case kLDrawSetRect: {
            // The size is taken before the base class applies the new rectangle; merely moving the
            // container doesn't trigger OnSize.
            const float width = Width(), height = Height();
            const int answer = LDrawElement::HandleMessage(message);
            if (answer == kLDrawHandled && (Width() != width || Height() != height)) OnSize();
            return answer;
        }
        default:
            return LDrawElement::HandleMessage(message);
    }
}

// --- Input routing -----------------------------------------------------------------------

int LDrawContainer::OnEvent(LDrawMessage& event) {
    switch (event.Category()) {
        case kLDrawCategoryElement:
            // Of the element events only the mouse leaving matters: the pointer is then over no
            // child either, so hover and tooltip are cleared.
            if (event.code != kLDrawEventMouseLeft) return kLDrawNotHandled;
            DeliverPendingEvents();
            return kLDrawHandled;
        case kLDrawCategoryKey:
            return RouteKey(event);
        case kLDrawCategoryMouse:
            return RouteMouse(event);
        default:
            return kLDrawNotHandled;
    }
}

int LDrawContainer::RouteKey(LDrawMessage& event) {
    // A focus that no longer resolves makes the key not handled, where Dispatch would report a bad
    // parameter.
    if (!focusHandle || !LDrawIsReal(Lookup(focusHandle))) return kLDrawNotHandled;
    return Dispatch(focusHandle, event);
}

void LDrawContainer::DeliverPendingEvents() {
    // LeaveChildren touches children after their handlers have run, so the scope has to be open
    // around it.
    DispatchScope scope(*this);
    LeaveChildren(nullptr);
    CancelPopupTimer();
}

void LDrawContainer::LeaveChildren(LDrawElement* except) {
    // Collected first, since the handlers below may change the list. Hover is tested again before
    // each call because an earlier handler may have ended it.
    std::vector<LDrawElement*> list;
    for (LDrawElement* child = children; child; child = child->next) {
        if (child != except && child->hover) list.push_back(child);
    }
    for (LDrawElement* child : list) {
        if (!StillChild(child) || !child->hover) continue;
        // Cleared before the event goes out, so that a mouse move handled inside it doesn't report
        // the same leave twice.
        child->hover = 0;
        LDrawMessage leave(kLDrawEventMouseLeft);
        child->OnEvent(leave);
        if (child->id == tooltipOwnerId) CancelPopupTimer();
    }
}

int LDrawContainer::RouteMouse(LDrawMessage& event) {
    // A captured child gets the event wherever the pointer is, so its coordinates may be negative:
    // x = 95 for a child at 100 arrives as -5. If the container captured the mouse for itself, the
    // event takes the normal route.
    if (capturing && captureHandle != handle) {
        if (!captureHandle) return kLDrawBadParameter;
        LDrawElement* target = Lookup(captureHandle);
        if (!LDrawIsReal(target)) return kLDrawBadParameter;
        event.Translate(int(target->rect.left), int(target->rect.top));
        return Dispatch(captureHandle, event);
    }
    if (event.code == kLDrawEventMouseMove) return TrackMouseMove(event);
    const LDrawPoint point = event.GetPoint();
    // Clicks may use the tolerance of FindElementAt; moves need the pointer to be inside the
    // child.
    LDrawElement* target = FindElementAt(float(point.x), float(point.y));
    if (!target) return kLDrawNotHandled;
    event.Translate(int(target->rect.left), int(target->rect.top));
    return Dispatch(target->handle, event);
}

int LDrawContainer::TrackMouseMove(LDrawMessage& event) {
    const LDrawPoint point = event.GetPoint();
    DispatchScope scope(*this);
    LDrawElement* target = nullptr;
    for (LDrawElement* child = children; child; child = child->next) {
        if (child->visible && LDrawRectContains(child->rect, float(point.x), float(point.y))) target = child;
    }
    bool anyLeft = false;
    for (LDrawElement* child = children; child; child = child->next) {
        if (child != target && child->hover) anyLeft = true;
    }
    // The old child is left before the new one is entered, so two children are not hovered at
    // once.
    LeaveChildren(target);
    // Stored before the event is shifted to the target, because the tooltip is placed in this
    // container's coordinates.
    lastMouseX = point.x;
    lastMouseY = point.y;
    if (!target) {
        // The pointer went from a child to bare ground, so the container itself counts as entered.
        if (anyLeft) Send(kLDrawMouseEntered);
        return kLDrawNotHandled;
    }
    // A leave handler may have removed the target. The same check is repeated after each call
    // below that runs foreign code.
    if (!StillChild(target)) return kLDrawNotHandled;
    event.Translate(int(target->rect.left), int(target->rect.top));
    if (!target->hover) {
        // Set first, so that a move arriving during the calls below doesn't enter the child again.
        target->hover = 1;
        target->Send(kLDrawMouseEntered);
        std::uint8_t hasTooltip = 0;
        if (StillChild(target)) target->SendPointer(kLDrawHasTooltip, &hasTooltip, 1);
        if (hasTooltip && StillChild(target)) {
            char text[kLShortStringSize] = {};
            target->SendPointer(kLDrawGetTooltipText, text, sizeof text);
            OnPopupTimer(text);
            tooltipOwnerId = target->id;
        }
        if (StillChild(target)) {
            // The event was shifted above, so this point is already relative to the target.
            const LDrawPoint relative = event.GetPoint();
            LDrawMessage enter = LDrawMessage::MouseAt(kLDrawEventMouseEnter, relative.x, relative.y);
            target->OnEvent(enter);
        }
    }
    if (!StillChild(target)) return kLDrawNotHandled;
    return Dispatch(target->handle, event);
}

// --- Tooltip ---------------------------------------------------------------------------------

void LDrawContainer::OnPopupTimer(const char* text) {
    LDrawElement* tooltip = tooltipHandle ? Lookup(tooltipHandle) : nullptr;
    if (!LDrawIsReal(tooltip)) return;
    tooltip->Send(kLDrawSetText, reinterpret_cast<std::uintptr_t>(text));
    std::uint8_t shown = 0;
    tooltip->SendPointer(kLDrawGetVisible, &shown, 1);
    // A tooltip already on screen just moves to the new place; otherwise the delay starts, and
    // OnTimer shows it.
    if (shown)
        PlaceTooltip(tooltip, false);
    else
        SetTimer(kLDrawTooltipShowTimer, kLDrawTooltipDelayMs);
}

void LDrawContainer::CancelPopupTimer() {
    // Covers both stages: a tooltip still waiting loses its timer, and one already shown is
    // hidden.
    KillTimer(kLDrawTooltipShowTimer);
    LDrawElement* tooltip = tooltipHandle ? Lookup(tooltipHandle) : nullptr;
    if (LDrawIsReal(tooltip)) tooltip->Send(kLDrawSetVisible, 0);
}

void LDrawContainer::PlaceTooltip(LDrawElement* tooltip, bool show) {
    const float margin = float(ScaleY(1.5f));
    // Starts as an empty rectangle a little below and to the right of the pointer, which the
    // tooltip then adjusts to its preferred size. The final rectangle is set before the tooltip is
    // shown, so it doesn't flash up in its old place.
    LDrawRect wanted{float(lastMouseX) + margin, float(lastMouseY) + margin, 0, 0};
    wanted.right = wanted.left;
    wanted.bottom = wanted.top;
    tooltip->SendPointer(kLDrawGetPreferredRect, &wanted, sizeof wanted);
    const LDrawRect fitted = FitPopupRect(wanted);
    tooltip->SendPointer(kLDrawSetRect, &fitted, sizeof fitted);
    if (show) tooltip->Send(kLDrawSetVisible, 1);
}

LDrawRect LDrawContainer::FitPopupRect(LDrawRect r) {
    LDrawRect bounds{};
    SendPointer(kLDrawGetBounds, &bounds, sizeof bounds);
    // Moved to start at (0, 0), because the pointer and the tooltip are in local coordinates: 100
    // to 500 becomes 0 to 400.
    bounds = {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    if (r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom) return r;
    const float margin = float(ScaleY(1.5f));
    const float width = r.right - r.left, height = r.bottom - r.top;
    // Above and to the left of the pointer, never at negative coordinates.
    if (r.bottom > bounds.bottom) {
        // With a height of 300, the pointer at 290, a margin of 25 and a tooltip 40 high, the
        // first try would end at 355. It moves to 290 - 25 - 40 = 225 and ends at 265. The
        // horizontal direction is corrected separately.
        r.top = std::max(0.0f, float(lastMouseY) - margin - height);
        r.bottom = r.top + height;
    }
    if (r.right > bounds.right) {
        r.left = std::max(0.0f, float(lastMouseX) - margin - width);
        r.right = r.left + width;
    }
    return r;
}

void LDrawContainer::OnTimer(int timer) {
    if (timer == kLDrawTooltipHideTimer) {
        KillTimer(kLDrawTooltipHideTimer);
        CancelPopupTimer();
        return;
    }
    if (timer != kLDrawTooltipShowTimer) return;
    // The show timer fires once.
    KillTimer(kLDrawTooltipShowTimer);
    // The container may have been hidden during the delay, and the tooltip may be gone or already
    // shown; in each case there is nothing left to do.
    if (!visible) return;
    LDrawElement* tooltip = tooltipHandle ? Lookup(tooltipHandle) : nullptr;
    if (!LDrawIsReal(tooltip)) return;
    std::uint8_t shown = 0;
    tooltip->SendPointer(kLDrawGetVisible, &shown, 1);
    if (!shown) PlaceTooltip(tooltip, true);
}
