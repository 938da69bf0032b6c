#pragma once
// LEmbeddedWindow: a dialog-like window whose view lives inside another
// window's view (the launch wizard's pages, the options pages), optionally
// in a scroll view. It registers with the owner's window manager, routes its
// commands to the owner, and lays itself out with scroll bars in mind.

#include <cstdint>

#include "ui/framework/LDialog.h"
#include "ui/framework/LScrollView.h"

class LEmbeddedWindow : public LDialog {
public:
    // Creates the view inside the owner's view; false when the owner has no
    // view, or scrolling was asked for and no scroll view encloses the view.
    bool Create(LWindow* owner);
    // Create, then OnInitDialog, created and UpdateControls.
    bool CreateAndShow(LWindow* owner);
    // Posts 'ahlp' along the window's command route.
    void OnHelp() override;
    // Marks the view and each direct subview for redraw, handing each
    // subview to RedrawView.
    void RedrawSubviews(LNativeView* target);
    virtual void RedrawView(LNativeView*) {}
    // Without scrolling the window's size in pixels; with scrolling the
    // scroll view's content size.
    void GetClientSize(std::int32_t* width, std::int32_t* height);
    // Lays the layout root out in the rectangle, narrowing it by a scroller
    // where the content does not fit, and sets the document size.
    void Layout(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    LWindow* ownerWindow = nullptr;
    LScrollView scrollView;
    bool horizontalScrolling = false;
    bool verticalScrolling = false;
    bool opaque = true;
    bool created = false;

private:
    // The laid-out size of the root at a width and height.
    void LayoutPass(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    std::int32_t* usedWidth, std::int32_t* usedHeight);
};
