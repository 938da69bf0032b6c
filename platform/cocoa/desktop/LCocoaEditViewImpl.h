#pragma once
// LCocoaEditViewImpl: the framework's multi-line text control, the document
// view of an LCustomCocoaScrollView whose tag is the control id (made by
// LEditViewCreate). It filters typed and pasted text (upper case, lower case,
// digits only, single line, maximum length), reports focus, clicks, double
// and right clicks, selection and text changes to its window as commands,
// keeps the selection over a loss of focus, shows a grey prompt while empty,
// offers its text as plain text, RTF, a number or lines, and formats
// characters and paragraphs with undo. A rich view with link detection shows
// the web and mail addresses in its text as links (LTextLinks.h) and opens
// one when it is clicked; links are a look, not part of the text or its
// history.
//
// Undo: the view keeps its own history (the document's is off). Every change
// of the text, typed, pasted, dropped or made by an edit shortcut, is
// recorded as the text it replaced and the text that replaced it; a
// formatting change of a range is recorded as the formats the range had
// before and after, so undo gives back exactly what was there. Setting the
// whole text (setText and the like) starts a new history.
//
// Ranges are in characters (UTF-16 units). A range of length 0 given to a
// character setter or query stands for the typing attributes, those the next
// typed characters receive. Sizes are in points (= pixels). Colours are
// QColor; an invalid colour means none (black for the text colour).

#include <QColor>
#include <QFont>
#include <QTextEdit>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/LString.h"
#include "platform/cocoa/desktop/LEditUndoStack.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "platform/qt/LViewTraits.h"

class LWindow;
struct LWindowLife;
class QTextCharFormat;
class QTextBlockFormat;
class QTextCursor;
class QTextDocument;

// Command keys of the edit view's events (beside the text controls' click
// and focus keys, kLClickCommandKey and kLFocusCommandKey of LFieldEditor.h,
// and the text-changed and right-click keys it shares with the controls,
// LControlCommandKeys.h).
extern const char kLFocusLostCommandKey;
extern const char kLSelectionChangeCommandKey;
extern const char kLLengthLimitCommandKey;
extern const char kLDoubleClickCommandKey;

class LCocoaEditViewImpl : public QTextEdit, public LViewTraits {
    Q_OBJECT
public:
    // Maximum lengths: a change is taken only while the new length stays below.
    static constexpr std::uint32_t kSingleLineMaximum = 32767;
    static constexpr std::uint32_t kMultiLineMaximum = 4294967295u;

    LCocoaEditViewImpl(const QRect& frame, LWindow* window, const LEditFlags& flags, QWidget* parent = nullptr);
    ~LCocoaEditViewImpl() override;

    bool IsEditView() const override { return true; }
    // The window while it exists: a view can outlive its window object (a
    // dialog on the stack that has returned) and still take the focus.
    LWindow* kestWindow() const;

    // Scrolling: the scroller shows or not; without a horizontal scroller the
    // text wraps at the view's width.
    void setVerticalScroll(bool on);
    void setHorizontalScroll(bool on);

    // Text in (each setter ends by reporting a text change).
    void setText(const char* text);
    void setRTFText(const char* bytes, std::size_t length);
    // Missing files give an empty text; bytes that are not UTF-8 become
    // replacement characters.
    void setTextFromFile(const char* path);
    void setRTFTextFromFile(const char* path);
    void setInt(int value);
    // Text out.
    void getText(char* textBuffer);
    void getText(char* buffer, std::size_t size);
    void getTextLong(LString* text);
    void getRTFTextLong(LString* rtf);
    int getInt();
    void setMaximumTextLength(std::uint32_t length) { maximumLength_ = length; }
    void setReadonly(bool readOnly) { setReadOnly(readOnly); }
    bool isTextChanged() const { return textChanged_; }
    void setTextChanged(bool changed) { textChanged_ = changed; }

    // Lines: ranges ended by a line break, the break included.
    std::uint64_t getNumberOfLinesBasedOnLineBreaks();
    std::uint64_t getNumberOfLinesWrappedText();
    std::uint64_t getCharIndexOfLine(std::uint64_t line);
    std::uint64_t getLineLength(std::uint64_t index);
    std::uint64_t getLineFromCharIndex(std::uint64_t index);

    void setLeftMargin(double left, double right);
    // The selection; an empty one in a non-empty text as the character
    // before the caret (the first character with the caret at 0).
    LTextRange getSelectionRange();
    void showSelection(bool show, bool focused);
    bool isSelectionSameCharProperties();
    const std::string& prompt() const { return prompt_; }
    void setPrompt(const char* prompt);
    // The dark look: white text on grey 48; off: the system colours.
    void enableDarkTheme(bool on);

    // Character formatting.
    void setBold(bool bold, LTextRange range);
    void setItalic(bool italic, LTextRange range);
    void setUnderline(bool underline, LTextRange range);
    void setStrikeOut(bool strikeOut, LTextRange range);
    void setFontSize(double size, LTextRange range);
    void setFont(const char* family, LTextRange range);
    void setFontColor(const QColor& color, LTextRange range);
    void setBackColor(const QColor& color, LTextRange range);
    // Paragraph formatting of the paragraphs the range touches (the caret's
    // for length 0); nothing on an empty paragraph range.
    void setFirstLineHeadIndent(double indent, LTextRange range);
    void setParagraphSpaceBefore(double space, LTextRange range);
    void setParagraphSpaceAfter(double space, LTextRange range);
    // 2 right, 1 centre, any other value left.
    void setAlignmentX(int alignment, LTextRange range);

    // Queries. A range that leaves the text answers false; a location at or
    // past the end answers as the typing attributes.
    bool getBoldForRange(LTextRange range);
    bool getItalicForRange(LTextRange range);
    bool getUnderlineForRange(LTextRange range);
    bool getStrikeOutForRange(LTextRange range);
    double getFontSizeForRange(LTextRange range);
    QColor getFontColorForRange(LTextRange range);
    QColor getBackColorForRange(LTextRange range);
    // Empties the buffer; true with the family when the range has one.
    bool getFontForRange(LTextRange range, char* familyBuffer);
    double getFirstLineHeadIndent(LTextRange range);
    double getParagraphSpaceBefore(LTextRange range);
    double getParagraphSpaceAfter(LTextRange range);
    // 2 right, 1 centre, 0 other or an empty paragraph range, 0xFFFFFFFF
    // when the paragraph has no alignment of its own.
    std::uint32_t getAlignmentX(LTextRange range);

    LEditUndoStack& undoManager() { return undo_; }
    // The addresses shown as links now, each as (range, URL).
    std::vector<std::pair<LTextRange, std::string>> links() const;

public slots:
    // Through the view's own history (the edit shortcuts call these).
    void undo();
    void redo();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class TextStep;
    class FormatStep;

    std::uint64_t TextLength() const;
    // Replaces the whole text without recording it; a new history starts.
    template <typename Fill>
    void ReplaceAll(Fill fill);
    void ResetHistory();
    void OnContentsChange(int position, int removed, int added);
    void OnSelectionMaybeChanged();
    void TextDidChange();
    // Sends the command attached under the key; true when one was delivered.
    bool SendCommand(const void* key);
    // Decides on a change of `range` to `replacement`; false when refused.
    // The replacement may come back filtered.
    bool ShouldChangeText(LTextRange range, QString* replacement);
    LTextRange SelectedRange() const;
    void SelectRange(LTextRange range);
    void RightClick(const QPoint& position, const QPoint& globalPosition);
    void ApplyColors();
    void RefreshLinks();
    // The URL of the link under the point of the viewport; empty when none.
    std::string LinkAt(const QPoint& position) const;
    QString PlainText() const;

    bool RangeInText(LTextRange range) const;
    QTextCharFormat TypingFormat() const;
    QTextCharFormat FormatAt(std::uint64_t location) const;
    template <typename Test>
    bool EveryRunHas(LTextRange range, Test test) const;
    // Changes the characters of a range (length 0: the typing attributes).
    void MergeCharFormat(LTextRange range, const QTextCharFormat& format, bool removeBackground = false);
    LTextRange ParagraphRange(LTextRange range) const;
    void MergeBlockFormat(LTextRange range, const QTextBlockFormat& format);
    QTextBlockFormat ParagraphFormatAt(LTextRange range, bool* empty) const;

    std::shared_ptr<LWindowLife> windowLife_;
    bool upperCase_;
    bool lowerCase_;
    bool digitsOnly_;
    bool singleLine_;
    bool richText_;
    bool linkDetection_;
    bool textChanged_ = false;
    bool doubleClick_ = false;
    std::uint32_t maximumLength_;
    LTextRange savedSelection_;
    bool savedSelectionValid_ = false;
    bool handlingTextChange_ = false;
    bool darkTheme_ = false;
    bool showSelection_ = true;
    bool selectionFocused_ = true;
    std::string prompt_;
    QFont baseFont_;

    LEditUndoStack undo_;
    std::unique_ptr<QTextDocument> shadow_;  // the text as the history last saw it
    int quiet_ = 0;                          // changes made now are neither recorded nor reported
    bool joinTyping_ = false;                // the next typed insertion may join the newest step
    LTextRange lastRange_;
    bool keepingSelection_ = false;
    struct Link {
        int start;
        int end;
        std::string url;
    };
    std::vector<Link> links_;
    QPoint pressPosition_;                   // where the left button went down
};
