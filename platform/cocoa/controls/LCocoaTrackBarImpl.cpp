/*
 * Puts a value bubble and window commands on a QSlider, and adds a stepper with an upper and a
 * lower half. The track bar lets Qt move the knob and marks the span of each input event, so that
 * changes made by the user reach the window and those made by the program do not. A mouse press
 * starts the bubble's tracking, changes refresh it and the release ends it. The stepper keeps its
 * own clamped value and reports a click through its Action signal. Both controls try their dark
 * painting first and otherwise draw through the style.
 */
#include "platform/cocoa/controls/LCocoaTrackBarImpl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/qt/LQtViews.h"

// Value bubble.

LCocoaSliderCellImpl::LCocoaSliderCellImpl(QSlider* slider) : QObject(slider), slider_(slider) {
    // Made without a parent so that it is a window of its own and can reach beyond the slider. No
    // parent deletes it either, so the destructor does.
    auto* bubble = new QLabel();
    bubble->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    bubble->setAlignment(Qt::AlignCenter);
    bubble->setMargin(3);
    bubble_ = bubble;
}

LCocoaSliderCellImpl::~LCocoaSliderCellImpl() { delete bubble_.data(); }

void LCocoaSliderCellImpl::StopTracking() {
    // With the flag down, a later value change cannot bring the bubble back before the next press.
    tracking_ = false;
    if (bubble_) bubble_->hide();
}

void LCocoaSliderCellImpl::UpdateTooltip() {
    if (!tracking_ || !bubble_) return;
    bubble_->hide();
    bubble_->setText(QString::number(slider_->value()));
    bubble_->adjustSize();
    QStyleOptionSlider option;
    // QSlider keeps initStyleOption protected, so what the style needs to find the knob is filled
    // in by hand.
    option.initFrom(slider_);
    option.orientation = slider_->orientation();
    option.minimum = slider_->minimum();
    option.maximum = slider_->maximum();
    option.sliderPosition = slider_->sliderPosition();
    option.sliderValue = slider_->value();
    // Qt's own option is upside down for a vertical slider of normal appearance, which puts the
    // highest value on top. Without this the style would give the knob's mirrored place.
    option.upsideDown = slider_->orientation() == Qt::Vertical;
    knobBounds_ = slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider_);
    // The bubble's bottom centre sits at the knob's top centre.
    const QPoint knobTop = slider_->mapToGlobal(QPoint(knobBounds_.center().x(), knobBounds_.top()));
    // Relies on the size adjustSize has just set for the new number. With the knob's top at 200,
    // 100 and a bubble 30 by 20, the corner goes to 185, 80.
    bubble_->move(knobTop.x() - bubble_->width() / 2, knobTop.y() - bubble_->height());
    bubble_->show();
}

// Track bar.

LCocoaTrackBarImpl::LCocoaTrackBarImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), LViewTraits(this), window_(window), cell_(new LCocoaSliderCellImpl(this)) {
    setGeometry(rect);
    // The shape decides: a bar 20 wide and 100 high is vertical, a square one horizontal.
    // resizeEvent repeats the test.
    setOrientation(rect.height() > rect.width() ? Qt::Vertical : Qt::Horizontal);
    setRange(0, 100);
    connect(this, &QSlider::valueChanged, this, [this] {
        // Qt emits valueChanged for the program's changes too; userChange_ is up only while an
        // input handler passes its event to Qt.
        if (userChange_) TrackBarChanged();
    });
    show();
}

void LCocoaTrackBarImpl::TrackBarChanged() {
    if (!window_) return;
    // The bubble comes before the command, whose receiver may destroy the bar. It needs tracking,
    // so a change by key alone shows none.
    if (showToolTip_) cell_->UpdateTooltip();
    LViewSendCommandWithKey(LNativeViewOf(this), &kLSliderCommandKey, window_);
}

void LCocoaTrackBarImpl::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled()) return;
    QPointer<LCocoaTrackBarImpl> self(this);
    LViewLoseEditControlFocus(this);
    // Sent before Qt handles the press, so the receiver still finds the old value. It may destroy
    // the bar, hence the check before any field is touched.
    LViewSendCommandWithKey(LNativeViewOf(this), &kLTrackBarPressCommandKey, window_);
    if (!self) return;
    pressed_ = true;
    cell_->StartTracking();
    userChange_ = true;
    QSlider::mousePressEvent(event);
    if (self) userChange_ = false;
}

void LCocoaTrackBarImpl::mouseMoveEvent(QMouseEvent* event) {
    // A move counts as the user's only while a press is under way.
    userChange_ = pressed_;
    QPointer<LCocoaTrackBarImpl> self(this);
    QSlider::mouseMoveEvent(event);
    if (self) userChange_ = false;
}

void LCocoaTrackBarImpl::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<LCocoaTrackBarImpl> self(this);
    userChange_ = pressed_;
    // Qt finishes first, so a last change of value still goes out before the release command.
    QSlider::mouseReleaseEvent(event);
    if (!self) return;
    userChange_ = false;
    if (!pressed_) return;
    // The state and the bubble are settled first, because the bar may be gone once the command has
    // been sent.
    pressed_ = false;
    cell_->StopTracking();
    LViewSendCommandWithKey(LNativeViewOf(this), &kLTrackBarReleaseCommandKey, window_);
}

void LCocoaTrackBarImpl::keyPressEvent(QKeyEvent* event) {
    QPointer<LCocoaTrackBarImpl> self(this);
    // Keys change the value without a press, so they need the mark as well; they send neither the
    // press nor the release command.
    userChange_ = true;
    QSlider::keyPressEvent(event);
    if (self) userChange_ = false;
}

void LCocoaTrackBarImpl::resizeEvent(QResizeEvent* event) {
    QSlider::resizeEvent(event);
    setOrientation(height() > width() ? Qt::Vertical : Qt::Horizontal);
}

QRect LCocoaTrackBarImpl::BarRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

std::vector<LCocoaTrackBarImpl::Tick> LCocoaTrackBarImpl::TickMarks() const {
    std::vector<Tick> ticks;
    if (tickMarks_ <= 0) return ticks;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect bar = BarRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const double knob = horizontal ? handle.width() : handle.height();
    const double length = (horizontal ? width() : height()) - knob;
    constexpr double kTickLength = 4;
    for (int index = 0; index < tickMarks_; ++index) {
        // Ticks follow the knob's centre, which travels the bar's length less one knob. With a
        // width of 210, a knob of 10 and 5 ticks they stand at 5, 55, 105, 155 and 205. A single
        // tick goes to the middle, which also avoids dividing by zero.
        const double at = knob / 2 + (tickMarks_ == 1 ? length / 2 : length * index / (tickMarks_ - 1));
        const double edge = horizontal ? bar.bottom() + 1 : bar.right() + 1;
        ticks.push_back({at, edge + 6, edge + kTickLength + 6});
    }
    return ticks;
}

void LCocoaTrackBarImpl::EnableDarkThemeForView(bool on) {
    // Replaces a count set earlier: the dark bar has no ticks, and going back to light gives 10.
    SetNumberOfTickMarks(on ? 0 : 10);
    if (on) LDarkImage(310);  // the knob, loaded once
}

bool LCocoaTrackBarImpl::PaintDark(QPainter& painter, const QStyleOptionSlider& option) {
    // False hands the painting back to paintEvent, so a vertical bar keeps the style's look in the
    // dark theme too.
    if (!IsDarkThemeEnabled() || orientation() != Qt::Horizontal) return false;
    LDarkPaintSliderBar(painter, QRectF(rect()), cell_->HueFilling(), cell_->GradientStart(), cell_->GradientEnd(),
                        isEnabled());
    // Qt's handle is centred on the groove already, where the knob belongs.
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    cell_->SetKnobBounds(LDarkPaintSliderKnob(painter, QRectF(handle), isEnabled()).toAlignedRect());
    // When the knob's picture is empty the style draws the handle, so the bar still has one.
    if (LDarkImage(310).IsEmpty()) {
        QStyleOptionSlider knob = option;
        knob.subControls = QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &knob, &painter, this);
    }
    return true;
}

void LCocoaTrackBarImpl::paintEvent(QPaintEvent*) {
    if (visibleRegion().isEmpty()) return;
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Keeps the style from drawing ticks of its own beside those drawn below.
    option.tickPosition = QSlider::NoTicks;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (PaintDark(painter, option)) return;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    cell_->SetKnobBounds(style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this));
    // The ticks: grey 64 hairlines 6 points beyond the bar.
    QPen hairline(QColor(64, 64, 64));
    // A width of 0 makes the pen one device pixel wide at any scale; with antialiasing off the
    // line is not smeared over two.
    hairline.setWidth(0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(hairline);
    for (const Tick& tick : TickMarks()) {
        // A tick's "at" runs along the bar and "from" and "to" across it, so a vertical bar swaps
        // the coordinates.
        if (orientation() == Qt::Horizontal) painter.drawLine(QPointF(tick.at, tick.from), QPointF(tick.at, tick.to));
        else painter.drawLine(QPointF(tick.from, tick.at), QPointF(tick.to, tick.at));
    }
}

// Stepper.

LCocoaStepperImpl::LCocoaStepperImpl(const QRect& rect, QWidget* parent) : QWidget(parent), LViewTraits(this) {
    setGeometry(rect);
    // Without tracking Qt sends moves only while a button is held, and the dark painter would not
    // learn of hovering.
    setMouseTracking(true);
    darkPainter_.view = this;
    darkPainter_.FrameChanged(QRectF(QPointF(), QSizeF(size())));
    show();
}

void LCocoaStepperImpl::SetMinValue(double value) {
    min_ = value;
    SetValue(value_);
}

void LCocoaStepperImpl::SetMaxValue(double value) {
    max_ = value;
    SetValue(value_);
}

void LCocoaStepperImpl::SetValue(double value) {
    // std::clamp needs its lower bound not to exceed the upper one, which can happen between
    // SetMinValue and SetMaxValue. With a minimum of 10 and a maximum of 5 the value becomes 10.
    value_ = std::clamp(value, min_, std::max(min_, max_));
    update();
}

void LCocoaStepperImpl::SizeToFit() { resize(15, 22); }

void LCocoaStepperImpl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (IsDarkThemeEnabled()) darkPainter_.MouseDown(event->position());
    // In a stepper 22 high, a press at 10.9 steps up and one at 11 steps down.
    pressedHalf_ = event->position().y() < height() / 2.0 ? 1 : -1;
    SetValue(value_ + pressedHalf_ * increment_);
    update();
    // Emitted last, with the new value in place for the receiver. It also comes when the limits
    // kept the value from changing.
    emit Action();
}

void LCocoaStepperImpl::mouseMoveEvent(QMouseEvent* event) {
    if (IsDarkThemeEnabled()) darkPainter_.MouseOver(event->position());
}

void LCocoaStepperImpl::mouseReleaseEvent(QMouseEvent* event) {
    pressedHalf_ = 0;
    // The pointer may still be over the stepper, so the dark painter goes back to hovering, not to
    // its idle state.
    if (IsDarkThemeEnabled()) darkPainter_.MouseOver(event->position());
    update();
}

void LCocoaStepperImpl::leaveEvent(QEvent* event) {
    if (IsDarkThemeEnabled()) darkPainter_.MouseExited();
    QWidget::leaveEvent(event);
}

void LCocoaStepperImpl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The dark painter keeps its own copy of the frame, which has to follow each resize.
    darkPainter_.FrameChanged(QRectF(QPointF(), QSizeF(size())));
}

// The flag is not needed, since painting asks IsDarkThemeEnabled; this only refreshes the
// painter's view and frame.
void LCocoaStepperImpl::EnableDarkThemeForView(bool) {
    darkPainter_.view = this;
    darkPainter_.FrameChanged(QRectF(QPointF(), QSizeF(size())));
    update();
}

bool LCocoaStepperImpl::DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) {
    LDarkPaintStepper(painter, bounds, darkPainter_, isEnabled(), LDarkMetricsForView(this).value_or(LDarkMetrics{}));
    return true;
}

void LCocoaStepperImpl::paintEvent(QPaintEvent*) {
    if (visibleRegion().isEmpty()) return;
    QPainter painter(this);
    // When the dark drawing reports that it did nothing, the light one below takes over.
    if (IsDarkThemeEnabled() && LViewDrawRectDarkTheme(this, painter)) return;
    const int half = height() / 2;
    // The lower half takes the odd pixel: a height of 23 splits into 11 and 12.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int part = 0; part < 2; ++part) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = halves[part];
        if (pressedHalf_ == (part == 0 ? 1 : -1)) option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        style()->drawPrimitive(part == 0 ? QStyle::PE_IndicatorSpinUp : QStyle::PE_IndicatorSpinDown, &option,
                               &painter, this);
    }
}
