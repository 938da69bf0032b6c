#pragma once
// The multi-line text control (rich edit view) as portable code creates and
// finds it. The view itself is LCocoaEditViewImpl (platform code).

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LCocoaEditViewImpl;
class LWindow;

// The creation record of an edit view.
struct LEditFlags {
    bool resizable = false;           // follows its superview's size (multi-line views)
    bool lowerCase = false;           // typed text is turned into lower case
    bool upperCase = false;           // ... into upper case
    bool digitsOnly = false;          // typed text keeps only decimal digits
    bool readOnly = false;
    bool border = false;              // a bezel border around the view
    bool horizontalScroller = false;
    bool verticalScroller = false;    // ignored for a single line
    bool singleLine = false;          // no line breaks or tabs, at most 32766 characters
    bool richText = false;
    bool linkDetection = false;       // with rich text only
    bool reserved = false;
    std::int32_t alignment = -1;      // 0 left, 1 centre, 2 right; other values: the default
};

// A range of characters (UTF-16 units) of an edit view's text.
struct LTextRange {
    std::uint64_t location = 0;
    std::uint64_t length = 0;
    bool operator==(const LTextRange&) const = default;
};

// Creates the edit view with the control id inside its scroll view, placed
// at the rectangle (points) in the window's view; answers the scroll view.
LNativeView* LEditViewCreate(LWindow* window, std::int32_t id, const LEditFlags& flags, double x, double y,
                             double width, double height);
// The edit view of the scroll view with the id, or null.
LCocoaEditViewImpl* LGetEditViewImpl(LWindow* window, std::int32_t id);
// Replaces the whole text of the edit view with the id (plain UTF-8);
// nothing when there is none.
void LEditViewSetText(LWindow* window, std::int32_t id, const char* text);

// While a selection kept over a loss of focus is valid, the range a
// selection change should leave: the old range when the saved selection is
// non-empty, equals the old range and the proposed location lies within it
// (ends included), or when the saved selection is empty at the proposed
// location and the proposed range is empty; otherwise the proposed range.
LTextRange LEditKeepSelection(LTextRange saved, LTextRange old, LTextRange proposed);
