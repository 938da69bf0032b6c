#pragma once
// The logical-extent operations of the painted controls: scale a paint
// context so that a logical width and height fill the control, optionally
// flipped so y grows upwards.
//
// Modes: 0 flipped, per axis; 1 per axis; 2 flipped, uniform; 3 uniform.

class LPaintContext;

class LPaintExtentOperations {
public:
    virtual ~LPaintExtentOperations() = default;

    // Scales by (1 / width, 1 / height), or 1 / min(width, height) on both
    // axes; x, y answer where the logical point (1, 1) fell before. Nothing
    // for a width or height of 0.
    virtual void SetLogicalExtent(LPaintContext* context, float* x, float* y, int mode, float width, float height);
    // Scales by (control width / width, control height / height), or
    // min(control) / max(width, height) on both axes.
    virtual void SetLogicalExtentInt(LPaintContext* context, int width, int height, float* x, float* y, int mode);
    // 1 / (a + c) and 1 / (b + d) of the current transform.
    virtual void GetUnitSize(LPaintContext* context, float* sx, float* sy);

    // The control's own size in pixels.
    int controlWidth = 0;
    int controlHeight = 0;

private:
    // Reads the point (1, 1) and flips for modes 0 and 2; false when the
    // context has no port.
    bool Prepare(LPaintContext* context, float* x, float* y, int mode);
};
