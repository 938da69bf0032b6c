/*
 * Shows, moves and hides tooltips through a record that pairs one tooltip with a target widget.
 * The show functions fill in the text, refresh the parent window, check that the window is
 * visible, then position and show. The text has to be set before LTooltipShowAtTarget or
 * LTooltipShowAtPixel, because these use an existing tooltip and do not create one.
 */
#include "platform/cocoa/controls/LTooltipFunctions.h"

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

LBubbleTip::LBubbleTip(LWindow* owner) : owner_(owner) {}

LBubbleTip::~LBubbleTip() = default;

void LBubbleTip::Hide() {
    if (tooltip_) tooltip_->GiveWay();
}

void LBubbleTip::HideNow() {
    ForgetTarget();
    if (tooltip_) tooltip_->Hide();
}

void LBubbleTip::ForgetTarget() { SetTarget(nullptr); }

void LBubbleTip::SetTarget(QWidget* target) {
    // The QPointer turns null when the widget is destroyed, after which LTooltipShowAtTarget does
    // nothing.
    target_ = target;
    if (owner_) owner_->tooltipTarget = LNativeViewOf(target);
}

LCocoaTooltipImpl* LBubbleTip::Tooltip(bool bubble) {
    // The first call fixes the shape. Once a plain tooltip exists, a later request for a bubble
    // returns that same plain one.
    if (!tooltip_) tooltip_ = std::make_unique<LCocoaTooltipImpl>(QString(), bubble);
    return tooltip_.get();
}

LBubbleTip* LWindowBubbleTip(LWindow* window) {
    if (!window) return nullptr;
    if (!window->tooltip) window->tooltip = new LBubbleTip(window);
    // Null when the window holds another kind of LTooltipBubble; the show functions then return at
    // their Usable check.
    return dynamic_cast<LBubbleTip*>(window->tooltip);
}

namespace {

bool Usable(LWindow* window, LBubbleTip* record) { return window && record && window->IsAlive(); }

// The top-level widget around the window's view. It is looked up again for each show, so a view
// moved to another top level gets the right parent.
QWidget* ParentOf(LWindow* window) {
    QWidget* view = LQtWidget(window->view);
    return view ? view->window() : nullptr;
}


}  // namespace

void LTooltipShowAtControl(LWindow* window, LBubbleTip* record, std::int32_t id, const char* text,
                           const char* title) {
    if (!Usable(window, record)) return;
    record->Tooltip(true);
    // Has to come before SetTarget, since HideNow also clears the target.
    record->HideNow();
    QWidget* control = LQtWidget(LFindControlView(window->view, id));
    record->SetTarget(control);
    // With no such control the old tooltip is already gone and the record is left without a
    // target.
    if (!control) return;
    LTooltipSetText(window, record, text, title);
    LTooltipShowAtTarget(window, record);
}

void LTooltipSetText(LWindow* window, LBubbleTip* record, const char* text, const char* title) {
    if (!Usable(window, record)) return;
    LCocoaTooltipImpl* tooltip = record->Tooltip(true);
    tooltip->SetParentWindow(ParentOf(window));
    tooltip->SetText(LDisplayText(text), title != nullptr ? LDisplayText(title) : QString());
}

void LTooltipShowAtTarget(LWindow* window, LBubbleTip* record) {
    if (!Usable(window, record) || !record->ExistingTooltip() || !record->Target()) return;
    LCocoaTooltipImpl* tooltip = record->ExistingTooltip();
    tooltip->SetParentWindow(ParentOf(window));
    if (!LWindowIsVisible(window)) {
        // This drops the target too, so showing at the target again later needs a new SetTarget.
        record->HideNow();
        return;
    }
    tooltip->MoveToControl(record->Target());
    tooltip->Show();
}

void LTooltipShowAtPoint(LWindow* window, const char* text, std::int32_t x, std::int32_t y, const char* title) {
    LBubbleTip* record = LWindowBubbleTip(window);
    if (!Usable(window, record)) return;
    record->HideNow();
    // Creates the tooltip if there is none yet; LTooltipShowAtPixel would otherwise return without
    // showing anything.
    LTooltipSetText(window, record, text, title);
    LTooltipShowAtPixel(window, record, x, y);
}

void LTooltipShowAtPixel(LWindow* window, LBubbleTip* record, std::int32_t x, std::int32_t y) {
    if (!Usable(window, record) || !record->ExistingTooltip()) return;
    LCocoaTooltipImpl* tooltip = record->ExistingTooltip();
    tooltip->SetParentWindow(ParentOf(window));
    if (!LWindowIsVisible(window)) {
        record->HideNow();
        return;
    }
    tooltip->MoveToScreenPixel(x, y);
    tooltip->Show();
}

void LTooltipShowPlainAtPoint(LWindow* window, LBubbleTip* record, const char* text, std::int32_t x,
                              std::int32_t y) {
    if (!Usable(window, record)) return;
    LCocoaTooltipImpl* tooltip = record->Tooltip(false);
    tooltip->SetText(LDisplayText(text));
    tooltip->SetParentWindow(ParentOf(window));
    if (!LWindowIsVisible(window)) {
        tooltip->Hide();
        return;
    }
    tooltip->MoveToScreenPixel(x, y);
    tooltip->Show();
}

void LTooltipHideKeepTarget(LWindow* window, LBubbleTip* record) {
    if (!Usable(window, record) || !record->ExistingTooltip()) return;
    record->ExistingTooltip()->Hide();
}

LControlBubbleShower LBubbleTooltipShower() {
    return [](LWindow* window, std::int32_t id, const char* text) {
        // A null window yields a null record, which LTooltipShowAtControl ignores. The title is
        // fetched anew for each message.
        LTooltipShowAtControl(window, LWindowBubbleTip(window), id, text, LControlBubbleTitle());
    };
}
