#pragma once
// The single-line text controls: the static label, the text input with its
// grey prompt, the password input, and what every text field of the
// framework shares (text in and out as UTF-8, alignment, number-only mode).
// Platform code only.
//
// A text input reports every change of its text, typed or set by the
// program, with its text-changed command (its own id when the window set
// none) and the notification "LCocoaTextInputChanged"; the end of editing
// with its end-editing command and "NSTextDidEndEditingNotification"; a
// right click with its right-click command. A keystroke its formatter
// rejects leaves the text unchanged; a rejection with a message schedules
// the bubble at the field.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/text/LString.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LTextFormatters.h"
#include "platform/qt/LViewTraits.h"

class LWindow;
struct LWindowLife;

inline constexpr const char* kLCocoaTextInputSetText = "LCocoaTextInputSetText";
inline constexpr const char* kLCocoaTextInputChanged = "LCocoaTextInputChanged";
inline constexpr const char* kLTextDidEndEditingNotification = "NSTextDidEndEditingNotification";

// Alignment values: 0 left, 1 right, 2 centre.
Qt::Alignment LTextAlignmentFlags(int alignment);
// The alignment value of a creation format's alignment (0 left, 1 centre,
// 2 right); -1 for any other.
int LTextAlignmentOfFormat(int formatAlignment);

// Line-break modes of a static text.
inline constexpr int kLLineBreakClipping = 2;
inline constexpr int kLLineBreakTruncatingTail = 4;
inline constexpr int kLLineBreakTruncatingMiddle = 5;

class LCocoaTextStaticImpl : public QLabel, public LViewTraits {
    Q_OBJECT
public:
    LCocoaTextStaticImpl(const QRect& rect, LWindow* window, QWidget* parent);
    static LCocoaTextStaticImpl* StaticWithString(const char* text, const QRect& rect, LWindow* window,
                                                  QWidget* parent);

    LWindow* KestWindow() const { return window_; }
    void SetKestWindow(LWindow* window) { window_ = window; }
    void SetText(const char* utf8);
    std::string GetLWindowText() const override { return text().toStdString(); }
    void SetLWindowText(const char* text) override { SetText(text); }
    void SetTextAlignment(int alignment);
    // How a line too long for the view is shortened: kLLineBreakTruncatingTail
    // or kLLineBreakTruncatingMiddle end or cut it with "...", any other
    // value clips it.
    void SetLineBreakMode(int mode);
    int LineBreakMode() const { return lineBreakMode_; }
    // The text as drawn on one line (shortened by the line-break mode).
    QString ShownLine() const;
    bool IsViewEnabled() const override { return isEnabled(); }
    void SetViewEnabled(bool enabled) override { setEnabled(enabled); update(); }
    // The text draws on one line when it fits the width (or is shortened by
    // the line-break mode) and the label is at most 24 points tall;
    // otherwise it wraps.
    bool DrawsOnOneLine() const;
    // A text colour of the caller's that wins over the theme's while the
    // label is enabled; an invalid colour goes back to the theme's.
    void SetTextColor(const QColor& color);
    QColor TextColor() const { return textColor_; }
    // The colours of the text and of its background while the label is dark
    // (the background shows where the label draws one); a light label keeps
    // the theme's.
    void SetDarkColors(const QColor& text, const QColor& background);
    QColor DarkTextColor() const { return darkText_; }
    QColor DarkBackgroundColor() const { return darkBackground_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LWindow* window_;
    QColor textColor_;
    QColor darkText_;
    QColor darkBackground_;
    int alignment_ = 0;
    int lineBreakMode_ = 0;
};

// What text inputs and password inputs share.
class LCocoaTextFieldBase : public QLineEdit, public LViewTraits {
    Q_OBJECT
public:
    LCocoaTextFieldBase(const QRect& rect, LWindow* window, QWidget* parent);

    // The window while it exists: a field can outlive its window object
    // (a dialog on the stack that has returned) and still lose its focus.
    LWindow* KestWindow() const;

    // The program's text: the same change as typing.
    virtual void SetText(const char* utf8);
    // The text as UTF-8 into a buffer (cut, always ended).
    void GetText(char* buffer, std::size_t size = kLShortStringSize) const;
    std::size_t GetTextLength() const { return text().toUtf8().size(); }
    std::string GetLWindowText() const override { return text().toStdString(); }
    void SetLWindowText(const char* text) override { SetText(text); }
    int GetInt() const { return static_cast<int>(LTextDoubleValue(text())); }
    double DoubleValue() const { return LTextDoubleValue(text()); }
    void SetTextAlignment(int alignment) { setAlignment(LTextAlignmentFlags(alignment) | Qt::AlignVCenter); }

    // The formatter in use (owned by the field), or null.
    LTextFormatter* Formatter() const { return formatter_; }
    void SetFormatter(LTextFormatter* formatter);
    // A whole-number formatter that keeps the old formatter's length limit.
    void SetNumberOnly();
    virtual void SetMaximumTextLength(std::uint32_t length);
    void SetReadOnlyFlag(bool readOnly);
    bool ReadOnlyFlag() const { return readOnlyFlag_; }

    bool IsViewEnabled() const override { return isEnabled(); }
    void SetViewEnabled(bool enabled) override;
    void EnableDarkThemeForView(bool on) override;

signals:
    void EditingEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The commands of the field's events (subclasses choose the fallbacks).
    virtual void TextDidChange() = 0;
    virtual void TextDidEndEditing() = 0;
    virtual void RightMouseDown() = 0;
    void SendWithKey(const void* key, bool ownIdWhenUnset);

    std::shared_ptr<LWindowLife> windowLife_;
    QPointer<LTextFormatter> formatter_;
    bool readOnlyFlag_ = false;
};

class LCocoaTextInputImpl : public LCocoaTextFieldBase {
    Q_OBJECT
public:
    LCocoaTextInputImpl(const QRect& rect, LWindow* window, QWidget* parent);
    ~LCocoaTextInputImpl() override;

    void SetText(const char* utf8) override;
    void SetMaximumTextLength(std::uint32_t length) override;
    // A new number formatter: decimal (YES) or whole numbers; the length
    // limit is not carried over.
    void SetFormatDecimal(bool decimal);
    void SetPrompt(const char* utf8);
    QString Prompt() const { return prompt_; }
    bool TextChanged() const { return textChanged_; }
    void SetTextChanged(bool changed) { textChanged_ = changed; }
    bool AcceptsFirstResponder() const { return acceptsFirstResponder_; }
    // Sets the value as text through the number formatter (the partial
    // text is dropped first by the callers that want it).
    void SetDoubleValue(double value);
    // The text-changed command (the field's own id when none is set).
    void SendTextChangedCommand() { SendWithKey(&kLTextChangedCommandKey, true); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void TextDidChange() override;
    void TextDidEndEditing() override;
    void RightMouseDown() override;

private:
    QString prompt_;
    bool textChanged_ = false;
    bool acceptsFirstResponder_ = true;
    int setTextObserver_ = 0;
};

class LCocoaTextInputPasswdImpl : public LCocoaTextFieldBase {
    Q_OBJECT
public:
    LCocoaTextInputPasswdImpl(const QRect& rect, LWindow* window, QWidget* parent);

protected:
    void TextDidChange() override;
    void TextDidEndEditing() override;
    void RightMouseDown() override;
};

// Installs the window's filter on the text field with the id; nothing for
// another control or a number-only field. The filter replaces the length
// limit.
void LTextInputSetFilter(LWindow* window, std::int32_t id, LEditControlFilter filter);
