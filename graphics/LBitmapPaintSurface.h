#pragma once
// Lets any painter draw into a bitmap of any pixel format: the target is
// copied into a working BGRA32 bitmap, painted through the embedded context
// with the origin at the top left, and converted back into the target's own
// format when the surface is destroyed. The target changes only then.

#include "graphics/LPaintContext.h"
#include "graphics/LPaintExtentOperations.h"
#include "graphics/bitmap/LBitmap.h"

struct LSurfacePort;

class LBitmapPaintSurface : public LPaintExtentOperations {
public:
    LBitmap* target = nullptr;  // not owned
    LBitmap working;
    LPaintContext context;
    LSurfacePort* surface = nullptr;  // owned; none when it could not be made

    explicit LBitmapPaintSurface(LBitmap* bitmap);
    ~LBitmapPaintSurface() override;
    LBitmapPaintSurface(const LBitmapPaintSurface&) = delete;
    LBitmapPaintSurface& operator=(const LBitmapPaintSurface&) = delete;

    // (Re)builds the working bitmap and the port over its pixels.
    void Attach();

private:
    void Detach();
};
