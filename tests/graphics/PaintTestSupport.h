#pragma once
// A paint context bound to a painter over a real image, for pixel samples.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <memory>

#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtPaintPort.h"

namespace tessary::test {

class Canvas {
public:
    Canvas(int width, int height, QColor background = Qt::white)
        : image(width, height, QImage::Format_ARGB32_Premultiplied) {
        image.fill(background);
        painter.begin(&image);
        binding = std::make_unique<LQtPaintBinding>(context, painter);
    }
    ~Canvas() { Finish(); }

    // Ends the paint pass; pixels are final afterwards.
    void Finish() {
        binding.reset();
        if (painter.isActive()) painter.end();
    }
    QColor At(int x, int y) {
        Finish();
        return image.pixelColor(x, y);
    }
    QPainter* Painter() { return &painter; }

    QImage image;
    QPainter painter;
    LPaintContext context;
    std::unique_ptr<LQtPaintBinding> binding;
};

}  // namespace tessary::test
