#pragma once
// The plain functions through which portable windows read and set control
// fonts, measure text, pop up context menus, make static texts, text inputs
// and command links, read a control's text and show the two standard message
// boxes. Every function finds the control anew by its id in the window's
// view, tests its class, and does nothing (answering 0, null or an empty
// text) when it is missing or of another class. Measures are framework pixels
// (points times the window's backing scale); creation rectangles are points.
// Main thread.

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGuiFont.h"
#include "ui/framework/LNativeTypes.h"

class LWindow;
class QMenu;

// How a static text shortens a line that does not fit and aligns its text.
struct LTextStaticFormat {
    std::int32_t ellipsis = 0;   // 0 none, 1 cut in the middle, 2 cut at the end
    std::int32_t alignment = 0;  // 0 left, 1 centre, 2 right
};

// What kind of single-line input to make (16 bytes).
struct LTextInputFormat {
    std::uint8_t reserved0 = 0;
    std::uint8_t password = 0;    // typed text is not shown
    std::uint8_t reserved2[2] = {};
    std::uint8_t numbersOnly = 0;
    std::uint8_t readOnly = 0;
    std::uint8_t reserved6[6] = {};
    std::int32_t alignment = 0;   // 0 left, 1 centre, 2 right
};

// The view's font (the label font of the system size when it has none) as a
// font whose size gives the view's line height in pixels of its window:
// size = trunc(trunc(ratio x points + 0.5) x scale) / ratio, ratio being the
// font line ratio (LGetFontScale). Underline and strike-out come along.
void LViewGetFontSpec(LNativeView* view, LGuiFont* font);
// Sets the font (its size in pixels, divided by the backing scale) on the
// view, or on the view a scroll view scrolls; underline and strike-out as the
// font asks. The first argument is not used.
void LViewSetFont(void* unused, LNativeView* view, const LGuiFont& font);

// The width of the text in the control's font (the label font of the system
// size for id 0 or less, or a control without a font of its own), rounded up;
// 0 when the control is missing.
std::int32_t LControlGetTextWidth(LWindow* window, std::int32_t id, const char* text);
// The height of the text wrapped at the width (pixels) in the font: with n
// lines of point size p, n p + (n + 1) floor(p / 3) points, rounded up in
// pixels; 0 for no text.
std::int32_t LWindowGetTextHeight(LWindow* window, const LGuiFont& font, const char* text, std::int32_t width);
// The same in the label font of the system size.
std::int32_t LWindowMeasureLabelText(LWindow* window, const char* text, std::int32_t width);

// Context menus. The point is in the view's coordinates (the window's view
// when none) or, with the flag, in global coordinates (points); the menu is
// kept on the window's screen with a margin of 10 points. While it runs the
// window is the pop-up menu window that chosen items send their command to.
void LMenuPopUp(QMenu* menu, LWindow* window, LNativeView* view, bool screenCoordinates, std::int32_t x,
                std::int32_t y);
// At the mouse, moved left by the menu's width when right-aligned.
void LMenuPopUpAtMouse(LWindow* window, QMenu* menu, bool rightAlign);
// Where a menu of the size opens for a point: inside the screen rectangle
// (top-left origin, y downwards) less a margin of 10 on every side, its top
// edge kept on screen last.
void LMenuPopUpClampPoint(double screenX, double screenY, double screenWidth, double screenHeight, double menuWidth,
                          double menuHeight, double* x, double* y);

// Static texts and inputs.
LNativeView* LTextStaticCreate(LWindow* window, std::int32_t id, const char* text, const LTextStaticFormat& format,
                               std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
LNativeView* LTextStaticCreateForLayout(LWindow* window, std::int32_t id, const char* text,
                                        const LTextStaticFormat& format);
// A static text of the window in another view of it (a tab's page), at a
// rectangle in points of that view.
LNativeView* LTextStaticCreateInView(LWindow* window, LNativeView* parent, std::int32_t id, const char* text,
                                     std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// A colour with alpha 0 draws no background.
void LTextStaticSetBackgroundColor(LWindow* window, std::int32_t id, const LGuiColorAlpha& color);
LNativeView* LTextInputCreate(LWindow* window, std::int32_t id, const LTextInputFormat& format, std::int32_t x,
                              std::int32_t y, std::int32_t width);

// Texts of controls. Buffers hold 4,096 bytes unless a size is given; texts are
// cut on a character boundary.
// A static text's, a hyperlink's or a button's title.
void LControlGetCaption(LWindow* window, std::int32_t id, char* buffer);
void LControlGetCaptionLong(LWindow* window, std::int32_t id, LStringLongTemplate<char>* text);
// An edit view's or a text field's text (inputs, static texts, hyperlinks,
// combo boxes); null when the id names neither.
char* LControlGetTextBuffer(LWindow* window, std::int32_t id, char* buffer, std::size_t size);
void LControlGetTextLong(LWindow* window, std::int32_t id, LStringLongTemplate<char>* text);
char* LControlGetText(LWindow* window, std::int32_t id, char* buffer);

// Message boxes over the window, each with one "OK": the message under the
// caption (the headline) in the alert style given (kLAlertStyle...), an
// error (critical, "Tessary") and a message (informational, with the
// caption). A null window shows the box over the program's current modal
// window, if any.
void LWindowShowAlert(LWindow* window, const char* message, const char* caption, std::int64_t style);
void LWindowShowError(LWindow* window, const char* message);
void LWindowShowMessage(LWindow* window, const char* message, const char* caption);

// Command links.
LNativeView* LCommandLinkButtonCreate(LWindow* window, std::int32_t id, const char* title, const char* note);
void LCommandLinkButtonGetIdealSize(LWindow* window, std::int32_t id, std::int32_t* width, std::int32_t* height);
