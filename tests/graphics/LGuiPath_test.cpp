/*
 * Checks how vector paths are built, filled and turned into text outlines. A path is a linked list
 * of elements; a builder appends them, and CopyCGPath turns the list into a handle that the caller
 * deletes, leaving a cached path behind until the next element is added. The tests therefore look
 * at the list directly, at the built handle, or at pixels painted through a canvas. Text elements
 * yield two separate handles, one for glyphs and one for decoration such as underlines.
 */
#include "graphics/LGuiPath.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/qt/LQtGraphicsHandles.h"
#include "tests/graphics/PaintTestSupport.h"

using tessary::test::Canvas;

namespace {

LFontDescription PixelFont(float size, std::int32_t style = 0) {
    LFontDescription font;
    font.size = size;
    font.sizeUnit = kLFontUnitLinePixels;
    font.style = style;
    return font;
}

}  // namespace

// The answer and the kept count are checked separately, because a false answer can still leave
// points stored.
TEST(GuiPath, SetPointsKeepsWhatTheKindTakes) {
    const float points[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    struct Case {
        std::uint32_t kind;
        std::uint64_t given;
        bool answer;
        std::uint64_t kept;
    };
    // A Bezier run keeps whole groups of three: 7 points answer false but keep 6. A curve given 2
    // of its 3 points keeps none, while a move given 2 keeps the first and still answers false.
    const Case cases[] = {
        {kLPathBezierRun, 7, false, 6}, {kLPathBezierRun, 6, true, 6}, {kLPathCurveTo, 2, false, 0},
        {kLPathMoveTo, 2, false, 1},    {kLPathLineTo, 1, true, 1},    {kLPathText, 3, false, 1},
        {kLPathPolyline, 7, true, 7},   {kLPathClose, 1, false, 0},    {kLPathPolyline, 0, false, 0},
        {18, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " with " << c.given);
        LGuiPathElement element(c.kind);
        EXPECT_EQ(element.SetPoints(points, c.given), c.answer);
        EXPECT_EQ(element.pointCount, c.kept);
        // With nothing kept, the unsigned index 2 * 0 - 1 would wrap around. Otherwise it picks
        // the y of the last kept point: 6 kept gives index 11, value 12.
        if (c.kept) {
            EXPECT_EQ(element.points[2 * c.kept - 1], points[2 * c.kept - 1]);
        }
    }
    LGuiPathElement none(kLPathPolyline);
    EXPECT_FALSE(none.SetPoints(nullptr, 3));
}

TEST(GuiPath, BuilderOpensAndContinuesFigures) {
    LGuiPath path;
    LGuiPathBuilder builder(&path);
    const float four[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    // On an empty path the first point becomes the move and the other three the polyline.
    builder.AddLines(four, 4);
    ASSERT_NE(path.first, nullptr);
    EXPECT_EQ(path.first->kind, kLPathMoveTo);
    ASSERT_NE(path.first->next, nullptr);
    EXPECT_EQ(path.first->next->kind, kLPathPolyline);
    EXPECT_EQ(path.first->next->pointCount, 3u);
    LPathHandle* built = path.CopyCGPath();
    EXPECT_NE(path.cachedPath, nullptr);
    LPathHandleDelete(built);

    const float two[4] = {20, 20, 30, 30};
    builder.AddLines(two, 2);  // continues the open figure with all its points
    EXPECT_EQ(path.cachedPath, nullptr);  // dropped by the new element
    LGuiPathElement* third = path.first->next->next;
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->kind, kLPathPolyline);
    EXPECT_EQ(third->pointCount, 2u);
    builder.AddLines(two, 1);  // fewer than two points: nothing
    EXPECT_EQ(third->next, nullptr);

    LPathHandle* handle = path.CopyCGPath();
    // One move, three lines and two more lines: the second call joins (0, 10) to (20, 20) instead
    // of starting a new figure.
    EXPECT_EQ(handle->path.elementCount(), 6);
    EXPECT_EQ(handle->path.currentPosition(), QPointF(30, 30));
    LPathHandleDelete(handle);
}

// Fill rules: a simple triangle fills the same either way; two overlapping
// squares drawn the same way round leave a hole only under even-odd.
TEST(GuiPath, FillRules) {
    auto paint = [](bool winding) {
        auto canvas = std::make_unique<Canvas>(40, 40);
        LGuiPath path;
        path.winding = winding;
        LGuiPathBuilder builder(&path);
        const float triangle[6] = {2, 2, 12, 2, 2, 12};
        builder.AddLines(triangle, 3);
        // Without closing, the next AddLines would continue this figure and join the triangle to
        // the square.
        builder.CloseFigure();
        const float a[8] = {15, 15, 30, 15, 30, 30, 15, 30};
        const float b[8] = {20, 20, 35, 20, 35, 35, 20, 35};
        builder.AddLines(a, 4);
        builder.CloseFigure();
        builder.AddLines(b, 4);
        builder.CloseFigure();
        LGuiSolidBrush black(LMakeColorAlpha(0, 0, 0));
        canvas->context.FillPath(&black, &path);
        return canvas;
    };
    auto winding = paint(true), evenOdd = paint(false);
    EXPECT_EQ(winding->At(4, 4), QColor(Qt::black));
    EXPECT_EQ(evenOdd->At(4, 4), QColor(Qt::black));
    // (25, 25) lies in both squares, so its winding count is 2: nonzero fills it, even-odd does
    // not. (17, 17) lies in the first square only and is filled either way.
    EXPECT_EQ(winding->At(25, 25), QColor(Qt::black));
    EXPECT_EQ(evenOdd->At(25, 25), QColor(Qt::white));
    EXPECT_EQ(evenOdd->At(17, 17), QColor(Qt::black));
}

TEST(GuiPath, TextRuns) {
    LGuiPath path;
    path.AddText(10, 5, "", 0, PixelFont(20));
    LPathHandle* outline = nullptr;
    LPathHandle* decoration = nullptr;
    path.first->GetTextPaths(&outline, &decoration);
    EXPECT_EQ(outline, nullptr);  // an empty text has no paths
    EXPECT_EQ(decoration, nullptr);

    // Two centred lines: the shorter one is indented by half the difference.
    LGuiPath centred;
    centred.AddText(10, 5, "WWWW\nW", 1, PixelFont(20, kLFontUnderline));
    centred.first->GetTextPaths(&outline, &decoration);
    ASSERT_NE(outline, nullptr);
    LGuiFont font;
    // The size is divided by the font scale so that these metrics match the 20-pixel text of the
    // path.
    font.Create(nullptr, false, false, 0, 20 / LGetFontScale());
    QFontMetricsF metrics(font.font->font);
    const qreal lineStep = metrics.ascent() + metrics.descent() + metrics.leading();
    // Cuts the outline to a strip one line high, so each line's glyph bounds can be measured
    // alone.
    auto band = [&](qreal top) {
        QPainterPath rect;
        rect.addRect(QRectF(0, top, 200, lineStep));
        return outline->path.intersected(rect).boundingRect();
    };
    QRectF first = band(5), second = band(5 + lineStep);
    // Both lines start with the same letter, so its side bearing cancels out when the left edges
    // are subtracted.
    const qreal indent = (metrics.horizontalAdvance("WWWW") - metrics.horizontalAdvance("W")) / 2;
    EXPECT_NEAR(second.left() - first.left(), indent, 1.0);
    EXPECT_GT(first.top(), 5);  // glyphs below the anchor: the baseline is one ascent down
    // One underline per line, below each baseline.
    QRectF underlines = decoration->path.boundingRect();
    EXPECT_GT(underlines.top(), 5 + metrics.ascent());
    // The bounds unite both underlines; the shorter one lies within the span of the longer, which
    // alone sets the width.
    EXPECT_NEAR(underlines.width(), metrics.horizontalAdvance("WWWW"), 1.0);
    LPathHandleDelete(outline);
    LPathHandleDelete(decoration);

    // Filling a path fills its text too; an empty text draws nothing.
    Canvas canvas(120, 40);
    LGuiSolidBrush black(LMakeColorAlpha(0, 0, 0));
    LGuiPath drawn;
    // The empty text comes first, so the fill must carry on past an element without paths to reach
    // the letter.
    drawn.AddText(2, 2, "", 0, PixelFont(24));
    drawn.AddText(2, 2, "H", 0, PixelFont(24));
    canvas.context.FillPath(&black, &drawn);
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) ink += canvas.At(x, y).red() < 128;
    EXPECT_GT(ink, 30);
}
