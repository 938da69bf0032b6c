/*
 * Decides which scroll bars the content needs, lays them out and turns input into clamped offsets.
 * UpdateScrollBars does the central work: it measures the content, picks and places the bars, and
 * pulls the offsets back into range. Bar notifications, wheel events and requests to show a child
 * end in a set-offset message to the view itself, which SetOffset clamps, passes to the bar and
 * repaints. Three coordinate systems meet here, the owner's for rect, the view's for the bars and
 * the content's for children, and the event and invalidation methods convert between them.
 */
#include "ui/drawn/LDrawScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/drawn/LDrawLabel.h"
#include "ui/drawn/LDrawControl.h"
#include "ui/drawn/LDrawRegistry.h"
#include "ui/drawn/LDrawScrollBar.h"

LDrawScrollView::LDrawScrollView(LDrawContainer* owner, std::int32_t id, const LDrawRect& created)
    : LDrawContainer(owner, id), heightAtCreation(created.bottom - created.top) {
    const bool dark = IsDark();
    colour = LDrawThemed(dark, kLDrawWhite, LDrawGrey(48));
    secondColour = LDrawThemed(dark, LDrawGrey(173), LDrawGrey(32));
    disabledBackground = LDrawThemed(dark, LDrawGrey(200), LDrawGrey(64));
    textColour = LDrawThemed(dark, LDrawGrey(0), kLDrawWhite);
    font.size = 1.0f;
}

LDrawScrollView::~LDrawScrollView() { DestroyBars(); }

void LDrawScrollView::DestroyBars() {
    // CreateScrollBars makes the three together, so a null pointer means there is nothing to take
    // down. A second call, as from the destructor after Clear, does nothing.
    if (!verticalBar || !horizontalBar || !corner) return;
    for (LDrawElement* bar : {static_cast<LDrawElement*>(verticalBar), static_cast<LDrawElement*>(horizontalBar),
                              static_cast<LDrawElement*>(corner)}) {
        // The registry entry goes before the object, or its handle would still lead to freed
        // memory.
        bar->Unregister();
        delete bar;
    }
    verticalBar = horizontalBar = nullptr;
    corner = nullptr;
}

void LDrawScrollView::CreateStep() {
    font.size = float(int(ScaleY(1.0f)));
    font.sizeUnit = kLFontUnitLinePixels;
}

// NotifyChild recognises the bars by id + 1 and id + 2, so content children must not use those
// ids. The pointers are overwritten without a delete, so existing bars have to go through
// DestroyBars before this runs again.
void LDrawScrollView::CreateScrollBars() {
    LDrawRegistry& table = registry ? *registry : LDrawRegistry::Live();
    verticalBar = new LDrawVScrollBar(this, id + 1);
    horizontalBar = new LDrawHScrollBar(this, id + 2);
    corner = new LDrawScrollCorner(this, id + 3);
    verticalBarHandle = table.Register(verticalBar);
    horizontalBarHandle = table.Register(horizontalBar);
    cornerHandle = table.Register(corner);
    const LRGBColor cornerColour = LDrawThemed(IsDark(), LDrawGrey(225), LDrawGrey(64));
    corner->SendPointer(kLDrawSetColour, &cornerColour, sizeof cornerColour);
}

// --- Geometry --------------------------------------------------------------------

void LDrawScrollView::GetNeededScrollBars(bool* vertical, bool* horizontal) {
    const float contentWidth = contentRect.right - contentRect.left;
    const float contentHeight = contentRect.bottom - contentRect.top;
    float w = Width(), h = Height();
    const float t = BarThickness();
    *vertical = *horizontal = false;
    // One bar takes room from the other direction, so adding it can make the other necessary. With
    // bars 12 thick in a 100 by 100 view, content 95 by 150 needs the vertical bar, which leaves
    // 88 across and so brings in the horizontal one. Content that fits exactly needs no bar.
    if (w < contentWidth) {
        *horizontal = true;
        h -= t;
    }
    if (h < contentHeight) {
        *vertical = true;
        if (!*horizontal && w - t < contentWidth) *horizontal = true;
    }
}

// Joins the rectangles of the direct children, leaving out hidden ones and those without area.
// Left and top are then set to 0, so offset 0 shows the content origin wherever the first child
// lies.
void LDrawScrollView::UpdateContentExtent() {
    LDrawRect extent{};
    for (LDrawElement* child = children; child; child = child->next) {
        if (child->visible && child->Width() > 0 && child->Height() > 0) extent = LDrawRectUnion(extent, child->rect);
    }
    extent.left = extent.top = 0;
    extent.bottom += float(bottomMargin);
    contentRect = extent;
}

void LDrawScrollView::UpdateScrollBars() {
    UpdateContentExtent();
    bool vertical = false, horizontal = false;
    GetNeededScrollBars(&vertical, &horizontal);
    // Stored even without bar objects, because kLDrawGetBounds and SetOffset work out the visible
    // area from these flags. They must be set before the clamping below, which goes through
    // SetOffset.
    verticalBarShown = vertical;
    horizontalBarShown = horizontal;
    if (!verticalBar || !horizontalBar || !corner) return;
    horizontalBar->Send(kLDrawSetVisible, horizontal);
    verticalBar->Send(kLDrawSetVisible, vertical);
    corner->Send(kLDrawSetVisible, horizontal && vertical);
    const float w = Width(), h = Height(), t = BarThickness();

    // Bars are placed in the view's own coordinates, from 0 to w. When both show, each stops one
    // thickness short to leave the corner free.
    const LDrawRect verticalRect{w - t, 0, w, horizontal ? h - t : h};
    verticalBar->SendPointer(kLDrawSetRect, &verticalRect, sizeof verticalRect);
    const float height = contentRect.bottom - contentRect.top;
    verticalBar->SendPointer(kLDrawSetScrollRange, &height, sizeof height);
    {
        // The lowest offset puts the content's end at the visible end: content 300 high with 100
        // visible allows -200 to 0, so an offset of -250 left from longer content becomes -200.
        // Content shorter than the view gives 0 for both limits.
        const int low = -int(std::max(contentRect.bottom - (horizontal ? h - t : h), contentRect.top));
        const int high = -int(contentRect.top);
        const int clamped = std::max(low, std::min(verticalOffset, high));
        // Sent as a message rather than assigned, so that the change also repaints, reaches the
        // bar and respects verticalScrollingAllowed. The cast through int64 keeps the sign until
        // the handler narrows the value to 32 bits.
        if (clamped != verticalOffset) Send(kLDrawSetVerticalOffset, std::uint64_t(std::int64_t(clamped)));
    }
    verticalBar->Send(kLDrawSetVisible, vertical);
    if (vertical) verticalBar->Send(kLDrawSetScrollPosition, std::uint64_t(std::int64_t(verticalOffset)));

    const LDrawRect horizontalRect{0, h - t, vertical ? w - t : w, h};
    horizontalBar->SendPointer(kLDrawSetRect, &horizontalRect, sizeof horizontalRect);
    const float width = contentRect.right - contentRect.left;
    horizontalBar->SendPointer(kLDrawSetScrollRange, &width, sizeof width);
    {
        const int low = -int(std::max(contentRect.right - (vertical ? w - t : w), contentRect.left));
        const int high = -int(contentRect.left);
        const int clamped = std::max(low, std::min(horizontalOffset, high));
        if (clamped != horizontalOffset) Send(kLDrawSetHorizontalOffset, std::uint64_t(std::int64_t(clamped)));
    }
    horizontalBar->Send(kLDrawSetVisible, horizontal);
    if (horizontal) horizontalBar->Send(kLDrawSetScrollPosition, std::uint64_t(std::int64_t(horizontalOffset)));

    const LDrawRect cornerRect{w - t, h - t, w, h};
    corner->SendPointer(kLDrawSetRect, &cornerRect, sizeof cornerRect);
}

// Asked through the message so that a derived view can answer for itself, as LDrawTextEdit does to
// leave out its frame.
LDrawRect LDrawScrollView::ClientRect() {
    LDrawRect client{};
    SendPointer(kLDrawGetBounds, &client, sizeof client);
    return client;
}

// --- Offsets ---------------------------------------------------------------------------

void LDrawScrollView::SetOffset(bool vertical, std::int32_t value) {
    const float t = BarThickness();
    int low, high;
    if (vertical) {
        // The limits are worked out from the shown flags, so callers may pass values out of range.
        // With content 300 high, a view of 100 and a horizontal bar of 12, 88 are visible and the
        // lowest offset is -212.
        const float visibleHeight = Height() - (horizontalBarShown ? t : 0);
        low = -int(std::max(contentRect.bottom - visibleHeight, contentRect.top));
        high = -int(contentRect.top);
    } else {
        const float visibleWidth = Width() - (verticalBarShown ? t : 0);
        low = -int(std::max(contentRect.right - visibleWidth, contentRect.left));
        high = -int(contentRect.left);
    }
    value = std::max(low, std::min(value, high));
    std::int32_t& offset = vertical ? verticalOffset : horizontalOffset;
    const std::int32_t old = offset;
    offset = value;
    LDrawScrollBar* bar = vertical ? verticalBar : horizontalBar;
    if (bar) bar->Send(kLDrawSetScrollPosition, std::uint64_t(std::int64_t(value)));
    // Passing exactly ClientRect matters: InvalidateChildRect recognises it and sends it on
    // unmoved.
    if (value != old) InvalidateChildRect(vertical ? 0 : 1, value - old, ClientRect());
}

// Turns the bar's state into an offset between minimum and 0. With a range of 300 and a length of
// 100 the minimum is -200, so a drag to fraction 0.5 gives -100, and a page forward from there
// gives -200. Moving back adds, because offsets are negative.
void LDrawScrollView::ScrollByBar(bool vertical) {
    LDrawScrollBar* bar = vertical ? verticalBar : horizontalBar;
    if (!bar) return;
    LDrawScrollInfo info;
    bar->SendPointer(kLDrawGetScrollInfo, &info, sizeof info);
    const float minimum = info.range < info.length ? 0.0f : -(info.range - info.length);
    const std::int32_t offset = vertical ? verticalOffset : horizontalOffset;
    std::int32_t next = offset;
    switch (info.state) {
        case kLDrawScrollIdle:
        case kLDrawScrollDragging: {
            const float value = info.fraction * minimum;
            // A fraction that is not finite keeps the current offset, since converting it to an
            // integer would be undefined.
            next = std::isfinite(value) ? std::int32_t(value) : offset;
            break;
        }
        case kLDrawScrollBackHeld: next = offset + lineStep; break;
        case kLDrawScrollForwardHeld: next = offset - lineStep; break;
        case kLDrawScrollPageBack: next = offset + std::int32_t(info.length); break;
        case kLDrawScrollPageForward: next = offset - std::int32_t(info.length); break;
        default: break;
    }
    next = std::max(std::int32_t(minimum), std::min(next, 0));
    Send(vertical ? kLDrawSetVerticalOffset : kLDrawSetHorizontalOffset, std::uint64_t(std::int64_t(next)));
}

void LDrawScrollView::NotifyChild(std::int32_t childId, std::int32_t code) {
    lastNotifyingChild = childId;
    if (childId == id + 1 || childId == id + 2) {
        const bool vertical = childId == id + 1;
        // The offset and lastScrollKind are updated before the owner hears of the scroll, so an
        // owner that asks for them in its handler gets the new values. It is told the view's id,
        // not the bar's.
        ScrollByBar(vertical);
        lastScrollKind = vertical ? 1 : 2;
        owner->NotifyChild(id, vertical ? 1 : 2);
        return;
    }
    lastScrollKind = 0;
    owner->NotifyChild(childId, code);
}

int LDrawScrollView::ChildOriginX() { return owner->ChildOriginX() + horizontalOffset; }
int LDrawScrollView::ChildOriginY() { return owner->ChildOriginY() + verticalOffset; }

void LDrawScrollView::InvalidateRect(const LDrawRect& r) {
    if (LDrawRectEmpty(r)) return;
    // Goes from content to owner coordinates: with rect.left 20 and horizontalOffset -30, a left
    // edge of 50 becomes 40.
    LDrawRect moved = LDrawRectOffset(r, rect.left + float(horizontalOffset), rect.top + float(verticalOffset));
    if (clipChildren && !LDrawRect::Intersect(&moved, moved, rect)) return;
    owner->InvalidateRect(moved);
}

void LDrawScrollView::InvalidateRectUnclipped(const LDrawRect& r) {
    if (LDrawRectEmpty(r)) return;
    owner->InvalidateRectUnclipped(LDrawRectOffset(r, rect.left, rect.top));
}

void LDrawScrollView::InvalidateChildRect(int axis, int delta, const LDrawRect& r) {
    const LDrawRect client = ClientRect();
    LDrawRect moved = r;
    // A rectangle equal to the client area is SetOffset's request and is already in owner
    // coordinates. Others are taken as content coordinates, so they are moved and clipped first,
    // and dropped if nothing of them is in view.
    if (!LDrawRectEqual(r, client)) {
        moved = LDrawRectOffset(r, rect.left + float(horizontalOffset), rect.top + float(verticalOffset));
        if (!LDrawRect::Intersect(&moved, moved, client)) return;
    }
    owner->InvalidateChildRect(axis, delta, moved);
}

void LDrawScrollView::EnsureVisible(std::int32_t childId, std::int32_t value) {
    LDrawElement* child = children;
    while (child && child->id != childId) child = child->next;
    if (child) {
        LDrawRect area{};
        child->SendPointer(kLDrawGetRect, &area, sizeof area);
        const LDrawRect client = ClientRect();
        area = LDrawRectOffset(area, rect.left + float(horizontalOffset), rect.top + float(verticalOffset));
        const bool inside = area.left >= client.left && area.right <= client.right && area.top >= client.top &&
                            area.bottom <= client.bottom;
        auto scroll = [&](bool vertical, float nearEdge, float farEdge, float clientNear, float clientFar) {
            LDrawScrollBar* bar = vertical ? verticalBar : horizontalBar;
            if (!bar || !(vertical ? verticalBarShown : horizontalBarShown)) return;
            float shift = 0;
            // A shift arises only when the child lies wholly past an edge; one that straddles an
            // edge stays where it is. With the client from 0 to 100 and a child at 150 to 170, the
            // shift is 100 - 170 = -70, which puts the child at 80 to 100.
            if (nearEdge > clientFar)
                shift = clientFar - farEdge;
            else if (farEdge < clientNear)
                shift = clientNear - nearEdge;
            if (shift == 0) return;
            LDrawScrollInfo info;
            bar->SendPointer(kLDrawGetScrollInfo, &info, sizeof info);
            const float minimum = info.range < info.length ? 0.0f : -(info.range - info.length);
            const std::int32_t offset = vertical ? verticalOffset : horizontalOffset;
            const float next = std::max(minimum, std::min(float(offset) + shift, 0.0f));
            Send(vertical ? kLDrawSetVerticalOffset : kLDrawSetHorizontalOffset,
                 std::uint64_t(std::int64_t(std::int32_t(next))));
        };
        if (!inside) {
            scroll(false, area.left, area.right, client.left, client.right);
            scroll(true, area.top, area.bottom, client.top, client.bottom);
        }
    }
    LDrawContainer::EnsureVisible(childId, value);
}

// --- Messages -----------------------------------------------------------------------------

int LDrawScrollView::HandleMessage(LDrawMessage& message) {
    auto answerFlag = [&](bool value) {
        if (std::uint8_t* out = message.FlagOut()) *out = value ? 1 : 0;
        return kLDrawHandled;
    };
    auto answerInt = [&](std::int32_t value) {
        if (std::int32_t* out = message.IntOut()) *out = value;
        return kLDrawHandled;
    };
    switch (message.code) {
        case kLDrawFocusLost:
            focused = false;
            return kLDrawHandled;
        case kLDrawFocusGained:
            focused = true;
            return kLDrawHandled;
        case kLDrawGetText:
            message.PutShortText(caption.text);
            return kLDrawHandled;
        case kLDrawSetText: {
            LShortString copy(message.TextParam());
            if (std::strcmp(copy.text, caption.text) != 0) {
                caption = copy;
                Invalidate();
            }
            return kLDrawHandled;
        }
        case kLDrawSetFormat1:
            textFormat.horizontal = std::int32_t(message.ValueParam());
            return kLDrawHandled;
        case kLDrawSetFormat2:
            textFormat.vertical = std::int32_t(message.ValueParam());
            return kLDrawHandled;
        case kLDrawSetTextColour:
            textColour = message.ColourParam();
            return kLDrawHandled;
        case kLDrawIsEnabledAndVisible:
            return answerFlag(visible && enabled);
        // The plain view edits nothing, so it refuses the clipboard commands, calls itself
        // read-only and takes no focus.
        case kLDrawCanCut:
        case kLDrawCanCopy:
        case kLDrawCanPaste:
            return answerFlag(false);
        case kLDrawGetEnabled:
            return answerFlag(enabled);
        case kLDrawGetReadOnly:
            return answerFlag(true);
        case kLDrawIsFocusable:
            return answerFlag(false);
        case kLDrawSetEnabled: {
            const bool value = message.FlagParam();
            if (value != enabled) {
                enabled = value;
                Invalidate();
            }
            return kLDrawHandled;
        }
        case kLDrawSetLineHeight:
            if (const float* value = message.FloatParam()) heightAtCreation = *value;
            return kLDrawHandled;
        case kLDrawGetVerticalOffset:
            return answerInt(verticalOffset);
        case kLDrawGetHorizontalOffset:
            return answerInt(horizontalOffset);
        case kLDrawSetVerticalOffset:
            // Holds back vertical moves from the bars, the wheel, the clamping and EnsureVisible
            // alike, as they arrive by this message. The horizontal offset has no such switch.
            if (verticalScrollingAllowed) SetOffset(true, std::int32_t(message.ValueParam()));
            return kLDrawHandled;
        case kLDrawSetHorizontalOffset:
            SetOffset(false, std::int32_t(message.ValueParam()));
            return kLDrawHandled;
        case kLDrawGetBounds: {
            auto* out = static_cast<LDrawRect*>(message.RecordOf(sizeof(LDrawRect)));
            if (!out) return kLDrawBadBounds;
            LDrawRect client = rect;
            if (verticalBarShown) client.right -= BarThickness();
            if (horizontalBarShown) client.bottom -= BarThickness();
            *out = client;
            return kLDrawHandled;
        }
        case kLDrawGetLastScroll: {
            auto* out = static_cast<std::int32_t*>(message.RecordOf(2 * sizeof(std::int32_t)));
            if (!out) return kLDrawBadBounds;
            out[0] = lastScrollKind;
            out[1] = lastNotifyingChild;
            return kLDrawHandled;
        }
        case kLDrawSetWheelToChildren:
            wheelToChildrenFirst = message.FlagParam();
            return kLDrawHandled;
        default:
            return LDrawContainer::HandleMessage(message);
    }
}

// --- Events ----------------------------------------------------------------------------------

LDrawScrollBar* LDrawScrollView::BarAt(float x, float y) {
    // Bar rectangles and the point are both in view coordinates. The shown flags are tested
    // because UpdateScrollBars gives a hidden bar a rectangle too, which would otherwise catch
    // clicks.
    if (verticalBar && verticalBarShown && LDrawRectContains(verticalBar->rect, x, y)) return verticalBar;
    if (horizontalBar && horizontalBarShown && LDrawRectContains(horizontalBar->rect, x, y)) return horizontalBar;
    return nullptr;
}

// The bars are not in the child list, so their enter and leave events are made here from moves
// over the view. The hover flag limits them to one per crossing. The enter event carries a point
// in the bar's coordinates: x 95 over a bar starting at 88 becomes 7.
void LDrawScrollView::TrackBarHover(float x, float y) {
    for (LDrawScrollBar* bar : {verticalBar, horizontalBar}) {
        if (!bar || !bar->visible) continue;
        const bool shown = bar == verticalBar ? verticalBarShown : horizontalBarShown;
        const bool hit = shown && LDrawRectContains(bar->rect, x, y);
        if (hit && !bar->hover) {
            bar->hover = 1;
            bar->Send(kLDrawMouseEntered);
            LDrawMessage enter =
                LDrawMessage::MouseAt(kLDrawEventMouseEnter, int(x - bar->rect.left), int(y - bar->rect.top));
            bar->OnEvent(enter);
        } else if (!hit && bar->hover) {
            bar->hover = 0;
            LDrawMessage leave(kLDrawEventMouseLeft);
            bar->OnEvent(leave);
        }
    }
}

int LDrawScrollView::HandleWheel(LDrawMessage& event) {
    if (wheelToChildrenFirst && event.PointForm() == kLDrawPointByPointer && event.Data<LDrawPoint>()) {
        // A copy is moved into content and then child coordinates, so the event keeps its own
        // point if the child declines and the view scrolls instead. With horizontalOffset -40, x
        // 10 is content x 50.
        LDrawPoint copy = *event.Data<LDrawPoint>();
        copy.x -= horizontalOffset;
        copy.y -= verticalOffset;
        if (LDrawElement* child = FindElementAt(float(copy.x), float(copy.y))) {
            copy.x -= int(child->rect.left);
            copy.y -= int(child->rect.top);
            LDrawMessage offered = LDrawMessage::Pointer(event.code, &copy, sizeof copy);
            if (Dispatch(child->handle, offered) == kLDrawHandled) return kLDrawHandled;
        }
    }
    if (event.PointForm() != kLDrawPointByPointer) {
        event.state = kLDrawStateWrongKind;
        return kLDrawBadParameter;
    }
    const auto* point = static_cast<const LDrawPoint*>(event.RecordOf(sizeof(LDrawPoint)));
    if (!point) return kLDrawBadParameter;
    const bool vertical = event.code == kLDrawEventWheel;
    const std::int32_t offset = vertical ? verticalOffset : horizontalOffset;
    // A positive delta moves toward the start. SetOffset clamps the sum, and the event counts as
    // handled even when the offset is already at its limit.
    Send(vertical ? kLDrawSetVerticalOffset : kLDrawSetHorizontalOffset,
         std::uint64_t(std::int64_t(offset + point->delta)));
    return kLDrawHandled;
}

int LDrawScrollView::OnEvent(LDrawMessage& event) {
    if (event.Category() == kLDrawCategoryMouse) {
        // While another element holds the capture, the base class gets the event unmoved, so a bar
        // cannot take it over. Capture by the view itself goes on below.
        if (capturing && captureHandle != handle) return LDrawContainer::OnEvent(event);
        const LDrawPoint point = event.GetPoint();
        // Done before the bar test, because that returns, and a bar just left for the other one
        // would keep its hover.
        if (event.code == kLDrawEventMouseMove) TrackBarHover(float(point.x), float(point.y));
        if (LDrawScrollBar* bar = BarAt(float(point.x), float(point.y))) {
            event.Translate(int(bar->rect.left), int(bar->rect.top));
            return Dispatch(bar->handle, event);
        }
        if (event.code == kLDrawEventWheel || event.code == kLDrawEventHWheel) return HandleWheel(event);
        // Goes from view to content coordinates by subtracting the offsets: y 10 with
        // verticalOffset -200 becomes 210. HandleWheel applies the offsets itself and so has to
        // come before this.
        event.Translate(horizontalOffset, verticalOffset);
        return OnContentEvent(event);
    }
    if (event.code == kLDrawEventMouseLeft) {
        // TrackBarHover works from moves inside the view, so the flags have to be cleared here
        // when the pointer leaves it.
        for (LDrawScrollBar* bar : {verticalBar, horizontalBar}) {
            if (bar && bar->hover) {
                bar->hover = 0;
                LDrawMessage leave(kLDrawEventMouseLeft);
                bar->OnEvent(leave);
            }
        }
    }
    return OnContentEvent(event);
}

int LDrawScrollView::OnContentEvent(LDrawMessage& event) { return LDrawContainer::OnEvent(event); }

void LDrawScrollView::Clear() {
    DestroyBars();
    LDrawContainer::Clear();
}
