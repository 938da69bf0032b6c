#pragma once
// What portable windows do with any of their controls by id, whatever its
// class: enable it, ask whether it is enabled or shown, scale its font,
// measure its text and its preferred size, and move views of controls that
// live in views other than the window's own. The controls themselves come
// from the creation functions of their classes (LButtonFunctions.h,
// LControlFunctions.h, LControlTextFunctions.h, LTabViewFunctions.h, ...).
// Every function finds the control anew and does nothing (answering 0 or
// false) when it is missing. Sizes are framework pixels unless marked points.
// Main thread.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LWindow;

void LControlSetEnabled(LWindow* window, std::int32_t id, bool enabled);
bool LControlIsEnabled(LWindow* window, std::int32_t id);
// The control exists, sits in the window's view tree and neither it nor an
// ancestor inside the window is hidden.
bool LControlIsShown(LWindow* window, std::int32_t id);
// Puts the control's view above every other view of its parent.
void LControlBringToFront(LWindow* window, std::int32_t id);
// Puts the control's view below every other view of its parent.
void LControlSendToBack(LWindow* window, std::int32_t id);

// The control's font at factor times the system font size.
void LControlSetFontScale(LWindow* window, std::int32_t id, double factor, bool bold);
void LViewSetControlFont(LNativeView* view, double factor, bool bold);

// Text inputs: the grey prompt; select all the text (of an input, or of an
// edit view with the id).
void LControlSetPrompt(LWindow* window, std::int32_t id, const char* prompt);
void LControlSelectAllText(LWindow* window, std::int32_t id);

// Measuring, in framework pixels of the window (points times its backing
// scale, rounded up): a text in the control's font (the label font of the
// system font size when the control is missing), a text laid out at a width,
// and the control's preferred size (a command link's ideal size).
std::int32_t LControlMeasureText(LWindow* window, std::int32_t id, const char* text);
std::int32_t LControlMeasureTextHeight(LWindow* window, std::int32_t id, const char* text, std::int32_t width);
// The width of the text's widest run that wrapping cannot break (a long
// path, a long word): a narrower text cuts it.
std::int32_t LControlMeasureWidestRun(LWindow* window, std::int32_t id, const char* text);
void LControlGetPreferredSize(LWindow* window, std::int32_t id, std::int32_t* width, std::int32_t* height);
// The ascent and descent of the control's font (the document view's for a
// scroll view), each rounded up; both 0 when the control is missing.
void LControlGetFontMetrics(LWindow* window, std::int32_t id, std::int32_t* ascent, std::int32_t* descent);
// The width of a standard scroll bar in pixels.
std::int32_t LControlScrollerWidth(LWindow* window);

// Views of controls in views other than the window's own (a tab's page):
// the frame in points, and moving a view (an embedded window's view) into
// another at (x, y) points, showing it.
void LViewSetFramePoints(LNativeView* view, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
void LViewMoveInto(LNativeView* view, LNativeView* parent, std::int32_t x, std::int32_t y);
