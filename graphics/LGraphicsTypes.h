#pragma once
// The small value types every painter shares: colours, rectangles, affine
// transforms and the listable 4 x 4 matrix of the transform stack.
//
// Colours keep three 16-bit channels with the 8-bit value in the high byte
// (137 is stored as 0x8900); painters read only the high byte and scale it by
// 1/255. Alpha is a plain 8-bit value, 255 opaque.

#include <cstdint>

// The painting target of a paint context (a painter over a window, an image or
// a bitmap); defined by the graphics layer's own implementation.
struct LGraphicsPort;
// The view a paint context paints for (its size and backing scale).
struct LPaintHostView;

struct LRGBColor {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
};

// A colour from 8-bit channels, each kept in the high byte.
constexpr LRGBColor LMakeRGBColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return LRGBColor{std::uint16_t(red << 8), std::uint16_t(green << 8), std::uint16_t(blue << 8)};
}

// The 0-1 value of a 16-bit channel (its high byte / 255).
constexpr float LColorChannel(std::uint16_t channel) { return float(channel >> 8) * (1.0f / 255.0f); }

struct LGuiColor {
    LRGBColor rgb;
};
struct LGuiColorRef {
    LRGBColor rgb;
};
struct LGuiColorAlpha {
    LRGBColor rgb;
    std::uint8_t alpha = 255;
};

constexpr LGuiColorAlpha LMakeColorAlpha(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                         std::uint8_t alpha = 255) {
    return LGuiColorAlpha{LMakeRGBColor(red, green, blue), alpha};
}

// A rectangle of doubles: origin and size.
struct LRectD {
    double x = 0, y = 0, width = 0, height = 0;
};

template <typename T>
struct LBoundingBox2T {
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;

    // The overlap of two boxes: all zero (and false) when they lie apart;
    // boxes that only touch overlap in a box of zero width or height.
    static bool Intersect(LBoundingBox2T* out, const LBoundingBox2T& a, const LBoundingBox2T& b) {
        if (b.left > a.right || a.left > b.right || b.top > a.bottom || a.top > b.bottom) {
            *out = LBoundingBox2T();
            return false;
        }
        *out = {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
        return true;
    }
};

// A rectangle of whole pixels {left, top, right, bottom}.
using LRectangle = LBoundingBox2T<std::int32_t>;

// An affine transform (x' = a x + c y + tx, y' = b x + d y + ty).
struct LAffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // This transform followed by `then`.
    LAffineTransform Concat(const LAffineTransform& then) const {
        return {a * then.a + b * then.c,         a * then.b + b * then.d,         c * then.a + d * then.c,
                c * then.b + d * then.d,         tx * then.a + ty * then.c + then.tx, tx * then.b + ty * then.d + then.ty};
    }
    double Determinant() const { return a * d - b * c; }
    // The inverse; the identity for a singular transform.
    LAffineTransform Inverted() const {
        double det = Determinant();
        if (det == 0) return {};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

// A node of a transform stack: a 4 x 4 matrix holding an affine transform as
// elements 0 = a, 1 = b, 4 = c, 5 = d, 12 = tx, 13 = ty, with 10 and 15 at 1.
template <typename T>
class LListableMatrix {
public:
    T m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    LListableMatrix* next = nullptr;

    virtual ~LListableMatrix() = default;

    void SetAffine(const LAffineTransform& t) {
        for (T& v : m) v = 0;
        m[0] = T(t.a), m[1] = T(t.b), m[4] = T(t.c), m[5] = T(t.d), m[12] = T(t.tx), m[13] = T(t.ty);
        m[10] = m[15] = 1;
    }
    LAffineTransform Affine() const { return {m[0], m[1], m[4], m[5], m[12], m[13]}; }
};
