/*
 * Shows a tip in a frameless window of its own, as a plain box or as a bubble with an arrow. An
 * inner view measures the text, caches its lines and paints body and arrow; the outer panel
 * chooses the position and takes its size from the view. The MoveTo calls lead to Apply, which
 * records the place and the target point, so that later changes of text or window position can
 * start from them. Show needs a visible parent window, and the MoveTo calls need text; otherwise
 * they leave the panel where it is. A shown tip goes when its time is up, at a mouse press or when
 * its window is hidden.
 */
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/LGuiFont.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/qt/LCompositing.h"
#include "platform/qt/LScreenGeometry.h"
#include "platform/qt/LScreens.h"
#include "platform/qt/LSystemColors.h"

namespace {

// The small system font size tooltips use.
constexpr float kTooltipFontSize = 11.0f;
constexpr int kShowSeconds = 10;

}  // namespace

// --- The body ------------------------------------------------------------------

LCocoaTooltipView::LCocoaTooltipView(const QString& text, bool bubble, QWidget* parent)
    : QWidget(parent),
      text_(text),
      bubble_(bubble),
      arrowSide_(bubble ? 1 : 0),
      arrowSize_(bubble ? 7.0 : 0.0),
      textMargin_(bubble ? 5.0 : 2.0),
      cornerRadius_(bubble ? 3.0 : 0.0) {
    // Layout measures with font(), so it has to be set before the first measurement. A plain tip
    // has arrow size 0, which leaves no room for an arrow in the sums below; a bubble starts with
    // its arrow at the middle of the top edge.
    setFont(LSystemQFont(kTooltipFontSize, false, false));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(1, 1);
}

// Dropping the cached layout makes the next measurement or paint build a new one. The widget's
// size isn't changed until Relayout runs.
void LCocoaTooltipView::SetText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    layout_.reset();
    update();
}

void LCocoaTooltipView::SetTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    layout_.reset();
    update();
}

// The width given includes both margins: 200 for a bubble, with margins of 5, leaves 190 for the
// text. A width that leaves nothing for text is ignored.
void LCocoaTooltipView::SetMaxWidthPts(double width) {
    if (width <= 2 * textMargin_) return;
    maxTextWidth_ = width - 2 * textMargin_;
    layout_.reset();
}

// The size is cut to a whole number before it is divided by the font scale: 13.8 at a scale of
// 1.25 gives 13 / 1.25 = 10.4. Sizes of zero or less are ignored.
void LCocoaTooltipView::SetFontSizePts(double size) {
    if (size <= 0) return;
    setFont(LSystemQFont(static_cast<float>(std::trunc(size) / LGetFontScale()), false, false));
    layout_.reset();
}

// Built at the first need and shared by measuring and painting, so both see the same line breaks.
// Whatever changes text, title, font or width has to reset layout_, or the old lines stay.
const QTextLayout& LCocoaTooltipView::Layout() const {
    if (layout_) return *layout_;
    if (title_.isEmpty()) {
        layout_ = std::make_unique<QTextLayout>(text_, font());
    } else {
        // The title ends its own line and is drawn bold.
        layout_ = std::make_unique<QTextLayout>(title_ + QChar(QChar::LineSeparator) + text_, font());
        QTextLayout::FormatRange bold;
        bold.start = 0;
        bold.length = static_cast<int>(title_.size());
        bold.format.setFontWeight(QFont::Bold);
        layout_->setFormats({bold});
    }
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    layout_->setTextOption(option);
    const double leading = QFontMetricsF(font()).leading();
    double y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        // The width has to be set before the line's height is read and before the next line is
        // made, as it decides where the text breaks.
        line.setLineWidth(maxTextWidth_);
        if (line.lineNumber() > 0) y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    return *layout_;
}

// Without text the size is zero, even if there is a title. Otherwise it is the widest line's
// natural width, not the permitted maximum, so short text gives a narrow tip.
LTooltipSize LCocoaTooltipView::SizeText() const {
    if (text_.isEmpty()) return {};
    const QTextLayout& layout = Layout();
    double width = 0, height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        width = std::max(width, line.naturalTextWidth());
        // Each line's own position already includes the leading, so the lowest bottom edge is the
        // full height.
        height = std::max(height, line.y() + line.height());
    }
    return {std::ceil(width), std::ceil(height)};
}

LTooltipSize LCocoaTooltipView::SizeTextContainer() const {
    if (text_.isEmpty()) return {};
    LTooltipSize size = SizeText();
    return {size.width + 2 * textMargin_, size.height + 2 * textMargin_};
}

// Answers for a side that isn't set yet, without changing arrowSide_, so that placement can
// compare sides before one is chosen.
LTooltipSize LCocoaTooltipView::GetSizeWithArrow(int side) const {
    if (text_.isEmpty()) return {};
    return LTooltipSizeWithArrow(SizeTextContainer(), side, arrowSize_);
}

// The view is larger than the body by the arrow. Arrows at the top (1 to 3) push the body down,
// those at the left (3, 6, 7) push it right; with side 3 and size 7 it starts at (7, 7). For sides
// 4, 5 and 8 the arrow sticks out beyond the bottom or right, so the body stays at the origin.
QRectF LCocoaTooltipView::BodyRect() const {
    const LTooltipSize body = SizeTextContainer();
    const double a = arrowSize_;
    QPointF origin(0, 0);
    switch (arrowSide_) {
        case 1:
        case 2: origin = {0, a}; break;
        case 3: origin = {a, a}; break;
        case 6:
        case 7: origin = {a, 0}; break;
        default: break;
    }
    return QRectF(origin, QSizeF(body.width, body.height));
}

// Sizes are rounded up so that no part of the text or edge is cut off. Empty text keeps the former
// size, and paintEvent then draws nothing.
void LCocoaTooltipView::Relayout() {
    if (text_.isEmpty()) return;
    const LTooltipSize size = GetSize();
    resize(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
    update();
}

// The arrow's foot lies on the body r and its tip reaches the edge of the widget. For a body at
// (0, 7), 90 wide, with side 1 and size 7, the points are (38, 7), (45, 0) and (52, 7). The widget
// therefore needs its final size before this is called.
QPainterPath LCocoaTooltipView::Outline(const QRectF& r) const {
    const QRectF b = rect();
    const double a = arrowSize_;
    QPainterPath path;
    path.addRoundedRect(r, cornerRadius_, cornerRadius_);
    if (bubble_ && arrowSide_ >= 1 && arrowSide_ <= 8) {
        const double cx = r.x() + r.width() / 2, cy = r.y() + r.height() / 2;
        QPointF first, tip, last;
        switch (arrowSide_) {
            case 1: first = {cx - a, r.y()}; tip = {cx, b.y()}; last = {cx + a, r.y()}; break;
            case 2: first = {r.right() - a, r.y()}; tip = {b.right(), b.y()}; last = {r.right(), r.y() + a}; break;
            case 3: first = {r.x(), r.y() + a}; tip = {b.x(), b.y()}; last = {r.x() + a, r.y()}; break;
            case 4: first = {cx - a, r.bottom()}; tip = {cx, b.bottom()}; last = {cx + a, r.bottom()}; break;
            case 5:
                first = {r.right(), r.bottom() - a};
                tip = {b.right(), b.bottom()};
                last = {r.right() - a, r.bottom()};
                break;
            case 6: first = {r.x() + a, r.bottom()}; tip = {b.x(), b.bottom()}; last = {r.x(), r.bottom() - a}; break;
            case 7: first = {r.x(), cy - a}; tip = {b.x(), cy}; last = {r.x(), cy + a}; break;
            case 8: first = {r.right(), cy - a}; tip = {b.right(), cy}; last = {r.right(), cy + a}; break;
        }
        QPainterPath arrow;
        arrow.moveTo(first);
        arrow.lineTo(tip);
        arrow.lineTo(last);
        // Uniting the shapes leaves one outline, so the edge isn't drawn across the arrow's foot.
        path = path.united(arrow);
    }
    return path;
}

QRegion LCocoaTooltipView::OutlineRegion() const {
    // The pixels whose centres lie inside the outline of the whole body's
    // rectangle (the drawn edge lies inside it), by one rule at every corner:
    // a region made from the outline's polygon took in a row more at the
    // bottom, pixels the edge only grazes.
    QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would otherwise end up in the mask.
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    // Without smoothing a pixel is either filled or not, which is what a mask needs.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(Outline(BodyRect()), Qt::black);
    // The painter has to be finished before the image beneath it is read.
    painter.end();
    return QRegion(QBitmap::fromImage(shape.createAlphaMask()));
}

void LCocoaTooltipView::paintEvent(QPaintEvent*) {
    if (text_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 1 wide and centred on the path; moving the body's edges in by half a pixel makes
    // the line cover whole pixels inside the body.
    const QPainterPath path = Outline(BodyRect().adjusted(0.5, 0.5, -0.5, -0.5));
    const QColor fill(235, 235, 235);
    // A panel in its own shape shows every pixel of it as painted: one the
    // smooth edge only partly covers would show the see-through rest black.
    // The whole shape is filled first; the edge is drawn over the fill.
    if (!window()->mask().isEmpty()) painter.fillRect(rect(), fill);
    painter.fillPath(path, fill);
    painter.setPen(QPen(LToQColor(LGuiColorAlpha{LSystemColors::ControlShadow(), 255}), 1.0));
    painter.drawPath(path);
    painter.setPen(Qt::black);
    painter.setFont(font());
    // The measured lines as they are: nothing wraps again at paint time.
    Layout().draw(&painter, BodyRect().topLeft() + QPointF(textMargin_, textMargin_));
}

// --- The panel -----------------------------------------------------------------

LTooltipRect LTooltipScreenAt(double x, double y) {
    // Rounding down rather than towards zero matters on screens left of or above the origin: -0.5
    // belongs to pixel -1, not 0. A point on no screen falls back to the primary one, and without
    // any screen the result is an empty rectangle.
    QScreen* screen = QGuiApplication::screenAt(QPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect area = screen->geometry();
    return {double(area.x()), double(area.y()), double(area.width()), double(area.height())};
}

LCocoaTooltipImpl::LCocoaTooltipImpl(const QString& text, bool bubble)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      view_(new LCocoaTooltipView(text, bubble, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the tip must not take activation from the window in use, and with the next attribute
    // the mouse reaches whatever lies under the tip.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setSingleShot(true);
    timer_.setInterval(kShowSeconds * 1000);
    connect(&timer_, &QTimer::timeout, this, &LCocoaTooltipImpl::Hide);
    // When the application stops being active a plain tip hides, while a bubble stays.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && shown_) GiveWay();
    });
    if (!text.isEmpty()) {
        view_->Relayout();
        resize(view_->size());
    }
}

LCocoaTooltipImpl::~LCocoaTooltipImpl() {
    StopWatching();
    if (parentWindow_) parentWindow_->removeEventFilter(this);
}

// The comparison covers both strings, so a change of the title alone is measured again too.
void LCocoaTooltipImpl::SetText(const QString& text, const QString& title) {
    if (text == view_->Text() && title == view_->Title()) return;
    view_->SetTitle(title);
    view_->SetText(text);
    const LTooltipSize size = view_->GetSizeWithArrow(LTooltipArrowSideFor(place_));
    // Empty text measures zero, so the panel keeps its old geometry and Apply isn't reached.
    if (size.width < 1 || size.height < 1) return;
    // Again at the same point and place, kept on the screen.
    LTooltipPlacement placement{pointX_, pointY_, place_, LTooltipPanelRect(pointX_, pointY_, place_, size)};
    placement.panel = LTooltipKeepOnScreen(placement.panel, LTooltipScreenAt(pointX_, pointY_));
    Apply(placement);
}

// Accepts a widget at any depth and watches its top-level window; null ends the watching. The
// filter has to leave the old window before the pointer is replaced.
void LCocoaTooltipImpl::SetParentWindow(QWidget* window) {
    QWidget* top = window ? window->window() : nullptr;
    if (parentWindow_ == top) return;
    if (parentWindow_) parentWindow_->removeEventFilter(this);
    parentWindow_ = top;
    if (top) top->installEventFilter(this);
    // The starting point from which FollowParentWindow measures the next move.
    windowOrigin_ = ParentWindowOrigin();
}

QPoint LCocoaTooltipImpl::ParentWindowOrigin() const {
    return parentWindow_ ? parentWindow_->geometry().topLeft() : QPoint();
}

void LCocoaTooltipImpl::FollowParentWindow() {
    const QPoint origin = ParentWindowOrigin();
    const QPoint moved = origin - windowOrigin_;
    windowOrigin_ = origin;
    // While the tip is shown, the window's events can arrive twice, through the application's
    // filter and the window's own. The origin was stored just above, so the second pass finds no
    // difference and the panel doesn't move twice.
    if (moved.isNull()) return;
    // The target point moves along with the panel, so a later SetText places the tip by the
    // window's new position. A window going from (100, 100) to (130, 90) shifts both by (30, -10).
    pointX_ += moved.x();
    pointY_ += moved.y();
    move(pos() + moved);
}

void LCocoaTooltipImpl::Apply(const LTooltipPlacement& placement) {
    place_ = placement.place;
    pointX_ = placement.x;
    pointY_ = placement.y;
    windowOrigin_ = ParentWindowOrigin();
    // The order counts: the side decides the size Relayout computes, the panel takes that size
    // from the view, and the mask below is cut from the resized view.
    view_->SetArrowSide(LTooltipArrowSideFor(place_));
    view_->Relayout();
    view_->move(0, 0);
    setGeometry(static_cast<int>(std::lround(placement.panel.x)), static_cast<int>(std::lround(placement.panel.y)),
                view_->width(), view_->height());
    // Without a compositing manager the see-through corners would show
    // black: the panel takes the bubble's own shape instead.
    if (LDisplayComposites()) {
        clearMask();
    } else {
        setMask(view_->OutlineRegion());
    }
    update();
}

void LCocoaTooltipImpl::MoveToControl(QWidget* control) {
    if (view_->Text().isEmpty()) return;
    control_ = control;
    // A null control just clears the remembered one; the panel stays where it is.
    if (!control) return;
    const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
    const LTooltipRect target{double(topLeft.x()), double(topLeft.y()), double(control->width()),
                              double(control->height())};
    // The control's centre picks the screen, so a control lying across two screens counts for the
    // one that holds its middle.
    const LTooltipRect screen = LTooltipScreenAt(target.x + target.width / 2, target.y + target.height / 2);
    // The window's push buttons stay clear where the bubble can go elsewhere:
    // a bubble over OK or Cancel hides what the user is to press next.
    std::vector<LTooltipRect> buttons;
    for (QAbstractButton* button : control->window()->findChildren<QAbstractButton*>()) {
        // Checkable buttons such as check boxes don't count as obstacles, nor does the control the
        // tip belongs to.
        if (button == control || !button->isVisible() || button->isCheckable()) continue;
        const QPoint corner = button->mapToGlobal(QPoint(0, 0));
        buttons.push_back({double(corner.x()), double(corner.y()), double(button->width()), double(button->height())});
    }
    Apply(LTooltipPlaceAtControl(screen, target, [this](int side) { return view_->GetSizeWithArrow(side); },
                                 buttons));
}

// The present place_ is passed on, so the outcome of an earlier placement carries over into this
// one.
void LCocoaTooltipImpl::MoveToScreenPoint(double x, double y) {
    if (view_->Text().isEmpty()) return;
    Apply(LTooltipPlaceAtPoint(LTooltipScreenAt(x, y), x, y, place_,
                               [this](int side) { return view_->GetSizeWithArrow(side); }));
}

void LCocoaTooltipImpl::MoveToScreenPixel(int x, int y) {
    if (view_->Text().isEmpty()) return;
    int index = 0;
    const std::vector<LScreenInfo> screens = LScreens::Current();
    // A single pixel is given as a rectangle one wide and one high, from (x, y) to (x + 1, y + 1).
    // The frame is then turned into top-left coordinates, which MoveToScreenPoint works in.
    const LScreenRect frame = LPixelRectToScreenFrame(screens, LPixelRect{x, y, x + 1, y + 1}, &index);
    double left = 0, top = 0;
    LScreens::ToTopLeft(frame, &left, &top);
    MoveToScreenPoint(left, top);
}

// The point is in the control's own coordinates.
void LCocoaTooltipImpl::MoveToPointAtControl(QPoint point, QWidget* control) {
    if (view_->Text().isEmpty() || !control) return;
    control_ = control;
    const QPoint global = control->mapToGlobal(point);
    MoveToScreenPoint(global.x(), global.y());
}

void LCocoaTooltipImpl::Show() {
    if (!parentWindow_ || !parentWindow_->isVisible()) return;
    QWidget* modal = QApplication::activeModalWidget();
    const bool floating = parentWindow_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // While a modal widget other than the parent window is active, the tip isn't shown, unless its
    // window is one that stays on top.
    if (!floating && modal && modal != parentWindow_) return;
    // Starting a running timer begins it afresh, so each successful Show gives the full ten
    // seconds.
    timer_.start();
    if (!watchingPresses_) {
        // The panel lets the mouse through and gets no presses itself, so they are watched across
        // the whole application.
        qApp->installEventFilter(this);
        watchingPresses_ = true;
    }
    show();
    raise();
    // Set last: on a first Show, window events set off by showing and raising find shown_ still
    // false, and eventFilter doesn't answer them with GiveWay.
    shown_ = true;
}

// shown_ is cleared first so that events caused by hiding don't lead back here through
// eventFilter. Stopping the timer keeps an old timeout from cutting a later tip short.
void LCocoaTooltipImpl::Hide() {
    shown_ = false;
    timer_.stop();
    hide();
    StopWatching();
}

// The answer to changes of activation and stacking: a plain tip hides, a bubble still on show
// comes back to the front.
void LCocoaTooltipImpl::GiveWay() {
    if (!view_->IsBubble()) {
        Hide();
    } else if (shown_) {
        // Its window may have been raised over it meanwhile.
        raise();
    }
}

void LCocoaTooltipImpl::StopWatching() {
    // The flag matches the installed filter, so repeated calls, such as Hide followed by the
    // destructor, do nothing more.
    if (!watchingPresses_) return;
    qApp->removeEventFilter(this);
    watchingPresses_ = false;
}

bool LCocoaTooltipImpl::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A bubble points at a control of its window: it goes where the window goes.
    if (watched == parentWindow_ && type == QEvent::Move) FollowParentWindow();
    // A hidden tip ignores its window's activation and stacking, though the move above is followed
    // even then, so that its stored point stays right.
    if (watched == parentWindow_ && shown_) {
        // Its own window going (closed or minimised) takes even a bubble.
        if (type == QEvent::Hide) Hide();
        else if (type == QEvent::WindowDeactivate || type == QEvent::WindowActivate || type == QEvent::Show ||
                 type == QEvent::ZOrderChange)
            GiveWay();
    }
    // A press anywhere in the application, title bars included, ends both kinds of tip. Hide
    // clears watchingPresses_, so the same press arriving by the second filter is passed over.
    if (watchingPresses_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                             type == QEvent::NonClientAreaMouseButtonPress))
        Hide();
    // The event goes on to where it was going.
    return false;
}
