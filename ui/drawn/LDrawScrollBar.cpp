#include "ui/drawn/LDrawScrollBar.h"

#include <algorithm>
#include <cmath>

#include "graphics/LGuiBrush.h"
#include "ui/drawn/LDrawContainer.h"
#include "ui/drawn/LDrawPainting.h"

namespace {

bool Inside(const LDrawRect& r, float x, float y) { return LDrawRectContains(r, x, y); }

}  // namespace

LDrawScrollBar::LDrawScrollBar(LDrawContainer* owner, std::int32_t id, bool vertical)
    : LDrawElement(owner, id), vertical_(vertical), timer_([this] { OnRepeat(); }) {
    arrowLength = float(ScaleX(3.0f));
    dark_ = IsDark();
    colour = LDrawThemed(dark_, LDrawGrey(225), LDrawGrey(64));
}

LDrawScrollBar::~LDrawScrollBar() { timer_.Remove(); }

void LDrawScrollBar::SetAlong(LDrawRect* r, float start, float end) const {
    if (vertical_) {
        r->top = start;
        r->bottom = end;
    } else {
        r->left = start;
        r->right = end;
    }
}

void LDrawScrollBar::RedrawPart(const LDrawRect& part) {
    InvalidateOwnerRectUnclipped(LDrawRectOffset(part, rect.left, rect.top));
}

// --- Geometry ----------------------------------------------------------------------

void LDrawScrollBar::Layout() {
    const float width = Width(), height = Height();
    if (vertical_) {
        backArrow = {0, 0, width, arrowLength};
        forwardArrow = {0, height - arrowLength, width, height};
        length = height;
    } else {
        backArrow = {0, 0, arrowLength, height};
        forwardArrow = {width - arrowLength, 0, width, height};
        length = width;
    }
    if (!(length > 0)) return;
    ratio = range / length;
    if (!(ratio > 0)) return;
    const float visiblePart = std::min(1.0f, 1.0f / ratio);
    const float track = length - 2 * arrowLength;
    float thumbLength;
    if (vertical_) {
        thumbLength = std::max(std::min(arrowLength, track), track * visiblePart);
        thumbProportion = track > 0 ? thumbLength / track : visiblePart;
    } else {
        thumbProportion = visiblePart;
        thumbLength = visiblePart * track;
    }
    const float start = arrowLength + (track - thumbLength) * fraction;
    thumb = vertical_ ? LDrawRect{0, start, width, start + thumbLength} : LDrawRect{start, 0, start + thumbLength, height};
    canScrollBack = vertical_ ? fraction > 0 : position < 0;
    canScrollForward = float(-int(range - length)) < position;
    InvalidateUnclipped();
}

void LDrawScrollBar::SetPosition(std::int32_t p) {
    position = float(p);
    const int distance = int(range - length);
    fraction = distance ? float(p) / float(-distance) : 0.0f;
    const bool couldScrollBack = canScrollBack, couldScrollForward = canScrollForward;
    canScrollBack = p < 0;
    canScrollForward = -distance < p;
    // An arrow that becomes usable or unusable is drawn anew, not only the thumb.
    if (canScrollBack != couldScrollBack) RedrawPart(backArrow);
    if (canScrollForward != couldScrollForward) RedrawPart(forwardArrow);
    const float track = length - 2 * arrowLength;
    const float thumbLength = thumbProportion * track;
    float start = (track - thumbLength) * fraction + arrowLength;
    start = std::max(start, End(backArrow));
    if (start + thumbLength > Start(forwardArrow)) start = Start(forwardArrow) - thumbLength;
    const LDrawRect old = thumb;
    SetAlong(&thumb, start, start + thumbLength);
    RedrawPart(LDrawRectUnion(old, thumb));
}

// --- Mouse -----------------------------------------------------------------------------

void LDrawScrollBar::OnMouseDown(std::int32_t x, std::int32_t y) {
    const float fx = float(x), fy = float(y);
    if (Inside(thumb, fx, fy)) {
        // A thumb that fills its track cannot be dragged anywhere.
        const float room = (length - 2 * arrowLength) - (End(thumb) - Start(thumb));
        if (!(room > 0)) return;
        state = kLDrawScrollDragging;
        pressX = fx;
        pressY = fy;
        thumbAtPress = thumb;
        SetCapture(handle);
        RedrawPart(thumb);
        return;
    }
    if (Inside(backArrow, fx, fy) || Inside(forwardArrow, fx, fy)) {
        const bool back = Inside(backArrow, fx, fy);
        state = back ? kLDrawScrollBackHeld : kLDrawScrollForwardHeld;
        Notify();
        timer_.Arm(kLDrawScrollRepeatDelayMs);
        RedrawPart(back ? backArrow : forwardArrow);
        return;
    }
    const float along = Along(fx, fy);
    const float across = vertical_ ? fx : fy;
    const float crossLength = vertical_ ? Width() : Height();
    const bool towardStart =
        End(backArrow) <= along && along <= Start(thumb) && 0 <= across && across <= crossLength;
    state = towardStart ? kLDrawScrollPageBack : kLDrawScrollPageForward;
    Notify();
}

void LDrawScrollBar::OnMouseMove(std::int32_t x, std::int32_t y) {
    const float fx = float(x), fy = float(y);
    if (state == kLDrawScrollDragging) {
        const float pressLength = End(thumbAtPress) - Start(thumbAtPress);
        const float room = (length - 2 * arrowLength) - pressLength;
        if (room > 0) {
            float delta = Along(fx, fy) - Along(pressX, pressY);
            delta = std::clamp(delta, End(backArrow) - Start(thumbAtPress), Start(forwardArrow) - End(thumbAtPress));
            const float newStart = Start(thumbAtPress) + delta;
            fraction = std::clamp((newStart - End(backArrow)) / room, 0.0f, 1.0f);
            Notify();
        }
    }
    std::int32_t part = kLDrawPartNone;
    if (Inside(backArrow, fx, fy))
        part = kLDrawPartBackArrow;
    else if (Inside(forwardArrow, fx, fy))
        part = kLDrawPartForwardArrow;
    else if (Inside(thumb, fx, fy))
        part = kLDrawPartThumb;
    if (part == hoverPart) return;
    auto partRect = [&](std::int32_t which) -> LDrawRect {
        switch (which) {
            case kLDrawPartThumb: return thumb;
            case kLDrawPartBackArrow: return backArrow;
            case kLDrawPartForwardArrow: return forwardArrow;
            default: return {};
        }
    };
    const LDrawRect dirty = LDrawRectUnion(partRect(hoverPart), partRect(part));
    hoverPart = part;
    if (!LDrawRectEmpty(dirty)) RedrawPart(dirty);
}

void LDrawScrollBar::Release() {
    if (state == kLDrawScrollBackHeld || state == kLDrawScrollForwardHeld) {
        timer_.Remove();
        RedrawPart(state == kLDrawScrollBackHeld ? backArrow : forwardArrow);
    } else if (state == kLDrawScrollDragging) {
        ReleaseCapture();
        RedrawPart(thumb);
    }
    state = kLDrawScrollIdle;
}

void LDrawScrollBar::Leave() {
    timer_.Remove();
    if (hoverPart > kLDrawPartNone) {
        hoverPart = kLDrawPartNone;
        return;
    }
    const LDrawRect* part = hoverPart == kLDrawPartThumb       ? &thumb
                            : hoverPart == kLDrawPartBackArrow ? &backArrow
                            : hoverPart == kLDrawPartForwardArrow ? &forwardArrow
                                                                  : nullptr;
    if (part && !LDrawRectEmpty(*part)) InvalidateUnclipped();
    hoverPart = kLDrawPartNone;
}

void LDrawScrollBar::OnRepeat() {
    if (state != kLDrawScrollBackHeld && state != kLDrawScrollForwardHeld) return;
    Notify();
    timer_.Arm(kLDrawScrollRepeatMs);
}

// --- Messages and events -----------------------------------------------------------------

int LDrawScrollBar::HandleMessage(LDrawMessage& message) {
    switch (message.code) {
        case kLDrawResetScroll:
            state = kLDrawScrollIdle;
            fraction = 0;
            position = 0;
            return kLDrawHandled;
        case kLDrawSetScrollPosition:
            SetPosition(std::int32_t(message.ValueParam()));
            return kLDrawHandled;
        case kLDrawGetScrollInfo: {
            auto* info = static_cast<LDrawScrollInfo*>(message.RecordOf(sizeof(LDrawScrollInfo)));
            if (!info) return kLDrawBadParameter;
            *info = {state, range, length, position, fraction};
            return kLDrawHandled;
        }
        case kLDrawSetScrollRange:
            if (const float* value = message.FloatParam()) range = *value;
            Layout();
            return kLDrawHandled;
        default:
            return LDrawElement::HandleMessage(message);
    }
}

int LDrawScrollBar::OnEvent(LDrawMessage& event) {
    switch (event.code) {
        case kLDrawEventLButtonDown:
        case kLDrawEventLDoubleClick: {
            const LDrawPoint point = event.GetPoint();
            OnMouseDown(point.x, point.y);
            return kLDrawHandled;
        }
        case kLDrawEventLButtonUp:
            Release();
            return kLDrawHandled;
        case kLDrawEventMouseMove: {
            const LDrawPoint point = event.GetPoint();
            OnMouseMove(point.x, point.y);
            return kLDrawHandled;
        }
        case kLDrawEventMouseEnter:
            return kLDrawHandled;
        case kLDrawEventMouseLeft:
            Leave();
            return kLDrawHandled;
        default:
            return kLDrawNotHandled;
    }
}

// --- Painting --------------------------------------------------------------------------------

void LDrawScrollBar::Paint(LPaintContext& context) {
    const bool antialias = context.antialias;
    context.SetAntialias(false);
    const float ox = rect.left, oy = rect.top;
    LDrawFillRect(context, colour, ox, oy, Width(), Height());
    auto paintArrow = [&](const LDrawRect& part, bool enabled, bool held, bool hovered, int direction) {
        if (enabled) {
            LRGBColor face = colour;
            if (hovered) face = LDrawGrey(dark_ ? 92 : 150);
            if (held) face = LDrawGrey(dark_ ? 75 : 120);
            LDrawFillRect(context, face, ox + part.left, oy + part.top, part.right - part.left, part.bottom - part.top);
        }
        LRGBColor ink = LDrawGrey(dark_ ? 200 : 80);
        if (held) ink = LDrawGrey(dark_ ? 235 : 48);
        if (!enabled) ink = LDrawGrey(dark_ ? 92 : 164);
        const float across = vertical_ ? part.right - part.left : part.bottom - part.top;
        const float w = across / 4;
        const float cx = ox + (part.left + part.right) / 2, cy = oy + (part.top + part.bottom) / 2;
        float p[6];
        switch (direction) {
            case 0:  // up
                p[0] = cx, p[1] = cy - w / 2, p[2] = cx + w, p[3] = cy + w / 2, p[4] = cx - w, p[5] = cy + w / 2;
                break;
            case 1:  // down
                p[0] = cx, p[1] = cy + w / 2, p[2] = cx + w, p[3] = cy - w / 2, p[4] = cx - w, p[5] = cy - w / 2;
                break;
            case 2:  // left
                p[0] = cx - w / 2, p[1] = cy, p[2] = cx + w / 2, p[3] = cy - w, p[4] = cx + w / 2, p[5] = cy + w;
                break;
            default:  // right
                p[0] = cx + w / 2, p[1] = cy, p[2] = cx - w / 2, p[3] = cy - w, p[4] = cx - w / 2, p[5] = cy + w;
                break;
        }
        LGuiSolidBrush brush(LDrawAlpha(ink));
        context.FillTriangle(&brush, int(p[0]), int(p[1]), int(p[2]), int(p[3]), int(p[4]), int(p[5]));
    };
    paintArrow(backArrow, canScrollBack, state == kLDrawScrollBackHeld, hoverPart == kLDrawPartBackArrow,
               vertical_ ? 0 : 2);
    paintArrow(forwardArrow, canScrollForward, state == kLDrawScrollForwardHeld,
               hoverPart == kLDrawPartForwardArrow, vertical_ ? 1 : 3);
    if (canScrollBack || canScrollForward) {
        LRGBColor face = LDrawGrey(dark_ ? 100 : 170);
        if (hoverPart == kLDrawPartThumb) face = LDrawGrey(dark_ ? 125 : 150);
        if (state == kLDrawScrollDragging) face = LDrawGrey(dark_ ? 100 : 120);
        LDrawRect box = LDrawRectOffset(thumb, ox, oy);
        if (vertical_) {
            box.left += 2;
            box.right -= 2;
        } else {
            box.top += 2;
            box.bottom -= 2;
        }
        LDrawFillBox(context, face, box);
    }
    context.SetAntialias(antialias);
}

// --- Corner -------------------------------------------------------------------------------------

LDrawScrollCorner::LDrawScrollCorner(LDrawContainer* owner, std::int32_t id) : LDrawElement(owner, id) {
    colour = IsDark() ? LDrawGrey(75) : kLDrawWhite;
}

void LDrawScrollCorner::Paint(LPaintContext& context) {
    const bool antialias = context.antialias;
    context.SetAntialias(false);
    LDrawFillRect(context, colour, float(int(rect.left)), float(int(rect.top)), float(int(rect.right) - int(rect.left)),
                  float(int(rect.bottom) - int(rect.top)));
    context.SetAntialias(antialias);
}
