/*
 * Defines the single address behind each command key; the header's extern declarations keep these
 * constants from being private to this file.
 */
#include "platform/cocoa/controls/LControlCommandKeys.h"

const char kLEndEditingCommandKey = 0;
const char kLTextChangedCommandKey = 0;
const char kLRightClickCommandKey = 0;
const char kLPopUpCommandKey = 0;
const char kLDatePickerCommandKey = 0;
const char kLSliderCommandKey = 0;
const char kLTrackBarPressCommandKey = 0;
const char kLTrackBarReleaseCommandKey = 0;
const char kLScrollBarCommandKey = 0;
const char kLMenuOpenCommandKey = 0;
const char kLMenuCloseCommandKey = 0;
