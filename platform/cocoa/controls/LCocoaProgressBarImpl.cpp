/*
 * Shows progress as a whole per cent or as an endless animation, and lets portable code drive it
 * by window and control id. The free functions look the bar up on each call and do nothing when
 * the id finds no progress bar. While the bar is indeterminate its value waits in kept_, since
 * Qt's own value is lost, and it returns when the normal range does.
 */
#include "platform/cocoa/controls/LCocoaProgressBarImpl.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/controls/LProgressBarFunctions.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LWindow.h"

LCocoaProgressBarImpl::LCocoaProgressBarImpl(const QRect& rect, QWidget* parent)
    : QProgressBar(parent), LViewTraits(this) {
    setGeometry(rect);
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    show();
}

void LCocoaProgressBarImpl::EnableIndeterminate(bool indeterminate) {
    // Qt animates a bar whose range is 0 to 0, and forgets its value.
    if (indeterminate == IsIndeterminate()) return;
    if (indeterminate) {
        // Read before the range changes, which loses the value. Qt reports -1 for a bar that was
        // reset, and that is kept as 0.
        kept_ = value() < 0 ? 0 : value();
        setRange(0, 0);
    } else {
        setRange(0, 100);
        setValue(kept_);
    }
}

void LCocoaProgressBarImpl::SetPercent(int percent) {
    if (IsIndeterminate()) kept_ = percent;
    else setValue(percent);
}

void LCocoaProgressBarImpl::mousePressEvent(QMouseEvent* event) {
    LViewLoseEditControlFocus(this);
    QProgressBar::mousePressEvent(event);
}

void LCocoaProgressBarImpl::paintEvent(QPaintEvent* event) {
    // Over a dark window the bar's track is light grey while the window is
    // active, dark grey otherwise.
    QWidget* top = window();
    LViewTraits* content = nullptr;
    // The walk goes up from the parent, tries the top-level window last and stops at the nearest
    // view with a dark background.
    for (QWidget* up = parentWidget(); up && !content; up = up == top ? nullptr : up->parentWidget()) {
        LViewTraits* traits = LViewTraits::Of(up);
        if (traits && traits->HasDarkBackground()) content = traits;
    }
    // The fill goes under Qt's own drawing. The painter's scope ends before the base call, which
    // opens a painter on the same widget.
    if (content) {
        QPainter painter(this);
        painter.fillRect(rect(), isActiveWindow() ? QColor(170, 170, 170) : QColor(85, 85, 85));
    }
    QProgressBar::paintEvent(event);
}

namespace {

LCocoaProgressBarImpl* FindBar(LWindow* window, std::int32_t id) {
    if (!window) return nullptr;
    return dynamic_cast<LCocoaProgressBarImpl*>(LQtWidget(LFindControlView(window->view, id)));
}

LNativeView* MakeBar(LWindow* window, std::int32_t id, const QRect& rect) {
    QWidget* view = window ? LQtWidget(window->view) : nullptr;
    if (!view) return nullptr;
    auto* bar = new LCocoaProgressBarImpl(rect, view);
    bar->SetTag(id);
    return LNativeViewOf(bar);
}

}  // namespace

LNativeView* LProgressBarCreate(LWindow* window, std::int32_t id) {
    // At y -300 with height 30 the bar lies wholly above its parent's top edge, out of sight until
    // it is moved.
    return MakeBar(window, id, QRect(0, -300, 500, 30));
}

LNativeView* LProgressBarCreateAt(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y,
                                  std::int32_t width) {
    return MakeBar(window, id, QRect(x, y, width, 16));
}

void LProgressBarSetFraction(LWindow* window, std::int32_t id, double fraction) {
    if (LCocoaProgressBarImpl* bar = FindBar(window, id)) {
        // NaN would pass through the clamp and has no rounded value, and infinity is ignored too.
        // Finite values are clamped first: 0.126 gives 13, 1.7 gives 100.
        if (!std::isfinite(fraction)) return;
        bar->SetPercent(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100)));
    }
}

void LProgressBarSetIndeterminate(LWindow* window, std::int32_t id) {
    if (LCocoaProgressBarImpl* bar = FindBar(window, id)) bar->EnableIndeterminate(true);
}

void LProgressBarDisableIndeterminate(LWindow* window, std::int32_t id) {
    if (LCocoaProgressBarImpl* bar = FindBar(window, id)) bar->EnableIndeterminate(false);
}
