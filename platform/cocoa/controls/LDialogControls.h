#pragma once
// The controls the framework's own dialogs make, and what the dialogs do with
// them by control id: static texts, text fields, push buttons, check boxes,
// radio buttons, pull-down lists, progress bars, images, separators, command
// links, tab views, hyperlinks and multi-line text views.
//
// Every control is a widget with the framework view traits, tagged with its
// id, made in the window's view at the placeholder rectangle (0, -300) out of
// sight until a layout places it (LWindow::PlaceControl). Controls answer the
// control protocol (their text through SetLWindowText / GetLWindowText). A
// click on a button, check box, radio button, command link or hyperlink, a
// choice in a pull-down list and a tab selection send the control's id to
// the window at once.
//
// All functions run on the main thread and do nothing (or answer 0, -1 or
// false) for a missing window, a missing control or a control of another
// kind. Sizes are framework pixels.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LWindow;

enum class LControlKind : int {
    StaticText,       // one line, cut at the tail with "..." when too long
    WrappingText,     // several lines, broken at word boundaries
    TextField,
    SecureTextField,  // typed text is not shown
    PushButton,
    HelpButton,       // square, titled "?"
    CheckBox,
    RadioButton,      // radio buttons in one view form one group
    PullDownList,
    ProgressBar,      // 0 to 100, determinate
    Image,
    Separator,
    CommandLink,      // a large button with a caption and a note line
    TabView,
    Hyperlink,        // opens its URL through the program's URL opener
    TextView,         // read-only, scrolling, several lines
    GroupBox,         // a titled frame drawn below the other controls
};

// Makes the control in the window's view; text is its title (the caption of
// a command link), detail the note of a command link or the URL of a
// hyperlink. Answers the control's view.
LNativeView* LControlCreate(LWindow* window, LControlKind kind, std::int32_t id, const char* text,
                            const char* detail = nullptr);
// The same in another view of the window (a group of controls inside a tab
// page uses its page's view).
LNativeView* LControlCreateIn(LNativeView* parent, LControlKind kind, std::int32_t id, const char* text,
                              const char* detail = nullptr);
// Removes and deletes the control.
void LControlDestroy(LWindow* window, std::int32_t id);

void LControlSetEnabled(LWindow* window, std::int32_t id, bool enabled);
bool LControlIsEnabled(LWindow* window, std::int32_t id);
// The control exists, sits in the window's view tree and neither it nor an
// ancestor inside the window is hidden.
bool LControlIsShown(LWindow* window, std::int32_t id);

// Check boxes and radio buttons.
void LControlSetChecked(LWindow* window, std::int32_t id, bool checked);
bool LControlIsChecked(LWindow* window, std::int32_t id);

// Buttons: the default button takes Return, the cancel button takes Escape.
void LControlMakeDefaultButton(LWindow* window, std::int32_t id);
void LControlMakeCancelButton(LWindow* window, std::int32_t id);
bool LControlIsDefaultButton(LWindow* window, std::int32_t id);

// Text fields.
void LControlSetPrompt(LWindow* window, std::int32_t id, const char* prompt);
void LControlSelectAllText(LWindow* window, std::int32_t id);
// The text field's selection is its whole text.
bool LControlIsAllTextSelected(LWindow* window, std::int32_t id);

// Pull-down lists.
void LControlAddListItem(LWindow* window, std::int32_t id, const char* text);
void LControlSelectListItem(LWindow* window, std::int32_t id, int index);
int LControlGetListSelection(LWindow* window, std::int32_t id);

// Progress bars: fraction 0..1 of 100 steps.
void LControlSetProgress(LWindow* window, std::int32_t id, double fraction);
void LControlSetIndeterminate(LWindow* window, std::int32_t id, bool indeterminate);
// The bar's value (0..100), -1 while indeterminate.
int LControlGetProgress(LWindow* window, std::int32_t id);

// Images: the picture of the numbered image resource (nothing shown when the
// resource does not exist).
void LControlSetImageResource(LWindow* window, std::int32_t id, int resource);

// Tab views. The pages are views of the window (embedded windows' views) that
// the tab view takes into its pages; tabs can be hidden, leaving a stack of
// pages that the program switches.
class LTabViewDelegate {
public:
    virtual ~LTabViewDelegate() = default;
    // Whether the tab may become the selected one.
    virtual bool ShouldSelectTab(int) { return true; }
    // Before and after the selected tab changes (from -1: none).
    virtual void WillSelectTab(int, int) {}
    virtual void DidSelectTab(int) {}
};
void LControlAddTab(LWindow* window, std::int32_t id, const char* label, LNativeView* page);
void LControlRemoveTab(LWindow* window, std::int32_t id, int index);
int LControlGetTabCount(LWindow* window, std::int32_t id);
// Selects through the delegate; false when it refused.
bool LControlSelectTab(LWindow* window, std::int32_t id, int index);
int LControlGetSelectedTab(LWindow* window, std::int32_t id);
// The page view of a tab, or null.
LNativeView* LControlGetTabPage(LWindow* window, std::int32_t id, int index);
void LControlSetTabsHidden(LWindow* window, std::int32_t id, bool hidden);
// Moves a view of the window (an embedded window's view) into another view at
// (x, y) points, showing it.
void LViewMoveInto(LNativeView* view, LNativeView* parent, std::int32_t x, std::int32_t y);
// Frames and fonts of controls that live in views other than the window's
// own (points).
void LViewSetFramePoints(LNativeView* view, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
void LViewSetControlFont(LNativeView* view, double factor, bool bold);
void LControlSetTabDelegate(LWindow* window, std::int32_t id, LTabViewDelegate* delegate);
// The width in points of a tab's label in the tab view's font, truncated.
int LControlGetTabLabelWidth(LWindow* window, std::int32_t id, int index);

// List views: the icons their rows refer to by index (nothing when the
// control is no list view).
class LGuiCocoaImage;
void LControlSetListIcons(LWindow* window, std::int32_t id, const LGuiCocoaImage* const* icons, int count);

// Fonts: the control's font at factor times the system font size.
void LControlSetFontScale(LWindow* window, std::int32_t id, double factor, bool bold);
void LControlSetAlignment(LWindow* window, std::int32_t id, int alignment);  // 0 left, 1 centre, 2 right

// Measuring, in framework pixels of the window (points times its backing
// scale, rounded up): a text in the control's font (the label font of the
// system font size when the control is missing), a text laid out at a width,
// and the control's preferred size.
std::int32_t LControlMeasureText(LWindow* window, std::int32_t id, const char* text);
std::int32_t LControlMeasureTextHeight(LWindow* window, std::int32_t id, const char* text, std::int32_t width);
void LControlGetPreferredSize(LWindow* window, std::int32_t id, std::int32_t* width, std::int32_t* height);
// The width of a standard scroll bar in pixels.
std::int32_t LControlScrollerWidth(LWindow* window);
