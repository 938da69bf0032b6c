#pragma once
// The plain functions through which portable windows make and drive buttons,
// radio groups, group boxes and separators. Rectangles are points in the
// window's view; every id-based function finds the control anew and does
// nothing (or answers 0 or an empty text) when it is missing or of another
// kind. A new control turns dark when the dark theme is on and the window
// uses it. Main thread.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LWindow;

// How a created button shows its image and title (16 bytes).
struct LButtonFormat {
    std::int32_t imageMode = 0;      // 1 or 2: the button shows an image
    std::uint8_t reserved1 = 0;
    std::uint8_t checkButton = 0;    // a check button instead of a cool button
    std::uint8_t reserved2[6] = {};
    std::int32_t textPlacement = 1;  // 0 left-aligned, 1 centred, 2 below the image
};

LNativeView* LButtonCreate(LWindow* window, std::int32_t id, const char* text, const LButtonFormat& format,
                           std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
LNativeView* LButtonCreateForLayout(LWindow* window, std::int32_t id, const char* text, const LButtonFormat& format);
LNativeView* LButtonCreatePush(LWindow* window, std::int32_t id, const char* text, std::int32_t x, std::int32_t y,
                               std::int32_t width, std::int32_t height);
// 'ok  ', height 21, the default button (Return).
LNativeView* LButtonCreateOK(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width, const char* text);
LNativeView* LButtonCreateStandardOK(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width);
// 'not!', height 21, the cancel button (Escape).
LNativeView* LButtonCreateCancel(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width);
LNativeView* LButtonCreateCancelWithText(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width,
                                         const char* text);
LNativeView* LButtonCreateHelp(LWindow* window, std::int32_t x, std::int32_t y);
void LButtonCreateOKCancelForLayout(LWindow* window, const char* okText);
void LButtonCreateDialogButtonsForLayout(LWindow* window);
void LButtonSetCancel(LWindow* window, std::int32_t id);
// The default button: Return clicks it; it becomes a push button.
void LButtonSetDefault(LWindow* window, std::int32_t id);
void LButtonSetImageResource(LWindow* window, std::int32_t id, int resource);
LNativeView* LButtonCreateCoolText(LWindow* window, std::int32_t id, const char* text);
LNativeView* LButtonCreateCoolImage(LWindow* window, std::int32_t id);
LNativeView* LButtonCreateCool(LWindow* window, std::int32_t id, const char* text);
LNativeView* LButtonCreateCoolTextBelow(LWindow* window, std::int32_t id, const char* text);
LNativeView* LButtonCreateCheckBox(LWindow* window, std::int32_t id, const char* text, std::int32_t x,
                                   std::int32_t y, std::int32_t width, std::int32_t height);
// A radio button in the window's current group (a new group when it has none).
LNativeView* LButtonCreateRadio(LWindow* window, std::int32_t id, const char* text, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height);
LNativeView* LButtonCreateRadioForLayout(LWindow* window, std::int32_t id, const char* text);
LNativeView* LButtonCreateRadioInNewGroup(LWindow* window, std::int32_t id, const char* text);
// A group view over the whole window view; radio buttons made from now on
// join it.
LNativeView* LRadioButtonGroupCreate(LWindow* window);
// A group box below every other control; it starts a new radio group.
LNativeView* LGroupCreateInRect(LWindow* window, std::int32_t id, const char* title, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height);
LNativeView* LGroupCreate(LWindow* window, std::int32_t id, const char* title, std::int32_t ignored, std::int32_t x,
                          std::int32_t y, std::int32_t width, std::int32_t height);
void LGroupSetTitle(LWindow* window, std::int32_t id, const char* title);
LNativeView* LSeparatorCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width);
LNativeView* LImageControlCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height);
// The title into a buffer of 4,096 bytes (empty when there is no button).
void LButtonGetText(LWindow* window, std::int32_t id, char* buffer);
// Pixels a push button needs for the text at the window's backing scale.
std::int32_t LButtonGetIdealWidth(LWindow* window, const char* text);
// Pixels the button with the id needs to show its whole title beside its
// image (0 without the button).
std::int32_t LButtonGetFittingWidth(LWindow* window, std::int32_t id);
// The label width of the text in pixels plus three horizontal dialog units.
std::int32_t LWindowMeasureLabelTextPadded(LWindow* window, const char* text);
// Check state: 0 off, 1 on, -1 mixed (for buttons that allow it).
// LButtonIsChecked (and LButtonIsCheckedAlt): the state is on.
bool LButtonIsChecked(LWindow* window, std::int32_t id);
bool LButtonIsCheckedAlt(LWindow* window, std::int32_t id);
// -1 when the id names no button, 0 off, 2 on, 1 mixed.
int LButtonGetCheckState(LWindow* window, std::int32_t id);
// The state is not off (on or mixed).
bool LButtonIsOn(LWindow* window, std::int32_t id);
// Sets the state of this one button only; a radio button goes through
// LButtonSetRadioState, a check button then shows its on colour.
void LButtonSetCheck(LWindow* window, std::int32_t id, int state);
// The radio button's own state, without touching the rest of its group.
void LButtonSetRadioState(LWindow* window, std::int32_t id, int state);
