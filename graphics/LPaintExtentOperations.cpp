/*
 * Rescales the painter behind a paint context by changing its world transform in place. Both
 * extent setters first go through Prepare, which reports the old position of (1, 1) and may flip,
 * and then multiply their scale onto what it left. Nothing here restores the earlier transform, so
 * the caller must save it beforehand.
 */
#include "graphics/LPaintExtentOperations.h"

#include <algorithm>

#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtPaintPort.h"

bool LPaintExtentOperations::Prepare(LPaintContext* context, float* x, float* y, int mode) {
    QPainter* painter = LPainterOf(context);
    if (!painter) return false;
    QTransform t = painter->worldTransform();
    *x = float(t.m11() + t.m21() + t.dx());
    *y = float(t.m12() + t.m22() + t.dy());
    if (mode == 0 || mode == 2) {
        QTransform flipped;
        // Replaces the whole transform, keeping only its translation: earlier scaling or rotation
        // is dropped, and y lands at dy - 1 - y.
        flipped.translate(t.dx(), t.dy() - 1);
        flipped.scale(1, -1);
        painter->setWorldTransform(flipped);
    }
    return true;
}

void LPaintExtentOperations::SetLogicalExtent(LPaintContext* context, float* x, float* y, int mode, float width,
                                              float height) {
    if (width == 0 || height == 0 || !Prepare(context, x, y, mode)) return;
    QPainter* painter = LPainterOf(context);
    if (mode == 2 || mode == 3) {
        float s = 1.0f / std::min(width, height);
        painter->scale(s, s);
    } else {
        painter->scale(1.0f / width, 1.0f / height);
    }
}

void LPaintExtentOperations::SetLogicalExtentInt(LPaintContext* context, int width, int height, float* x, float* y,
                                                 int mode) {
    if (width == 0 || height == 0 || !Prepare(context, x, y, mode)) return;
    QPainter* painter = LPainterOf(context);
    if (mode == 2 || mode == 3) {
        // The cast avoids integer division: a 200 x 100 control with extent 50 x 40 gives 100 / 50
        // = 2.
        double s = double(std::min(controlWidth, controlHeight)) / std::max(width, height);
        painter->scale(s, s);
    } else {
        painter->scale(double(controlWidth) / width, double(controlHeight) / height);
    }
}

void LPaintExtentOperations::GetUnitSize(LPaintContext* context, float* sx, float* sy) {
    QPainter* painter = LPainterOf(context);
    QTransform t = painter ? painter->worldTransform() : QTransform();
    *sx = float(1.0 / (t.m11() + t.m21()));
    *sy = float(1.0 / (t.m12() + t.m22()));
}
