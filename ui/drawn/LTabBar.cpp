/*
 * Draws a strip of tabs, turns pointer input into scrolling, selection and owner commands, and
 * animates the scroll position. Relayout is the centre: it turns tab texts, bar size and
 * scrollOffset into the rectangles that hit tests, scrolling and Paint read, so a change to any of
 * those inputs has to be followed by a layout. Presses set flags and tab pointers that the release
 * handlers resolve into commands. Held arrows step through a repeat timer, and letting go hands
 * over to a slide timer; both write scrollOffset. Tabs are held by pointer in several fields, so
 * RemoveTab has to clear these before it frees a tab.
 */
#include "ui/drawn/LTabBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/settings/LSplitTest.h"
#include "foundation/text/LUtf.h"
#include "graphics/LBitmapPaintSurface.h"
#include "graphics/LPaintContext.h"
#include "graphics/bitmap/LBitmap.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/qt/LSystemColors.h"
#include "ui/drawn/LDrawPainting.h"
#include "ui/drawn/LGreyColor.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"

namespace {

// The two ids only tell OnAnimationTimer which timer called it. With a 10 ms tick, a 500 ms slide
// takes 50 steps.
constexpr int kRepeatTimer = 1;
constexpr int kSlideTimer = 2;
constexpr int kStepPixels = 10;
constexpr int kTickMs = 10;
constexpr int kSlideMs = 500;

// Half away from zero.
std::int32_t RoundHalfAway(float v) {
    // The negative branch mirrors the positive one, so 2.5 gives 3 and -2.5 gives -3. A bare
    // floor(v + 0.5) would give -2.
    return static_cast<std::int32_t>(v >= 0 ? std::floor(v + 0.5f) : -std::floor(-v + 0.5f));
}

// Right and bottom edges count as inside. Neighbouring tabs share an edge coordinate, so a point
// on it lies in both and the earlier tab in the list wins in the hit tests.
bool Inside(const LPixelRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

LDrawRect ToDrawRect(const LPixelRect& r) {
    return LDrawRect{float(r.left), float(r.top), float(r.right), float(r.bottom)};
}

// The "Arial" face at a size relative to the system font.
LFontDescription ArialOfRelativeSize(float relative) {
    LFontDescription font;
    std::strcpy(font.faceName, "Arial");
    font.size = relative;
    font.sizeUnit = kLFontUnitSystemFactor;
    return font;
}

}  // namespace

LTabBar::LTabBar()
    : repeatTimer_([this] { OnAnimationTimer(kRepeatTimer); }),
      slideTimer_([this] { OnAnimationTimer(kSlideTimer); }) {
    closeToolTip.Set("Close this tab");
    newTabToolTip.Set("Open a new tab");
}

LTabBar::~LTabBar() {
    slideTimer_.Remove();
    repeatTimer_.Remove();
    tabs_.clear();
    Detach();
}

bool LTabBar::Attach(LWindow* window, std::int32_t id) {
    // The owner and id are stored whatever the base answers; the result only passes that answer
    // on.
    const bool bound = LPaintControl::Attach(window, id);
    owner = window;
    controlId = id;
    return bound;
}

// --- Units -----------------------------------------------------------------------

std::int32_t LTabBar::DUx() const { return owner ? static_cast<std::int32_t>(owner->dialogUnitX + 0.5f) : 0; }
// Without an owner both dialog units are 0, so padding and font sizes shrink to nothing. This one
// stays fractional because it is scaled further, while DUx is rounded at once.
float LTabBar::DUy() const { return owner ? owner->dialogUnitY : 0.0f; }
// A share of the bar height, but at least one pixel, so gaps do not vanish in a low bar. At height
// 40, 0.78 gives 31, 0.15 gives 6, 0.1 gives 4 and 0.05 gives 2.
std::int32_t LTabBar::R(float k) const { return RoundHalfAway(std::max(k * float(Height()), 1.0f)); }
// Unlike R this has no lower limit: at height 4, 0.1 gives 0 here and 1 from R.
std::int32_t LTabBar::RoundH(float k) const { return RoundHalfAway(k * float(Height())); }

// Works from the text height of an unselected tab. At height 40 that is 31 - 2 * 4 = 23, so the
// glyph is 16 pixels (16.1 rounded).
std::int32_t LTabBar::CloseGlyph() const {
    const float d = float(R(0.78f) - 2 * R(0.1f));
    return RoundHalfAway(std::max(0.7f * d, 1.0f));
}

// Adds a gap of a fifth of the text height before the glyph. At height 40 this is 5 + 16 = 21
// pixels, which MeasureTab and Relayout must both use for the close box to fit the width.
std::int32_t LTabBar::CloseAllowance() const {
    const float d = float(R(0.78f) - 2 * R(0.1f));
    return RoundHalfAway(std::max(0.2f * d, 1.0f)) + CloseGlyph();
}

std::int32_t LTabBar::TitlePixelSize() const {
    // With a vertical dialog unit of 10 the default gives a title of 13 pixels, against 8 for the
    // subtitle.
    const float scale = titleFontScale == 0.0f ? 1.3f : titleFontScale;
    return RoundHalfAway(scale * DUy());
}

std::int32_t LTabBar::SubtitlePixelSize() const { return RoundHalfAway(0.8f * DUy()); }

// --- Tabs ----------------------------------------------------------------------

LTab* LTabBar::AddTab(const char* title, std::uint64_t userData) {
    auto tab = std::make_unique<LTab>();
    Utf8SafeCopy(tab->title, title ? title : "", sizeof tab->title);
    tab->userData = userData;
    // Each tab has its own heap block, so this address stays valid when the vector grows or other
    // tabs are removed. The selection, hover and press pointers rely on that.
    LTab* added = tab.get();
    tabs_.push_back(std::move(tab));
    Relayout();
    return added;
}

void LTabBar::RemoveTab(LTab* tab) {
    // The argument is only compared, not dereferenced, so a pointer to a tab that is not in the
    // bar ends here without effect.
    auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.get() == tab; });
    if (it == tabs_.end()) return;
    // These must be cleared before the erase below: Relayout dereferences selected, and the others
    // are compared with live tabs later.
    for (LTab** pointer : {&selected, &hot, &pressed, &closeHot, &closePressed}) {
        if (*pointer == tab) {
            *pointer = nullptr;
            Redraw();
        }
    }
    // The owner reads these later, while it handles its commands: a removed
    // tab must not stay behind in them.
    if (closeRequested == tab) closeRequested = nullptr;
    if (contextTab == tab) contextTab = nullptr;
    // This frees the tab, so the argument must not be used from here on. The strip is now shorter,
    // and the old scroll offset may lie past its new end, hence the clamp after the layout.
    tabs_.erase(it);
    Relayout();
    ClampScroll();
}

void LTabBar::RemoveTabAt(int index) {
    if (LTab* tab = TabAt(index)) RemoveTab(tab);
}

LTab* LTabBar::TabAt(int index) const {
    // An index out of range gives null, which makes RemoveTabAt and SelectTabAt do nothing for it.
    if (index < 0 || index >= TabCount()) return nullptr;
    return tabs_[static_cast<std::size_t>(index)].get();
}

bool LTabBar::Contains(const LTab* tab) const {
    return tab && std::any_of(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.get() == tab; });
}

void LTabBar::SelectTab(LTab* tab) {
    // Null is allowed and clears the selection. Selecting the current tab again does nothing, not
    // even scroll it into view; OnLeftDown handles that case itself.
    if (tab == selected || (tab && !Contains(tab))) return;
    selected = tab;
    // The layout raises the new selection and lowers the old one before the scroll test reads the
    // rectangles.
    Relayout();
    if (tab) ScrollIntoView(tab);
}

void LTabBar::SelectTabAt(int index) {
    if (LTab* tab = TabAt(index)) SelectTab(tab);
}

// With no selection nothing matches, as the list holds no null entries, and the answer is -1.
int LTabBar::GetSelectedIndex() const {
    for (int i = 0; i < TabCount(); ++i)
        if (tabs_[static_cast<std::size_t>(i)].get() == selected) return i;
    return -1;
}

void LTabBar::SetCurrentTab(LTab* tab) {
    if (tab && !Contains(tab)) return;
    if (hot == tab) return;
    hot = tab;
    Redraw();
}

void LTabBar::ShowCloseButtons(bool show) {
    if (showCloseButtons == show) return;
    showCloseButtons = show;
    Relayout();
    // Hiding the buttons narrows the closable tabs, unless their width is fixed, so the offset may
    // now exceed the new limit.
    ClampScroll();
}

// --- Measuring and layout --------------------------------------------------------

std::int32_t LTabBar::MeasureText(const char* text, std::int32_t pixelSize) {
    if (!owner || !text || !*text) return 0;
    // Paint divides by the same value; the two must stay alike or the measured widths no longer
    // fit the drawn text. With a unit of 10, 12.3 rounds to 12 and a 13 pixel title becomes 13/12
    // of the system size, times the backing scale. The minimum of 1 prevents a division by zero
    // when there is no unit.
    const float divisor = std::max(1.0f, float(RoundHalfAway(1.23f * DUy())));
    // Measured on a scratch surface over a small 32-bit bitmap, as drawing
    // off screen is done everywhere.
    LBitmap pixels;
    pixels.CreateLike(LBitmap(LPixelFormat::BGRA32, 2, 2), 0, 0, 0);
    LBitmapPaintSurface scratch(&pixels);
    scratch.context.SetFont(ArialOfRelativeSize(float(pixelSize) / divisor * float(backingScale)));
    float width = 0, height = 0;
    scratch.context.MeasureText(&width, &height, text, LBoundingBox2T<float>{}, LDrawTextFormat{});
    // Rounded up so that the box is not a fraction narrower than the text.
    return static_cast<std::int32_t>(std::ceil(width));
}

std::int32_t LTabBar::MeasureTab(const LTab& tab) {
    // A fixed width ignores texts and close button; Relayout then shrinks the title box instead.
    if (fixedWidth) return fixedTabWidth;
    // With padding 6, title 80, subtitle 30 and a close button at height 40, the width is 6 + 80 +
    // 6 + 30 + 4 + 21 = 147.
    std::int32_t width = DUx() + MeasureText(tab.title, TitlePixelSize()) + DUx();
    if (tab.subtitle[0]) width += MeasureText(tab.subtitle, SubtitlePixelSize()) + R(0.1f);
    if (showCloseButtons && tab.closable) width += CloseAllowance();
    return width;
}

std::int32_t LTabBar::VisibleRight() const {
    // The right limit for tabs. With a new-tab button this is its width plus padding on both
    // sides, read from the rectangle the last Relayout left; otherwise half the height, matching
    // the left margin.
    return Width() - (newTabEnabled ? newTabRect.Width() + 2 * DUx() : Height() / 2);
}

std::int32_t LTabBar::TotalWidth() const {
    // Sums the widths stored by Relayout, so it is only as fresh as the last layout.
    std::int32_t total = 0;
    for (const auto& tab : tabs_) total += tab->width;
    return total;
}

// The room runs from half the height to VisibleRight. In a bar 320 wide and 40 high without a
// new-tab button it is 300 - 20 = 280, so tabs totalling 281 overflow.
bool LTabBar::IsOverflowing() const { return TotalWidth() > VisibleRight() - Height() / 2; }

std::int32_t LTabBar::MaxScroll() const {
    // A positive amount, while scrollOffset runs from its negative up to 0. With 500 pixels of
    // tabs in a room of 280 the limit is 220, and at offset -220 the last tab ends exactly at
    // VisibleRight: 20 - 220 + 500 = 300.
    return IsOverflowing() ? TotalWidth() - (VisibleRight() - Height() / 2) : 0;
}

bool LTabBar::CanScrollLeft() const { return IsOverflowing() && scrollOffset < 0; }
bool LTabBar::CanScrollRight() const { return IsOverflowing() && scrollOffset > -MaxScroll(); }

void LTabBar::ClampScroll() {
    // If tabs shrink from 500 to 400 pixels in a room of 280, the limit falls from 220 to 120 and
    // an offset of -220 is pulled back to -120. When everything fits the limit is 0, so the strip
    // returns to its start.
    if (scrollOffset < -MaxScroll()) {
        scrollOffset = -MaxScroll();
        Relayout();
    }
    if (scrollOffset > 0) {
        scrollOffset = 0;
        Relayout();
    }
}

void LTabBar::Relayout() {
    const std::int32_t W = Width(), H = Height();
    // Without a size nothing is computed and the old rectangles stay; OnSize runs the layout again
    // once there is one.
    if (W <= 0 || H <= 0) return;
    const std::int32_t h78 = R(0.78f), h10 = R(0.1f), h15 = R(0.15f), h05 = R(0.05f);
    const std::int32_t dux = DUx();
    // The cap keeps a positive offset from opening a gap before the first tab.
    std::int32_t x = std::min(H / 2 + scrollOffset, H / 2);
    for (const auto& owned : tabs_) {
        LTab& tab = *owned;
        std::int32_t top = h15, textTop = h10 + h15;
        // The selected tab stands higher, but its text rises only half as far. At height 40 its
        // top is 2 instead of 6 and its text starts at 8 instead of 10.
        if (&tab == selected) {
            top = h05;
            textTop = h10 + h05 + (h15 - h05) / 2;
        }
        const std::int32_t bottom = top + h78, textBottom = bottom - h10;
        tab.width = MeasureTab(tab);
        const std::int32_t titleWidth = MeasureText(tab.title, TitlePixelSize());
        const std::int32_t subtitleWidth = tab.subtitle[0] ? MeasureText(tab.subtitle, SubtitlePixelSize()) : 0;
        const bool closeShown = showCloseButtons && tab.closable;
        // Half a padding of slack is left after the text. It is taken from the right padding, so
        // the tab does not grow.
        std::int32_t titleRight = x + dux + titleWidth + dux / 2;
        if (fixedWidth) {
            const std::int32_t closeAllowance = closeShown ? CloseAllowance() : 0;
            const std::int32_t subtitleAllowance = tab.subtitle[0] ? subtitleWidth + R(0.1f) : 0;
            // With a fixed width the title gets what the other parts leave: 120 wide, padding 6, a
            // 21 pixel close box and no subtitle leave 120 - 12 - 21 = 87 pixels.
            titleRight = x + dux + fixedTabWidth - 2 * dux - closeAllowance - subtitleAllowance;
        }
        tab.rcTitle = {x + dux, textTop, titleRight, textBottom};
        tab.rcSubtitle = {};
        if (tab.subtitle[0]) {
            tab.rcSubtitle = {tab.rcTitle.right + R(0.1f), textTop, tab.rcTitle.right + subtitleWidth + R(0.1f),
                              textTop + RoundHalfAway(0.8f * DUy())};
        }
        tab.rcClose = {};
        // Anchored to the right edge of the tab rather than to the text, so the crosses keep their
        // place when the title is cut.
        if (closeShown) tab.rcClose = {x + tab.width - dux - CloseAllowance(), textTop, x + tab.width - dux, textBottom};
        tab.rcTab = {x, top, x + tab.width, bottom};
        x += tab.width;
    }
    if (newTabEnabled) {
        // Without close buttons the side is 0, and HitNewTab, which excludes the right and bottom
        // edges, then hits nothing.
        const std::int32_t side = showCloseButtons ? RoundH(0.7f) : 0;
        // When the tabs overflow the button is pinned to the right end of the bar; otherwise it
        // follows the last tab at one padding's distance.
        const std::int32_t left = IsOverflowing() ? W - dux - side : H / 2 + TotalWidth() + dux;
        const std::int32_t top = (H - RoundH(0.1f) - side) / 2;
        newTabRect = {left, top, left + side, top + side};
    }
    Redraw();
    // Remembered for OnSize, which has to know whether the selection was in view before the size
    // changed.
    selectedInView = selected && selected->rcTab.right >= H / 2 && selected->rcTab.left <= VisibleRight();
}

void LTabBar::ScrollIntoView(LTab* tab) {
    if (!tab) return;
    // The right edge goes first and the left edge last, so a tab wider than the room ends up
    // showing its beginning. The layout in between is needed because the second test reads the
    // moved rectangle. A right edge at 350 with a limit of 300 moves the offset by -50.
    if (tab->rcTab.right > VisibleRight()) {
        scrollOffset += VisibleRight() - tab->rcTab.right;
        Relayout();
    }
    if (tab->rcTab.left < Height() / 2) {
        scrollOffset += Height() / 2 - tab->rcTab.left;
        Relayout();
    }
}

// --- Hit tests -------------------------------------------------------------------

bool LTabBar::HitLeftArrow(int x, int y) const {
    const std::int32_t H = Height();
    // An arrow that cannot scroll is not drawn and not hit, which leaves its area to the tabs. At
    // height 40 the target covers 1 to 35 in both directions.
    return CanScrollLeft() && x >= 1 && x < RoundH(0.9f) && y >= 1 && y < H - RoundH(0.1f);
}

std::int32_t LTabBar::RightArrowEdge() const {
    // With a new-tab button the arrow ends where the tabs do, at VisibleRight; without one it goes
    // to the very end of the bar.
    return newTabEnabled ? Width() - newTabRect.Width() - 2 * DUx() : Width();
}

bool LTabBar::HitRightArrow(int x, int y) const {
    if (!CanScrollRight()) return false;
    const std::int32_t r = RightArrowEdge();
    if (newTabEnabled) return r - RoundH(0.9f) < x && x < r;
    return Width() - RoundH(0.9f) < x && x < Width() && y >= 1 && y < Height() - RoundH(0.1f);
}

LTab* LTabBar::HitTab(int x, int y) const {
    // Arrows are painted over the tabs, so a point on one must not reach the tab beneath it.
    if (HitLeftArrow(x, y) || HitRightArrow(x, y)) return nullptr;
    for (const auto& tab : tabs_)
        if (Inside(tab->rcTab, x, y)) return tab.get();
    return nullptr;
}

LTab* LTabBar::HitClose(int x, int y) const {
    if (!showCloseButtons || HitLeftArrow(x, y) || HitRightArrow(x, y)) return nullptr;
    for (const auto& tab : tabs_)
        if (tab->closable && Inside(tab->rcClose, x, y)) return tab.get();
    return nullptr;
}

bool LTabBar::HitNewTab(int x, int y) const {
    return x >= newTabRect.left && x < newTabRect.right && y >= newTabRect.top && y < newTabRect.bottom;
}

bool LTabBar::IsPartlyVisible(const LTab& tab) const {
    const std::int32_t start = Height() / 2;
    // True only for a tab cut by one of the two limits. A tab wholly inside or wholly outside
    // gives false.
    if (tab.rcTab.right < start || tab.rcTab.left > VisibleRight()) return false;
    if (tab.rcTab.left < start) return true;
    return tab.rcTab.right > VisibleRight();
}

// --- Scrolling -------------------------------------------------------------------

void LTabBar::ScrollLeftStep() {
    const std::int32_t previous = scrollOffset;
    // The last step is shortened to land on the start: from -7 the offset goes to 0, not 3.
    scrollOffset = std::min(scrollOffset + kStepPixels, 0);
    if (scrollOffset != previous) Relayout();
    // At the end the arrow disappears, and OnMouseMove no longer looks at it, so its highlight has
    // to be dropped here.
    if (!CanScrollLeft() && leftArrowHot) {
        leftArrowHot = false;
        Redraw();
    }
}

void LTabBar::ScrollRightStep() {
    const std::int32_t previous = scrollOffset;
    // Stops at the far end: with a limit of 220, a step from -215 lands on -220.
    scrollOffset = std::max(scrollOffset - kStepPixels, -MaxScroll());
    if (scrollOffset != previous) Relayout();
    if (!CanScrollRight() && rightArrowHot) {
        rightArrowHot = false;
        Redraw();
    }
}

void LTabBar::RepeatStep(bool left) {
    // Makes the first step at once, then lets the timer call back through OnAnimationTimer for as
    // long as the arrow is held. The flag stays set after the release, so the next tick knows
    // which way to snap.
    if (left) {
        leftRepeating = true;
        ScrollLeftStep();
    } else {
        rightRepeating = true;
        ScrollRightStep();
    }
    // A slide still under way would write scrollOffset too and pull against the steps.
    slideTimer_.Remove();
    repeatTimer_.Arm(kTickMs);
}

bool LTabBar::SufficientlyVisible(const LTab& tab) const {
    // Asks for a margin of half a tab, or 64 pixels when widths vary. With limits 20 and 300 and
    // fixed tabs of 120, a tab from -30 to 90 passes, since 90 - 60 = 30 is not below 20.
    const std::int32_t m = fixedWidth ? fixedTabWidth / 2 : 64;
    return tab.rcTab.right - m >= Height() / 2 && tab.rcTab.left + m <= VisibleRight();
}

void LTabBar::SnapLeft() {
    if (tabs_.empty()) return;
    std::size_t pick = tabs_.size();
    // At the start the first tab is the target. Otherwise the first sufficiently visible tab is
    // found and the slide goes to the one before it, so tab 3 as pick brings tab 2 in. If none
    // qualifies the strip stays put.
    if (!IsOverflowing() || scrollOffset >= 0) {
        pick = 0;
    } else {
        for (std::size_t i = 0; i < tabs_.size(); ++i)
            if (SufficientlyVisible(*tabs_[i])) {
                pick = i;
                break;
            }
    }
    if (pick == tabs_.size()) return;
    StartSlide(tabs_[pick > 0 ? pick - 1 : 0].get(), kSlideMs);
}

void LTabBar::SnapRight() {
    if (tabs_.empty()) return;
    std::size_t pick = tabs_.size();
    // While there is more to the right, the end of the first run of sufficiently visible tabs is
    // found and the slide goes to the tab after it. At the far end the last tab itself is the
    // target.
    if (CanScrollRight()) {
        std::size_t i = 0;
        while (i < tabs_.size() && !SufficientlyVisible(*tabs_[i])) ++i;
        std::size_t last = i;
        while (last + 1 < tabs_.size() && SufficientlyVisible(*tabs_[last + 1])) ++last;
        // No pick when nothing qualifies or the run reaches the end.
        if (i < tabs_.size() && last + 1 < tabs_.size()) pick = last;
    } else {
        pick = tabs_.size() - 1;
    }
    if (pick == tabs_.size()) return;
    StartSlide(tabs_[pick + 1 < tabs_.size() ? pick + 1 : pick].get(), kSlideMs);
}

void LTabBar::StartSlide(LTab* tab, int milliseconds) {
    if (!tab) return;
    // A time below one tick gives 0 steps, which the timer handles as a jump. The count starts at
    // 1 so that the first tick already moves.
    animation.steps = static_cast<std::uint64_t>(std::max(milliseconds, 0) / kTickMs);
    animation.step = 1;
    animation.from = scrollOffset;
    // A tab ending in the left half is aligned to the left limit, others to the right limit. At
    // offset -100, a tab from 10 to 90 in a bar 320 wide and 40 high gives -100 - 10 + 20 = -90.
    if (tab->rcTab.right <= Width() / 2)
        animation.to = scrollOffset - tab->rcTab.left + Height() / 2;
    else
        animation.to = scrollOffset - tab->rcTab.right + VisibleRight();
    slideTimer_.Arm(kTickMs);
}

void LTabBar::OnAnimationTimer(int id) {
    if (id == kRepeatTimer) {
        // A tick that finds the arrow no longer held starts the snap and does not arm the repeat
        // again. Left is asked first, so it wins if both flags are set.
        if (leftRepeating) {
            if (leftArrowHeld)
                RepeatStep(true);
            else
                SnapLeft();
        } else if (rightRepeating) {
            if (rightArrowHeld)
                RepeatStep(false);
            else
                SnapRight();
        }
        return;
    }
    if (id != kSlideTimer) return;
    if (animation.steps == 0) {
        scrollOffset = animation.to;
        Relayout();
        return;
    }
    // A cubic curve that starts fast and slows towards the target. At step 25 of 50, t is -0.5 and
    // e is 0.875, so from 0 to -100 the offset is -87. At the last step e is exactly 1 and the
    // target is met.
    const float t = float(animation.step) / float(animation.steps) - 1.0f;
    const float e = t * t * t + 1.0f;
    scrollOffset = static_cast<std::int32_t>(std::trunc(float(animation.from) * (1.0f - e) + float(animation.to) * e));
    // The old count is compared, so the tick for step 49 still arms the timer and step 50 is the
    // last.
    const std::uint64_t old = animation.step++;
    if (old < animation.steps) slideTimer_.Arm(kTickMs);
    Relayout();
}

// --- Commands, repaint, tooltips ---------------------------------------------------

void LTabBar::Send(std::uint16_t command) {
    if (command == 0 || !owner) return;
    LViewSendCommandUnchecked(hostView, command, 0, owner);
}

void LTabBar::Redraw() { Invalidate(); }

void LTabBar::SetViewToolTip(const char* text) { LViewSetToolTip(hostView, text); }

// --- Mouse -----------------------------------------------------------------------

void LTabBar::OnMouseLeave() {
    if (leftArrowHot) {
        leftArrowHot = false;
        Redraw();
    }
    if (rightArrowHot) {
        rightArrowHot = false;
        Redraw();
    }
    // Leaving the bar ends the hold, so the next repeat tick snaps instead of stepping on.
    leftArrowHeld = false;
    if (newTabEnabled && (newTabHot || newTabPressed)) {
        newTabHot = newTabPressed = false;
        InvalidateRect(newTabRect.left, newTabRect.top, newTabRect.Width(), newTabRect.Height());
    }
    // The pressed tab and close button are left alone here; the release handlers settle them.
    if (hot) {
        hot = nullptr;
        Redraw();
    }
    if (closeHot) {
        closeHot = nullptr;
        Redraw();
    }
    SetViewToolTip(nullptr);
}

void LTabBar::OnMouseMove(std::int32_t x, std::int32_t y) {
    if (CanScrollLeft()) {
        const bool hit = HitLeftArrow(x, y);
        // Moving off the arrow ends the hold even with the button down, and the next repeat tick
        // starts the snap.
        if (!hit) leftArrowHeld = false;
        if (hit != leftArrowHot) {
            leftArrowHot = hit;
            Redraw();
            return;
        }
    }
    if (CanScrollRight()) {
        const bool hit = HitRightArrow(x, y);
        if (!hit) rightArrowHeld = false;
        if (hit != rightArrowHot) {
            rightArrowHot = hit;
            Redraw();
            return;
        }
    }
    if (newTabEnabled) {
        const bool hit = HitNewTab(x, y);
        if (hit != newTabHot) {
            SetViewToolTip(hit ? newTabToolTip.c_str() : nullptr);
            newTabHot = hit;
            // Entering or leaving the button cancels its pressed look.
            newTabPressed = false;
            InvalidateRect(newTabRect.left, newTabRect.top, newTabRect.Width(), newTabRect.Height());
            return;
        }
    }
    // While a close button is pressed no other one lights up under the pointer.
    LTab* closeHit = closePressed ? nullptr : HitClose(x, y);
    if (closeHit) {
        if (closeHit != closeHot) {
            closeHot = closeHit;
            char shortcut[kLShortStringSize] = {};
            // The shortcut is added only for the selected tab; other close buttons show the plain
            // text.
            if (closeHit == selected && closeShortcut.code != 0) LKey::GetDisplayText(closeShortcut, shortcut);
            if (shortcut[0]) {
                LShortString text;
                text.Format("%s (%s)", closeToolTip.c_str(), shortcut);
                SetViewToolTip(text.c_str());
            } else {
                SetViewToolTip(closeToolTip.c_str());
            }
            Redraw();
        }
    } else if (closeHot) {
        closeHot = nullptr;
        Redraw();
    }
    // The end of the bar belongs to the new-tab button, so tabs scrolled beneath it must not
    // react.
    if (newTabEnabled && x >= Width() - newTabRect.Width() - 2 * DUx()) return;
    if (!closeHit && !closePressed) {
        LTab* tab = HitTab(x, y);
        if (tab != hot) {
            hot = tab;
            SetViewToolTip(tab && tab->toolTip[0] ? tab->toolTip : nullptr);
            Redraw();
        }
    } else if (hot) {
        hot = nullptr;
        Redraw();
    }
}

void LTabBar::OnLeftDown(std::int32_t x, std::int32_t y) {
    // Only the left flag needs resetting: OnAnimationTimer asks it first, so a leftover one would
    // turn a new right repeat into a left one. A leftover right flag loses to a new left press
    // anyway.
    leftRepeating = false;
    if (HitLeftArrow(x, y)) {
        leftArrowHeld = true;
        RepeatStep(true);
        return;
    }
    if (HitRightArrow(x, y)) {
        rightArrowHeld = true;
        RepeatStep(false);
        return;
    }
    if (newTabEnabled) {
        const bool hit = HitNewTab(x, y);
        if (hit != newTabPressed) {
            newTabPressed = hit;
            InvalidateRect(newTabRect.left, newTabRect.top, newTabRect.Width(), newTabRect.Height());
            return;
        }
    }
    if (LTab* closeHit = HitClose(x, y)) {
        // The press only marks the tab. The close command waits for a release over the same
        // button, and the capture is there to bring that release to this view.
        closePressed = closeHit;
        CaptureMouse();
        Redraw();
        return;
    }
    if (newTabEnabled && x >= Width() - newTabRect.Width() - 2 * DUx()) return;
    LTab* tab = HitTab(x, y);
    // Pressing the tab already selected sends no command and only scrolls it into view.
    if (tab && tab == selected) {
        ScrollIntoView(tab);
    } else if (tab) {
        // Sent before the change, so while handling it the owner still finds the previous tab in
        // selected. The second command follows once the new tab is in place.
        Send(selectCommand);
        // The owner may have removed the tab while it handled the command.
        if (!Contains(tab)) return;
        SelectTab(tab);
        Send(afterSelectCommand);
        // Selecting may have scrolled the strip and the owner may have changed the tabs, so the
        // tab under the pointer is looked up afresh before it is marked.
        tab = HitTab(x, y);
    }
    if (tab != pressed) {
        pressed = tab;
        if (tab) CaptureMouse();
        Redraw();
    }
}

void LTabBar::OnLeftUp(std::int32_t x, std::int32_t y) {
    ReleaseCapture();
    const bool onLeft = HitLeftArrow(x, y), onRight = HitRightArrow(x, y);
    // A release ends holding an arrow wherever it happens: the held arrow may
    // have gone away under the pointer once the strip scrolled to its end,
    // and the repeat would otherwise run on without the button.
    leftArrowHeld = rightArrowHeld = false;
    if (onLeft || onRight) return;
    if (showCloseButtons && closePressed && HitClose(x, y) == closePressed) {
        // Set before the command goes out, as the owner reads it while handling that command. If
        // the owner removes the tab there, RemoveTab also clears closePressed, and the check below
        // finds null.
        closeRequested = closePressed;
        Send(closeCommand);
    }
    if (newTabEnabled) {
        newTabPressed = false;
        if (HitNewTab(x, y)) {
            // Holding the command key at the release picks the alternative command.
            Send(LGetCurrentModifiers(kLKeyCommand) ? newTabAltCommand : newTabCommand);
            return;
        }
    }
    if (closePressed) {
        closePressed = nullptr;
        Redraw();
    }
    if (pressed) {
        pressed = nullptr;
        Redraw();
    }
}

void LTabBar::OnRightUp(std::int32_t x, std::int32_t y) {
    // With no context command set, contextTab is left unchanged.
    if (contextCommand == 0) return;
    if (LTab* tab = HitTab(x, y)) {
        contextTab = tab;
        Send(contextCommand);
    }
}

void LTabBar::OnAlternateUp(std::int32_t x, std::int32_t y) {
    // This button pair closes from anywhere on the tab, hence HitTab where the left button uses
    // HitClose. Press and release must meet the same tab.
    if (alternateClose && closePressed && HitTab(x, y) == closePressed) {
        closeRequested = closePressed;
        Send(closeCommand);
    }
    if (closePressed) {
        closePressed = nullptr;
        Redraw();
    }
    if (pressed) {
        pressed = nullptr;
        Redraw();
    }
    ReleaseCapture();
}

void LTabBar::OnAlternateDown(std::int32_t x, std::int32_t y) {
    if (!alternateClose) return;
    LTab* tab = HitTab(x, y);
    if (!tab || tab == closePressed) return;
    // Shares closePressed with the close button, so the cross is drawn pressed and hovering over
    // tabs is suspended until the release.
    closePressed = tab;
    hot = nullptr;
    CaptureMouse();
    Redraw();
}

void LTabBar::OnLeftDoubleClick(std::int32_t x, std::int32_t y) {
    // A double click on an arrow adds a single step, without starting a repeat.
    if (HitLeftArrow(x, y))
        ScrollLeftStep();
    else if (HitRightArrow(x, y))
        ScrollRightStep();
}

bool LTabBar::ResetMarkedTab() {
    if (pressed) {
        pressed = nullptr;
        Redraw();
    }
    return false;
}

void LTabBar::OnSize(std::int32_t, std::int32_t) {
    // Read first, because both calls below may lay the strip out again and overwrite it with the
    // state at the new size.
    const bool wasInView = selectedInView;
    ClampScroll();
    Relayout();
    if (selected && (wasInView || IsPartlyVisible(*selected))) ScrollIntoView(selected);
}

// --- Painting --------------------------------------------------------------------

void LTabBar::Paint(LPaintContext& context) {
    const std::int32_t W = Width(), H = Height();
    if (W <= 0 || H <= 0) return;
    const bool dark = owner && owner->UsesDarkTheme();
    const bool enabled = !hostView || LViewIsEnabled(hostView);
    const LRGBColor background = dark ? LGreyColor(75) : LSystemColors::ControlBackground();
    const LRGBColor outline = dark ? LGreyColor(125) : LGreyColor(128);
    const std::int32_t baseline = Baseline();
    const std::int32_t dux = DUx();

    int areaWidth = 0, areaHeight = 0;
    context.GetSizeInPixels(&areaWidth, &areaHeight);
    // Covers the larger of the drawing area and the bar, so no part of either is left unpainted.
    LDrawFillRect(context, background, 0, 0, float(std::max(areaWidth, W)), float(std::max(areaHeight, H)));

    const float titleDivisor = std::max(1.0f, float(RoundHalfAway(1.23f * DUy())));
    const LFontDescription titleFont =
        ArialOfRelativeSize(float(TitlePixelSize()) / titleDivisor * float(backingScale));
    const LFontDescription subtitleFont =
        ArialOfRelativeSize(float(SubtitlePixelSize()) / titleDivisor * float(backingScale));

    // Sides run down to the baseline rather than to the tab's own bottom. At height 40 the
    // baseline is 36, while a selected tab's rectangle ends at 33 and an unselected one's at 37.
    auto paintTab = [&](const LTab& tab) {
        const bool isSelected = &tab == selected;
        const float l = float(tab.rcTab.left), t = float(tab.rcTab.top), r = float(tab.rcTab.right);
        const float b = float(baseline);
        const float body[] = {l, b, l, t, r, t, r, b};
        LDrawFillPolygon(context, body, 4, background, background, t, b);
        LRGBColor top, bottom;
        // The order sets the priority: pressed beats selected, and selected beats hot.
        if (&tab == pressed) {
            top = dark ? LGreyColor(64) : LMakeRGBColor(210, 231, 255);
            bottom = dark ? LGreyColor(75) : LMakeRGBColor(227, 238, 251);
        } else if (isSelected && enabled) {
            if (dark) {
                // Asked each time the selected tab is painted in an enabled dark bar; it picks
                // between a blue gradient and a plain green.
                const bool variantA = SplitTestTwoCodes("KESTBlueclrseltabon", "KESTBlueclrseltaboff");
                top = variantA ? LMakeRGBColor(78, 124, 214) : LMakeRGBColor(38, 122, 42);
                bottom = variantA ? LMakeRGBColor(56, 100, 192) : LMakeRGBColor(38, 122, 42);
            } else {
                top = LGreyColor(255);
                bottom = background;
            }
        } else if (isSelected) {
            top = dark ? LGreyColor(92) : LGreyColor(210);
            bottom = dark ? LGreyColor(75) : LMakeRGBColor(227, 238, 251);
        } else if (&tab == hot) {
            top = dark ? LGreyColor(64) : LMakeRGBColor(163, 201, 248);
            bottom = dark ? LGreyColor(64) : background;
        } else if (enabled) {
            top = bottom = dark ? LGreyColor(48) : background;
        } else {
            top = bottom = dark ? LGreyColor(75) : LGreyColor(128);
        }
        // Inset by one pixel at the sides and the top to leave room for the outline.
        const float inner[] = {l + 1, b, l + 1, t + 1, r - 1, t + 1, r - 1, b};
        LDrawFillPolygon(context, inner, 4, top, bottom, float(tab.rcTab.top), float(tab.rcTab.bottom));

        if (!isSelected) {
            const std::int32_t frame[] = {tab.rcTab.left, baseline,          tab.rcTab.left,  tab.rcTab.top,
                                          tab.rcTab.right, tab.rcTab.top, tab.rcTab.right, baseline};
            LDrawPolyline(context, outline, 1.0f, frame, 4);
        } else {
            // The outline follows the baseline from the left end, climbs around the tab and runs
            // on to the right end. That leaves the line open under the selected tab, so it joins
            // the area below.
            const std::int32_t frame[] = {0,
                                          baseline,
                                          tab.rcTab.left,
                                          baseline,
                                          tab.rcTab.left,
                                          tab.rcTab.top,
                                          tab.rcTab.right,
                                          tab.rcTab.top,
                                          tab.rcTab.right,
                                          baseline,
                                          W,
                                          baseline};
            LDrawPolyline(context, outline, 1.0f, frame, 6);
        }

        // Without an owner the font sizes are 0, so no text is drawn.
        if (owner) {
            LRGBColor text;
            if (&tab == pressed || &tab == hot)
                text = dark ? LGreyColor(255) : LGreyColor(0);
            else if (isSelected)
                text = dark ? (enabled ? LGreyColor(255) : LGreyColor(205)) : LGreyColor(0);
            else
                text =
                    dark ? (enabled ? LGreyColor(205) : LGreyColor(160)) : (enabled ? LGreyColor(0) : LGreyColor(128));
            context.SetFont(titleFont);
            LDrawTextFormat format;
            format.horizontal = 0;
            format.vertical = 1;
            format.trim = 3;
            LDrawText(context, tab.title, std::strlen(tab.title), ToDrawRect(tab.rcTitle), format, text);
            if (tab.subtitle[0]) {
                const LRGBColor subtitle =
                    dark ? (enabled ? LGreyColor(205) : LGreyColor(160)) : (enabled ? LGreyColor(0) : LGreyColor(128));
                context.SetFont(subtitleFont);
                const LDrawRect box{float(tab.rcSubtitle.left), float(tab.rcSubtitle.top), 0, 0};
                LDrawText(context, tab.subtitle, std::strlen(tab.subtitle), box, LDrawTextFormat{}, subtitle);
            }
        }

        if (showCloseButtons && tab.closable) {
            LRGBColor cross;
            if (&tab == closePressed)
                cross = dark ? LGreyColor(205) : LMakeRGBColor(255, 128, 0);
            else if (&tab == closeHot)
                cross = dark ? LGreyColor(255) : LMakeRGBColor(240, 50, 50);
            else
                cross = dark ? (enabled ? LGreyColor(160) : LGreyColor(100))
                             : (enabled ? LGreyColor(150) : LGreyColor(190));
            const float cx = float(tab.rcClose.left + tab.rcClose.right) / 2.0f;
            const float cy = float(tab.rcClose.top + tab.rcClose.bottom) / 2.0f;
            // Arms reach a third of the glyph from the centre: a 16 pixel glyph gives a cross
            // about 10.7 pixels wide.
            const float s = float(CloseGlyph()) / 3.0f;
            context.StrokeLine(LDrawAlpha(cross), nullptr, cx - s, cy - s, cx + s, cy + s, 2.0f);
            context.StrokeLine(LDrawAlpha(cross), nullptr, cx - s, cy + s, cx + s, cy - s, 2.0f);
        }
    };

    // The selected tab comes last, so its baseline outline lies over its neighbours. The strip
    // below the baseline is refilled in between.
    for (const auto& tab : tabs_)
        if (tab.get() != selected) paintTab(*tab);
    LDrawFillRect(context, background, 0, float(baseline), float(W), float(RoundH(0.1f)));
    if (selected) {
        paintTab(*selected);
    } else {
        const std::int32_t line[] = {0, baseline, W, baseline};
        LDrawPolyline(context, outline, 1.0f, line, 2);
    }

    if (newTabEnabled) {
        const bool darkFlag = IsDarkTheme();
        // Antialiasing is off so that the thin bars and edges stay sharp, and goes back on before
        // the arrows are drawn.
        context.SetAntialias(false);
        // Tabs still to be scrolled in may reach under the button, so its area is cleared and the
        // baseline drawn again across it.
        if (CanScrollRight()) {
            LDrawFillRect(context, background, float(newTabRect.left - dux), 0, float(W - newTabRect.left + dux),
                          float(baseline));
            const std::int32_t line[] = {newTabRect.left - dux, baseline, W, baseline};
            LDrawPolyline(context, LGreyColor(128), 1.0f, line, 2);
        }
        if (newTabPressed)
            LDrawFillBox(context, darkFlag ? LGreyColor(116) : LMakeRGBColor(200, 206, 220), ToDrawRect(newTabRect));
        else if (newTabHot)
            LDrawFillBox(context, darkFlag ? LGreyColor(96) : LMakeRGBColor(214, 220, 232), ToDrawRect(newTabRect));
        const LRGBColor plus = darkFlag ? LGreyColor(205) : LMakeRGBColor(96, 100, 112);
        const std::int32_t bw = newTabRect.Width(), bh = newTabRect.Height();
        // For a 28 pixel button the bars are 20 long (19.6 rounded) with a margin of 4. The
        // vertical bar's height, 28 - (28 - 20), is 20 as well.
        const std::int32_t L = RoundHalfAway(0.7f * float(bh)), m = (bw - L) / 2;
        LDrawFillRect(context, plus, float(newTabRect.left + m), float(newTabRect.top + bh / 2 - 1), float(L), 2);
        LDrawFillRect(context, plus, float(newTabRect.left + bw / 2 - 1), float(newTabRect.top + m), 2,
                      float(bh - (bw - L)));
        context.SetAntialias(true);
    }

    if (IsOverflowing()) {
        const std::int32_t c = R(0.03f), r09 = RoundH(0.9f), r12 = RoundH(1.2f);
        // One shape serves both sides, with dir mirroring it for the right. At height 40 it is 36
        // wide at the top and slants out to 48 at the baseline; the hit tests use only the 36.
        auto paintArrow = [&](bool left, bool isHot) {
            const std::int32_t edge = left ? 0 : RightArrowEdge();
            const std::int32_t dir = left ? 1 : -1;
            const float fill[] = {float(edge),           float(baseline), float(edge),           float(c),
                                  float(edge + dir * r09), float(c),        float(edge + dir * r12), float(baseline)};
            LRGBColor top = isHot ? (dark ? LGreyColor(100) : LMakeRGBColor(163, 201, 248))
                                  : (enabled ? background : (dark ? LGreyColor(92) : LGreyColor(128)));
            LDrawFillPolygon(context, fill, 4, top, background, 0.0f, float(baseline + 1));
            const float s = 0.45f * float(H);
            const float cx = float(edge) + float(dir) * float(r09) / 2.0f, cy = float(baseline) / 2.0f;
            // The sign turns the triangle. For the left arrow it is negative, so the base lies
            // right of the centre and the point left of it.
            const float tip = left ? -s / 4 : s / 4;
            const float triangle[] = {cx - tip, cy - s / 2, cx + tip, cy, cx - tip, cy + s / 2};
            LRGBColor glyph = isHot ? (dark ? LGreyColor(255) : LSystemColors::KeyboardFocusIndicator())
                                    : (dark ? (enabled ? LGreyColor(205) : LGreyColor(92))
                                            : (enabled ? LGreyColor(190) : LGreyColor(128)));
            LDrawFillPolygon(context, triangle, 3, glyph, glyph, 0, 0);
            const std::int32_t frame[] = {edge, H, edge, c, edge + dir * r09, c, edge + dir * r12, baseline};
            LDrawPolyline(context, outline, 1.0f, frame, 4);
        };
        // Painted after the tabs, since the arrows cover whatever has scrolled beneath them.
        if (CanScrollLeft()) paintArrow(true, leftArrowHot);
        if (CanScrollRight()) paintArrow(false, rightArrowHot);
    }
}
