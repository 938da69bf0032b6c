#pragma once
// LCocoaScrollBarImpl: the framework's scroller. In the dark theme it draws
// itself (grey 64 with a grey 32 border and a rounded grey 100 knob); light,
// it is Qt's scroll bar. Platform code only.

#include <QScrollBar>

#include "platform/qt/LViewTraits.h"

class LCocoaScrollBarImpl : public QScrollBar, public LViewTraits {
    Q_OBJECT
public:
    explicit LCocoaScrollBarImpl(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
