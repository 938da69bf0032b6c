#pragma once
// LScrollView: a scrollable area of a window for drawn content (a paint
// control, an embedded page). It wraps the window's LCustomCocoaScrollView
// with a framework view as its document view, keeps the content extent in
// pixels and keeps the document view at least as large as the visible area,
// so no scroller shows for content that fits. Pixels are points times the
// window's backing scale. Main thread.
//
// LScrollingPaintControl is a paint control drawn inside such a scroll view:
// it measures its content, sets the extent from it, and paints the visible
// part, translated by the scroll offsets.

#include <cstdint>

#include "platform/qt/LViewAnchor.h"
#include "ui/framework/LNativeTypes.h"
#include "ui/framework/LPaintControl.h"

class LPaintContext;
class LWindow;

class LScrollView {
public:
    LScrollView() = default;
    virtual ~LScrollView();
    LScrollView(const LScrollView&) = delete;
    LScrollView& operator=(const LScrollView&) = delete;

    // Adopts the window's scroll view with the id when it already has a
    // framework document view; otherwise creates one over the window's view
    // (with a new paint-control document view for an id below 1). Only once.
    void Attach(LWindow* target, std::int32_t id);
    // Takes a scroll view of the window's view and its framework document
    // view; false when they do not fit or something is attached already.
    bool Adopt(LWindow* target, LNativeView* scroll, LNativeView* document);
    // The document view: a new paint-control view for an id below 1, else
    // the window's framework view with the id.
    void SetDocumentView(std::int32_t id);

    // The scroll view's frame in pixels (a top-level window counts its title
    // bar).
    void GetFrame(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) const;
    // The content's size in pixels; the document view becomes at least as
    // large as the visible area.
    void SetContentExtent(std::int32_t width, std::int32_t height);
    // Places the scroll view in the window and sizes the document view.
    virtual void SetContentSize(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // The content scrolled (only while a scroller is shown).
    virtual void OnScroll() {}
    void Redraw();
    void ScrollToY(std::int32_t y);

    std::int32_t GetVisibleWidth() const;
    std::int32_t GetVisibleHeight() const;
    std::int32_t GetScrollX() const;
    std::int32_t GetScrollY() const;
    bool IsVerticallyScrollable() const;
    bool IsHorizontallyScrollable() const;

    LWindow* window = nullptr;
    std::int32_t contentWidth = 0;
    std::int32_t contentHeight = 0;
    bool hasVerticalScroller = false;
    bool hasHorizontalScroller = false;
    bool reserved = false;
    LNativeView* scrollView = nullptr;
    LNativeView* documentView = nullptr;

protected:
    // The window's backing scale.
    double Scale() const;
    // Both views still exist.
    bool Live() const;

private:
    void Take(LWindow* target, LNativeView* scroll, LNativeView* document);

    LViewAnchorRef scrollAnchor_;
    LViewAnchorRef documentAnchor_;
};

class LScrollingPaintControl : public LScrollView, public LPaintControl {
public:
    // Sizes the scroll view, then measures the content and sets the extent.
    void SetContentSize(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    // Keeps the scroll offsets as the control's origin and repaints.
    void OnScroll() override;
    std::int32_t GetX() const override { return GetScrollX(); }
    std::int32_t GetY() const override { return GetScrollY(); }
    using LPaintControl::Paint;
    // Paints the visible area (measure false) or answers the content's size
    // (measure true, width and height written).
    virtual void Paint(LPaintContext& context, std::int32_t* height, std::int32_t* width, bool measure) = 0;
    // Paints the visible part: the control's size less the shown scrollers,
    // translated by the scroll offsets.
    void PaintScrolled(LPaintContext& context, std::int32_t width, std::int32_t height);
    void OnPaint(LPaintContext& context) override { PaintScrolled(context, controlWidth, controlHeight); }
};
