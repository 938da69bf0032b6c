#pragma once
// Colours of static texts by id. Main thread.

#include <cstdint>

#include "graphics/LGraphicsTypes.h"

class LGuiSolidBrush;
class LWindow;
struct LNativeView;

// The text colour of the static text with the id (channels' high bytes,
// opaque); nothing for another kind of control.
void LTextStaticSetTextColor(LWindow* window, std::int32_t id, const LRGBColor& color);
// When the dark theme is on and the window uses it: the static text turns
// dark with the text colour and the brush's colour as its background (drawn
// where the text draws its background), both opaque, for as long as it is
// dark. Otherwise, or for another kind of control, nothing.
void LTextStaticSetDarkColors(LWindow* window, std::int32_t id, const LRGBColor& text,
                              const LGuiSolidBrush& background);
// The same for a static text of the window given by its view (the creation
// functions, whose texts may share an id with a text of another page).
void LTextStaticSetDarkColors(LWindow* window, LNativeView* label, const LRGBColor& text,
                              const LGuiSolidBrush& background);
