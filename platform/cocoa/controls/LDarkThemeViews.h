#pragma once
// The dark theme of single views. The process-wide choice (IsDarkTheme) and a
// window's own flag decide whether a window draws dark; each framework view
// then keeps a dark value of its own: a view turned dark inside a window
// whose content view has a light background stays light. View classes that
// colour or draw themselves dark do so through their hooks (LViewTraits).
// Main thread.

#include <cstdint>

#include "graphics/LGraphicsTypes.h"
#include "ui/framework/LNativeTypes.h"

class LWindow;

// Turns the view dark or light (nothing when it already is, or for a view
// that is no framework view).
void LViewEnableDarkTheme(LNativeView* view, bool on);
bool LViewIsDarkThemeEnabled(LNativeView* view);
// Every view below the view, depth first in subview order.
void LViewEnableDarkThemeRecursive(LNativeView* view, bool on);

// The dark background: grey 75.
void LDarkThemeBackgroundColor(LRGBColor* color);

// The setters the control-creation functions call for a new control: when
// the dark theme is on and the window uses it, the control with the id turns
// dark; otherwise nothing happens.
void LButtonEnableDarkTheme(LWindow* window, std::int32_t id);
void LCheckBoxEnableDarkTheme(LWindow* window, std::int32_t id);
void LRadioButtonEnableDarkTheme(LWindow* window, std::int32_t id);
void LGroupEnableDarkTheme(LWindow* window, std::int32_t id);
void LSeparatorEnableDarkTheme(LWindow* window, std::int32_t id);
void LTextInputEnableDarkTheme(LWindow* window, std::int32_t id);
void LComboBoxEnableDarkTheme(LWindow* window, std::int32_t id);
void LPullDownListEnableDarkTheme(LWindow* window, std::int32_t id);

// The window bound to the nearest ancestor of the view (from its superview
// up), or null.
LWindow* LViewFindParentWindow(LNativeView* view);
// The window's view exists and sits in a view tree, and it is not ending.
bool LWindowIsAlive(LWindow* window);
// The view's enabled answer (enabled for views that have none).
bool LViewIsEnabled(LNativeView* view);
