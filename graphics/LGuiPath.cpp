/*
 * Keeps a path as a singly linked list of elements and converts it to a QPainterPath when one is
 * asked for. LGuiPath owns its elements and one cached conversion, which each append drops, so
 * that the next CopyCGPath builds it again. LGuiPathBuilder adds to the same list through a
 * pointer to its last link. Text elements stay out of that conversion and hold their own cached
 * outlines, laid out from the run's font, point and alignment.
 */
#include "graphics/LGuiPath.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LDisplayText.h"

void LPathHandleDelete(LPathHandle* handle) { delete handle; }

// --- Elements ------------------------------------------------------------------

LGuiPathElement::~LGuiPathElement() {
    delete outlinePath;
    delete decorationPath;
    delete[] points;
}

bool LGuiPathElement::SetPoints(const float* pairs, std::uint64_t count) {
    // Close elements take no points: their kind lies above kLPathText and is refused here, which
    // leaves the points already stored untouched.
    if (!pairs || count == 0 || kind > kLPathText) return false;
    std::uint64_t keep = 0;
    bool complete = false;
    switch (kind) {
        case kLPathMoveTo:
        case kLPathLineTo:
        case kLPathText:
            keep = 1;
            complete = count == 1;
            break;
        case kLPathCurveTo:
        case kLPathBezierRun:
            // Only whole groups of three are kept: 7 points keep 6 and give false, while 2 points
            // keep none and still discard the old ones below.
            keep = count - count % 3;
            complete = keep == count;
            break;
        case kLPathPolyline:
            keep = count;
            complete = true;
            break;
        default:
            return false;
    }
    // The old array goes before the copy, so pairs must not point into this element's own points.
    delete[] points;
    points = nullptr;
    pointCount = 0;
    if (keep == 0) return false;
    points = new float[keep * 2];
    std::memcpy(points, pairs, keep * 2 * sizeof(float));
    pointCount = keep;
    return complete;
}

namespace {

// The outlines and decorations of a text run, in the y-down space with the
// run anchored at (x, y): lines split at line breaks, aligned to the widest.
void BuildTextPaths(const LGuiPathElement& element, QPainterPath* outline, QPainterPath* decoration) {
    const LFontDescription& description = element.font;
    LGuiFont font;
    // The size is cut to a whole number before the scale is divided out: 13.7 at a scale of 1.25
    // asks for 13 / 1.25 = 10.4.
    font.Create(description.faceName, description.style & kLFontBold, description.style & kLFontItalic, 0,
                std::trunc(description.size) / LGetFontScale());
    const QFont& qfont = font.font->font;
    QFontMetricsF metrics(qfont);
    const qreal ascent = metrics.ascent();
    const qreal thickness = metrics.lineWidth();
    // Underline position as the distance above the baseline (negative below).
    qreal underlinePosition = -metrics.underlinePos();
    // A font that reports no position below the baseline gets an eighth of its ascent: with an
    // ascent of 16 this is -2, which puts the underline's top 2 below the baseline.
    if (underlinePosition >= 0) underlinePosition = -0.125 * ascent;

    const QStringList lines = LDisplayText(element.text.c_str()).split(QChar('\n'));
    qreal widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    const float x = element.pointCount ? element.points[0] : 0.0f;
    const float y = element.pointCount ? element.points[1] : 0.0f;
    qreal baseline = y + ascent;
    for (const QString& line : lines) {
        qreal width = metrics.horizontalAdvance(line);
        qreal left = x;
        // The widest line sets the frame: beside one of 100, a line of 60 starts 20 further right
        // when centred and 40 when right-aligned.
        if (element.alignment == 1) left += (widest - width) / 2;
        if (element.alignment == 2) left += widest - width;
        outline->addText(QPointF(left, baseline), qfont, line);
        if (width > 0) {
            if (description.style & kLFontStrikeOut)
                decoration->addRect(QRectF(left, baseline - 0.25 * ascent, width, thickness));
            if (description.style & kLFontUnderline)
                decoration->addRect(QRectF(left, baseline - underlinePosition, width, thickness));
        }
        // A negative leading counts as 0, so baselines are at least ascent plus descent apart.
        baseline += metrics.ascent() + metrics.descent() + std::max<qreal>(0, metrics.leading());
    }
    if (!outline->isEmpty()) outline->closeSubpath();
    if (!decoration->isEmpty()) decoration->closeSubpath();
}

}  // namespace

void LGuiPathElement::GetTextPaths(LPathHandle** outline, LPathHandle** decoration) {
    *outline = *decoration = nullptr;
    if (kind != kLPathText || text.length == 0) return;
    // Text, font, alignment and point must be set before the first call, as the outlines built
    // then are reused by later ones.
    if (!outlinePath) {
        outlinePath = new LPathHandle;
        decorationPath = new LPathHandle;
        BuildTextPaths(*this, &outlinePath->path, &decorationPath->path);
    }
    *outline = new LPathHandle(*outlinePath);
    *decoration = new LPathHandle(*decorationPath);
}

// --- Paths ---------------------------------------------------------------------

LGuiPath::~LGuiPath() {
    DropCachedPath();
    while (first) {
        LGuiPathElement* element = first;
        first = element->next;
        delete element;
    }
}

void LGuiPath::DropCachedPath() {
    delete cachedPath;
    cachedPath = nullptr;
}

void LGuiPath::Append(LGuiPathElement* element) {
    LGuiPathElement** link = &first;
    while (*link) link = &(*link)->next;
    *link = element;
    DropCachedPath();
}

void LGuiPath::AddText(float x, float y, const char* text, int alignment, const LFontDescription& font) {
    auto* element = new LGuiPathElement(kLPathText);
    const float point[2] = {x, y};
    element->SetPoints(point, 1);
    element->text = text;
    element->alignment = alignment;
    element->font = font;
    Append(element);
}

LPathHandle* LGuiPath::BuildCGPath() const {
    auto* handle = new LPathHandle;
    QPainterPath& path = handle->path;
    for (const LGuiPathElement* e = first; e; e = e->next) {
        const float* p = e->points;
        switch (e->kind) {
            case kLPathMoveTo:
                if (e->pointCount >= 1) path.moveTo(p[0], p[1]);
                break;
            case kLPathLineTo:
                if (e->pointCount >= 1) path.lineTo(p[0], p[1]);
                break;
            case kLPathCurveTo:
                // Draws one curve from the first three points even when more are stored;
                // kLPathBezierRun draws one for each group.
                if (e->pointCount >= 3) path.cubicTo(p[0], p[1], p[2], p[3], p[4], p[5]);
                break;
            case kLPathPolyline:
                for (std::uint64_t i = 0; i < e->pointCount; ++i) path.lineTo(p[2 * i], p[2 * i + 1]);
                break;
            case kLPathBezierRun:
                for (std::uint64_t i = 0; i + 3 <= e->pointCount; i += 3)
                    path.cubicTo(p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3], p[2 * i + 4], p[2 * i + 5]);
                break;
            case kLPathClose:
                path.closeSubpath();
                break;
            default:
                break;  // text runs and unknown kinds add nothing
        }
    }
    return handle;
}

LPathHandle* LGuiPath::CopyCGPath() {
    if (!cachedPath) cachedPath = BuildCGPath();
    return new LPathHandle(*cachedPath);
}

// --- Builder -------------------------------------------------------------------

LGuiPathBuilder::LGuiPathBuilder(LGuiPath* target) : path(target) {
    // Starts at the end of what the path already holds. Nothing else may append to the path while
    // the builder is in use: link would no longer be the last one, and the builder's next element
    // would overwrite that addition.
    link = &target->first;
    while (*link) link = &(*link)->next;
}

void LGuiPathBuilder::Append(LGuiPathElement* element) {
    *link = element;
    link = &element->next;
    path->DropCachedPath();
}

void LGuiPathBuilder::AddLines(const float* pairs, std::uint64_t count) {
    if (!pairs || count < 2) return;
    auto* polyline = new LGuiPathElement(kLPathPolyline);
    // With a figure open, three points give three lines, the first from the current point;
    // otherwise they give a move and two lines.
    if (figureOpen) {
        polyline->SetPoints(pairs, count);
    } else {
        auto* move = new LGuiPathElement(kLPathMoveTo);
        move->SetPoints(pairs, 1);
        Append(move);
        figureOpen = true;
        polyline->SetPoints(pairs + 2, count - 1);
    }
    Append(polyline);
}

void LGuiPathBuilder::CloseFigure() {
    Append(new LGuiPathElement(kLPathClose));
    // The next AddLines then starts with a move of its own.
    figureOpen = false;
}
