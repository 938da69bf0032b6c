/*
 * A text edit view on QTextEdit with its own undo history, input filters, commands to the window,
 * clickable links, and formatting by range. User input passes through ShouldChangeText before Qt
 * inserts it; the document then reports the change, and OnContentsChange records it as an undo
 * step. For that it keeps a shadow copy of the document, because Qt tells what changed only after
 * the old text is gone. Programmatic changes raise a quiet counter so that they are not recorded
 * as typing, and must bring the shadow up to date themselves.
 */
#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>
#include <charconv>
#include <cmath>
#include <vector>

#include "foundation/files/LOpenURL.h"
#include "foundation/text/LRtf.h"
#include "foundation/text/LTextLinks.h"
#include "foundation/text/LUtf.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/desktop/LRichTextQt.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

// These variables serve as command keys by their addresses, not their values: all hold 0, yet each
// is a distinct object and so a distinct key.
const char kLFocusLostCommandKey = 0;
const char kLSelectionChangeCommandKey = 0;
const char kLLengthLimitCommandKey = 0;
const char kLDoubleClickCommandKey = 0;

// What a change of formats keeps of a range (see FormatStep): its character
// runs and its paragraphs. Named outside the file's own namespace because the
// step, a member of the view's class, holds them.
struct LEditCharRun {
    int start;
    int length;
    QTextCharFormat format;
};
struct LEditBlockRecord {
    int position;
    QTextBlockFormat format;
};

namespace {

// The colours the view shows.
const QColor kDarkText(255, 255, 255);
const QColor kDarkDisabledText(160, 160, 160);
const QColor kDarkBackground(48, 48, 48);
const QColor kPromptColor(170, 170, 170);      // light grey
const QColor kUnfocusedSelection(211, 211, 211);

// Copies [start, end) with its formats; the positions must lie within the document.
QTextDocumentFragment Fragment(QTextDocument* document, int start, int end) {
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor.selection();
}

// characterCount() includes the closing paragraph separator, so an empty document counts 1 and its
// end is 0.
int DocumentEnd(const QTextDocument* document) { return document->characterCount() - 1; }

// Replaces [start, end) with the fragment; answers where the fragment ends.
int Replace(QTextDocument* document, int start, int end, const QTextDocumentFragment& fragment) {
    // Positions past the end are clamped, because Qt ignores a cursor move outside the document
    // and would leave the cursor where it was.
    QTextCursor cursor(document);
    cursor.setPosition(std::min(start, DocumentEnd(document)));
    cursor.setPosition(std::min(end, DocumentEnd(document)), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (!fragment.isEmpty()) cursor.insertFragment(fragment);
    return cursor.position();
}

bool IsLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The character runs of [start, end): position, length and format.
using CharRun = LEditCharRun;

// A fragment that crosses the edge of the range is cut to it. With "abc" bold and "def" plain, the
// range [1, 5) gives a bold run at 1 of length 2 and a plain run at 3 of length 2.
std::vector<CharRun> CharRuns(const QTextDocument* document, int start, int end) {
    std::vector<CharRun> runs;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to) runs.push_back(CharRun{from, to - from, fragment.charFormat()});
        }
    }
    return runs;
}

using BlockRecord = LEditBlockRecord;

std::vector<BlockRecord> BlockRecords(const QTextDocument* document, int start, int end) {
    std::vector<BlockRecord> records;
    // The end is taken as at least start + 1, so that an empty range still records the paragraph
    // it stands in.
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < std::max(end, start + 1);
         block = block.next()) {
        records.push_back(BlockRecord{block.position(), block.blockFormat()});
    }
    return records;
}

}  // namespace

// A change of the text: what [start, start + addedLength) replaced.
class LCocoaEditViewImpl::TextStep final : public LEditUndoStack::Step {
public:
    TextStep(LCocoaEditViewImpl* view, int start, QTextDocumentFragment removed, int removedLength,
             QTextDocumentFragment added, int addedLength)
        : view_(view), start_(start), removed_(std::move(removed)), removedLength_(removedLength),
          added_(std::move(added)), addedLength_(addedLength) {}

    // Puts the old text back and selects it. The length is measured again from where the insertion
    // ended, so that Redo replaces exactly what now stands there.
    void Undo() override {
        removedLength_ = Replace(view_->document(), start_, start_ + addedLength_, removed_) - start_;
        view_->SelectRange(LTextRange{static_cast<std::uint64_t>(start_), static_cast<std::uint64_t>(removedLength_)});
    }
    // Puts the new text in again and leaves the caret behind it, as after typing.
    void Redo() override {
        addedLength_ = Replace(view_->document(), start_, start_ + removedLength_, added_) - start_;
        view_->SelectRange(LTextRange{static_cast<std::uint64_t>(start_ + addedLength_), 0});
    }

    // Typing: an insertion right after this insertion joins it.
    bool Join(int start, int removedLength, int addedLength) {
        // Both changes must be pure insertions that touch: with a start of 2 and 3 characters
        // added, the next one joins only at position 5.
        if (removedLength_ != 0 || removedLength != 0 || start != start_ + addedLength_) return false;
        addedLength_ += addedLength;
        // The whole insertion is read again from the document, so the step holds the joined text
        // with its formats.
        added_ = Fragment(view_->document(), start_, start_ + addedLength_);
        return true;
    }

private:
    LCocoaEditViewImpl* view_;
    int start_;
    QTextDocumentFragment removed_;
    int removedLength_;
    QTextDocumentFragment added_;
    int addedLength_;
};

// A change of formats: the character runs and paragraphs of a range before
// and after.
class LCocoaEditViewImpl::FormatStep final : public LEditUndoStack::Step {
public:
    // The state before is taken on construction, so the step must be made before the formats are
    // changed, and TakeAfter called once they have been.
    FormatStep(LCocoaEditViewImpl* view, int start, int end) : view_(view), start_(start), end_(end) {
        Take(&charsBefore_, &blocksBefore_);
    }
    void TakeAfter() { Take(&charsAfter_, &blocksAfter_); }
    // Lets the caller drop a step that altered nothing, such as bold on text already bold, which
    // would otherwise cost the user an undo without effect.
    bool Changed() const {
        if (charsBefore_.size() != charsAfter_.size() || blocksBefore_.size() != blocksAfter_.size()) return true;
        for (std::size_t i = 0; i < charsBefore_.size(); ++i) {
            if (charsBefore_[i].format != charsAfter_[i].format) return true;
        }
        for (std::size_t i = 0; i < blocksBefore_.size(); ++i) {
            if (blocksBefore_[i].format != blocksAfter_[i].format) return true;
        }
        return false;
    }

    void Undo() override { Apply(charsBefore_, blocksBefore_); }
    void Redo() override { Apply(charsAfter_, blocksAfter_); }

private:
    void Take(std::vector<CharRun>* chars, std::vector<BlockRecord>* blocks) const {
        *chars = CharRuns(view_->document(), start_, end_);
        *blocks = BlockRecords(view_->document(), start_, end_);
    }
    // Restores runs and paragraphs by position. This relies on the text being as it was when the
    // step was taken, which holds because the history is walked in order.
    void Apply(const std::vector<CharRun>& chars, const std::vector<BlockRecord>& blocks) {
        QTextCursor cursor(view_->document());
        // One edit block makes the document lay out and report once instead of after each run.
        cursor.beginEditBlock();
        for (const CharRun& run : chars) {
            cursor.setPosition(run.start);
            cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(run.format);
        }
        for (const BlockRecord& block : blocks) {
            cursor.setPosition(block.position);
            cursor.setBlockFormat(block.format);
        }
        cursor.endEditBlock();
    }

    LCocoaEditViewImpl* view_;
    int start_;
    int end_;
    std::vector<CharRun> charsBefore_, charsAfter_;
    std::vector<BlockRecord> blocksBefore_, blocksAfter_;
};

// Decides whether a selection Qt proposes after the focus returns should give way to the previous
// one. With {2, 5} both saved and old, a caret proposed at 4 lies within 2 to 7 and the old
// selection stays; a caret at 9 is accepted.
LTextRange LEditKeepSelection(LTextRange saved, LTextRange old, LTextRange proposed) {
    const bool insideOld = proposed.location >= old.location && proposed.location <= old.location + old.length;
    if (saved.length > 0 && saved == old && insideOld) return old;
    // A saved caret proposed again at the same place also gives the old range back.
    if (saved.length == 0 && saved.location == proposed.location && proposed.length == 0) return old;
    return proposed;
}

LCocoaEditViewImpl::LCocoaEditViewImpl(const QRect& frame, LWindow* window, const LEditFlags& flags, QWidget* parent)
    : QTextEdit(parent),
      LViewTraits(this),
      windowLife_(LLifeOfWindow(window)),
      upperCase_(flags.upperCase),
      lowerCase_(flags.lowerCase),
      digitsOnly_(flags.digitsOnly),
      singleLine_(flags.singleLine),
      richText_(flags.richText),
      linkDetection_(flags.richText && flags.linkDetection),
      maximumLength_(flags.singleLine ? kSingleLineMaximum : kMultiLineMaximum) {
    setGeometry(frame);
    setFrameShape(QFrame::NoFrame);
    baseFont_ = QApplication::font();
    // pixelSize() is -1 for a font set in points; 13 pixels are used then, so later size queries
    // have a real number to fall back on.
    baseFont_.setPixelSize(baseFont_.pixelSize() > 0 ? baseFont_.pixelSize() : 13);
    // Qualified, because this class has a setFont of its own that takes a family and a range.
    QTextEdit::setFont(baseFont_);
    document()->setDefaultFont(baseFont_);
    // Qt's history is switched off in favour of the view's own; with both running, one change
    // would be recorded twice.
    setUndoRedoEnabled(false);
    setAcceptRichText(flags.richText);
    setTabChangesFocus(false);

    setVerticalScroll(flags.verticalScroller && !flags.singleLine);
    // A single-line view can scroll sideways whatever the flag says, which also turns wrapping
    // off.
    setHorizontalScroll(flags.horizontalScroller || flags.singleLine);
    if (flags.singleLine) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Values outside 0 to 2 leave the document's default alignment in place.
    if (flags.alignment >= 0 && flags.alignment <= 2) {
        QTextOption option = document()->defaultTextOption();
        option.setAlignment(flags.alignment == 1   ? Qt::AlignHCenter
                            : flags.alignment == 2 ? Qt::AlignRight
                                                   : Qt::AlignLeft);
        document()->setDefaultTextOption(option);
    }
    setReadOnly(flags.readOnly);

    // The shadow must equal the document when the first change is reported, so it is copied after
    // the set-up and before the signals are connected.
    shadow_.reset(document()->clone());
    connect(document(), &QTextDocument::contentsChange, this, &LCocoaEditViewImpl::OnContentsChange);
    // One action can raise both signals; OnSelectionMaybeChanged compares with the last range and
    // reports it once.
    connect(this, &QTextEdit::cursorPositionChanged, this, &LCocoaEditViewImpl::OnSelectionMaybeChanged);
    connect(this, &QTextEdit::selectionChanged, this, &LCocoaEditViewImpl::OnSelectionMaybeChanged);
    if (linkDetection_) connect(document(), &QTextDocument::contentsChanged, this, &LCocoaEditViewImpl::RefreshLinks);
    ApplyColors();
}

LCocoaEditViewImpl::~LCocoaEditViewImpl() {
    // The base class destroys the document after this class's members are gone; a signal sent then
    // would reach the dead shadow and history.
    disconnect(document(), nullptr, this, nullptr);
}

// Text and history.

std::uint64_t LCocoaEditViewImpl::TextLength() const { return static_cast<std::uint64_t>(DocumentEnd(document())); }

// Paragraph and line separators both become a newline, one character for one, so an index into
// this text is also a position in the document.
QString LCocoaEditViewImpl::PlainText() const {
    QString text = document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    }
    return text;
}

// Forgets the undo steps and copies the document anew. The two belong together, since new steps
// are computed against the shadow.
void LCocoaEditViewImpl::ResetHistory() {
    undo_.Clear();
    shadow_.reset(document()->clone());
    joinTyping_ = false;
}

// Replaces the whole content without recording it as an edit. The old steps hold positions in the
// old text, so they are cleared, and the saved selection is dropped for the same reason.
template <typename Fill>
void LCocoaEditViewImpl::ReplaceAll(Fill fill) {
    ++quiet_;
    fill();
    --quiet_;
    ResetHistory();
    savedSelectionValid_ = false;
    TextDidChange();
}

// Turns Qt's report of a change into an undo step. The old text comes from the shadow, the new
// text from the document, and the shadow is then patched to match. Typing "c" after "ab" reports
// position 2, removed 0, added 1: nothing is taken from the shadow, and "c" is put into it at 2.
void LCocoaEditViewImpl::OnContentsChange(int position, int removed, int added) {
    if (quiet_ > 0) return;
    // The reported counts can reach past the last character, so each end is clamped to the
    // document it refers to.
    const int start = std::min(position, DocumentEnd(shadow_.get()));
    const int removedEnd = std::min(position + removed, DocumentEnd(shadow_.get()));
    const int addedEnd = std::min(position + added, DocumentEnd(document()));
    QTextDocumentFragment before = Fragment(shadow_.get(), start, removedEnd);
    QTextDocumentFragment after = Fragment(document(), start, addedEnd);
    Replace(shadow_.get(), start, removedEnd, after);

    auto* newest = dynamic_cast<TextStep*>(undo_.Newest());
    // Joining needs an unbroken run of typing, a text step on top and nothing to redo. Otherwise
    // the change becomes a step of its own.
    if (!(joinTyping_ && newest && !undo_.CanRedo() && newest->Join(start, removedEnd - start, addedEnd - start))) {
        undo_.Record(std::make_unique<TextStep>(this, start, std::move(before), removedEnd - start, std::move(after),
                                                addedEnd - start));
    }
    // Set for the next change: only a pure insertion can be continued by further typing.
    joinTyping_ = removedEnd == start && addedEnd > start;
    TextDidChange();
}

// The step edits the document itself, and the quiet counter keeps that edit from being recorded as
// a new step. The shadow missed the edit for the same reason and is copied again afterwards.
void LCocoaEditViewImpl::undo() {
    ++quiet_;
    const bool done = undo_.Undo();
    --quiet_;
    if (!done) return;
    shadow_.reset(document()->clone());
    joinTyping_ = false;
    TextDidChange();
}

void LCocoaEditViewImpl::redo() {
    ++quiet_;
    // False when there is nothing to redo; the text is then untouched and no command is sent.
    const bool done = undo_.Redo();
    --quiet_;
    if (!done) return;
    shadow_.reset(document()->clone());
    joinTyping_ = false;
    TextDidChange();
}

// Commands.

LWindow* LCocoaEditViewImpl::kestWindow() const { return LWindowOfLife(windowLife_); }

bool LCocoaEditViewImpl::SendCommand(const void* key) {
    return LViewSendCommandWithKey(LNativeViewOf(this), key, kestWindow());
}

// Tells the window that the text changed. A plain view reports only while it has the focus, so
// setting its text from code stays silent; a rich text view reports in either case.
void LCocoaEditViewImpl::TextDidChange() {
    // A handler may set the text again, and this stops the command from calling itself without
    // end.
    if (handlingTextChange_) return;
    const bool firstResponder = window() && window()->focusWidget() == this;
    if (!firstResponder && !richText_) return;
    textChanged_ = true;
    handlingTextChange_ = true;
    // The view's own command id wins. Without one, the tag of the nearest enclosing scroll view is
    // used, and 0 when there is none.
    std::int32_t id = LViewGetCommandId(LNativeViewOf(this), &kLTextChangedCommandKey);
    if (id < 0) {
        id = 0;
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<LCustomCocoaScrollView*>(up)) {
                id = static_cast<std::int32_t>(scroll->Tag());
                break;
            }
        }
    }
    LViewSendCommand(LNativeViewOf(this), id, 0, kestWindow());
    handlingTextChange_ = false;
}

// Start and end come in order whichever way the user dragged; a bare caret has length 0.
LTextRange LCocoaEditViewImpl::SelectedRange() const {
    const QTextCursor cursor = textCursor();
    return LTextRange{static_cast<std::uint64_t>(cursor.selectionStart()),
                      static_cast<std::uint64_t>(cursor.selectionEnd() - cursor.selectionStart())};
}

// Both ends are clamped to the text, so a range saved before the text became shorter is still
// accepted.
void LCocoaEditViewImpl::SelectRange(LTextRange range) {
    QTextCursor cursor = textCursor();
    const auto end = static_cast<int>(TextLength());
    cursor.setPosition(std::min(static_cast<int>(range.location), end));
    cursor.setPosition(std::min(static_cast<int>(range.location + range.length), end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// Reports a new selection once. While a saved selection is valid, the range Qt proposes may be
// replaced by the one LEditKeepSelection picks, provided that one still fits the text.
void LCocoaEditViewImpl::OnSelectionMaybeChanged() {
    LTextRange range = SelectedRange();
    if (range == lastRange_ || keepingSelection_) return;
    if (savedSelectionValid_) {
        const LTextRange kept = LEditKeepSelection(savedSelection_, lastRange_, range);
        if (!(kept == range) && kept.location + kept.length <= TextLength()) {
            // Selecting raises the same signals again; the flag keeps them from re-entering this
            // method.
            keepingSelection_ = true;
            SelectRange(kept);
            keepingSelection_ = false;
            range = kept;
        }
    }
    lastRange_ = range;
    SendCommand(&kLSelectionChangeCommandKey);
}

// Filtering what the user puts in.

bool LCocoaEditViewImpl::ShouldChangeText(LTextRange range, QString* replacement) {
    // Decides whether a replacement may go in and rewrites it to suit the view's mode. False means
    // that the caller must insert nothing.
    if (!isEnabled()) return false;
    // The length after the edit: 8 characters with 3 selected and 5 put in make 10. The limit
    // itself is refused, so with a maximum of 10 this is turned away and with 11 it passes.
    const std::uint64_t newLength = TextLength() - range.length + static_cast<std::uint64_t>(replacement->size());
    if (newLength >= maximumLength_) {
        SendCommand(&kLLengthLimitCommandKey);
        return false;
    }
    const QString typed = *replacement;
    if (singleLine_) {
        // Breaks and tabs become spaces, not nothing, so words pasted from several lines stay
        // apart.
        for (QChar& c : *replacement) {
            if (IsLineBreak(c) || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
        }
    }
    // The modes exclude each other, in this order: upper case wins over lower case, and either
    // wins over digits only.
    if (upperCase_) {
        *replacement = replacement->toUpper();
    } else if (lowerCase_) {
        *replacement = replacement->toLower();
    } else if (digitsOnly_) {
        // Each character is offered to the text view's delegate, which takes
        // digits only; the others are left out.
        LCocoaTextViewDelegate digits;
        digits.allowsPositiveIntegersOnly = true;
        QString kept;
        for (QChar c : *replacement) {
            if (digits.ShouldChangeText(QString(c).toUtf8().constData())) kept += c;
        }
        *replacement = kept;
    }
    // Text that the filter takes away whole changes nothing (it does not
    // delete the selection either).
    return !(replacement->isEmpty() && !typed.isEmpty());
}

bool LCocoaEditViewImpl::event(QEvent* event) {
    // Key equivalents are tried here already, before Qt looks for a matching shortcut; true tells
    // Qt that the key is taken.
    if (event->type() == QEvent::ShortcutOverride &&
        LViewPerformKeyEquivalentCommon(this, static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QTextEdit::event(event);
}

// Sorts a key into a command, a swallowed key, an editing key or typed text. Only typed text goes
// through the filter; arrows, deletion and the like go straight to QTextEdit.
void LCocoaEditViewImpl::keyPressEvent(QKeyEvent* event) {
    if (LViewPerformKeyEquivalentCommon(this, event)) return;
    const int key = event->key();
    const bool lineKey = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool tabKey = key == Qt::Key_Tab;
    // A single line has no use for Return or Tab; accepting the event keeps it from travelling on
    // to the parent widget.
    if (singleLine_ && (lineKey || tabKey)) {
        event->accept();
        return;
    }
    // Return usually carries a carriage return as its text; the filter sees a newline instead,
    // which counts as typing.
    QString text = lineKey ? QStringLiteral("\n") : event->text();
    // Keys such as Backspace and Escape carry control characters, which are not printable and so
    // are not taken for typing.
    const bool typing = !text.isEmpty() && (lineKey || tabKey || text.at(0).isPrint()) &&
                        !(event->modifiers() & Qt::ControlModifier) && !isReadOnly();
    if (!typing) {
        // An arrow key or a deletion ends the run, so text typed afterwards gets an undo step of
        // its own.
        joinTyping_ = false;
        QTextEdit::keyPressEvent(event);
        return;
    }
    const QString typed = text;
    if (!ShouldChangeText(SelectedRange(), &text)) {
        event->accept();
        return;
    }
    // Unchanged text goes on with the original event, so Qt's handling of Return and Tab stays as
    // it is.
    if (text == typed) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // The filtered text goes in as if it had been typed.
    QKeyEvent filtered(event->type(), key, event->modifiers(), text, event->isAutoRepeat(),
                       static_cast<quint16>(event->count()));
    QTextEdit::keyPressEvent(&filtered);
    // The original event takes over the outcome of the replaced one, since Qt looks at the
    // original to decide whether the parent gets the key.
    event->setAccepted(filtered.isAccepted());
}

void LCocoaEditViewImpl::keyReleaseEvent(QKeyEvent* event) {
    // Once a key has been released here the user is working in the view, and the selection saved
    // at focus loss must not pull the caret back.
    savedSelectionValid_ = false;
    QTextEdit::keyReleaseEvent(event);
}

void LCocoaEditViewImpl::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is filtered; the preedit text of a running composition passes through as
    // it is.
    QString text = event->commitString();
    if (!text.isEmpty() && !isReadOnly()) {
        // Refused text is emptied but the event is still delivered, so that the composition ends
        // properly in QTextEdit.
        if (!ShouldChangeText(SelectedRange(), &text)) text.clear();
        if (text != event->commitString()) {
            QInputMethodEvent filtered(event->preeditString(), event->attributes());
            filtered.setCommitString(text, event->replacementStart(), event->replacementLength());
            QTextEdit::inputMethodEvent(&filtered);
            return;
        }
    }
    QTextEdit::inputMethodEvent(event);
}

// Paste and drop. The plain text of the data is filtered first: if it passes unchanged the data
// goes in with its formatting, otherwise the filtered text is inserted without it.
void LCocoaEditViewImpl::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source) return;
    joinTyping_ = false;
    QString text;
    // HTML is reduced to plain text for the check, so that the length limit counts characters and
    // not markup.
    if (richText_ && source->hasHtml()) {
        text = QTextDocumentFragment::fromHtml(source->html()).toPlainText();
    } else {
        text = source->text();
    }
    const QString offered = text;
    if (!ShouldChangeText(SelectedRange(), &text)) return;
    if (text == offered) {
        QTextEdit::insertFromMimeData(source);
    } else {
        textCursor().insertText(text);
    }
    ensureCursorVisible();
}

// Mouse and focus.

void LCocoaEditViewImpl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier)) {
        // Control-click (Meta here) is a right click.
        RightClick(event->position().toPoint(), event->globalPosition().toPoint());
        return;
    }
    // Cleared on each press; a double click sets it again before the delayed click below looks at
    // it.
    doubleClick_ = false;
    joinTyping_ = false;
    pressPosition_ = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
    // Dropped only after the base class has moved the caret, so that a press inside a selection
    // restored on gaining the focus can leave that selection in place.
    savedSelectionValid_ = false;
    if (event->button() != Qt::LeftButton) return;
    QPointer<LCocoaEditViewImpl> self(this);
    // The click command waits for the double-click interval to pass, so that a double click sends
    // its own command and not a click as well.
    QTimer::singleShot(QApplication::doubleClickInterval(), this, [self] {
        // The view may have been deleted or taken out of its window while the timer ran.
        if (!self || !self->window() || self->doubleClick_) return;
        if (self->window()->focusWidget() != self) self->setFocus(Qt::MouseFocusReason);
        self->SendCommand(&kLClickCommandKey);
    });
}

void LCocoaEditViewImpl::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    if (!linkDetection_ || !isEnabled()) return;
    // The hand appears only while no button is down, so the cursor does not flicker during a drag
    // over links.
    const bool onLink = event->buttons() == Qt::NoButton && !LinkAt(event->position().toPoint()).empty();
    viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void LCocoaEditViewImpl::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    if (!linkDetection_ || event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier) return;
    // A click on a link opens it; a drag that selects text does not.
    if ((event->position().toPoint() - pressPosition_).manhattanLength() > QApplication::startDragDistance()) return;
    const std::string url = LinkAt(event->position().toPoint());
    if (!url.empty()) OpenURL(url.c_str());
}

void LCocoaEditViewImpl::mouseDoubleClickEvent(QMouseEvent* event) {
    doubleClick_ = true;
    QTextEdit::mouseDoubleClickEvent(event);
    SendCommand(&kLDoubleClickCommandKey);
}

// Offers the right click to the window first and shows Qt's standard menu only if no one took the
// command.
void LCocoaEditViewImpl::RightClick(const QPoint& position, const QPoint& globalPosition) {
    if (!isEnabled()) return;
    savedSelectionValid_ = false;
    if (SendCommand(&kLRightClickCommandKey)) return;
    std::unique_ptr<QMenu> menu(createStandardContextMenu(position));
    // The menu's undo entries go through the view's own history.
    for (QAction* action : menu->actions()) {
        // Qt connects these entries to the document's own history, which is switched off here.
        // They are found by Qt's object names, disconnected and tied to this view's undo and redo,
        // with their enabled state taken from its stack.
        if (action->objectName() == QLatin1String("edit-undo")) {
            action->setEnabled(undo_.CanUndo() && !isReadOnly());
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &LCocoaEditViewImpl::undo);
        } else if (action->objectName() == QLatin1String("edit-redo")) {
            action->setEnabled(undo_.CanRedo() && !isReadOnly());
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &LCocoaEditViewImpl::redo);
        }
    }
    // Runs until the menu closes; the menu is deleted on return.
    menu->exec(globalPosition);
}

void LCocoaEditViewImpl::contextMenuEvent(QContextMenuEvent* event) {
    // Covers the menu key as well as the mouse, and accepting the event keeps the parent from
    // opening a second menu.
    RightClick(event->pos(), event->globalPos());
    event->accept();
}

void LCocoaEditViewImpl::focusInEvent(QFocusEvent* event) {
    if (savedSelectionValid_) {
        // Checks that the saved range still fits. In a text of 5, a caret at 5 gives 4 and is
        // restored, while {3, 4} gives 6 and is dropped. A caret at 0 wraps to the largest number
        // and is dropped too.
        if (savedSelection_.location + savedSelection_.length - 1 < TextLength()) {
            SelectRange(savedSelection_);
            // Made equal to the restored range, so that a later signal for the same range is not
            // reported as a change.
            lastRange_ = savedSelection_;
        } else {
            savedSelectionValid_ = false;
        }
    }
    SendCommand(&kLFocusCommandKey);
    QTextEdit::focusInEvent(event);
}

void LCocoaEditViewImpl::focusOutEvent(QFocusEvent* event) {
    // Saved before the command is sent, because a handler may change the selection or the text.
    savedSelection_ = SelectedRange();
    savedSelectionValid_ = true;
    joinTyping_ = false;
    SendCommand(&kLFocusLostCommandKey);
    QTextEdit::focusOutEvent(event);
}

void LCocoaEditViewImpl::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // The text colour depends on the enabled state. Setting the palette raises a different change
    // event, so this does not repeat itself.
    if (event->type() == QEvent::EnabledChange) ApplyColors();
}

// Appearance.

void LCocoaEditViewImpl::ApplyColors() {
    // Builds the palette afresh from the application's, so settings from an earlier theme or
    // selection state do not linger.
    QPalette palette = QApplication::palette();
    const QColor text = darkTheme_ ? (isEnabled() ? kDarkText : kDarkDisabledText)
                                   : palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    // All groups get the same text colour, so the text does not change when the window becomes
    // inactive.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, text);
        if (darkTheme_) palette.setColor(group, QPalette::Base, kDarkBackground);
        palette.setColor(group, QPalette::PlaceholderText, kPromptColor);
        // A hidden selection is drawn with a transparent highlight and ordinary text; the
        // selection itself is still there and is still reported.
        if (!showSelection_) {
            palette.setColor(group, QPalette::Highlight, Qt::transparent);
            palette.setColor(group, QPalette::HighlightedText, text);
        } else if (!selectionFocused_) {
            palette.setColor(group, QPalette::Highlight, kUnfocusedSelection);
        }
    }
    setPalette(palette);
    viewport()->setCursor(isEnabled() ? Qt::IBeamCursor : Qt::ArrowCursor);
    viewport()->update();
}

// Links: shown through extra selections, so that neither the text nor its
// history holds them.

void LCocoaEditViewImpl::RefreshLinks() {
    // Finds the links again after each change of the document and marks them with the palette's
    // link colour and an underline.
    links_.clear();
    QList<QTextEdit::ExtraSelection> marks;
    // The raw text has one UTF-16 unit for each document position, so the offsets found can be
    // used as cursor positions without conversion.
    const QString text = document()->toRawText();
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    for (LTextLink& link : LFindTextLinks(units)) {
        const int start = static_cast<int>(link.start);
        const int end = static_cast<int>(link.start + link.length);
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(start);
        mark.cursor.setPosition(end, QTextCursor::KeepAnchor);
        mark.format.setForeground(palette().color(QPalette::Link));
        mark.format.setFontUnderline(true);
        marks.push_back(mark);
        links_.push_back(Link{start, end, std::move(link.url)});
    }
    setExtraSelections(marks);
}

// The mouse position is relative to the viewport, so the scroll offsets are added to reach
// document coordinates. An exact hit test answers -1 away from the text, which falls inside no
// link.
std::string LCocoaEditViewImpl::LinkAt(const QPoint& position) const {
    const int at = document()->documentLayout()->hitTest(position + QPoint(horizontalScrollBar()->value(),
                                                                            verticalScrollBar()->value()),
                                                         Qt::ExactHit);
    for (const Link& link : links_) {
        if (at >= link.start && at < link.end) return link.url;
    }
    return std::string();
}

std::vector<std::pair<LTextRange, std::string>> LCocoaEditViewImpl::links() const {
    std::vector<std::pair<LTextRange, std::string>> result;
    for (const Link& link : links_) {
        result.emplace_back(LTextRange{static_cast<std::uint64_t>(link.start),
                                       static_cast<std::uint64_t>(link.end - link.start)},
                            link.url);
    }
    return result;
}

void LCocoaEditViewImpl::enableDarkTheme(bool on) {
    darkTheme_ = on;
    ApplyColors();
}

void LCocoaEditViewImpl::showSelection(bool show, bool focused) {
    showSelection_ = show;
    selectionFocused_ = focused;
    ApplyColors();
}

void LCocoaEditViewImpl::setPrompt(const char* prompt) {
    prompt_ = prompt ? prompt : "";
    setPlaceholderText(LDisplayText(prompt_.c_str()));
}

void LCocoaEditViewImpl::setVerticalScroll(bool on) {
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void LCocoaEditViewImpl::setHorizontalScroll(bool on) {
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Sideways scrolling and wrapping exclude each other: with scrolling on, lines keep their
    // length; with it off, they wrap at the view's width.
    setLineWrapMode(on ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
}

void LCocoaEditViewImpl::setLeftMargin(double left, double right) {
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setLeftMargin(left);
    format.setRightMargin(right);
    // Margins are a property of the document's root frame, so setting them counts as a change of
    // the document. The counter keeps it out of the history, and the shadow is copied again to
    // match.
    ++quiet_;
    document()->rootFrame()->setFrameFormat(format);
    --quiet_;
    shadow_.reset(document()->clone());
}

// Text in and out.

void LCocoaEditViewImpl::setText(const char* text) {
    QString value = LDisplayText(text);
    // A single-line view turns newlines into spaces here itself, since text set from code does not
    // pass through ShouldChangeText.
    if (singleLine_) value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    ReplaceAll([&] {
        document()->setPlainText(value);
        document()->setDefaultFont(baseFont_);
    });
}

void LCocoaEditViewImpl::setRTFText(const char* bytes, std::size_t length) {
    LRichDocument rich;
    // Bytes that cannot be read as RTF leave the present text and history untouched.
    if (!LRtfRead(bytes, length, &rich)) return;
    ReplaceAll([&] { LRichTextToDocument(rich, document(), baseFont_); });
}

void LCocoaEditViewImpl::setTextFromFile(const char* path) {
    QFile file(QFile::decodeName(path ? path : ""));
    QString text;
    if (file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.readAll());
        // The text goes on as a C string, which would end at the first zero character; each one
        // becomes the replacement character instead.
        text.replace(QChar(0), QChar::ReplacementCharacter);
    }
    // A file that cannot be opened leaves the string empty, and the view is cleared.
    setText(text.toUtf8().constData());
}

void LCocoaEditViewImpl::setRTFTextFromFile(const char* path) {
    QFile file(QFile::decodeName(path ? path : ""));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    LRichDocument rich;
    // Unlike setRTFText, a file that cannot be opened or read clears the view.
    if (!LRtfRead(bytes.constData(), static_cast<std::size_t>(bytes.size()), &rich)) rich = LRichDocument{};
    ReplaceAll([&] { LRichTextToDocument(rich, document(), baseFont_); });
}

void LCocoaEditViewImpl::setInt(int value) { setText(std::to_string(value).c_str()); }

// The buffer must hold at least kLShortStringSize bytes; longer text is cut to fit.
void LCocoaEditViewImpl::getText(char* textBuffer) { getText(textBuffer, kLShortStringSize); }

void LCocoaEditViewImpl::getText(char* buffer, std::size_t size) {
    if (!buffer || size == 0) return;
    Utf8SafeCopy(buffer, PlainText().toUtf8().constData(), size);
}

void LCocoaEditViewImpl::getTextLong(LString* text) { *text = PlainText().toUtf8().constData(); }

void LCocoaEditViewImpl::getRTFTextLong(LString* rtf) {
    *rtf = "";
    const std::string bytes = LRtfWrite(LRichTextFromDocument(*document(), baseFont_));
    // Appended with its length, so the result does not depend on a closing zero.
    rtf->Append(bytes.data(), bytes.size());
}

// Reads a leading number and ignores what follows it: "  +42abc" gives 42. Text without a number
// gives 0, and so does one too large for an int, because from_chars then leaves the value as it
// was.
int LCocoaEditViewImpl::getInt() {
    const std::string text = PlainText().toStdString();
    // from_chars skips neither blanks nor a plus sign, so both are stepped over by hand.
    std::size_t at = text.find_first_not_of(" \t\n\r\f\v");
    if (at == std::string::npos) return 0;
    if (text[at] == '+') ++at;
    int value = 0;
    std::from_chars(text.data() + at, text.data() + text.size(), value);
    return value;
}

// Lines.

namespace {

// The end of the line range that begins at `start` (its break included).
qsizetype LineEnd(const QString& text, qsizetype start) {
    qsizetype at = start;
    while (at < text.size() && text.at(at) != QLatin1Char('\n')) ++at;
    return at < text.size() ? at + 1 : at;
}

}  // namespace

// Counts lines by their breaks. "a\nb" and "a\nb\n" both have 2, since a closing break does not
// start another line, and an empty text has 0.
std::uint64_t LCocoaEditViewImpl::getNumberOfLinesBasedOnLineBreaks() {
    const QString text = PlainText();
    std::uint64_t lines = 0;
    for (qsizetype at = 0; at < text.size(); at = LineEnd(text, at)) ++lines;
    return lines;
}

// Counts the lines as displayed, with wrapping at the viewport's present width; the result changes
// when the view is resized.
std::uint64_t LCocoaEditViewImpl::getNumberOfLinesWrappedText() {
    if (TextLength() == 0) return 0;
    document()->setTextWidth(viewport()->width());
    document()->documentLayout()->documentSize();  // lays the whole text out
    std::uint64_t lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // The line count of a block is filled in only by a layout, which is why the full layout is
        // forced above.
        if (block.layout()) lines += static_cast<std::uint64_t>(block.layout()->lineCount());
    }
    return lines;
}

std::uint64_t LCocoaEditViewImpl::getCharIndexOfLine(std::uint64_t line) {
    const QString text = PlainText();
    qsizetype at = 0;
    for (std::uint64_t n = 0; n < line; ++n) {
        if (at >= text.size()) return 0;
        at = LineEnd(text, at);
    }
    return at < text.size() ? static_cast<std::uint64_t>(at) : 0;
}

// Takes a character index, not a line number, and answers the length of the line holding it, break
// included. In "ab\ncd" index 1 gives 3 and index 4 gives 2; an index past the end gives 0.
std::uint64_t LCocoaEditViewImpl::getLineLength(std::uint64_t index) {
    const QString text = PlainText();
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = LineEnd(text, at);
        if (static_cast<qsizetype>(index) < end) return static_cast<std::uint64_t>(end - at);
        at = end;
    }
    return 0;
}

std::uint64_t LCocoaEditViewImpl::getLineFromCharIndex(std::uint64_t index) {
    const QString text = PlainText();
    std::uint64_t line = 0;
    for (qsizetype at = 0; at < text.size(); ++line) {
        const qsizetype end = LineEnd(text, at);
        if (static_cast<qsizetype>(index) < end) return line;
        at = end;
    }
    return 0;
}

// For a bare caret this answers the character before it, or the first character when the caret is
// at the start, so that callers get a range with text to inspect. Only an empty document gives an
// empty range.
LTextRange LCocoaEditViewImpl::getSelectionRange() {
    LTextRange range = SelectedRange();
    if (range.length == 0 && TextLength() > 0) {
        return range.location > 0 ? LTextRange{range.location - 1, 1} : LTextRange{0, 1};
    }
    return range;
}

// Compares each run with the first. A bare caret has no runs and answers true.
bool LCocoaEditViewImpl::isSelectionSameCharProperties() {
    const LTextRange range = SelectedRange();
    const auto runs = CharRuns(document(), static_cast<int>(range.location),
                               static_cast<int>(range.location + range.length));
    for (const CharRun& run : runs) {
        if (run.format != runs.front().format) return false;
    }
    return true;
}

// Formatting.

bool LCocoaEditViewImpl::RangeInText(LTextRange range) const {
    // The last character of the range must exist. In a text of 5, {3, 2} gives 4 and fits, {3, 3}
    // gives 5 and does not. {0, 0} wraps around and is refused, so callers deal with empty ranges
    // first.
    return range.location + range.length - 1 < TextLength();
}

QTextCharFormat LCocoaEditViewImpl::TypingFormat() const { return currentCharFormat(); }

QTextCharFormat LCocoaEditViewImpl::FormatAt(std::uint64_t location) const {
    if (location >= TextLength()) return TypingFormat();
    QTextCursor cursor(document());
    // A cursor's character format is that of the character before it, so the cursor is set one
    // past the character asked about.
    cursor.setPosition(static_cast<int>(location) + 1);
    return cursor.charFormat();
}

// True when each character run in the range passes the test; false for a range outside the text.
// Paragraph breaks are not part of the runs, so a range of nothing but breaks answers true.
template <typename Test>
bool LCocoaEditViewImpl::EveryRunHas(LTextRange range, Test test) const {
    if (!RangeInText(range)) return false;
    for (const CharRun& run : CharRuns(document(), static_cast<int>(range.location),
                                       static_cast<int>(range.location + range.length))) {
        if (!test(run.format)) return false;
    }
    return true;
}

// The common path of the character format setters. A bare caret changes only the format of what is
// typed next and records nothing; a range is changed in the document and recorded as one undo
// step. Ranges outside the text are ignored.
void LCocoaEditViewImpl::MergeCharFormat(LTextRange range, const QTextCharFormat& format, bool removeBackground) {
    if (range.length == 0) {
        QTextCharFormat typing = currentCharFormat();
        typing.merge(format);
        if (removeBackground) typing.clearBackground();
        setCurrentCharFormat(typing);
        return;
    }
    if (!RangeInText(range)) return;
    const int start = static_cast<int>(range.location);
    const int end = static_cast<int>(range.location + range.length);
    // Must come before the edit below, as it records the old formats.
    auto step = std::make_unique<FormatStep>(this, start, end);
    ++quiet_;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // Merging can add or change properties but not remove one, so the background is cleared run by
    // run, each keeping the rest of its own format.
    if (removeBackground) {
        for (const CharRun& run : CharRuns(document(), start, end)) {
            QTextCharFormat without = run.format;
            without.clearBackground();
            cursor.setPosition(run.start);
            cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(without);
        }
    }
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
    // The edit block has to end while the counter is still raised, because Qt reports the change
    // at that point.
    cursor.endEditBlock();
    --quiet_;
    step->TakeAfter();
    if (step->Changed()) undo_.Record(std::move(step));
    // The shadow did not see the quiet change; without a new copy, a later undo of a deletion
    // would bring the text back in its old format.
    shadow_.reset(document()->clone());
    joinTyping_ = false;
}

void LCocoaEditViewImpl::setBold(bool bold, LTextRange range) {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    MergeCharFormat(range, format);
}

void LCocoaEditViewImpl::setItalic(bool italic, LTextRange range) {
    QTextCharFormat format;
    format.setFontItalic(italic);
    MergeCharFormat(range, format);
}

void LCocoaEditViewImpl::setUnderline(bool underline, LTextRange range) {
    QTextCharFormat format;
    format.setFontUnderline(underline);
    MergeCharFormat(range, format);
}

void LCocoaEditViewImpl::setStrikeOut(bool strikeOut, LTextRange range) {
    QTextCharFormat format;
    format.setFontStrikeOut(strikeOut);
    MergeCharFormat(range, format);
}

void LCocoaEditViewImpl::setFontSize(double size, LTextRange range) {
    QTextCharFormat format;
    // Sizes are stored as whole pixels, at least 1: 12.5 becomes 13 and 0 becomes 1.
    // getFontSizeForRange reads the same property.
    format.setProperty(QTextFormat::FontPixelSize, std::max(1, static_cast<int>(std::lround(size))));
    MergeCharFormat(range, format);
}

void LCocoaEditViewImpl::setFont(const char* family, LTextRange range) {
    if (!family || !*family) return;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QString::fromUtf8(family)});
    MergeCharFormat(range, format);
}

// An invalid colour means the default: at a caret the foreground is removed from the typing
// format, in a range the text is set to black.
void LCocoaEditViewImpl::setFontColor(const QColor& color, LTextRange range) {
    if (range.length == 0) {
        QTextCharFormat typing = currentCharFormat();
        if (color.isValid()) {
            typing.setForeground(color);
        } else {
            typing.clearForeground();
        }
        setCurrentCharFormat(typing);
        return;
    }
    if (!RangeInText(range)) return;
    // Taken before the change. It is the colour of the first character only, and the text-changed
    // command below depends on whether it differs from the new one.
    const QColor old = getFontColorForRange(range);
    const QColor wanted = color.isValid() ? color : QColor(Qt::black);
    QTextCharFormat format;
    format.setForeground(wanted);
    // The underline gets the colour too, so that it does not keep an earlier one.
    format.setUnderlineColor(wanted);
    MergeCharFormat(range, format);
    if (old != wanted) TextDidChange();
}

void LCocoaEditViewImpl::setBackColor(const QColor& color, LTextRange range) {
    QTextCharFormat format;
    if (color.isValid()) format.setBackground(color);
    // An invalid colour removes the background instead of setting one.
    MergeCharFormat(range, format, !color.isValid());
}

bool LCocoaEditViewImpl::getBoldForRange(LTextRange range) {
    // Weights from demi-bold up count as bold, so fonts with a semi-bold face are covered as well.
    auto bold = [](const QTextCharFormat& format) { return format.fontWeight() >= QFont::DemiBold; };
    return range.length == 0 ? bold(TypingFormat()) : EveryRunHas(range, bold);
}

bool LCocoaEditViewImpl::getItalicForRange(LTextRange range) {
    auto italic = [](const QTextCharFormat& format) { return format.fontItalic(); };
    return range.length == 0 ? italic(TypingFormat()) : EveryRunHas(range, italic);
}

bool LCocoaEditViewImpl::getUnderlineForRange(LTextRange range) {
    if (range.length == 0) return TypingFormat().underlineStyle() != QTextCharFormat::NoUnderline;
    // The range counts as underlined only if all of it has the style of its first character; a mix
    // of single and wavy underlines answers false.
    const auto style = FormatAt(range.location).underlineStyle();
    return style != QTextCharFormat::NoUnderline &&
           EveryRunHas(range, [style](const QTextCharFormat& format) { return format.underlineStyle() == style; });
}

bool LCocoaEditViewImpl::getStrikeOutForRange(LTextRange range) {
    if (range.length == 0) return TypingFormat().fontStrikeOut();
    return FormatAt(range.location).fontStrikeOut() &&
           EveryRunHas(range, [](const QTextCharFormat& format) { return format.fontStrikeOut(); });
}

// Answers for the first character of the range. Text without a pixel size of its own has the size
// of the base font.
double LCocoaEditViewImpl::getFontSizeForRange(LTextRange range) {
    const QTextCharFormat format = range.length == 0 ? TypingFormat() : FormatAt(range.location);
    if (format.hasProperty(QTextFormat::FontPixelSize)) return format.intProperty(QTextFormat::FontPixelSize);
    return baseFont_.pixelSize();
}

QColor LCocoaEditViewImpl::getFontColorForRange(LTextRange range) {
    const QTextCharFormat format = range.length == 0 ? TypingFormat() : FormatAt(range.location);
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        return format.foreground().color();
    }
    // Text without a colour of its own is reported as black, whatever colour the theme draws it
    // in.
    return QColor(Qt::black);
}

QColor LCocoaEditViewImpl::getBackColorForRange(LTextRange range) {
    const QTextCharFormat format = range.length == 0 ? TypingFormat() : FormatAt(range.location);
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        return format.background().color();
    }
    // An invalid colour says that there is no background, and setBackColor accepts it back with
    // the same meaning.
    return QColor();
}

// Gives the family shared by the whole range. For mixed families or a range outside the text it
// answers false and leaves the buffer empty. The buffer must hold kLShortStringSize bytes.
bool LCocoaEditViewImpl::getFontForRange(LTextRange range, char* familyBuffer) {
    familyBuffer[0] = 0;
    auto familyOf = [this](const QTextCharFormat& format) {
        const QStringList families = format.fontFamilies().toStringList();
        // Runs without a family of their own use the base font, so they match text set to that
        // family explicitly.
        return families.isEmpty() ? baseFont_.family() : families.front();
    };
    QString family;
    if (range.length == 0) {
        family = familyOf(TypingFormat());
    } else {
        if (!RangeInText(range)) return false;
        const auto runs = CharRuns(document(), static_cast<int>(range.location),
                                   static_cast<int>(range.location + range.length));
        for (const CharRun& run : runs) {
            const QString runFamily = familyOf(run.format);
            if (!family.isEmpty() && runFamily != family) return false;
            family = runFamily;
        }
    }
    if (family.isEmpty()) return false;
    Utf8SafeCopy(familyBuffer, family.toUtf8().constData(), kLShortStringSize);
    return true;
}

// Paragraphs.

LTextRange LCocoaEditViewImpl::ParagraphRange(LTextRange range) const {
    // Widens a range to whole paragraphs, breaks included. In "ab\ncd" the range {1, 1} becomes
    // {0, 3}, and {4, 0} becomes {3, 2}: the last paragraph has no break within the text.
    const auto end = static_cast<int>(TextLength());
    const int from = std::min(static_cast<int>(range.location), end);
    const int to = std::min(static_cast<int>(range.location + range.length), end);
    const QTextBlock first = document()->findBlock(from);
    const QTextBlock last = document()->findBlock(to);
    const int start = first.position();
    const int stop = std::min(last.position() + last.length(), end);
    return stop > start ? LTextRange{static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(stop - start)}
                        : LTextRange{static_cast<std::uint64_t>(start), 0};
}

// The common path of the paragraph setters: widens the range, applies the format and records one
// undo step. An empty last paragraph has length 0 and is left alone.
void LCocoaEditViewImpl::MergeBlockFormat(LTextRange range, const QTextBlockFormat& format) {
    const LTextRange paragraphs = ParagraphRange(range);
    if (paragraphs.length == 0) return;
    const int start = static_cast<int>(paragraphs.location);
    const int end = static_cast<int>(paragraphs.location + paragraphs.length);
    auto step = std::make_unique<FormatStep>(this, start, end);
    ++quiet_;
    // The range ends with the last paragraph's break: the next paragraph,
    // which starts there, is not touched.
    QTextCursor cursor(document());
    cursor.setPosition(start);
    // For the first paragraph of "ab\ncd", range [0, 3), the selection is 0 to 2; a cursor at 3
    // would already stand in the second paragraph.
    cursor.setPosition(std::max(start, end - 1), QTextCursor::KeepAnchor);
    cursor.mergeBlockFormat(format);
    --quiet_;
    step->TakeAfter();
    if (step->Changed()) undo_.Record(std::move(step));
    shadow_.reset(document()->clone());
    joinTyping_ = false;
}

// Reads the first paragraph of the range only. The flag tells the getters that there is no text
// there, and they then answer 0.
QTextBlockFormat LCocoaEditViewImpl::ParagraphFormatAt(LTextRange range, bool* empty) const {
    const LTextRange paragraphs = ParagraphRange(range);
    *empty = paragraphs.length == 0;
    return document()->findBlock(static_cast<int>(paragraphs.location)).blockFormat();
}

void LCocoaEditViewImpl::setFirstLineHeadIndent(double indent, LTextRange range) {
    QTextBlockFormat format;
    format.setTextIndent(indent);
    MergeBlockFormat(range, format);
}

void LCocoaEditViewImpl::setParagraphSpaceBefore(double space, LTextRange range) {
    QTextBlockFormat format;
    format.setTopMargin(space);
    MergeBlockFormat(range, format);
}

void LCocoaEditViewImpl::setParagraphSpaceAfter(double space, LTextRange range) {
    QTextBlockFormat format;
    format.setBottomMargin(space);
    MergeBlockFormat(range, format);
}

void LCocoaEditViewImpl::setAlignmentX(int alignment, LTextRange range) {
    QTextBlockFormat format;
    // 1 is centred, 2 is right, and any other value is left; getAlignmentX answers with the same
    // numbers.
    format.setAlignment(alignment == 2 ? Qt::AlignRight : alignment == 1 ? Qt::AlignHCenter : Qt::AlignLeft);
    MergeBlockFormat(range, format);
}

double LCocoaEditViewImpl::getFirstLineHeadIndent(LTextRange range) {
    bool empty = false;
    const QTextBlockFormat format = ParagraphFormatAt(range, &empty);
    return empty ? 0 : format.textIndent();
}

double LCocoaEditViewImpl::getParagraphSpaceBefore(LTextRange range) {
    bool empty = false;
    const QTextBlockFormat format = ParagraphFormatAt(range, &empty);
    return empty ? 0 : format.topMargin();
}

double LCocoaEditViewImpl::getParagraphSpaceAfter(LTextRange range) {
    bool empty = false;
    const QTextBlockFormat format = ParagraphFormatAt(range, &empty);
    return empty ? 0 : format.bottomMargin();
}

std::uint32_t LCocoaEditViewImpl::getAlignmentX(LTextRange range) {
    bool empty = false;
    const QTextBlockFormat format = ParagraphFormatAt(range, &empty);
    if (empty) return 0;
    // A paragraph whose alignment was never set answers this value, which tells it apart from one
    // set to left, 0.
    if (!format.hasProperty(QTextFormat::BlockAlignment)) return 0xFFFFFFFFu;
    const Qt::Alignment alignment = format.alignment();
    return alignment.testFlag(Qt::AlignRight) ? 2 : alignment.testFlag(Qt::AlignHCenter) ? 1 : 0;
}
