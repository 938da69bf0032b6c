#pragma once
// LOffscreenSurface: the background some dialogs paint under their controls:
// a solid colour, a brush, the window's own background colour, a stretched
// image or a two-colour gradient. The owner sets the kind and its colours,
// then attaches the surface to its window, whose view paints it before
// anything else. Images and gradients are rendered once into a bitmap of the
// view's pixel size and rendered again only when that size changes or the
// surface is marked dirty. Main thread.

#include <cstdint>

#include "graphics/LGraphicsTypes.h"
#include "graphics/LGuiBrush.h"
#include "graphics/LGuiImage.h"
#include "ui/framework/LNativeTypes.h"

class LPaintContext;
class LWindow;

inline constexpr std::int32_t kLSurfaceNone = 0;
inline constexpr std::int32_t kLSurfaceColor = 1;
inline constexpr std::int32_t kLSurfaceBrush = 2;
inline constexpr std::int32_t kLSurfaceImage = 3;
inline constexpr std::int32_t kLSurfaceGradientAcross = 4;  // first colour on the left
inline constexpr std::int32_t kLSurfaceGradientDown = 5;    // first colour at the top
inline constexpr std::int32_t kLSurfaceWindowBackground = 6;

class LOffscreenSurface {
public:
    LOffscreenSurface();
    virtual ~LOffscreenSurface();
    LOffscreenSurface(const LOffscreenSurface&) = delete;
    LOffscreenSurface& operator=(const LOffscreenSurface&) = delete;

    // The surface of a window's view, or null.
    static LOffscreenSurface* Of(LNativeView* view);

    // Paints under the window's view from now on (marked dirty, redrawn).
    void AttachView(LWindow* window);
    void DetachView();
    void SetBackgroundColor(const LRGBColor& color);

    // Re-reads the view's pixel size; renders when it changed or the surface
    // is dirty.
    void UpdateSize();
    // Renders kinds 3, 4 and 5 at the size into the cached image.
    virtual void Render(std::int32_t width, std::int32_t height);
    // Paints the rectangle (pixels of the context).
    virtual void Paint(LPaintContext* context, const LRectD& rect);

    std::int32_t cachedWidth = 0;
    std::int32_t cachedHeight = 0;
    LGuiCocoaImage cachedImage;
    const LGuiCocoaImage* image = nullptr;  // kind 3; not owned
    LGuiSolidBrush brush;                    // kind 2
    LRGBColor color;                         // kind 1
    std::int32_t kind = kLSurfaceNone;
    LRGBColor gradientColors[2];             // kinds 4 and 5
    LWindow* host = nullptr;
    bool dirty = false;
};
