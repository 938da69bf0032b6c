/*
 * Places a dialog's view inside another window's view and keeps its size in step with its content.
 * Create must come first: it makes the view, adopts the enclosing scroll view if scrolling was
 * asked for, and records the owner. The two scrolling flags have to be set before it, since it
 * reads them and GetClientSize later goes by them too. Layout then runs the layout root and sizes
 * the window to the result.
 */
#include "ui/framework/LEmbeddedWindow.h"

#include <algorithm>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LDarkTheme.h"

bool LEmbeddedWindow::Create(LWindow* owner) {
    if (!owner || !owner->view) return false;
    // The owner's wish, kept while the look is light so the window turns
    // dark with its owner when the desktop switches.
    darkTheme = owner->darkTheme;
    LNativeView* own = LWindowCreateEmbeddedView(this, owner, horizontalScrolling, verticalScrolling);
    if (!own) return false;
    if (horizontalScrolling || verticalScrolling) {
        LNativeView* scroll = LViewGetEnclosingScrollView(own);
        if (!scroll) return false;
        scrollView.Adopt(owner, scroll, own);
    }
    opaque = LViewIsOpaque(owner->view);
    LViewSetOpaque(own, opaque);
    LWindowSetOwner(this, owner);
    ownerWindow = owner;
    // Posted last, when the view, its opacity and the owner are already in place.
    PostCommand(kLCommandWindowReady);
    return true;
}

bool LEmbeddedWindow::CreateAndShow(LWindow* owner) {
    if (!Create(owner)) return false;
    OnInitDialog();
    // OnInitDialog still sees created as false; UpdateControls already finds it true.
    created = true;
    UpdateControls();
    return true;
}

void LEmbeddedWindow::OnHelp() { LWindowPostCommandToParent(this, kLCommandHelp); }

void LEmbeddedWindow::RedrawSubviews(LNativeView* target) {
    if (!target) return;
    LViewSetNeedsDisplay(target);
    for (LNativeView* subview : LViewSubviews(target)) {
        LViewSetNeedsDisplay(subview);
        // The walk goes one level down; an override of RedrawView can call RedrawSubviews to go
        // deeper.
        RedrawView(subview);
    }
}

void LEmbeddedWindow::GetClientSize(std::int32_t* width, std::int32_t* height) {
    if (!horizontalScrolling && !verticalScrolling) {
        LWindowGetSize(this, width, height);
        return;
    }
    if (width) *width = scrollView.contentWidth;
    if (height) *height = scrollView.contentHeight;
}

void LEmbeddedWindow::LayoutPass(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                 std::int32_t* usedWidth, std::int32_t* usedHeight) {
    layoutRoot.Layout(this, x, y, width, height);
    *usedWidth = std::max(width, layoutRoot.minWidth);
    *usedHeight = std::max(height, layoutRoot.minHeight);
}

void LEmbeddedWindow::Layout(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (layoutRoot.rows.empty() && !layoutRoot.openRow) return;
    std::int32_t visibleWidth = 0, visibleHeight = 0;
    // The embedded view can be larger than what shows of it, so the scroll view is asked for the
    // visible part.
    if (scrollView.scrollView && scrollView.documentView) {
        visibleWidth = scrollView.GetVisibleWidth();
        visibleHeight = scrollView.GetVisibleHeight();
    } else {
        LWindowGetSize(this, &visibleWidth, &visibleHeight);
    }
    std::int32_t usedWidth = 0, usedHeight = 0;
    LayoutPass(x, y, width, height, &usedWidth, &usedHeight);
    const std::int32_t scroller = GetScrollerWidth();
    bool narrowed = false;
    // A vertical scroller takes width, a horizontal one height. With 300 by 200 both visible and
    // given, content 260 high and a scroller of 15, the second pass runs at 285 by 200. If the
    // content then still needs 260 in height and at most 300 in width, the document becomes 300 by
    // 260.
    if (usedHeight > visibleHeight) {
        width -= scroller;
        narrowed = true;
    }
    if (usedWidth > visibleWidth) {
        height -= scroller;
        narrowed = true;
    }
    if (narrowed) LayoutPass(x, y, width, height, &usedWidth, &usedHeight);
    const std::int32_t documentWidth = std::max(usedWidth, visibleWidth);
    const std::int32_t documentHeight = std::max(usedHeight, visibleHeight);
    std::int32_t currentWidth = 0, currentHeight = 0;
    LWindowGetSize(this, &currentWidth, &currentHeight);
    if (documentWidth != currentWidth || documentHeight != currentHeight)
        LEmbeddedWindowSetSize(this, documentWidth, documentHeight);
}
