#include "platform/cocoa/controls/LCustomCocoaScrollView.h"

LCustomCocoaScrollView::LCustomCocoaScrollView(const QRect& rect, std::int64_t id, QWidget* parent)
    : QScrollArea(parent), LViewTraits(this) {
    SetTag(id);
    setGeometry(rect);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    SetScrollers(false, false);
}

void LCustomCocoaScrollView::SetScrollers(bool horizontal, bool vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void LCustomCocoaScrollView::SetSubView(QWidget* view) { setWidget(view); }

bool LCustomCocoaScrollView::DeliverOrphanCommand(std::int32_t id, std::int32_t detail) {
    LViewTraits* document = LViewTraits::Of(DocumentView());
    return document && document->DeliverOrphanCommand(id, detail);
}
