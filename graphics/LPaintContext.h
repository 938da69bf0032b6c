#pragma once
// LPaintContext: the one painting object handed to every paint routine.
//
// Coordinates are floats in the context's own space, which its owner sets up
// through the base transform: device pixels with the origin at the top left
// and y growing downwards. While the exact-coordinates flag is false, line
// and point operations add 0.5 to every coordinate, so one-pixel lines fall
// on pixel centres. Transforms and clips are measured against the base
// transform: GetCurrentMatrix answers the transform since the base, and one
// PopClipState undoes every clip since the first of a nesting while keeping
// the transforms made since.
//
// A context is constructed unbound and bound by its owner for one paint pass
// (a view's painter, a bitmap, a measuring image). Painting never reports
// failure: without a port, a missing image or an unknown brush kind nothing
// is painted.

#include <cstdint>

#include "graphics/LGraphicsTypes.h"
#include "graphics/LGuiBrush.h"
#include "graphics/LGuiFont.h"
#include "graphics/LGuiImage.h"

class LGuiPath;
struct LOwnedBitmapPort;

class LPaintContext {
public:
    LGraphicsPort* port = nullptr;        // painted into; not owned
    LPaintHostView* hostView = nullptr;   // not owned; may be none
    LRectD rect;                          // the painting area when there is no host view
    LGuiFont font;
    LGuiColorAlpha colors[3];             // [0] text colour, [1] outline colour of text
    float lineWidth = 1.5f;
    float floatSetting1 = 0.0f;
    float floatSetting2 = 0.0f;
    bool outlineText = false;
    bool antialias = true;                // mirrors the port's antialiasing
    bool antialiasTextOutlines = true;    // for text drawn from path outlines
    float globalAlpha = 1.0f;
    bool exactCoordinates = false;        // false: lines and points get +0.5
    LListableMatrix<float>* transformStack = nullptr;  // top first
    std::uint64_t clipCount = 0;
    LGuiFont previousFont;                // current before the last SetFont
    LAffineTransform baseTransform;       // the context's own space
    LOwnedBitmapPort* ownedPort = nullptr;  // the port of CreateBitmapContext or a measuring context

    // Current and previous font: the system font at a size whose line height
    // is a whole number of pixels.
    LPaintContext();
    virtual ~LPaintContext();
    LPaintContext(const LPaintContext&) = delete;
    LPaintContext& operator=(const LPaintContext&) = delete;

    // The painting area in pixels: the host view's size times its backing
    // scale, or the rectangle's size.
    virtual void GetSizeInPixels(int* width, int* height);

    // --- Fills ----------------------------------------------------------------
    void FillRect(const LGuiSolidBrush* brush, float x, float y, float width, float height);
    void FillEllipse(const LGuiSolidBrush* brush, float x, float y, float width, float height);
    // The path with its fill rule, then its text elements.
    void FillPath(const LGuiSolidBrush* brush, const LGuiPath* path);
    // Always through the brush's Apply: a gradient brush paints its base colour.
    void FillTriangle(const LGuiSolidBrush* brush, int x1, int y1, int x2, int y2, int x3, int y3);
    // A two-colour gradient along x (vertical 0) or y, not extended beyond the
    // rectangle, without antialiasing.
    void FillGradientRect(const LGuiColorAlpha& color1, const LGuiColorAlpha& color2, int vertical, int x, int y,
                          int width, int height);
    // FillGradientRect from the top colour to the bottom one, or from the
    // left colour to the right one.
    void FillVerticalGradient(const LGuiColorAlpha& top, const LGuiColorAlpha& bottom, int x, int y, int width,
                              int height);
    void FillHorizontalGradient(const LGuiColorAlpha& left, const LGuiColorAlpha& right, int x, int y, int width,
                                int height);

    // --- Strokes --------------------------------------------------------------
    // Width 0 means one unit of the base space; a null pen sets the width only.
    void ApplyPenStyle(const LGuiPenStyle* pen, float width);
    void StrokeRect(const LBoundingBox2T<float>& box, const LGuiColorAlpha& color, const LGuiPenStyle* pen, float width);
    void StrokeRectXYWH(const LGuiColorAlpha& color, const LGuiPenStyle* pen, float x, float y, float width,
                        float height, float lineWidth);
    void StrokeLine(const LGuiColorAlpha& color, const LGuiPenStyle* pen, float x1, float y1, float x2, float y2,
                    float width);
    // Begins a new path at the point; answers true.
    bool MoveTo(int x, int y);
    // Strokes one line as a new path with the current pen; end points get the
    // half-pixel offset unless coordinates are exact.
    void DrawLine(int x1, int y1, int x2, int y2);
    // Sets the colour and width of the current pen (solid).
    void SetStroke(const LGuiColorAlpha& color, float width);
    // Strokes a polyline through count (x, y) pairs with the current pen: one
    // point strokes nothing but the start; every point gets the half-pixel
    // offset unless coordinates are exact.
    void DrawPolyline(const std::int32_t* points, int count);

    // --- Images and text ------------------------------------------------------
    void DrawImage(const LGuiImage& image, int x, int y);
    void DrawImageAlpha(const LGuiImage& image, float x, float y, float alpha);
    // UTF-16 text in the box in the brush's colour, laid out by the four
    // format values (alignments, wrapping, shortening).
    void DrawTextInRect(const char16_t* text, const LBoundingBox2T<float>& box, int horizontal, int vertical,
                        int wrap, int trim, const LGuiSolidBrush* brush);
    // UTF-8 or UTF-16 text laid out in (x, y, width, height) by the four
    // format values in the text colour (colors[0]), underlined and struck
    // out as the font asks, outlined in colors[1] at the line width when
    // outlineText is set. Nothing for no text, an empty text or a box
    // without positive width and height. Opaque drawing paints the text's
    // own background first; text carries none, so both paint the same
    // pixels. Any thread, each context on one thread at a time. Callers
    // without a bound pass 2147483648 for width and height.
    void DrawText(const char* text, int horizontal, int vertical, int wrap, int trim, bool transparent, float x,
                  float y, float width, float height);
    void DrawTextW(const char16_t* text, int horizontal, int vertical, int wrap, int trim, bool transparent,
                   float x, float y, float width, float height);
    void DrawTextInRect(const char* text, int x, int y, int width, int height, int horizontal, int vertical,
                        int wrap, int trim, bool transparent);
    // DrawText with every format value 1 (centred both ways, wrapped,
    // shortened) and opaque drawing.
    void DrawTextDefault(const char* text, float x, float y, float width, float height);
    void DrawTextInRectOpaque(const char* text, int x, int y, int width, int height, int horizontal, int vertical,
                              int wrap, int trim);
    // The outlines of the path's text elements, stroked or filled.
    void DrawPathText(const LGuiPath* path, bool stroke);

    // --- Fonts and measuring --------------------------------------------------
    void SetFont(const LFontDescription& description);
    void SelectFont(const LFontDescription& description) { SetFont(description); }
    // Width and height of the text laid out in the box (unbounded when the
    // box has no positive width and height) with the format; 0 x 0 for no
    // text. May run on any thread.
    void MeasureText(float* width, float* height, const char* text, const LBoundingBox2T<float>& box,
                     const LDrawTextFormat& format);
    void MeasureTextW(float* width, float* height, const char16_t* text, const LBoundingBox2T<float>& box,
                      const LDrawTextFormat& format);

    // --- Clipping -------------------------------------------------------------
    void ClipToPath(const LGuiPath* path);
    // Clips to everything outside the path.
    void ClipOutPath(const LGuiPath* path);
    void PopClipState();
    void ResetClip();

    // --- Transforms -----------------------------------------------------------
    void GetCurrentMatrix(LListableMatrix<float>* matrix);
    void ConcatMatrix(const float matrix[16]);
    void PushTransform();
    void PopTransform();

    // --- Port state -----------------------------------------------------------
    void SetAntialias(bool on);
    void SetGlobalAlpha(float alpha);

    // A port of its own over width x height 32-bit pixels (kept by the
    // context), antialiasing off, top-left origin. Without the pixels the
    // context stays without a port.
    void CreateBitmapContext(int width, int height);

private:
    void ClipWith(const LGuiPath* path, bool outside);
    void ResetToBase();
};
