/*
 * Tells user edits from program changes with one shared flag, since the widget signals both in the
 * same way. The signal handler sends the command only while the flag is clear, and the constructor
 * clears it as its last step before showing the widget. SetDateTime raises it around its own
 * change.
 */
#include "platform/cocoa/controls/LCocoaDateTimeImpl.h"

#include <QMouseEvent>
#include <QStyle>

#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LDarkPainters.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/qt/LQtViews.h"

LCocoaDateTimeImpl::LCocoaDateTimeImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QDateTimeEdit(QDateTime::currentDateTime(), parent), LViewTraits(this), window_(window) {
    setGeometry(rect);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { HandleDatePickerChanged(); });
    disableChangedCommand_ = false;
    show();
}

void LCocoaDateTimeImpl::SetDateTime(const QDateTime& value) {
    // The signal fires inside setDateTime, so the handler runs and returns before the flag is
    // cleared again.
    disableChangedCommand_ = true;
    setDateTime(value);
    disableChangedCommand_ = false;
}

void LCocoaDateTimeImpl::HandleDatePickerChanged() {
    if (disableChangedCommand_) return;
    LViewSendCommandWithKey(LNativeViewOf(this), &kLDatePickerCommandKey, window_);
}

void LCocoaDateTimeImpl::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled()) return;
    // Text editing elsewhere ends before this widget takes the focus and handles the click.
    LViewLoseEditControlFocus(this);
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    QDateTimeEdit::mousePressEvent(event);
}

void LCocoaDateTimeImpl::EnableDarkThemeForView(bool on) {
    // Starting from the style's own palette means switching dark off drops the dark colours
    // without having to remember the old ones.
    QPalette colours = style()->standardPalette();
    if (on) {
        colours.setColor(QPalette::Base, LToQColor(LOpaque(LDarkGrey(48))));
        colours.setColor(QPalette::Text, LToQColor(LOpaque(kLDarkText)));
        colours.setColor(QPalette::Disabled, QPalette::Text, LToQColor(LOpaque(kLDarkDisabledText)));
    }
    setPalette(colours);
}
