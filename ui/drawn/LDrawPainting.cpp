/*
 * Draws fills, frames, gradients, polylines and text through an LPaintContext, and keeps the
 * bookkeeping that lets rectangular clips nest. Opening a clip stores its rectangle mapped to base
 * space, in one list shared by all contexts, and then narrows the context. Closing it drops that
 * record, pops the clip state and puts the context's remaining clips back, mapped into the
 * transform then in force. Translations push and pop the transform, so both kinds of scope must
 * end in reverse order of opening. The drawing functions build their brushes and paths locally for
 * a single call.
 */
#include "ui/drawn/LDrawPainting.h"

#include <algorithm>
#include <vector>

#include "graphics/LGuiBrush.h"
#include "graphics/LGuiPath.h"

namespace {

// An open clip: its rectangle in the context's base space.
struct OpenClip {
    // Tells whose clip this is when records of several contexts are mixed in the list; the record
    // does not own the context.
    LPaintContext* context;
    LDrawRect baseRect;
    bool outside;
};

// The list is built on first use and holds the records in the order the clips were opened.
std::vector<OpenClip>& OpenClips() {
    static std::vector<OpenClip> clips;
    return clips;
}

LAffineTransform CurrentTransform(LPaintContext& context) {
    LListableMatrix<float> matrix;
    context.GetCurrentMatrix(&matrix);
    return matrix.Affine();
}

// The bounding box of a rectangle under an affine transform.
LDrawRect MapRect(const LAffineTransform& t, const LDrawRect& r) {
    // All four corners are mapped because a rotation can make any of them the extreme one. With a
    // = 0, b = 1, c = -1, d = 0 and no shift, (0, 0, 10, 20) becomes (-20, 0, 0, 10). At a slanted
    // angle the box is larger than the turned rectangle.
    const double xs[2] = {r.left, r.right};
    const double ys[2] = {r.top, r.bottom};
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (double x : xs) {
        for (double y : ys) {
            const double mx = t.a * x + t.c * y + t.tx;
            const double my = t.b * x + t.d * y + t.ty;
            // The first corner seeds the box; starting from the zeros would stretch every box to
            // include the origin.
            if (first) {
                left = right = mx;
                top = bottom = my;
                first = false;
            } else {
                left = std::min(left, mx), right = std::max(right, mx);
                top = std::min(top, my), bottom = std::max(bottom, my);
            }
        }
    }
    return {float(left), float(top), float(right), float(bottom)};
}

void ApplyClip(LPaintContext& context, const LDrawRect& r, bool outside) {
    LGuiPath path;
    LGuiPathBuilder builder(&path);
    const float points[8] = {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom};
    builder.AddLines(points, 4);
    builder.CloseFigure();
    if (outside)
        context.ClipOutPath(&path);
    else
        context.ClipToPath(&path);
}

}  // namespace

// The transform is pushed before the shift is added, so the destructor's pop removes just this
// shift. The offsets sit in elements 12 and 13 of the 4x4 matrix.
LDrawTranslation::LDrawTranslation(LPaintContext& context, float dx, float dy) : context_(context) {
    context_.PushTransform();
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, dx, dy, 0, 1};
    context_.ConcatMatrix(matrix);
}

LDrawTranslation::~LDrawTranslation() { context_.PopTransform(); }

// The record is in base space because the transform may differ when an inner clip ends. Under a
// translation of (10, 20), the rectangle (0, 0, 50, 30) is stored as (10, 20, 60, 50), while the
// clip itself is applied in the caller's coordinates.
LDrawClip::LDrawClip(LPaintContext& context, const LDrawRect& r, bool outside) : context_(context) {
    OpenClips().push_back({&context, MapRect(CurrentTransform(context), r), outside});
    ApplyClip(context, r, outside);
}

LDrawClip::~LDrawClip() {
    auto& clips = OpenClips();
    // Searching from the back finds this context's newest record, which is this clip's own as long
    // as clips close in reverse order. Records of other contexts are stepped over.
    for (auto it = clips.end(); it != clips.begin();) {
        --it;
        if (it->context == &context_) {
            clips.erase(it);
            break;
        }
    }
    context_.PopClipState();
    // The record is already gone, so the loop restores the outer clips only, oldest first. The
    // inverse brings them into current coordinates: under a translation of (10, 20), the stored
    // (10, 20, 60, 50) becomes (0, 0, 50, 30) again.
    const LAffineTransform toUser = CurrentTransform(context_).Inverted();
    for (const OpenClip& clip : clips) {
        if (clip.context == &context_) ApplyClip(context_, MapRect(toUser, clip.baseRect), clip.outside);
    }
    // Undoing the clips also undid later port settings; the context's own
    // record of antialiasing and alpha holds.
    context_.SetAntialias(context_.antialias);
    context_.SetGlobalAlpha(context_.globalAlpha);
}

void LDrawFillRect(LPaintContext& context, const LRGBColor& colour, float x, float y, float width, float height,
                   std::uint8_t alpha) {
    LGuiSolidBrush brush(LDrawAlpha(colour, alpha));
    context.FillRect(&brush, x, y, width, height);
}

// A stroke one unit wide centred on half coordinates fills whole pixels. For x = 10 and width = 20
// the vertical lines lie at 10.5 and 29.5, covering pixel columns 10 and 29, the first and last of
// the rectangle.
void LDrawFrame(LPaintContext& context, const LRGBColor& colour, float x, float y, float width, float height) {
    context.StrokeRectXYWH(LDrawAlpha(colour), nullptr, x + 0.5f, y + 0.5f, width - 1, height - 1, 1.0f);
}

std::u16string LDrawUtf16(const char* text, std::uint64_t length) {
    std::u16string out;
    // One unit per byte is enough: sequences of up to three bytes give one unit, four bytes give
    // two, and a malformed byte gives one.
    out.reserve(std::size_t(length));
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::uint64_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(char16_t(lead));
            ++i;
            continue;
        }
        int count = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and up would pass
        // U+10FFFF. These and stray continuation bytes leave count at 0 and so count as malformed.
        if (lead >= 0xC2 && lead < 0xE0) {
            count = 1, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            count = 2, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            count = 3, code = lead & 0x07, minimum = 0x10000;
        }
        bool ok = count > 0;
        if (ok) {
            for (int k = 1; k <= count; ++k) {
                // The length test comes first, so a sequence cut off at the end is rejected
                // without reading past the text.
                if (i + std::uint64_t(k) >= length || (bytes[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                code = (code << 6) | (bytes[i + k] & 0x3F);
            }
        }
        // Refuses overlong forms, surrogates and values past U+10FFFF. E0 80 80 decodes to 0,
        // below the minimum of 0x800, and ED A0 80 decodes to the surrogate D800.
        if (ok && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) ok = false;
        if (!ok) {
            // Only the lead byte is consumed, so the bytes after it are examined afresh. E2 82 41
            // gives two U+FFFD and then the letter A.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and
            // DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += std::uint64_t(count) + 1;
    }
    return out;
}

void LDrawText(LPaintContext& context, const char* text, std::uint64_t length, const LDrawRect& box,
               const LDrawTextFormat& format, const LRGBColor& colour, std::uint8_t alpha) {
    if (!text || length == 0) return;
    const std::u16string units = LDrawUtf16(text, length);
    LGuiSolidBrush brush(LDrawAlpha(colour, alpha));
    context.DrawTextInRect(units.c_str(), box, format.horizontal, format.vertical, format.wrap, format.trim, &brush);
}

void LDrawTextW(LPaintContext& context, const char16_t* text, const LDrawRect& box, const LDrawTextFormat& format,
                const LRGBColor& colour) {
    if (!text || !*text) return;
    LGuiSolidBrush brush(LDrawAlpha(colour));
    context.DrawTextInRect(text, box, format.horizontal, format.vertical, format.wrap, format.trim, &brush);
}

LFontDescription LDrawFontOfHeight(float pixels) {
    LFontDescription font;
    font.size = pixels;
    font.sizeUnit = kLFontUnitLinePixels;
    return font;
}

void LDrawFillPolygon(LPaintContext& context, const float* points, int count, const LRGBColor& top,
                      const LRGBColor& bottom, float y0, float y1) {
    // Fewer than three points enclose no area.
    if (!points || count < 3) return;
    LGuiPath path;
    LGuiPathBuilder builder(&path);
    builder.AddLines(points, static_cast<std::uint64_t>(count));
    builder.CloseFigure();
    const bool solid = top.red == bottom.red && top.green == bottom.green && top.blue == bottom.blue;
    // When y0 equals y1 the gradient has no length to run along, so the polygon is filled with the
    // top colour.
    if (solid || y1 == y0) {
        LGuiSolidBrush brush(LDrawAlpha(top));
        context.FillPath(&brush, &path);
        return;
    }
    LGuiAxialGradientBrush brush;
    brush.color = LDrawAlpha(top);
    brush.startY = y0;
    brush.endY = y1;
    brush.stops.Add(0.0f, LDrawAlpha(top));
    brush.stops.Add(1.0f, LDrawAlpha(bottom));
    context.FillPath(&brush, &path);
}

void LDrawFillGradient(LPaintContext& context, const LRGBColor& top, const LRGBColor& bottom, float x, float y,
                       float width, float height) {
    // An empty or inverted rectangle draws nothing. Otherwise the gradient spans the full height:
    // with y = 10 and height = 30 it runs from 10 to 40.
    if (width <= 0 || height <= 0) return;
    const float corners[] = {x, y, x + width, y, x + width, y + height, x, y + height};
    LDrawFillPolygon(context, corners, 4, top, bottom, y, y + height);
}

void LDrawPolyline(LPaintContext& context, const LRGBColor& colour, float width, const std::int32_t* points,
                   int count) {
    // The polyline call takes no colour or width, so the stroke is set first; it stays set on the
    // context afterwards.
    context.SetStroke(LDrawAlpha(colour), width);
    context.DrawPolyline(points, count);
}
