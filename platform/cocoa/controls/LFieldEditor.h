#pragma once
// Editing single-line text in framework windows.
//
// LCocoaTextInputFieldEditor watches the line editor of a framework text
// control (a line edit, or the line edit of a combo box); the window manager
// vends one per control when the control first takes the focus. It sends the
// control's click command when the editor is clicked and its focus command
// when the editor takes the focus, collapses the selection when the focus
// leaves, redraws the window when editing ends, and applies the standard edit
// shortcuts. Each control keeps its own undo history (the line editor's).
//
// Edit shortcuts of framework views (LViewPerformKeyEquivalentCommon), for the
// view that has the focus: Command (Ctrl) with X, C, V, A cuts, copies, pastes
// or selects all when the view can; Command-Z undoes, Command-Shift-Z redoes.
// A key without Command or Option stays with the view (no menu shortcut takes
// it), except Escape. Other Command or Option keys in a text view go to the
// window's content view key handler.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

class QKeyEvent;
#include <QLineEdit>
class QWidget;
class LWindow;
struct LWindowLife;

// The command keys of text controls: the click command and the focus command.
extern const char kLClickCommandKey;
extern const char kLFocusCommandKey;

class LCocoaTextInputFieldEditor : public QObject {
    Q_OBJECT
public:
    // Attaches to the line editor of the control (the control itself for a
    // line edit); the editor belongs to the control.
    LCocoaTextInputFieldEditor(QWidget* control, QLineEdit* editor, LWindow* window);

    // The editor attached to the control, or null.
    static LCocoaTextInputFieldEditor* Of(QWidget* control);

    QWidget* ParentView() const { return control_; }
    QLineEdit* Editor() const { return editor_; }
    // The window while it exists: the editor lives with its control, which
    // can outlive the window object and still lose its focus.
    LWindow* KestWindow() const;

    void DidBecomeFirstResponder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndEditing();

    QPointer<QWidget> control_;
    QPointer<QLineEdit> editor_;
    std::shared_ptr<LWindowLife> windowLife_;
};

// The edit shortcuts for the focused view: for a ShortcutOverride event true
// means the key stays with the view (the event is accepted); for a KeyPress
// event true means the shortcut was carried out and the key is used up.
bool LViewPerformKeyEquivalentCommon(QWidget* receiver, QKeyEvent* event);

// Ends text editing in the view's window before mouse handling, once per pass
// of the event loop however many views ask.
void LViewLoseEditControlFocus(QWidget* view);

// A text view that takes only digits: answers whether a replacement may go in
// (every byte "0" to "9"; an empty replacement, a deletion, always may).
class LCocoaTextViewDelegate {
public:
    bool allowsPositiveIntegersOnly = false;
    bool ShouldChangeText(const char* replacementUtf8) const;
};

// The cursor over a view: the program's current cursor (true) or none of its
// own.
void LViewSetDefaultCursor(QWidget* view, bool useCurrent);
