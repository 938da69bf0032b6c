#pragma once
// The track bar (the framework's slider, with ten tick marks and an optional
// bubble showing the value while the knob is dragged) and the stepper of
// the numeric input. Platform code only.
//
// A press on an enabled track bar sends the command under the press key
// before anything moves, the slider-key command for each movement made by
// the user, and the release-key command after the mouse is released.

#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <optional>
#include <QWidget>
#include <vector>

#include "platform/cocoa/controls/LDarkPainters.h"
#include "platform/qt/LViewTraits.h"

class LWindow;

// The value bubble of a track bar: shown above the knob while it is dragged.
class LCocoaSliderCellImpl : public QObject {
    Q_OBJECT
public:
    explicit LCocoaSliderCellImpl(QSlider* slider);
    ~LCocoaSliderCellImpl() override;

    void StartTracking() { tracking_ = true; }
    void StopTracking();
    bool IsTracking() const { return tracking_; }
    // While tracking: the whole-number value in the bubble at the knob.
    void UpdateTooltip();
    QWidget* Bubble() const { return bubble_; }
    QString BubbleText() const { return bubble_ ? bubble_->text() : QString(); }
    bool BubbleShown() const { return bubble_ && bubble_->isVisible(); }
    // The knob rectangle of the last drawing (points of the slider).
    QRect KnobBounds() const { return knobBounds_; }
    void SetKnobBounds(const QRect& bounds) { knobBounds_ = bounds; }
    // The dark bar's filling: hue columns, else the gradient from the
    // starting to the ending colour when both are set, else plain.
    void EnableHueFilling(bool on) { hueFilling_ = on; }
    bool HueFilling() const { return hueFilling_; }
    void SetGradientStartingColor(std::optional<LRGBColor> start, std::optional<LRGBColor> end) {
        gradientStart_ = start;
        gradientEnd_ = end;
    }
    const std::optional<LRGBColor>& GradientStart() const { return gradientStart_; }
    const std::optional<LRGBColor>& GradientEnd() const { return gradientEnd_; }

private:
    QSlider* slider_;
    bool hueFilling_ = false;
    std::optional<LRGBColor> gradientStart_;
    std::optional<LRGBColor> gradientEnd_;
    QPointer<QLabel> bubble_;
    bool tracking_ = false;
    QRect knobBounds_;
};

class LCocoaTrackBarImpl : public QSlider, public LViewTraits {
    Q_OBJECT
public:
    LCocoaTrackBarImpl(const QRect& rect, LWindow* window, QWidget* parent);

    LWindow* KestWindow() const { return window_; }
    void SetID(std::int32_t id) { SetTag(id); }
    bool ShowToolTip() const { return showToolTip_; }
    void SetShowToolTip(bool show) { showToolTip_ = show; }
    int NumberOfTickMarks() const { return tickMarks_; }
    void SetNumberOfTickMarks(int count) { tickMarks_ = count < 0 ? 0 : count; update(); }
    LCocoaSliderCellImpl* Cell() const { return cell_; }
    // The hairline tick marks: x (horizontal bar) or y of each, and the span
    // across the bar, in points.
    struct Tick {
        double at;
        double from;
        double to;
    };
    std::vector<Tick> TickMarks() const;

    bool IsViewEnabled() const override { return isEnabled(); }
    void SetViewEnabled(bool enabled) override { setEnabled(enabled); }
    // Dark: no tick marks, the knob picture; light: 10 tick marks.
    void EnableDarkThemeForView(bool on) override;
    void EnableHueFilling(bool on) {
        cell_->EnableHueFilling(on);
        update();
    }
    void SetGradientStartingColor(std::optional<LRGBColor> start, std::optional<LRGBColor> end) {
        cell_->SetGradientStartingColor(start, end);
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TrackBarChanged();
    // The dark bar and knob of a horizontal track bar; false when the view
    // draws light.
    bool PaintDark(QPainter& painter, const QStyleOptionSlider& option);
    QRect BarRect() const;

    LWindow* window_;
    LCocoaSliderCellImpl* cell_;
    bool showToolTip_ = false;
    bool userChange_ = false;
    bool pressed_ = false;
    int tickMarks_ = 10;
};

// The stepper: a click on the upper half adds the increment, on the lower
// half takes it away, clamped to the range (no wrapping); each click is the
// stepper's action.
class LCocoaStepperImpl : public QWidget, public LViewTraits {
    Q_OBJECT
public:
    explicit LCocoaStepperImpl(const QRect& rect, QWidget* parent);

    double MinValue() const { return min_; }
    double MaxValue() const { return max_; }
    double Increment() const { return increment_; }
    double Value() const { return value_; }
    void SetMinValue(double value);
    void SetMaxValue(double value);
    void SetIncrement(double value) { increment_ = value; }
    // Clamped to the range.
    void SetValue(double value);
    void SizeToFit();

    bool IsViewEnabled() const override { return isEnabled(); }
    void SetViewEnabled(bool enabled) override { setEnabled(enabled); }
    void EnableDarkThemeForView(bool on) override;
    bool DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) override;

signals:
    void Action();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double min_ = 0;
    double max_ = 59;
    double increment_ = 1;
    double value_ = 0;
    int pressedHalf_ = 0;  // 1 upper, -1 lower
    LDarkStepperPainter darkPainter_;
};
