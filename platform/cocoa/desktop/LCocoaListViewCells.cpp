// The list view's check-box column, drop-down cells, label editing, rows
// dragged out with a drag handler, and the selected-row iteration.

#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPointer>
#include <algorithm>

#include "platform/cocoa/controls/LCocoaPullDownListImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LModalRun.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LDragSource.h"
#include "ui/framework/LListViewHandlers.h"
#include "ui/framework/LWindow.h"

namespace {

// Filled by DraggingSessionWillBegin and emptied as the last part of DraggingSessionEnded. It is a
// single record for the whole process, so it describes one drag at a time; readers get it through
// LListViewGetCurrentDrag.
LListViewCurrentDrag theCurrentDrag;

// The pull-down of a drop-down cell: it knows its row and tells the manager
// when its menu opens and closes and when an item is chosen.
class LCocoaListViewPullDown : public LCocoaPullDownListImpl {
public:
    LCocoaListViewPullDown(LCocoaListViewManager* manager, LTreeNode* node, QWidget* parent)
        : LCocoaPullDownListImpl(QRect(0, 0, parent ? parent->width() : 100, 1), nullptr, parent),
          manager_(manager),
          node_(node) {
        // The activated signal comes from a choice by the user, not from a selection made in code,
        // so the selections made in CreateCellEditor and MenuWillOpen do not reach the handler as
        // choices.
        connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
            if (manager_) manager_->HandlePDLItemSelection(this);
        });
    }
    LTreeNode* Node() const { return node_; }

    void showPopup() override {
        // The manager goes first because it replaces the items; the base class then opens a menu
        // that already holds the new ones.
        if (manager_) manager_->MenuWillOpen(this);
        LCocoaPullDownListImpl::showPopup();
    }
    void hidePopup() override {
        LCocoaPullDownListImpl::hidePopup();
        if (manager_) manager_->MenuDidClose(this);
    }

private:
    // Becomes null when the manager is destroyed, so a popup or a choice that arrives later does
    // nothing.
    QPointer<LCocoaListViewManager> manager_;
    // Borrowed from the tree, not owned. The row number is looked up from it at each use, so it
    // stays right when rows above are added or removed.
    LTreeNode* node_;
};

}  // namespace

const LListViewCurrentDrag& LListViewGetCurrentDrag() { return theCurrentDrag; }

// --- Check boxes ----------------------------------------------------------

void LCocoaListViewManager::SetHasCheckboxColumn(bool has) {
    // Clearing the flag leaves a column that was already added in place, but the check-box methods
    // below then treat the list as having none. Each call with true adds a column, so make it once
    // per list.
    hasCheckboxColumn_ = has;
    if (!has || !listView_) return;
    LTableColumn column;
    column.identifier = QString::fromLatin1(kLListViewCheckboxColumnID);
    column.width = column.minWidth = column.maxWidth = 20;
    column.userResizable = false;
    const int logical = listView_->AddTableColumn(column);
    // Moving the column changes where it is shown, not its logical index, so the header call below
    // still uses the index that AddTableColumn returned.
    listView_->MoveColumn(listView_->DisplayPositionOfColumn(logical), 0);
    listView_->header()->setSectionResizeMode(logical, QHeaderView::Fixed);
}

// The column is a logical index. A cell has a check box when its row asks for one and the column
// carries the check-box identifier, wherever that column is displayed.
bool LCocoaListViewManager::CellHasCheckBox(const LTreeNode* node, int column) const {
    if (!hasCheckboxColumn_ || !listView_ || !node || !node->row || column < 0 ||
        column >= listView_->TableColumnCount()) {
        return false;
    }
    return node->row->showCheckBox && listView_->TableColumn(column).identifier == QLatin1String(kLListViewCheckboxColumnID);
}

// Changes the state from code: unlike CheckBoxClicked, this method sends no check-state command
// itself.
void LCocoaListViewManager::ChangeCheckState(int row, bool check) {
    if (!hasCheckboxColumn_) return;
    LCocoaListViewRowModel* model = RowAtIndex(row);
    if (!model) return;
    // The shown state lives in the row, so a reload keeps it.
    model->checkboxState = check;
    ReloadItem(model->treeNode);
}

bool LCocoaListViewManager::IsRowChecked(int row) const {
    if (!hasCheckboxColumn_) return false;
    const LCocoaListViewRowModel* model = RowAtIndex(row);
    // A row whose check box is hidden counts as unchecked, even though ShowCheck leaves the stored
    // state alone. Showing the box again brings the old state back.
    return model && model->showCheckBox && model->checkboxState;
}

void LCocoaListViewManager::ShowCheck(int row, bool show) {
    if (!hasCheckboxColumn_) return;
    LCocoaListViewRowModel* model = RowAtIndex(row);
    if (!model) return;
    model->showCheckBox = show;
    ReloadItem(model->treeNode);
}

void LCocoaListViewManager::CheckBoxClicked(LTreeNode* node, bool on) {
    // The new state is stored before the command goes out, so a receiver that calls IsRowChecked
    // sees the result of the click.
    if (node && node->row) node->row->checkboxState = on;
    HandleCheckboxClick();
}

void LCocoaListViewManager::HandleCheckboxClick() { SendCommand(CheckStateChangeCommand(), 0); }

// --- Cells ----------------------------------------------------------------

QVariant LCocoaListViewManager::CellData(const QModelIndex& index, int role) const {
    // The check-box column answers the check-state role alone. Text, icon and other roles get an
    // empty value, so nothing is drawn beside the box.
    if (listView_ && index.column() >= 0 && index.column() < listView_->TableColumnCount() &&
        listView_->TableColumn(index.column()).identifier == QLatin1String(kLListViewCheckboxColumnID) &&
        role != Qt::CheckStateRole) {
        return {};
    }
    return LCocoaOutlineViewManager::CellData(index, role);
}

bool LCocoaListViewManager::CellIsEditable(const LTreeNode* node, int column) const {
    // A drop-down cell follows the enabled state of the whole list; the base class and its per-row
    // rules are not asked.
    if (listView_ && column >= 0 && column < listView_->TableColumnCount() && listView_->TableColumn(column).dropDown) {
        return listView_->isEnabled();
    }
    return LCocoaOutlineViewManager::CellIsEditable(node, column);
}

QWidget* LCocoaListViewManager::CreateCellEditor(QWidget* parent, const QModelIndex& index) {
    // Pull-downs are made for drop-down columns alone; a null result means this method has no
    // editor for the cell.
    if (!listView_ || index.column() < 0 || index.column() >= listView_->TableColumnCount() ||
        !listView_->TableColumn(index.column()).dropDown) {
        return nullptr;
    }
    LTreeNode* node = LCocoaOutlineViewImpl::NodeOf(index);
    auto* pullDown = new LCocoaListViewPullDown(this, node, parent);
    pullDown->setObjectName(listView_->TableColumn(index.column()).identifier);
    pullDown->setFrame(false);
    const LCocoaOutlineViewItemModel* item =
        node && node->row ? node->row->GetColumnItem(listView_->TableColumn(index.column()).identifier) : nullptr;
    // The cell's present text becomes the one item, so the closed pull-down shows the current
    // value. The real choices are fetched later, in MenuWillOpen, when the user opens the menu.
    if (item && !item->text.isEmpty()) {
        const QByteArray title = item->text.toUtf8();
        pullDown->AddItem(title.constData());
        pullDown->SelectAtIndex(0);
    }
    pullDown->setEnabled(listView_->isEnabled());
    return pullDown;
}

// --- Drop-down cells ------------------------------------------------------

void LCocoaListViewManager::SetDropDownColumns(const LListViewDropDownColumn* records) {
    if (!records || !listView_) return;
    bool marked = false;
    // The array has no length: the first position that is negative or past the last column ends
    // it. With five columns, positions 1, 3, -1 mark two columns and stop. Positions count columns
    // as displayed, so each is turned into a logical index before it is marked.
    for (const LListViewDropDownColumn* record = records;
         record->position >= 0 && record->position < listView_->TableColumnCount(); ++record) {
        listView_->TableColumn(listView_->ColumnAtDisplayPosition(record->position)).dropDown = true;
        marked = true;
    }
    if (!marked) return;
    // A drop-down cell is a pull-down in every row, not only while its row
    // is edited: one click opens its menu. The view drops the pull-downs
    // whenever the rows are reloaded, so each reload puts them back.
    if (!showsDropDownCells_) {
        showsDropDownCells_ = true;
        connect(this, &QAbstractItemModel::modelReset, this, [this] { ShowDropDownCells(0, RowCount() - 1); });
        connect(this, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) {
                    // Rows inserted under another row are skipped, because first and last then
                    // count that parent's children and not the list's rows.
                    if (!parent.isValid()) ShowDropDownCells(first, last);
                });
    }
    ShowDropDownCells(0, RowCount() - 1);
}

// Both ends of the range are included. An empty list passes 0 and -1, so the inner loop does not
// run.
void LCocoaListViewManager::ShowDropDownCells(int firstRow, int lastRow) {
    if (!listView_) return;
    for (int column = 0; column < listView_->TableColumnCount(); ++column) {
        if (!listView_->TableColumn(column).dropDown) continue;
        for (int row = std::max(firstRow, 0); row <= lastRow; ++row) {
            if (LTreeNode* node = TreeNodeOfRow(row, nullptr)) {
                listView_->openPersistentEditor(listView_->IndexOfNode(node, column));
            }
        }
    }
}

void LCocoaListViewManager::MenuWillOpen(LCocoaPullDownListImpl* pullDown) {
    // Two cases: if another pull-down is still recorded as open, the focus goes back to it; if
    // none is, any row being edited is finished before the menu appears.
    if (openedPDL_ && !openedPDL_->hasFocus()) openedPDL_->setFocus();
    if (!openedPDL_ && listView_) EndRowEditing();
    // Without a handler nobody could refill the menu, so its items are left as they are.
    if (!dropDownHandler_ || !pullDown) return;
    // Set before Fill runs, because Fill is told the list's tag, column and row but not which
    // pull-down is open.
    openedPDL_ = pullDown;
    auto* cell = static_cast<LCocoaListViewPullDown*>(pullDown);
    const int row = IndexOfNode(cell->Node());
    const int column = DataColumnForView(pullDown);
    const int selected = pullDown->GetSelectedItem();
    // The title is saved before the items are deleted, since the selection goes with them. It is
    // restored by title because the index can change: a value that was the single item 0 may be
    // item 2 once the full list is filled in.
    const std::string title = selected >= 0 ? pullDown->GetItemTitleAtIndex(selected) : std::string();
    pullDown->DeleteAllItems();
    // Fill takes the column before the row, while ItemChosen takes the row before the column. Both
    // are plain integers, so the compiler will not catch a swap.
    dropDownHandler_->Fill(listView_ ? static_cast<std::int32_t>(listView_->Tag()) : 0, column, row);
    if (!title.empty()) pullDown->SelectWithTitle(title.c_str());
}

void LCocoaListViewManager::MenuDidClose(LCocoaPullDownListImpl*) {
    if (dropDownHandler_) openedPDL_ = nullptr;
}

void LCocoaListViewManager::HandlePDLItemSelection(LCocoaPullDownListImpl* pullDown) {
    if (!pullDown || !dropDownHandler_) return;
    pullDown->UpdateTitle();
    auto* cell = static_cast<LCocoaListViewPullDown*>(pullDown);
    // The choice may be -1 when nothing is selected; the handler then gets -1 with an empty title.
    const int chosen = pullDown->GetSelectedItem();
    const std::string title = chosen >= 0 ? pullDown->GetItemTitleAtIndex(chosen) : std::string();
    dropDownHandler_->ItemChosen(listView_ ? static_cast<std::int32_t>(listView_->Tag()) : 0,
                                 IndexOfNode(cell->Node()), DataColumnForView(pullDown), chosen, title.c_str());
}

// --- Label editing --------------------------------------------------------

void LCocoaListViewManager::HandleBeginEditing(LCocoaOutlineViewTextField* field) {
    if (field && labelEditHandler_ && listView_) labelEditHandler_->OnLabelEditBegin(static_cast<std::int32_t>(listView_->Tag()));
}

void LCocoaListViewManager::HandleEndEditing(LCocoaOutlineViewTextField* field, const QString& text) {
    if (field && labelEditHandler_ && listView_) {
        labelEditHandler_->OnLabelEditEnd(static_cast<std::int32_t>(listView_->Tag()), text.toUtf8().constData());
    }
    // Runs with or without a label handler, so the window is redrawn after each edit.
    if (LWindow* top = LWindowGetTopLevel(KestWindow())) LWindowInvalidate(top);
}

// --- Dragging rows out ----------------------------------------------------

Qt::ItemFlags LCocoaListViewManager::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = LCocoaOutlineViewManager::flags(index);
    // An item with no flags at all stays that way; adding the drag flag would make a cell
    // draggable that the base class had shut off.
    if (dragHandler_ && flags != Qt::NoItemFlags) flags |= Qt::ItemIsDragEnabled;
    return flags;
}

void LCocoaListViewManager::DraggingSessionWillBegin(const LTreeNodeList& nodes, const void* session) {
    // Recorded even without a handler. The moved and ended calls compare against it and ignore a
    // session that did not begin here.
    draggingSession_ = session;
    if (!dragHandler_) return;
    if (listView_ && session) theCurrentDrag = {dragHandler_, session, listView_};
    dragHandler_->OnDragBegin(listView_ ? static_cast<std::int32_t>(listView_->Tag()) : 0);
    std::vector<int> rows;
    for (LTreeNode* node : nodes) {
        // Rows are looked up after OnDragBegin has returned, so changes the handler makes to the
        // list are taken into account. A node that no longer has a row is left out of the
        // selection.
        const int row = IndexOfNode(node);
        if (row >= 0) rows.push_back(row);
    }
    SelectRows(rows, false);
}

void LCocoaListViewManager::DraggingSessionMoved(const void* session, const QPointF& screenPoint) {
    if (!dragHandler_ || !session || session != draggingSession_) return;
    const QPoint pixels = ScreenPointsToWindowPixels(screenPoint);
    dragHandler_->OnDragMove(listView_ ? static_cast<std::int32_t>(listView_->Tag()) : 0, pixels.x(), pixels.y());
}

void LCocoaListViewManager::DraggingSessionEnded(const void* session, const QPointF& screenPoint) {
    if (!dragHandler_ || !session || session != draggingSession_ || !listView_) {
        draggingSession_ = nullptr;
        return;
    }
    const std::int32_t id = static_cast<std::int32_t>(listView_->Tag());
    const QPoint inRows = listView_->viewport()->mapFromGlobal(screenPoint.toPoint());
    const QModelIndex at = listView_->indexAt(inRows);
    int row = at.isValid() ? IndexOfNode(LCocoaOutlineViewImpl::NodeOf(at)) : -1;
    // Off the rows: above them is row 0, below them a drop after the last.
    if (row < 0) row = inRows.y() < 0 ? 0 : RowCount();
    // With five rows, a drop on the third reports 2, one above the rows 0 and one below them 5.
    // The handler hears the target row before OnDragEnd, so it can act on the drop before it
    // cleans up.
    dragHandler_->OnDropAtRow(id, row);
    const QPoint pixels = ScreenPointsToWindowPixels(screenPoint);
    dragHandler_->OnDragEnd(id, pixels.x(), pixels.y());
    // The drag source forgets the session unless it holds another one.
    if (LDragSource* source = theCurrentDrag.handler ? theCurrentDrag.handler->dragSource : nullptr) {
        if (!source->session || source->session == theCurrentDrag.session) source->session = nullptr;
    }
    // Cleared after both handler calls, which may still ask for the current drag, and after the
    // drag source above has been compared with its session.
    theCurrentDrag = {};
    draggingSession_ = nullptr;
}

void LCocoaListViewImpl::startDrag(Qt::DropActions actions) {
    LCocoaListViewManager* manager = Manager();
    // Without a manager, a drag handler or permission to drag rows, the base class runs the drag
    // and none of the session calls below are made.
    if (!manager || !manager->LvDragHandler() || !CanDragRows()) {
        LCocoaOutlineViewImpl::startDrag(actions);
        return;
    }
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // A dragged row carries only its type: the receiver finds the rows
    // through the drag under way.
    data->setData(QString::fromLatin1(kLListViewRowModelType), QByteArray(kLListViewRowModelType));
    drag->setMimeData(data);
    // The address of the QDrag serves as the session token, so the same pointer must go to the
    // begin and end calls.
    manager->DraggingSessionWillBegin(manager->SelectedNodes(), drag);
    {
        // The mark lasts exactly as long as exec, which blocks until the drop or a cancel. The
        // braces end it before DraggingSessionEnded calls the handler.
        LDragRunMark running;
        drag->exec(actions);
    }
    manager->DraggingSessionEnded(drag, QCursor::pos());
    drag->deleteLater();
}

void LCocoaListViewImpl::dragMoveEvent(QDragMoveEvent* event) {
    if (LCocoaListViewManager* manager = Manager()) {
        // Null unless a drag began from this list, so drags coming from elsewhere reach just the
        // base class.
        if (const void* session = manager->DraggingSession()) {
            manager->DraggingSessionMoved(session, mapToGlobal(event->position()));
        }
    }
    LCocoaOutlineViewImpl::dragMoveEvent(event);
}

// --- Selected rows --------------------------------------------------------

std::unique_ptr<LTreeNodeList> LCocoaListViewManager::CreateSelectedRowsArray() const {
    LTreeNodeList nodes = SelectedNodes();
    // No selection gives null, not an empty list; DeleteRowUsingIterator reads null as a request
    // to index all top-level rows instead.
    if (nodes.empty()) return nullptr;
    return std::make_unique<LTreeNodeList>(std::move(nodes));
}

void LCocoaListViewManager::DeleteRowUsingIterator(const RowIterator& iterator, const LTreeNodeList* selectedRows) {
    if (!iterator.listView || iterator.position < 0 || !listView_) return;
    EndRowEditing();
    // The position counts within the snapshot of selected rows when one is given, otherwise among
    // the root's children. A position past the end does nothing.
    const std::size_t position = static_cast<std::size_t>(iterator.position);
    LTreeNode* node = nullptr;
    if (selectedRows) {
        if (position >= selectedRows->size()) return;
        node = (*selectedRows)[position];
    } else {
        if (position >= RootNode()->children.size()) return;
        node = RootNode()->children[position].get();
    }
    // Rows nested under another row are refused, because the removal below is announced for the
    // top level of the model.
    if (!node || !node->row || node->parent != RootNode()) return;
    if (selectedRows) SetIgnoreSelectionChange(true);
    const int index = node->IndexInParent();
    // The other selected rows all lie after the deleted one.
    std::vector<int> remaining;
    for (LTreeNode* selected : SelectedNodes()) {
        const int row = IndexOfNode(selected);
        // Rows below the deleted one move up by one: with 2, 5 and 7 selected, deleting row 2
        // leaves 4 and 6 to select. This is worked out before the removal, while the old numbers
        // still hold.
        if (row > index) remaining.push_back(row - 1);
    }
    // Qt requires the change to the tree to happen between the begin and end calls, or the views
    // keep stale indexes. The detached node lives until this method returns, after the reload;
    // from then on its pointer, including the one in the caller's snapshot, must not be followed.
    beginRemoveRows(QModelIndex(), index, index);
    std::unique_ptr<LTreeNode> removed = node->Detach();
    endRemoveRows();
    SelectRows(remaining, false);
    SetIgnoreSelectionChange(false);
    ReloadAndRestoreSelections();
}

void LCocoaListViewManager::EndSelectedRowsIteration(const LTreeNodeList* startingRows) {
    // Call this after the last deletion. It sends one selection command if a change was noted
    // meanwhile, and then only when rows are still selected and they differ from those at the
    // start. The note is cleared in any case, so the next iteration begins fresh.
    if (!ReceivedSelectionChange()) return;
    SetReceivedSelectionChange(false);
    if (!startingRows || startingRows->empty()) return;
    const LTreeNodeList now = SelectedNodes();
    if (!now.empty() && now != *startingRows) SendCommand(SelectionChangeCommand(), 0);
}
