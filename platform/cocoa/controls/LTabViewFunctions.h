#pragma once
// The plain functions through which portable windows make and drive tab views
// (LCocoaTabViewImpl). Except for creation the tab view is found by id on each
// call; another control makes the call do nothing (answering 0, -1 or null).
// Rectangles are points. Main thread.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LWindow;

// What a window that owns a tab view's pages (a property sheet, a wizard) is
// asked around a change of the selected tab. A tab view with a delegate starts
// with no tab selected: the pages come to life through the delegate's first
// selection. Clicks, keys and LTabViewSelect all go through it.
class LTabViewDelegate {
public:
    virtual ~LTabViewDelegate() = default;
    // Whether the tab may become the selected one.
    virtual bool ShouldSelectTab(int) { return true; }
    // Before (from -1: none) and after the selection changes.
    virtual void WillSelectTab(int, int) {}
    virtual void DidSelectTab(int) {}
};

LNativeView* LTabViewCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height);
// Inserts the labels (a list ended by null) at indexes 0, 1, 2 ...
void LTabViewInsertTabs(LWindow* window, std::int32_t id, const char* const* labels);
void LTabViewRemoveTab(LWindow* window, std::int32_t id, int index);
int LTabViewGetCount(LWindow* window, std::int32_t id);
// Appends a tab whose page is the view (an embedded window's view), or an
// empty page view of its own when the view is null.
void LTabViewAddTab(LWindow* window, std::int32_t id, const char* label, LNativeView* page);
// The page view of a tab, or null.
LNativeView* LTabViewGetPage(LWindow* window, std::int32_t id, int index);
// The selected tab, -1 for none.
int LTabViewGetSelected(LWindow* window, std::int32_t id);
// Selects the tab (an index beyond the last selects the last); false when the
// delegate refused or there is no such tab view.
bool LTabViewSelect(LWindow* window, std::int32_t id, int index);
// The command sent after the selection changed (-1: none).
void LTabViewSetSelectedCommand(LWindow* window, std::int32_t id, std::int32_t command);
void LTabViewSetDelegate(LWindow* window, std::int32_t id, LTabViewDelegate* delegate);
// Without tabs and without a border: a stack of pages the program switches.
void LTabViewSetTabless(LWindow* window, std::int32_t id, bool tabless);
// The width in points of a tab's label in the tab view's font, truncated.
int LTabViewGetLabelWidth(LWindow* window, std::int32_t id, int index);
