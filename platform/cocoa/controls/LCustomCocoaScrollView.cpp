/*
 * Scrolls one document view and keeps its scrollers, border, background and corner square in step
 * with the theme. Movement of either scroller ends in BoundsDidChange, which tells the owning
 * LScrollView and redraws the document. A theme change swaps the scroller objects, so they must be
 * connected again afterwards. Size changes of the view or its viewport end in PlaceCorner.
 * Enabling and orphan commands are passed on to the document.
 */
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <QStyle>
#include <QWheelEvent>

#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LCocoaScrollBarImpl.h"
#include "platform/cocoa/controls/LCocoaWindowContentView.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LScrollView.h"
#include "ui/framework/LWindow.h"

LCustomCocoaScrollView::LCustomCocoaScrollView(const QRect& rect, std::int64_t id, QWidget* parent)
    : QScrollArea(parent), LViewTraits(this) {
    SetTag(id);
    setGeometry(rect);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    // Made before the event filter is installed, because PlaceCorner, which the filter calls, uses
    // it.
    corner_ = new LScrollerCornerView(this);
    // The viewport changes size when a scroller shows or hides.
    viewport()->installEventFilter(this);
    SetScrollers(true, true);
    ConnectScrollers();
    ApplyBackground();
}

LCustomCocoaScrollView::~LCustomCocoaScrollView() {
    // The connected lambdas hold this object, so they are cut before the base class takes the
    // scrollers down.
    QObject::disconnect(horizontalMoved_);
    QObject::disconnect(verticalMoved_);
    scrollView_ = nullptr;
}

LCustomCocoaScrollView* LCustomCocoaScrollView::EnclosingOf(const QWidget* widget) {
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up && !up->isWindow(); up = up->parentWidget()) {
        // The search ends at the nearest scroll view, which counts just when the widget is its
        // document. A widget deeper inside the document gets null.
        if (auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(up)) return scroll->widget() == widget ? scroll : nullptr;
    }
    return nullptr;
}

void LCustomCocoaScrollView::SetScrollers(bool horizontal, bool vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    // An allowed scroller still appears just when the document is too large; one that is not
    // allowed stays hidden.
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int LCustomCocoaScrollView::ScrollerWidth() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// Works out the visible area left once the needed scrollers are taken off. With 200 by 100 free,
// scrollers 15 thick and a document of 210 by 90, the width calls for the horizontal scroller;
// that leaves a height of 85, less than 90, so the vertical one is needed too and the answer is
// 185 by 85.
QSize LCustomCocoaScrollView::ContentSizeFor(const QSize& document) const {
    // The viewport's size as if no scroller were shown, so the result does not depend on which are
    // showing now.
    QSize visible = maximumViewportSize();
    const int extent = ScrollerWidth();
    bool needsVertical = vertical_ && document.height() > visible.height();
    bool needsHorizontal = horizontal_ && document.width() > visible.width() - (needsVertical ? extent : 0);
    // A horizontal scroller takes height, which may call for the vertical one.
    if (!needsVertical && needsHorizontal) needsVertical = vertical_ && document.height() > visible.height() - extent;
    if (needsVertical) visible.rwidth() -= extent;
    if (needsHorizontal) visible.rheight() -= extent;
    return visible;
}

void LCustomCocoaScrollView::SetSubView(QWidget* view) {
    // The scroll area takes ownership of the view and deletes the document it held before.
    setWidget(view);
    hasSubView_ = view != nullptr;
}

void LCustomCocoaScrollView::ConnectScrollers() {
    // Dropping the old connections first keeps a scroller from reporting each movement twice.
    QObject::disconnect(horizontalMoved_);
    QObject::disconnect(verticalMoved_);
    horizontalMoved_ = connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { BoundsDidChange(); });
    verticalMoved_ = connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { BoundsDidChange(); });
}

void LCustomCocoaScrollView::BoundsDidChange() {
    QWidget* document = DocumentView();
    // The owner is told while it still has both its scroll view and its document view.
    if (LScrollView* owner = scrollView_; owner && owner->scrollView && owner->documentView) {
        const bool shown = (horizontal_ && horizontalScrollBar()->isVisible()) ||
                           (vertical_ && verticalScrollBar()->isVisible());
        if (shown) {
            if (auto* content = dynamic_cast<LCocoaWindowContentView*>(LQtWidget(owner->documentView))) {
                // The content moves under the mouse, so a tooltip would be left pointing at the
                // wrong place.
                if (LWindow* window = LWindowForWidget(content)) LTooltipHide(window, window->tooltip);
            }
            owner->OnScroll();
        }
    }
    // The redraw does not depend on the owner or on a visible scroller.
    if (document) document->update();
}

bool LCustomCocoaScrollView::IsViewEnabled() const {
    QWidget* document = DocumentView();
    // Without a document there is nothing disabled, so the view counts as enabled.
    if (!document) return true;
    LViewTraits* traits = LViewTraits::Of(document);
    return traits ? traits->IsViewEnabled() : document->isEnabled();
}

void LCustomCocoaScrollView::SetViewEnabled(bool enabled) {
    if (QWidget* document = DocumentView()) {
        // A document with its own traits decides what being enabled means; a plain widget gets
        // Qt's flag. IsViewEnabled reads the state back along the same two ways.
        if (LViewTraits* traits = LViewTraits::Of(document)) {
            traits->SetViewEnabled(enabled);
        } else {
            document->setEnabled(enabled);
        }
        document->update();
    }
    if (horizontal_) horizontalScrollBar()->setEnabled(enabled);
    if (vertical_) verticalScrollBar()->setEnabled(enabled);
}

void LCustomCocoaScrollView::EnableDarkTheme(bool on) {
    LViewTraits::EnableDarkTheme(on);
    // Read back instead of using the argument, so the rest follows the state the base class
    // settled on.
    const bool dark = IsDarkThemeEnabled();
    // The scrollers are replaced by ones that draw the theme; Qt carries
    // range and position over.
    if (horizontal_) {
        auto* bar = dark ? new LCocoaScrollBarImpl(Qt::Horizontal) : new QScrollBar(Qt::Horizontal);
        setHorizontalScrollBar(bar);
    }
    if (vertical_) {
        auto* bar = dark ? new LCocoaScrollBarImpl(Qt::Vertical) : new QScrollBar(Qt::Vertical);
        setVerticalScrollBar(bar);
    }
    // The old scrollers took their connections with them when they were replaced; without this
    // call scrolling would no longer reach BoundsDidChange.
    ConnectScrollers();
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        if (auto* framework = dynamic_cast<LCocoaScrollBarImpl*>(bar)) framework->EnableDarkTheme(dark);
    }
    ApplyBackground();
    ApplyBorder();
    corner_->EnableDarkTheme(dark);
    corner_->update();
}

void LCustomCocoaScrollView::SetBorderType(int type) {
    borderType_ = type;
    ApplyBorder();
}

void LCustomCocoaScrollView::ApplyBorder() {
    // The frame keeps one pixel around the viewport; paintEvent draws it.
    setFrameShape(borderType_ == 2 ? QFrame::Box : QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    update();
}

void LCustomCocoaScrollView::paintEvent(QPaintEvent*) {
    if (borderType_ != 2) return;
    QPainter painter(this);
    const LRGBColor border =
        IsDarkThemeEnabled() ? LSystemColors::ControlDarkShadow() : LSystemColors::ControlHighlight();
    painter.setPen(QPen(LToQColor(LOpaque(border)), 0));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, so a view of 100 by 50 needs a rectangle of 99 by 49.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void LCustomCocoaScrollView::ApplyBackground() {
    const QColor background = IsDarkThemeEnabled() ? QColor(75, 75, 75) : QColor(255, 255, 255);
    QPalette palette = viewport()->palette();
    // Both roles get the colour, so the fill is right whichever of them the viewport uses as its
    // background.
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
}

void LCustomCocoaScrollView::PlaceCorner() {
    const int s = ScrollerWidth();
    // isVisibleTo tells whether the scroller would show with this view, so the answer also holds
    // before the view itself is on screen.
    const bool horizontal = horizontal_ && horizontalScrollBar()->isVisibleTo(this);
    const bool vertical = vertical_ && verticalScrollBar()->isVisibleTo(this);
    // The square is at least one scroller extent wide and high. In a view of 200 by 100 with
    // scrollers 15 thick it sits at 185,85 and measures 15 by 15.
    const int w = std::max(vertical ? verticalScrollBar()->width() : 0, s);
    const int h = std::max(horizontal ? horizontalScrollBar()->height() : 0, s);
    corner_->setGeometry(width() - w, height() - h, w, h);
    // With one scroller there is no gap between two of them to cover.
    corner_->setVisible(horizontal && vertical);
    corner_->raise();
}

void LCustomCocoaScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    PlaceCorner();
}

bool LCustomCocoaScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport() && event->type() == QEvent::Resize) PlaceCorner();
    // The event is passed on, so the scroll area still handles the resize itself.
    return QScrollArea::eventFilter(watched, event);
}

void LCustomCocoaScrollView::wheelEvent(QWheelEvent* event) {
    if (ignoreWheel_) {
        // The enclosing view scrolls instead.
        event->ignore();
        return;
    }
    QScrollArea::wheelEvent(event);
}

bool LCustomCocoaScrollView::DeliverOrphanCommand(std::int32_t id, std::int32_t detail) {
    LViewTraits* document = LViewTraits::Of(DocumentView());
    // Answers false when there is no document with traits to take the command.
    return document && document->DeliverOrphanCommand(id, detail);
}

LScrollerCornerView::LScrollerCornerView(QWidget* parent) : QWidget(parent), LViewTraits(this) {}

void LScrollerCornerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const LRGBColor fill = IsDarkThemeEnabled() ? LDarkGrey(48) : LSystemColors::WindowBackground();
    painter.fillRect(rect(), LToQColor(LOpaque(fill)));
}
