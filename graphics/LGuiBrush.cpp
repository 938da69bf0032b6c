/*
 * Sets a painter's fill colour, computes gradient colours and turns a pen style into dash lengths.
 * Add fills a stop table in the order of the calls, and LGradientEvaluateStops relies on that
 * order being ascending. LComputeStrokeDash works from its arguments alone and touches no painter.
 */
#include "graphics/LGuiBrush.h"

#include <algorithm>
#include <cmath>

#include "graphics/qt/LQtPaintPort.h"

void LGuiSolidBrush::Apply(LGraphicsPort* port, float, float, float, float) { ApplyFillColor(port); }

void LGuiSolidBrush::Restore(LGraphicsPort*) {}

void LGuiSolidBrush::ApplyFillColor(LGraphicsPort* port) const {
    // A missing port or painter leaves the fill unchanged.
    if (port && port->painter) port->painter->setBrush(LToQColor(color));
}

bool LGradientStops::Add(float position, LGuiColorAlpha color) {
    if (count >= kLGradientStopLimit) return false;
    positions[count] = position;
    colors[count] = color;
    ++count;
    return true;
}

void LGradientEvaluateStops(const LGradientStops& stops, float t, float rgba[4]) {
    auto channels = [](const LGuiColorAlpha& c, float out[4]) {
        out[0] = LColorChannel(c.rgb.red);
        out[1] = LColorChannel(c.rgb.green);
        out[2] = LColorChannel(c.rgb.blue);
        out[3] = float(c.alpha) * (1.0f / 255.0f);
    };
    std::uint64_t count = std::min<std::uint64_t>(stops.count, kLGradientStopLimit);
    if (count == 0) {
        std::fill(rgba, rgba + 4, 0.0f);
        return;
    }
    if (count == 1) {
        channels(stops.colors[0], rgba);
        return;
    }
    // The segment whose end reaches t; never past the last stop given.
    std::uint64_t k = 0;
    while (k + 2 < count && stops.positions[k + 1] < t) ++k;
    if (stops.positions[k + 1] < t) {
        channels(stops.colors[k + 1], rgba);  // beyond the last stop
        return;
    }
    float p0 = stops.positions[k], p1 = stops.positions[k + 1];
    // Nearly equal positions would divide by about zero, so f becomes 0. Below the first stop f is
    // negative: stops 0.2 and 0.6 with t = 0 give -0.5.
    float f = std::fabs(p1 - p0) < 1.1920929e-7f ? 0.0f : (t - p0) / (p1 - p0);
    float c0[4], c1[4];
    channels(stops.colors[k], c0);
    channels(stops.colors[k + 1], c1);
    for (int i = 0; i < 4; ++i) rgba[i] = c0[i] + (c1[i] - c0[i]) * f;
}

LStrokeDash LComputeStrokeDash(const LGuiPenStyle& pen, float w) {
    LStrokeDash dash;
    dash.cap = (pen.lineCap == kLCapSquare || pen.lineCap == kLCapRound) ? pen.lineCap : kLCapFlat;
    if (pen.dashStyle != kLDashSolid && pen.dashCap == 1) dash.cap = kLCapRound;
    const bool capped = dash.cap != kLCapFlat;
    dash.phase = pen.dashOffset;
    // Caps lengthen each dash by one width, so the capped table has shorter dashes and longer gaps
    // for the same look. At width 4, kLDashDash gives 12, 4 flat and 8, 8 capped, with the phase
    // moved back by 2 to make room for the first cap. A zero length leaves just the caps, a dot.
    auto set = [&](std::initializer_list<float> flat, std::initializer_list<float> withCaps) {
        const auto& lengths = capped ? withCaps : flat;
        dash.count = 0;
        for (float length : lengths) dash.lengths[dash.count++] = length * w;
        if (capped) dash.phase = pen.dashOffset - w / 2;
    };
    switch (pen.dashStyle) {
        case kLDashDash: set({3, 1}, {2, 2}); break;
        case kLDashDot: set({1, 1}, {0, 2}); break;
        case kLDashDashDot: set({3, 1, 1, 1}, {2, 2, 0, 2}); break;
        case kLDashDashDotDot: set({3, 1, 1, 1, 1, 1}, {2, 2, 0, 2, 0, 2}); break;
        case kLDashCustom: {
            // Without a custom table the count stays 0, which means a solid line.
            if (!pen.customDashes) break;
            std::uint64_t n = std::min<std::uint64_t>(pen.customDashCount, kLGradientStopLimit);
            for (std::uint64_t i = 0; i < n; ++i) {
                float length = pen.customDashes[i] * w;
                // Caps add half a width at each end of a dash: dashes shrink
                // and gaps grow by one width.
                if (capped) length = (i % 2 == 0) ? std::max(0.0f, length - w) : length + w;
                dash.lengths[i] = length;
            }
            dash.count = int(n);
            break;
        }
        default: break;
    }
    return dash;
}
