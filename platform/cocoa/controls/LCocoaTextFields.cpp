/*
 * Builds the single-line text controls on QLabel and QLineEdit: a label that paints itself, and
 * text and password fields that turn Qt's editing signals into commands for their window. The
 * shared field base routes typing, the end of editing and mouse presses to virtual handlers, and
 * the subclasses decide whether an unset command falls back to the field's own id. The formatter
 * doubles as the Qt validator and is exchanged through SetFormatter. A command can run code that
 * destroys the field, so handlers that go on after sending one check a guarded pointer first.
 */
#include "platform/cocoa/controls/LCocoaTextFields.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/text/LUtf.h"
#include "graphics/LGuiFont.h"
#include "graphics/qt/LDisplayText.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "graphics/qt/LTextLayout.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlBasics.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LDarkPainters.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/qt/LNotificationCenter.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LTooltipBubble.h"
#include "ui/framework/LWindow.h"

namespace {



}  // namespace

// An unknown value reads as left, so the -1 that LTextAlignmentOfFormat gives for an unknown
// format can still be drawn. The result holds only the horizontal part; callers add the vertical
// flag.
Qt::Alignment LTextAlignmentFlags(int alignment) {
    switch (alignment) {
        case 1: return Qt::AlignRight;
        case 2: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}

// The two numberings swap right and centre: a format's 1 becomes 2, which LTextAlignmentFlags
// turns into centre, and its 2 becomes 1, which is right. A format's value passed on unconverted
// would exchange the two.
int LTextAlignmentOfFormat(int formatAlignment) {
    switch (formatAlignment) {
        case 0: return 0;
        case 1: return 2;
        case 2: return 1;
        default: return -1;
    }
}

// Static label.

LCocoaTextStaticImpl::LCocoaTextStaticImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QLabel(parent), LViewTraits(this), window_(window) {
    setGeometry(rect);
    setFont(LLabelQFont());
    // Without this QLabel guesses whether a text is rich text, while paintEvent draws the string
    // as it stands.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // A child made after its parent is on screen stays hidden until it is shown.
    show();
}

LCocoaTextStaticImpl* LCocoaTextStaticImpl::StaticWithString(const char* text, const QRect& rect, LWindow* window,
                                                             QWidget* parent) {
    auto* label = new LCocoaTextStaticImpl(rect, window, parent);
    label->SetText(text ? text : "");
    return label;
}

void LCocoaTextStaticImpl::SetText(const char* utf8) {
    setText(LDisplayText(utf8));
    update();
}

void LCocoaTextStaticImpl::SetTextAlignment(int alignment) {
    alignment_ = alignment;
    update();
}

void LCocoaTextStaticImpl::SetLineBreakMode(int mode) {
    lineBreakMode_ = mode;
    update();
}

// Measured afresh from the current font and width on each call, so a resize or a new font leaves
// nothing stale. Outside the two truncating modes the whole text comes back.
QString LCocoaTextStaticImpl::ShownLine() const {
    const QFontMetricsF metrics(font());
    if (lineBreakMode_ == kLLineBreakTruncatingTail) return LElideText(metrics, text(), width(), LElideMode::Tail);
    if (lineBreakMode_ == kLLineBreakTruncatingMiddle) return LElideText(metrics, text(), width(), LElideMode::Middle);
    return text();
}

// A truncating mode counts as fitting at any width, but the height limit holds for it too: at 24
// points tall the text is shortened on one line, at 25 paintEvent wraps the full text instead.
bool LCocoaTextStaticImpl::DrawsOnOneLine() const {
    const QFontMetricsF metrics(font());
    const bool truncating = lineBreakMode_ == kLLineBreakTruncatingTail || lineBreakMode_ == kLLineBreakTruncatingMiddle;
    return (truncating || metrics.horizontalAdvance(text()) <= width()) && height() <= 24;
}

void LCocoaTextStaticImpl::paintEvent(QPaintEvent*) {
    if (visibleRegion().isEmpty()) return;
    QPainter painter(this);
    const bool dark = IsDarkThemeEnabled();
    // The palette decides whether a background is drawn at all, in the dark theme too; the dark
    // colour only replaces the one used. The fill comes before the return for an empty text, so a
    // label without text still shows its background.
    if (autoFillBackground() && palette().color(QPalette::Window).alpha() > 0) {
        const bool ownDark = dark && darkBackground_.isValid();
        painter.fillRect(rect(), ownDark ? darkBackground_ : palette().color(QPalette::Window));
    }
    if (text().isEmpty()) return;
    QColor color = palette().color(QPalette::WindowText);
    if (dark) {
        color = !isEnabled()          ? LOpaqueQColor(kLDarkDisabledText)
                : darkText_.isValid() ? darkText_
                                      : LOpaqueQColor(kLDarkText);
    } else if (!isEnabled()) {
        color = LOpaqueQColor(LSystemColors::DisabledControlText());
    }
    // Comes last so that the caller's colour overrides light and dark alike, while a disabled
    // label keeps the colour chosen above.
    if (textColor_.isValid() && isEnabled()) color = textColor_;
    painter.setPen(color);
    painter.setFont(font());
    const Qt::Alignment horizontal = LTextAlignmentFlags(alignment_);
    if (DrawsOnOneLine()) {
        painter.drawText(rect(), static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), ShownLine());
    } else {
        painter.drawText(rect(), static_cast<int>(horizontal | Qt::AlignTop | Qt::TextWordWrap), text());
    }
}

void LCocoaTextStaticImpl::SetTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

void LCocoaTextStaticImpl::SetDarkColors(const QColor& text, const QColor& background) {
    darkText_ = text;
    darkBackground_ = background;
    update();
}

// What text inputs share.

LCocoaTextFieldBase::LCocoaTextFieldBase(const QRect& rect, LWindow* window, QWidget* parent)
    : QLineEdit(parent), LViewTraits(this), windowLife_(LLifeOfWindow(window)) {
    setGeometry(rect);
    setFrame(false);
    // With this policy Qt delivers right presses to mousePressEvent and neither opens its own menu
    // nor passes the request to the parent.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Qt emits textEdited for the user's edits but not for setText, so a subclass that wants the
    // program's changes reported has to arrange that itself, as LCocoaTextInputImpl does.
    connect(this, &QLineEdit::textEdited, this, [this] { TextDidChange(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { TextDidEndEditing(); });
    connect(this, &QLineEdit::inputRejected, this, [this] {
        // The message goes up after the key event has been handled.
        if (formatter_ && !formatter_->LastError().isEmpty() && KestWindow()) {
            const QByteArray message = formatter_->LastError().toUtf8();
            LControlScheduleBubble(KestWindow(), static_cast<std::int32_t>(Tag()), message.constData());
        }
    });
    show();
}

void LCocoaTextFieldBase::SetText(const char* utf8) { setText(LDisplayText(utf8)); }

void LCocoaTextFieldBase::GetText(char* buffer, std::size_t size) const {
    if (buffer) Utf8SafeCopy(buffer, text().toUtf8().constData(), size);
}

// The field switches to the new formatter before the old one goes, and deleteLater puts the
// deletion off to the event loop, so a call still running in the old formatter can finish. Setting
// the same formatter again keeps it; null leaves the field without a validator.
void LCocoaTextFieldBase::SetFormatter(LTextFormatter* formatter) {
    LTextFormatter* old = formatter_;
    formatter_ = formatter;
    setValidator(formatter);
    if (old && old != formatter) old->deleteLater();
}

void LCocoaTextFieldBase::SetNumberOnly() {
    // The limit is read first because SetFormatter gives up the old formatter. A limit of 12 is
    // carried over as 12; it stays 0 when the old formatter is of neither kind.
    std::uint64_t limit = 0;
    if (auto* length = qobject_cast<LCocoaTextFieldFormatter*>(formatter_)) limit = length->MaximumTextLength();
    else if (auto* number = qobject_cast<LNumberValueFormatter*>(formatter_)) limit = number->MaximumTextLength();
    auto* number = new LNumberValueFormatter(this);
    number->SetMaximumTextLength(limit);
    SetFormatter(number);
}

void LCocoaTextFieldBase::SetMaximumTextLength(std::uint32_t length) {
    // With no formatter, or one of neither kind, the length is dropped.
    if (auto* limit = qobject_cast<LCocoaTextFieldFormatter*>(formatter_)) limit->SetMaximumTextLength(length);
    else if (auto* number = qobject_cast<LNumberValueFormatter*>(formatter_)) number->SetMaximumTextLength(length);
}

void LCocoaTextFieldBase::SetReadOnlyFlag(bool readOnly) {
    // The flag is kept apart from Qt's own read-only state, which also covers disabling. Only an
    // enabled field without the flag can be edited, whichever of this method and SetViewEnabled
    // runs last.
    readOnlyFlag_ = readOnly;
    setReadOnly(readOnly || !isEnabled());
}

void LCocoaTextFieldBase::SetViewEnabled(bool enabled) {
    setEnabled(enabled);
    // A read-only field stays not editable.
    setReadOnly(!enabled || readOnlyFlag_);
    update();
}

void LCocoaTextFieldBase::EnableDarkThemeForView(bool on) {
    // Starting from the style's standard palette makes turning the theme off a plain reset, but
    // also discards colours set on the field before. The text input's prompt is not affected, as
    // paintEvent picks its colour itself.
    QPalette colours = style()->standardPalette();
    if (on) {
        colours.setColor(QPalette::Base, LOpaqueQColor(kLDarkField));
        colours.setColor(QPalette::Text, LOpaqueQColor(kLDarkText));
        // Has to follow the line above, which sets the text colour for all groups, the disabled
        // one included.
        colours.setColor(QPalette::Disabled, QPalette::Text, LOpaqueQColor(kLDarkDisabledText));
    }
    setPalette(colours);
    update();
}

void LCocoaTextFieldBase::mousePressEvent(QMouseEvent* event) {
    // A field with a pop-up command answers either button with its menu.
    const std::int32_t popUp = GetCommandId(&kLPopUpCommandKey);
    // Here -1 stands for no command set. The press ends here without reaching QLineEdit, so it
    // neither moves the cursor nor starts a selection.
    if (popUp != -1 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        LViewSendCommand(LNativeViewOf(this), popUp, 0, KestWindow());
        return;
    }
    if (event->button() == Qt::RightButton) {
        RightMouseDown();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

LWindow* LCocoaTextFieldBase::KestWindow() const { return LWindowOfLife(windowLife_); }

void LCocoaTextFieldBase::SendWithKey(const void* key, bool ownIdWhenUnset) {
    // A command set under the key wins. With none set and a tag of 12, a caller passing true sends
    // 12 and one passing false sends -1.
    std::int32_t id = GetCommandId(key);
    if (id == -1 && ownIdWhenUnset) id = static_cast<std::int32_t>(Tag());
    LViewSendCommand(LNativeViewOf(this), id, 0, KestWindow());
}

// Text input.

LCocoaTextInputImpl::LCocoaTextInputImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : LCocoaTextFieldBase(rect, window, parent) {
    // A formatter from the start gives SetMaximumTextLength something to put the limit on.
    SetFormatter(new LCocoaTextFieldFormatter(this));
    setFont(LLabelQFont());
    QPalette colours = palette();
    colours.setColor(QPalette::PlaceholderText, LOpaqueQColor(LSystemColors::LightGray()));
    setPalette(colours);
    setTextMargins(2, 0, 2, 0);
    // A text set by the program changes the field as typing does.
    setTextObserver_ = LNotificationCenter::Default().AddObserver(
        kLCocoaTextInputSetText, this, [this](const char*, const void*) { TextDidChange(); });
}

// The observer's callback captures this, so it must not outlast the field.
LCocoaTextInputImpl::~LCocoaTextInputImpl() { LNotificationCenter::Default().RemoveObserver(setTextObserver_); }

// Qt's setText gives no signal the field listens to, so the post is what brings the constructor's
// observer to TextDidChange. The new text is in place by then, and the command's receiver can read
// it.
void LCocoaTextInputImpl::SetText(const char* utf8) {
    LCocoaTextFieldBase::SetText(utf8);
    LNotificationCenter::Default().Post(kLCocoaTextInputSetText, this);
}

void LCocoaTextInputImpl::SetMaximumTextLength(std::uint32_t length) {
    LCocoaTextFieldBase::SetMaximumTextLength(length);
}

void LCocoaTextInputImpl::SetFormatDecimal(bool decimal) {
    auto* number = new LNumberValueFormatter(this);
    number->SetDecimalFormat(decimal);
    SetFormatter(number);
}

void LCocoaTextInputImpl::SetPrompt(const char* utf8) {
    // Not handed to QLineEdit as its placeholder; paintEvent draws it.
    prompt_ = LDisplayText(utf8);
    update();
}

// Goes straight to Qt's setText, past SetText and its post, so no change command is sent from
// here. Without a number formatter 17 significant digits are written, enough to read back the same
// double: 0.1 becomes 0.10000000000000001.
void LCocoaTextInputImpl::SetDoubleValue(double value) {
    if (auto* number = qobject_cast<LNumberValueFormatter*>(formatter_)) setText(number->StringForValue(value));
    else setText(QString::number(value, 'g', 17));
}

void LCocoaTextInputImpl::TextDidChange() {
    // The command's receiver may destroy the field; the pointer then turns null and the
    // notification is left out.
    QPointer<LCocoaTextInputImpl> self(this);
    // A bubble about another control goes; one about this field stays.
    LWindow* window = KestWindow();
    if (window && window->tooltip && window->tooltipTarget != LNativeViewOf(this)) LTooltipHide(window, window->tooltip);
    // Set before the command goes out, so its receiver finds the flag up and may clear it.
    textChanged_ = true;
    SendWithKey(&kLTextChangedCommandKey, true);
    if (self) LNotificationCenter::Default().Post(kLCocoaTextInputChanged, this);
}

void LCocoaTextInputImpl::TextDidEndEditing() {
    QPointer<LCocoaTextInputImpl> self(this);
    SendWithKey(&kLEndEditingCommandKey, true);
    // The field is checked before each step, since an observer of the notification may destroy it
    // just as the command's receiver may.
    if (self) LNotificationCenter::Default().Post(kLTextDidEndEditingNotification, this);
    if (self) emit EditingEnded();
}

void LCocoaTextInputImpl::RightMouseDown() { SendWithKey(&kLRightClickCommandKey, false); }

void LCocoaTextInputImpl::paintEvent(QPaintEvent* event) {
    if (visibleRegion().isEmpty()) return;
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(IsDarkThemeEnabled() ? QColor(0, 0, 0) : LOpaqueQColor(LSystemColors::ControlShadow()));
    // Drawn after QLineEdit so that the border lies on top. A one-pixel pen covers one pixel more
    // than the rectangle's size, so a field 100 wide needs a rectangle of 99 to keep its right
    // edge visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!text().isEmpty() || prompt_.isEmpty()) return;
    // Centres the line by hand: a 13-pixel font at scale 1 in a field 23 high starts at (23 - 13)
    // / 2 = 5. Only the area's left and top place the text.
    const double lineHeight = std::round(font().pixelSize() * LGetFontScale());
    const QRectF area(7, (height() - lineHeight) / 2, width(), height());
    painter.setPen(LOpaqueQColor(LSystemColors::LightGray()));
    painter.setFont(font());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, prompt_);
}

// Password input.

LCocoaTextInputPasswdImpl::LCocoaTextInputPasswdImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : LCocoaTextFieldBase(rect, window, parent) {
    setEchoMode(QLineEdit::Password);
    SetFormatter(new LCocoaTextFieldFormatter(this));
}

// Unlike the text input, a password field never falls back to its own id and posts no
// notification. Text set by the program sends no command either.
void LCocoaTextInputPasswdImpl::TextDidChange() { SendWithKey(&kLTextChangedCommandKey, false); }

void LCocoaTextInputPasswdImpl::TextDidEndEditing() {
    QPointer<LCocoaTextInputPasswdImpl> self(this);
    SendWithKey(&kLEndEditingCommandKey, false);
    if (self) emit EditingEnded();
}

void LCocoaTextInputPasswdImpl::RightMouseDown() { SendWithKey(&kLRightClickCommandKey, false); }

void LTextInputSetFilter(LWindow* window, std::int32_t id, LEditControlFilter filter) {
    if (!window) return;
    // The cast gives null for another kind of control. Password fields share the base, so they
    // take a filter too.
    auto* field = dynamic_cast<LCocoaTextFieldBase*>(LQtWidget(LFindControlView(window->view, id)));
    // Number-only fields keep their formatter.
    if (!field || qobject_cast<LNumberValueFormatter*>(field->Formatter())) return;
    // SetFormatter disposes of the formatter in use, so filters can be replaced repeatedly without
    // piling up.
    field->SetFormatter(new LEditControlFormatter(filter, window, field));
}
