#include "platform/cocoa/controls/LCocoaScrollBarImpl.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LDarkPainters.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/qt/LQtViews.h"

LCocoaScrollBarImpl::LCocoaScrollBarImpl(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), LViewTraits(this) {}

LCocoaScrollBarImpl::LCocoaScrollBarImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QScrollBar(rect.height() > rect.width() ? Qt::Vertical : Qt::Horizontal, parent), LViewTraits(this),
      window_(window) {
    setGeometry(rect);
    show();
}

void LCocoaScrollBarImpl::SetID(std::int32_t id) {
    SetTag(id);
    if (actionConnected_) return;
    actionConnected_ = true;
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
        // The action comes before the value follows the slider: the owner
        // reads the new value.
        setValue(sliderPosition());
        LViewSendCommandWithKey(LNativeViewOf(this), &kLScrollBarCommandKey, window_);
    });
}

bool LCocoaScrollBarImpl::DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) {
    if (!LWindowIsAlive(LViewFindParentWindow(LNativeViewOf(this)))) return true;
    const std::optional<LDarkMetrics> metrics = LDarkMetricsForView(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const double scale = devicePixelRatioF();
    const LRectangle knob{static_cast<std::int32_t>(slider.left() * scale), static_cast<std::int32_t>(slider.top() * scale),
                          static_cast<std::int32_t>((slider.right() + 1) * scale),
                          static_cast<std::int32_t>((slider.bottom() + 1) * scale)};
    LDarkPaintScrollBar(painter, bounds, knob, isEnabled(), metrics.value_or(LDarkMetrics{}));
    return true;
}

void LCocoaScrollBarImpl::paintEvent(QPaintEvent* event) {
    if (IsDarkThemeEnabled()) {
        QPainter painter(this);
        LViewDrawRectDarkTheme(this, painter);
        return;
    }
    QScrollBar::paintEvent(event);
    // The style draws the knob lighter than its track, so the track's shaded
    // part beside it reads as the knob: scrolled fully right, the "knob"
    // would sit at the left. The knob is drawn over in a grey that stands
    // out from the track.
    if (!isEnabled() || maximum() <= minimum()) return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (knob.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(150, 150, 150));
    painter.setBrush(QColor(194, 194, 194));
    painter.drawRoundedRect(QRectF(knob).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
}
