#pragma once
// The Qt side of painting (private to the graphics and platform layers): the
// port a paint context paints into is a QPainter, the host view a paint
// device, and a view binds its context for one paint pass with
// LQtPaintBinding.

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "graphics/LGraphicsTypes.h"
#include "graphics/LPaintContext.h"

struct LGraphicsPort {
    QPainter* painter = nullptr;  // not owned
    QPainterPath currentPath;     // the path begun by MoveTo
};

struct LPaintHostView {
    QPaintDevice* device = nullptr;    // size and backing scale
    const QFont* font = nullptr;       // the control's font, when it has one
};

// The port a context owns (CreateBitmapContext, measuring contexts): an
// image and the painter over it.
struct LOwnedBitmapPort {
    QImage image;
    QPainter painter;
    LGraphicsPort port;
};

// Binds a paint context to a painter for one paint pass: the painter's world
// transform at this moment becomes the context's base transform (a view
// paints in device pixels by scaling its painter by 1 / device pixel ratio
// first). On destruction open clips and pushed transforms are undone and the
// context is unbound.
class LQtPaintBinding {
public:
    LQtPaintBinding(LPaintContext& context, QPainter& painter, QPaintDevice* hostDevice = nullptr,
                    const QFont* hostFont = nullptr);
    ~LQtPaintBinding();
    LQtPaintBinding(const LQtPaintBinding&) = delete;
    LQtPaintBinding& operator=(const LQtPaintBinding&) = delete;

private:
    LPaintContext& context_;
    LGraphicsPort port_;
    LPaintHostView host_;
};

inline QColor LToQColor(const LGuiColorAlpha& color) {
    return QColor(color.rgb.red >> 8, color.rgb.green >> 8, color.rgb.blue >> 8, color.alpha);
}
inline QTransform LToQTransform(const LAffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }
inline LAffineTransform LFromQTransform(const QTransform& t) {
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

// The painter of a context, or null when it is unbound.
inline QPainter* LPainterOf(const LPaintContext* context) {
    return context && context->port ? context->port->painter : nullptr;
}

// Narrows the clip to a path (even-odd), saving the state at the first clip
// of a nesting.
void LPaintContextClipToCGPath(LPaintContext* context, const QPainterPath& path);
