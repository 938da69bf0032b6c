/*
 * Paints buttons, lists, steppers, sliders, boxes and scroll bars in the dark theme. Mouse
 * handlers only set flags in small state objects and ask the view to repaint; the paint functions
 * later read those flags together with the control's look and the window's metrics. Layers go down
 * in a fixed order, mostly body, frame, image or text, and then the translucent veil that dims a
 * disabled control. Sizes taken from the character width are already in pixels and must not be
 * scaled again. Images come by number from one shared cache.
 */
#include "platform/cocoa/controls/LDarkPainters.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>

#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LWindow.h"

namespace {

struct Gradient {
    LRGBColor top;
    LRGBColor bottom;
};

constexpr Gradient kNormal{LDarkGrey(92), LDarkGrey(64)};
// The normal gradient turned upside down, which makes a pressed button look sunken.
constexpr Gradient kPressed{LDarkGrey(64), LDarkGrey(92)};
constexpr Gradient kHovered{LDarkGrey(100), LDarkGrey(75)};
// The blue set is used by PaintCool for a button with returnKey set.
constexpr Gradient kBlueNormal{LMakeRGBColor(87, 132, 223), LMakeRGBColor(47, 92, 183)};
constexpr Gradient kBluePressed{LMakeRGBColor(32, 79, 174), LMakeRGBColor(72, 119, 214)};
constexpr Gradient kBlueHovered{LMakeRGBColor(106, 158, 255), LMakeRGBColor(66, 118, 218)};

const LRGBColor kBlack = LDarkGrey(0);

LRGBColor LabelColor(bool enabled) { return enabled ? kLDarkText : kLDarkDisabledText; }

void DrawImage(QPainter& painter, const LGuiCocoaImage& image, const LRectangle& rect) {
    // A control whose image is empty is still painted, just without the image.
    if (image.IsEmpty()) return;
    LGraphicsPort port;
    port.painter = &painter;
    image.Draw(&port, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// A square of the side centred in the rectangle.
LRectangle CentredSquare(const LRectangle& rect, int side) {
    // A side larger than the rectangle gives a negative offset, so the square overhangs on both
    // sides. In a rectangle 30 by 20, side 10 starts at (10, 5).
    const int x = rect.left + (rect.right - rect.left - side) / 2;
    const int y = rect.top + (rect.bottom - rect.top - side) / 2;
    return {x, y, x + side, y + side};
}

LRectangle Moved(const LRectangle& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The two formats differ only in the horizontal placing: left here, centred in the next.
const LDrawTextFormat kLabelFormat{0, 1, 1, 0};
const LDrawTextFormat kCentredFormat{1, 1, 1, 0};

void PaintCheckBox(QPainter& painter, const LRectangle& rect, const LDarkButtonPainter& state,
                   const LDarkButtonLook& look, const LDarkMetrics& m) {
    const LRectangle box = LDarkCheckBoxFrame(rect, m.charWidth);
    // The gap above the box is added again below it for the label, so title and box share a centre
    // line. For an odd remainder the label ends one pixel short: height 21 with a box of 14 gives
    // a gap of 3 and a label 20 high.
    const int d = box.top - rect.top;
    const bool checked = look.state == 1;
    // The outline goes first, so the fill covers its inner half and leaves a thin rim.
    LStrokeRoundRect(&painter, box, kBlack, 0);
    LRGBColor fill = LDarkGrey(48);
    // A checked box ignores hovering, and a disabled one keeps level 48 whether checked or not.
    if (look.enabled) fill = checked ? LDarkGrey(32) : state.hovered ? LDarkGrey(64) : LDarkGrey(48);
    LFillRoundRect(&painter, box, LOpaque(fill), 0);
    const LRectangle mark = CentredSquare(box, LDarkRound(1.25 * m.charWidth));
    // The mark is the one of the state the box's window reports (the box's
    // own state when the window does not know it).
    const int reported = look.checkState >= 0 ? look.checkState : look.state == 0 ? 0 : checked ? 2 : 1;
    // The window's numbering is 0 clear, 1 mixed, 2 checked, whereas the box's own state 1 means
    // checked. An own state of 1 thus becomes 2, and -1 becomes 1. A reported 1 on a box that does
    // not allow the mixed state draws no mark.
    if (look.allowsMixedState && reported == 1) {
        DrawImage(painter, LDarkImage(308), mark);
    } else if (reported == 2) {
        DrawImage(painter, LDarkImage(307), mark);
    }
    if (!look.title.empty()) {
        const LRectangle label{box.right + LDarkRound(0.75 * m.charWidth), rect.top, rect.right, box.bottom + d};
        LDrawShadowedText(&painter, label, look.title.c_str(), LabelColor(look.enabled), kLDarkTextShadow,
                          kLabelFormat, look.font);
    }
    // Last, so that the veil dims the mark and the title along with the box.
    if (!look.enabled) LDrawDisabledVeil(&painter, rect);
}

void PaintRadio(QPainter& painter, const LRectangle& rect, const LDarkButtonPainter& state,
                const LDarkButtonLook& look, const LDarkMetrics& m) {
    const int c = LDarkRound(1.5 * m.charWidth);
    const int vi = (rect.bottom - rect.top - c) / 2;
    // The left inset comes from the character height, not from the rectangle. With character size
    // 8 by 16 and a height of 20, the diameter is 12, the top inset 4 and the left inset (20 - 12)
    // / 2 = 4, so the circle spans 4 to 16 both ways.
    const int hi = (LDarkRound(1.23 * m.charHeight) - c) / 2;
    const LRectangle circle{rect.left + hi, rect.top + vi, rect.left + hi + c, rect.top + vi + c};
    const bool selected = look.state == 1;
    LStrokeEllipse(&painter, circle, kBlack);
    LRGBColor fill = LDarkGrey(48);
    // Selection wins over hovering, and a disabled button keeps level 48 in both cases.
    if (look.enabled && selected) {
        fill = LDarkGrey(32);
    } else if (look.enabled && state.hovered) {
        fill = LDarkGrey(64);
    }
    LFillEllipse(&painter, circle, fill);
    if (selected) DrawImage(painter, LDarkImage(309), circle);
    if (!look.title.empty()) {
        // The gap to the title is a fixed 5 pixels here, while the check box takes its gap from
        // the character width.
        const LRectangle label{circle.right + 5, rect.top, rect.right, circle.bottom + vi};
        LDrawShadowedText(&painter, label, look.title.c_str(), LabelColor(look.enabled), kLDarkTextShadow,
                          kLabelFormat, look.font);
    }
    if (!look.enabled) LDrawDisabledVeil(&painter, rect);
}

void PaintDisclosure(QPainter& painter, const LRectangle& rect, const LDarkButtonPainter& state,
                     const LDarkButtonLook& look, double scale) {
    // The chevron's coordinates are points measured from the top left corner, not centred, so they
    // are multiplied by the scale. At scale 2 the tip of the open chevron, (6.5, 10.5), lands on
    // pixel (13, 21).
    const double s = std::max(scale, 1.0);
    if (state.hovered) LFillRoundRect(&painter, rect, LOpaque(kLDarkHoverFill), 0);
    QPainterPath chevron;
    const QPointF origin(rect.left, rect.top);
    // Open points down and closed points right.
    if (look.open) {
        chevron.moveTo(origin + QPointF(3 * s, 7 * s));
        chevron.lineTo(origin + QPointF(6.5 * s, 10.5 * s));
        chevron.lineTo(origin + QPointF(10 * s, 7 * s));
    } else {
        chevron.moveTo(origin + QPointF(6 * s, 5 * s));
        chevron.lineTo(origin + QPointF(9.5 * s, 8.5 * s));
        chevron.lineTo(origin + QPointF(6 * s, 12 * s));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(chevron, QPen(Qt::white, 1.5 * s));
    painter.restore();
}

Gradient ButtonGradient(const LDarkButtonPainter& state, const LDarkButtonLook& look) {
    // Pressed wins over hovered, and a disabled button ignores both flags. Push and help buttons
    // share this choice.
    if (state.pressed && look.enabled) return kPressed;
    if (state.hovered && look.enabled) return kHovered;
    return kNormal;
}

void PaintPush(QPainter& painter, const LRectangle& rect, const LDarkButtonPainter& state,
               const LDarkButtonLook& look) {
    const Gradient g = ButtonGradient(state, look);
    LFillRoundRectGradient(&painter, rect, g.top, g.bottom, 0);
    LStrokeRoundRect(&painter, rect, kLDarkFrameDark, 0);
    // An empty title needs no test here, since the text primitive returns on an empty string.
    LDrawShadowedText(&painter, rect, look.title.c_str(), LabelColor(look.enabled), kLDarkTextShadow, kCentredFormat,
                      look.font);
    if (!look.enabled) LDrawDisabledVeil(&painter, rect);
}

void PaintCool(QPainter& painter, const LRectangle& rect, const LDarkButtonPainter& state, const LDarkButtonLook& look,
               const LDarkMetrics& m) {
    // A check button looks pressed while it is down or switched on, and ignores the pressed flag.
    // This does not depend on being enabled, so a disabled button that is on keeps the pressed
    // gradient under its veil.
    const bool on = look.checkButton && (look.down || look.state == 1);
    Gradient g = kNormal;
    if (on || (!look.checkButton && state.pressed)) {
        g = look.returnKey ? kBluePressed : kPressed;
    } else if (look.enabled && state.hovered) {
        g = look.returnKey ? kBlueHovered : kHovered;
    } else if (look.returnKey) {
        g = kBlueNormal;
    }
    LFillRoundRectGradient(&painter, rect, g.top, g.bottom, 0);
    LStrokeRoundRect(&painter, rect, kLDarkFrameDark, 0);

    const double k = m.scale;
    const double points = look.fontPointSize > 0 ? look.fontPointSize : kLSystemFontSize;
    // The title's font size in pixels, used as the height reserved for it beside the image: 12
    // points at scale 2 reserve 24.
    const int f = LDarkRound(k * points);
    const bool hasTitle = !look.title.empty();
    LRectangle titleRect = rect;
    if (look.image && !look.image->IsEmpty()) {
        // The representation with the most pixels.
        int wide = 0, high = 0;
        for (const QImage& representation : LImageAllRepresentations(*look.image->image)) {
            if (representation.width() * representation.height() > wide * high) {
                wide = representation.width();
                high = representation.height();
            }
        }
        // If no representation had any pixels, the size is still 0 by 0; nothing is then placed
        // and the title keeps the whole button.
        const LDarkImagePlace place =
            LDarkCoolButtonImagePlace(rect, k, f, hasTitle, look.imagePosition, wide, high);
        if (place.draw) {
            LGraphicsPort port;
            port.painter = &painter;
            look.image->DrawInContext(&port, {place.x, place.y, place.width, place.height}, {}, 1.0f);
            // The title takes the part beside, below or over the image.
            const int gap = static_cast<int>(2 * k);
            switch (look.imagePosition) {
                // The edge is truncated before the gap is added: an image at x 6 and 16 wide with
                // k 2 puts the title's left edge at 22 + 4 = 26.
                case 2: titleRect.left = static_cast<int>(place.x + place.width) + gap; break;
                case 3: titleRect.right = static_cast<int>(place.x) - gap; break;
                case 5: titleRect.top = static_cast<int>(place.y + place.height); break;
                case 4: titleRect.bottom = static_cast<int>(place.y); break;
                default: break;
            }
        }
    }
    if (hasTitle) {
        LDrawTextFormat format = kLabelFormat;
        // The two numberings swap right and centre: alignment 1 becomes horizontal 2 (right), 2
        // becomes 1 (centre), and any other value is left.
        format.horizontal = look.alignment == 1 ? 2 : look.alignment == 2 ? 1 : 0;
        LDrawShadowedText(&painter, titleRect, look.title.c_str(), LabelColor(look.enabled), kLDarkTextShadow, format,
                          look.font);
    }
    if (!look.enabled) LDrawDisabledVeil(&painter, rect);
}

void PaintHelp(QPainter& painter, const LRectangle& rect, const LDarkButtonPainter& state,
               const LDarkButtonLook& look, const LDarkMetrics& m) {
    const int e = LDarkRound(2.5 * m.charWidth);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A rectangle narrower than the circle keeps the circle at its left edge instead of moving it
    // outside. With character width 8 the circle is 20 wide: a width of 30 gives an inset of 5, a
    // width of 12 gives 0. The height works alike.
    const int x = rect.left + (w > e ? (w - e) / 2 : 0);
    const int y = rect.top + (h > e ? (h - e) / 2 : 0);
    const LRectangle circle{x, y, x + e, y + e};
    LStrokeEllipse(&painter, circle, kLDarkFrameDark);
    painter.save();
    QPainterPath clip;
    clip.addEllipse(QRectF(circle.left, circle.top, e, e));
    // The gradient fills a square, and this clip makes it round. It is restored before the image
    // and the veil, which use the circle's full square.
    painter.setClipPath(clip, Qt::IntersectClip);
    const Gradient g = ButtonGradient(state, look);
    LFillLinearGradient(&painter, circle, g.top, g.bottom, true);
    painter.restore();
    DrawImage(painter, LDarkImage(313), circle);
    if (!look.enabled) LDrawDisabledVeil(&painter, circle);
}

}  // namespace

// --- Metrics and images ------------------------------------------------------------------

std::optional<LDarkMetrics> LDarkMetricsForView(const QWidget* view) {
    LNativeView* native = LNativeViewOf(const_cast<QWidget*>(view));
    LWindow* window = LViewFindParentWindow(native);
    // The character sizes belong to the parent window, so a view outside such a window has no
    // metrics, and most button kinds are then not painted.
    if (!window) return std::nullopt;
    return LDarkMetrics{window->charWidthPixels, window->charHeightPixels, LViewGetBackingScale(native)};
}

const LGuiCocoaImage& LDarkImage(int number) {
    // Never deleted, so returned references stay valid until the process ends, and a map does not
    // move its entries when others are added. There is no lock, so calls must stay on one thread.
    static auto* images = new std::map<int, LGuiCocoaImage>;
    auto it = images->find(number);
    if (it == images->end()) {
        // The entry is stored before loading and stays whatever the load does. An image that
        // stayed empty is found again next time and is not retried, so users test IsEmpty.
        it = images->emplace(number, LGuiCocoaImage()).first;
        it->second.LoadResource(std::to_string(number).c_str());
    }
    return it->second;
}

// --- Buttons ------------------------------------------------------------------------------

void LDarkButtonPainter::Set(bool* flag, bool value) {
    // An unchanged flag causes no repaint, which matters when mouse events repeat.
    if (*flag == value) return;
    *flag = value;
    if (view) view->update();
}

void LDarkButtonPainter::MouseDown() {
    // The other kinds have no pressed look in their painters or, like the help button, never get
    // the flag from here.
    if (kind == LDarkButtonKind::kPush || kind == LDarkButtonKind::kCool) Set(&pressed, true);
}

void LDarkButtonPainter::MouseUp(bool checkButton) {
    // A check button clears the flag whatever its kind, so a flag set by other means does not
    // stick.
    if (kind == LDarkButtonKind::kPush || kind == LDarkButtonKind::kCool || checkButton) Set(&pressed, false);
}

LRectangle LDarkCheckBoxFrame(const LRectangle& bounds, double charWidth) {
    const int s = LDarkRound(1.75 * charWidth);
    // The same inset is used from the left and from the top, so the box sits in a square at the
    // left end. Character width 8 and height 20 give a side of 14, an inset of 3 and the box {3,
    // 3, 17, 17} for bounds starting at zero.
    const int d = (bounds.bottom - bounds.top - s) / 2;
    return {bounds.left + d, bounds.top + d, bounds.left + d + s, bounds.top + d + s};
}

void LDarkPaintButton(QPainter& painter, const LRectangle& bounds, const LDarkButtonPainter& state,
                      const LDarkButtonLook& look, const std::optional<LDarkMetrics>& metrics) {
    // Kinds that take their sizes from the character width are skipped without metrics. A push
    // button needs none, and the disclosure chevron falls back to scale 1.
    switch (state.kind) {
        case LDarkButtonKind::kCheckBox:
            if (metrics) PaintCheckBox(painter, bounds, state, look, *metrics);
            break;
        case LDarkButtonKind::kRadio:
            if (metrics) PaintRadio(painter, bounds, state, look, *metrics);
            break;
        case LDarkButtonKind::kDisclosure:
            PaintDisclosure(painter, bounds, state, look, metrics ? metrics->scale : 1.0);
            break;
        case LDarkButtonKind::kPush:
            PaintPush(painter, bounds, state, look);
            break;
        case LDarkButtonKind::kCool:
            if (metrics) PaintCool(painter, bounds, state, look, *metrics);
            break;
        case LDarkButtonKind::kHelp:
            if (metrics) PaintHelp(painter, bounds, state, look, *metrics);
            break;
        case LDarkButtonKind::kNotDrawn:
            break;
    }
}

LDarkImagePlace LDarkCoolButtonImagePlace(const LRectangle& bounds, double k, int f, bool hasTitle,
                                          int imagePosition, int pixelsWide, int pixelsHigh) {
    LDarkImagePlace place;
    // The height is a divisor below, so an image without pixels gets the default place.
    if (pixelsWide <= 0 || pixelsHigh <= 0) return place;
    const double w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    // With the title under the image (position 5), only the height left above the title counts for
    // the margin.
    const double a = (hasTitle && imagePosition == 5) ? h - f : h;
    int m = static_cast<int>(2 * k);
    const int full = static_cast<int>(22 * k);
    const double room = std::min(w, a);
    // Large buttons get a wider margin: a quarter of the room beyond 22 points, plus one point. At
    // k 1, bounds 40 by 30 without a title give 2 + 2 + 1 = 5.
    if (full <= room) m += static_cast<int>((room - full) / 4) + static_cast<int>(k);
    double ih = h - 2 * m;
    // Continuing for position 5 with bounds 100 by 60, f 13 and a square image: the margin is 2 +
    // 6 + 1 = 9 and the height 60 - 18 - (4 + 13) = 25. The image lands at (37.5, 9), and the
    // title starts at 34.
    if (hasTitle && (imagePosition == 5 || imagePosition == 4)) ih -= m / 2 + f;
    double iw = pixelsWide * ih / pixelsHigh;
    // The height is fitted first; an image then too wide is fitted by width, keeping its
    // proportions. In bounds 40 by 30 with margin 5, a 64 by 16 image would be 80 wide, so it
    // becomes 30 by 7.5.
    if (iw + 2 * m > w) {
        iw = w - 2 * m;
        ih = pixelsHigh * iw / pixelsWide;
    }
    double x = bounds.left + (w - iw) / 2, y = bounds.top + (h - ih) / 2;
    switch (imagePosition) {
        case 2: x = bounds.left + m; break;
        case 3: x = bounds.left + bounds.right - iw; break;
        case 5: y = bounds.top + (h - f - m / 2 - ih) / 2; break;
        case 4: x = bounds.left, y = bounds.top; break;
        default: break;
    }
    place.draw = true;
    place.x = x, place.y = y, place.width = iw, place.height = ih;
    return place;
}

// --- Pull-down lists and combo boxes ---------------------------------------------------------

void LDarkListPainter::Set(bool* flag, bool value) {
    // Repaints only on a real change, as for buttons.
    if (*flag == value) return;
    *flag = value;
    if (view) view->update();
}

namespace {

void PaintListBody(QPainter& painter, const LRectangle& bounds, bool hovered, const char* text, bool enabled,
                   const LDarkMetrics& m) {
    const LRGBColor fill = !enabled ? LDarkGrey(75) : hovered ? LDarkGrey(64) : LDarkGrey(48);
    LFillRoundRect(&painter, bounds, LOpaque(fill), 0);
    LStrokeRoundRect(&painter, bounds, kLDarkFrameDark, 0);
    if (text && *text) {
        LGuiFont font;
        font.Create(nullptr, false, false, 0, float(kLSystemFontSize * m.scale));
        // The text area runs on to the right edge, beneath the arrow box. Callers paint that box
        // afterwards, so it covers the end of a long text.
        const LRectangle area{bounds.left + LDarkRound(m.charWidth), bounds.top, bounds.right, bounds.bottom};
        LDrawShadowedText(&painter, area, text, LabelColor(enabled), kLDarkTextShadow, kLabelFormat, font);
    }
}

void PaintArrowBox(QPainter& painter, const LRectangle& box, const Gradient& g) {
    LFillLinearGradient(&painter, box, g.top, g.bottom, true);
    LStrokeRoundRect(&painter, box, kLDarkFrameDark, 0);
}

}  // namespace

void LDarkPaintPullDown(QPainter& painter, const LRectangle& bounds, const LDarkListPainter& state,
                        const char* selectedTitle, bool enabled, const LDarkMetrics& metrics) {
    PaintListBody(painter, bounds, state.hovered, selectedTitle, enabled, metrics);
    const LRectangle box{bounds.right - LDarkRound(2.5 * metrics.charWidth), bounds.top, bounds.right, bounds.bottom};
    // Pressed wins over hovered here; in the combo box it is the other way round.
    PaintArrowBox(painter, box, state.pressed ? kPressed : state.hovered ? kHovered : kNormal);
    DrawImage(painter, LDarkImage(311), CentredSquare(box, LDarkRound(metrics.charWidth)));
    if (!enabled) LDrawDisabledVeil(&painter, bounds);
}

void LDarkPaintComboBox(QPainter& painter, const LRectangle& bounds, const LDarkListPainter& state, const char* text,
                        bool enabled, bool editing, const LDarkMetrics& metrics) {
    PaintListBody(painter, bounds, state.hovered, text, enabled, metrics);
    // 20 points in pixels. LDarkComboBoxPressesArrow tests the same 20 points, so the two must
    // change together.
    const int width = static_cast<int>(8 * 2.5 * metrics.scale);
    const LRectangle box{bounds.right - width, bounds.top, bounds.right, bounds.bottom};
    PaintArrowBox(painter, box, state.hovered ? kHovered : state.pressed ? kPressed : kNormal);
    DrawImage(painter, LDarkImage(312), CentredSquare(box, LDarkRound(metrics.charWidth)));
    if (!enabled) LDrawDisabledVeil(&painter, bounds);
    // Drawn after everything else so that nothing covers the ring. The pen is 5 points wide and
    // centred on the bounds, so half of it falls outside them.
    if (editing) {
        QColor ring = LToQColor(LOpaque(LSystemColors::KeyboardFocusIndicator()));
        ring.setAlphaF(0.6);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(ring, 5.0 * metrics.scale));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top));
        painter.restore();
    }
}

// Works in points, not pixels: in a box 100 wide, x 80 hits the arrow and 79.5 does not.
bool LDarkComboBoxPressesArrow(double x, double width) { return x >= width - 20.0; }

// --- Stepper ------------------------------------------------------------------------------------

void LDarkStepperPainter::FrameChanged(const QRectF& bounds) {
    // The mouse methods test against these halves, so this has to run whenever the frame changes,
    // and in the same units as their points. Before the first call the halves are empty and
    // contain no point.
    firstHalf = QRectF(bounds.x(), bounds.y(), bounds.width(), bounds.height() / 2);
    secondHalf = QRectF(bounds.x(), bounds.y() + bounds.height() / 2, bounds.width(), bounds.height() / 2);
}

void LDarkStepperPainter::MouseOver(const QPointF& point) {
    pressedFirst = pressedSecond = false;
    hoveredFirst = firstHalf.contains(point);
    // A QRectF contains its own edges, so a point on the shared line lies in both halves; the
    // first one wins and just one is lit. Moving the mouse also drops a press.
    hoveredSecond = !hoveredFirst && secondHalf.contains(point);
    if (view) view->update();
}

void LDarkStepperPainter::MouseDown(const QPointF& point) {
    // Painting lets hovering win over pressing, so the press would not show unless the hover flags
    // were cleared.
    hoveredFirst = hoveredSecond = false;
    pressedFirst = firstHalf.contains(point);
    pressedSecond = !pressedFirst && secondHalf.contains(point);
    if (view) view->update();
}

void LDarkStepperPainter::MouseExited() {
    pressedFirst = pressedSecond = hoveredFirst = hoveredSecond = false;
    if (view) view->update();
}

LRectangle LDarkStepperBody(const LRectangle& bounds, double charWidth) {
    const int width = LDarkRound(1.375 * charWidth);
    const int height = LDarkRound(2.625 * charWidth);
    // Leaves at least one pixel on the left even when the bounds are too narrow. Character width 8
    // gives a body of 11 by 21, which in bounds 20 by 30 becomes {4, 4, 15, 25}.
    const int x = bounds.left + std::max(1, (bounds.right - bounds.left - width) / 2);
    const int y = bounds.top + (bounds.bottom - bounds.top - height) / 2;
    return {x, y, x + width, y + height};
}

void LDarkPaintStepper(QPainter& painter, const LRectangle& bounds, const LDarkStepperPainter& state, bool enabled,
                       const LDarkMetrics& metrics) {
    const LRectangle body = LDarkStepperBody(bounds, metrics.charWidth);
    const double r = LDarkRound(0.25 * metrics.charWidth);
    LFillRoundRect(&painter, body, LOpaque(LDarkGrey(64)), r);
    // The lighter outline lies one pixel right and down and is drawn before the black one, so it
    // shows only as an edge at the lower right.
    LStrokeRoundRect(&painter, Moved(body, 1, 1), kLDarkBackground, r);
    LStrokeRoundRect(&painter, body, kBlack, r);
    // Both halves use this one value, so an odd height leaves no gap: a body from 4 to 25 splits
    // at 14 into 10 and 11.
    const int middle = body.top + (body.bottom - body.top) / 2;
    const LRectangle top{body.left, body.top, body.right, middle};
    const LRectangle bottom{body.left, middle, body.right, body.bottom};
    // A disabled stepper keeps the flat fill, so leftover hover or press flags do not show.
    if (enabled) {
        auto gradient = [](bool hovered, bool pressed) {
            if (hovered) return Gradient{LDarkGrey(125), LDarkGrey(75)};
            return pressed ? kPressed : kNormal;
        };
        painter.save();
        // The gradients fill square corners, which would stick out of the rounded body without
        // this clip.
        painter.setClipPath(LAddRoundRectPath(body, r), Qt::IntersectClip);
        Gradient g = gradient(state.hoveredFirst, state.pressedFirst);
        LFillLinearGradient(&painter, top, g.top, g.bottom, true);
        g = gradient(state.hoveredSecond, state.pressedSecond);
        LFillLinearGradient(&painter, bottom, g.top, g.bottom, true);
        painter.restore();
    }
    const int side = LDarkRound(0.75 * metrics.charWidth);
    DrawImage(painter, LDarkImage(305), CentredSquare(top, side));
    DrawImage(painter, LDarkImage(304), CentredSquare(bottom, side));
    if (!enabled) LDrawDisabledVeil(&painter, body);
}

// --- Slider ---------------------------------------------------------------------------------------

QRectF LDarkSliderKnobRect(const QRectF& standard) { return standard.translated(0, 5.0); }

void LHueToRGB(double hue, double saturation, double lightness, std::uint8_t rgb[3]) {
    // Only the fraction of the hue counts, so 1.25 and -0.75 both mean 0.25. Each pair of sixths
    // fades between two channels while the third stays 0. Hue 0.25 with saturation 1 and lightness
    // 0.5 gives h6 1.5, channels 0.5, 1 and 0, and the bytes 128, 255, 0.
    const double h6 = (hue - std::floor(hue)) * 6.0;
    double c[3];
    if (h6 < 2) {
        c[0] = std::min(1.0, 2 - h6), c[1] = std::min(1.0, h6), c[2] = 0;
    } else if (h6 < 4) {
        c[0] = 0, c[1] = std::min(1.0, 4 - h6), c[2] = std::min(1.0, h6 - 2);
    } else {
        c[0] = std::min(1.0, h6 - 4), c[1] = 0, c[2] = std::min(1.0, 6 - h6);
    }
    for (int i = 0; i < 3; ++i) {
        // Saturation 0 makes the base 1 for each channel, and both branches below then return the
        // lightness itself, a grey. Saturation and lightness must lie in 0 to 1, or the result may
        // not fit a byte.
        const double base = 2 * saturation * c[i] + 1 - saturation;
        const double v = lightness < 0.5 ? base * lightness : (1 - lightness) * base + 2 * lightness - 1;
        rgb[i] = static_cast<std::uint8_t>(v * 255 + 0.5);
    }
}

void LDarkPaintSliderBar(QPainter& painter, const QRectF& rect, bool hueFilling,
                         const std::optional<LRGBColor>& start, const std::optional<LRGBColor>& end, bool enabled) {
    // Inset by 8 at each end and 6 high in the middle: a rectangle 100 by 20 gives a bar 84 wide
    // at (8, 7).
    const QRectF bar(rect.x() + 8, rect.y() + (rect.height() - 6) / 2, rect.width() - 16, 6);
    QPainterPath path;
    path.addRoundedRect(bar, 3.0, 3.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Stroked before the clip is set, which would otherwise cut off the outer half of the outline.
    painter.strokePath(path, QPen(LToQColor(LOpaque(kLDarkFrameDark)), 1.0));
    painter.setClipPath(path, Qt::IntersectClip);
    if (hueFilling) {
        const int columns = static_cast<int>(bar.width());
        for (int i = 0; i < columns; ++i) {
            std::uint8_t rgb[3];
            // One column per unit. The hue starts at 0, red, and stays below 1, so the last column
            // does not wrap round to red.
            LHueToRGB(double(i) / bar.width(), 1.0, 0.5, rgb);
            painter.fillRect(QRectF(bar.x() + i, bar.y(), 1, bar.height()), QColor(rgb[0], rgb[1], rgb[2]));
        }
    } else if (start && end) {
        // Needs both colours; with just one of them the bar gets the plain grey.
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0, LToQColor(LOpaque(*start)));
        gradient.setColorAt(1, LToQColor(LOpaque(*end)));
        painter.fillRect(bar, gradient);
    } else {
        painter.fillRect(bar, LToQColor(LOpaque(LDarkGrey(64))));
    }
    if (!enabled) {
        const QColor veil(75, 75, 75, static_cast<int>(0.588 * 255 + 0.5));
        // The veil must also reach the outline's outer half, which the clip excludes. The restore
        // below brings back the caller's clip. The alpha works out at 150, equal to that of
        // kLDarkVeil.
        painter.setClipping(false);
        painter.strokePath(path, QPen(veil, 1.0));
        painter.fillPath(path, veil);
    }
    painter.restore();
}

QRectF LDarkPaintSliderKnob(QPainter& painter, const QRectF& knob, bool enabled) {
    const LGuiCocoaImage& image = LDarkImage(310);
    if (image.IsEmpty()) return knob;
    // The image keeps its size of 11 by 13 whatever the knob's size: in a 20 by 20 knob it is
    // inset by 4.5 and 3.5. The rectangle actually covered is returned, or the knob itself when
    // there is no image.
    const QRectF drawn(knob.x() + (knob.width() - 11) / 2, knob.y() + (knob.height() - 13) / 2, 11, 13);
    LGraphicsPort port;
    port.painter = &painter;
    // A disabled knob is made translucent instead of being veiled.
    image.DrawInContext(&port, {drawn.x(), drawn.y(), drawn.width(), drawn.height()}, {}, enabled ? 1.0f : 0.588f);
    return drawn;
}

// --- Boxes, separators and scroll bars --------------------------------------------------------

void LDarkPaintGroupBox(QPainter& painter, const LRectangle& bounds, const char* title, const LGuiFont& font,
                        bool enabled, const LDarkMetrics& metrics) {
    double measured = 0;
    if (font.font) measured = QFontMetricsF(font.font->font).height();
    // The strip above the frame that holds the title. A font height of 15.2 gives 17; without a
    // font it is 1.
    const int h = static_cast<int>(std::ceil(measured + 1));
    const double r = LDarkRound(0.5 * metrics.charWidth);
    const LRectangle frame{bounds.left, bounds.top + h, bounds.right, bounds.bottom};
    LStrokeRoundRect(&painter, frame, kLDarkFrameLight, r);
    // The second outline lies one pixel inside the first, giving a light and a dark line side by
    // side.
    LStrokeRoundRect(&painter, LRectangle{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1},
                     kLDarkFrameDark, r);
    if (title && *title) {
        const LRectangle area{bounds.left + LDarkRound(metrics.charWidth), bounds.top, bounds.right, bounds.top + h};
        // The default alignment is left on a single line, so a long title does not wrap down into
        // the frame.
        LDrawShadowedText(&painter, area, title, kLDarkTitleText, kLDarkTextShadow, LTextAlignment{}, font);
    }
    if (!enabled) LDrawDisabledVeil(&painter, bounds);
}

void LDarkPaintSeparator(QPainter& painter, const LRectangle& bounds, bool enabled) {
    LDrawLine(&painter, bounds.left, bounds.top, bounds.right, bounds.top, kLDarkFrameDark);
    // The lines lie two units apart whatever the height of the bounds, so the bounds should be at
    // least that high.
    LDrawLine(&painter, bounds.left, bounds.top + 2, bounds.right, bounds.top + 2, kLDarkFrameLight);
    if (!enabled) LDrawDisabledVeil(&painter, bounds);
}

void LDarkPaintScrollBar(QPainter& painter, const LRectangle& bounds, const LRectangle& knob, bool enabled,
                         const LDarkMetrics& metrics) {
    LFillRoundRect(&painter, bounds, LOpaque(LDarkGrey(64)), 0);
    LStrokeRoundRect(&painter, bounds, kLDarkFrameDark, 0);
    // A disabled bar shows the veiled track without a knob, and the knob rectangle is then
    // ignored. Otherwise it must be in the same pixel coordinates as the bounds.
    if (enabled) {
        const double r = LDarkRound(0.25 * metrics.charWidth);
        LFillRoundRect(&painter, knob, LOpaque(kLDarkFrameLight), r);
        LStrokeRoundRect(&painter, knob, kLDarkField, r);
    } else {
        LDrawDisabledVeil(&painter, bounds);
    }
}
