/*
 * A tree view whose model is the outline manager and whose rows are LTreeNode objects, reached
 * through each index's internal pointer. The view keeps its own column records with width, title,
 * editability and sort prototype, and pushes them into the Qt header; drags and clicks on the
 * header come back through two handlers. A header click becomes a sort descriptor, which updates
 * the arrow and then notifies the manager. For editing, the delegate makes a text field, and the
 * field and delegate report the start and end of the edit to the manager instead of writing to the
 * model.
 */
#include "platform/cocoa/desktop/LCocoaOutlineViewImpl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCocoaScrollBarImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/desktop/LCocoaOutlineViewHeader.h"
#include "platform/cocoa/desktop/LCocoaOutlineViewManager.h"
#include "platform/qt/LQtViews.h"

namespace {

// The command key whose command the view sends when it takes the focus. No
// window registers one, so the send only refreshes the window's controls.
const char kFocusCommandKey = 0;

// Alignment values other than right and centre fall back to left; the vertical part is centred in
// each case.
Qt::Alignment QtAlignment(int alignment) {
    switch (alignment) {
        case kLTextAlignRight: return Qt::AlignRight | Qt::AlignVCenter;
        case kLTextAlignCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

// --- LCocoaOutlineViewTextField -------------------------------------------

LCocoaOutlineViewTextField::LCocoaOutlineViewTextField(LCocoaOutlineViewImpl* outlineView, const QString& columnId,
                                                       std::optional<int> alignment, QWidget* parent)
    : QLineEdit(parent), outlineView_(outlineView), identifier_(columnId) {
    setObjectName(columnId);
    setFrame(false);
    if (alignment) setAlignment(QtAlignment(*alignment));
    setFont(LSystemQFont(12.0f, false, false));
    QPalette colours = palette();
    if (outlineView && outlineView->IsDarkAppearance()) {
        colours.setColor(QPalette::Text, Qt::white);
    }
    setPalette(colours);
    // textEdited fires for the user's typing but not for setText, so filling the field does not
    // count as an edit. The began_ flag lets only the first keystroke report the beginning.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (began_ || !outlineView_ || !outlineView_->OutlineManager()) return;
        began_ = true;
        outlineView_->OutlineManager()->HandleBeginEditing(this);
    });
}

LCocoaOutlineViewTextField::~LCocoaOutlineViewTextField() = default;

void LCocoaOutlineViewTextField::focusInEvent(QFocusEvent* event) {
    if (outlineView_ && outlineView_->IsDarkAppearance()) {
        textColorSave_ = palette().color(QPalette::Text);
        QPalette colours = palette();
        // A default-constructed QPalette carries the application's colours, so the focused field
        // writes in the ordinary text colour in place of the white set by the constructor.
        colours.setColor(QPalette::Text, QPalette().color(QPalette::Text));
        setPalette(colours);
    }
    QLineEdit::focusInEvent(event);
    if (outlineView_) outlineView_->TextFieldReceivedFocus(this);
}

// --- LCocoaOutlineViewImpl ------------------------------------------------

LCocoaOutlineViewImpl::LCocoaOutlineViewImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : QTreeView(parent), LViewTraits(this), window_(window) {
    setGeometry(rect);
    // Lets Qt measure one row and use its height for the rest, which RowHeight also relies on;
    // rows of differing heights would be laid out wrongly.
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // A view does not own its delegate, so the delegate is made a child of the view and is deleted
    // with it.
    setItemDelegate(new LCocoaOutlineViewDelegate(this));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The framework's scrollers, so they can turn dark with the view.
    setVerticalScrollBar(new LCocoaScrollBarImpl(Qt::Vertical));
    setHorizontalScrollBar(new LCocoaScrollBarImpl(Qt::Horizontal));
    InstallHeader(new LCocoaOutlineViewHeader(this));
    show();
}

LCocoaOutlineViewImpl::~LCocoaOutlineViewImpl() = default;

// Starts from the application's palette for this widget, not from the current one, so turning the
// dark look off needs no saved colours. The header and the scroll bars are switched only if they
// are the framework's own types; others are left as they are.
void LCocoaOutlineViewImpl::EnableDarkThemeForView(bool on) {
    QPalette colours = QApplication::palette(this);
    if (on) {
        const QColor field(48, 48, 48);
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase, QPalette::Window})
            colours.setColor(role, field);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) colours.setColor(role, Qt::white);
    }
    setPalette(colours);
    viewport()->setPalette(colours);
    viewport()->update();
    if (auto* cells = qobject_cast<LCocoaOutlineViewHeader*>(header())) cells->SetDark(on);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        if (auto* scroller = dynamic_cast<LCocoaScrollBarImpl*>(bar)) scroller->EnableDarkTheme(on);
}

// Makes the manager the model and routes selection and expansion changes to it. setModel creates a
// new selection model, so the selection can be connected only after it. The manager is the context
// object of the connections, so they end when it is destroyed. Null clears the model and connects
// nothing.
void LCocoaOutlineViewImpl::SetOutlineManager(LCocoaOutlineViewManager* manager) {
    if (manager == outlineManager_) return;
    outlineManager_ = manager;
    setModel(manager);
    if (!manager) return;
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, manager,
            [manager] { manager->OutlineViewSelectionDidChange(); });
    connect(this, &QTreeView::expanded, manager, [manager](const QModelIndex& index) {
        manager->ItemDidExpand(NodeOf(index), true);
    });
    connect(this, &QTreeView::collapsed, manager, [manager](const QModelIndex& index) {
        manager->ItemDidExpand(NodeOf(index), false);
    });
}

// Calls nest: only the outermost BeginUpdates stops repainting, and only the EndUpdates that
// brings the count back to 0 resumes it. After two begins, the first end lowers the count to 1 and
// the view stays frozen.
void LCocoaOutlineViewImpl::BeginUpdates() {
    if (beginUpdatesCounter_ == 0) setUpdatesEnabled(false);
    ++beginUpdatesCounter_;
}

void LCocoaOutlineViewImpl::EndUpdates() {
    if (beginUpdatesCounter_ > 0) {
        --beginUpdatesCounter_;
        if (beginUpdatesCounter_ == 0) setUpdatesEnabled(true);
        return;
    }
    // An end without a begin leaves the count at 0, never below it, and still turns repainting on.
    setUpdatesEnabled(true);
}

// Turns repainting on just for the block and off again after it. The nesting count is not touched,
// so the pending EndUpdates calls still match their begins.
void LCocoaOutlineViewImpl::RunBlockEvenIfSuspended(const std::function<void()>& block) {
    if (!IsRedrawSuspended()) {
        block();
        return;
    }
    setUpdatesEnabled(true);
    block();
    setUpdatesEnabled(false);
}

// Takes the smallest row because the selection model does not promise row order: selected rows 7,
// 3 and 5 give 3. Nodes for which the manager reports no row are passed over, and -1 means nothing
// was found.
int LCocoaOutlineViewImpl::FirstSelectedRow() const {
    if (!outlineManager_ || !selectionModel()) return -1;
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        const int row = RowForItem(NodeOf(index));
        if (row >= 0 && (first < 0 || row < first)) first = row;
    }
    return first;
}

void LCocoaOutlineViewImpl::ScrollByOneRow(bool down) {
    QScrollBar* bar = verticalScrollBar();
    // The bar counts rows in per-item mode and pixels in per-pixel mode, so one row is either 1 or
    // the row height. The bar itself limits the value to its range.
    bar->setValue(bar->value() + (down ? 1 : -1) * (verticalScrollMode() == ScrollPerItem ? 1 : RowHeight()));
}

void LCocoaOutlineViewImpl::ScrollToRow(int row) {
    if (LTreeNode* node = ItemAtRow(row)) scrollTo(IndexOfNode(node), QAbstractItemView::PositionAtTop);
}

int LCocoaOutlineViewImpl::RowHeight() const {
    const int height = sizeHintForRow(0);
    // With no first row to measure, the size hint is not positive and the height comes from the
    // font: a font height of 15 gives 19.
    return height > 0 ? height : fontMetrics().height() + 4;
}

LTreeNode* LCocoaOutlineViewImpl::ItemAtRow(int row) const {
    return outlineManager_ ? outlineManager_->TreeNodeOfRow(row, nullptr) : nullptr;
}

int LCocoaOutlineViewImpl::RowForItem(const LTreeNode* node) const {
    return outlineManager_ && node ? outlineManager_->IndexOfNode(node) : -1;
}

// Builds the index from the top down by recursing through the parents. The root node has no parent
// and maps to the invalid index, which Qt reads as the top level. For the third child of the
// root's first child, the parent's index is made first from row 0, then the result from row 2
// under it.
QModelIndex LCocoaOutlineViewImpl::IndexOfNode(const LTreeNode* node, int column) const {
    if (!outlineManager_ || !node || !node->parent) return QModelIndex();
    const QModelIndex parentIndex = node->parent->parent ? IndexOfNode(node->parent) : QModelIndex();
    return outlineManager_->index(node->IndexInParent(), column, parentIndex);
}

// Relies on the manager storing the node's pointer in each index it creates; an index from another
// model must not be passed.
LTreeNode* LCocoaOutlineViewImpl::NodeOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<LTreeNode*>(index.internalPointer()) : nullptr;
}

bool LCocoaOutlineViewImpl::CanDragRows() const { return selectionModel() && selectionModel()->hasSelection(); }

// The arrow depends on this flag as well as on the descriptors, so it is worked out again here.
void LCocoaOutlineViewImpl::SetSortableHeader(bool on) {
    sortableHeader_ = on;
    header()->setSectionsClickable(on);
    UpdateSortIndicator();
}

// The count before the append is the new column's logical index. The manager is told before and
// after the record is added, so that the header gains its section in step with it; the width comes
// last because it needs that section.
int LCocoaOutlineViewImpl::AddTableColumn(const LTableColumn& column) {
    const int logical = TableColumnCount();
    if (outlineManager_) outlineManager_->BeginInsertTableColumn(logical);
    columns_.push_back(column);
    if (outlineManager_) outlineManager_->EndInsertTableColumn();
    SetTableColumnWidth(logical, column.width);
    return logical;
}

// Returns the first match when identifiers repeat, and -1 when there is none.
int LCocoaOutlineViewImpl::FindTableColumn(const QString& identifier) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].identifier == identifier) return static_cast<int>(i);
    }
    return -1;
}

// Logical indexes follow the order in which columns were added, display positions the order on
// screen. After MoveColumn(0, 2) on A, B, C the screen shows B, C, A: position 2 holds logical
// column 0, and DisplayPositionOfColumn(0) is 2.
int LCocoaOutlineViewImpl::ColumnAtDisplayPosition(int position) const {
    if (position < 0 || position >= TableColumnCount()) return -1;
    return header()->logicalIndex(position);
}

int LCocoaOutlineViewImpl::DisplayPositionOfColumn(int logical) const {
    if (logical < 0 || logical >= TableColumnCount()) return -1;
    return header()->visualIndex(logical);
}

void LCocoaOutlineViewImpl::MoveColumn(int fromPosition, int toPosition) {
    if (fromPosition < 0 || toPosition < 0 || fromPosition >= TableColumnCount() || toPosition >= TableColumnCount())
        return;
    header()->moveSection(fromPosition, toPosition);
}

void LCocoaOutlineViewImpl::SetTableColumnWidth(int logical, double width) {
    if (logical < 0 || logical >= TableColumnCount()) return;
    LTableColumn& column = TableColumn(logical);
    // std::clamp needs an upper bound no lower than the lower one, so a maximum below the minimum
    // is raised to it. With limits 40 and 300 a width of 500 becomes 300; with limits 40 and 20
    // any width becomes 40.
    column.width = std::clamp(width, column.minWidth, std::max(column.minWidth, column.maxWidth));
    // resizeSection reports back to HandleSectionResize at once. Without the flag the rounded size
    // would replace the exact one, turning a stored 80.4 into 80.
    applyingWidth_ = true;
    header()->resizeSection(logical, static_cast<int>(std::lround(column.width)));
    applyingWidth_ = false;
}

double LCocoaOutlineViewImpl::TableColumnWidth(int logical) const {
    if (logical < 0 || logical >= TableColumnCount()) return 0;
    return TableColumn(logical).width;
}

void LCocoaOutlineViewImpl::SetTableColumnHidden(int logical, bool hidden) {
    if (logical < 0 || logical >= TableColumnCount()) return;
    TableColumn(logical).hidden = hidden;
    // Qt hides a section by resizing it to 0. The flag keeps that size away from the column
    // record, so the stored width survives and is applied when the column is shown again.
    applyingWidth_ = true;
    header()->setSectionHidden(logical, hidden);
    if (!hidden) header()->resizeSection(logical, static_cast<int>(std::lround(TableColumn(logical).width)));
    applyingWidth_ = false;
}

void LCocoaOutlineViewImpl::SetTableColumnEditable(int logical, bool editable) {
    if (logical < 0 || logical >= TableColumnCount()) return;
    TableColumn(logical).editable = editable;
}

void LCocoaOutlineViewImpl::SetTableColumnTitle(int logical, const QString& title) {
    if (logical < 0 || logical >= TableColumnCount()) return;
    TableColumn(logical).title = title;
    // The header takes its titles from the model, so it redraws the new one only after the model
    // announces the change.
    if (outlineManager_) emit outlineManager_->headerDataChanged(Qt::Horizontal, logical, logical);
}

// The list and the arrow are in place before the manager is told, so it finds the new order if it
// reads the descriptors back.
void LCocoaOutlineViewImpl::SetSortDescriptors(const std::vector<LSortDescriptor>& descriptors) {
    sortDescriptors_ = descriptors;
    UpdateSortIndicator();
    if (outlineManager_) outlineManager_->SortDescriptorsDidChange();
}

// Only the first descriptor is shown. The arrow is hidden when the header is not sortable, the
// list is empty or the key matches no column.
void LCocoaOutlineViewImpl::UpdateSortIndicator() {
    const int logical = sortDescriptors_.empty() ? -1 : FindTableColumn(sortDescriptors_.front().key);
    header()->setSortIndicatorShown(sortableHeader_ && logical >= 0);
    if (sortableHeader_ && logical >= 0) {
        header()->setSortIndicator(logical, sortDescriptors_.front().ascending ? Qt::AscendingOrder
                                                                                 : Qt::DescendingOrder);
    }
}

// Also accepts the header already in place, in which case only the settings and connections are
// applied. A new header takes over the hidden state of the one it replaces.
void LCocoaOutlineViewImpl::InstallHeader(QHeaderView* view) {
    if (view != header()) {
        const bool hidden = isHeaderHidden();
        setHeader(view);
        view->setHidden(hidden);
    }
    if (auto* cells = qobject_cast<LCocoaOutlineViewHeader*>(view)) cells->SetDark(IsDarkThemeEnabled());
    // The user cannot drag columns to a new place; MoveColumn still can.
    view->setSectionsMovable(false);
    view->setStretchLastSection(false);
    view->setSectionResizeMode(QHeaderView::Interactive);
    // Qt's own minimum depends on the style and could stop a column short of its minWidth.
    // Lowering it to 1 leaves the limit to HandleSectionResize.
    view->setMinimumSectionSize(1);
    view->setSectionsClickable(sortableHeader_);
    connect(view, &QHeaderView::sectionClicked, this, &LCocoaOutlineViewImpl::HandleHeaderClick);
    connect(view, &QHeaderView::sectionResized, this, &LCocoaOutlineViewImpl::HandleSectionResize);
}

void LCocoaOutlineViewImpl::HandleHeaderClick(int logical) {
    if (!sortableHeader_ || logical < 0 || logical >= TableColumnCount()) return;
    const LTableColumn& column = TableColumn(logical);
    // A column whose prototype has no comparator cannot be sorted by, so clicks on it change
    // nothing.
    if (!column.prototype.comparator) return;
    // A click on the column sorted by turns its direction round; on another
    // column it sorts by that column's prototype.
    LSortDescriptor descriptor = column.prototype;
    if (!sortDescriptors_.empty() && sortDescriptors_.front().key == column.identifier) {
        descriptor = sortDescriptors_.front().Reversed();
    }
    // The new list holds one descriptor, so any further sort keys set earlier are dropped.
    SetSortDescriptors({descriptor});
}

// Takes over a width the user has dragged. Sizes set by the view itself and those of hidden
// sections are ignored. A drag below the minimum is put back through SetTableColumnWidth, whose
// flag stops the resulting signal from coming round again.
void LCocoaOutlineViewImpl::HandleSectionResize(int logical, int, int newSize) {
    if (applyingWidth_ || logical < 0 || logical >= TableColumnCount() || header()->isSectionHidden(logical)) return;
    LTableColumn& column = TableColumn(logical);
    if (newSize < column.minWidth) {
        SetTableColumnWidth(logical, column.minWidth);
        return;
    }
    column.width = newSize;
}

void LCocoaOutlineViewImpl::SetViewEnabled(bool enabled) {
    setEnabled(enabled);
    // The cells take the new state.
    if (editable_ && outlineManager_ && outlineManager_->RowCount() > 0) outlineManager_->ReloadAndRestoreSelections();
}

void LCocoaOutlineViewImpl::keyPressEvent(QKeyEvent* event) {
    // Option with the side arrows is the window's back and forward, not a
    // move inside the outline: the key goes on to the window.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::AltModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        event->ignore();
        return;
    }
    // A key with a modifier never jumps to a row by its text.
    modifiedKey_ = (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
    QTreeView::keyPressEvent(event);
    modifiedKey_ = false;
}

void LCocoaOutlineViewImpl::keyboardSearch(const QString& search) {
    if (modifiedKey_) return;
    QTreeView::keyboardSearch(search);
}

// The base class runs first, so the view has handled the focus change by the time the command is
// sent.
void LCocoaOutlineViewImpl::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    LViewSendCommandWithKey(LNativeViewOf(this), &kFocusCommandKey, window_);
}

void LCocoaOutlineViewImpl::mousePressEvent(QMouseEvent* event) {
    // On macOS Qt reports the Control key as MetaModifier by default, so a Control-click is
    // handled as a right click.
    const bool right = event->button() == Qt::RightButton ||
                       (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier));
    if (right) {
        // When the handler takes the click, Qt does not see it and leaves the selection as it was.
        // Other presses go on to Qt after HandleMouseDown has run.
        if (HandleRightMouseDown(event)) return;
    } else {
        HandleMouseDown(event);
    }
    QTreeView::mousePressEvent(event);
}

// --- LCocoaOutlineViewDelegate --------------------------------------------

LCocoaOutlineViewDelegate::LCocoaOutlineViewDelegate(LCocoaOutlineViewImpl* view)
    : QStyledItemDelegate(view), view_(view) {}

// Picks the editor in three steps: Qt's default when there is no manager or the column is out of
// range, then one the manager supplies, then the framework's text field with the column's
// identifier and alignment.
QWidget* LCocoaOutlineViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    LCocoaOutlineViewManager* manager = view_->OutlineManager();
    if (!manager || index.column() < 0 || index.column() >= view_->TableColumnCount()) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    if (QWidget* editor = manager->CreateCellEditor(parent, index)) return editor;
    const LTableColumn& column = view_->TableColumn(index.column());
    auto* field = new LCocoaOutlineViewTextField(view_, column.identifier, column.alignment, parent);
    // The field carries its row's node, so the row can be told from the field alone when the edit
    // is reported.
    field->SetRowItem(LCocoaOutlineViewImpl::NodeOf(index));
    return field;
}

void LCocoaOutlineViewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* field = qobject_cast<LCocoaOutlineViewTextField*>(editor)) {
        // Qt calls this again when the cell's data changes while the editor is open. Skipping a
        // modified field keeps what the user has typed.
        if (!field->isModified()) field->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// For the framework's field the model is not written to here; other editors are stored in Qt's
// usual way.
void LCocoaOutlineViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                             const QModelIndex& index) const {
    auto* field = qobject_cast<LCocoaOutlineViewTextField*>(editor);
    if (!field) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // The edit ends: the manager hands the new text to its edit handler; the
    // owner decides what the cell shows.
    if (LCocoaOutlineViewManager* manager = view_->OutlineManager()) manager->HandleEndEditing(field, field->text());
}
