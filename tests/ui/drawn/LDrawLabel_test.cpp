/*
 * Checks labels and tooltips by sending them element messages and looking at the repaint requests,
 * the values they hand back and the pixels they paint. Text, font, enabled state and rectangle all
 * go in as messages, as a form would send them. Painting tests run the whole panel onto a canvas
 * and judge grey values rather than exact glyphs. A tooltip is also named in the panel's
 * tooltipHandle and made visible before it is painted.
 */
#include "ui/drawn/LDrawLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/graphics/PaintTestSupport.h"
#include "tests/ui/drawn/DrawnTestSupport.h"

using tessary::test::Box;
using tessary::test::Canvas;
using tessary::test::PanelFixture;
using tessary::test::Param;

namespace {

const char* Text(const char* text) { return text; }
// The darkest grey value in a rectangle of the image.
int Darkest(const QImage& image, int left, int top, int right, int bottom) {
    // Starting from white means that a rectangle with no pixels answers 255; right and bottom are
    // exclusive.
    int darkest = 255;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

}  // namespace

TEST(DrawLabel, RepaintsOnlyForANewTextWhileTheTooltipAlwaysDoes) {
    PanelFixture f;
    LDrawLabel* label = f.panel->AddLabel(1, Box(10, 10, 200, 30));
    LDrawTooltip* tooltip = f.panel->AddTooltip(-1, Box(10, 40, 200, 60));
    label->Send(kLDrawSetText, Param("Send To:"));
    tooltip->Send(kLDrawSetText, Param("Recipients"));
    // The first texts were new and may have asked for repaints. Dropping those requests leaves
    // only what the repeated texts cause.
    f.host.invalidated.clear();
    label->Send(kLDrawSetText, Param("Send To:"));
    EXPECT_TRUE(f.host.invalidated.empty());
    tooltip->Send(kLDrawSetText, Param("Recipients"));
    EXPECT_EQ(f.host.invalidated.size(), 1u);

    char buffer[kLShortStringSize];
    label->SendPointer(kLDrawGetText, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Send To:");
}

TEST(DrawLabel, DrawsInTheDisabledColourWhileDisabled) {
    PanelFixture f(200, 40);
    LDrawLabel* label = f.panel->AddLabel(1, Box(0, 0, 200, 40));
    label->Send(kLDrawSetText, Param("WWWW"));
    {
        Canvas canvas(200, 40);
        f.panel->OnHostPaint(canvas.context);
        canvas.Finish();
        // Enabled text must come close to black, which sets it apart from the mid grey expected
        // further down.
        EXPECT_LT(Darkest(canvas.image, 0, 0, 200, 40), 60);
    }
    label->Send(kLDrawSetEnabled, 0);
    // Only the first of the two enable messages changes the state, so one repaint request is
    // expected, not two.
    f.host.invalidated.clear();
    label->Send(kLDrawSetEnabled, 1);
    label->Send(kLDrawSetEnabled, 1);
    EXPECT_EQ(f.host.invalidated.size(), 1u);
    label->Send(kLDrawSetEnabled, 0);
    Canvas canvas(200, 40);
    f.panel->OnHostPaint(canvas.context);
    canvas.Finish();
    const int darkest = Darkest(canvas.image, 0, 0, 200, 40);
    // The floor of 0x80 - 4 = 124 rules out text in the enabled colour. The ceiling of 0xC0 = 192
    // proves that text was drawn at all, since a blank white canvas would give 255.
    EXPECT_GE(darkest, 0x80 - 4);
    EXPECT_LT(darkest, 0xC0);
}

TEST(DrawLabel, TakesOnlyFontsSizedInPixels) {
    PanelFixture f;
    LDrawLabel* label = f.panel->AddLabel(1, Box(10, 10, 200, 30));
    EXPECT_EQ(label->font.size, 17.0f);  // ScaleY(1)
    LFontDescription points;
    points.size = 30;
    points.sizeUnit = kLFontUnitPoints;
    // A size in points is answered as handled but changes nothing, so the return value alone does
    // not tell a sender that the font was taken.
    EXPECT_EQ(label->SendPointer(kLDrawSetFont, &points, sizeof points), kLDrawHandled);
    EXPECT_EQ(label->font.size, 17.0f);
    // Only the unit differs from the refused record, so the unit alone decides the outcome.
    LFontDescription pixels = points;
    pixels.sizeUnit = kLFontUnitLinePixels;
    EXPECT_EQ(label->SendPointer(kLDrawSetFont, &pixels, sizeof pixels), kLDrawHandled);
    EXPECT_EQ(label->font.size, 30.0f);
    // The message is built by hand because its state is read after the call. The stated size of
    // 100 does not match the record, and the label must refuse it before using the font.
    LDrawMessage shortRecord = LDrawMessage::Pointer(kLDrawSetFont, &pixels, 100);
    EXPECT_EQ(label->HandleMessage(shortRecord), kLDrawBadParameter);
    EXPECT_EQ(shortRecord.state, kLDrawStateWrongSize);
    EXPECT_EQ(label->Send(kLDrawSetFont), kLDrawBadParameter);
}

TEST(DrawTooltip, AnEmptyTooltipIsAsLargeAsItsMargins) {
    PanelFixture f;
    LDrawTooltip* tooltip = f.panel->AddTooltip(-1, LDrawRect{});
    LDrawRect wanted{30, 40, 0, 0};
    ASSERT_EQ(tooltip->SendPointer(kLDrawGetPreferredRect, &wanted, sizeof wanted), kLDrawHandled);
    // 2 x ScaleX(1) + 2 and 2 x ScaleY(0.25) + 2.
    EXPECT_EQ(wanted.right - wanted.left, 18);
    // ScaleY(0.25) is 17 x 0.25 = 4.25, which becomes 4 whole pixels, so the height is 2 x 4 + 2 =
    // 10.
    EXPECT_EQ(wanted.bottom - wanted.top, 10);

    tooltip->Send(kLDrawSetText, Param(Text("Attach a file")));
    tooltip->SendPointer(kLDrawGetPreferredRect, &wanted, sizeof wanted);
    EXPECT_GT(wanted.right - wanted.left, 40);
}

// A bubble as large as its preferred rectangle draws its whole text on one
// line: the same dark columns as in a bubble with room to spare.
TEST(DrawTooltip, AtItsPreferredSizeTheWholeTextIsDrawn) {
    std::vector<int> columns;
    // The first pass uses the preferred size as it is, the second adds 80 pixels of width. Only
    // the right edge moves, so the text has the same left edge in both.
    for (float extra : {0.0f, 80.0f}) {
        PanelFixture f(400, 100);
        LDrawTooltip* tooltip = f.panel->AddTooltip(-1, LDrawRect{});
        tooltip->Send(kLDrawSetText, Param(Text("Please enter a valid email address.")));
        LDrawRect wanted{10, 10, 0, 0};
        tooltip->SendPointer(kLDrawGetPreferredRect, &wanted, sizeof wanted);
        wanted.right += extra;
        tooltip->SendPointer(kLDrawSetRect, &wanted, sizeof wanted);
        f.panel->tooltipHandle = tooltip->handle;
        tooltip->Send(kLDrawSetVisible, 1);
        Canvas canvas(400, 100);
        f.panel->OnHostPaint(canvas.context);
        canvas.Finish();
        // Dark pixels inside the body, border and shadow left out.
        int dark = 0;
        // The right and bottom margins are wider because the two shadow pixels lie there outside
        // the border. Each column counts once, however many dark pixels it has.
        for (int x = int(wanted.left) + 2; x < int(wanted.right) - 4; ++x) {
            for (int y = int(wanted.top) + 2; y < int(wanted.bottom) - 4; ++y) {
                if (qGray(canvas.image.pixel(x, y)) < 128) {
                    ++dark;
                    break;
                }
            }
        }
        columns.push_back(dark);
    }
    // Without this lower bound two blank bubbles would pass the comparison below.
    EXPECT_GT(columns[0], 100);
    EXPECT_EQ(columns[0], columns[1]);
}

// The bubble: a black shadow at alpha 0x5C two pixels down and right, the
// white body with a black border over it, painted after the other children.
TEST(DrawTooltip, PaintsItsShadowBodyAndBorder) {
    PanelFixture f(200, 100);
    LDrawLabel* under = f.panel->AddLabel(2, Box(0, 0, 200, 100));
    LDrawTooltip* tooltip = f.panel->AddTooltip(-1, Box(20, 20, 120, 60));
    f.panel->AddLabel(3, Box(150, 0, 200, 100));
    f.panel->tooltipHandle = tooltip->handle;
    tooltip->Send(kLDrawSetVisible, 1);
    (void)under;
    Canvas canvas(200, 100);
    f.panel->OnHostPaint(canvas.context);
    canvas.Finish();
    // Black at alpha 0x5C = 92 over white leaves 255 - 92 = 163; the checks allow 2 either way for
    // rounding.
    const int shadow = 255 - 0x5C;
    EXPECT_NEAR(qGray(canvas.image.pixel(119, 40)), shadow, 2);  // right strip
    EXPECT_NEAR(qGray(canvas.image.pixel(60, 59)), shadow, 2);   // bottom strip
    // The shadow is shifted by two, so it starts at x = 22, and the body ends above row 58. This
    // pixel belongs to neither.
    EXPECT_EQ(qGray(canvas.image.pixel(21, 59)), 255);           // left of the shadow
    EXPECT_EQ(qGray(canvas.image.pixel(20, 40)), 0);             // border
    EXPECT_EQ(qGray(canvas.image.pixel(117, 40)), 0);            // border, right side of the body
    EXPECT_EQ(qGray(canvas.image.pixel(60, 40)), 255);           // body
}
