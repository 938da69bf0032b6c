#pragma once
// LCustomCocoaScrollView: the scroll view that hosts a scrolling embedded
// window or a list, tree or edit view; its tag is the hosted control's id.
// A command posted to it with no window bound goes to the view it scrolls.

#include <QScrollArea>

#include "platform/qt/LViewTraits.h"

class LCustomCocoaScrollView : public QScrollArea, public LViewTraits {
    Q_OBJECT
public:
    LCustomCocoaScrollView(const QRect& rect, std::int64_t id, QWidget* parent = nullptr);

    void SetScrollers(bool horizontal, bool vertical);
    bool HasHorizontalScroller() const { return horizontal_; }
    bool HasVerticalScroller() const { return vertical_; }
    // The view it scrolls (its document view); the scroll view takes it.
    void SetSubView(QWidget* view);
    QWidget* DocumentView() const { return widget(); }

    bool DeliverOrphanCommand(std::int32_t id, std::int32_t detail) override;

private:
    bool horizontal_ = false;
    bool vertical_ = false;
};
