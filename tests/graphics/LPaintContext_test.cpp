#include "graphics/LPaintContext.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/LGuiPath.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "tests/graphics/PaintTestSupport.h"

using tessary::test::Canvas;

namespace {

LGuiSolidBrush Solid(int r, int g, int b, int a = 255) {
    return LGuiSolidBrush(LMakeColorAlpha(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)));
}

// A rectangle path.
void AddRect(LGuiPath& path, float x, float y, float w, float h) {
    LGuiPathBuilder builder(&path);
    const float corners[] = {x, y, x + w, y, x + w, y + h, x, y + h};
    builder.AddLines(corners, 4);
    builder.CloseFigure();
}

LAffineTransform Current(LPaintContext& context) {
    LListableMatrix<float> matrix;
    context.GetCurrentMatrix(&matrix);
    return matrix.Affine();
}

}  // namespace

TEST(PaintContext, ColourChannelsUseTheHighByte) {
    Canvas canvas(4, 4);
    LGuiSolidBrush brush;
    brush.color.rgb = {0x8900, 0x8C00, 0x95FF};  // the low byte is not read
    canvas.context.FillRect(&brush, 0, 0, 4, 4);
    EXPECT_EQ(canvas.At(2, 2), QColor(137, 140, 149, 255));
}

// One-pixel lines land on pixel centres unless exact coordinates are asked for.
TEST(PaintContext, HalfPixelOffset) {
    const LGuiColorAlpha black = LMakeColorAlpha(0, 0, 0);
    Canvas offset(30, 20);
    offset.context.StrokeLine(black, nullptr, 10, 10, 20, 10, 1);
    EXPECT_EQ(offset.At(15, 10), QColor(0, 0, 0));
    EXPECT_EQ(offset.At(15, 9), QColor(255, 255, 255));

    Canvas exact(30, 20);
    exact.context.exactCoordinates = true;
    exact.context.StrokeLine(black, nullptr, 10, 10, 20, 10, 1);
    EXPECT_NEAR(exact.At(15, 10).red(), 128, 2);
    EXPECT_NEAR(exact.At(15, 9).red(), 128, 2);

    Canvas line(30, 20);  // a plain line in the current pen, the same rule
    line.Painter()->setPen(QPen(Qt::black, 1));
    line.context.DrawLine(0, 0, 10, 0);
    EXPECT_EQ(line.At(5, 0), QColor(0, 0, 0));
    EXPECT_EQ(line.At(5, 1), QColor(255, 255, 255));

    Canvas triangle(20, 20);  // the same rule for triangles
    LGuiSolidBrush black255 = Solid(0, 0, 0);
    triangle.context.FillTriangle(&black255, 0, 0, 10, 0, 0, 10);
    EXPECT_NEAR(triangle.At(0, 0).red(), 191, 2);  // starts at (0.5, 0.5): a quarter of the pixel
    EXPECT_EQ(triangle.At(3, 3), QColor(0, 0, 0));
}

TEST(PaintContext, StrokeDashTable) {
    struct Case {
        LGuiPenStyle pen;
        float width;
        std::int32_t cap;
        std::vector<float> lengths;
        float phase;
    };
    static const float custom25[25] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    static const float customShort[3] = {0.5f, 1, 3};
    auto pen = [](std::int32_t cap, std::int32_t dashCap, std::int32_t style, float offset = 0) {
        LGuiPenStyle p;
        p.lineCap = cap;
        p.dashCap = dashCap;
        p.dashStyle = style;
        p.dashOffset = offset;
        return p;
    };
    LGuiPenStyle custom = pen(kLCapFlat, 0, kLDashCustom, 1);
    custom.customDashes = custom25;
    custom.customDashCount = 25;
    LGuiPenStyle customRound = pen(kLCapRound, 0, kLDashCustom, 1);
    customRound.customDashes = customShort;
    customRound.customDashCount = 3;
    std::vector<float> first20(custom25, custom25 + 20);
    for (float& length : first20) length *= 2;
    const Case cases[] = {
        {pen(kLCapRound, 0, kLDashDot), 2, kLCapRound, {0, 4}, -1},
        {pen(kLCapFlat, 1, kLDashDot), 2, kLCapRound, {0, 4}, -1},  // dash cap 1 rounds the dashes
        {pen(kLCapFlat, 0, kLDashDot), 2, kLCapFlat, {2, 2}, 0},
        {pen(kLCapFlat, 0, kLDashDash, 3), 2, kLCapFlat, {6, 2}, 3},
        {pen(kLCapSquare, 0, kLDashDash, 3), 2, kLCapSquare, {4, 4}, 2},
        {pen(kLCapFlat, 0, kLDashDashDot), 1, kLCapFlat, {3, 1, 1, 1}, 0},
        {pen(kLCapRound, 0, kLDashDashDotDot), 1, kLCapRound, {2, 2, 0, 2, 0, 2}, -0.5f},
        {custom, 2, kLCapFlat, first20, 1},
        {customRound, 2, kLCapRound, {0, 4, 4}, 1},  // dashes shrink by a width, gaps grow
        {pen(kLCapRound, 1, kLDashSolid, 5), 2, kLCapRound, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.pen.dashStyle << " cap " << c.pen.lineCap);
        LStrokeDash dash = LComputeStrokeDash(c.pen, c.width);
        EXPECT_EQ(dash.cap, c.cap);
        EXPECT_EQ(std::vector<float>(dash.lengths, dash.lengths + dash.count), c.lengths);
        EXPECT_FLOAT_EQ(dash.phase, c.phase);
    }
}

// A dotted round-capped pen draws round dots every two widths, also where
// the table gives a dash length of 0.
TEST(PaintContext, DottedRoundCapsDrawDots) {
    Canvas canvas(40, 10);
    LGuiPenStyle dotted;
    dotted.lineCap = kLCapRound;
    dotted.dashStyle = kLDashDot;
    canvas.context.exactCoordinates = true;
    canvas.context.StrokeLine(LMakeColorAlpha(0, 0, 0), &dotted, 0, 5, 40, 5, 2);
    std::vector<int> darkColumns;
    for (int x = 0; x < 24; ++x)
        if (canvas.At(x, 4).red() < 128) darkColumns.push_back(x);
    // The phase moves the first dot half a width in: dots centred on
    // x = 1, 5, 9, ..., each two pixels wide.
    EXPECT_EQ(darkColumns, (std::vector<int>{0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21}));
}

TEST(PaintContext, ZeroWidthIsOneUnitOfTheBaseSpace) {
    Canvas canvas(4, 4);
    const float scale2[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    canvas.context.ConcatMatrix(scale2);
    canvas.context.ApplyPenStyle(nullptr, 0);
    EXPECT_DOUBLE_EQ(canvas.Painter()->pen().widthF(), 0.5);
}

TEST(PaintContext, GradientStopFunction) {
    LGradientStops stops;
    stops.Add(0, LMakeColorAlpha(255, 0, 0, 255));
    stops.Add(1, LMakeColorAlpha(0, 0, 255, 51));
    float rgba[4];
    LGradientEvaluateStops(stops, 0.25f, rgba);
    EXPECT_NEAR(rgba[0], 0.75f, 1e-6);
    EXPECT_NEAR(rgba[2], 0.25f, 1e-6);
    EXPECT_NEAR(rgba[3], 0.8f, 1e-6);

    LGradientStops later;  // below the first stop the first segment continues
    later.Add(0.5f, LMakeColorAlpha(0, 0, 0));
    later.Add(1.0f, LMakeColorAlpha(255, 255, 255));
    LGradientEvaluateStops(later, 0.25f, rgba);
    EXPECT_NEAR(rgba[0], -0.5f, 1e-6);

    LGradientStops shared;  // two stops at one position: the first one's colour
    shared.Add(0.5f, LMakeColorAlpha(10, 10, 10));
    shared.Add(0.5f, LMakeColorAlpha(200, 200, 200));
    shared.Add(1.0f, LMakeColorAlpha(255, 255, 255));
    LGradientEvaluateStops(shared, 0.3f, rgba);
    EXPECT_NEAR(rgba[0], 10 / 255.0f, 1e-6);
    LGradientEvaluateStops(shared, 0.75f, rgba);
    EXPECT_NEAR(rgba[0], (200 + 55 * 0.5f) / 255.0f, 1e-5);
    LGradientEvaluateStops(stops, 2.0f, rgba);  // beyond the last stop: its colour
    EXPECT_NEAR(rgba[2], 1.0f, 1e-6);
}

TEST(PaintContext, GradientFills) {
    // Axial: black to white along x; a quarter of the way is a quarter grey.
    Canvas axial(101, 10);
    LGuiAxialGradientBrush linear;
    linear.startX = 0, linear.endX = 100;
    linear.stops.Add(0, LMakeColorAlpha(0, 0, 0));
    linear.stops.Add(1, LMakeColorAlpha(255, 255, 255));
    axial.context.FillRect(&linear, 0, 0, 101, 10);
    EXPECT_NEAR(axial.At(25, 5).red(), 64, 3);
    EXPECT_NEAR(axial.At(75, 2).red(), 191, 3);

    // Radial with radii 20 and 10: an ellipse twice as wide as high, position
    // 0 (red) at the rim and 1 (blue) at the centre.
    Canvas radial(100, 100);
    LGuiRadialGradientBrush ellipse;
    ellipse.centerX = 50, ellipse.centerY = 50, ellipse.radiusX = 20, ellipse.radiusY = 10;
    ellipse.stops.Add(0, LMakeColorAlpha(255, 0, 0));
    ellipse.stops.Add(1, LMakeColorAlpha(0, 0, 255));
    radial.context.FillRect(&ellipse, 0, 0, 100, 100);
    QColor centre = radial.At(50, 50), wideRim = radial.At(69, 50), highRim = radial.At(50, 59);
    QColor halfWay = radial.At(60, 50), outside = radial.At(50, 80);
    EXPECT_GT(centre.blue(), 240);
    EXPECT_GT(wideRim.red(), 230);
    EXPECT_GT(highRim.red(), 200);
    EXPECT_NEAR(halfWay.red(), 128, 12);
    EXPECT_EQ(outside, QColor(255, 0, 0));  // beyond the rim the first stop continues

    // Two-colour rectangles: along x only (vertical 0), along y only, and
    // nothing beyond the rectangle.
    Canvas rect(40, 40);
    rect.context.FillGradientRect(LMakeColorAlpha(0, 0, 0), LMakeColorAlpha(255, 255, 255), 0, 10, 10, 20, 20);
    EXPECT_EQ(rect.At(12, 11), rect.At(12, 28));
    EXPECT_LT(rect.At(12, 11).red(), rect.At(27, 11).red());
    EXPECT_EQ(rect.At(5, 5), QColor(255, 255, 255));
    EXPECT_EQ(rect.At(31, 20), QColor(255, 255, 255));
    Canvas vertical(40, 40);
    vertical.context.FillGradientRect(LMakeColorAlpha(0, 0, 0), LMakeColorAlpha(255, 255, 255), 1, 10, 10, 20, 20);
    EXPECT_EQ(vertical.At(11, 12), vertical.At(28, 12));
    EXPECT_LT(vertical.At(11, 12).red(), vertical.At(11, 27).red());
}

TEST(PaintContext, BrushKinds) {
    // FillTriangle always goes through Apply: a gradient brush paints its
    // base colour.
    Canvas triangle(20, 20);
    LGuiAxialGradientBrush gradient;
    gradient.color = LMakeColorAlpha(0, 128, 0);
    gradient.endX = 20;
    gradient.stops.Add(0, LMakeColorAlpha(255, 0, 0));
    gradient.stops.Add(1, LMakeColorAlpha(0, 0, 255));
    triangle.context.FillTriangle(&gradient, 0, 0, 19, 0, 0, 19);
    EXPECT_EQ(triangle.At(4, 4), QColor(0, 128, 0));

    // A pattern tiles its image at the image's size.
    Canvas pattern(8, 8);
    QImage tile(2, 2, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::blue);
    tile.setPixelColor(0, 0, Qt::red);
    LGuiPatternBrush tiles;
    tiles.image.image = LImageHandleCreate({tile});
    pattern.context.FillRect(&tiles, 0, 0, 8, 8);
    EXPECT_EQ(pattern.At(4, 6), QColor(Qt::red));
    EXPECT_EQ(pattern.At(5, 6), QColor(Qt::blue));

    Canvas unknown(4, 4);  // an unknown kind paints nothing
    LGuiSolidBrush strange = Solid(0, 0, 0);
    strange.kind = 7;
    unknown.context.FillRect(&strange, 0, 0, 4, 4);
    LGuiPath path;
    AddRect(path, 0, 0, 4, 4);
    unknown.context.FillPath(&strange, &path);
    EXPECT_EQ(unknown.At(2, 2), QColor(Qt::white));
}

// Two clips and one pop leave no clip; a transform made between them
// survives the pop.
TEST(PaintContext, ClipNestingAndTransforms) {
    Canvas canvas(20, 20);
    LPaintContext& context = canvas.context;
    LGuiPath left, top;
    AddRect(left, 0, 0, 10, 20);
    AddRect(top, 0, 0, 20, 10);
    context.ClipToPath(&left);
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1};
    context.ConcatMatrix(translate);
    context.ClipToPath(&top);
    EXPECT_EQ(context.clipCount, 1u);
    LGuiSolidBrush red = Solid(255, 0, 0);
    context.FillRect(&red, -3, -4, 20, 20);
    context.PopClipState();
    EXPECT_EQ(context.clipCount, 0u);
    EXPECT_FALSE(canvas.Painter()->hasClipping());
    LAffineTransform kept = Current(context);
    EXPECT_EQ(kept.tx, 3);
    EXPECT_EQ(kept.ty, 4);
    context.PopClipState();  // nothing more to pop
    EXPECT_EQ(context.clipCount, 0u);
    EXPECT_EQ(canvas.At(5, 6), QColor(Qt::red));     // inside both clips
    EXPECT_EQ(canvas.At(15, 6), QColor(Qt::white));  // outside the first
    EXPECT_EQ(canvas.At(5, 16), QColor(Qt::white));  // outside the second, which moved with the transform
    EXPECT_EQ(canvas.At(5, 2), QColor(Qt::white));

    Canvas outside(20, 20);
    LGuiPath hole;
    AddRect(hole, 5, 5, 10, 10);
    outside.context.ClipOutPath(&hole);
    outside.context.FillRect(&red, 0, 0, 20, 20);
    outside.context.ResetClip();
    EXPECT_EQ(outside.context.clipCount, 0u);
    EXPECT_EQ(outside.At(10, 10), QColor(Qt::white));
    EXPECT_EQ(outside.At(2, 10), QColor(Qt::red));
}

// The transform stack measures against the base transform. A singular
// transform is pushed like any other, so every pop matches its push.
TEST(PaintContext, TransformStack) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.scale(0.5, 0.5);  // the owner's base space
    LPaintContext context;
    {
        LQtPaintBinding binding(context, painter);
        EXPECT_TRUE(Current(context).IsIdentity());
        const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 6, 0, 0, 1};
        const float flat[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        context.PushTransform();
        context.ConcatMatrix(translate);
        EXPECT_EQ(Current(context).tx, 6);
        EXPECT_EQ(painter.worldTransform().dx(), 3);  // in device terms, under the base
        context.PushTransform();
        context.ConcatMatrix(flat);
        context.PushTransform();  // singular: still pushed
        context.PopTransform();
        EXPECT_EQ(Current(context).Determinant(), 0);
        context.PopTransform();
        EXPECT_EQ(Current(context).tx, 6);
        context.PopTransform();
        EXPECT_TRUE(Current(context).IsIdentity());
        context.PopTransform();  // nothing left
        EXPECT_EQ(context.transformStack, nullptr);
        context.PushTransform();  // the binding's end pops what is left
    }
    EXPECT_EQ(context.transformStack, nullptr);
    EXPECT_EQ(context.port, nullptr);
}

// On a view at backing scale 2, an image with two representations is drawn
// at twice its size; the painting area is in device pixels.
TEST(PaintContext, HostViewScale) {
    QWidget view;
    view.setGeometry(1500, 50, 30, 20);  // on the second screen (scale 2)
    view.show();
    ASSERT_EQ(view.devicePixelRatioF(), 2.0);
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    LPaintContext context;
    LQtPaintBinding binding(context, painter, &view);
    int w = 0, h = 0;
    context.GetSizeInPixels(&w, &h);
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 40);

    QImage small(4, 4, QImage::Format_ARGB32_Premultiplied), large(8, 8, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::red);
    large.fill(Qt::red);
    LGuiImage twoSizes;
    twoSizes.image = LImageHandleCreate({small, large});
    context.DrawImage(twoSizes, 10, 10);
    LGuiImage oneSize;
    oneSize.image = LImageHandleCreate({small});
    context.DrawImage(oneSize, 30, 10);
    painter.end();
    EXPECT_EQ(image.pixelColor(17, 17), QColor(Qt::red));    // 4 x 2 pixels wide
    EXPECT_EQ(image.pixelColor(33, 13), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(35, 15), QColor(Qt::white));  // one representation: its own size
}

TEST(PaintContext, ImagesUnderGlobalAlpha) {
    Canvas canvas(10, 10);
    QImage black(4, 4, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    LGuiImage image;
    image.image = LImageHandleCreate({black});
    canvas.context.DrawImageAlpha(image, 2.7f, 2.2f, 0.5f);
    EXPECT_FLOAT_EQ(canvas.context.globalAlpha, 1.0f);
    EXPECT_NEAR(canvas.At(2, 2).red(), 128, 2);  // at the truncated point, half transparent
    EXPECT_EQ(canvas.At(6, 6), QColor(Qt::white));
}

TEST(PaintContext, OwnBitmapContext) {
    LPaintContext context;
    context.CreateBitmapContext(4, 3);
    ASSERT_NE(context.port, nullptr);
    EXPECT_FALSE(context.antialias);
    int w = 0, h = 0;
    context.GetSizeInPixels(&w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    LGuiSolidBrush green = Solid(0, 255, 0);
    context.FillRect(&green, 1, 1, 1, 1);
    context.port->painter->end();
    const QImage& pixels = context.ownedPort->image;
    EXPECT_EQ(pixels.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(pixels.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(pixels.pixelColor(0, 0).alpha(), 0);

    LPaintContext refused;
    refused.CreateBitmapContext(100000, 100000);
    EXPECT_EQ(refused.port, nullptr);
}

TEST(PaintContext, NamedGradientAndDefaultTextForms) {
    // Vertical: top colour to bottom colour; horizontal: left to right.
    Canvas vertical(40, 40);
    vertical.context.FillVerticalGradient(LMakeColorAlpha(0, 0, 0), LMakeColorAlpha(255, 255, 255), 10, 10, 20, 20);
    EXPECT_EQ(vertical.At(11, 12), vertical.At(28, 12));
    EXPECT_LT(vertical.At(11, 12).red(), vertical.At(11, 27).red());
    Canvas horizontal(40, 40);
    horizontal.context.FillHorizontalGradient(LMakeColorAlpha(0, 0, 0), LMakeColorAlpha(255, 255, 255), 10, 10, 20,
                                              20);
    EXPECT_EQ(horizontal.At(12, 11), horizontal.At(12, 28));
    EXPECT_LT(horizontal.At(12, 11).red(), horizontal.At(27, 11).red());

    // The default text form centres the text in its box both ways.
    Canvas text(120, 40);
    text.context.colors[0] = LMakeColorAlpha(0, 0, 0);
    text.context.DrawTextDefault("II", 0, 0, 120, 40);
    int left = 120, right = -1, top = 40, bottom = -1;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (text.At(x, y).red() > 128) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, 0) << "the text was drawn";
    EXPECT_NEAR((left + right) / 2.0, 60, 3);
    EXPECT_NEAR((top + bottom) / 2.0, 20, 4);
}
