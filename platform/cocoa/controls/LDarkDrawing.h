#pragma once
// The palette of the dark theme and the drawing primitives every dark painter
// uses (platform code only). Painters draw into a painter scaled so that one
// unit is one device pixel; rectangles are whole pixels {left, top, right,
// bottom}. Colours use the high byte of each channel.

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cstdint>

#include "graphics/LGraphicsTypes.h"
#include "graphics/LGuiFont.h"

constexpr LRGBColor LDarkGrey(std::uint8_t level) { return LMakeRGBColor(level, level, level); }

// The palette.
inline constexpr LRGBColor kLDarkBackground = LDarkGrey(75);   // windows, static texts
inline constexpr LRGBColor kLDarkField = LDarkGrey(48);        // text inputs, edit and outline views
inline constexpr LRGBColor kLDarkText = LDarkGrey(255);
inline constexpr LRGBColor kLDarkDisabledText = LDarkGrey(160);
inline constexpr LRGBColor kLDarkTextShadow = LDarkGrey(48);
inline constexpr LRGBColor kLDarkFrameDark = LDarkGrey(32);    // outer borders
inline constexpr LRGBColor kLDarkFrameLight = LDarkGrey(100);  // light edges, inactive selection
inline constexpr LGuiColorAlpha kLDarkVeil = LMakeColorAlpha(75, 75, 75, 150);  // over disabled controls
inline constexpr LRGBColor kLDarkTitleText = LDarkGrey(205);   // group-box titles
inline constexpr LRGBColor kLDarkHoverFill = LDarkGrey(125);

// v + 0.5 truncated.
inline std::int32_t LDarkRound(double v) { return static_cast<std::int32_t>(v + 0.5); }

inline LGuiColorAlpha LOpaque(const LRGBColor& color) { return LGuiColorAlpha{color, 255}; }

// The rounded-rectangle path of radius r (corners drawn as quarter arcs).
QPainterPath LAddRoundRectPath(const LRectangle& rect, double radius);
// Fills with the colour's alpha; a radius of at most 1.1920929e-7 fills the
// plain rectangle.
void LFillRoundRect(QPainter* painter, const LRectangle& rect, const LGuiColorAlpha& color, double radius);
void LStrokeRoundRect(QPainter* painter, const LRectangle& rect, const LRGBColor& color, double radius);
// A two-colour gradient from top to bottom (vertical) or left to right,
// through the rectangle's middle.
void LFillLinearGradient(QPainter* painter, const LRectangle& rect, const LRGBColor& first, const LRGBColor& second,
                         bool vertical);
// A vertical gradient clipped to the rounded rectangle.
void LFillRoundRectGradient(QPainter* painter, const LRectangle& rect, const LRGBColor& top, const LRGBColor& bottom,
                            double radius);
void LStrokeEllipse(QPainter* painter, const LRectangle& rect, const LRGBColor& color);
void LFillEllipse(QPainter* painter, const LRectangle& rect, const LRGBColor& color);
void LDrawLine(QPainter* painter, int x1, int y1, int x2, int y2, const LRGBColor& color);
// The disabled veil over the rectangle.
void LDrawDisabledVeil(QPainter* painter, const LRectangle& rect);

// How a text is placed by the simple form: horizontal 0 left, 1 centre,
// 2 right (3 and above keep the default left); an ending of 1 or 2 ends a
// line that does not fit with "...", any other keeps the text on one line.
struct LTextAlignment {
    std::uint32_t ending = 0;
    std::uint32_t horizontal = 0;
};
// The format the simple form stands for, starting from {0, 0, 1, 0}.
LDrawTextFormat LTextFormatForAlignment(const LTextAlignment& alignment);

void LDrawTextFormatted(QPainter* painter, const LRectangle& rect, const char* utf8, const LRGBColor& color,
                        const LDrawTextFormat& format, const LGuiFont& font);
void LDrawTextAligned(QPainter* painter, const LRectangle& rect, const char* utf8, const LRGBColor& color,
                      const LTextAlignment& alignment, const LGuiFont& font);
// The text in the shadow colour one pixel right and down, then in the text
// colour.
void LDrawShadowedText(QPainter* painter, const LRectangle& rect, const char* utf8, const LRGBColor& color,
                       const LRGBColor& shadow, const LDrawTextFormat& format, const LGuiFont& font);
void LDrawShadowedText(QPainter* painter, const LRectangle& rect, const char* utf8, const LRGBColor& color,
                       const LRGBColor& shadow, const LTextAlignment& alignment, const LGuiFont& font);

// The font of a view (its family, weight and slant; the system font without
// a view) with its size multiplied by the factor: painters drawing in pixels
// pass the backing scale.
LGuiFont LDarkViewFont(const QWidget* view, double factor);

// A framework view's dark drawing: with the view dark, the painter scaled to
// pixels and the view's DrawRectDarkTheme hook called with its bounds in
// pixels. False when the view is not dark or has no dark drawing.
bool LViewDrawRectDarkTheme(QWidget* view, QPainter& painter);
