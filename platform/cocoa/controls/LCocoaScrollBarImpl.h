#pragma once
// LCocoaScrollBarImpl: the framework's scroller. In the dark theme it draws
// itself (grey 64 with a grey 32 border and a rounded grey 100 knob); light,
// it is Qt's scroll bar. A stand-alone bar sends its command when the user
// moves it. Platform code only.

#include <QScrollBar>

#include "platform/qt/LViewTraits.h"

class LWindow;

class LCocoaScrollBarImpl : public QScrollBar, public LViewTraits {
    Q_OBJECT
public:
    explicit LCocoaScrollBarImpl(Qt::Orientation orientation, QWidget* parent = nullptr);
    LCocoaScrollBarImpl(const QRect& rect, LWindow* window, QWidget* parent);

    // Tag; a change by the user sends the scroll-bar-key command.
    void SetID(std::int32_t id);
    // Plain values kept for the portable owner.
    std::int32_t MinValue() const { return minValue_; }
    void SetMinValue(std::int32_t value) { minValue_ = value; }
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t value) { maxValue_ = value; }
    std::int32_t ThumbSize() const { return thumbSize_; }
    void SetThumbSize(std::int32_t value) { thumbSize_ = value; }

    bool DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LWindow* window_ = nullptr;
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
    std::int32_t thumbSize_ = 0;
    bool actionConnected_ = false;
};
