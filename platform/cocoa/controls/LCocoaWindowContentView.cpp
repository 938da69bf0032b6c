/*
 * Paints a window's background and switches its controls on and off as one. An LSubviewEnabler
 * holds the enabled state and pushes each change to the direct children, while an embedded view
 * also asks the framework view above it. Painting tries the attached offscreen surface first and
 * the plain fill last. A resize marks that surface dirty, and the next paint of it clears the
 * mark.
 */
#include "platform/cocoa/controls/LCocoaWindowContentView.h"

#include <QPainter>
#include <algorithm>

#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LOffscreenSurface.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LWindow.h"

namespace {

// The traits are asked first because a framework view can keep an enabled state apart from Qt's
// own; SetEnabled writes through the same route, so both agree.
bool AnswersEnabled(const QWidget* view) {
    LViewTraits* traits = LViewTraits::Of(view);
    return traits ? traits->IsViewEnabled() : view->isEnabled();
}

void SetEnabled(QWidget* view, bool enabled) {
    if (LViewTraits* traits = LViewTraits::Of(view)) {
        traits->SetViewEnabled(enabled);
    } else {
        view->setEnabled(enabled);
    }
}

}  // namespace

bool LSubviewEnabler::Set(QWidget* owner, bool enabled) {
    // A repeated disabling must stop here. A second pass would find the children disabled by the
    // first one, record them as disabled beforehand, and the next enabling would leave them off.
    if (enabled == enabled_) return false;
    enabled_ = enabled;
    if (!enabled) disabled_.clear();
    for (QObject* child : owner->children()) {
        auto* view = qobject_cast<QWidget*>(child);
        // Child widgets that are windows of their own, such as dialogs, keep their state.
        if (!view || view->isWindow()) continue;
        if (!enabled) {
            if (!AnswersEnabled(view)) {
                // With A enabled and B disabled, disabling records B and turns A off; enabling
                // then turns on A and skips B. The weak pointers keep a deleted child from
                // matching a new one at the same address.
                disabled_.emplace_back(view);
            } else {
                SetEnabled(view, false);
            }
        } else if (std::find(disabled_.begin(), disabled_.end(), view) == disabled_.end()) {
            SetEnabled(view, true);
        }
    }
    owner->update();
    return true;
}

LCocoaWindowContentView::LCocoaWindowContentView(LWindow* window, QWidget* parent, const QRect& rect)
    : LCocoaViewBase(rect, window, parent) {
    SetOpaque(true);
}

bool LCocoaWindowContentView::IsViewEnabled() const {
    if (parentEmbedded_) {
        // The holder applies its own rule in turn, so one disabled level disables the nested ones.
        // Without a framework view above, the view's own state decides.
        for (QWidget* up = parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
            // The nearest framework view above answers for the holder.
            if (LViewTraits* holder = LViewTraits::Of(up)) return enabler_.Enabled() && holder->IsViewEnabled();
        }
    }
    return enabler_.Enabled();
}

void LCocoaWindowContentView::SetViewEnabled(bool enabled) { enabler_.Set(this, enabled); }

void LCocoaWindowContentView::SetCurrentRadioButtonGroup(QWidget* group) {
    if (!group) return;
    if (std::find(radioGroups_.begin(), radioGroups_.end(), group) == radioGroups_.end()) radioGroups_.emplace_back(group);
    currentGroup_ = group;
}

void LCocoaWindowContentView::paintEvent(QPaintEvent* event) {
    if (LOffscreenSurface* surface = LOffscreenSurface::Of(LNativeViewOf(this))) {
        LWindow* host = surface->host;
        // Without a living host nothing is painted, not even the background.
        if (!host || !host->IsAlive()) return;
        const double scale = LViewGetBackingScale(host->view);
        const LRectD pixels{0, 0, width() * scale, height() * scale};
        QPainter painter(this);
        // The surface draws in pixels, the painter in points. At scale 2 a 100 by 50 view gives a
        // 200 by 100 pixel rectangle, and the factor 0.5 fits it back onto the view.
        if (scale > 1.0) painter.scale(1.0 / scale, 1.0 / scale);
        LPaintContext context;
        LQtPaintBinding binding(context, painter, LQtWidget(host->view));
        context.rect = pixels;
        surface->Paint(&context, pixels);
        surface->dirty = false;
        return;
    }
    // A view that is not opaque leaves what lies beneath.
    if (!IsOpaque()) return;
    QPainter painter(this);
    const LRGBColor fill = darkBackground_ ? LDarkGrey(75) : LSystemColors::WindowBackground();
    painter.fillRect(event->rect(), LToQColor(LOpaque(fill)));
}

void LCocoaWindowContentView::resizeEvent(QResizeEvent* event) {
    LCocoaViewBase::resizeEvent(event);
    if (LOffscreenSurface* surface = LOffscreenSurface::Of(LNativeViewOf(this))) {
        surface->dirty = true;
        surface->UpdateSize();
    }
    LViewRedrawTree(LNativeViewOf(this));
}
