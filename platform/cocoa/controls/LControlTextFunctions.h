#pragma once
// The plain functions through which portable windows drive clipboard
// commands on text, multi-line edit views, image controls, hyperlinks,
// pull-down lists and combo boxes (with a history kept in the settings
// store), and turn a window dark. Every function takes the window first,
// finds the control anew by its id, and does nothing (answering 0, or -1
// where an index is answered) when it is missing or of another class.
// Rectangles marked pixels are divided by the window's backing scale; those
// marked points are aligned to whole pixels. Main thread.

#include <cstdint>
#include <vector>

#include "ui/framework/LNativeTypes.h"

class LWindow;
struct LRGBColor;

// Cut, copy and paste in the text input with the id while it is being edited,
// else in the edit view with the id.
void LControlCut(LWindow* window, std::int32_t id);
void LControlCopy(LWindow* window, std::int32_t id);
void LControlPaste(LWindow* window, std::int32_t id);
// The focus of the active window is an editable text view or text field.
bool LIsEditingText();

// Edit views: select all (an empty view sends its selection-changed command
// instead), read-only, and the command of a right click.
void LEditViewSelectAll(LWindow* window, std::int32_t id);
void LEditViewSetReadOnly(LWindow* window, std::int32_t id, bool readOnly);
void LEditViewSetRightClickCommand(LWindow* window, std::int32_t id, std::int32_t command);
// A text field that pops up a menu: a click with either mouse button sends
// the command instead of placing the caret.
void LTextInputSetPopUpCommand(LWindow* window, std::int32_t id, std::int32_t command);

// An image control showing the numbered image resource (none below 1), at a
// rectangle in pixels; for a top-level window y counts from the top of its
// frame, so the title-bar and tool-bar height is taken off first.
LNativeView* LImageControlCreate(LWindow* window, std::int32_t id, int resource, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height);

// Hyperlinks: at a rectangle in pixels, or aligned (0 left, 1 centre,
// 2 right; other values left) at a rectangle in points.
LNativeView* LHyperLinkCreate(LWindow* window, std::int32_t id, const char* text, const char* url, std::int32_t x,
                              std::int32_t y, std::int32_t width, std::int32_t height);
LNativeView* LHyperLinkCreateAligned(LWindow* window, std::int32_t id, const char* text, const char* url,
                                     int alignment, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height);
void LHyperLinkSetURL(LWindow* window, std::int32_t id, const char* url);
// The link's own text colour instead of the theme's (until the theme changes).
void LHyperLinkSetColor(LWindow* window, std::int32_t id, const LRGBColor& color);

// Pull-down lists: choosing an item sends the list's own id.
LNativeView* LPullDownListCreateForLayout(LWindow* window, std::int32_t id);
LNativeView* LPullDownListCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height);
int LPullDownListAddItem(LWindow* window, std::int32_t id, const char* text);
void LPullDownListSelectByTitle(LWindow* window, std::int32_t id, const char* text);
void LPullDownListSelect(LWindow* window, std::int32_t id, int index);
int LPullDownListGetSelection(LWindow* window, std::int32_t id);

// Combo boxes.
LNativeView* LComboBoxCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width);
// The first entry (separators skipped) whose text equals the text byte for
// byte; -1 when none.
int LComboBoxFindItem(LWindow* window, std::int32_t id, const char* text);
void LComboBoxDeleteAllItems(LWindow* window, std::int32_t id);
// Selects the first entry with the text and shows it in the box; nothing
// when there is none.
void LComboBoxSelectText(LWindow* window, std::int32_t id, const char* text);
// The history under the settings section: "Count" entries "Item 1".. (newest
// first, at most 9) and "Item 0", the text the box held when it was saved.
void LComboBoxLoadHistory(LWindow* window, std::int32_t id, const char* section);
void LComboBoxSaveHistory(LWindow* window, std::int32_t id, const char* section);

// Turns a window dark once (again only when it is forced): background,
// textured style, title label and every control.
void LWindowEnableDarkTheme(LWindow* window);
// After the dark-theme choice changed: the top-level window, its embedded
// windows (the list its manager keeps) and every control take the look the
// window now uses (dark when the theme is dark and the window's flag is
// set, else light; the flags stay), then each window's OnDarkThemeChanged
// runs and the window is redrawn.
void LWindowFollowDarkTheme(LWindow* window, const std::vector<LWindow*>& embedded);

// The title of the pull-down list's selected item into a 4,096-byte buffer;
// empty when there is no list, no selection or no title.
void LPullDownListGetSelectedText(LWindow* window, std::int32_t id, char* textBuffer);
