// How a self-drawn control binds to its host view, asks for repainting, takes
// the mouse capture and is drawn; the creation of host views.
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "foundation/system/LAssociatedData.h"
#include "foundation/threads/LTimerOwner.h"
#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LCocoaMouseCaptureImpl.h"
#include "platform/cocoa/controls/LCocoaPaintControlImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LNotificationCenter.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LPaintControl.h"
#include "ui/framework/LWindow.h"

namespace {

// The address of this constant, not its value, is the association key, so LViewSetTimerOwner and
// LViewTakeTimerOwner have to go on using this one object.
const char kTimerOwnerKey = 0;

// Null both for an anchor that was never taken and for one that no longer has a view, so callers
// need a single test before touching the widget.
QWidget* Alive(const LViewAnchorRef& anchor) { return anchor ? LQtWidget(anchor->View()) : nullptr; }

}  // namespace

// --- Binding ---------------------------------------------------------------------

bool LPaintControl::IsBound() const { return Alive(host_) != nullptr; }

LNativeView* LPaintControl::Target() const { return target_ ? target_->View() : nullptr; }

// Detach runs before anything is looked up, so a failed call leaves the control unbound even if it
// was bound before. With scrollHosted set, the id has to name an LCustomCocoaScrollView: that view
// becomes the host and its document view the drawing target. Otherwise host and target are the
// same widget.
bool LPaintControl::Attach(LWindow* window, std::int32_t id) {
    Detach();
    if (!window) return false;
    LNativeView* host = LFindControlView(window->view, id);
    LCocoaPaintControlImpl* target = nullptr;
    if (scrollHosted) {
        if (auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(LQtWidget(host))) {
            target = qobject_cast<LCocoaPaintControlImpl*>(scroll->DocumentView());
        }
    } else {
        target = qobject_cast<LCocoaPaintControlImpl*>(LQtWidget(host));
    }
    if (!target) return false;
    // Nothing below can fail. The raw hostView pointer is kept beside the anchor; code that runs
    // later has to ask the anchor first, as both observers do through IsBound.
    parent = window;
    hostView = host;
    host_ = LViewGetAnchor(host);
    target_ = LViewGetAnchor(LNativeViewOf(target));
    // A scale under 1 is raised to 1 in the stored value.
    backingScale = std::max(LViewGetBackingScale(host), 1.0);
    target->SetPaintControl(this);
    // A view that ignores mouse events gets no handler, so the flag has to be on the view before
    // the control is attached; LPaintControlCreate sets it.
    if (!target->IgnoresMouseEvents()) {
        mouseHandler.view = LNativeViewOf(target);
        mouseHandler.window = window;
        target->SetMouseHandler(&mouseHandler);
    }
    // Reads host_ and hostView, so it has to come after both are set.
    UpdateSize();
    target->SetOpaque(true);
    const LNativeWindowWidget* top = LNativeWindowWidget::Of(LQtWidget(host));
    // Both callbacks capture this, so neither registration may outlive the control; the stored ids
    // are what Detach needs to remove them.
    scaleObserver_ = LNotificationCenter::Default().AddObserver(
        kLWindowDidChangeBackingProperties, top ? LNativeWindowOf(const_cast<LNativeWindowWidget*>(top)) : nullptr,
        [this](const char*, const void*) {
            if (IsBound()) BackingScaleChanged(LViewGetBackingScale(hostView));
        });
    darkThemeObserver_ =
        LNotificationCenter::Default().AddObserver(kLDarkThemeDidChangeNotification, nullptr, [this](const char*, const void*) {
            if (!IsBound()) return;
            OnDarkThemeChanged();
            Invalidate();
        });
    return true;
}

// Tests the anchor object, not the live view: when the host widget is already destroyed the
// observers still have to be removed. A second call finds no anchor and returns at once.
void LPaintControl::Detach() {
    if (!host_) return;
    LNotificationCenter::Default().RemoveObserver(scaleObserver_);
    scaleObserver_ = 0;
    LNotificationCenter::Default().RemoveObserver(darkThemeObserver_);
    darkThemeObserver_ = 0;
    // The timer owner is reached through the host view, so this step is skipped once that view is
    // gone.
    if (QWidget* host = Alive(host_)) {
        if (LTimerOwner* timers = LViewTakeTimerOwner(LNativeViewOf(host))) timers->KillAllTimers();
    }
    LCocoaMouseCaptureImpl& capture = LCocoaMouseCaptureImpl::Shared();
    // Released only when this control's handler holds the capture; another control's capture goes
    // on undisturbed.
    if (capture.GetCapture() == &mouseHandler) capture.ReleaseCapture();
    mouseHandler.Detach();
    if (auto* target = qobject_cast<LCocoaPaintControlImpl*>(Alive(target_))) {
        // The view may have been given to another control since; clearing it without this test
        // would unbind that one.
        if (target->PaintControl() == this) target->SetPaintControl(nullptr);
    }
    // The anchors go last because the steps above still find the host and the target through them.
    host_.reset();
    target_.reset();
    hostView = nullptr;
    parent = nullptr;
}

void LPaintControl::Invalidate() {
    if (QWidget* target = Alive(target_); target && IsBound()) target->update();
}

// Turns control pixels into points of the target and rounds outward, so partly covered points are
// repainted too. At scale 2 with the control at 0, x 3 and width 4 give edges 1.5 and 3.5, which
// become points 1 to 3.
void LPaintControl::InvalidateRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    QWidget* target = Alive(target_);
    if (!target || !IsBound() || !parent) return;
    const double scale = LViewGetBackingScale(parent->view);
    // Control pixels are drawing-target pixels less the control's origin.
    const double left = (x + GetX()) / scale, top = (y + GetY()) / scale;
    const double right = (x + GetX() + width) / scale, bottom = (y + GetY() + height) / scale;
    // A QRect built from two points includes its bottom right corner, hence the -1 after rounding
    // up.
    const QRect rect(QPoint(int(std::floor(left)), int(std::floor(top))),
                     QPoint(int(std::ceil(right)) - 1, int(std::ceil(bottom)) - 1));
    target->update(rect);
}

// Takes edges instead of a size and does not add GetX and GetY, so the edges count from the
// drawing target's origin, not the control's. They are divided by the scale and rounded outward:
// at scale 2, left 3 and right 9 cover points 1 to 4.
void LPaintControl::InvalidateRectInPoints(std::int32_t left, std::int32_t top, std::int32_t right,
                                           std::int32_t bottom) {
    QWidget* target = Alive(target_);
    if (!target || !IsBound() || !parent) return;
    const double scale = LViewGetBackingScale(parent->view);
    const QRect rect(QPoint(int(std::floor(left / scale)), int(std::floor(top / scale))),
                     QPoint(int(std::ceil(right / scale)) - 1, int(std::ceil(bottom / scale)) - 1));
    target->update(rect);
}

// Measures the host, not the target, so a scroll-hosted control gets the size of the scroll view
// and not of its document. Fractions are cut off: 101 points at scale 1.5 give 151 pixels. Without
// a live host both sizes become 0.
void LPaintControl::UpdateSize() {
    QWidget* host = Alive(host_);
    if (!host) {
        controlWidth = controlHeight = 0;
        return;
    }
    const double scale = LViewGetBackingScale(hostView);
    controlWidth = static_cast<std::int32_t>(host->width() * scale);
    controlHeight = static_cast<std::int32_t>(host->height() * scale);
}

// Also true when the capture is already held; it is then not set a second time. False only without
// a live target.
bool LPaintControl::CaptureMouse() {
    QWidget* target = Alive(target_);
    if (!target) return false;
    LCocoaMouseCaptureImpl& capture = LCocoaMouseCaptureImpl::Shared();
    if (capture.GetCapture() != &mouseHandler) capture.SetCapture(&mouseHandler, target);
    return true;
}

void LPaintControl::ReleaseCapture() {
    LCocoaMouseCaptureImpl& capture = LCocoaMouseCaptureImpl::Shared();
    if (capture.GetCapture() == &mouseHandler) capture.ReleaseCapture();
}

bool LPaintControl::HoldsCapture() const { return LCocoaMouseCaptureImpl::Shared().GetCapture() == &mouseHandler; }

// --- Drawing ------------------------------------------------------------------------

void LPaintControl::Draw(LGraphicsPort* port, const LRectD& dirty) {
    QWidget* target = Alive(target_);
    if (!port || !port->painter || !parent || !parent->IsAlive() || !target) return;
    QPainter& painter = *port->painter;
    const double scale = LViewGetBackingScale(parent->view);
    // Paired with the restore at the end, which undoes the scaling and the clip for whoever uses
    // the painter next.
    painter.save();
    LRectD update = dirty;
    // The painter arrives in points. Shrinking it by the scale makes one unit one pixel, and the
    // dirty rectangle grows to match: at scale 2, (10, 0, 50, 20) becomes (20, 0, 100, 40).
    if (scale > 1.0) {
        painter.scale(1.0 / scale, 1.0 / scale);
        update = {dirty.x * scale, dirty.y * scale, dirty.width * scale, dirty.height * scale};
    }
    {
        // The inner block ends the lives of the binding and the context before the painter's state
        // is restored.
        LPaintContext context;
        const QFont font = target->font();
        LQtPaintBinding binding(context, painter, target, &font);
        // Moves the dirty rectangle into control coordinates, the reverse of the offset
        // InvalidateRect adds.
        context.rect = {update.x - GetX(), update.y - GetY(), update.width, update.height};
        auto* host = qobject_cast<LCocoaPaintControlImpl*>(target);
        // A target that is not a paint-control view counts as disabled here.
        if (dimWhenDisabled && (!host || !host->IsViewEnabled())) context.SetGlobalAlpha(0.5f);
        // Clips to a rounded rectangle one pixel inside the target on every side: 100 points at
        // scale 2 give w 198, so the path runs from 1 to 199. It goes clockwise from the top left;
        // Qt counts arc angles counter-clockwise from three o'clock, so each corner sweeps by -90.
        if (cornerRadius != 0) {
            const double r = cornerRadius;
            const double w = target->width() * scale - 2, h = target->height() * scale - 2;
            QPainterPath clip;
            clip.moveTo(r + 1, 1);
            clip.lineTo(w + 1 - r, 1);
            clip.arcTo(QRectF(w + 1 - 2 * r, 1, 2 * r, 2 * r), 90, -90);
            clip.lineTo(w + 1, h + 1 - r);
            clip.arcTo(QRectF(w + 1 - 2 * r, h + 1 - 2 * r, 2 * r, 2 * r), 0, -90);
            clip.lineTo(r + 1, h + 1);
            clip.arcTo(QRectF(1, h + 1 - 2 * r, 2 * r, 2 * r), 270, -90);
            clip.lineTo(1, r + 1);
            clip.arcTo(QRectF(1, 1, 2 * r, 2 * r), 180, -90);
            clip.closeSubpath();
            // Intersecting keeps the clip the painter came with; replacing it would let the
            // control draw outside the area being repainted.
            painter.setClipPath(clip, Qt::IntersectClip);
        }
        OnPaint(context);
    }
    painter.restore();
}

// --- Host views ---------------------------------------------------------------------

LNativeView* LPaintControlCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height, const LPaintControlFlags& flags) {
    QWidget* windowView = LWindowWidget(window);
    if (!windowView) return nullptr;
    const QRect rect(x, y, width, height);
    LCocoaPaintControlImpl* view = nullptr;
    QWidget* outer = nullptr;
    // The outer widget carries the id in both cases, so a lookup by id finds the scroll view when
    // there is one, which is what Attach expects of a scrollHosted control.
    if (!flags.horizontalScroller && !flags.verticalScroller) {
        view = new LCocoaPaintControlImpl(rect, id, window, windowView);
        outer = view;
    } else {
        auto* scroll = new LCustomCocoaScrollView(rect, id, windowView);
        scroll->SetScrollers(flags.horizontalScroller != 0, flags.verticalScroller != 0);
        if (window->UsesDarkTheme()) scroll->EnableDarkTheme(true);
        // Made without a parent widget, since SetSubView puts it into the scroll view.
        view = new LCocoaPaintControlImpl(QRect(QPoint(0, 0), scroll->viewport()->size()), -1, window);
        scroll->SetSubView(view);
        outer = scroll;
    }
    // The flags go to the paint-control view even when the scroll view is the one returned.
    view->SetLayerBacked(flags.layerBacked != 0);
    view->SetIgnoresMouseEvents(flags.ignoresMouseEvents != 0);
    outer->show();
    view->show();
    return LNativeViewOf(outer);
}

void LViewSetTimerOwner(LNativeView* view, LTimerOwner* owner) {
    if (view) LAssociatedData::SetData(owner, view, &kTimerOwnerKey);
}

// The owner is read before the association is cleared; the other way round it would be lost and
// its timers could not be stopped.
LTimerOwner* LViewTakeTimerOwner(LNativeView* view) {
    if (!view) return nullptr;
    auto* owner = static_cast<LTimerOwner*>(LAssociatedData::GetData(view, &kTimerOwnerKey));
    LAssociatedData::SetData(nullptr, view, &kTimerOwnerKey);
    return owner;
}
