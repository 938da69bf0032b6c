/*
 * Sends a text control's click and focus commands from its line editor's events, and runs the edit
 * shortcuts of whichever view has the focus. The filter on the line editor sees events first and
 * returns false unless a key was claimed, so that the editor still handles them itself. A key is
 * met twice: as a ShortcutOverride, where it is claimed, and as a KeyPress, where an edit shortcut
 * acts. theTakenKey links the two when the window's key handler has already used the key at the
 * first step.
 */
#include "platform/cocoa/controls/LFieldEditor.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "foundation/threads/LMainQueue.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCursorState.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LWindow.h"

// Only the addresses of these two serve as command keys, so their equal values do not matter; they
// must stay two separate objects.
const char kLClickCommandKey = 0;
const char kLFocusCommandKey = 0;

namespace {

const char* const kResignDoneProperty = "tessaryFirstResponderResignDone";

// A Command or Option key the content view's key handler took while the
// shortcut override was asked; its key press is used up.
struct TakenKey {
    QWidget* receiver = nullptr;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
} theTakenKey;

bool IsTextView(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

// indexOfMethod compares text, so the signature must be in Qt's normalized form, as in
// "selectAll()"; inherited slots count too.
bool RespondsTo(QObject* receiver, const char* signature) {
    return receiver->metaObject()->indexOfMethod(signature) >= 0;
}

}  // namespace

// The control becomes the QObject parent: it deletes this object, and Of finds it among the
// control's direct children.
LCocoaTextInputFieldEditor::LCocoaTextInputFieldEditor(QWidget* control, QLineEdit* editor, LWindow* window)
    : QObject(control), control_(control), editor_(editor), windowLife_(LLifeOfWindow(window)) {
    editor->installEventFilter(this);
    connect(editor, &QLineEdit::editingFinished, this, [this] { EndEditing(); });
}

LCocoaTextInputFieldEditor* LCocoaTextInputFieldEditor::Of(QWidget* control) {
    return control ? control->findChild<LCocoaTextInputFieldEditor*>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

LWindow* LCocoaTextInputFieldEditor::KestWindow() const { return LWindowOfLife(windowLife_); }

void LCocoaTextInputFieldEditor::DidBecomeFirstResponder() {
    if (control_) LViewSendCommandWithKey(LNativeViewOf(control_), &kLFocusCommandKey, KestWindow());
}

void LCocoaTextInputFieldEditor::EndEditing() {
    if (LWindow* top = LWindowGetTopLevel(KestWindow())) LWindowInvalidate(top);
}

bool LCocoaTextInputFieldEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_ || !control_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // With an active window the FocusIn event arrives within setFocus, so the focus
            // command goes out before the click command.
            if (!editor_->hasFocus()) editor_->setFocus(Qt::MouseFocusReason);
            LViewSendCommandWithKey(LNativeViewOf(control_), &kLClickCommandKey, KestWindow());
            return false;
        case QEvent::FocusIn:
            DidBecomeFirstResponder();
            return false;
        case QEvent::FocusOut:
            editor_->deselect();
            // Returns the caret to the start, so that a long text shows its beginning again.
            editor_->setCursorPosition(0);
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            return LViewPerformKeyEquivalentCommon(editor_, static_cast<QKeyEvent*>(event));
        default:
            return false;
    }
}

bool LViewPerformKeyEquivalentCommon(QWidget* receiver, QKeyEvent* event) {
    if (!receiver || receiver != QApplication::focusWidget()) return false;
    const bool asking = event->type() == QEvent::ShortcutOverride;
    // The keypad flag is dropped because the modifiers are compared for equality below; keypad
    // keys would otherwise miss.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    auto keep = [&] {
        if (asking) event->accept();
        return true;
    };

    // Second half of a key taken during the override: it matches once, then the record is cleared,
    // so the next press of that key is judged afresh.
    if (!asking && theTakenKey.receiver == receiver && theTakenKey.key == key && theTakenKey.modifiers == modifiers) {
        theTakenKey = TakenKey{};
        return true;
    }

    if (modifiers == Qt::ControlModifier) {
        const char* action = nullptr;
        const char* signature = nullptr;
        switch (key) {
            case Qt::Key_X: action = "cut", signature = "cut()"; break;
            case Qt::Key_C: action = "copy", signature = "copy()"; break;
            case Qt::Key_V: action = "paste", signature = "paste()"; break;
            case Qt::Key_A: action = "selectAll", signature = "selectAll()"; break;
            case Qt::Key_Z: action = "undo", signature = "undo()"; break;
            default: break;
        }
        if (action) {
            bool responds = RespondsTo(receiver, signature);
            // Undo is used up even by a view without undo(), while X, C, V and A are let go when
            // the view lacks the method.
            if (key != Qt::Key_Z && !responds) return false;
            if (!asking && responds) QMetaObject::invokeMethod(receiver, action);
            return keep();
        }
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_Z) {
        if (!asking && RespondsTo(receiver, "redo()")) QMetaObject::invokeMethod(receiver, "redo");
        return keep();
    }
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        if (key == Qt::Key_Escape) return false;
        // A one-line field has no use for Return: it goes on to the window's
        // default button, as Escape goes to its cancel button.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<const QLineEdit*>(receiver)) return false;
        // The key stays with the view, which handles it as usual.
        return asking ? keep() : false;
    }
    // Command or Option with no edit shortcut: a text view offers it to the
    // window's key handler before any menu shortcut may take it.
    if (!asking || !IsTextView(receiver)) return false;
    LNativeWindowWidget* window = LNativeWindowWidget::Of(receiver);
    LViewTraits* content = LViewTraits::Of(window ? window->ContentView() : nullptr);
    // The handler runs while Qt is still asking. Accepting the event then brings the same key as a
    // KeyPress, which the record lets the code swallow instead of handling it twice.
    if (!content || !content->HandleKeyDown(event)) return false;
    theTakenKey = TakenKey{receiver, key, modifiers};
    return keep();
}

void LViewLoseEditControlFocus(QWidget* view) {
    QWidget* window = view ? view->window() : nullptr;
    if (!window || window->property(kResignDoneProperty).toBool()) return;
    QWidget* focus = window->focusWidget();
    LViewTraits* traits = LViewTraits::Of(focus);
    if ((traits && traits->IsEditView()) || IsTextView(focus)) focus->clearFocus();
    // Set even if nothing lost the focus, so that a view focused later in this pass keeps it; the
    // queued block lifts the mark, and the guard covers a window deleted before then.
    window->setProperty(kResignDoneProperty, true);
    QPointer<QWidget> guard(window);
    LPostToMainQueue([guard] {
        if (guard) guard->setProperty(kResignDoneProperty, false);
    });
}

// With the flag on, "42" passes while "-5" and "4.2" fail; the bytes of multi-byte UTF-8
// characters fail too.
bool LCocoaTextViewDelegate::ShouldChangeText(const char* replacementUtf8) const {
    if (!allowsPositiveIntegersOnly || !replacementUtf8) return true;
    for (const char* p = replacementUtf8; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    return true;
}

void LViewSetDefaultCursor(QWidget* view, bool useCurrent) {
    if (!view) return;
    if (useCurrent) {
        view->setCursor(LCurrentProgramCursor());
    } else {
        view->unsetCursor();
    }
}
