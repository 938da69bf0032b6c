/*
 * Draws shapes, strokes, images and text through the QPainter of the current port, and measures
 * text with a Qt layout. The painter is either lent by an LQtPaintBinding for its lifetime or
 * owned through CreateBitmapContext. Transforms are handled relative to baseTransform, the
 * painter's transform at binding: GetCurrentMatrix divides it out and PopTransform multiplies it
 * back in. Clipping uses the painter's save and restore, so PopClipState has to carry the current
 * transform across the restore. The binding's destructor unwinds clips and pushed transforms
 * before it lets go of the painter.
 */
#include "graphics/LPaintContext.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/text/LUtf.h"
#include "graphics/LGuiPath.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "graphics/qt/LTextLayout.h"
#include "graphics/qt/LDisplayText.h"

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// Channels outside 0 to 1 are clamped before they reach QColor, so 1.2 counts as 1 and -0.1 as 0.
QColor ColorFromChannels(const float rgba[4]) {
    auto clamp = [](float v) { return std::clamp(double(v), 0.0, 1.0); };
    return QColor::fromRgbF(float(clamp(rgba[0])), float(clamp(rgba[1])), float(clamp(rgba[2])),
                            float(clamp(rgba[3])));
}

// Qt stops that reproduce the piecewise linear stop function over [0, 1]:
// one at each break point, two where the function jumps (its value at the
// point, then just after). The radial gradient runs the other way in Qt
// (0 at the centre), so its positions become 1 - t.
QGradientStops StopsOf(const LGradientStops& stops, bool reversed) {
    // Both ends are present from the start and only positions strictly between them are added.
    // Positions 0, 0.5, 0.5 and 1 thus give the points 0, 0.5 and 1, and a jump at 0.5 shows up
    // below as two stops there.
    std::vector<float> points = {0.0f, 1.0f};
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(stops.count, kLGradientStopLimit); ++i)
        if (stops.positions[i] > 0.0f && stops.positions[i] < 1.0f) points.push_back(stops.positions[i]);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    QGradientStops result;
    for (float t : points) {
        float here[4], next[4];
        LGradientEvaluateStops(stops, t, here);
        result.append({t, ColorFromChannels(here)});
        // Nothing after 1 is painted from the stops, so the end needs no second value.
        if (t >= 1.0f) continue;
        // The next float above t samples the function just past the break point.
        LGradientEvaluateStops(stops, std::nextafter(t, 2.0f), next);
        bool jumps = false;
        // The tolerance keeps the tiny change of a continuous ramp over one float step from
        // counting as a jump.
        for (int i = 0; i < 4; ++i) jumps = jumps || std::fabs(here[i] - next[i]) > 1e-4f;
        if (jumps) result.append({t, ColorFromChannels(next)});
    }
    if (reversed) {
        // Qt wants stops in ascending order, so the list is reversed after the flip: 0, 0.25, 1
        // becomes 1, 0.75, 0 and then 0, 0.75, 1. The two stops of a jump swap places as well,
        // which keeps each colour on its own side.
        for (auto& stop : result) stop.first = 1.0 - stop.first;
        std::reverse(result.begin(), result.end());
    }
    return result;
}

// The brush of a gradient kind, or none when it paints nothing.
bool GradientBrush(const LGuiSolidBrush* brush, QBrush* out) {
    // Any kind other than axial is cast to a radial brush below, so callers must pass one of these
    // two kinds.
    if (brush->kind == kLBrushAxial) {
        auto* axial = static_cast<const LGuiAxialGradientBrush*>(brush);
        QLinearGradient gradient(axial->startX, axial->startY, axial->endX, axial->endY);
        gradient.setStops(StopsOf(axial->stops, false));
        gradient.setSpread(QGradient::PadSpread);
        *out = QBrush(gradient);
        return true;
    }
    auto* radial = static_cast<const LGuiRadialGradientBrush*>(brush);
    float rx = radial->radiusX, ry = radial->radiusY;
    // A horizontal radius near zero gives 0 here instead of a division by it; a vertical radius of
    // zero ends in the same early return.
    float r = std::fabs(rx) < kEpsilon ? 0.0f : ry / rx;
    if (r == 0.0f) return false;  // a flat ellipse covers nothing
    // Position 0 is the rim and 1 the centre: a circle of radius rx scaled
    // vertically by ry / rx.
    QRadialGradient gradient(radial->centerX, radial->centerY / r, std::fabs(rx));
    gradient.setStops(StopsOf(radial->stops, true));
    gradient.setSpread(QGradient::PadSpread);
    QBrush qbrush(gradient);
    // The scale moves the centre too, which is why centerY was divided by r: radii of 100 and 50
    // give r = 0.5, so a centre at y = 40 is set as 80 and scaled back to 40.
    qbrush.setTransform(QTransform::fromScale(1.0, r));
    *out = qbrush;
    return true;
}

// The pattern brush's tile brush, or none without an image.
bool PatternBrush(const LGuiSolidBrush* brush, QBrush* out) {
    auto* pattern = static_cast<const LGuiPatternBrush*>(brush);
    int w = 0, h = 0;
    pattern->image.GetSize(&w, &h);
    if (!pattern->image.image || w <= 0 || h <= 0) return false;
    const QImage& representation = LImageBestRepresentation(*pattern->image.image, w);
    // The tile is brought to the image's nominal size, so the pattern repeats at the same distance
    // whichever representation was picked: a 64 x 64 one of a 32 x 32 image is scaled down to 32 x
    // 32.
    QImage tile = representation.size() == QSize(w, h)
                      ? representation
                      : representation.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBrush qbrush(tile);
    qbrush.setTransform(LToQTransform(pattern->matrix));
    *out = qbrush;
    return true;
}

// Fills a shape by brush kind: solid with the fill colour, gradients clipped
// by the non-zero rule, patterns with the shape's own rule.
void FillShape(LPaintContext& context, QPainter* painter, const LGuiSolidBrush* brush, QPainterPath shape) {
    switch (brush->kind) {
        case kLBrushSolid:
            // Leaves the colour in the painter's brush, where the next line and later text drawing
            // pick it up.
            brush->ApplyFillColor(context.port);
            painter->fillPath(shape, painter->brush());
            break;
        case kLBrushAxial:
        case kLBrushRadial: {
            QBrush gradient;
            if (!GradientBrush(brush, &gradient)) return;
            // The shape was passed by value, so changing its rule here does not reach the caller.
            shape.setFillRule(Qt::WindingFill);
            painter->save();
            painter->fillPath(shape, gradient);
            painter->restore();
            break;
        }
        case kLBrushPattern: {
            QBrush pattern;
            if (!PatternBrush(brush, &pattern)) return;
            painter->save();
            painter->fillPath(shape, pattern);
            painter->restore();
            break;
        }
        default:
            break;
    }
}

// The half-pixel offset of lines and points.
float Offset(const LPaintContext& context) { return context.exactCoordinates ? 0.0f : 0.5f; }

// Gives a copy of the path's outline with the path's own fill rule set on it. The rule is not part
// of the cached handle, so a change of winding takes effect without a rebuild.
QPainterPath PathOf(const LGuiPath* path) {
    QPainterPath result;
    // The cast is needed because CopyCGPath may fill the cache of a path that is const here.
    if (LPathHandle* copy = const_cast<LGuiPath*>(path)->CopyCGPath()) {
        result = copy->path;
        LPathHandleDelete(copy);
    }
    result.setFillRule(path->winding ? Qt::WindingFill : Qt::OddEvenFill);
    return result;
}

// Underline and strike-through live on the LGuiFont and are set on a copy, so the shared font
// handle keeps its own settings. Without a handle the system font stands in.
QFont FontOf(const LGuiFont& font) {
    QFont qfont = font.font ? font.font->font : LSystemQFont(kLSystemFontSize, false, false);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    return qfont;
}

}  // namespace

LPaintContext::LPaintContext() {
    float scale = LGetFontScale();
    // Rounds the scaled size to a whole number and then divides the scale out again: a size of 13
    // at a scale of 1.25 is 16.25, becomes 16 and ends as 12.8.
    float size = std::trunc(kLSystemFontSize * scale + 0.5f) / scale;
    font.Create(nullptr, false, false, 0, size);
    previousFont = font;
}

LPaintContext::~LPaintContext() {
    // Pushed transforms are only freed here, not restored, so the destructor needs no painter.
    while (transformStack) {
        LListableMatrix<float>* node = transformStack;
        transformStack = node->next;
        delete node;
    }
    // The port lies inside ownedPort, so the pointer is cleared before its target is deleted; a
    // port lent by a binding is not deleted here.
    if (ownedPort && port == &ownedPort->port) port = nullptr;
    delete ownedPort;
}

void LPaintContext::GetSizeInPixels(int* width, int* height) {
    // The host device reports its size in logical units, so it is multiplied by the pixel ratio
    // and cut to whole pixels: a width of 101 at 1.5 gives 151. Without a host the size comes from
    // rect.
    if (hostView && hostView->device) {
        double scale = hostView->device->devicePixelRatioF();
        int w = hostView->device->width(), h = hostView->device->height();
        if (scale > 1.0) {
            w = int(w * scale);
            h = int(h * scale);
        }
        *width = w;
        *height = h;
        return;
    }
    *width = int(rect.width);
    *height = int(rect.height);
}

// --- Fills ---------------------------------------------------------------------

void LPaintContext::FillRect(const LGuiSolidBrush* brush, float x, float y, float width, float height) {
    QPainter* painter = LPainterOf(this);
    if (!painter || !brush) return;
    // A plain rectangle needs no path, so solid brushes take this short way; the other kinds go
    // through FillShape.
    if (brush->kind == kLBrushSolid) {
        brush->ApplyFillColor(port);
        painter->fillRect(QRectF(x, y, width, height), painter->brush());
        return;
    }
    QPainterPath shape;
    shape.addRect(QRectF(x, y, width, height));
    FillShape(*this, painter, brush, shape);
}

void LPaintContext::FillEllipse(const LGuiSolidBrush* brush, float x, float y, float width, float height) {
    QPainter* painter = LPainterOf(this);
    if (!painter || !brush) return;
    QPainterPath shape;
    shape.addEllipse(QRectF(x, y, width, height));
    if (brush->kind == kLBrushSolid) {
        // Apply and Restore bracket the fill, and the brush gets the corners of the ellipse's box.
        // Both need a non-const brush, hence the casts.
        const_cast<LGuiSolidBrush*>(brush)->Apply(port, x, y, x + width, y + height);
        painter->fillPath(shape, painter->brush());
        const_cast<LGuiSolidBrush*>(brush)->Restore(port);
        return;
    }
    FillShape(*this, painter, brush, shape);
}

void LPaintContext::FillPath(const LGuiSolidBrush* brush, const LGuiPath* path) {
    QPainter* painter = LPainterOf(this);
    if (!painter || !brush || !path) return;
    // The kinds are compared as a numeric range; a brush outside it paints neither the shape nor
    // the text.
    if (brush->kind < kLBrushSolid || brush->kind > kLBrushPattern) return;
    // This has to come before the text: a solid fill sets the painter's brush, and DrawPathText
    // fills the glyphs with whatever brush is current.
    FillShape(*this, painter, brush, PathOf(path));
    // Gradients fill the shape only; the other kinds add the path's text.
    if (brush->kind == kLBrushSolid || brush->kind == kLBrushPattern) DrawPathText(path, false);
}

void LPaintContext::FillTriangle(const LGuiSolidBrush* brush, int x1, int y1, int x2, int y2, int x3, int y3) {
    QPainter* painter = LPainterOf(this);
    if (!painter || !brush) return;
    float o = Offset(*this);
    QPointF a(x1 + o, y1 + o), b(x2 + o, y2 + o), c(x3 + o, y3 + o);
    auto* mutableBrush = const_cast<LGuiSolidBrush*>(brush);
    // The brush gets the first two corners, with the offset included, and not the bounds of the
    // triangle.
    mutableBrush->Apply(port, float(a.x()), float(a.y()), float(b.x()), float(b.y()));
    QPainterPath triangle;
    triangle.moveTo(a);
    triangle.lineTo(b);
    triangle.lineTo(c);
    triangle.setFillRule(Qt::WindingFill);
    painter->fillPath(triangle, painter->brush());
    mutableBrush->Restore(port);
}

void LPaintContext::FillGradientRect(const LGuiColorAlpha& color1, const LGuiColorAlpha& color2, int vertical, int x,
                                     int y, int width, int height) {
    QPainter* painter = LPainterOf(this);
    if (!painter) return;
    // The gradient runs along one axis only: at x = 10 with a width of 100, the horizontal one
    // goes from 10 to 110 at a constant y.
    QLinearGradient gradient(x, y, vertical ? x : x + width, vertical ? y + height : y);
    gradient.setColorAt(0.0, LToQColor(color1));
    gradient.setColorAt(1.0, LToQColor(color2));
    painter->save();
    // Keeps the edges of the rectangle hard; the surrounding save and restore bring the previous
    // hint back.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(QRect(x, y, width, height), QBrush(gradient));
    painter->restore();
}

void LPaintContext::FillVerticalGradient(const LGuiColorAlpha& top, const LGuiColorAlpha& bottom, int x, int y,
                                         int width, int height) {
    FillGradientRect(top, bottom, 1, x, y, width, height);
}

void LPaintContext::FillHorizontalGradient(const LGuiColorAlpha& left, const LGuiColorAlpha& right, int x, int y,
                                           int width, int height) {
    FillGradientRect(left, right, 0, x, y, width, height);
}

// --- Strokes -------------------------------------------------------------------

void LPaintContext::ApplyPenStyle(const LGuiPenStyle* pen, float width) {
    QPainter* painter = LPainterOf(this);
    // A width of 0 asks for a hairline. The shorter of the two transformed unit vectors sets it:
    // under a scale of 2 by 4 the unit is 2 and the width becomes 0.5.
    if (width == 0.0f) {
        // One unit of the base space under the current relative transform.
        LListableMatrix<float> current;
        GetCurrentMatrix(&current);
        LAffineTransform t = current.Affine();
        double unit = std::min(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
        // A transform that collapses an axis leaves the width at 0, which Qt strokes as a cosmetic
        // line one pixel wide.
        if (unit > 0) width = float(1.0 / unit);
    }
    if (!painter) return;
    // Starts from the current pen, so its colour is kept.
    QPen qpen = painter->pen();
    qpen.setWidthF(width);
    // Without a style only the width changes; cap, join and dashes stay as the current pen has
    // them.
    if (!pen) {
        painter->setPen(qpen);
        return;
    }
    // The dash is computed from the resolved width, so this has to follow the hairline step.
    LStrokeDash dash = LComputeStrokeDash(*pen, width);
    qpen.setCapStyle(dash.cap == kLCapRound ? Qt::RoundCap : dash.cap == kLCapSquare ? Qt::SquareCap : Qt::FlatCap);
    bool anyLength = false;
    // A pattern whose lengths are all zero has nothing to draw as dashes and falls back to a solid
    // line.
    for (int i = 0; i < dash.count; ++i) anyLength = anyLength || dash.lengths[i] > 0;
    if (dash.count > 0 && anyLength && width > 0) {
        // Qt measures dashes in widths and draws no zero-length dash: a dot
        // of a round cap gets a length too short to see.
        QList<qreal> pattern;
        // A dash of 6 at width 2 becomes 3. The width is above 0 here, so the division is defined.
        for (int i = 0; i < dash.count; ++i) pattern.append(std::max(double(dash.lengths[i]) / width, 1e-4));
        // Qt needs an even number of entries: 3, 1, 2 becomes 3, 1, 2, 3, 1, 2.
        if (pattern.size() % 2) pattern.append(pattern);  // an odd pattern repeats with on and off swapped
        qpen.setDashPattern(pattern);
        // The phase is converted to widths like the lengths, or the pattern would start at the
        // wrong place.
        qpen.setDashOffset(dash.phase / width);
    } else {
        // The copied pen may still carry dashes from an earlier stroke, so the solid style is set
        // explicitly.
        qpen.setStyle(Qt::SolidLine);
    }
    switch (pen->lineJoin) {
        case kLJoinRound: qpen.setJoinStyle(Qt::RoundJoin); break;
        case kLJoinBevel: qpen.setJoinStyle(Qt::BevelJoin); break;
        default:
            // A limit of 10 is therefore handed to Qt as 5.
            qpen.setJoinStyle(Qt::MiterJoin);
            // Qt measures the miter from the join point: half the miter length.
            qpen.setMiterLimit(pen->miterLimit / 2);
            break;
    }
    painter->setPen(qpen);
}

void LPaintContext::StrokeRect(const LBoundingBox2T<float>& box, const LGuiColorAlpha& color, const LGuiPenStyle* pen,
                               float width) {
    QPainter* painter = LPainterOf(this);
    if (!painter) return;
    // The pen and brush set below last only until the restore, so the caller's stroke settings
    // survive.
    painter->save();
    ApplyPenStyle(pen, width);
    QPen qpen = painter->pen();
    // The colour goes in after ApplyPenStyle, which keeps the colour the painter already had.
    qpen.setColor(LToQColor(color));
    painter->setPen(qpen);
    // drawRect would also fill the rectangle with the current brush.
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top));
    painter->restore();
}

void LPaintContext::StrokeRectXYWH(const LGuiColorAlpha& color, const LGuiPenStyle* pen, float x, float y, float width,
                                   float height, float lineWidth) {
    StrokeRect({x, y, x + width, y + height}, color, pen, lineWidth);
}

void LPaintContext::StrokeLine(const LGuiColorAlpha& color, const LGuiPenStyle* pen, float x1, float y1, float x2,
                               float y2, float width) {
    QPainter* painter = LPainterOf(this);
    if (!painter) return;
    // With the offset, a line at x = 3 runs through 3.5, the middle of that pixel column, so a
    // width of 1 covers exactly 3 to 4. Exact coordinates leave it out.
    float o = Offset(*this);
    painter->save();
    ApplyPenStyle(pen, width);
    QPen qpen = painter->pen();
    qpen.setColor(LToQColor(color));
    painter->setPen(qpen);
    // The line becomes the port's current path and stays there afterwards, since the painter's
    // restore does not touch the port.
    port->currentPath = QPainterPath();
    port->currentPath.moveTo(x1 + o, y1 + o);
    port->currentPath.lineTo(x2 + o, y2 + o);
    painter->strokePath(port->currentPath, qpen);
    painter->restore();
}

bool LPaintContext::MoveTo(int x, int y) {
    // Only starts a new current path at the point and draws nothing; the answer is true even
    // without a port.
    if (port) {
        float o = Offset(*this);
        port->currentPath = QPainterPath();
        port->currentPath.moveTo(x + o, y + o);
    }
    return true;
}

void LPaintContext::DrawLine(int x1, int y1, int x2, int y2) {
    QPainter* painter = LPainterOf(this);
    if (!painter) return;
    float o = Offset(*this);
    port->currentPath = QPainterPath();
    port->currentPath.moveTo(x1 + o, y1 + o);
    port->currentPath.lineTo(x2 + o, y2 + o);
    // Strokes with the pen as it stands, for example from SetStroke, while StrokeLine brings its
    // own colour and width.
    painter->strokePath(port->currentPath, painter->pen());
}

void LPaintContext::SetStroke(const LGuiColorAlpha& color, float width) {
    QPainter* painter = LPainterOf(this);
    if (!painter) return;
    // A new pen is built instead of changing the current one, so dashes, cap and join fall back to
    // Qt's defaults. It stays set after the call, as nothing is saved here.
    QPen qpen(LToQColor(color));
    qpen.setWidthF(width);
    qpen.setStyle(Qt::SolidLine);
    painter->setPen(qpen);
}

void LPaintContext::DrawPolyline(const std::int32_t* points, int count) {
    QPainter* painter = LPainterOf(this);
    // The count is in points, so the array must hold twice as many integers, x before y.
    if (!painter || !points || count < 1) return;
    float o = Offset(*this);
    port->currentPath = QPainterPath();
    port->currentPath.moveTo(points[0] + o, points[1] + o);
    for (int i = 1; i < count; ++i) port->currentPath.lineTo(points[2 * i] + o, points[2 * i + 1] + o);
    painter->strokePath(port->currentPath, painter->pen());
}

// --- Images and text -----------------------------------------------------------

void LPaintContext::DrawImage(const LGuiImage& image, int x, int y) {
    if (!image.image) return;
    int w = 0, h = 0;
    image.GetSize(&w, &h);
    double scale = hostView && hostView->device ? hostView->device->devicePixelRatioF() : 1.0;
    // On a dense host screen, an image with several representations is drawn larger by the whole
    // part of the scale: a ratio of 2 doubles it, while 1.5 leaves its size as it is.
    if (hostView && image.GetRepresentationCount() >= 2 && scale > 1.0) {
        int s = int(scale);
        image.Draw(port, x, y, w * s, h * s);
        return;
    }
    image.Draw(port, x, y, w, h);
}

void LPaintContext::DrawImageAlpha(const LGuiImage& image, float x, float y, float alpha) {
    // The given alpha replaces the current one for this image and is not multiplied with it. The
    // position is cut to whole units, so 3.7 draws at 3.
    float kept = globalAlpha;
    SetGlobalAlpha(alpha);
    DrawImage(image, int(x), int(y));
    SetGlobalAlpha(kept);
}

void LPaintContext::DrawTextInRect(const char16_t* text, const LBoundingBox2T<float>& box, int horizontal,
                                   int vertical, int wrap, int trim, const LGuiSolidBrush* brush) {
    // Only the brush's colour is used, whatever its kind, and it stays in colors[0] after the
    // call. Without a brush the current colour applies.
    if (brush) colors[0] = brush->color;
    DrawTextW(text, horizontal, vertical, wrap, trim, true, box.left, box.top, box.right - box.left,
              box.bottom - box.top);
}

void LPaintContext::DrawPathText(const LGuiPath* path, bool stroke) {
    QPainter* painter = LPainterOf(this);
    if (!painter || !path) return;
    const Qt::FillRule rule = path->winding ? Qt::WindingFill : Qt::OddEvenFill;
    for (LGuiPathElement* element = path->first; element; element = element->next) {
        if (element->kind != kLPathText || element->text.length == 0) continue;
        // Each text run gets its own push and pop; otherwise the path's matrix would be applied
        // once more for every further run.
        PushTransform();
        ConcatMatrix(path->matrix.m);
        LPathHandle* outline = nullptr;
        LPathHandle* decoration = nullptr;
        // These are copies owned by this method, so setting the fill rule on them leaves the
        // element's cache alone, and both must be deleted below.
        element->GetTextPaths(&outline, &decoration);
        // SetAntialias overwrites the member, so the value is kept here to be set again after the
        // run.
        bool kept = antialias;
        SetAntialias(antialiasTextOutlines);
        for (LPathHandle* handle : {outline, decoration}) {
            if (!handle) continue;
            handle->path.setFillRule(rule);
            if (stroke)
                painter->strokePath(handle->path, painter->pen());
            else
                painter->fillPath(handle->path, painter->brush());
        }
        LPathHandleDelete(outline);
        LPathHandleDelete(decoration);
        PopTransform();
        SetAntialias(kept);
    }
}

// --- Fonts and measuring -------------------------------------------------------

void LPaintContext::SetFont(const LFontDescription& description) {
    LGuiFont chosen;
    chosen.Create(description.faceName, description.style & kLFontBold, description.style & kLFontItalic, 0,
                  LFontDescriptionPointSize(description));
    // The font is saved before it is replaced. Only one step is remembered: a second SetFont
    // overwrites previousFont.
    previousFont = font;
    font = chosen;
    // Both flags are kept on the context's font because FontOf applies them when a text is laid
    // out.
    font.underline = description.style & kLFontUnderline;
    font.strikeOut = description.style & kLFontStrikeOut;
}

void LPaintContext::MeasureTextW(float* width, float* height, const char16_t* text, const LBoundingBox2T<float>& box,
                                 const LDrawTextFormat& format) {
    *width = *height = 0;
    // Null or empty text measures 0 by 0 without a layout.
    if (!text || !*text) return;
    QRectF area(box.left, box.top, box.right - box.left, box.bottom - box.top);
    LTextBlock block(FontOf(font), QString::fromUtf16(text), format, area);
    QSizeF size = block.Size();
    *width = float(size.width());
    *height = float(size.height());
}

void LPaintContext::MeasureText(float* width, float* height, const char* text, const LBoundingBox2T<float>& box,
                                const LDrawTextFormat& format) {
    *width = *height = 0;
    if (!text || !*text) return;
    // The converted string must stay alive through the call below, which reads its UTF-16 buffer
    // directly.
    QString string = LDisplayText(text);
    MeasureTextW(width, height, reinterpret_cast<const char16_t*>(string.utf16()), box, format);
}

// --- Clipping ------------------------------------------------------------------

void LPaintContextClipToCGPath(LPaintContext* context, const QPainterPath& path) {
    QPainter* painter = LPainterOf(context);
    if (!painter) return;
    // Only the first clip saves the painter's state. Later ones narrow the clip within that same
    // save, so a single PopClipState removes them all.
    if (context->clipCount == 0) {
        painter->save();
        context->clipCount = 1;
    }
    QPainterPath clip = path;
    // Even-odd is set whatever rule the given path had. ClipWith relies on it to cut a path out of
    // a surrounding rectangle.
    clip.setFillRule(Qt::OddEvenFill);
    // A clip already on the painter, even one set before the binding, is narrowed and not
    // replaced.
    painter->setClipPath(clip, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void LPaintContext::ClipWith(const LGuiPath* path, bool outside) {
    QPainter* painter = LPainterOf(this);
    if (!painter || !path) return;
    QPainterPath clip = PathOf(path);
    if (outside) {
        // Everything the device shows, in user space, around the path.
        QRectF device(0, 0, painter->device()->width(), painter->device()->height());
        bool invertible = false;
        // The combined transform leads from user space to device pixels, so its inverse brings the
        // device's rectangle back to the space of the path. Without an inverse no clip is set.
        QTransform toUser = painter->combinedTransform().inverted(&invertible);
        if (!invertible) return;
        // The rectangle reaches one pixel past the device on each side: 100 x 50 becomes -1, -1 to
        // 101, 51. Under the even-odd rule a point outside the path lies in one shape and stays
        // visible, while a point inside lies in two and is clipped away.
        clip.addPolygon(toUser.map(QPolygonF(device.adjusted(-1, -1, 1, 1))));
        clip.closeSubpath();
    }
    LPaintContextClipToCGPath(this, clip);
}

void LPaintContext::ClipToPath(const LGuiPath* path) { ClipWith(path, false); }

void LPaintContext::ClipOutPath(const LGuiPath* path) { ClipWith(path, true); }

void LPaintContext::PopClipState() {
    if (clipCount == 0) return;
    LListableMatrix<float> relative;
    // Read before the restore, which brings back the transform from the time of the first clip.
    GetCurrentMatrix(&relative);
    if (QPainter* painter = LPainterOf(this)) painter->restore();
    --clipCount;
    // Transforms made since the clip survive it.
    if (QPainter* painter = LPainterOf(this))
        painter->setWorldTransform(LToQTransform(relative.Affine().Concat(baseTransform)));
}

void LPaintContext::ResetClip() {
    while (clipCount > 0) PopClipState();
    // The path begun by MoveTo or left by a stroke is discarded along with the clips.
    if (port) port->currentPath = QPainterPath();
}

// --- Transforms ----------------------------------------------------------------

void LPaintContext::GetCurrentMatrix(LListableMatrix<float>* matrix) {
    QPainter* painter = LPainterOf(this);
    LAffineTransform current = painter ? LFromQTransform(painter->worldTransform()) : LAffineTransform();
    // The painter holds the relative transform followed by the base, so appending the base's
    // inverse leaves the relative part: a world scale of 6 over a base scale of 2 gives 3. An
    // identity base skips the inversion.
    matrix->SetAffine(baseTransform.IsIdentity() ? current : current.Concat(baseTransform.Inverted()));
}

// Takes the plane's part of a 4 x 4 matrix: elements 0, 1, 4 and 5 for the axes, 12 and 13 for the
// shift. The others are ignored. The new matrix applies before the current transform, so it works
// in the user space of the moment.
void LPaintContext::ConcatMatrix(const float m[16]) {
    if (QPainter* painter = LPainterOf(this))
        painter->setWorldTransform(QTransform(m[0], m[1], m[4], m[5], m[12], m[13]), true);
}

void LPaintContext::PushTransform() {
    // A singular transform is pushed too: restoring it needs no inverse, and
    // every push keeps its pop.
    auto* node = new LListableMatrix<float>();
    // The relative matrix is stored, not the painter's whole transform, so PopTransform can put
    // the base back behind it.
    GetCurrentMatrix(node);
    node->next = transformStack;
    transformStack = node;
}

void LPaintContext::PopTransform() {
    LListableMatrix<float>* node = transformStack;
    // A pop without a push does nothing.
    if (!node) return;
    transformStack = node->next;
    if (QPainter* painter = LPainterOf(this))
        painter->setWorldTransform(LToQTransform(node->Affine().Concat(baseTransform)));
    // The node goes even when there is no painter to restore, so the stack still empties.
    delete node;
}

// --- Port state ------------------------------------------------------------------

void LPaintContext::SetAntialias(bool on) {
    // The value is remembered even without a painter; LQtPaintBinding applies it to the painter it
    // brings.
    antialias = on;
    if (QPainter* painter = LPainterOf(this)) painter->setRenderHint(QPainter::Antialiasing, on);
}

void LPaintContext::SetGlobalAlpha(float alpha) {
    globalAlpha = alpha;
    if (QPainter* painter = LPainterOf(this)) painter->setOpacity(alpha);
}

void LPaintContext::CreateBitmapContext(int width, int height) {
    // Any earlier bitmap is released first, so after a failure below the context has no bitmap
    // port and callers must check port.
    if (ownedPort && port == &ownedPort->port) port = nullptr;
    delete ownedPort;
    ownedPort = nullptr;
    // The product is taken in 64 bits, as 65536 x 65536 would overflow an int. The limit is 2^28
    // pixels, which 16384 x 16384 just meets.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > (std::int64_t(1) << 28)) return;
    auto* owned = new LOwnedBitmapPort;
    owned->image = QImage(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (owned->image.isNull()) {
        delete owned;
        return;
    }
    // A new QImage has undefined contents, so it is cleared before anything is painted.
    owned->image.fill(Qt::transparent);
    owned->painter.begin(&owned->image);
    // The port points to the painter stored beside it, so image, painter and port live and end
    // together.
    owned->port.painter = &owned->painter;
    ownedPort = owned;
    port = &owned->port;
    rect = {0, 0, double(width), double(height)};
    // The new painter has no transform of its own, so the relative and the world transform are the
    // same here.
    baseTransform = LAffineTransform();
    SetAntialias(false);
}

// --- Binding ---------------------------------------------------------------------

LQtPaintBinding::LQtPaintBinding(LPaintContext& context, QPainter& painter, QPaintDevice* hostDevice,
                                 const QFont* hostFont)
    : context_(context) {
    port_.painter = &painter;
    host_.device = hostDevice;
    host_.font = hostFont;
    // The context now points into this binding, and the binding refers back to the context and the
    // painter; both must outlive it.
    context_.port = &port_;
    context_.hostView = hostDevice ? &host_ : nullptr;
    // Whatever transform the painter arrives with becomes the base, so the context's own matrix
    // starts as the identity.
    context_.baseTransform = LFromQTransform(painter.worldTransform());
    if (QPaintDevice* device = painter.device())
        context_.rect = {0, 0, double(device->width()), double(device->height())};
    // The context's remembered settings are put on the new painter, which may come with others.
    context_.SetAntialias(context_.antialias);
    context_.SetGlobalAlpha(context_.globalAlpha);
}

LQtPaintBinding::~LQtPaintBinding() {
    // The unwinding needs the painter, so it comes before the port is cleared. Clips go first
    // because PopClipState carries the current transform over; popping the pushed transforms
    // afterwards then brings back the one from before the first push.
    context_.ResetClip();
    while (context_.transformStack) context_.PopTransform();
    context_.port = nullptr;
    context_.hostView = nullptr;
}
