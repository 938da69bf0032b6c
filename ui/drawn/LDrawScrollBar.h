#pragma once
// Drawn scroll bars: the vertical and horizontal bars and the corner square
// that a scrolling element owns. A bar paints itself with flat colours and
// triangles, tracks the mouse, repeats while an arrow is held (once at the
// press, again after 0.5 s, then every 0.04 s) and tells its parent through
// Notify that the user wants to scroll; the parent reads the bar's state
// (kLDrawGetScrollInfo) and moves its content. Bars never move content and
// never send commands to a window.
//
// `position` is the content's scroll offset: 0 at the start, negative when
// scrolled; `fraction` is the same as 0..1 of the scrollable distance.

#include <cstdint>

#include "ui/drawn/LDrawElement.h"
#include "ui/drawn/LDrawTimer.h"

enum : std::uint32_t {
    kLDrawResetScroll = 0x06000102,
    kLDrawSetScrollPosition = 0x0E000101,  // 32-bit position
    kLDrawGetScrollInfo = 0x10000103,      // LDrawScrollInfo out, size 20
    kLDrawSetScrollRange = 0x1E000101,     // pointer to a float
};

// What a bar is doing.
enum : std::int32_t {
    kLDrawScrollIdle = 0,
    kLDrawScrollDragging = 1,
    kLDrawScrollBackHeld = 2,
    kLDrawScrollForwardHeld = 4,
    kLDrawScrollPageBack = 6,
    kLDrawScrollPageForward = 8,
};

// Parts a bar's mouse is over.
enum : std::int32_t {
    kLDrawPartThumb = 0,
    kLDrawPartBackArrow = 1,
    kLDrawPartForwardArrow = 2,
    kLDrawPartNone = 3,
};

inline constexpr std::int64_t kLDrawScrollRepeatDelayMs = 500;
inline constexpr std::int64_t kLDrawScrollRepeatMs = 40;

#pragma pack(push, 4)
struct LDrawScrollInfo {
    std::int32_t state = 0;
    float range = 0;
    float length = 0;
    float position = 0;
    float fraction = 0;
};
#pragma pack(pop)
static_assert(sizeof(LDrawScrollInfo) == 20);

class LDrawScrollBar : public LDrawElement {
public:
    ~LDrawScrollBar() override;

    float range = 0;
    float thumbProportion = 1.0f;
    float arrowLength = 0;
    float position = 0;
    float length = 0;
    float fraction = 0;
    float ratio = 1.0f;
    std::uint8_t canScrollBack = 0;
    std::uint8_t canScrollForward = 1;
    std::int32_t hoverPart = kLDrawPartNone;
    LDrawRect backArrow{}, forwardArrow{}, thumb{};
    LDrawRect thumbAtPress{};
    float pressX = 0, pressY = 0;
    std::int32_t state = kLDrawScrollIdle;

    void Paint(LPaintContext& context) override;
    int HandleMessage(LDrawMessage& message) override;
    int OnEvent(LDrawMessage& event) override;

    virtual void OnMouseDown(std::int32_t x, std::int32_t y);
    virtual void OnMouseMove(std::int32_t x, std::int32_t y);
    virtual void Layout();
    virtual void SetPosition(std::int32_t p);

    bool IsVertical() const { return vertical_; }
    bool TimerInstalled() { return timer_.Installed(); }

protected:
    LDrawScrollBar(LDrawContainer* owner, std::int32_t id, bool vertical);

private:
    // Coordinates along and across the bar.
    float Start(const LDrawRect& r) const { return vertical_ ? r.top : r.left; }
    float End(const LDrawRect& r) const { return vertical_ ? r.bottom : r.right; }
    float Along(float x, float y) const { return vertical_ ? y : x; }
    void SetAlong(LDrawRect* r, float start, float end) const;
    // Redraws a part (bar coordinates) in the parent.
    void RedrawPart(const LDrawRect& part);
    void Release();
    void Leave();
    void OnRepeat();

    bool vertical_;
    bool dark_;
    LDrawTimer timer_;
};

class LDrawVScrollBar final : public LDrawScrollBar {
public:
    LDrawVScrollBar(LDrawContainer* owner, std::int32_t id) : LDrawScrollBar(owner, id, true) {}
};

class LDrawHScrollBar final : public LDrawScrollBar {
public:
    LDrawHScrollBar(LDrawContainer* owner, std::int32_t id) : LDrawScrollBar(owner, id, false) {}
};

// A plain element that fills its rectangle with its colour.
class LDrawScrollCorner : public LDrawElement {
public:
    LDrawScrollCorner(LDrawContainer* owner, std::int32_t id);
    void Paint(LPaintContext& context) override;
};
