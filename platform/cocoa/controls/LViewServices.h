#pragma once
// Small services on a window or a view: activity, bringing windows and
// controls to the front, focus, enabling, showing and hiding, redrawing,
// tooltips, and the geometry of the dark title-bar label. Main thread; a
// missing window or view does nothing (or answers 0, null or false).

#include <cstdint>
#include <vector>

#include "foundation/text/LString.h"
#include "ui/framework/LNativeTypes.h"

class LWindow;
class LTooltipBubble;

bool LWindowIsActive(LWindow* window);
// The window's own enabled state: a disabled window does not become active.
void LWindowSetEnabled(LNativeView* view, bool enabled);
void LWindowBringToFront(LNativeView* view);
void LViewBringWindowToFront(LNativeView* view);
void LWindowMakeFirstResponder(LWindow* window, LNativeView* view);
// The focused view of the active window, or null.
LNativeView* LGetFocusView();
bool LWindowIsFocused(LWindow* window, LNativeView* view);
// The control with the id; for a scroll view, the view it scrolls.
LNativeView* LWindowGetControlView(LWindow* window, std::int32_t id);
// The line editor of the text control with the id while it has the focus.
LNativeView* LTextInputGetFocusEditor(LWindow* window, std::int32_t id);
void LWindowBringControlToFront(LWindow* window, std::int32_t id);
void LWindowPlaceControl(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height);
void LViewSetEnabled(LNativeView* view, bool enabled);
// Whether the framework view paints its whole area (true for other views).
bool LViewIsOpaque(LNativeView* view);
// The scroll view the view is the document of, or null.
LNativeView* LViewGetEnclosingScrollView(LNativeView* view);
// The direct subviews, front to back.
std::vector<LNativeView*> LViewSubviews(LNativeView* view);
// Marks the view alone for redraw.
void LViewSetNeedsDisplay(LNativeView* view);
// Whether a mouse button is held down now.
bool LMouseButtonHeld();
// Shows or hides the view and redraws; showing a radio button shows its group.
void LViewSetVisible(LNativeView* view, bool visible);
void LViewRedrawTree(LNativeView* view);
// Redraws the window's view; while a top-level window leaves full screen the
// redraw waits for the end of the transition.
void LWindowInvalidate(LWindow* window);
// False for a minimised window; a content view counts as on screen until its
// window has been seen exposed once, then while it is exposed; any other view
// while its window is visible.
bool LViewIsOnScreen(LNativeView* view);
void LViewResetToolTips(LNativeView* view);
// The view's own tooltip (UTF-8); null or empty removes it.
void LViewSetToolTip(LNativeView* view, const char* text);
// The view's tooltip into the string (empty when none).
void LViewGetToolTip(LNativeView* view, LString& text);
void LTooltipHide(LWindow* window, LTooltipBubble* tooltip);

// The title-bar label of a dark window. The native title bar stays; the label
// keeps the geometry it would have: x 65 points, 130 points narrower than the
// title area, widened to the title's width + 2 (at most the area less 65) when
// the title is wider.
struct LTitleBarLabelFrame {
    double x = 0, y = 0, width = 0, height = 0;
};
double LTitleBarLabelWidth(double titleWidth, double areaWidth);
void LWindowCreateTitleBarLabel(LWindow* window);
void LWindowLayoutTitleBarLabel(LWindow* window);
// The label's frame in points (all zero without a label).
LTitleBarLabelFrame LWindowGetTitleBarLabelFrame(LWindow* window);
void LWindowDeleteTitleBarLabel(LWindow* window);
