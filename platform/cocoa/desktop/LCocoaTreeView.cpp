/*
 * Implements a tree widget and the manager that serves as its model. The widget owns the manager;
 * the manager works on the node tree, and every insertion or removal of a node here is announced
 * to the view around the change itself. Adding an item also opens its ancestors and scrolls to it,
 * but while redrawing is suspended, items at the end of the tree wait in a list that is flushed
 * before a deletion, collapse or selection. Dragging is confined to rows of the same tree, and a
 * drop is passed to the drag handler after the drag has ended.
 */
#include "platform/cocoa/desktop/LCocoaTreeView.h"

#include <unistd.h>

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "foundation/text/LUtf.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LModalRun.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LListViewHandlers.h"
#include "graphics/qt/LDisplayText.h"

// --- LCocoaTreeViewImpl ---------------------------------------------------

LCocoaTreeViewImpl::LCocoaTreeViewImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : LCocoaOutlineViewImpl(rect, window, parent) {
    // The single column needs no header. Root decoration gives top-level items an expand arrow
    // too, not just the nested ones.
    setHeaderHidden(true);
    setRootIsDecorated(true);
}

// Members are destroyed after this body but before the base class, so the base has to let go of
// the manager here, while the object still exists.
LCocoaTreeViewImpl::~LCocoaTreeViewImpl() {
    if (manager_) manager_->SetAsyncValid(false);
    SetOutlineManager(nullptr);
}

// The two flags are independent bits; a cleared bit turns its feature off. The tree is
// hierarchical whatever the flags say, and the stretched last section lets the column fill the
// width of the view.
void LCocoaTreeViewImpl::SetDefaultSettingsAndFlags(std::uint32_t flags) {
    SetEditable((flags & kLTreeViewEditableLabels) != 0);
    SetHierarchical(true);
    SetHasCheckboxes((flags & kLTreeViewCheckBoxes) != 0);
    header()->setStretchLastSection(true);
}

// Takes ownership. The outline is pointed at the new manager before the assignment destroys the
// old one, so it doesn't hold a dangling pointer in between. The raw pointer has to be read before
// the move empties the argument.
void LCocoaTreeViewImpl::SetManager(std::unique_ptr<LCocoaTreeViewManager> manager) {
    if (manager_) manager_->SetAsyncValid(false);
    SetOutlineManager(manager.get());
    manager_ = std::move(manager);
}

void LCocoaTreeViewImpl::TextFieldReceivedFocus(LCocoaOutlineViewTextField* field) {
    if (manager_) manager_->TextFieldReceivedFocus(field);
}

bool LCocoaTreeViewImpl::HandleRightMouseDown(QMouseEvent*) {
    return LViewSendCommandWithKey(LNativeViewOf(this), &kLRightClickCommandKey, KestWindow());
}

void LCocoaTreeViewImpl::HandleMouseDown(QMouseEvent*) { LViewLoseEditControlFocus(this); }

// --- Dragging a row onto another row --------------------------------------

void LCocoaTreeViewImpl::SetRowDragging(bool on) {
    // All four settings change together, so switching off leaves neither a drag source nor a drop
    // target behind.
    setDragEnabled(on);
    setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

namespace {

// The process and the tree a dragged row comes from.
QByteArray DragOrigin(const LCocoaTreeViewImpl* tree) {
    // The process id in decimal, a colon, and the tree's address in hexadecimal: process 4321 with
    // a tree at 0x7f10 gives "4321:7f10". An address is unique just within one process, and drag
    // data can cross to another, so both parts are needed.
    return QByteArray::number(static_cast<qint64>(getpid())) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(tree), 16);
}

}  // namespace

// The data names the tree, not the row being dragged. The caller owns the returned object until it
// passes it to a QDrag.
QMimeData* LCocoaTreeViewImpl::MimeDataOfDraggedRow() const {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kLTreeViewRowModelType), DragOrigin(this));
    return data;
}

// Accepts data when it is present, has the row format and carries this tree's origin byte for
// byte. A row from a second tree in the same process has the same process id but another address,
// so it is refused.
bool LCocoaTreeViewImpl::IsOwnDraggedRow(const QMimeData* data) const {
    const QString type = QString::fromLatin1(kLTreeViewRowModelType);
    return data != nullptr && data->hasFormat(type) && data->data(type) == DragOrigin(this);
}

// Replaces Qt's own drag of the selected rows. The supported actions passed in are ignored: a row
// can be moved, not copied.
void LCocoaTreeViewImpl::startDrag(Qt::DropActions) {
    if (!manager_ || !manager_->TvDragHandler() || !CanDragRows()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(MimeDataOfDraggedRow());
    {
        // exec() returns when the drag is over, so the inner scope makes the mark last exactly as
        // long as the drag runs.
        LDragRunMark running;
        drag->exec(Qt::MoveAction);
    }
    drag->deleteLater();
}

// Only rows of this tree are taken; anything else (files from another
// program) is left to the window beneath.
void LCocoaTreeViewImpl::dragEnterEvent(QDragEnterEvent* event) {
    if (!manager_ || !manager_->TvDragHandler() || !IsOwnDraggedRow(event->mimeData())) {
        event->ignore();
        return;
    }
    // Setting the action explicitly, instead of accepting the proposed one, reports a move even
    // when the keys held down propose a copy.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void LCocoaTreeViewImpl::dragMoveEvent(QDragMoveEvent* event) {
    if (!manager_ || !manager_->TvDragHandler() || !IsOwnDraggedRow(event->mimeData())) {
        event->ignore();
        return;
    }
    // The empty area below the last row has no valid index, so it is refused as a place to drop.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    // Passing the row's rectangle tells Qt that the answer holds for that whole area, so it need
    // not ask again until the pointer leaves the row.
    event->accept(visualRect(at));
}

void LCocoaTreeViewImpl::dropEvent(QDropEvent* event) {
    if (!manager_ || !manager_->TvDragHandler() || !IsOwnDraggedRow(event->mimeData())) {
        event->ignore();
        return;
    }
    LTreeNode* target = NodeOf(indexAt(event->position().toPoint()));
    if (target == nullptr) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The move runs once the drag is over (it shows progress and may ask),
    // on the row dropped on if it is still there.
    const std::uint64_t serial = target->serial;
    // A serial is carried instead of the node pointer, because the node may be deleted before the
    // timer fires. The manager and the handler are likewise looked up afresh, as either may have
    // been replaced or cleared by then. With the tree as the timer's context, nothing runs once
    // the tree is gone.
    QTimer::singleShot(0, this, [tree = QPointer<LCocoaTreeViewImpl>(this), serial] {
        if (!tree || !tree->manager_) return;
        LTreeViewDragHandler* handler = tree->manager_->TvDragHandler();
        const LTreeNodeList nodes = tree->manager_->NodesWithSerials({serial});
        if (handler != nullptr && !nodes.empty()) handler->MoveTreeItem(static_cast<std::int32_t>(tree->Tag()), nodes[0]);
    });
}

// --- LCocoaTreeViewRowModel -----------------------------------------------

LCocoaTreeViewRowModel::LCocoaTreeViewRowModel() {
    // The row is its own delegate, so it holds its own address and must not be copied or moved to
    // another place; CreateItem makes it on the heap for that reason to hold.
    delegate = this;
    canHaveChildRows = true;
}

// --- LCocoaTreeViewManager ------------------------------------------------

LCocoaTreeViewManager::LCocoaTreeViewManager(LCocoaTreeViewImpl* treeView, LWindow* window)
    : LCocoaOutlineViewManager(treeView, window), treeView_(treeView) {
    column0ID_ = QString::fromLatin1(kLTreeViewColumnID);
    columnIDs_.push_back(column0ID_);
    // Sorting can go through the comparison or through a precomputed key, and the two must give
    // the same order. Both treat a missing cell as empty text. The key function captures the
    // column id by value, so copies of the descriptor don't depend on the manager's field.
    LSortDescriptor descriptor{column0ID_, true,
                               [](const LCocoaOutlineViewItemModel* a, const LCocoaOutlineViewItemModel* b) {
                                   static const QString empty;
                                   return LCompareTextsNumeric(a ? a->text : empty, b ? b->text : empty);
                               },
                               [id = column0ID_](const LCocoaOutlineViewRowModel* row, LListViewSortKey& key) {
                                   const LCocoaOutlineViewItemModel* cell = row ? row->ValueForKey(id) : nullptr;
                                   LNumericSortKey(cell ? cell->text : QString(), key.bytes);
                                   return true;
                               }};
    sortDesc_.push_back(descriptor);
    // Without a view the manager still works as a plain model; the other methods check for the
    // view before using it.
    if (!treeView) return;
    treeView->SetOutlineManager(this);
    LTableColumn column;
    column.identifier = column0ID_;
    column.minWidth = 200;
    column.width = 200;
    column.autoresizes = true;
    column.editable = true;
    column.prototype = descriptor;
    treeView->AddTableColumn(column);
}

LCocoaTreeViewManager::~LCocoaTreeViewManager() = default;

// Gives null for a null item, for a node without a row and for a row of another class, so callers
// need a single check.
LCocoaTreeViewRowModel* LCocoaTreeViewManager::RowOf(LTreeNode* item) const {
    return item ? dynamic_cast<LCocoaTreeViewRowModel*>(item->row.get()) : nullptr;
}

// Builds a row that belongs to the caller and is not in the tree yet. An index outside the image
// list leaves the row without an image: with three images, 0 to 2 are taken, while -1 and 3 are
// not.
std::unique_ptr<LCocoaTreeViewRowModel> LCocoaTreeViewManager::CreateItem(const char* text, int image,
                                                                          std::uint64_t data) const {
    auto row = std::make_unique<LCocoaTreeViewRowModel>();
    row->item.canShowImage = true;
    row->item.SetText(LDisplayText(text));
    row->item.data = data;
    if (image >= 0 && image < static_cast<int>(images_.size())) row->item.image = images_[static_cast<std::size_t>(image)];
    return row;
}

// A null parent means the hidden root. An index outside 0 to the child count appends: with three
// children, -1 and 7 both become 3. The tree owns the new node, and the returned pointer stays
// usable until the node is deleted.
LTreeNode* LCocoaTreeViewManager::InsertItem(std::unique_ptr<LCocoaTreeViewRowModel> row, LTreeNode* parent,
                                             int index) {
    LTreeNode* under = parent ? parent : RootNode();
    const int position = index < 0 || index > static_cast<int>(under->children.size())
                             ? static_cast<int>(under->children.size())
                             : index;
    auto node = std::make_unique<LTreeNode>();
    // The back pointer must be set before the row is moved into the node. It stays right
    // afterwards, because moving the unique_ptr into the tree does not move the node itself.
    row->treeNode = node.get();
    node->row = std::move(row);
    // The view hears of the new row at once: it never sees a node it was
    // not told about.
    beginInsertRows(treeView_ ? treeView_->IndexOfNode(under == RootNode() ? nullptr : under) : QModelIndex(),
                    position, position);
    LTreeNode* added = under->InsertChild(std::move(node), position);
    endInsertRows();
    return added;
}

LTreeNode* LCocoaTreeViewManager::AddItem(const char* text, LTreeNode* parent, LTreeNode* after, int image,
                                          std::uint64_t data) {
    LTreeNode* under = parent ? parent : RootNode();
    int index = -1;
    // An item to insert after counts only if it is a child of the same parent; otherwise the index
    // stays -1 and the new item is appended. After the child at position 1, the new one gets
    // position 2.
    if (after && after->parent == under) index = after->IndexInParent() + 1;
    LTreeNode* added = InsertItem(CreateItem(text, image, data), parent, index);
    if (treeView_ && treeView_->TableColumnCount() > 0) {
        std::size_t depth = 0;
        // Counts the steps up to the hidden root, so a top-level item has depth 1 and wants 200,
        // and an item at depth 3 wants 200 + 16 * 2 = 232. The minimum width grows with the
        // deepest item added here and is not reduced when items go.
        for (const LTreeNode* node = added; node->parent != nullptr; node = node->parent) ++depth;
        const double wanted = 200.0 + 16.0 * (static_cast<double>(depth) - 1.0);
        LTableColumn& column = treeView_->TableColumn(0);
        if (wanted > column.minWidth) {
            column.minWidth = wanted;
            treeView_->SetTableColumnWidth(0, column.width);
        }
    }
    ShowAddedItem(added);
    return added;
}

LTreeNode* LCocoaTreeViewManager::AddItemFirst(const char* text, LTreeNode* parent, int image, std::uint64_t data) {
    LTreeNode* added = InsertItem(CreateItem(text, image, data), parent, 0);
    ShowAddedItem(added);
    return added;
}

LTreeNode* LCocoaTreeViewManager::AddItemLast(const char* text, LTreeNode* parent, int image, std::uint64_t data) {
    // Without an item to insert after, AddItem keeps the index -1, which InsertItem turns into the
    // end of the list.
    return AddItem(text, parent, nullptr, image, data);
}

void LCocoaTreeViewManager::DeleteItem(LTreeNode* item) {
    // The hidden root has no parent and so cannot be deleted.
    if (!item || !item->parent) return;
    // The waiting list holds plain pointers, and the item or one of its descendants may be among
    // them, so it has to be emptied while they still exist.
    ShowPendingItems();
    EndRowEditing();
    LTreeNode* parent = item->parent;
    const int position = item->IndexInParent();
    selectedNodes_.erase(std::remove(selectedNodes_.begin(), selectedNodes_.end(), item), selectedNodes_.end());
    beginRemoveRows(treeView_ ? treeView_->IndexOfNode(parent == RootNode() ? nullptr : parent) : QModelIndex(),
                    position, position);
    // The detached node lives in this variable until the method returns, so it still exists while
    // endRemoveRows() notifies the view.
    std::unique_ptr<LTreeNode> removed = item->Detach();
    endRemoveRows();
}

void LCocoaTreeViewManager::SetText(const char* text, LTreeNode* item) {
    LCocoaTreeViewRowModel* row = RowOf(item);
    if (!row) return;
    row->item.SetText(LDisplayText(text));
    ReloadItem(item, 0);
}

// The buffer must have room for kLShortStringSize bytes. Longer text is cut to leave one byte for
// the terminating zero. An item without a row yields an empty string, and a null buffer is
// returned untouched.
char* LCocoaTreeViewManager::GetText(char* textBuffer, LTreeNode* item) const {
    if (!textBuffer) return textBuffer;
    textBuffer[0] = '\0';
    const LCocoaTreeViewRowModel* row = RowOf(item);
    if (!row) return textBuffer;
    const QByteArray bytes = row->item.text.toUtf8();
    const std::size_t length =
        Utf8CutLength(bytes.constData(), static_cast<std::size_t>(bytes.size()), kLShortStringSize - 1);
    std::memcpy(textBuffer, bytes.constData(), length);
    textBuffer[length] = '\0';
    return textBuffer;
}

void LCocoaTreeViewManager::SetData(std::uint64_t data, LTreeNode* item) {
    if (LCocoaTreeViewRowModel* row = RowOf(item)) row->item.data = data;
}

std::uint64_t LCocoaTreeViewManager::DataForItem(LTreeNode* item) const {
    const LCocoaTreeViewRowModel* row = RowOf(item);
    return row ? row->item.data : 0;
}

// An index outside the image list leaves the present image in place, so -1 does not remove it.
void LCocoaTreeViewManager::SetImage(int image, LTreeNode* item) {
    LCocoaTreeViewRowModel* row = RowOf(item);
    if (!row || image < 0 || image >= static_cast<int>(images_.size())) return;
    row->item.image = images_[static_cast<std::size_t>(image)];
    ReloadItem(item, 0);
}

void LCocoaTreeViewManager::SetSelectedImage(int image, LTreeNode* item) {
    LCocoaTreeViewRowModel* row = RowOf(item);
    if (!row || image < 0 || image >= static_cast<int>(images_.size())) return;
    row->item.selectedImage = images_[static_cast<std::size_t>(image)];
    ReloadItem(item, 0);
}

// An item without a row, or with an image that is not in the list, also gives 0, so the result
// alone does not tell these from an item showing the first image.
int LCocoaTreeViewManager::ImageForItem(LTreeNode* item) const {
    const LCocoaTreeViewRowModel* row = RowOf(item);
    if (!row) return 0;
    return std::max(0, IndexOfImage(row->item.image));
}

LTreeNode* LCocoaTreeViewManager::GetSelectedItem() const {
    const int row = treeView_ ? treeView_->FirstSelectedRow() : -1;
    return row < 0 ? nullptr : TreeNodeOfRow(row, nullptr);
}

void LCocoaTreeViewManager::SelectItem(LTreeNode* item) {
    if (!treeView_) return;
    // Waiting items are shown first; done later, their scrolling would carry the view away from
    // the item selected here.
    ShowPendingItems();
    if (!item) {
        treeView_->clearSelection();
        return;
    }
    if (!item->row) return;
    // An item under a collapsed ancestor has no row number, so the ancestors have to be opened
    // before the row is looked up.
    ExpandAncestors(item);
    const int row = IndexOfNode(item);
    if (row < 0) return;
    SelectRows({row}, false);
    treeView_->scrollTo(treeView_->IndexOfNode(item));
}

int LCocoaTreeViewManager::GetItemIndex(LTreeNode* item) const { return item ? IndexOfNode(item) : -1; }

LTreeNode* LCocoaTreeViewManager::GetItem(int row) const { return row == -1 ? nullptr : TreeNodeOfRow(row, nullptr); }

// Gives the item's rectangle in device pixels with the y axis pointing up from the view's top
// edge, so y is the negated bottom edge. At scale 2, an item at (0, 20) sized 100 by 16 becomes x
// 0, y -(40 + 32) = -72, width 200, height 32. Fractions are dropped towards zero.
QRect LCocoaTreeViewManager::GetItemRect(LTreeNode* item) const {
    if (!item || !treeView_) return QRect();
    const QRect visual = treeView_->visualRect(treeView_->IndexOfNode(item));
    const QRect inView(treeView_->viewport()->mapTo(treeView_, visual.topLeft()), visual.size());
    const double scale = treeView_->devicePixelRatioF();
    const int x = static_cast<int>(inView.x() * scale);
    const int y = static_cast<int>(inView.y() * scale);
    const int width = static_cast<int>(inView.width() * scale);
    const int height = static_cast<int>(inView.height() * scale);
    return QRect(x, -(y + height), width, height);
}

// Returns the first top-level item, not the hidden root node that holds it; null when the tree is
// empty.
LTreeNode* LCocoaTreeViewManager::GetRoot() {
    return RootNode()->children.empty() ? nullptr : RootNode()->children.front().get();
}

// A null item stands for the hidden root, which makes the result the same as GetRoot().
LTreeNode* LCocoaTreeViewManager::FirstChildOfItem(LTreeNode* item) {
    LTreeNode* node = item ? item : RootNode();
    return node->children.empty() ? nullptr : node->children.front().get();
}

LTreeNode* LCocoaTreeViewManager::NextSiblingOfItem(LTreeNode* item) const {
    if (!item || !item->parent) return nullptr;
    const std::size_t index = static_cast<std::size_t>(item->IndexInParent());
    return index + 1 < item->parent->children.size() ? item->parent->children[index + 1].get() : nullptr;
}

LTreeNode* LCocoaTreeViewManager::PreviousSiblingOfItem(LTreeNode* item) const {
    if (!item || !item->parent) return nullptr;
    const int index = item->IndexInParent();
    return index > 0 ? item->parent->children[static_cast<std::size_t>(index - 1)].get() : nullptr;
}

void LCocoaTreeViewManager::ExpandTreeRoot() { ExpandItem(GetRoot()); }

// Walks from the parent outwards and then expands in reverse: for an item in B, itself in A, it
// collects B, A and opens A, then B. The item itself is not expanded.
void LCocoaTreeViewManager::ExpandAncestors(LTreeNode* item) {
    if (!item) return;
    std::vector<LTreeNode*> ancestors;
    for (LTreeNode* node = item->parent; node && node != RootNode(); node = node->parent) ancestors.push_back(node);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) ExpandItem(*it);
}

void LCocoaTreeViewManager::ExpandItem(LTreeNode* item) {
    if (!item || !treeView_) return;
    treeView_->expand(treeView_->IndexOfNode(item));
    // A node without children stays collapsed in the view; its row model
    // still remembers the wish.
    if (item->row) item->row->expanded = true;
}

void LCocoaTreeViewManager::CollapseItem(LTreeNode* item) {
    if (!item || !treeView_) return;
    // An item still waiting below this one would reopen it when shown later, undoing the collapse.
    ShowPendingItems();
    treeView_->collapse(treeView_->IndexOfNode(item));
    if (item->row) item->row->expanded = false;
}

void LCocoaTreeViewManager::EnsureVisible(LTreeNode* item) {
    if (!item || !treeView_) return;
    ExpandAncestors(item);
    if (IndexOfNode(item) >= 0) treeView_->scrollTo(treeView_->IndexOfNode(item));
}

void LCocoaTreeViewManager::ShowAddedItem(LTreeNode* item) {
    if (!treeView_ || !treeView_->IsRedrawSuspended()) {
        EnsureVisible(item);
        return;
    }
    // An item that comes last in the tree's order is the last row once its
    // ancestors are open; scrolling to each such item in turn ends where one
    // scroll to the last ends. Any other item is shown as it comes, after
    // the ones waiting, so the tree ends scrolled exactly as item by item.
    bool last = true;
    // The item is last when it and each of its ancestors is the last child of its parent. With
    // top-level A and B, a new last child of B qualifies; a new last child of A does not, since B
    // follows it.
    for (const LTreeNode* node = item; last && node->parent != nullptr; node = node->parent)
        last = node->parent->children.back().get() == node;
    if (last) {
        pendingShown_.push_back(item);
        return;
    }
    ShowPendingItems();
    EnsureVisible(item);
}

void LCocoaTreeViewManager::ShowPendingItems() {
    if (pendingShown_.empty()) return;
    const std::vector<LTreeNode*> items = std::move(pendingShown_);
    // The list is emptied before anything is expanded, so a call that comes back here finds
    // nothing to do. The explicit clear is needed because a moved-from vector has no guaranteed
    // content.
    pendingShown_.clear();
    // Each ancestor is expanded once, outermost first, in the order the
    // items came; only the last item is scrolled to.
    std::unordered_set<const LTreeNode*> expanded;
    std::vector<LTreeNode*> ancestors;
    for (LTreeNode* item : items) {
        ancestors.clear();
        // The climb stops at the first ancestor already handled, since those above it were handled
        // with it. For two items in B, itself in A, the first opens A and B and the second stops
        // at B at once.
        for (LTreeNode* node = item->parent; node && node != RootNode() && !expanded.contains(node); node = node->parent)
            ancestors.push_back(node);
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
            ExpandItem(*it);
            expanded.insert(*it);
        }
    }
    EnsureVisible(items.back());
}

// Sets the state from code: unlike CheckBoxClicked, it sends no command. Rows without a check box
// are left alone, and that test also covers a missing node or row.
void LCocoaTreeViewManager::ChangeCheckState(int row, bool check) {
    if (!treeView_ || treeView_->FindTableColumn(column0ID_) < 0) return;
    LTreeNode* node = TreeNodeOfRow(row, nullptr);
    if (!CellHasCheckBox(node, 0)) return;
    // The shown state lives in the row, so a reload keeps it.
    node->row->checkboxState = check;
    ReloadItem(node, 0);
}

bool LCocoaTreeViewManager::IsRowChecked(int row) const {
    if (row < 0) return false;
    const LTreeNode* node = TreeNodeOfRow(row, nullptr);
    return CellHasCheckBox(node, 0) && node->row->checkboxState;
}

// The handler is not owned, so it must stay alive until it is replaced or cleared with null. Null
// also turns row dragging off in the view.
void LCocoaTreeViewManager::SetTvDragHandler(LTreeViewDragHandler* handler) {
    dragHandler_ = handler;
    if (treeView_) treeView_->SetRowDragging(handler != nullptr);
}

Qt::ItemFlags LCocoaTreeViewManager::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = LCocoaOutlineViewManager::flags(index);
    // Items the base class gives no flags stay without any, so they become neither draggable nor
    // drop targets.
    if (dragHandler_ && flags != Qt::NoItemFlags) flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return flags;
}

void LCocoaTreeViewManager::HandleCheckboxClick() { SendCommand(CheckStateChangeCommand()); }

// Goes by the children present, not by the row's canHaveChildRows, so an empty item shows no
// expand arrow.
bool LCocoaTreeViewManager::IsItemExpandable(const LTreeNode* node) const { return node && !node->children.empty(); }

bool LCocoaTreeViewManager::CellHasCheckBox(const LTreeNode* node, int column) const {
    return treeView_ && treeView_->HasCheckboxes() && column == 0 && node && node->row && node->row->showCheckBox;
}

void LCocoaTreeViewManager::CheckBoxClicked(LTreeNode* node, bool on) {
    // The state is stored before the command goes out, so a receiver that calls IsRowChecked gets
    // the new value.
    if (node && node->row) node->row->checkboxState = on;
    HandleCheckboxClick();
}

void LCocoaTreeViewManager::OutlineViewSelectionDidChange() {
    LCocoaOutlineViewManager::OutlineViewSelectionDidChange();
    // The rows that left the selection and those now selected show their
    // normal or selected image.
    const LTreeNodeList now = SelectedNodes();
    // selectedNodes_ still holds the previous selection here. Going from A, B to B, C, this loop
    // reloads A and the next one B and C. Nodes without a row number, such as those under a
    // collapsed parent, have nothing on show to reload.
    for (LTreeNode* node : selectedNodes_) {
        if (std::find(now.begin(), now.end(), node) == now.end() && IndexOfNode(node) >= 0) ReloadItem(node, 0);
    }
    for (LTreeNode* node : now) ReloadItem(node, 0);
    selectedNodes_ = now;
}

// Reports the edited text without storing it in the row; that is up to the handler. An item that
// no longer has a visible row is not reported. The UTF-8 text lives only for the duration of the
// call, so a handler that needs it longer must copy it.
void LCocoaTreeViewManager::HandleEndEditing(LCocoaOutlineViewTextField* field, const QString& text) {
    if (!labelEditHandler_ || !field || !treeView_) return;
    LTreeNode* item = field->RowItem();
    if (!item || IndexOfNode(item) < 0) return;
    labelEditHandler_->OnLabelEdited(static_cast<std::int32_t>(treeView_->Tag()), item, text.toUtf8().constData());
}
