#pragma once
// The bubble tooltips of windows and controls, driven through plain
// functions. A bubble record holds a tooltip (made on first use, owned) and
// the control it points at (not owned). Each window keeps one record of its
// own (LWindowBubbleTip); a control may keep another. Every function does
// nothing unless the window is alive (its view sits in a view tree and it is
// not ending). Screen positions are framework pixels. Main thread.
//
// LStartPlatform installs LBubbleTooltipShower as the shower of the bubble
// messages controls show at themselves (LControlBubble.h).

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LWindowTooltip.h"
#include "ui/framework/LTooltipBubble.h"

class LCocoaTooltipImpl;
class LWindow;

class LBubbleTip : public LTooltipBubble {
public:
    // A record kept by the window (its target is mirrored in the window's
    // tooltipTarget) or, with null, by a control.
    explicit LBubbleTip(LWindow* owner = nullptr);
    ~LBubbleTip() override;

    // What the window's events call: a plain tooltip goes, a bubble stays
    // (LCocoaTooltipImpl::GiveWay).
    void Hide() override;
    void ForgetTarget() override;
    // Takes the tooltip away whatever it is, and forgets its target: a new
    // one replaces it, or its window is not on screen.
    void HideNow();

    // Made on first use with the bubble shape (or the plain one).
    LCocoaTooltipImpl* Tooltip(bool bubble = true);
    LCocoaTooltipImpl* ExistingTooltip() const { return tooltip_.get(); }
    QWidget* Target() const { return target_; }
    void SetTarget(QWidget* target);

private:
    LWindow* owner_;
    std::unique_ptr<LCocoaTooltipImpl> tooltip_;
    QPointer<QWidget> target_;
};

// The window's own record, made on first use.
LBubbleTip* LWindowBubbleTip(LWindow* window);

// Hides the record's tooltip and makes the control with the id its target;
// when the control exists, shows the text at it.
// With a title (null: none) in bold above the text.
void LTooltipShowAtControl(LWindow* window, LBubbleTip* record, std::int32_t id, const char* text,
                           const char* title = nullptr);
// With a title (null or empty: none) in bold above the text.
void LTooltipSetText(LWindow* window, LBubbleTip* record, const char* text, const char* title = nullptr);
// At the record's target while the window is visible; hidden otherwise.
void LTooltipShowAtTarget(LWindow* window, LBubbleTip* record);
void LTooltipShowAtPixel(LWindow* window, LBubbleTip* record, std::int32_t x, std::int32_t y);
// Without hiding first; a tooltip made here is a plain rectangle. While the
// window is not visible it is only hidden, its target kept.
void LTooltipShowPlainAtPoint(LWindow* window, LBubbleTip* record, const char* text, std::int32_t x,
                              std::int32_t y);
void LTooltipHideKeepTarget(LWindow* window, LBubbleTip* record);

// Shows a control's bubble message with the window's own record.
LControlBubbleShower LBubbleTooltipShower();
