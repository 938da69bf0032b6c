#pragma once
// LCustomCocoaScrollView: the scroll view that hosts a scrolling embedded
// window, a scrolling paint control or a list, tree or edit view; its tag is
// the hosted control's id. Scrollers show when needed; the square between
// two shown scrollers is filled by a corner view. Enabling reaches the
// document view and the scrollers; the dark theme gives it a dark background,
// dark scrollers and a dark corner. When its content scrolls it hides the
// window's bubble tooltip and tells its portable scroll view (LScrollView).
// A command posted to it with no window bound goes to the view it scrolls.
// Platform code only.

#include <QScrollArea>

#include "platform/qt/LViewTraits.h"

class LScrollView;
class LScrollerCornerView;

class LCustomCocoaScrollView : public QScrollArea, public LViewTraits {
    Q_OBJECT
public:
    LCustomCocoaScrollView(const QRect& rect, std::int64_t id, QWidget* parent = nullptr);
    ~LCustomCocoaScrollView() override;

    // The scroll view whose document view the widget is, or null.
    static LCustomCocoaScrollView* EnclosingOf(const QWidget* widget);

    void SetScrollers(bool horizontal, bool vertical);
    bool HasHorizontalScroller() const { return horizontal_; }
    bool HasVerticalScroller() const { return vertical_; }
    // The view it scrolls (its document view); the scroll view takes it.
    void SetSubView(QWidget* view);
    QWidget* DocumentView() const { return widget(); }
    bool HasSubView() const { return hasSubView_; }

    LScrollView* KestScrollView() const { return scrollView_; }
    void SetKestScrollView(LScrollView* scrollView) { scrollView_ = scrollView; }
    bool IsIgnoringScrollWheel() const { return ignoreWheel_; }
    void SetIgnoreScrollWheel(bool ignore) { ignoreWheel_ = ignore; }
    // 0 none, 2 bezel: a one-pixel border, dark or light.
    void SetBorderType(int type);
    int BorderType() const { return borderType_; }
    LScrollerCornerView* CornerView() const { return corner_; }
    // The thickness of a scroller (points).
    int ScrollerWidth() const;
    // The visible size (points) for a document of the size: what is left
    // once the scrollers the document needs are shown.
    QSize ContentSizeFor(const QSize& document) const;

    bool IsViewEnabled() const override;
    void SetViewEnabled(bool enabled) override;
    void EnableDarkTheme(bool on) override;

    bool DeliverOrphanCommand(std::int32_t id, std::int32_t detail) override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The content scrolled.
    void BoundsDidChange();
    void ConnectScrollers();
    void ApplyBorder();
    void ApplyBackground();
    // The corner view covers the square between two shown scrollers.
    void PlaceCorner();

    LScrollView* scrollView_ = nullptr;
    LScrollerCornerView* corner_ = nullptr;
    bool horizontal_ = true;
    bool vertical_ = true;
    bool hasSubView_ = false;
    bool ignoreWheel_ = false;
    int borderType_ = 0;
    QMetaObject::Connection horizontalMoved_;
    QMetaObject::Connection verticalMoved_;
};

// The square between the two scrollers: grey 48 when dark, else the window
// background.
class LScrollerCornerView : public QWidget, public LViewTraits {
    Q_OBJECT
public:
    explicit LScrollerCornerView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
