#pragma once
// The dark drawing of the controls that draw themselves completely in the
// dark theme: buttons of every kind, pull-down lists, combo boxes, steppers
// and the slider's bar and knob (platform code only).
//
// A control that turns dark keeps a painter record: the hover and pressed
// state its mouse events set (each change repaints the control). Its paint
// event hands the record, what the control shows (its look) and the owning
// window's metrics to the painter, which draws in pixels (the painter scaled
// to device pixels, the bounds in pixels). Sizes follow the window's average
// character width and height; a painter without the window's metrics draws
// nothing where its sizes come from them. Images are the numbered pictures
// of the resources, loaded once; a missing picture leaves its part undrawn.

#include <QPainter>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "graphics/LGraphicsTypes.h"
#include "graphics/LGuiFont.h"
#include "graphics/LGuiImage.h"

class LWindow;

// The owning window's font metrics in pixels and its backing scale.
struct LDarkMetrics {
    double charWidth = 0;
    double charHeight = 0;
    double scale = 1;
};
// The metrics of the window that owns the view, or none.
std::optional<LDarkMetrics> LDarkMetricsForView(const QWidget* view);

// The numbered picture (307 check mark, 308 mixed mark, 309 radio dot, 310
// slider knob, 311 and 312 list arrows, 313 help mark, 304 and 305 stepper
// arrows), loaded on first need and kept.
const LGuiCocoaImage& LDarkImage(int number);

// --- Buttons --------------------------------------------------------------------

enum class LDarkButtonKind {
    kCheckBox,
    kRadio,
    kDisclosure,
    kPush,        // plain push button
    kCool,        // cool button and check button
    kHelp,
    kNotDrawn,    // another button type: not drawn dark
};

struct LDarkButtonPainter {
    QPointer<QWidget> view;
    LDarkButtonKind kind = LDarkButtonKind::kPush;
    bool hovered = false;
    bool pressed = false;

    // The mouse events of the dark theme; every change repaints the view.
    void MouseEntered() { Set(&hovered, true); }
    void MouseExited() { Set(&hovered, false); }
    // Push and cool buttons show the press.
    void MouseDown();
    // Push, cool and check buttons end it.
    void MouseUp(bool checkButton);

private:
    void Set(bool* flag, bool value);
};

// What a button shows.
struct LDarkButtonLook {
    std::string title;          // UTF-8
    LGuiFont font;              // the button's font at the pixel size
    bool enabled = true;
    int state = 0;              // 0 off, 1 on, anything else mixed
    bool allowsMixedState = false;
    int checkState = -1;        // a check box: its window's answer (LButtonGetCheckState): 0 off,
                                // 1 mixed, 2 on; -1 when the window does not know it (its own state holds)
    bool checkButton = false;   // a cool button that stays on (the check kind)
    bool down = false;          // a check button held down
    bool returnKey = false;     // Return is its key equivalent: drawn blue
    bool open = false;          // a disclosure triangle that is open
    int imagePosition = 0;      // 1 only, 2 left, 3 right, 4 below, 5 above, 6 overlaps
    int alignment = 0;          // 1 right, 2 centre, others left
    double fontPointSize = 0;   // the title font's size in points (0: the system size)
    const LGuiCocoaImage* image = nullptr;
};

void LDarkPaintButton(QPainter& painter, const LRectangle& bounds, const LDarkButtonPainter& state,
                      const LDarkButtonLook& look, const std::optional<LDarkMetrics>& metrics);

// The check box's square: side round(1.75 x char width), centred vertically.
LRectangle LDarkCheckBoxFrame(const LRectangle& bounds, double charWidth);

// Where a cool button draws its image, or nothing (no image, a picture of
// no size). w x h is the button in pixels, k the backing scale, f the title
// font's pixel size, (pixelsWide, pixelsHigh) the largest representation.
struct LDarkImagePlace {
    bool draw = false;
    double x = 0, y = 0, width = 0, height = 0;
};
LDarkImagePlace LDarkCoolButtonImagePlace(const LRectangle& bounds, double k, int f, bool hasTitle,
                                          int imagePosition, int pixelsWide, int pixelsHigh);

// --- Pull-down lists and combo boxes ----------------------------------------------

struct LDarkListPainter {
    QPointer<QWidget> view;
    bool pressed = false;
    bool hovered = false;

    void SetHovered(bool value) { Set(&hovered, value); }
    void SetPressed(bool value) { Set(&pressed, value); }

private:
    void Set(bool* flag, bool value);
};

// A pull-down list: body, selected title, arrow box.
void LDarkPaintPullDown(QPainter& painter, const LRectangle& bounds, const LDarkListPainter& state,
                        const char* selectedTitle, bool enabled, const LDarkMetrics& metrics);
// A combo box: the field with its text, the arrow box 20 points wide, the
// focus ring while its editor has the focus.
void LDarkPaintComboBox(QPainter& painter, const LRectangle& bounds, const LDarkListPainter& state, const char* text,
                        bool enabled, bool editing, const LDarkMetrics& metrics);
// Whether a press at x points from the left of a combo box of the width
// falls on its arrow box (the last 20 points).
bool LDarkComboBoxPressesArrow(double x, double width);

// --- Stepper ----------------------------------------------------------------------------

struct LDarkStepperPainter {
    QPointer<QWidget> view;
    bool pressedFirst = false, pressedSecond = false;
    bool hoveredFirst = false, hoveredSecond = false;
    QRectF firstHalf, secondHalf;  // empty until the first frame change

    // The view's bounds changed: the upper and the lower half.
    void FrameChanged(const QRectF& bounds);
    // Entered, moved and released: hovered for the half under the point.
    void MouseOver(const QPointF& point);
    void MouseDown(const QPointF& point);
    void MouseExited();
};
// The body: round(1.375 x char width) wide, round(2.625 x char width) high,
// centred (at least one pixel in from the sides).
LRectangle LDarkStepperBody(const LRectangle& bounds, double charWidth);
void LDarkPaintStepper(QPainter& painter, const LRectangle& bounds, const LDarkStepperPainter& state, bool enabled,
                       const LDarkMetrics& metrics);

// --- Slider ------------------------------------------------------------------------------

// The knob of the dark slider: the standard rectangle 5 points lower.
QRectF LDarkSliderKnobRect(const QRectF& standard);
// The bar (points): hue filling, else the gradient from start to end when
// both are given, else grey 64; veiled when disabled.
void LDarkPaintSliderBar(QPainter& painter, const QRectF& rect, bool hueFilling,
                         const std::optional<LRGBColor>& start, const std::optional<LRGBColor>& end, bool enabled);
// The knob picture inset to 11 x 13 points; answers the rectangle drawn (the
// given one when the picture is missing).
QRectF LDarkPaintSliderKnob(QPainter& painter, const QRectF& knob, bool enabled);

// A hue (0-1, wrapping) at a saturation and lightness as 8-bit RGB.
void LHueToRGB(double hue, double saturation, double lightness, std::uint8_t rgb[3]);

// --- Boxes, separators and scroll bars ------------------------------------------------------

// A group box: the frame below the title (grey 100, then grey 32 one pixel
// in, rounded by half a character width), the title in grey 205 one
// character width in from the left; veiled when disabled.
void LDarkPaintGroupBox(QPainter& painter, const LRectangle& bounds, const char* title, const LGuiFont& font,
                        bool enabled, const LDarkMetrics& metrics);
// A separator: a grey 32 line along the top, a grey 100 line two pixels
// lower; veiled when disabled.
void LDarkPaintSeparator(QPainter& painter, const LRectangle& bounds, bool enabled);
// A scroll bar: grey 64 with a grey 32 border; an enabled bar shows its knob
// (pixels) rounded by a quarter character width.
void LDarkPaintScrollBar(QPainter& painter, const LRectangle& bounds, const LRectangle& knob, bool enabled,
                         const LDarkMetrics& metrics);
