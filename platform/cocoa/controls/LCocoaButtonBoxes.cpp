/*
 * Implements four simple child widgets: a see-through container for radio buttons, a titled frame,
 * a separator line and a picture. Each takes its rectangle and shows itself in its constructor.
 * The frame and the line try the dark drawing first when the dark theme is on, and draw the light
 * look only if that reports nothing drawn. The radio container draws nothing itself; it keeps its
 * mask in step with its buttons by watching them being added, removed, moved, shown and hidden.
 */
#include "platform/cocoa/controls/LCocoaButtonBoxes.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <string>

#include "graphics/qt/LDisplayText.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LControlBasics.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LDarkPainters.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/qt/LSystemColors.h"

namespace {

QFont TitleFont() {
    QFont font = LSystemQFont(11.0f, true, false);
    return font;
}

}  // namespace

// Radio-button group.

LCocoaRadioButtonGroupImpl::LCocoaRadioButtonGroupImpl(const QRect& rect, QWidget* parent)
    : QWidget(parent), LViewTraits(this) {
    setGeometry(rect);
    // Done before the first show: with no buttons yet, the group starts with the mask that lets
    // every click through.
    UpdateClickArea();
    show();
}

void LCocoaRadioButtonGroupImpl::UpdateClickArea() {
    // Qt gives a transparent widget every click inside it; the mask keeps only
    // the buttons' area, so controls under the group still take their clicks.
    QRegion area;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // isHidden asks about the button itself, so one that is shown counts even while its window
        // is not on screen. Buttons at y 10 and y 40, each 20 high, leave the rows from 30 to 39
        // between them open to clicks.
        if (widget && !widget->isHidden()) area += widget->geometry();
    }
    // An empty region would remove the mask: a pixel outside the view
    // stands for "nothing".
    setMask(area.isEmpty() ? QRegion(-2, -2, 1, 1) : area);
}

bool LCocoaRadioButtonGroupImpl::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
        auto* child = static_cast<QChildEvent*>(event)->child();
        // Qt sends ChildAdded while the child may still be under construction, so its final
        // geometry is not known yet. The filter catches the later move, resize and show.
        if (event->type() == QEvent::ChildAdded && child->isWidgetType()) child->installEventFilter(this);
        UpdateClickArea();
    }
    return QWidget::event(event);
}

bool LCocoaRadioButtonGroupImpl::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // These two arrive even while the group itself is not visible, when Qt sends no plain Show
        // or Hide.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // A button moved to another parent keeps this filter, so its events are ignored here.
            if (watched->parent() == this) UpdateClickArea();
            break;
        default:
            break;
    }
    // Only watches: the button still gets every event.
    return false;
}

// Group box.

LCocoaGroupImpl::LCocoaGroupImpl(const QRect& rect, const char* title, QWidget* parent)
    : QFrame(parent), LViewTraits(this) {
    setGeometry(rect);
    setFont(TitleFont());
    SetTitle(title);
    show();
}

void LCocoaGroupImpl::SetTitle(const char* utf8) {
    title_ = LDisplayText(utf8);
    update();
}

void LCocoaGroupImpl::SetViewEnabled(bool enabled) {
    // Kept apart from Qt's own enabled state; in the light drawing it changes just the title's
    // colour.
    enabled_ = enabled;
    if (!IsDarkThemeEnabled()) update();
}

bool LCocoaGroupImpl::DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) {
    const std::optional<LDarkMetrics> metrics = LDarkMetricsForView(this);
    // Held in a local so that the pointer given to the painter stays valid during the call.
    const QByteArray title = title_.toUtf8();
    LDarkPaintGroupBox(painter, bounds, title.constData(), LDarkViewFont(this, devicePixelRatioF()), enabled_,
                       metrics.value_or(LDarkMetrics{}));
    return true;
}

void LCocoaGroupImpl::paintEvent(QPaintEvent*) {
    if (visibleRegion().isEmpty()) return;
    QPainter painter(this);
    if (IsDarkThemeEnabled() && LViewDrawRectDarkTheme(this, painter)) return;
    // A line frame in the control shadow colour, the bold title at (10, 5).
    const int top = title_.isEmpty() ? 0 : QFontMetrics(font()).height() / 2 + 5;
    // The top edge runs through the middle of the title: with a font height of 14 it lies at 12,
    // and the title spans 5 to 19. Width and height are one less because drawRect's outline
    // reaches one pixel beyond the size it is given.
    painter.setPen(LOpaqueQColor(LSystemColors::ControlShadow()));
    painter.drawRect(QRect(0, top, width() - 1, height() - 1 - top));
    if (title_.isEmpty()) return;
    const QFontMetrics metrics(font());
    const QRect titleRect(10, 5, metrics.horizontalAdvance(title_) + 4, metrics.height());
    // Wipes the frame line behind the title, so it must come after the frame and before the text.
    // The 4 extra pixels leave 2 on each side.
    painter.fillRect(titleRect, LOpaqueQColor(LSystemColors::WindowBackground()));
    painter.setPen(LOpaqueQColor(enabled_ ? LSystemColors::ControlText() : LSystemColors::DisabledControlText()));
    painter.setFont(font());
    painter.drawText(titleRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title_);
}

// Separator.

LCocoaSeparatorImpl::LCocoaSeparatorImpl(const QRect& rect, QWidget* parent) : QFrame(parent), LViewTraits(this) {
    setGeometry(rect);
    setFrameShape(QFrame::HLine);
    show();
}

bool LCocoaSeparatorImpl::DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) {
    // Follows Qt's enabled state, where the group box passes its own flag.
    LDarkPaintSeparator(painter, bounds, isEnabled());
    return true;
}

void LCocoaSeparatorImpl::paintEvent(QPaintEvent* event) {
    if (visibleRegion().isEmpty()) return;
    {
        QPainter painter(this);
        if (IsDarkThemeEnabled() && LViewDrawRectDarkTheme(this, painter)) return;
        painter.setPen(LOpaqueQColor(LSystemColors::ControlShadow()));
        // Drawn along the top row, whatever the height.
        painter.drawLine(0, 0, width(), 0);
    }
    (void)event;
}

// Image control.

LCocoaImageControlImpl::LCocoaImageControlImpl(const QRect& rect, QWidget* parent) : QLabel(parent), LViewTraits(this) {
    setGeometry(rect);
    setAlignment(Qt::AlignCenter);
    show();
}

void LCocoaImageControlImpl::SetImageWithResourceID(int number) {
    SetImageWithResourceName(std::to_string(number).c_str());
}

void LCocoaImageControlImpl::SetImageWithResourceName(const char* name) {
    LGuiCocoaImage loaded;
    // With a null name nothing is loaded, and the unloaded image still replaces the one shown.
    if (name) loaded.LoadFromResourceFolders(name);
    SetImageWithResourceImage(loaded);
}

void LCocoaImageControlImpl::SetImageWithResourceImage(const LGuiCocoaImage& image) {
    image_ = image;
    // Only a control lacking a width or a height takes the image's size, and then in both
    // directions: 0 by 40 with a 32 by 32 image becomes 32 by 32.
    if (!image_.IsEmpty() && (width() == 0 || height() == 0)) {
        int imageWidth = 0, imageHeight = 0;
        image_.GetSize(&imageWidth, &imageHeight);
        resize(imageWidth, imageHeight);
    }
    update();
}

void LCocoaImageControlImpl::mousePressEvent(QMouseEvent* event) {
    LViewLoseEditControlFocus(this);
    QLabel::mousePressEvent(event);
}

void LCocoaImageControlImpl::paintEvent(QPaintEvent*) {
    // The empty check also guards the image pointer used below.
    if (visibleRegion().isEmpty() || image_.IsEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = image_.image->size;
    QSizeF fitted = size;
    // Fits the whole image in, enlarging small ones too, and the target centres it: 100 by 50 in a
    // 60 by 60 control becomes 60 by 30 at (0, 15).
    fitted.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    // The representation is picked by width in device pixels: 60 points at a ratio of 2 ask for
    // 120.
    painter.drawImage(target, LImageBestRepresentation(*image_.image, fitted.width() * devicePixelRatioF()));
}
