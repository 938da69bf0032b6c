#pragma once
// What the control files share in sizing and colouring their widgets: the
// labels' font, a colour made opaque for the toolkit, and a length in points
// rounded up to whole pixels at a scale.

#include <QColor>
#include <QFont>
#include <cmath>
#include <cstdint>

#include "graphics/LGraphicsTypes.h"
#include "graphics/LGuiFont.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LDarkDrawing.h"

inline QFont LLabelQFont() { return LSystemQFont(kLSystemFontSize, false, false); }
inline QColor LOpaqueQColor(const LRGBColor& color) { return LToQColor(LOpaque(color)); }
inline std::int32_t LPointsUpToPixels(double points, double scale) {
    return static_cast<std::int32_t>(std::ceil(points * scale - 1e-9));
}
