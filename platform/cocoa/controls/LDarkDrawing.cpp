/*
 * Turns dark-theme shapes and text into QPainter calls on pixel rectangles. The shape primitives
 * return on a null painter before building a Scope, which dereferences it, and the Scope undoes
 * their pen, brush and clip changes. The text variants all end in LDrawTextFormatted, which binds
 * a paint context to the painter for one call. LViewDrawRectDarkTheme is the entry from a view: it
 * sets up the pixel scale that the primitives' one-unit pens rely on, then calls the view's hook.
 */
#include "platform/cocoa/controls/LDarkDrawing.h"

#include <QLinearGradient>
#include <QString>
#include <cmath>

#include "graphics/LGuiBrush.h"
#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/qt/LViewTraits.h"
#include "graphics/qt/LDisplayText.h"

namespace {

QColor Q(const LRGBColor& color) { return LToQColor(LOpaque(color)); }

QRectF R(const LRectangle& rect) {
    return QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The painter's state for one primitive: saved, antialiased, restored.
class Scope {
public:
    // The painter is used unchecked, so callers test it for null first. It is borrowed and must
    // outlive the scope.
    explicit Scope(QPainter* painter) : painter_(painter) {
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing, true);
    }
    ~Scope() { painter_->restore(); }
    // A copy would call restore a second time and pop a state saved by someone else.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    QPainter* painter_;
};

constexpr double kFlatRadius = 1.1920929e-7;

}  // namespace

// Runs clockwise from the top edge. Qt counts positive angles counter-clockwise, hence the sweeps
// of -90. With {0, 0, 20, 10} and r 3 the first line goes from (3, 0) to (17, 0) and the first
// arc, in the 6 by 6 square at (14, 0), ends at (20, 3). The radius is not clamped: above half a
// side the straight edges would run backwards.
QPainterPath LAddRoundRectPath(const LRectangle& rect, double r) {
    const double left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom, d = 2 * r;
    QPainterPath path;
    path.moveTo(left + r, top);
    path.lineTo(right - r, top);
    path.arcTo(QRectF(right - d, top, d, d), 90, -90);
    path.lineTo(right, bottom - r);
    path.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    path.lineTo(left + r, bottom);
    path.arcTo(QRectF(left, bottom - d, d, d), 270, -90);
    path.lineTo(left, top + r);
    path.arcTo(QRectF(left, top, d, d), 180, -90);
    path.closeSubpath();
    return path;
}

void LFillRoundRect(QPainter* painter, const LRectangle& rect, const LGuiColorAlpha& color, double radius) {
    if (!painter) return;
    Scope scope(painter);
    if (std::fabs(radius) > kFlatRadius) {
        painter->fillPath(LAddRoundRectPath(rect, radius), LToQColor(color));
    } else {
        painter->fillRect(R(rect), LToQColor(color));
    }
}

void LStrokeRoundRect(QPainter* painter, const LRectangle& rect, const LRGBColor& color, double radius) {
    if (!painter) return;
    Scope scope(painter);
    // The one-unit pen is centred on the edge, so half of the outline lies outside the rectangle.
    // A fill drawn afterwards on the same rectangle covers the inner half.
    QPen pen(Q(color), 1.0);
    if (std::fabs(radius) > kFlatRadius) {
        painter->strokePath(LAddRoundRectPath(rect, radius), pen);
    } else {
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(R(rect));
    }
}

void LFillLinearGradient(QPainter* painter, const LRectangle& rect, const LRGBColor& first, const LRGBColor& second,
                         bool vertical) {
    if (!painter) return;
    // Only the coordinate along the gradient affects the colours; the middle merely keeps the axis
    // straight, so its integer truncation does no harm.
    const int midX = rect.left + (rect.right - rect.left) / 2;
    const int midY = rect.top + (rect.bottom - rect.top) / 2;
    QLinearGradient gradient = vertical ? QLinearGradient(midX, rect.top, midX, rect.bottom)
                                        : QLinearGradient(rect.left, midY, rect.right, midY);
    gradient.setColorAt(0, Q(first));
    gradient.setColorAt(1, Q(second));
    Scope scope(painter);
    painter->fillRect(R(rect), gradient);
}

void LFillRoundRectGradient(QPainter* painter, const LRectangle& rect, const LRGBColor& top, const LRGBColor& bottom,
                            double radius) {
    if (!painter) return;
    Scope scope(painter);
    // The clip narrows whatever clip the caller has set. The nested fill saves and restores inside
    // this scope and so inherits it, and it ends with this scope.
    painter->setClipPath(LAddRoundRectPath(rect, radius), Qt::IntersectClip);
    LFillLinearGradient(painter, rect, top, bottom, true);
}

void LStrokeEllipse(QPainter* painter, const LRectangle& rect, const LRGBColor& color) {
    if (!painter) return;
    Scope scope(painter);
    painter->setPen(QPen(Q(color), 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(R(rect));
}

void LFillEllipse(QPainter* painter, const LRectangle& rect, const LRGBColor& color) {
    if (!painter) return;
    Scope scope(painter);
    // Without this the caller's current pen would add a rim around the ellipse.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Q(color));
    painter->drawEllipse(R(rect));
}

void LDrawLine(QPainter* painter, int x1, int y1, int x2, int y2, const LRGBColor& color) {
    if (!painter) return;
    Scope scope(painter);
    QPainterPath path;
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
    painter->strokePath(path, QPen(Q(color), 1.0));
}

void LDrawDisabledVeil(QPainter* painter, const LRectangle& rect) { LFillRoundRect(painter, rect, kLDarkVeil, 0); }

LDrawTextFormat LTextFormatForAlignment(const LTextAlignment& alignment) {
    LDrawTextFormat format;
    format.wrap = 1;
    if (alignment.horizontal < 3) format.horizontal = std::int32_t(alignment.horizontal);
    // Ending 2 with horizontal 1 gives horizontal 1, wrap 1 and trim 3; ending 0 with horizontal 5
    // gives horizontal 0 and wrap 0, with the default trim.
    if (alignment.ending == 1 || alignment.ending == 2) {
        format.trim = 3;
    } else {
        format.wrap = 0;
    }
    return format;
}

void LDrawTextFormatted(QPainter* painter, const LRectangle& rect, const char* utf8, const LRGBColor& color,
                        const LDrawTextFormat& format, const LGuiFont& font) {
    if (!painter || !utf8 || !*utf8) return;
    LPaintContext context;
    // Declared after the context, so it is destroyed before the context it refers to.
    LQtPaintBinding binding(context, *painter);
    context.font = font;
    // Kept in a named variable because utf16() points into its buffer, which must live until the
    // draw call returns.
    const QString text = LDisplayText(utf8);
    LGuiSolidBrush brush(LOpaque(color));
    LBoundingBox2T<float> box{float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)};
    context.DrawTextInRect(reinterpret_cast<const char16_t*>(text.utf16()), box, format.horizontal, format.vertical,
                           format.wrap, format.trim, &brush);
}

void LDrawTextAligned(QPainter* painter, const LRectangle& rect, const char* utf8, const LRGBColor& color,
                      const LTextAlignment& alignment, const LGuiFont& font) {
    LDrawTextFormatted(painter, rect, utf8, color, LTextFormatForAlignment(alignment), font);
}

void LDrawShadowedText(QPainter* painter, const LRectangle& rect, const char* utf8, const LRGBColor& color,
                       const LRGBColor& shadow, const LDrawTextFormat& format, const LGuiFont& font) {
    // The shadow has to be drawn first, or it would cover the edges of the text.
    const LRectangle moved{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    LDrawTextFormatted(painter, moved, utf8, shadow, format, font);
    LDrawTextFormatted(painter, rect, utf8, color, format, font);
}

void LDrawShadowedText(QPainter* painter, const LRectangle& rect, const char* utf8, const LRGBColor& color,
                       const LRGBColor& shadow, const LTextAlignment& alignment, const LGuiFont& font) {
    LDrawShadowedText(painter, rect, utf8, color, shadow, LTextFormatForAlignment(alignment), font);
}

LGuiFont LDarkViewFont(const QWidget* view, double factor) {
    LGuiFont font;
    if (!view) {
        font.Create(nullptr, false, false, 0, float(kLSystemFontSize * factor));
        return font;
    }
    const QFont& qfont = view->font();
    // Qt reports a pixel size of -1 for a font set in points, and then the point size is used. A
    // 13-pixel font with factor 2 becomes 26.
    const double size = qfont.pixelSize() > 0 ? qfont.pixelSize() : qfont.pointSizeF();
    font.Create(qfont.family().toUtf8().constData(), qfont.bold(), qfont.italic(), 0, float(size * factor));
    return font;
}

bool LViewDrawRectDarkTheme(QWidget* view, QPainter& painter) {
    LViewTraits* traits = LViewTraits::Of(view);
    if (!traits || !traits->IsDarkThemeEnabled()) return false;
    const double scale = view->devicePixelRatioF();
    painter.save();
    // A view 100 points wide at scale 2 gets bounds 200 wide, and halving the painter's unit makes
    // them cover the same area. The restore below gives the caller its own transform back whatever
    // the hook returned.
    if (scale > 1.0) painter.scale(1.0 / scale, 1.0 / scale);
    const LRectangle bounds{0, 0, static_cast<std::int32_t>(view->width() * scale),
                            static_cast<std::int32_t>(view->height() * scale)};
    const bool drew = traits->DrawRectDarkTheme(painter, bounds);
    painter.restore();
    return drew;
}
