/*
 * Converts window frames in points, with y growing upwards, into pixel rectangles with y growing
 * downwards and back, on screens whose scales may differ. Both directions class a screen with
 * RightOfPrimary and BelowPrimary and must use the same offsets, or a frame would come back
 * shifted. The way back tries the rectangle on several screens, since its size in points depends
 * on the scale. Callers pass the screen list with the primary first.
 */
#include "platform/qt/LScreenGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

std::int32_t Trunc(double value) { return static_cast<std::int32_t>(value); }

// Negative sizes count as no area; otherwise a width and a height both below zero would multiply
// to a positive one.
double Area(const LScreenRect& rect) { return rect.IsEmpty() ? 0.0 : rect.width * rect.height; }

bool RightOfPrimary(const std::vector<LScreenInfo>& screens, int index) {
    return index != 0 && screens[index].frame.x >= screens[0].frame.width;
}

// A screen both right of and below the primary counts as right only, so a conversion applies one
// shift, not two.
bool BelowPrimary(const std::vector<LScreenInfo>& screens, int index) {
    return index != 0 && !RightOfPrimary(screens, index) && screens[index].frame.MaxY() <= 0;
}

// The size is truncated on its own, so it does not vary with position: x 0.5 and width 10.5 at
// scale 1 give left 0 and right 10, not the truncated edge 11.
LPixelRect ToPixels(double x, double y, double width, double height, double scale) {
    LPixelRect rect;
    rect.left = Trunc(x * scale);
    rect.top = Trunc(y * scale);
    rect.right = rect.left + Trunc(width * scale);
    rect.bottom = rect.top + Trunc(height * scale);
    return rect;
}

}  // namespace

// The right and top edges are outside, so a point on the border of two adjoining screens belongs
// to just one.
bool LScreenRectContainsPoint(const LScreenRect& rect, double x, double y) {
    return x >= rect.x && x < rect.MaxX() && y >= rect.y && y < rect.MaxY();
}

bool LScreenRectContainsRect(const LScreenRect& outer, const LScreenRect& inner) {
    return !inner.IsEmpty() && inner.x >= outer.x && inner.y >= outer.y && inner.MaxX() <= outer.MaxX() &&
           inner.MaxY() <= outer.MaxY();
}

LScreenRect LScreenRectIntersection(const LScreenRect& a, const LScreenRect& b) {
    double left = std::max(a.x, b.x);
    double bottom = std::max(a.y, b.y);
    double right = std::min(a.MaxX(), b.MaxX());
    double top = std::min(a.MaxY(), b.MaxY());
    if (right <= left || top <= bottom) return LScreenRect{};
    return LScreenRect{left, bottom, right - left, top - bottom};
}

LPixelRect LScreenFrameToPixelRect(const std::vector<LScreenInfo>& screens, int screenIndex,
                                   const LScreenRect& frame) {
    if (screens.empty()) return LPixelRect{};
    const int count = static_cast<int>(screens.size());
    int index = screenIndex;
    if (index < 0 || index >= count) {
        index = 0;
        for (int i = 0; i < count; ++i) {
            if (LScreenRectContainsPoint(screens[i].frame, frame.x, frame.y)) {
                index = i;
                break;
            }
        }
    }
    const LScreenInfo& primary = screens[0];
    const LScreenInfo& screen = screens[index];
    const double w0 = primary.frame.width;
    const double h0 = primary.frame.height;
    if (RightOfPrimary(screens, index)) {
        // The distance past the primary takes this screen's scale, the shift the primary's. With a
        // primary 1440 wide at scale 2 and this screen at scale 1, x 1540 gives 100 + 2880 = 2980.
        LPixelRect rect = ToPixels(frame.x - w0, h0 - frame.MaxY(), frame.width, frame.height, screen.scale);
        std::int32_t shift = Trunc(w0 * primary.scale);
        rect.left += shift;
        rect.right += shift;
        return rect;
    }
    if (BelowPrimary(screens, index)) {
        LPixelRect rect = ToPixels(frame.x, -frame.MaxY(), frame.width, frame.height, screen.scale);
        std::int32_t shift = Trunc(h0 * primary.scale);
        rect.top += shift;
        rect.bottom += shift;
        return rect;
    }
    return ToPixels(frame.x, h0 - frame.MaxY(), frame.width, frame.height, screen.scale);
}

LScreenRect LPixelRectToScreenFrame(const std::vector<LScreenInfo>& screens, const LPixelRect& rect,
                                    int* screenIndex) {
    if (screenIndex) *screenIndex = -1;
    if (screens.empty()) return LScreenRect{};
    const LScreenInfo& primary = screens[0];
    const double w0 = primary.frame.width;
    const double h0 = primary.frame.height;
    const double width = rect.Width();
    const double height = rect.Height();

    LScreenRect base{rect.left / primary.scale, 0, width / primary.scale, height / primary.scale};
    // Needs the height in points first: with a primary 900 high at scale 2, top 100 and height 300
    // give y = 900 - (50 + 150) = 700.
    base.y = h0 - (rect.top / primary.scale + base.height);
    if (screenIndex) *screenIndex = 0;
    if (screens.size() == 1 || LScreenRectContainsRect(primary.frame, base)) return base;

    LScreenRect bestOverlap = LScreenRectIntersection(base, primary.frame);
    LScreenRect bestFrame = base;
    int bestIndex = 0;
    for (int i = 1; i < static_cast<int>(screens.size()); ++i) {
        const LScreenInfo& screen = screens[i];
        LScreenRect candidate{0, 0, width / screen.scale, height / screen.scale};
        if (RightOfPrimary(screens, i)) {
            // Takes the primary's pixel width off before dividing by this screen's scale: left
            // 2980 gives (2980 - 2880) / 1 + 1440 = 1540.
            candidate.x = (rect.left - w0 * primary.scale) / screen.scale + w0;
            candidate.y = h0 - (rect.top / screen.scale + candidate.height);
        } else if (BelowPrimary(screens, i)) {
            candidate.x = rect.left / screen.scale;
            candidate.y = -((rect.top - h0 * primary.scale) / screen.scale + candidate.height);
        } else {
            candidate.x = rect.left / screen.scale;
            candidate.y = h0 - (rect.top / screen.scale + candidate.height);
            // The flipped edges can fall between pixels: a primary height of 901 at scale 1.5 is
            // 1351.5 pixels, so both edges move in by half a pixel and the height loses one.
            candidate = LBackingAlignInward(candidate, screen.scale);
        }
        if (LScreenRectContainsRect(screen.frame, candidate)) {
            if (screenIndex) *screenIndex = i;
            return candidate;
        }
        LScreenRect overlap = LScreenRectIntersection(candidate, screen.frame);
        if (Area(overlap) > Area(bestOverlap)) {
            bestOverlap = overlap;
            bestFrame = candidate;
            bestIndex = i;
        }
    }
    if (bestOverlap.IsEmpty()) return base;
    if (screenIndex) *screenIndex = bestIndex;
    return bestFrame;
}

void LScreenFramePosition(const std::vector<LScreenInfo>& screens, int screenIndex, const LScreenRect& frame,
                          int* x, int* y) {
    int index = screens.size() >= 2 ? screenIndex : 0;
    // A negative index means the primary here, so the search by origin in LScreenFrameToPixelRect
    // is not used for it.
    if (index < 0) index = 0;
    LPixelRect rect = LScreenFrameToPixelRect(screens, index, frame);
    if (x) *x = rect.left;
    if (y) *y = rect.top;
}

int LScreenIndexForFrame(const std::vector<LScreenInfo>& screens, const LScreenRect& frame) {
    if (screens.empty()) return -1;
    int best = 0;
    double bestArea = 0;
    for (int i = 0; i < static_cast<int>(screens.size()); ++i) {
        double area = Area(LScreenRectIntersection(frame, screens[i].frame));
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

LScreenRect LKeepFrameOnScreen(const LScreenRect& frame, const LScreenRect& screen) {
    if (LScreenRectContainsRect(screen, frame)) return frame;
    LScreenRect kept = frame;
    kept.width = std::min(frame.width, screen.width);
    kept.height = std::min(frame.height, screen.height);
    // Pushes the frame right to the screen's left edge, then back from its right edge. On a screen
    // from 0 to 1440, x 1300 with width 300 ends at 1600, is capped to 1440 and starts at 1140.
    // The size must be cut first, or the second step could push the frame out on the left.
    kept.x = std::min(std::max(frame.x, screen.x) + kept.width, screen.MaxX()) - kept.width;
    kept.y = std::min(std::max(frame.y, screen.y) + kept.height, screen.MaxY()) - kept.height;
    return kept;
}

// With y growing upwards, dragging the bottom or left edge moves the origin, while the top and
// right change only the size. When both sizes changed, the moved edges name the corner: from {100,
// 100, 400, 300} to {80, 100, 420, 320}, x and the top moved but y did not, which gives 4.
int LDraggedEdgeCode(const LScreenRect& now, const LScreenRect& before) {
    const bool originSame = now.x == before.x && now.y == before.y;
    if (now.width == before.width) return originSame ? 3 : 6;
    if (now.height == before.height) return originSame ? 2 : 1;
    const bool xMoved = now.x != before.x;
    const bool yMoved = now.y != before.y;
    const bool rightMoved = now.MaxX() != before.MaxX();
    const bool topMoved = now.MaxY() != before.MaxY();
    if (xMoved && yMoved) return 7;
    if (rightMoved && yMoved) return 8;
    if (xMoved) return topMoved ? 4 : 0;
    return rightMoved && topMoved ? 5 : 0;
}

// Rounds the edges rather than the size, so rectangles sharing an edge still meet: x 0.2 and width
// 0.6 at scale 2 become 0 and 1.
LScreenRect LBackingAlignNearest(const LScreenRect& rect, double scale) {
    if (scale <= 0) return rect;
    double left = std::round(rect.x * scale) / scale;
    double bottom = std::round(rect.y * scale) / scale;
    double right = std::round(rect.MaxX() * scale) / scale;
    double top = std::round(rect.MaxY() * scale) / scale;
    return LScreenRect{left, bottom, right - left, top - bottom};
}

LScreenRect LBackingAlignInward(const LScreenRect& rect, double scale) {
    if (scale <= 0) return rect;
    double left = std::ceil(rect.x * scale) / scale;
    double bottom = std::ceil(rect.y * scale) / scale;
    double right = std::floor(rect.MaxX() * scale) / scale;
    double top = std::floor(rect.MaxY() * scale) / scale;
    // A rectangle within one pixel has its edges cross, as 0.1 to 0.3 at scale 2 gives left 0.5
    // and right 0; the size is then held at 0.
    return LScreenRect{left, bottom, std::max(0.0, right - left), std::max(0.0, top - bottom)};
}

LPixelRect LScreensUnionRectOf(const std::vector<LScreenInfo>& screens, int index) {
    const int count = static_cast<int>(screens.size());
    if (index < 0 || index >= count) return LPixelRect{};
    LPixelRect rect = LScreenFrameToPixelRect(screens, index, screens[index].frame);
    if (index != 0 || count < 2) return rect;
    for (int i = 1; i < count; ++i) {
        bool mirrors = false;
        // Only frames are compared, not scales. A mirror with a larger scale than its original
        // would convert to a larger pixel rectangle and stretch the union.
        for (int j = 0; j < i; ++j) mirrors = mirrors || screens[j].frame == screens[i].frame;
        if (mirrors) continue;
        const LPixelRect other = LScreenFrameToPixelRect(screens, i, screens[i].frame);
        rect.left = std::min(rect.left, other.left);
        rect.top = std::min(rect.top, other.top);
        rect.right = std::max(rect.right, other.right);
        rect.bottom = std::max(rect.bottom, other.bottom);
    }
    return rect;
}
