#pragma once
// Brushes and pens of the paint context.
//
// A brush has a kind: 0 solid, 1 axial gradient, 2 radial gradient (up to 20
// stops each, in ascending position order), 3 image pattern. Every kind keeps
// the solid brush's Apply and Restore, which set and keep the fill colour of
// its base colour; the fills of the paint context handle the other kinds
// themselves.

#include <cstdint>

#include "graphics/LGraphicsTypes.h"
#include "graphics/LGuiImage.h"

enum : std::int32_t { kLBrushSolid = 0, kLBrushAxial = 1, kLBrushRadial = 2, kLBrushPattern = 3 };
inline constexpr int kLGradientStopLimit = 20;

class LGuiSolidBrush {
public:
    std::int32_t kind = kLBrushSolid;
    LGuiColorAlpha color;

    LGuiSolidBrush() = default;
    explicit LGuiSolidBrush(LGuiColorAlpha c) : color(c) {}
    virtual ~LGuiSolidBrush() = default;

    // Sets the fill colour from the brush colour; the coordinates of the
    // shape's first two points are not used by this brush.
    virtual void Apply(LGraphicsPort* port, float x0, float y0, float x1, float y1);
    // Keeps what Apply set.
    virtual void Restore(LGraphicsPort* port);
    // The fill colour: high bytes of the channels and the alpha, each / 255.
    void ApplyFillColor(LGraphicsPort* port) const;
};

// Gradient stops: colours, positions 0..1 and their count.
struct LGradientStops {
    LGuiColorAlpha colors[kLGradientStopLimit];
    float positions[kLGradientStopLimit] = {};
    std::uint64_t count = 0;

    // Appends a stop; false when all 20 are in use.
    bool Add(float position, LGuiColorAlpha color);
};

class LGuiAxialGradientBrush : public LGuiSolidBrush {
public:
    float startX = 0, startY = 0, endX = 0, endY = 0;
    LGradientStops stops;

    LGuiAxialGradientBrush() { kind = kLBrushAxial; }
};

class LGuiRadialGradientBrush : public LGuiSolidBrush {
public:
    float centerX = 0, centerY = 0;
    float reserved1 = 0, reserved2 = 0;  // not read by any fill
    float radiusX = 0, radiusY = 0;
    LGradientStops stops;

    LGuiRadialGradientBrush() { kind = kLBrushRadial; }
};

class LGuiPatternBrush : public LGuiSolidBrush {
public:
    LGuiImage image;
    LAffineTransform matrix;  // the pattern's own placement

    LGuiPatternBrush() { kind = kLBrushPattern; }
};

// The colour of a stop table at t (red, green, blue, alpha in 0..1 terms,
// not clamped): the segment whose end lies at or beyond t, interpolated
// linearly; below the first stop the first segment continues. A segment of
// two stops at one position gives its first stop's colour. Beyond the last
// stop the last stop's colour holds; one stop gives its colour everywhere.
void LGradientEvaluateStops(const LGradientStops& stops, float t, float rgba[4]);

// Stroke style; the width is passed separately.
enum : std::int32_t { kLCapFlat = 0, kLCapSquare = 1, kLCapRound = 2 };
enum : std::int32_t { kLJoinMiter = 0, kLJoinBevel = 1, kLJoinRound = 2 };
enum : std::int32_t {
    kLDashSolid = 0,
    kLDashDash = 1,
    kLDashDot = 2,
    kLDashDashDot = 3,
    kLDashDashDotDot = 4,
    kLDashCustom = 5,
};

struct LGuiPenStyle {
    std::int32_t lineCap = kLCapFlat;
    std::int32_t dashCap = 0;  // 1 makes the dashes of a dashed line round
    std::int32_t lineJoin = kLJoinMiter;
    std::int32_t dashStyle = kLDashSolid;
    const float* customDashes = nullptr;  // in multiples of the line width
    std::uint64_t customDashCount = 0;
    float miterLimit = 10.0f;
    float dashOffset = 0.0f;
};

// The stroke a pen style gives at a width: cap and dash lengths in absolute
// units (at most 20), and the dash phase.
struct LStrokeDash {
    std::int32_t cap = kLCapFlat;
    float lengths[kLGradientStopLimit] = {};
    int count = 0;  // 0: solid
    float phase = 0;
};
LStrokeDash LComputeStrokeDash(const LGuiPenStyle& pen, float width);

// The info bar's plain pen record.
struct LGuiSolidPen {
    bool enabled = false;
    LGuiColor color;
    int width = 1;
};
