/*
 * Drives a scroll bar through its panel with mouse events and a clock that the tests advance, then
 * checks the bar's state, thumb, notifications and painted pixels. The vertical bar sits at the
 * panel's origin, so panel coordinates are also its own. What it reports reaches the host as
 * commands, which are counted and never cleared, so the expected numbers are running totals.
 * Positions run from 0 down to minus the hidden length, while the fraction runs from 0 to 1.
 */
#include "ui/drawn/LDrawScrollBar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/graphics/PaintTestSupport.h"
#include "tests/ui/drawn/DrawnTestSupport.h"

using tessary::test::Box;
using tessary::test::Canvas;
using tessary::test::PanelFixture;

namespace {

// A vertical bar of 24 x 300 pixels (arrows of ScaleX(3) = 24) on a panel;
// its notifications arrive as commands with its id.
struct BarFixture : PanelFixture {
    // By default 1000 units of content meet a length of 300, so positions run from 0 to -700. The
    // range is set before the position, which depends on it.
    explicit BarFixture(float range = 1000, float height = 300) {
        bar = panel->Adopt(new LDrawVScrollBar(panel, 7), Box(0, 0, 24, height));
        SetRange(range);
        bar->SetPosition(0);
    }
    void SetRange(float range) { bar->SendPointer(kLDrawSetScrollRange, &range, sizeof range); }
    std::size_t Notified() const { return host.commands.size(); }
    LDrawScrollBar* bar = nullptr;
};

}  // namespace

TEST(DrawScrollBar, AHeldArrowRepeatsAfterHalfASecondThenEveryFortyMilliseconds) {
    BarFixture f;
    f.Move(12, 290);
    f.panel->OnHostLButtonDown(12, 290);
    EXPECT_EQ(f.bar->state, kLDrawScrollForwardHeld);
    // The press itself notifies once. The timer adds one at 500 ms, one 40 ms later and two in the
    // next 80 ms, which makes 5.
    EXPECT_EQ(f.Notified(), 1u);
    f.clock.Advance(499);
    EXPECT_EQ(f.Notified(), 1u);
    f.clock.Advance(1);
    EXPECT_EQ(f.Notified(), 2u);
    f.clock.Advance(40);
    EXPECT_EQ(f.Notified(), 3u);
    f.clock.Advance(80);
    EXPECT_EQ(f.Notified(), 5u);
    f.panel->OnHostLButtonUp(12, 290);
    EXPECT_EQ(f.bar->state, kLDrawScrollIdle);
    f.clock.Advance(1000);
    EXPECT_EQ(f.Notified(), 5u);

    // Leaving the bar stops the repeat until a new press.
    f.panel->OnHostLButtonDown(12, 5);
    EXPECT_EQ(f.bar->state, kLDrawScrollBackHeld);
    // The pointer leaves before the first half second is over, so only the press itself is added
    // to the earlier 5.
    f.Move(200, 200);
    f.clock.Advance(1000);
    EXPECT_EQ(f.Notified(), 6u);
}

TEST(DrawScrollBar, ATrackClickPagesTowardTheClickWithoutRepeating) {
    BarFixture f;
    f.bar->SetPosition(-350);  // the thumb in the middle of the track
    // The arrow ends at 24, so with the thumb starting below 60 a click at 40 is sure to hit bare
    // track.
    ASSERT_GT(f.bar->thumb.top, 60);
    f.panel->OnHostLButtonDown(12, 40);
    EXPECT_EQ(f.bar->state, kLDrawScrollPageBack);
    f.panel->OnHostLButtonUp(12, 40);
    // The thumb's edge is read again here, so the click lands just below it wherever the first one
    // left it.
    f.panel->OnHostLButtonDown(12, int(f.bar->thumb.bottom) + 5);
    EXPECT_EQ(f.bar->state, kLDrawScrollPageForward);
    // The second press is still held at this point, so the missing timer is due to paging and not
    // to a release.
    EXPECT_FALSE(f.bar->TimerInstalled());
    EXPECT_EQ(f.Notified(), 2u);
}

TEST(DrawScrollBar, DraggingTheThumbKeepsTheFractionWithinTheTrack) {
    BarFixture f;
    const int grip = int(f.bar->thumb.top) + 5;
    f.Move(12, grip);
    f.panel->OnHostLButtonDown(12, grip);
    EXPECT_EQ(f.bar->state, kLDrawScrollDragging);
    EXPECT_TRUE(f.host.captured);
    // Far outside the bar, the move still reaches it because of the capture, and the fraction
    // stops at 1 instead of overshooting. The move to -500 checks the other end.
    f.panel->OnHostMouseMove(12, 2000);
    EXPECT_FLOAT_EQ(f.bar->fraction, 1.0f);
    f.panel->OnHostMouseMove(12, -500);
    EXPECT_FLOAT_EQ(f.bar->fraction, 0.0f);
    f.panel->OnHostMouseMove(12, grip + 50);
    EXPECT_GT(f.bar->fraction, 0.0f);
    EXPECT_LT(f.bar->fraction, 1.0f);
    f.panel->OnHostLButtonUp(12, grip + 50);
    EXPECT_FALSE(f.host.captured);
    EXPECT_EQ(f.bar->state, kLDrawScrollIdle);
}

// When the thumb fills its track there is nowhere to drag it: the press
// starts no drag, and no fraction is computed from a zero-length track.
TEST(DrawScrollBar, AThumbThatFillsItsTrackIsNotDragged) {
    // Two arrows of 24 leave 60 - 48 = 12 pixels of track. The range is one more than the length,
    // so the content does not quite fit, yet the thumb has no room to travel.
    BarFixture f(61, 60);  // track of 12 pixels, thumb of 12
    ASSERT_FLOAT_EQ(f.bar->thumb.bottom - f.bar->thumb.top, 12.0f);
    f.panel->OnHostLButtonDown(12, 30);
    EXPECT_EQ(f.bar->state, kLDrawScrollIdle);
    EXPECT_FALSE(f.host.captured);
    f.panel->OnHostMouseMove(12, 50);
    EXPECT_TRUE(std::isfinite(f.bar->fraction));
    EXPECT_EQ(f.Notified(), 0u);
}

TEST(DrawScrollBar, ContentThatFitsDisablesBothArrowsAndHidesTheThumb) {
    BarFixture f(200);
    f.bar->SetPosition(0);
    EXPECT_FALSE(f.bar->canScrollBack);
    EXPECT_FALSE(f.bar->canScrollForward);
    Canvas canvas(400, 300);
    f.panel->OnHostPaint(canvas.context);
    canvas.Finish();
    // The first sample is the middle of the track, the second a corner of the back arrow and the
    // third the middle of the forward arrow, which spans 276 to 300.
    EXPECT_EQ(QColor(canvas.image.pixel(12, 150)), QColor(225, 225, 225));  // no thumb
    EXPECT_EQ(QColor(canvas.image.pixel(1, 1)), QColor(225, 225, 225));     // no arrow face
    EXPECT_EQ(QColor(canvas.image.pixel(12, 288)), QColor(164, 164, 164));  // the disabled glyph
}

TEST(DrawScrollBar, ReportsItsStateOnlyIntoARecordOfTheRightSize) {
    BarFixture f;
    f.bar->SetPosition(-100);
    LDrawScrollInfo info;
    ASSERT_EQ(f.bar->SendPointer(kLDrawGetScrollInfo, &info, sizeof info), kLDrawHandled);
    EXPECT_EQ(info.range, 1000);
    EXPECT_EQ(info.length, 300);
    EXPECT_EQ(info.position, -100);
    // The fraction is the distance scrolled over the hidden length: 100 / (1000 - 300), about
    // 0.143.
    EXPECT_FLOAT_EQ(info.fraction, 100.0f / 700.0f);
    LDrawScrollInfo untouched;
    // The marker would be overwritten if the bar wrote anything to the range before refusing the
    // wrong size.
    untouched.range = -1;
    EXPECT_EQ(f.bar->SendPointer(kLDrawGetScrollInfo, &untouched, 16), kLDrawBadParameter);
    EXPECT_EQ(untouched.range, -1);
}

TEST(DrawScrollBar, OnlyTheVerticalThumbKeepsAMinimumLength) {
    BarFixture f(100000);
    // In proportion, 300 of 100,000 would give a thumb of less than one pixel, so the 24 here can
    // only be the minimum. The horizontal bar is just as long and gets the same range, but its
    // thumb stays under 2 pixels.
    EXPECT_FLOAT_EQ(f.bar->thumb.bottom - f.bar->thumb.top, 24.0f);
    LDrawScrollBar* horizontal = f.panel->Adopt(new LDrawHScrollBar(f.panel, 8), Box(30, 276, 330, 300));
    const float range = 100000;
    horizontal->SendPointer(kLDrawSetScrollRange, &range, sizeof range);
    EXPECT_LT(horizontal->thumb.right - horizontal->thumb.left, 2.0f);
}

// The host repaints only what the bar asks for: after a wheel scroll or a
// thumb drag moves the position, the pixels so repainted must be those of a
// whole new paint, arrows included.
TEST(DrawScrollBar, APositionChangeRepaintsEveryArrowWhoseStateChanged) {
    struct Step {
        std::int32_t from, to;
    };
    // The back arrow is off at 0 and the forward arrow at -700. The first four steps each switch
    // one arrow, and the last switches both at once.
    const Step steps[] = {{0, -350}, {-350, -700}, {-700, -350}, {-350, 0}, {0, -700}};
    for (const Step& step : steps) {
        BarFixture f;
        f.bar->SetPosition(step.from);
        Canvas shown(24, 300);
        shown.context.rect = {0, 0, 24, 300};
        f.panel->OnHostPaint(shown.context);
        // Drops the requests made while setting up, so that only those caused by the position
        // change are replayed.
        f.host.invalidated.clear();
        f.bar->SetPosition(step.to);
        for (const tessary::test::HostRect& r : f.host.invalidated) {
            shown.painter.save();
            // The clip leaves pixels outside the requested rectangle as they were, so an area the
            // bar forgot to ask for keeps its old look and shows up in the comparison.
            shown.painter.setClipRect(r.x, r.y, r.width, r.height);
            shown.context.rect = {double(r.x), double(r.y), double(r.width), double(r.height)};
            f.panel->OnHostPaint(shown.context);
            shown.painter.restore();
        }
        shown.Finish();
        // The reference is a full paint of the same bar in its new state.
        Canvas whole(24, 300);
        whole.context.rect = {0, 0, 24, 300};
        f.panel->OnHostPaint(whole.context);
        whole.Finish();
        for (int y = 0; y < 300; ++y) {
            bool same = true;
            for (int x = 0; x < 24; ++x) same = same && shown.image.pixel(x, y) == whole.image.pixel(x, y);
            ASSERT_TRUE(same) << "from " << step.from << " to " << step.to << ": stale row " << y;
        }
    }
}
