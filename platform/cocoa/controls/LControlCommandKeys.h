#pragma once
// The command keys the window layer's controls share (LCommands.h): each is
// the address of a one-byte static. A window registers a command id under a
// key on a control (LViewSetCommandId); an event whose key holds no id sends
// -1, which only refreshes the window.

// Text inputs, the up-down input and combo boxes: editing ended, the text
// changed, the right mouse button went down (the last two also on edit
// views).
extern const char kLEndEditingCommandKey;
extern const char kLTextChangedCommandKey;
extern const char kLRightClickCommandKey;
// Text inputs: a click with either button on a field that pops up a menu.
extern const char kLPopUpCommandKey;
// Date pickers: the date changed by the user.
extern const char kLDatePickerCommandKey;
// Track bars and volume sliders: the value moved; the knob was pressed and
// released.
extern const char kLSliderCommandKey;
extern const char kLTrackBarPressCommandKey;
extern const char kLTrackBarReleaseCommandKey;
// Stand-alone scroll bars.
extern const char kLScrollBarCommandKey;
// Pull-down lists: the menu opened and closed.
extern const char kLMenuOpenCommandKey;
extern const char kLMenuCloseCommandKey;
