/*
 * Keeps the entries of a combo box in a manager and mirrors them, row for row, into an editable
 * toolkit box. Adding, removing or re-imaging entries ends in ReloadData, which rebuilds the box
 * and puts the typed text, cursor and selected row back. A choice from the list arrives in
 * ListChoseRow, while typing arrives in TextDidChange and TextDidEndEditing, and these send the
 * window its commands. Two ways of counting run through the code: a position counts separators and
 * equals the box's row, an index skips them. While reloading_ is set, row changes are the code's
 * own and not the user's.
 */
#include "platform/cocoa/controls/LCocoaComboBoxImpl.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>
#include <cstring>

#include "foundation/text/LUtf.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/controls/LMenuLook.h"
#include "platform/cocoa/controls/LTextFormatters.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// The buffer must hold kLShortStringSize bytes. A null buffer is ignored.
void CopyText(const std::string& text, char* buffer) {
    if (buffer) Utf8SafeCopy(buffer, text.c_str(), kLShortStringSize);
}

}  // namespace

// Manager.

LCocoaComboBoxManager::LCocoaComboBoxManager(LCocoaComboBoxImpl* box) : QObject(box), box_(box) {}

// The box's window: the manager is the box's child.
LWindow* LCocoaComboBoxManager::KestWindow() const { return box_ != nullptr ? box_->KestWindow() : nullptr; }

// With the rows A, separator, B, index 1 gives position 2, and index 2 gives -1 because there are
// just two real items. A negative index gives -1 as well.
int LCocoaComboBoxManager::PositionOfIndex(int index) const {
    if (index < 0) return -1;
    int seen = 0;
    for (std::size_t position = 0; position < items_.size(); ++position) {
        if (IsSeparator(position)) continue;
        if (seen++ == index) return static_cast<int>(position);
    }
    return -1;
}

// The inverse of PositionOfIndex: in A, separator, B, position 2 gives index 1. A separator has no
// index, so position 1 gives -1.
int LCocoaComboBoxManager::IndexOfPosition(int position) const {
    if (position < 0 || position >= static_cast<int>(items_.size()) || IsSeparator(position)) return -1;
    int index = 0;
    for (int before = 0; before < position; ++before) index += IsSeparator(before) ? 0 : 1;
    return index;
}

// Returns a position, not an index. The whole text must match, case included, and null is looked
// up as the empty text.
int LCocoaComboBoxManager::GetItemWithText(const char* text) const {
    const std::string wanted = text ? text : "";
    for (std::size_t position = 0; position < items_.size(); ++position) {
        if (items_[position].text == wanted) return static_cast<int>(position);
    }
    return -1;
}

// A missing image list or a number outside it gives an empty image, so callers need no check of
// their own.
LGuiCocoaImage LCocoaComboBoxManager::ImageAt(int position) const {
    if (!images_ || position < 0 || position >= static_cast<int>(images_->size())) return LGuiCocoaImage();
    return (*images_)[position];
}

int LCocoaComboBoxManager::Append(LCocoaComboBoxItemModel item) {
    items_.push_back(std::move(item));
    Reload();
    return static_cast<int>(items_.size()) - 1;
}

void LCocoaComboBoxManager::Reload() {
    if (box_) box_->ReloadData();
}

int LCocoaComboBoxManager::AddItem(const char* text) { return AddItem(text, 0); }

// Texts are unique in the list. Adding one that is there already returns its position and leaves
// its stored data alone: "A" with data 1 keeps the 1 when "A" is added again with 5.
int LCocoaComboBoxManager::AddItem(const char* text, std::uint64_t data) {
    if (const int existing = GetItemWithText(text); existing >= 0) return existing;
    LCocoaComboBoxItemModel item;
    item.text = text ? text : "";
    item.data = data;
    return Append(std::move(item));
}

int LCocoaComboBoxManager::AddItem(const char* text, std::uint64_t data, int image, int selectedImage) {
    if (const int existing = GetItemWithText(text); existing >= 0) return existing;
    const bool extended = box_ && box_->IsExtended();
    // A plain box turns down an item with an image number above 0. With 0 the item is added by its
    // text alone.
    if (image > 0 && !extended) return -1;
    LCocoaComboBoxItemModel item;
    item.text = text ? text : "";
    item.data = data;
    if (extended) {
        item.image = ImageAt(image);
        item.imageSelected = ImageAt(selectedImage);
    }
    return Append(std::move(item));
}

// A text already listed is not moved, and its present position comes back. A position at or past
// the end becomes a plain append, which selects nothing. In a list of three, position 3 appends.
int LCocoaComboBoxManager::InsertItem(const char* text, int position) {
    if (const int existing = GetItemWithText(text); existing >= 0) return existing;
    if (position < 0) return -1;
    if (position >= static_cast<int>(items_.size())) return AddItem(text);
    LCocoaComboBoxItemModel item;
    item.text = text ? text : "";
    items_.insert(items_.begin() + position, std::move(item));
    ReloadAndSelectItem(position);
    return position;
}

int LCocoaComboBoxManager::InsertItem(const char* text, int position, std::uint64_t data, int image,
                                      int selectedImage) {
    if (const int existing = GetItemWithText(text); existing >= 0) return existing;
    if (position < 0) return -1;
    if (position >= static_cast<int>(items_.size())) return AddItem(text, data, image, selectedImage);
    LCocoaComboBoxItemModel item;
    item.text = text ? text : "";
    item.data = data;
    if (box_ && box_->IsExtended()) {
        item.image = ImageAt(image);
        item.imageSelected = ImageAt(selectedImage);
    }
    items_.insert(items_.begin() + position, std::move(item));
    // The item must be in items_ before this call, which rebuilds the box from the list and then
    // reads the new entry's text.
    ReloadAndSelectItem(position);
    return position;
}

// Selects the row only if the box has no selection after the reload, so inserting an item does not
// replace a choice already made.
void LCocoaComboBoxManager::ReloadAndSelectItem(int position) {
    Reload();
    if (!box_ || box_->IndexOfSelectedItem() >= 0) return;
    if (position < 0 || position >= static_cast<int>(items_.size())) return;
    box_->SelectRow(position);
    box_->SetStringValue(QString::fromStdString(items_[position].text));
}

void LCocoaComboBoxManager::AddSeparator() {
    const std::size_t before = items_.size();
    AddItem(kLComboBoxSeparator);
    // AddItem refuses a text that is already listed, so the count goes up only if a row was really
    // added.
    if (items_.size() > before) ++separators_;
}

// The index skips separators, so a separator cannot be deleted this way and separators_ needs no
// change.
void LCocoaComboBoxManager::DeleteItemAtIndex(int index) {
    const int position = PositionOfIndex(index);
    if (position < 0) return;
    items_.erase(items_.begin() + position);
    Reload();
}

void LCocoaComboBoxManager::DeleteAllItems() {
    items_.clear();
    separators_ = 0;
    Reload();
}

// Moves the selection but leaves the text in the field as it was, because SelectRow puts that text
// back. SelectItemAtIndex changes both.
void LCocoaComboBoxManager::SelectItemWithText(const char* text) {
    const int position = GetItemWithText(text);
    if (position >= 0 && box_) box_->SelectRow(position);
}

void LCocoaComboBoxManager::SelectItemAtIndex(int index) {
    // The box's rows are positions: an item index after a separator is one
    // row further down.
    const int position = PositionOfIndex(index);
    if (position < 0 || !box_) return;
    box_->SelectRow(position);
    // Has to follow SelectRow, which restores the old text. The reload after it then keeps the new
    // text and row.
    box_->SetStringValue(QString::fromStdString(items_[position].text));
    Reload();
}

// Gives -1 both when nothing is selected and when the selected row is a separator.
int LCocoaComboBoxManager::GetSelectedItem() const {
    if (!box_) return -1;
    return IndexOfPosition(box_->IndexOfSelectedItem());
}

void LCocoaComboBoxManager::GetCurrentText(char* buffer) const {
    CopyText(box_ ? box_->StringValue().toStdString() : std::string(), buffer);
}

// Changes the field alone. No row is selected, even if one has this text.
void LCocoaComboBoxManager::SetCurrentText(const char* text) {
    if (box_) box_->SetStringValue(LDisplayText(text));
}

// With skipSeparators the number is an index, without it a raw position. A number out of range
// writes an empty text, so the buffer does not keep its old contents.
void LCocoaComboBoxManager::GetItemText(char* buffer, int index, bool skipSeparators) const {
    const int position = skipSeparators ? PositionOfIndex(index) : index;
    const bool valid = position >= 0 && position < static_cast<int>(items_.size());
    CopyText(valid ? items_[position].text : std::string(), buffer);
}

void LCocoaComboBoxManager::SetItemData(std::uint64_t data, int index) {
    if (const int position = PositionOfIndex(index); position >= 0) items_[position].data = data;
}

// 0 stands for a missing item as well as for one whose data is 0.
std::uint64_t LCocoaComboBoxManager::GetItemDataAtIndex(int index) const {
    const int position = PositionOfIndex(index);
    return position >= 0 ? items_[position].data : 0;
}

std::string LCocoaComboBoxManager::ObjectValueForItemAtIndex(int position) const {
    if (position < 0 || position >= static_cast<int>(items_.size())) return std::string();
    return items_[position].text;
}

// The pointer leads into the list itself, so it is good only until items are added, inserted or
// removed.
const LCocoaComboBoxItemModel* LCocoaComboBoxManager::ItemAt(int position) const {
    if (position < 0 || position >= static_cast<int>(items_.size())) return nullptr;
    return &items_[position];
}

// Takes a position, unlike SetItemData, which takes an index. The image shows in the list only if
// the box is extended, as ReloadData checks for that.
void LCocoaComboBoxManager::SetImageForItem(int position, int image, int selectedImage) {
    if (position < 0 || position >= static_cast<int>(items_.size())) return;
    items_[position].image = ImageAt(image);
    items_[position].imageSelected = ImageAt(selectedImage);
    Reload();
}

// The receiver of the command may delete the box and this manager with it, hence the guard.
// popupOpen_ is set after sending, so while the command is handled the list still counts as
// closed.
void LCocoaComboBoxManager::WillPopUp() {
    QPointer<LCocoaComboBoxManager> self(this);
    if (box_) LViewSendCommand(LNativeViewOf(box_), dropdownCommand_, 0, KestWindow());
    if (self) popupOpen_ = true;
}

void LCocoaComboBoxManager::WillDismiss() { popupOpen_ = false; }

void LCocoaComboBoxManager::SelectionDidChange() {
    if (box_) LViewSendCommand(LNativeViewOf(box_), selectionChangeCommand_, 0, KestWindow());
}

void LCocoaComboBoxManager::DidFailToValidate(const QString& error) {
    LWindow* window = KestWindow();
    // Needs a message to show and a window that still exists. Without either, the rejected input
    // goes by silently.
    if (error.isEmpty() || !window || !box_) return;
    const QByteArray message = error.toUtf8();
    LControlShowBubble(window, static_cast<std::int32_t>(box_->Tag()), message.constData());
}

// Text that is already listed adds nothing, since AddItem looks for it first.
void LCocoaComboBoxManager::HandleEndEditing() {
    if (!box_) return;
    const QByteArray text = box_->StringValue().toUtf8();
    // The typed text joins the list.
    if (!text.isEmpty()) AddItem(text.constData());
}

// Text and selection are set before the command goes out, so its receiver reads the new choice.
// Sending comes last because the receiver may delete the box, and no member is used after it.
void LCocoaComboBoxManager::ListChoseRow(int position) {
    if (!box_ || position < 0 || position >= static_cast<int>(items_.size())) return;
    box_->SetStringValue(QString::fromStdString(items_[position].text));
    const int index = IndexOfPosition(position);
    if (index >= 0) SelectItemAtIndex(index);
    else box_->SelectRow(position);
    SelectionDidChange();
}

// Box.

LCocoaComboBoxImpl::LCocoaComboBoxImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QComboBox(parent), LViewTraits(this), windowLife_(LLifeOfWindow(window)) {
    setGeometry(rect);
    // Must come before the uses of lineEdit() below: a box that is not editable has no line edit
    // and returns null.
    setEditable(true);
    // The manager decides what joins the list.
    setInsertPolicy(QComboBox::NoInsert);
    setFont(LSystemQFont(kLSystemFontSize, false, false));
    darkPainter_.view = this;
    QPalette colours = lineEdit()->palette();
    colours.setColor(QPalette::PlaceholderText, LToQColor(LOpaque(LSystemColors::LightGray())));
    lineEdit()->setPalette(colours);
    // textEdited is emitted for the user's typing but not for setEditText, so texts set by the
    // code send no text-changed command.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { TextDidChange(); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { TextDidEndEditing(); });
    connect(lineEdit(), &QLineEdit::inputRejected, this, [this] {
        // Only an LTextFormatter can say why it refused the input. With another validator, or
        // none, the cast gives null and no bubble is shown.
        auto* formatter = qobject_cast<const LTextFormatter*>(lineEdit()->validator());
        if (formatter && manager_) manager_->DidFailToValidate(formatter->LastError());
    });
    // The toolkit emits activated when the user picks a row, not when setCurrentIndex changes it.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
        if (manager_ && !reloading_) manager_->ListChoseRow(row);
    });
    show();
}

void LCocoaComboBoxImpl::SetManager(LCocoaComboBoxManager* manager) {
    // deleteLater rather than delete, so the old manager may still be running one of its own
    // methods. Setting the same manager again just reloads, and setting null empties the list.
    if (manager_ && manager_ != manager) manager_->deleteLater();
    manager_ = manager;
    ReloadData();
}

void LCocoaComboBoxImpl::SetIsNumeric(bool numeric) {
    numeric_ = numeric;
    if (!lineEdit()) return;
    const QValidator* old = lineEdit()->validator();
    // A line edit does not own its validator, so the old one is deleted here, after the new one is
    // in place. The other order would leave the line edit with a deleted validator for a moment.
    lineEdit()->setValidator(new LCocoaComboBoxNumberFormatter(this));
    delete old;
}

void LCocoaComboBoxImpl::PasteTextOverSelection(const char* text) {
    QLineEdit* editor = lineEdit();
    if (!editor) return;
    const QString inserted = LDisplayText(text);
    // Read before the insert, which replaces the selection and moves the cursor. With "bc"
    // selected in "abcd", pasting "xyz" gives "axyzd" with the three new characters selected from
    // 1.
    const int start = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
    editor->insert(inserted);
    editor->setSelection(start, static_cast<int>(inserted.size()));
}

void LCocoaComboBoxImpl::SelectTextFromIndex(int first, int last) {
    // The last index is included: from 2 to 4 selects three characters.
    if (lineEdit()) lineEdit()->setSelection(first, last - first + 1);
}

void LCocoaComboBoxImpl::SetPrompt(const char* utf8) {
    prompt_ = LDisplayText(utf8);
    if (lineEdit()) lineEdit()->setPlaceholderText(prompt_);
}

// Selecting a row makes the toolkit write that row's text into the field, so the present text is
// saved and put back. Callers that want the row's text shown call SetStringValue afterwards.
void LCocoaComboBoxImpl::SelectRow(int position) {
    const QString text = currentText();
    reloading_ = true;
    setCurrentIndex(position);
    reloading_ = false;
    if (lineEdit()) setEditText(text);
}

void LCocoaComboBoxImpl::SetStringValue(const QString& text) {
    if (lineEdit()) setEditText(text);
}

void LCocoaComboBoxImpl::ReloadData() {
    // Text, row and cursor must be read before clear(), which wipes them.
    const QString text = currentText();
    const int selected = currentIndex();
    const int cursor = lineEdit() ? lineEdit()->cursorPosition() : 0;
    reloading_ = true;
    // Keeps the box from announcing the rebuild as a change. The former setting is restored at the
    // end, so a caller that had blocked the signals finds them still blocked.
    const bool blocked = blockSignals(true);
    clear();
    if (manager_) {
        for (int position = 0; position < manager_->NumberOfItems(); ++position) {
            const std::string entry = manager_->ObjectValueForItemAtIndex(position);
            if (entry == kLComboBoxSeparator) {
                // The separator takes up a row of its own, which keeps the box's row numbers equal
                // to the manager's positions.
                insertSeparator(count());
                continue;
            }
            addItem(QString::fromStdString(entry));
            // Extended entries show their image in the list.
            const LCocoaComboBoxItemModel* item = manager_->ItemAt(position);
            if (extended_ && item && !item->image.IsEmpty())
                setItemIcon(count() - 1, LImageIcon(*item->image.image, 16));
        }
    }
    // The toolkit selects the first row by itself when an item joins an empty box, so a selection
    // of -1 has to be set again. A row past the new end is dropped: row 4 in a list of three
    // becomes -1.
    setCurrentIndex(selected < count() ? selected : -1);
    if (lineEdit()) {
        // The text goes in before the cursor, because setting a text moves the cursor to its end.
        setEditText(text);
        lineEdit()->setCursorPosition(cursor);
    }
    blockSignals(blocked);
    reloading_ = false;
}

LWindow* LCocoaComboBoxImpl::KestWindow() const { return LWindowOfLife(windowLife_); }

// The receiver may delete the box while the command is handled, so self is tested before the
// repaint.
void LCocoaComboBoxImpl::TextDidChange() {
    QPointer<LCocoaComboBoxImpl> self(this);
    if (LWindow* window = KestWindow()) {
        if (window->tooltip) LTooltipHide(window, window->tooltip);
        LViewSendCommandWithKey(LNativeViewOf(this), &kLTextChangedCommandKey, window);
    }
    if (self) update();
}

void LCocoaComboBoxImpl::TextDidEndEditing() {
    QPointer<LCocoaComboBoxImpl> self(this);
    // While the list is showing, choosing from it ends nothing.
    if (manager_ && manager_->IsPopupMenuOpen()) return;
    // The command goes out before the text joins the list, so its receiver still sees the list as
    // it was. The receiver may also delete the box, hence the test of self below.
    if (LWindow* window = KestWindow()) LViewSendCommandWithKey(LNativeViewOf(this), &kLEndEditingCommandKey, window);
    if (self && manager_) manager_->HandleEndEditing();
}

void LCocoaComboBoxImpl::showPopup() {
    QPointer<LCocoaComboBoxImpl> self(this);
    // The dropdown command goes out before the list opens, so entries its receiver adds are
    // already there when it shows.
    if (manager_) manager_->WillPopUp();
    if (!self) return;
    // The open list in the look of the closed one.
    LApplyListLook(view()->window(), IsDarkThemeEnabled());
    QComboBox::showPopup();
}

void LCocoaComboBoxImpl::hidePopup() {
    QComboBox::hidePopup();
    // Runs after the toolkit has closed the list, so an end of editing caused by the closing is
    // still ignored by TextDidEndEditing.
    if (manager_) manager_->WillDismiss();
}

void LCocoaComboBoxImpl::mousePressEvent(QMouseEvent* event) {
    if (IsDarkThemeEnabled()) darkPainter_.SetPressed(true);
    QPointer<LCocoaComboBoxImpl> self(this);
    // The rightmost 20 points count as the arrow, whatever the style draws there: in a box 200
    // wide, a press at x = 181 opens the list.
    if (event->position().x() > width() - 20) {
        // The arrow opens the list. The toolkit opens it, for the press on
        // its own arrow, so that the release of a plain click is not taken
        // as a choice from the list that closes it again.
        LViewLoseEditControlFocus(this);
        // Taking the focus from an edit control can end its editing and send a command, whose
        // receiver may delete this box.
        if (!self) return;
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The style's own arrow may be narrower than the 20 points tested above, so the press is
        // moved to its centre, where the toolkit is sure to see it as one on the arrow.
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        const QPointF onArrow = arrow.isValid() ? QPointF(arrow.center()) : event->position();
        QMouseEvent press(event->type(), onArrow, mapToGlobal(onArrow), event->button(), event->buttons(),
                          event->modifiers(), event->pointingDevice());
        // The rebuilt event does not take over the original's time by itself, so it is copied.
        press.setTimestamp(event->timestamp());
        QComboBox::mousePressEvent(&press);
    } else if (isEditable()) {
        QComboBox::mousePressEvent(event);
    }
    // The pressed look lasts just while the toolkit handles the press, and the box may have been
    // deleted by then.
    if (self && IsDarkThemeEnabled()) darkPainter_.SetPressed(false);
}

// Sets the colours of the text field, which is a widget of its own and is not painted by
// DrawRectDarkTheme. Turning the theme off puts the system colours back.
void LCocoaComboBoxImpl::EnableDarkThemeForView(bool on) {
    darkPainter_.view = this;
    if (!lineEdit()) return;
    QPalette colours = lineEdit()->palette();
    colours.setColor(QPalette::Base, LToQColor(LOpaque(on ? kLDarkField : LSystemColors::TextBackground())));
    colours.setColor(QPalette::Text, LToQColor(LOpaque(on ? kLDarkText : LSystemColors::Text())));
    lineEdit()->setPalette(colours);
    update();
}

bool LCocoaComboBoxImpl::DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) {
    // Held in a variable because the painter gets a bare pointer into it, which must stay valid
    // for the whole call.
    const QByteArray text = currentText().toUtf8();
    LDarkPaintComboBox(painter, bounds, darkPainter_, text.constData(), isEnabled(), lineEdit() && lineEdit()->hasFocus(),
                       LDarkMetricsForView(this).value_or(LDarkMetrics{}));
    return true;
}

void LCocoaComboBoxImpl::paintEvent(QPaintEvent* event) {
    if (visibleRegion().isEmpty()) return;
    if (IsDarkThemeEnabled()) {
        // The painter lives in this block so that it is gone before QComboBox::paintEvent opens
        // its own: a widget takes one active painter at a time.
        QPainter painter(this);
        if (LViewDrawRectDarkTheme(this, painter)) return;
    }
    QComboBox::paintEvent(event);
}
