#pragma once
// The framework's own tooltips: a small frameless panel floating over its
// parent window that holds a plain rectangle with text or a bubble (rounded
// corners and an arrow whose tip points at a control or a screen point).
//
// LCocoaTooltipView sizes and draws the body; LCocoaTooltipImpl places it on
// the screen of the point it refers to (never beyond that screen's edges),
// shows it for at most 10 seconds, and hides it at the first mouse press in
// the application, when the application stops being active, or when its
// parent window stops being the active window. When the parent window moves,
// the panel moves with it and keeps pointing at the same place of the window.
// Sizes are points. Main thread.

#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTextLayout>
#include <QTimer>
#include <memory>
#include <QWidget>

#include "platform/cocoa/desktop/LTooltipPlacement.h"

class LCocoaTooltipView : public QWidget {
    Q_OBJECT
public:
    LCocoaTooltipView(const QString& text, bool bubble, QWidget* parent = nullptr);

    void SetText(const QString& text);
    const QString& Text() const { return text_; }
    // A title shown in bold on a line of its own above the text; empty for none.
    void SetTitle(const QString& title);
    const QString& Title() const { return title_; }
    bool IsBubble() const { return bubble_; }
    void SetArrowSide(int side) { arrowSide_ = side; }
    int ArrowSide() const { return arrowSide_; }
    double ArrowSize() const { return arrowSize_; }
    double TextMargin() const { return textMargin_; }
    double MaxTextWidth() const { return maxTextWidth_; }
    // Widths up to twice the margin change nothing.
    void SetMaxWidthPts(double width);
    // The tooltip font at the size over the font scale; 0 or less changes nothing.
    void SetFontSizePts(double size);

    // Sizes: (0, 0) without text.
    LTooltipSize SizeText() const;
    LTooltipSize SizeTextContainer() const;
    LTooltipSize GetSizeWithArrow(int side) const;
    LTooltipSize GetSize() const { return GetSizeWithArrow(arrowSide_); }
    // The frame becomes the size for the arrow side; the body lies beside the arrow.
    void Relayout();
    // Where the text body lies in the view.
    QRectF BodyRect() const;
    // The body's rounded outline in the view, with the arrow, drawn inside
    // `body` (the body's rectangle as drawn).
    QPainterPath Outline(const QRectF& body) const;
    // The pixels the outline covers: the shape of a window whose corners
    // cannot be see-through.
    QRegion OutlineRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out at the maximum width; sizing and painting both use
    // this one layout, so the painted lines are the measured ones whatever
    // the screen's scale does to the glyphs.
    const QTextLayout& Layout() const;

    QString text_;
    QString title_;
    mutable std::unique_ptr<QTextLayout> layout_;
    bool bubble_;
    int arrowSide_;
    double arrowSize_;
    double textMargin_;
    double cornerRadius_;
    double maxTextWidth_ = 290;
};

class LCocoaTooltipImpl : public QWidget {
    Q_OBJECT
public:
    explicit LCocoaTooltipImpl(const QString& text = QString(), bool bubble = false);
    ~LCocoaTooltipImpl() override;

    // The text, and the bold title above it (empty: none).
    void SetText(const QString& text, const QString& title = QString());
    const QString& Text() const { return view_->Text(); }
    const QString& Title() const { return view_->Title(); }
    // The window whose deactivation hides the tooltip and over which it floats.
    void SetParentWindow(QWidget* window);
    QWidget* ParentWindow() const { return parentWindow_; }

    // Placement; nothing while there is no text. Points are global (top-left
    // origin); a screen pixel is a framework pixel.
    void MoveToControl(QWidget* control);
    void MoveToScreenPoint(double x, double y);
    void MoveToScreenPixel(int x, int y);
    void MoveToPointAtControl(QPoint point, QWidget* control);
    QWidget* Control() const { return control_; }
    int Place() const { return place_; }
    QPointF Point() const { return {pointX_, pointY_}; }
    void SetTooltipPlace(int place) { place_ = place; }

    // Shows over a visible parent window (not while another window runs
    // modally), for 10 seconds at most.
    void Show();
    void Hide();
    // What happens around the window (a text changes, the window is
    // activated or deactivated, another window of the program comes and
    // goes) takes a plain tooltip away. A bubble is a message the user has
    // to be able to read: it stays until its time is up, a click, or its
    // own window going away.
    void GiveWay();
    bool IsShown() const { return shown_; }
    void InvalidateTimer() { timer_.stop(); }
    const QTimer& HideTimer() const { return timer_; }

    void SetMaxWidthPts(double width) { view_->SetMaxWidthPts(width); }
    void SetFontSizePts(double size) { view_->SetFontSizePts(size); }
    LCocoaTooltipView* View() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply(const LTooltipPlacement& placement);
    void StopWatching();
    // Where the parent window's inside is on the screen now.
    QPoint ParentWindowOrigin() const;
    // Moves the panel and its point by as much as the parent window moved
    // since the panel was placed.
    void FollowParentWindow();

    LCocoaTooltipView* view_;
    QPointer<QWidget> control_;
    QPointer<QWidget> parentWindow_;
    QTimer timer_;
    bool watchingPresses_ = false;
    bool shown_ = false;
    int place_ = 0;
    double pointX_ = 0, pointY_ = 0;  // the point the tooltip refers to
    QPoint windowOrigin_;             // the parent window's origin the placement was made at
};

// The screen area (global points) holding the point; the primary's when none does.
LTooltipRect LTooltipScreenAt(double x, double y);
