/*
 * Paints a view's background, either directly as a plain fill or from a cached picture of an image
 * or gradient. The surface is stored as associated data on its host's view, where Of finds it
 * again. Painting a cached kind first calls UpdateSize, which renders anew only when the surface
 * is dirty or the view's pixel size has changed, and then draws the cache into the given
 * rectangle.
 */
#include "platform/cocoa/controls/LOffscreenSurface.h"

#include <QPalette>
#include <QWidget>

#include "foundation/system/LAssociatedData.h"
#include "graphics/LBitmapPaintSurface.h"
#include "graphics/LPaintContext.h"
#include "graphics/bitmap/LBitmap.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"

namespace {
// Serves by its address alone, as the key of the associated data.
const char kSurfaceKey = 0;
}

LOffscreenSurface::LOffscreenSurface() { brush.color.alpha = 255; }

LOffscreenSurface::~LOffscreenSurface() {
    DetachView();
    cachedImage.Release();
}

LOffscreenSurface* LOffscreenSurface::Of(LNativeView* view) {
    return view ? static_cast<LOffscreenSurface*>(LAssociatedData::GetData(view, &kSurfaceKey)) : nullptr;
}

void LOffscreenSurface::AttachView(LWindow* window) {
    // A surface belongs to one view at a time, so the old view must forget it before the host
    // changes.
    DetachView();
    host = window;
    if (!window || !window->view) return;
    LAssociatedData::SetData(this, window->view, &kSurfaceKey);
    dirty = true;
    if (QWidget* view = LWindowWidget(window)) view->update();
}

void LOffscreenSurface::DetachView() {
    // If another surface has since taken this view, its entry is left alone.
    if (host && host->view && Of(host->view) == this) LAssociatedData::SetData(nullptr, host->view, &kSurfaceKey);
    host = nullptr;
}

void LOffscreenSurface::SetBackgroundColor(const LRGBColor& value) {
    kind = kLSurfaceColor;
    color = value;
}

void LOffscreenSurface::UpdateSize() {
    QWidget* view = LWindowWidget(host);
    if (!view) return;
    const double scale = LViewGetBackingScale(host->view);
    // Adding 0.5 rounds to the nearest pixel: a width of 101 at a scale of 1.5 is 151.5 and
    // becomes 152.
    const auto width = static_cast<std::int32_t>(view->width() * scale + 0.5);
    const auto height = static_cast<std::int32_t>(view->height() * scale + 0.5);
    if (!dirty && width == cachedWidth && height == cachedHeight) return;
    cachedWidth = width;
    cachedHeight = height;
    Render(width, height);
    // The cache is current: the next paint at this size renders nothing.
    dirty = false;
}

void LOffscreenSurface::Render(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    if (kind != kLSurfaceImage && kind != kLSurfaceGradientAcross && kind != kLSurfaceGradientDown) return;
    // Dropping the cache keeps an earlier picture from being drawn once the image is gone or
    // empty.
    if (kind == kLSurfaceImage && (!image || image->IsEmpty())) {
        cachedImage.Release();
        return;
    }
    // Drawn on a bitmap of the window's pixels, which then becomes the
    // cached image.
    LBitmap pixels;
    pixels.CreateLike(LBitmap(LPixelFormat::BGRA32, width, height), 0, 0, 0);
    if (!pixels.GetBits()) return;
    pixels.Clear();
    {
        // The inner block ends the paint surface before the bitmap it draws on is handed to the
        // cached image.
        LBitmapPaintSurface surface(&pixels);
        LPaintContext& context = surface.context;
        if (!context.port) return;
        if (kind == kLSurfaceImage) {
            image->Draw(context.port, 0, 0, width, height);
        } else {
            const LGuiColorAlpha first{gradientColors[0], 255}, second{gradientColors[1], 255};
            if (kind == kLSurfaceGradientDown) {
                context.FillVerticalGradient(first, second, 0, 0, width, height);
            } else {
                context.FillHorizontalGradient(first, second, 0, 0, width, height);
            }
        }
    }
    cachedImage.SetFromCGImages(&pixels, nullptr);
}

void LOffscreenSurface::Paint(LPaintContext* context, const LRectD& rect) {
    if (!context) return;
    const auto x = float(rect.x), y = float(rect.y), w = float(rect.width), h = float(rect.height);
    switch (kind) {
        case kLSurfaceWindowBackground: {
            // Black remains the fill when the host has no widget to take a window colour from.
            LGuiSolidBrush fill(LMakeColorAlpha(0, 0, 0));
            QWidget* view = LWindowWidget(host);
            if (QWidget* top = view ? view->window() : nullptr) {
                const QColor background = top->palette().color(QPalette::Window);
                fill.color = LMakeColorAlpha(std::uint8_t(background.red()), std::uint8_t(background.green()),
                                             std::uint8_t(background.blue()));
            }
            context->FillRect(&fill, x, y, w, h);
            break;
        }
        case kLSurfaceBrush:
            context->FillRect(&brush, x, y, w, h);
            break;
        case kLSurfaceColor: {
            LGuiSolidBrush fill(LGuiColorAlpha{color, 255});
            context->FillRect(&fill, x, y, w, h);
            break;
        }
        default:
            // The cache is in device pixels and is drawn to the size of the rectangle: a view 100
            // wide at a scale of 2 has a picture 200 pixels wide.
            UpdateSize();
            cachedImage.Draw(context->port, int(rect.x), int(rect.y), int(rect.width), int(rect.height));
            break;
    }
}
