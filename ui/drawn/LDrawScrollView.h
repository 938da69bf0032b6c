#pragma once
// LDrawScrollView: a drawn container whose content is larger than its
// rectangle and is moved under it by a scroll offset. It owns a vertical and
// a horizontal scroll bar and the corner square between them (children of
// their own, not in the child list), decides which bars are needed, lays them
// out along its right and bottom edges, and turns the bars' notifications,
// the wheel and requests to bring a child into view into new offsets.
//
// Offsets are 0 or negative: content point (cx, cy) shows at
// (cx + horizontalOffset, cy + verticalOffset) from the view's origin. The
// view also carries what a drawn editing field needs from its frame: enabled
// and focus flags, a caption, a font, a text format and light and dark
// colours.

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGuiFont.h"
#include "ui/drawn/LDrawContainer.h"

class LDrawScrollBar;
class LDrawScrollCorner;

enum : std::uint32_t {
    kLDrawGetVerticalOffset = 0x0C000102,
    kLDrawGetHorizontalOffset = 0x0C000103,
    kLDrawSetVerticalOffset = 0x0E000102,
    kLDrawSetHorizontalOffset = 0x0E000103,
    kLDrawGetLastScroll = 0x10000401,  // 8 bytes: last scroll kind, last notifying child
    kLDrawSetWheelToChildren = 0x1A000102,
};

class LDrawScrollView : public LDrawContainer {
public:
    LDrawScrollView(LDrawContainer* owner, std::int32_t id, const LDrawRect& created);
    // Destroys the bars first.
    ~LDrawScrollView() override;

    LDrawRect contentRect{};
    std::int32_t bottomMargin = 0;
    bool verticalBarShown = false;
    bool horizontalBarShown = false;
    LDrawScrollBar* verticalBar = nullptr;
    LDrawScrollBar* horizontalBar = nullptr;
    LDrawScrollCorner* corner = nullptr;
    std::int32_t horizontalOffset = 0;
    std::int32_t verticalOffset = 0;
    std::uint64_t verticalBarHandle = 0;
    std::uint64_t horizontalBarHandle = 0;
    std::uint64_t cornerHandle = 0;
    std::int32_t lastScrollKind = 0;  // 1 vertical, 2 horizontal, 0 other
    std::int32_t lastNotifyingChild = 0;
    bool wheelToChildrenFirst = false;
    bool verticalScrollingAllowed = true;
    bool pressed = false;
    bool enabled = true;
    LShortString caption;
    LDrawTextFormat textFormat{0, 1, 0, 3, 0, true, 0.0f};
    float heightAtCreation = 0;
    LFontDescription font;
    bool focused = false;
    LRGBColor disabledBackground{};
    LRGBColor textColour{};

    // Which bars the content needs at the current size.
    virtual void GetNeededScrollBars(bool* vertical, bool* horizontal);
    // The content rectangle from the visible children (plus the bottom margin).
    virtual void UpdateContentExtent();
    // Shows, places and ranges the bars and keeps the offsets in range.
    virtual void UpdateScrollBars();

    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;
    void Clear() override;
    // Requests of children, in content coordinates (moved by the offsets).
    void InvalidateRect(const LDrawRect& r) override;
    // Requests of the bars, in the view's coordinates.
    void InvalidateRectUnclipped(const LDrawRect& r) override;
    void NotifyChild(std::int32_t childId, std::int32_t code) override;
    void InvalidateChildRect(int axis, int delta, const LDrawRect& r) override;
    int ChildOriginX() override;
    int ChildOriginY() override;
    void OnHook() override { verticalScrollingAllowed = true; }
    void EnsureVisible(std::int32_t childId, std::int32_t value) override;

    // The font size and unit of a created view.
    void CreateStep();
    void CreateScrollBars();
    // The bar thickness (and arrow length): ScaleX(3).
    float BarThickness() { return float(ScaleX(3.0f)); }
    // The client rectangle (kLDrawGetBounds, owner coordinates).
    LDrawRect ClientRect();

protected:
    // Events that are not the bars', with the point in content coordinates.
    virtual int OnContentEvent(LDrawMessage& event);
    // The wheel: offered to the child under the pointer first when asked,
    // else the offset moves by the delta.
    int HandleWheel(LDrawMessage& event);
    // Scrolls by the state of a bar that notified.
    void ScrollByBar(bool vertical);
    void SetOffset(bool vertical, std::int32_t value);
    void DestroyBars();

private:
    LDrawScrollBar* BarAt(float x, float y);
    void TrackBarHover(float x, float y);
};
