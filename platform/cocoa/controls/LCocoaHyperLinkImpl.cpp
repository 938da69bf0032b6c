/*
 * Draws a clickable text and decides at the click whether to open an address or send a command.
 * The address is checked and escaped when it is set, so a text that cannot become a URL leaves it
 * empty and the click falls through to the command. Colour, underline and alignment are kept as
 * fields that paintEvent reads, and their setters only store and request a repaint.
 */
#include "platform/cocoa/controls/LCocoaHyperLinkImpl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <cstring>

#include "foundation/files/LOpenURL.h"
#include "graphics/LGuiFont.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// Strict parsing refuses characters that need escaping, and the scheme test refuses plain words
// and relative paths, which would otherwise parse as valid.
bool IsURL(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

// Every byte a URL cannot hold as it stands becomes %XX; letters, digits,
// "-._~" and the URL's own punctuation stay.
QString Escaped(const QByteArray& utf8) {
    // The percent sign is kept, so a text that already holds %20 is not escaped twice.
    static const char kKept[] = "!*'\"();:@&=+$,/?%#[]-._~";
    QString out;
    for (char byte : utf8) {
        const auto value = static_cast<unsigned char>(byte);
        const bool alnum = (value >= '0' && value <= '9') || (value >= 'a' && value <= 'z') ||
                           (value >= 'A' && value <= 'Z');
        // strchr also matches the terminating zero, so a zero byte has to be ruled out first.
        if (alnum || (value != 0 && std::strchr(kKept, value))) {
            out += QChar(value);
        } else {
            // Works byte by byte: a space becomes %20, a tab is padded from 9 to %09, and a
            // two-byte UTF-8 letter such as C3 A9 becomes %C3%A9.
            out += QLatin1Char('%') + QString::number(value, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

}  // namespace

std::string MakeURLFromString(const char* utf8) {
    if (!utf8 || !*utf8) return std::string();
    const QString text = QString::fromUtf8(utf8);
    if (IsURL(text)) return text.toStdString();
    const QString escaped = Escaped(QByteArray(utf8));
    return IsURL(escaped) ? escaped.toStdString() : std::string();
}

LCocoaHyperLinkImpl::LCocoaHyperLinkImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QLabel(parent), LViewTraits(this), windowLife_(LLifeOfWindow(window)) {
    setGeometry(rect);
    setFont(LSystemQFont(kLSystemFontSize, false, false));
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::TabFocus);
    // Needs windowLife_, already set in the initializer list, because the colour depends on the
    // window's theme.
    color_ = TableColor();
    setCursor(Qt::PointingHandCursor);
    show();
}

LCocoaHyperLinkImpl* LCocoaHyperLinkImpl::HyperLinkWithString(const char* text, const QRect& rect, LWindow* window,
                                                              QWidget* parent) {
    auto* link = new LCocoaHyperLinkImpl(rect, window, parent);
    link->SetText(text ? text : "");
    return link;
}

LWindow* LCocoaHyperLinkImpl::KestWindow() const { return LWindowOfLife(windowLife_); }

// The colour is left as it was; it follows the new window at the next theme or enabled change.
void LCocoaHyperLinkImpl::SetKestWindow(LWindow* window) { windowLife_ = LLifeOfWindow(window); }

// Without a living window the light colours apply.
QColor LCocoaHyperLinkImpl::TableColor() const {
    const LWindow* window = KestWindow();
    const bool dark = IsDarkTheme() && window && window->UsesDarkTheme();
    if (dark) return enabled_ ? QColor::fromRgbF(0.5529412f, 0.6980392f, 0.8980392f) : QColor(160, 160, 160);
    return enabled_ ? QColor::fromRgbF(0.0f, 0.0f, 0.9333333f)
                    : LToQColor(LOpaque(LSystemColors::DisabledControlText()));
}

void LCocoaHyperLinkImpl::SetURL(const char* utf8) { url_ = MakeURLFromString(utf8); }

void LCocoaHyperLinkImpl::SetText(const char* utf8) {
    setText(LDisplayText(utf8));
    UpdateText();
}

// The colour lasts until the next theme or enabled change puts the table colour back. Going
// through UpdateText also applies a pending underline setting.
void LCocoaHyperLinkImpl::SetColor(const QColor& color) {
    color_ = color;
    UpdateText();
}

void LCocoaHyperLinkImpl::UpdateText() {
    underlineShown_ = underline_;
    update();
}

// Hides the underline until the next UpdateText, leaving the setting itself alone.
void LCocoaHyperLinkImpl::UpdateTextNormal() {
    if (underline_) underlineShown_ = false;
    update();
}

void LCocoaHyperLinkImpl::SetTextAlignment(int alignment) {
    alignment_ = alignment;
    update();
}

void LCocoaHyperLinkImpl::SetViewEnabled(bool enabled) {
    // Returning on an unchanged state keeps a colour given through SetColor.
    if (enabled == enabled_) return;
    // Only this field changes, not Qt's own enabled state, so a disabled link still receives the
    // press and can end text editing.
    enabled_ = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    SetColor(TableColor());
}

void LCocoaHyperLinkImpl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Ending the edit can run other code that deletes this link, so the guard is tested before any
    // member is read.
    QPointer<LCocoaHyperLinkImpl> self(this);
    LViewLoseEditControlFocus(this);
    if (!self || !enabled_) return;
    if (!url_.empty()) {
        OpenURL(url_.c_str());
        return;
    }
    LViewSendCommand(LNativeViewOf(this), static_cast<std::int32_t>(Tag()), 0, KestWindow());
}

void LCocoaHyperLinkImpl::paintEvent(QPaintEvent*) {
    if (visibleRegion().isEmpty() || text().isEmpty()) return;
    QPainter painter(this);
    QFont drawn = font();
    drawn.setUnderline(underlineShown_);
    painter.setFont(drawn);
    painter.setPen(color_);
    const QFontMetricsF metrics(drawn);
    const Qt::Alignment horizontal = LTextAlignmentFlags(alignment_);
    // Measured in the font that is drawn: at width 100, a text 100 wide stays on one line and one
    // 101 wide is wrapped at words.
    if (metrics.horizontalAdvance(text()) <= width()) {
        painter.drawText(rect(), static_cast<int>(horizontal | Qt::AlignTop | Qt::TextSingleLine), text());
    } else {
        painter.drawText(rect(), static_cast<int>(horizontal | Qt::AlignTop | Qt::TextWordWrap), text());
    }
}
