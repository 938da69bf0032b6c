/*
 * Checks how font descriptions turn into fonts, and how text is measured, shortened and drawn with
 * them. A description goes through a paint context's SetFont, or a face straight into LGuiFont,
 * and the family, weight and size that result are read back. Text sizes that depend on the font
 * are compared with one another or with the font scale, not with fixed numbers. The face checks
 * need the DejaVu fonts installed, with DejaVu Sans answering as the system font.
 */
#include "graphics/LGuiFont.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "graphics/LMeasureContext.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "graphics/qt/LTextLayout.h"

namespace {

// The copy stops one byte short of the buffer, so the last byte stays as construction left it; a
// shorter face is padded with zeros. An empty face asks for the system font.
LFontDescription Description(const char* face, float size, std::int32_t unit, std::int32_t style = 0) {
    LFontDescription description;
    std::strncpy(description.faceName, face, sizeof description.faceName - 1);
    description.size = size;
    description.sizeUnit = unit;
    description.style = style;
    return description;
}

// Returned as std::string so that comparisons look at characters, and because the buffer holding
// the name is local.
std::string Family(const LGuiFont& font) {
    LShortString family;
    font.GetFamilyName(family);
    return family.text;
}

}  // namespace

TEST(GuiFont, SizeUnits) {
    const float scale = LGetFontScale();
    struct Case {
        std::int32_t unit;
        float size, points;
    };
    // 25.4 mm is one inch, hence 72 points. The factor 1.5 gives 19.5 because the system size is
    // 13. Line pixels lose their fraction (20.9 becomes 20) before the division by the scale. Unit
    // 9 falls back to the system size, and its 42 is ignored.
    const Case cases[] = {
        {kLFontUnitMillimetres, 25.4f, 72.0f},
        {kLFontUnitSystemFactor, 1.5f, 19.5f},
        {kLFontUnitPoints, 10.0f, 10.0f},
        {kLFontUnitPoints2, 11.0f, 11.0f},
        {kLFontUnitLinePixels, 20.9f, 20.0f / scale},
        {9, 42.0f, kLSystemFontSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_FLOAT_EQ(LFontDescriptionPointSize(Description("", c.size, c.unit)), c.points);
        LPaintContext context;
        context.SetFont(Description("", c.size, c.unit));
        EXPECT_FLOAT_EQ(context.font.GetPointSize(), c.points);
        // Halves round away from zero: 19.5 points become 20 pixels.
        EXPECT_EQ(context.font.font->font.pixelSize(), int(std::lround(c.points)));  // one point per pixel
    }
}

// The font scale is the system font's line height over its size, as the
// measuring context lays a line out.
TEST(GuiFont, FontScaleAndDefaultFont) {
    LMeasureContext measure(Description("", kLSystemFontSize, kLFontUnitPoints), true);
    float width = 0, height = 0;
    // Zero characters have no width but still the height of a full line, which is what the scale
    // is taken from.
    measure.MeasureText(&width, &height, "ignored", 0);
    EXPECT_FLOAT_EQ(width, 0.0f);
    EXPECT_GT(height, kLSystemFontSize);
    EXPECT_FLOAT_EQ(LGetFontScale(), height / kLSystemFontSize);

    LPaintContext context;
    EXPECT_TRUE(context.font.systemFont);
    // The default size is adjusted so that size times scale is whole. Were the scale 1.2, 13 x 1.2
    // = 15.6 would round to 16, and 16 / 1.2 gives about 13.33 points.
    EXPECT_NEAR(context.font.GetPointSize(), std::trunc(kLSystemFontSize * LGetFontScale() + 0.5f) / LGetFontScale(),
                1e-4);
    EXPECT_EQ(context.previousFont.GetPointSize(), context.font.GetPointSize());
}

TEST(GuiFont, FindingFacesAndTheSystemFallback) {
    struct Case {
        const char* face;
        bool bold;
        int weight;
        bool system;
        const char* family;
        int qtWeight;
    };
    // Weight 0 leaves the choice to the bold flag, 400 or 700, while 500 is taken as given. A full
    // font name brings its own weight, so "DejaVu Sans Bold" is 700 without the flag. The system
    // font stays at 400 even when 300 is asked for.
    const Case cases[] = {
        {"DejaVu Serif", false, 0, false, "DejaVu Serif", 400},
        {"dejavu serif", true, 0, false, "DejaVu Serif", 700},   // family names ignore case
        {"DejaVu Sans Mono", false, 500, false, "DejaVu Sans Mono", 500},
        {"DejaVu Sans Bold", false, 0, false, "DejaVu Sans", 700},  // a full font name
        {"DejaVuSans-Bold", false, 0, false, "DejaVu Sans", 700},
        {"Arial", false, 0, true, "DejaVu Sans", 400},      // not installed: the system font
        {"No Such Face", true, 0, true, "DejaVu Sans", 700},  // the bold system font
        {".AppleSystemUIFont", false, 300, true, "DejaVu Sans", 400},
        {"", false, 0, true, "DejaVu Sans", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        LGuiFont font;
        font.Create(c.face, c.bold, false, c.weight, 12.0f);
        EXPECT_EQ(font.systemFont, c.system);
        EXPECT_EQ(Family(font), c.family);
        EXPECT_EQ(font.GetWeight(), c.qtWeight);
        EXPECT_FLOAT_EQ(font.GetPointSize(), 12.0f);
    }
    // The three values fit (weight - 500) / 400: for 100 that is -400 / 400 = -1.
    EXPECT_FLOAT_EQ(LFontWeightTrait(500), 0.0f);
    EXPECT_FLOAT_EQ(LFontWeightTrait(100), -1.0f);
    EXPECT_FLOAT_EQ(LFontWeightTrait(900), 1.0f);

    LGuiFont italic;
    italic.Create(nullptr, false, true, 0, 12.0f);
    EXPECT_TRUE(italic.IsItalic());
}

TEST(GuiFont, SetFontKeepsThePreviousFontAndTheFlags) {
    LPaintContext context;
    context.SetFont(Description("DejaVu Serif", 10, kLFontUnitPoints, kLFontBold | kLFontUnderline));
    // The second call moves the first font to previousFont and replaces the style flags instead of
    // adding to them, so the underline is gone from the current font. The unknown face falls back
    // to the system font but keeps the size asked for.
    context.SetFont(Description("Nowhere", 14, kLFontUnitPoints, kLFontStrikeOut));
    EXPECT_EQ(Family(context.previousFont), "DejaVu Serif");
    EXPECT_TRUE(context.previousFont.IsBold());
    EXPECT_TRUE(context.previousFont.underline);
    EXPECT_FALSE(context.previousFont.systemFont);
    EXPECT_TRUE(context.font.systemFont);
    EXPECT_TRUE(context.font.strikeOut);
    EXPECT_FALSE(context.font.underline);
    EXPECT_FLOAT_EQ(context.font.GetPointSize(), 14.0f);
}

TEST(GuiFont, FontOfAControl) {
    QFont controlFont("DejaVu Serif");
    controlFont.setPixelSize(20);
    LPaintHostView control;
    // The control only points at the QFont, which must outlive its use here.
    control.font = &controlFont;
    LGuiFont font;
    font.CreateFromControl(&control, 2, true, true);
    EXPECT_EQ(Family(font), "DejaVu Serif");
    // The control's 20 pixels count as 20 points, but the increase of 2 is divided by the scale:
    // at a scale of 1.25 it would add 1.6.
    EXPECT_FLOAT_EQ(font.GetPointSize(), 20.0f + 2.0f / LGetFontScale());
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.underline);

    LGuiFont plain;
    plain.CreateFromControl(nullptr, 0, false, false);  // no control font: the system size
    EXPECT_TRUE(plain.systemFont);
    EXPECT_FLOAT_EQ(plain.GetPointSize(), kLSystemFontSize);
}

TEST(TextMeasuring, SizesAndRounding) {
    LPaintContext context;
    // Starting at 1 shows that measuring an empty text writes zeros instead of leaving the results
    // alone.
    float width = 1, height = 1;
    context.MeasureText(&width, &height, "", {}, {});
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(height, 0.0f);
    context.MeasureText(&width, &height, nullptr, {}, {});
    EXPECT_EQ(height, 0.0f);

    LMeasureContext measure(Description("", 13, kLFontUnitPoints), false);
    float lineWidth = 0, lineHeight = 0;
    measure.MeasureText(&lineWidth, &lineHeight, "Hello world, again", 18);
    float prefixWidth = 0, prefixHeight = 0;
    measure.MeasureText(&prefixWidth, &prefixHeight, "Hello world, again", 5);  // characters, not bytes
    EXPECT_LT(prefixWidth, lineWidth / 2);
    EXPECT_FLOAT_EQ(prefixHeight, lineHeight);
    EXPECT_FLOAT_EQ(measure.MeasureTextWidthW(u"Hello world, again", 18), lineWidth);
    EXPECT_EQ(measure.MeasureTextWidthW(u"Hello", 0), 0.0f);

    // Wrapped at a width holding about one word per line: the height of the
    // lines rounded up to a whole pixel.
    int wrapped = measure.MeasureTextHeight("Hello Hello Hello", int(prefixWidth) + 8);
    float threeLines = 3 * lineHeight;
    EXPECT_EQ(wrapped, int(std::ceil(threeLines)));
    // With a whole line height, rounding up would change nothing and the check above would show
    // nothing about it.
    EXPECT_NE(threeLines, std::ceil(threeLines));  // the line height is not whole here
    EXPECT_EQ(measure.MeasureTextHeight("Hello", 1000), int(std::ceil(lineHeight)));

    // UTF-8 prefixes count characters: "é" is one.
    float accented = 0, plain = 0, h = 0;
    // The literal is split because a hex escape takes every hex digit that follows, and a, b and c
    // are hex digits.
    measure.MeasureText(&accented, &h, "\xC3\xA9" "abc", 2);
    measure.MeasureText(&plain, &h, "\xC3\xA9" "a", 2);
    EXPECT_FLOAT_EQ(accented, plain);
}

// Measuring may run on another thread and gives the same size there.
TEST(TextMeasuring, OnAnotherThread) {
    LPaintContext context;
    float width = 0, height = 0, otherWidth = 0, otherHeight = 0;
    context.MeasureText(&width, &height, "Measured elsewhere", {}, {});
    // The context is used by one thread at a time, and the join makes the worker's results visible
    // before they are read.
    std::thread worker([&] { context.MeasureText(&otherWidth, &otherHeight, "Measured elsewhere", {}, {}); });
    worker.join();
    EXPECT_GT(width, 0.0f);
    EXPECT_FLOAT_EQ(otherWidth, width);
    EXPECT_FLOAT_EQ(otherHeight, height);
}

// Lines that do not fit are shortened: at a character, at a word, or ending
// in the ASCII "...".
TEST(TextMeasuring, ShorteningLines) {
    QFont font = LSystemQFont(kLSystemFontSize, false, false);
    QFontMetricsF metrics(font);
    const QString text = QStringLiteral("Hello wonderful world");
    // The default box is exactly as wide as "Hello wonder", so cutting at a character must end
    // there.
    const qreal width = metrics.horizontalAdvance(QStringLiteral("Hello wonder"));
    const qreal height = 20;
    // A negative boxWidth stands for that default width; trim 0 leaves the line whole, 1 cuts at a
    // character, 2 at a word and 3 adds the dots.
    auto layOut = [&](int trim, qreal boxWidth = -1, int wrap = 0) {
        LDrawTextFormat format;
        format.trim = trim;
        format.wrap = wrap;
        return LTextBlock(font, text, format, QRectF(0, 0, boxWidth < 0 ? width : boxWidth, height));
    };
    EXPECT_EQ(layOut(1).LineText(0), QStringLiteral("Hello wonder"));
    EXPECT_EQ(layOut(2).LineText(0), QStringLiteral("Hello "));
    QString dotted = layOut(3).LineText(0);
    EXPECT_TRUE(dotted.endsWith(QStringLiteral("..."))) << dotted.toStdString();
    EXPECT_TRUE(dotted.startsWith(QStringLiteral("Hello w"))) << dotted.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(dotted), width);
    EXPECT_EQ(layOut(0).LineText(0), text);  // no shortening: clipped when drawn
    EXPECT_EQ(layOut(3, 1000).LineText(0), text);  // what fits is never changed
    EXPECT_EQ(layOut(3, metrics.horizontalAdvance(QStringLiteral("H..."))).LineText(0), QStringLiteral("H..."));
    // The dots stay even in a box too narrow for them, whereas the next two cuts leave an empty
    // line when no whole word or character fits.
    EXPECT_EQ(layOut(3, 2).LineText(0), QStringLiteral("..."));
    EXPECT_EQ(layOut(2, metrics.horizontalAdvance(QStringLiteral("Hel"))).LineText(0), QString());
    EXPECT_EQ(layOut(1, 1).LineText(0), QString());

    // Wrapped text in a box one line high ends its last line with "...".
    LTextBlock wrapped = layOut(3, width, 1);
    EXPECT_EQ(wrapped.LineCount(), 1);
    EXPECT_TRUE(wrapped.LineText(0).endsWith(QStringLiteral("...")));
}

TEST(TextMeasuring, DrawTextInRectAlignsInTheBrushColour) {
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    LPaintContext context;
    {
        // The inner scope ends the binding while its painter is still active.
        LQtPaintBinding binding(context, painter);
        LGuiSolidBrush blue(LMakeColorAlpha(0, 0, 255));
        context.DrawTextInRect(u"IIII", {0, 0, 200, 60}, 2, 2, 0, 0, &blue);
        // Colour channels hold 16 bits with the 8-bit value in the high byte: 255 becomes 0xFF00,
        // not 0xFFFF.
        EXPECT_EQ(context.colors[0].rgb.blue, 0xFF00);
    }
    painter.end();
    // Right and bottom aligned: ink only in the bottom-right corner, in blue.
    int inkLeft = 200, inkTop = 60;
    bool onlyBlue = true;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            QColor c = image.pixelColor(x, y);
            if (c == QColor(Qt::white)) continue;
            inkLeft = std::min(inkLeft, x);
            inkTop = std::min(inkTop, y);
            // Smoothed edges mix blue with white, so red and green fall together while blue stays
            // 255; half coverage gives about (128, 128, 255).
            onlyBlue = onlyBlue && c.red() == c.green() && c.blue() == 255;
        }
    EXPECT_GT(inkLeft, 150);
    EXPECT_GT(inkTop, 35);
    EXPECT_TRUE(onlyBlue);
}
