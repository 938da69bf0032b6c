#include "graphics/LBitmapPaintSurface.h"

#include "graphics/qt/LQtPaintPort.h"

// The painter over the working pixels (or over memory of its own when the
// working bitmap has none).
struct LSurfacePort {
    QImage image;
    QPainter painter;
    LGraphicsPort port;
};

namespace {

// Converts `bitmap` in place to `format` (default strides).
void ConvertInPlace(LBitmap& bitmap, std::uint32_t format) {
    if (bitmap.format == format || !bitmap.IsValid()) return;
    LBitmap converted(format, bitmap.width, bitmap.height);
    converted.CreateLike(converted, 0, 0, 0);
    if (!converted.Convert(bitmap)) return;
    bitmap.MoveFrom(converted);
}

}  // namespace

LBitmapPaintSurface::LBitmapPaintSurface(LBitmap* bitmap) : target(bitmap) { Attach(); }

LBitmapPaintSurface::~LBitmapPaintSurface() {
    Detach();
    if (target && target->data && target->data->data && target->IsValid()) {
        ConvertInPlace(working, target->format);
        target->CopyPixels(working);
    }
    working.MakeEmpty();
}

void LBitmapPaintSurface::Detach() {
    context.ResetClip();
    while (context.transformStack) context.PopTransform();
    if (surface && context.port == &surface->port) context.port = nullptr;
    delete surface;
    surface = nullptr;
}

void LBitmapPaintSurface::Attach() {
    Detach();
    working.MakeEmpty();
    if (target) {
        LBitmap like(target->format, target->width, target->height);
        working.CreateLike(like, 0, 0, 0);
        working.CopyPixels(*target);
        ConvertInPlace(working, LPixelFormat::BGRA32);
    }
    controlWidth = working.width;
    controlHeight = working.height;
    if (working.width < 1 || working.height < 1) return;

    auto* port = new LSurfacePort;
    if (working.format == LPixelFormat::BGRA32 && working.EnsureAllocated() && working.GetBits()) {
        // Bytes B, G, R, A: the layout of a premultiplied ARGB32 image.
        port->image = QImage(working.GetBits(), working.width, working.height, qsizetype(working.rowBytes),
                             QImage::Format_ARGB32_Premultiplied);
    } else {
        port->image = QImage(working.width, working.height, QImage::Format_ARGB32_Premultiplied);
    }
    if (port->image.isNull() || !port->painter.begin(&port->image)) {
        delete port;
        return;
    }
    port->port.painter = &port->painter;
    surface = port;
    context.port = &port->port;
    context.rect = {0, 0, double(working.width), double(working.height)};
    // Qt's image space already has its origin at the top left, y downwards.
    context.baseTransform = LAffineTransform();
    context.SetAntialias(context.antialias);
}
