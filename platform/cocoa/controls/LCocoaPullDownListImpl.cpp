/*
 * Builds a drop-down list on a combo box whose rows carry their item index as a stored tag.
 * Methods that take an index find the row through RowOfIndex, and inserting or deleting an item
 * renumbers the tags behind it, so tags stay consecutive from 0. The closed list in the light look
 * paints title_, a copy of the selected text that UpdateTitle must refresh after a selection
 * change. Commands go out to the window when the user chooses, when the menu opens or closes and
 * when the focus leaves; their handlers may delete the list, so code that continues afterwards
 * checks a guarded pointer first.
 */
#include "platform/cocoa/controls/LCocoaPullDownListImpl.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QListView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/controls/LMenuLook.h"
#include "platform/cocoa/controls/LPullDownItemDelegate.h"
#include "platform/qt/LKeyCodes.h"
#include "platform/qt/LQtViews.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// Each row keeps its state in the model under these roles, so it travels with the row when others
// are inserted or removed. They lie above Qt::UserRole, clear of Qt's own roles.
constexpr int kTagRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;
constexpr int kSeparatorRole = Qt::UserRole + 3;
constexpr int kKeyRole = Qt::UserRole + 4;
constexpr int kModifierRole = Qt::UserRole + 5;
constexpr int kCheckedRole = Qt::UserRole + 6;

QFont MenuFont() { return LSystemQFont(kLSystemFontSize, false, false); }

// The title cut from its end, with "...", to fit the width (points).
QString TrimToWidth(const QString& title, double available) {
    const QFontMetricsF metrics(MenuFont());
    // With no room at all, as in a list 30 points wide or less, the title comes back whole. With
    // room for less than the dots, the loop empties the copy and only "..." is left.
    if (metrics.horizontalAdvance(title) <= available || available <= 0) return title;
    const double ellipsis = metrics.horizontalAdvance(QStringLiteral("..."));
    QString copy = title;
    while (!copy.isEmpty() && metrics.horizontalAdvance(copy) + ellipsis > available) copy.chop(1);
    return copy + QStringLiteral("...");
}

}  // namespace

LCocoaPullDownListImpl::LCocoaPullDownListImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QComboBox(parent), LViewTraits(this), window_(window) {
    setGeometry(rect);
    setFont(MenuFont());
    setMouseTracking(true);
    darkPainter_.view = this;
    // Qt emits activated only for a choice by the user, even of the item already selected.
    // Selecting from code therefore sends no command, while the check mark below follows either
    // kind of change.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { HandleSelection(); });
    // The open menu shows the check mark on the selected item, which moves
    // with the selection however it changes.
    setItemDelegate(new LPullDownItemDelegate(kCheckedRole, kSeparatorRole, this));
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int row) { MarkRow(row); });
    show();
}

int LCocoaPullDownListImpl::TagOfRow(int row) const {
    if (row < 0 || row >= count()) return -1;
    const QVariant tag = itemData(row, kTagRole);
    // A separator has no tag and so answers 0, the same as the first item. Callers must test
    // IsSeparatorRow before they trust the tag.
    return tag.isValid() ? tag.toInt() : 0;
}

bool LCocoaPullDownListImpl::IsSeparatorRow(int row) const { return itemData(row, kSeparatorRole).toBool(); }

void LCocoaPullDownListImpl::SetRowTag(int row, int tag) { setItemData(row, tag, kTagRole); }

int LCocoaPullDownListImpl::RowOfIndex(int index) const {
    if (index < 0) return -1;
    // Starts below the title row. With the rows title, A, separator, B the tag of B is 1, so index
    // 1 answers row 3.
    for (int row = 1; row < count(); ++row) {
        if (!IsSeparatorRow(row) && TagOfRow(row) == index) return row;
    }
    return -1;
}

void LCocoaPullDownListImpl::SelectRow(int row) { setCurrentIndex(row); }

int LCocoaPullDownListImpl::AddItem(const char* text) {
    if (!text || !*text) return -1;
    if (count() == 0) {
        // The hidden title row: never counted, never addressed.
        QComboBox::addItem(QString());
        // With the tag -1 FindItem passes over this row, and GetSelectedItem answers -1, no
        // selection, while it is the current one.
        SetRowTag(0, -1);
        setItemData(0, QVariant::fromValue<qlonglong>(-1), kDataRole);
        if (auto* list = qobject_cast<QListView*>(view())) list->setRowHidden(0, true);
    }
    const int selectedRow = currentIndex();
    QComboBox::addItem(LDisplayText(text));
    if (selectedRow >= 0) SelectRow(selectedRow);  // adding never changes the selection
    // Counted after the row is in: title, A, separator and the new B make two items, so B gets
    // index 1 although it is in row 3.
    const int index = GetItemCount() - 1;
    SetRowTag(count() - 1, index);
    setItemData(count() - 1, QVariant::fromValue<qlonglong>(-1), kDataRole);
    return index;
}

int LCocoaPullDownListImpl::AddItem(const char* text, std::int64_t data) {
    const int index = AddItem(text);
    if (index >= 0) SetItemData(data, index);
    return index;
}

int LCocoaPullDownListImpl::AddItem(const char* text, const LGuiCocoaImage& image, std::int64_t data) {
    const int index = AddItem(text, data);
    const int row = RowOfIndex(index);
    if (row >= 0 && !image.IsEmpty())
        setItemIcon(row, LImageIcon(*image.image, 16));
    return index;
}

int LCocoaPullDownListImpl::AddItemWithFont(const char* text, const char* fontName) {
    const int index = AddItem(text);
    const int row = RowOfIndex(index);
    // AddItem refused an empty text and answered -1, so there is no row to give a font.
    if (row < 0) return index;
    QFont font(QString::fromUtf8(fontName ? fontName : ""));
    font.setPixelSize(static_cast<int>(kLSystemFontSize));
    setItemData(row, font, Qt::FontRole);
    return index;
}

int LCocoaPullDownListImpl::InsertItem(const char* text, int index) {
    if (!text || !*text) return -1;
    const int row = RowOfIndex(index);
    // An index that no item has, negative or past the end, appends the item instead, and the
    // answer is then the index it really got.
    if (row < 0) return AddItem(text);
    // The new item takes the index by its place; the items after it move
    // up by one. The selected item stays selected.
    QComboBox::insertItem(row, LDisplayText(text));
    // For a moment the new row and the one it displaced share a tag, until the loop moves the
    // later ones up. Inserting X at 1 into A 0, B 1, C 2 gives A 0, X 1, B 2, C 3.
    SetRowTag(row, index);
    setItemData(row, QVariant::fromValue<qlonglong>(-1), kDataRole);
    for (int after = row + 1; after < count(); ++after) {
        if (!IsSeparatorRow(after)) SetRowTag(after, TagOfRow(after) + 1);
    }
    UpdateTitle();
    return index;
}

void LCocoaPullDownListImpl::AddItemSeparator() {
    insertSeparator(count());
    // IsSeparatorRow goes by this role and not by Qt's own mark. Without it the row would be
    // counted as an item, and its missing tag would read as index 0.
    setItemData(count() - 1, true, kSeparatorRole);
}

void LCocoaPullDownListImpl::InsertItemSeparatorAtIndex(int index) {
    const int row = RowOfIndex(index);
    if (row <= 0) return;
    if (row == count() - 1) {
        AddItemSeparator();
        return;
    }
    // The separator goes below the item with this index: for index 1 in row 2 it becomes row 3. It
    // takes no index, so no tag changes.
    insertSeparator(row + 1);
    setItemData(row + 1, true, kSeparatorRole);
}

void LCocoaPullDownListImpl::ClearSeparators() {
    // From the bottom up, so that a removal doesn't shift rows still to be looked at. The items
    // keep their tags, which never counted separators.
    for (int row = count() - 1; row >= 0; --row) {
        if (IsSeparatorRow(row)) removeItem(row);
    }
}

void LCocoaPullDownListImpl::DeleteItemAtIndex(int index) {
    const int row = RowOfIndex(index);
    if (row <= 0) return;
    // Asked before the removal, because Qt then moves the current row to a neighbour by itself.
    // Clearing it below leaves the choice to this method.
    const bool deletingSelected = currentIndex() == row;
    removeItem(row);
    if (deletingSelected) setCurrentIndex(-1);
    // The next row has moved up into this one, so the loop starts here. Deleting B from A 0, B 1,
    // C 2 turns C into 1. The tags must be right before SelectAtIndex below searches by them.
    for (int after = row; after < count(); ++after) {
        if (!IsSeparatorRow(after)) SetRowTag(after, TagOfRow(after) - 1);
    }
    // The deleted item was the selected one: the item before it is.
    if (count() >= 2 && currentIndex() < 0) SelectAtIndex(index - 1 < 0 ? 0 : index - 1);
    UpdateTitle();
}

void LCocoaPullDownListImpl::DeleteAllItems() {
    clear();
    title_.clear();
    update();
}

// Compares with the full text, not the shortened one. Of several items with the same text the
// first is found.
int LCocoaPullDownListImpl::FindItem(const char* text) const {
    const QString title = LDisplayText(text);
    for (int row = 0; row < count(); ++row) {
        if (!IsSeparatorRow(row) && TagOfRow(row) != -1 && itemText(row) == title) return TagOfRow(row);
    }
    return -1;
}

// Items start with the value -1, and so does the title row. A search for -1 meets that row first
// and answers its tag, -1, the same as when nothing is found.
int LCocoaPullDownListImpl::FindItemWithData(std::int64_t data) const {
    for (int row = 0; row < count(); ++row) {
        if (!IsSeparatorRow(row) && itemData(row, kDataRole).toLongLong() == data) return TagOfRow(row);
    }
    return -1;
}

void LCocoaPullDownListImpl::SetItemData(std::int64_t data, int index) {
    const int row = RowOfIndex(index);
    if (row >= 0) setItemData(row, QVariant::fromValue<qlonglong>(data), kDataRole);
}

std::int64_t LCocoaPullDownListImpl::GetItemDataAtIndex(int index) const {
    const int row = RowOfIndex(index);
    return row >= 0 ? itemData(row, kDataRole).toLongLong() : 0;
}

void LCocoaPullDownListImpl::SetItemKey(std::uint64_t keyCode, int index) {
    const int row = RowOfIndex(index);
    if (row < 0) return;
    // The key's character, lower-cased; Command and Control move to the
    // event flags' places, Shift and Option stay.
    const std::uint16_t character = LKeyCodeToChar(keyCode);
    const QString key = character ? QString(QChar(character)).toLower() : QString();
    // The two bits that stay are copied, the other two are moved. A key code with bits 16 and 17
    // set, 0x30000, gives the mask 0x120000, bits 20 and 17.
    std::uint64_t mask = keyCode & ((1u << 17) | (1u << 19));
    if (keyCode & (1u << 16)) mask |= 1u << 20;
    if (keyCode & (1u << 20)) mask |= 1u << 18;
    setItemData(row, key, kKeyRole);
    setItemData(row, QVariant::fromValue<qulonglong>(mask), kModifierRole);
}

std::string LCocoaPullDownListImpl::ItemKeyEquivalent(int index) const {
    const int row = RowOfIndex(index);
    return row >= 0 ? itemData(row, kKeyRole).toString().toStdString() : std::string();
}

std::uint64_t LCocoaPullDownListImpl::ItemKeyModifierMask(int index) const {
    const int row = RowOfIndex(index);
    return row >= 0 ? itemData(row, kModifierRole).toULongLong() : 0;
}

std::string LCocoaPullDownListImpl::GetItemTitleAtIndex(int index) const {
    const int row = RowOfIndex(index);
    return row >= 0 ? itemText(row).toStdString() : std::string();
}

std::string LCocoaPullDownListImpl::GetTruncatedItemTitle() const {
    if (currentIndex() < 0) return std::string();
    return TrimToWidth(itemText(currentIndex()), width() - 30.0).toStdString();
}

// Changing the current row doesn't touch title_, so whoever changes the selection calls this, or
// the closed list goes on painting the old text.
void LCocoaPullDownListImpl::UpdateTitle() {
    title_ = currentIndex() >= 0 ? itemText(currentIndex()) : QString();
    update();
}

void LCocoaPullDownListImpl::SelectAtIndex(int index) {
    if (index == -1) {
        setCurrentIndex(-1);
    } else if (const int row = RowOfIndex(index); row >= 0) {
        // An index without an item leaves the selection as it was; only -1 clears it.
        setCurrentIndex(row);
    }
    UpdateTitle();
}

void LCocoaPullDownListImpl::SelectWithTitle(const char* text) {
    const int index = FindItem(text);
    // A text that no item has selects the first item. In an empty list nothing is selected.
    const int row = RowOfIndex(index >= 0 ? index : 0);
    if (row >= 0) setCurrentIndex(row);
    UpdateTitle();
}

int LCocoaPullDownListImpl::GetSelectedItem() const { return currentIndex() < 0 ? -1 : TagOfRow(currentIndex()); }

// Answers the text as cut for the closed list, so a long title can end in "...".
// GetItemTitleAtIndex gives the whole text.
std::string LCocoaPullDownListImpl::GetSelectedItemTitle() const {
    if (currentIndex() < 0 || itemText(currentIndex()).isEmpty()) return std::string();
    return GetTruncatedItemTitle();
}

int LCocoaPullDownListImpl::GetItemCount() const {
    if (count() < 2) return 0;
    int items = 0;
    for (int row = 1; row < count(); ++row) items += IsSeparatorRow(row) ? 0 : 1;
    return items;
}

void LCocoaPullDownListImpl::EnableItemAtIndex(int index, bool enable) {
    const int row = RowOfIndex(index);
    auto* items = qobject_cast<QStandardItemModel*>(model());
    if (row >= 0 && items) items->item(row)->setEnabled(enable);
}

void LCocoaPullDownListImpl::EnableAllItems(bool enable) {
    auto* items = qobject_cast<QStandardItemModel*>(model());
    if (!items) return;
    for (int row = 0; row < count(); ++row) items->item(row)->setEnabled(enable);
}

bool LCocoaPullDownListImpl::IsItemAtIndexEnabled(int index) const {
    const int row = RowOfIndex(index);
    auto* items = qobject_cast<QStandardItemModel*>(model());
    return row >= 0 && items && items->item(row)->isEnabled();
}

bool LCocoaPullDownListImpl::IsItemChecked(int index) const {
    const int row = RowOfIndex(index);
    return row >= 0 && itemData(row, kCheckedRole).toBool();
}

void LCocoaPullDownListImpl::MarkRow(int selectedRow) {
    for (int row = 0; row < count(); ++row) {
        const bool marked = row == selectedRow && row > 0 && !IsSeparatorRow(row);
        // A row that was never marked reads as false, so only rows whose mark really changes are
        // written and announced by the model.
        if (itemData(row, kCheckedRole).toBool() != marked) setItemData(row, marked, kCheckedRole);
    }
}

void LCocoaPullDownListImpl::HandleSelection() {
    // The title comes first so that the command's handler finds the new one. Nothing follows the
    // command, so the handler may delete the list.
    UpdateTitle();
    LViewSendCommand(LNativeViewOf(this), selectionChangeCommand_, 0, window_);
}

void LCocoaPullDownListImpl::showPopup() {
    menuOpenSelection_ = GetSelectedItem();
    QPointer<LCocoaPullDownListImpl> self(this);
    // Sent before the menu shows, so the handler can still change the items. It may also delete
    // the list, hence the check.
    LViewSendCommandWithKey(LNativeViewOf(this), &kLMenuOpenCommandKey, window_);
    if (!self) return;
    menuOpen_ = true;
    // The open list in the look of the closed one.
    LApplyListLook(view()->window(), IsDarkThemeEnabled());
    QComboBox::showPopup();
}

void LCocoaPullDownListImpl::hidePopup() {
    QComboBox::hidePopup();
    // hidePopup can be called with no menu open. The flag gives each opening one close command,
    // and clearing it before sending keeps a nested call from sending another.
    if (!menuOpen_) return;
    menuOpen_ = false;
    LViewSendCommandWithKey(LNativeViewOf(this), &kLMenuCloseCommandKey, window_);
}

void LCocoaPullDownListImpl::EnableDarkThemeForView(bool) {
    darkPainter_.view = this;
    // Press and hover are followed only while the theme is dark, so what is left from an earlier
    // dark spell may be out of date.
    darkPainter_.pressed = false;
    darkPainter_.hovered = false;
    update();
}

bool LCocoaPullDownListImpl::DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) {
    LWindow* window = LViewFindParentWindow(LNativeViewOf(this));
    if (!window) return true;  // drawn only while its window is there
    // Zeroed, so the title is empty if the call below writes nothing.
    char selected[kLShortStringSize] = {};
    LPullDownListGetSelectedText(window, static_cast<std::int32_t>(Tag()), selected);
    const QByteArray title = TrimToWidth(LDisplayText(selected), width() - 30.0).toUtf8();
    LDarkPaintPullDown(painter, bounds, darkPainter_, title.constData(), isEnabled(),
                       LDarkMetricsForView(this).value_or(LDarkMetrics{}));
    return true;
}

void LCocoaPullDownListImpl::paintEvent(QPaintEvent*) {
    if (visibleRegion().isEmpty()) return;
    QStylePainter painter(this);
    // When the dark drawing reports that it didn't paint, the light look below is drawn instead.
    if (IsDarkThemeEnabled() && LViewDrawRectDarkTheme(this, painter)) return;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style gets the shortened title, and no icon: item icons appear only in the open menu.
    option.currentText = TrimToWidth(title_, width() - 30.0);
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void LCocoaPullDownListImpl::mousePressEvent(QMouseEvent* event) {
    LViewLoseEditControlFocus(this);
    // Set before the base call, which can open the menu through showPopup, where a handler may
    // delete the list. Nothing may touch the list after it.
    if (IsDarkThemeEnabled()) darkPainter_.SetPressed(true);
    QComboBox::mousePressEvent(event);
}

void LCocoaPullDownListImpl::mouseReleaseEvent(QMouseEvent* event) {
    QComboBox::mouseReleaseEvent(event);
    if (IsDarkThemeEnabled()) darkPainter_.SetPressed(false);
}

void LCocoaPullDownListImpl::enterEvent(QEnterEvent* event) {
    if (IsDarkThemeEnabled()) darkPainter_.SetHovered(true);
    QComboBox::enterEvent(event);
}

void LCocoaPullDownListImpl::leaveEvent(QEvent* event) {
    if (IsDarkThemeEnabled()) darkPainter_.SetHovered(false);
    QComboBox::leaveEvent(event);
}

void LCocoaPullDownListImpl::focusOutEvent(QFocusEvent* event) {
    QPointer<LCocoaPullDownListImpl> self(this);
    LViewSendCommandWithKey(LNativeViewOf(this), &kLEndEditingCommandKey, window_);
    if (self) QComboBox::focusOutEvent(event);
}
