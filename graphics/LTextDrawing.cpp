// Text drawing of the paint context: the entry points portable painters call.
#include <QPainter>
#include <QString>

#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "graphics/qt/LTextLayout.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// Underline and strike-out come from the context's font and are set on a local copy, so the font
// held by the handle keeps its own settings. Without a handle the system font at the default size
// is used.
QFont TextFont(const LGuiFont& font) {
    QFont qfont = font.font ? font.font->font : LSystemQFont(kLSystemFontSize, false, false);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    return qfont;
}

}  // namespace

// The other text entry points here end in this one, so its checks cover them all.
void LPaintContext::DrawTextW(const char16_t* text, int horizontal, int vertical, int wrap, int trim,
                              bool transparent, float x, float y, float width, float height) {
    // Written as !(width > 0) rather than width <= 0 so that a NaN size is turned away as well.
    if (!text || !*text || !(width > 0) || !(height > 0)) return;
    QPainter* painter = LPainterOf(this);
    if (!painter) return;
    LDrawTextFormat format;
    format.horizontal = horizontal;
    format.vertical = vertical;
    format.wrap = wrap;
    format.trim = trim;
    format.reserved = 0;
    format.flag = true;
    format.value = 0.0f;
    // The text has no background colour of its own: opaque and transparent
    // drawing paint the same pixels.
    (void)transparent;
    const LTextBlock block(TextFont(font), QString::fromUtf16(text), format, QRectF(x, y, width, height));
    const QColor outline = LToQColor(colors[1]);
    // The outline is passed as a pointer, and null means none. It points to a local colour, which
    // lives until Draw returns.
    block.Draw(painter, LToQColor(colors[0]), outlineText ? &outline : nullptr, lineWidth);
}

// Converts to UTF-16 and forwards; box and painter are checked only in DrawTextW.
void LPaintContext::DrawText(const char* text, int horizontal, int vertical, int wrap, int trim, bool transparent,
                             float x, float y, float width, float height) {
    if (!text || !*text) return;
    // The named string must outlive the call below, because utf16() points into its buffer.
    const QString string = LDisplayText(text);
    DrawTextW(reinterpret_cast<const char16_t*>(string.utf16()), horizontal, vertical, wrap, trim, transparent, x,
              y, width, height);
}

// Integer boxes become floats, which are exact up to 16777216.
void LPaintContext::DrawTextInRect(const char* text, int x, int y, int width, int height, int horizontal,
                                   int vertical, int wrap, int trim, bool transparent) {
    DrawText(text, horizontal, vertical, wrap, trim, transparent, float(x), float(y), float(width), float(height));
}

void LPaintContext::DrawTextDefault(const char* text, float x, float y, float width, float height) {
    DrawText(text, 1, 1, 1, 1, false, x, y, width, height);
}

// The final false asks for opaque drawing.
void LPaintContext::DrawTextInRectOpaque(const char* text, int x, int y, int width, int height, int horizontal,
                                         int vertical, int wrap, int trim) {
    DrawTextInRect(text, x, y, width, height, horizontal, vertical, wrap, trim, false);
}
