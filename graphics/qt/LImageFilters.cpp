/*
 * Adjusts the colours of a picture pixel by pixel. Both public filters hand a small function to
 * MapPixels, which unpacks each pixel to four floats, lets the function change them in place and
 * packs them again. The source image is left as it was, and the result of a filter run is
 * premultiplied.
 */
#include "graphics/qt/LImageFilters.h"

#include <algorithm>
#include <cmath>

#include "foundation/system/LSystemVersion.h"

namespace {

template <typename PixelFilter>
QImage MapPixels(const QImage& image, PixelFilter filter) {
    // Colours must be free of alpha here, or the filter would take a half-transparent white for
    // grey.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            float rgba[4] = {qRed(row[x]) / 255.0f, qGreen(row[x]) / 255.0f, qBlue(row[x]) / 255.0f,
                             qAlpha(row[x]) / 255.0f};
            filter(rgba);
            // Filters may leave 0-1, so values are clamped before rounding: 1.2 becomes 255, 0.5
            // becomes 128.
            auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            row[x] = qRgba(byte(rgba[0]), byte(rgba[1]), byte(rgba[2]), byte(rgba[3]));
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QImage LBitmapImageRepApplyColorMatrix(const QImage& image, float alphaFactor, float redWeight, float greenWeight,
                                       float blueWeight) {
    int major = 0, minor = 0;
    GetSystemVersion(&major, &minor, nullptr);
    if (!(major > 10 || (major == 10 && minor > 14))) return image;
    return MapPixels(image, [=](float c[4]) {
        float grey = redWeight * c[0] + greenWeight * c[1] + blueWeight * c[2];
        c[0] = c[1] = c[2] = grey;
        c[3] *= alphaFactor;
    });
}

QImage LApplyColorControls(const QImage& image, float saturation, float brightness, float contrast) {
    return MapPixels(image, [=](float c[4]) {
        float luma = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
        for (int i = 0; i < 3; ++i) {
            float v = luma + saturation * (c[i] - luma);
            v += brightness;
            // With contrast 2, 0.75 becomes 1.0 while 0.5 stays put.
            c[i] = (v - 0.5f) * contrast + 0.5f;
        }
    });
}
