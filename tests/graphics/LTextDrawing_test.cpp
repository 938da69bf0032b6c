// Drawing text through the paint context: what is drawn and where, the
// shortening of lines, decorations and outlines, and drawing from a worker
// thread into a bitmap.
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "graphics/qt/LTextLayout.h"

namespace {

// Bounding box of the inked pixels, with right and bottom inclusive. When nothing is inked, left
// and top stay at 1 << 30 and right and bottom at -1, so test count before reading the edges.
struct Ink {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool outsideColour = false;  // a pixel neither white nor of the text colour's hue
};

// Scans the whole image and counts each pixel that is not exactly white, so the faint antialiased
// edges of glyphs count as ink too.
Ink InkOf(const QImage& image, QColor text = Qt::black) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(Qt::white)) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::max(ink.bottom, y);
            // Antialiased black on white gives only greys, where red, green and blue are equal.
            // The check runs for black text only; with another text colour outsideColour stays
            // false.
            if (text == QColor(Qt::black) && !(c.red() == c.green() && c.green() == c.blue())) ink.outsideColour = true;
        }
    return ink;
}

// Paints with a context bound to a white image.
template <typename Paint>
QImage Painted(int width, int height, Paint paint) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    LPaintContext context;
    {
        // The inner scope destroys the binding while the painter is still active; only then does
        // painter.end() finish the image that is returned.
        LQtPaintBinding binding(context, painter);
        // InkOf assumes black text by default, so colour slot 0 is set before the caller's paint
        // function runs, which may still change it.
        context.colors[0] = LMakeColorAlpha(0, 0, 0);
        paint(context);
    }
    painter.end();
    return image;
}

TEST(TextDrawing, NothingIsDrawnWithoutTextOrRoom) {
    struct Case {
        const char* name;
        const char* text;
        float width, height;
    } cases[] = {{"null", nullptr, 100, 30}, {"empty", "", 100, 30}, {"no width", "Hello", 0, 30},
                 {"negative height", "Hello", 100, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both drawing calls share one image, so a count of 0 shows that neither of them inked
        // anything for the case.
        const QImage image = Painted(120, 40, [&](LPaintContext& context) {
            context.DrawText(c.text, 0, 0, 0, 0, true, 2, 2, c.width, c.height);
            context.DrawTextInRectOpaque(c.text, 2, 2, int(c.width), int(c.height), 0, 0, 0, 0);
        });
        EXPECT_EQ(InkOf(image).count, 0);
    }
    // The counter-check: a UTF-16 string in a box with room does leave ink, so the zeros above do
    // not come from a setup that cannot draw.
    const QImage image = Painted(120, 40, [](LPaintContext& context) {
        context.DrawTextW(u"Hello", 0, 0, 0, 0, true, 2, 2, 100, 30);
    });
    EXPECT_GT(InkOf(image).count, 0);
}

// Checks the offset computed by the layout first, then the same shift in real pixels.
TEST(TextDrawing, VerticalAlignmentPlacesTheLinesInTheBox) {
    const QFont font = LSystemQFont(kLSystemFontSize, false, false);
    LDrawTextFormat format;
    for (int vertical : {0, 1, 2}) {
        format.vertical = vertical;
        const LTextBlock block(font, QStringLiteral("Hello"), format, QRectF(0, 0, 200, 40));
        // The room is the height the text leaves free. With a text height of 16 it would be 24,
        // and the offsets for modes 0, 1 and 2 would be 0, 12 and 24.
        const qreal room = 40 - block.Size().height();
        const qreal expected[] = {0, room / 2, room};
        EXPECT_DOUBLE_EQ(block.TopOffset(), expected[vertical]) << vertical;
    }
    // Drawn: bottom-aligned ink lies lower than top-aligned ink by the room.
    const QImage top = Painted(200, 40, [](LPaintContext& c) { c.DrawText("Hello", 0, 0, 0, 0, true, 0, 0, 200, 40); });
    const QImage bottom =
        Painted(200, 40, [](LPaintContext& c) { c.DrawText("Hello", 0, 2, 0, 0, true, 0, 0, 200, 40); });
    // The loop leaves the mode at 2, so it is set back before the block is measured again.
    format.vertical = 0;
    const qreal room = 40 - LTextBlock(font, QStringLiteral("Hello"), format, QRectF(0, 0, 200, 40)).Size().height();
    // Ink starts on whole pixel rows while the room can be fractional, hence the tolerance of one
    // pixel.
    EXPECT_NEAR(InkOf(bottom).top - InkOf(top).top, room, 1.0);
}

// Box widths are measured with the same font the block uses, so the table holds for whatever
// system font is installed. The extra 0.5 lets the named prefix fit but not the glyph after it.
// Modes 1, 2 and 3 cut at a character, at a word and with dots. A word cut keeps its trailing
// space, and mode 3 returns the three dots even when the box is narrower than they are.
TEST(TextDrawing, ShorteningTable) {
    const QFont font = LSystemQFont(kLSystemFontSize, false, false);
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("Tessary keeps archives");
    auto width = [&](const char* s) { return metrics.horizontalAdvance(QString::fromUtf8(s)); };
    struct Case {
        const char* name;
        int trim;
        qreal width;
        const char* expected;
    } cases[] = {
        {"fits wholly, any mode", 3, width("Tessary keeps archives") + 1, "Tessary keeps archives"},
        {"cut at a character", 1, width("Tessary ke") + 0.5, "Tessary ke"},
        {"cut at a word", 2, width("Tessary ke") + 0.5, "Tessary "},
        {"first word crosses the edge", 2, width("Tes") + 0.5, ""},
        {"no glyph fits, character", 1, 1, ""},
        {"no glyph fits, word", 2, 1, ""},
        {"ends with dots", 3, width("Tessary...") + 0.5, "Tessary..."},
        {"fewer than three characters left", 3, width("..."), "..."},
        {"nothing fits", 3, 1, "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LDrawTextFormat format;
        format.trim = c.trim;
        const LTextBlock block(font, text, format, QRectF(0, 0, c.width, 30));
        EXPECT_EQ(block.LineText(0).toStdString(), c.expected);
    }
}

TEST(TextDrawing, ElidingUsesThreeDotsAtTheEndOrInTheMiddle) {
    const QFontMetricsF metrics(LSystemQFont(kLSystemFontSize, false, false));
    const QString text = QStringLiteral("Documents and Settings");
    // The limit is exactly the width of the expected result, so a text as wide as the limit must
    // count as fitting.
    const qreal width = metrics.horizontalAdvance(QStringLiteral("Documents..."));
    const QString tail = LElideText(metrics, text, width, LElideMode::Tail);
    EXPECT_EQ(tail, QStringLiteral("Documents..."));
    // Where the middle cut falls depends on the font's advances, so only the two ends, the dots
    // and the total width are checked.
    const QString middle = LElideText(metrics, text, width, LElideMode::Middle);
    EXPECT_TRUE(middle.startsWith(QStringLiteral("Doc"))) << middle.toStdString();
    EXPECT_TRUE(middle.endsWith(QStringLiteral("gs"))) << middle.toStdString();
    EXPECT_TRUE(middle.contains(QStringLiteral("..."))) << middle.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(middle), width);
    EXPECT_EQ(LElideText(metrics, text, 1000, LElideMode::Middle), text);
    // The dots are three full stops, not the single ellipsis character.
    EXPECT_FALSE(tail.contains(QChar(0x2026)));
    // A surrogate pair is never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    // The string is four characters of two UTF-16 units each. Stepping the width by 3 makes the
    // cut fall at many places, including ones where only half a pair would fit.
    for (qreal w = 1; w < metrics.horizontalAdvance(emoji); w += 3) {
        const QString cut = LElideText(metrics, emoji, w, LElideMode::Tail);
        // The unit just before the dots must not be a high surrogate, as that would mean its low
        // half was cut off. The size check keeps the index from going to -1 when only the dots are
        // left.
        EXPECT_FALSE(cut.endsWith(QStringLiteral("...")) && cut.size() > 3 && cut.at(cut.size() - 4).isHighSurrogate());
    }
}

TEST(TextDrawing, DecorationsAndOutlinesComeFromTheContext) {
    // Underlined text inks a row below the plain text's ink.
    const QImage plain = Painted(120, 40, [](LPaintContext& c) { c.DrawText("ace", 0, 0, 0, 0, true, 4, 4, 100, 30); });
    const QImage underlined = Painted(120, 40, [](LPaintContext& c) {
        c.font.underline = true;
        c.DrawText("ace", 0, 0, 0, 0, true, 4, 4, 100, 30);
    });
    EXPECT_GT(InkOf(underlined).bottom, InkOf(plain).bottom);
    // The underline spans the text, so the ink may not become narrower; one pixel is allowed for
    // antialiasing at the edges.
    EXPECT_GT(InkOf(underlined).right - InkOf(underlined).left, InkOf(plain).right - InkOf(plain).left - 1);

    // An outline in the second colour at the line width.
    const QImage outlined = Painted(120, 40, [](LPaintContext& c) {
        c.outlineText = true;
        c.colors[1] = LMakeColorAlpha(255, 0, 0);
        c.lineWidth = 2;
        c.DrawText("ace", 0, 0, 0, 0, true, 4, 4, 100, 30);
    });
    bool red = false;
    for (int y = 0; y < outlined.height() && !red; ++y)
        for (int x = 0; x < outlined.width() && !red; ++x) {
            const QColor c = outlined.pixelColor(x, y);
            // The thresholds accept red slightly mixed with white or black at the edges, and one
            // such pixel is enough.
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
    // The plain text holds only greys, so the red found above can only come from the outline.
    EXPECT_FALSE(InkOf(plain).outsideColour);
    // Opaque drawing of text without a background paints what transparent drawing paints.
    const QImage opaque =
        Painted(120, 40, [](LPaintContext& c) { c.DrawTextInRectOpaque("ace", 4, 4, 100, 30, 0, 0, 0, 0); });
    // QImage compares pixel by pixel, so the two calls must agree on position and antialiasing as
    // well.
    EXPECT_EQ(opaque, plain);
}

TEST(TextDrawing, AWorkerThreadDrawsIntoABitmap) {
    // Both counts start at -1, so if the worker leaves early the checks after the join fail
    // instead of passing on unset values.
    int ink = -1;
    int unboundedInk = -1;
    std::thread worker([&] {
        LPaintContext context;
        context.CreateBitmapContext(160, 40);
        // A failed ASSERT returns from the lambda only; the thread still ends normally and can be
        // joined.
        ASSERT_NE(context.ownedPort, nullptr);
        context.ownedPort->image.fill(Qt::white);
        context.colors[0] = LMakeColorAlpha(0, 0, 0);
        context.DrawTextInRect("Worker text", 0, 0, 160, 40, 1, 1, 0, 3, true);
        ink = InkOf(context.ownedPort->image).count;
        // Without a bound: the caller's huge width and height.
        context.ownedPort->image.fill(Qt::white);
        // The size is 2 to the power of 31, one more than the largest int, so it has no int value
        // and must be handled as "no bound". The image was whitened again first, or the earlier
        // text would be counted here.
        context.DrawText("Worker", 0, 0, 0, 0, true, 2, 2, 2147483648.0f, 2147483648.0f);
        unboundedInk = InkOf(context.ownedPort->image).count;
    });
    // The counts are written by the worker through references; joining first makes them complete
    // and visible to this thread.
    worker.join();
    EXPECT_GT(ink, 20);
    EXPECT_GT(unboundedInk, 20);
}

}  // namespace
