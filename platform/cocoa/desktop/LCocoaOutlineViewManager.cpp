/*
 * Feeds a tree of row nodes to the Qt tree view as its item model and turns selection, check and
 * click events into commands for the owning window. Model indexes carry a pointer to their node,
 * while the row functions speak in flat numbers that Walk gives out over the expanded nodes.
 * Deleting a row, or reloading with the selection kept, ends a running edit, resets the model,
 * then puts back expansion from the row flags and selection from saved nodes;
 * ignoreSelectionChange_ silences the selection command meanwhile. Sorting is driven by the view's
 * sort descriptors and reorders children in place, with buffers a helper thread may have prepared.
 */
#include "platform/cocoa/desktop/LCocoaOutlineViewManager.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCocoaListControlClickHandler.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// The key text a sort keeps room for, a row (longer texts are rare).
constexpr std::size_t kSortKeyBytesPerRow = 40;

// A symbolic picture takes the view's text colour, light or dark.
QPixmap PixmapOf(const LGuiCocoaImage& image, const QWidget* view) {
    if (!image.image) return QPixmap();
    // CellData comes here at each request for a decoration, so a changed palette shows in the
    // picture at the next paint without any cache to clear.
    return QPixmap::fromImage(LImageRepresentationIn(*image.image, 16, view->palette().color(QPalette::Text)));
}

}  // namespace

// The view is passed as the QObject parent, so Qt deletes the manager together with the view. The
// window is held through its life record, and KestWindow asks that record each time.
LCocoaOutlineViewManager::LCocoaOutlineViewManager(LCocoaOutlineViewImpl* outlineView, LWindow* window)
    : QAbstractItemModel(outlineView), windowLife_(LLifeOfWindow(window)), outlineView_(outlineView) {
    // The root is never a visible row: Walk starts with its children, and parent() answers an
    // invalid index for them. Its row model is there so that the root has the same shape as other
    // nodes.
    root_.row = std::make_unique<LCocoaOutlineViewRowModel>();
    root_.row->canHaveChildRows = true;
    root_.row->treeNode = &root_;
}

LCocoaOutlineViewManager::~LCocoaOutlineViewManager() {
    // The helper thread writes into members of this object, and destroying a std::thread that is
    // still joinable ends the program, so the join must come before the members go.
    WaitForSortBuffers();
    DestroyClickHandler();
}

// --- Images ---------------------------------------------------------------

void LCocoaOutlineViewManager::SetImages(const std::int32_t* ids) {
    // The list ends at the first 0, and a null list adds nothing. A picture that fails to load is
    // left out, so later pictures then sit at lower positions than their ids had in the list.
    // Images are appended; SetImageList is the call that replaces them.
    for (; ids && *ids != 0; ++ids) {
        LGuiCocoaImage image;
        if (image.LoadFromResourceFolders(std::to_string(*ids).c_str())) images_.push_back(image);
    }
}

void LCocoaOutlineViewManager::SetImageList(const std::vector<LGuiCocoaImage>& images) {
    images_.clear();
    for (const LGuiCocoaImage& image : images) {
        if (!image.IsEmpty()) images_.push_back(image);
    }
}

void LCocoaOutlineViewManager::SetIcons(const LGuiIcon* icons, int count) {
    for (int i = 0; icons && i < count; ++i) {
        // Empty pictures and ones already in images_ are skipped, so the positions in images_ need
        // not match those in the array passed in.
        if (icons[i].image.IsEmpty() || IndexOfImage(icons[i].image) >= 0) continue;
        images_.push_back(icons[i].image);
    }
}

std::int32_t LCocoaOutlineViewManager::SetIcon(const LGuiIcon* icon) {
    if (!icon) return -1;
    // Unlike SetIcons, this appends without looking for an equal or empty picture, because the
    // caller gets back the position of exactly this entry.
    images_.push_back(icon->image);
    return static_cast<std::int32_t>(images_.size()) - 1;
}

int LCocoaOutlineViewManager::IndexOfImage(const LGuiCocoaImage& image) const {
    if (!image.image) return -1;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        if (images_[i].image == image.image) return static_cast<int>(i);
    }
    return -1;
}

int LCocoaOutlineViewManager::AlignmentOf(const QString& columnId) const {
    for (const auto& [id, alignment] : dictAlign_) {
        if (id == columnId) return alignment;
    }
    return kLTextAlignLeft;
}

// Overwrites the entry of a known column, which keeps one entry per column in dictAlign_;
// AlignmentOf stops at the first match and falls back to left for a column that has none.
void LCocoaOutlineViewManager::SetAlignment(const QString& columnId, int alignment) {
    for (auto& entry : dictAlign_) {
        if (entry.first == columnId) {
            entry.second = alignment;
            return;
        }
    }
    dictAlign_.emplace_back(columnId, alignment);
}

// --- Rows -----------------------------------------------------------------

namespace {

int CountAll(const LTreeNode& node) {
    int count = 0;
    for (const auto& child : node.children) count += 1 + CountAll(*child);
    return count;
}

// A node is entered only when it has children and its row is marked expanded; a node without a row
// model counts as collapsed.
bool Enters(const LTreeNode& node) { return !node.children.empty() && node.row && node.row->IsExpanded(); }

// The pre-order walk over expanded nodes with one counter for the whole walk;
// stops when the visitor answers true.
bool Walk(LTreeNode& node, int& counter, const std::function<bool(LTreeNode*, int)>& visit) {
    // The counter is passed by reference through the recursion, so numbering runs on across
    // levels. With A expanded over A1 and A2, followed by B, and a counter starting at -1, the
    // numbers are A 0, A1 1, A2 2, B 3; with A collapsed, B is 1.
    for (const auto& child : node.children) {
        ++counter;
        if (visit(child.get(), counter)) return true;
        if (Enters(*child) && Walk(*child, counter, visit)) return true;
    }
    return false;
}

}  // namespace

int LCocoaOutlineViewManager::RowCount() const {
    // The hierarchical count takes in nodes below collapsed parents too, whereas row numbers cover
    // expanded ones only. The result can therefore be larger than the highest row number plus one,
    // and TreeNodeOfRow remains the test for whether a row exists.
    if (outlineView_ && outlineView_->IsHierarchical()) return CountAll(root_);
    return static_cast<int>(root_.children.size());
}

LTreeNode* LCocoaOutlineViewManager::AssignRow(std::unique_ptr<LCocoaOutlineViewRowModel> row, const char* parentText,
                                               int index) {
    if (!row) return nullptr;
    LTreeNode* parent = &root_;
    // The parent is found by its text in the column column0ID_, anywhere in the tree. When no row
    // has that text the search gives back the root, so the new row lands at the top level.
    if (parentText && *parentText) parent = TreeNodeWithText(LDisplayText(parentText), column0ID_, &root_);
    auto node = std::make_unique<LTreeNode>();
    // The back pointer is set before the row moves into the node. No model signal is sent from
    // here, so the view learns of the row at the next reload.
    row->treeNode = node.get();
    node->row = std::move(row);
    return parent->InsertChild(std::move(node), index);
}

LTreeNode* LCocoaOutlineViewManager::TreeNodeOfRow(int row, LTreeNode* parent) const {
    if (row < 0) return nullptr;
    // A given parent is itself not numbered: its first child is row 0. The parent's own expanded
    // flag is not looked at, since Walk tests only the nodes below the start.
    LTreeNode* start = parent ? parent : const_cast<LTreeNode*>(&root_);
    LTreeNode* found = nullptr;
    int counter = -1;
    Walk(*start, counter, [&](LTreeNode* node, int number) {
        if (number != row) return false;
        found = node;
        return true;
    });
    return found;
}

// Searches depth first through collapsed nodes as well, and the first match wins. Without a match
// the answer is the parent passed in, not null, so a caller can't tell a miss from the result
// alone unless it compares with that parent.
LTreeNode* LCocoaOutlineViewManager::TreeNodeWithText(const QString& text, const QString& columnId, LTreeNode* parent) {
    std::function<LTreeNode*(LTreeNode*)> search = [&](LTreeNode* node) -> LTreeNode* {
        for (const auto& child : node->children) {
            if (child->row && child->row->GetColumnText(columnId) == text) return child.get();
            if (LTreeNode* found = search(child.get())) return found;
        }
        return nullptr;
    };
    LTreeNode* found = parent ? search(parent) : nullptr;
    return found ? found : parent;
}

int LCocoaOutlineViewManager::SearchForTreeNode(LTreeNode* parent, int firstRow,
                                                const std::function<bool(LTreeNode*)>& predicate) const {
    int answer = -1;
    int counter = -1;
    Walk(parent ? *parent : const_cast<LTreeNode&>(root_), counter, [&](LTreeNode* node, int number) {
        // Rows before firstRow are still walked, because they must be counted, but the predicate
        // is not asked about them.
        if (number < firstRow || !predicate(node)) return false;
        answer = number;
        return true;
    });
    return answer;
}

int LCocoaOutlineViewManager::IndexOfNode(const LTreeNode* node) const {
    if (!node) return -1;
    // A node below a collapsed parent is not reached by the walk and gives -1, the same as a node
    // that is no longer in the tree.
    return SearchForTreeNode(nullptr, 0, [node](LTreeNode* candidate) { return candidate == node; });
}

std::vector<int> LCocoaOutlineViewManager::IndexPathOfRow(int row) const {
    const LTreeNode* node = TreeNodeOfRow(row, nullptr);
    return node ? node->IndexPath() : std::vector<int>();
}

bool LCocoaOutlineViewManager::IsRowValid(int row) const { return row >= 0 && TreeNodeOfRow(row, nullptr) != nullptr; }

void LCocoaOutlineViewManager::DeleteRow(int row) {
    if (row < 0) return;
    EndRowEditing();
    LTreeNode* node = TreeNodeOfRow(row, nullptr);
    // The row is deselected before the selection is saved, so the saved list can't name the row
    // about to go. This happens before ignoreSelectionChange_ is raised, so the change can still
    // be reported as a selection change.
    if (outlineView_ && node) outlineView_->selectionModel()->select(outlineView_->IndexOfNode(node),
                                                                      QItemSelectionModel::Deselect |
                                                                          QItemSelectionModel::Rows);
    const LTreeNodeList kept = SelectedNodes();
    if (!node || !node->row) return;
    ignoreSelectionChange_ = true;
    LTreeNode* parent = node->parent;
    // The position and the parent index must be taken while the node is still attached, and
    // beginRemoveRows must be told of them before the tree changes, as Qt requires.
    const int position = node->IndexInParent();
    const QModelIndex parentIndex = outlineView_ ? outlineView_->IndexOfNode(parent) : QModelIndex();
    beginRemoveRows(parentIndex, position, position);
    // The detached subtree stays alive in this variable until the function returns. The saved
    // selection may name children of the deleted row; the reload looks them up, gets -1 and drops
    // them.
    std::unique_ptr<LTreeNode> removed = node->Detach();
    endRemoveRows();
    ignoreSelectionChange_ = false;
    // With nothing saved, null is passed and the reload asks the view for its selection itself.
    ReloadAndRestoreGivenSelections(kept.empty() ? nullptr : &kept);
}

// The nodes are freed between the begin and end of the reset, at which point the view discards its
// indexes. Node pointers kept elsewhere are dead afterwards; the queued selection holds serials
// and so is not affected.
void LCocoaOutlineViewManager::DeleteAllRows() {
    EndRowEditing();
    beginResetModel();
    root_.children.clear();
    endResetModel();
    ++reloadCount_;
}

void LCocoaOutlineViewManager::SortRows() {
    if (!outlineView_) return;
    // The empty list makes SortDescriptorsDidChange return early, so sortDesc_ keeps the order
    // that the second call then applies.
    outlineView_->SetSortDescriptors({});
    outlineView_->SetSortDescriptors(sortDesc_);
}

// Tries the packed keys first and falls back to comparing rows pairwise when these can't be made.
// The choice is made anew for each parent, so one level may sort by keys and another by Compare.
// Children are sorted under collapsed nodes too.
void LCocoaOutlineViewManager::SortChildren(LTreeNode* node, const LSortDescriptor& descriptor) {
    if (!SortChildrenByKeys(node, descriptor)) {
        std::stable_sort(node->children.begin(), node->children.end(),
                         [&](const std::unique_ptr<LTreeNode>& a, const std::unique_ptr<LTreeNode>& b) {
                             return descriptor.Compare(a->row.get(), b->row.get()) < 0;
                         });
    }
    for (const auto& child : node->children) {
        if (!child->children.empty()) SortChildren(child.get(), descriptor);
    }
}

bool LCocoaOutlineViewManager::SortChildrenByKeys(LTreeNode* node, const LSortDescriptor& descriptor) {
    // Every key is made once, into one buffer (a key's bytes are reused from
    // row to row); the comparisons then touch only the packed keys, which
    // hold as a number the 8 bytes that follow the prefix all keys share.
    // Equal keys keep their rows' order in both directions. Memory touched
    // for the first time costs more than the sort itself, hence the small
    // keys and the buffers kept from sort to sort.
    if (!descriptor.keyMaker) return false;
    WaitForSortBuffers();
    std::vector<std::unique_ptr<LTreeNode>>& children = node->children;
    const std::size_t count = children.size();
    auto& keys = sortKeys_;
    auto& bytes = sortKeyBytes_;
    keys.clear();
    keys.reserve(count);
    bytes.clear();
    bytes.reserve(count * kSortKeyBytesPerRow);
    std::size_t shared = SIZE_MAX;  // the length of the prefix all keys share
    LListViewSortKey key;
    for (std::size_t i = 0; i < count; ++i) {
        // After a sort the rows are visited out of their order in memory:
        // ask for the next ones' nodes, rows, cells and texts early, each
        // step from what the step before brought in.
        if (i + 32 < count) __builtin_prefetch(children[i + 32].get());
        if (i + 24 < count) __builtin_prefetch(children[i + 24]->row.get());
        if (i + 16 < count && children[i + 16]->row) children[i + 16]->row->PrefetchValues();
        if (i + 8 < count && children[i + 8]->row) {
            if (const LCocoaOutlineViewItemModel* cell = children[i + 8]->row->ValueForKey(descriptor.key))
                __builtin_prefetch(cell->text.constData());
        }
        // The key object is reused, so the fields of the row before must be wiped in case keyMaker
        // sets only some of them. Clearing the bytes leaves their storage for the next row.
        key.group = 0;
        key.numbers[0] = key.numbers[1] = 0;
        key.bytes.clear();
        // Nothing has been moved yet, so giving up here leaves the children in their old order for
        // the stable sort in SortChildren.
        if (!descriptor.keyMaker(children[i]->row.get(), key)) {
            keys.clear();
            bytes.clear();
            return false;
        }
        const std::size_t length = key.bytes.size();
        if (bytes.size() + length > UINT32_MAX) {
            keys.clear();
            bytes.clear();
            return false;  // beyond the packed offsets: compared one by one instead
        }
        if (i == 0) {
            shared = length;
        } else {
            // The first key starts at offset 0 of the buffer, so bytes[same] is a byte of that
            // key. Comparing each key with the first one is enough, and shared can only shrink:
            // for "item10", "item2" and "item25" it goes 6, 4, 4.
            const std::size_t most = std::min(shared, length);
            std::size_t same = 0;
            while (same < most && bytes[same] == key.bytes[same]) ++same;
            shared = same;
        }
        // The offset is the buffer's size before this key is appended, thus the key's own start.
        // An offset is stored rather than a pointer because appending may move the buffer. The
        // prefix stays 0 here, as the shared length is known only after the last key.
        keys.push_back({{key.numbers[0], key.numbers[1]}, 0, static_cast<std::uint32_t>(bytes.size()),
                        static_cast<std::uint32_t>(length), key.group, static_cast<std::uint32_t>(i)});
        bytes.append(key.bytes.data(), length);
    }
    // Taken after the last append, when the buffer no longer moves.
    const char* base = bytes.data();
    for (PackedSortKey& packed : keys) {
        for (std::size_t k = 0; k < 8; ++k) {
            const std::size_t at = shared + k;
            const auto byte = at < packed.length ? static_cast<unsigned char>(base[packed.offset + at]) : 0u;
            // The first byte ends up highest, so comparing two numbers gives the same order as
            // comparing the bytes unsigned, as memcmp does. With "item" shared, "item10" packs as
            // 31 30 followed by six zero bytes and "item2" as 32 followed by seven, so "item10"
            // comes first. Bytes past the end of a key count as zero.
            packed.prefix = packed.prefix << 8 | byte;
        }
    }
    // Bytes before this point are either shared by all keys or already held in the prefix, so a
    // tie need only be settled from here on. Without children the sum wraps around, which does no
    // harm because nothing is compared.
    const std::size_t skipped = shared + 8;
    const bool ascending = descriptor.ascending;
    std::sort(keys.begin(), keys.end(), [ascending, base, skipped](const PackedSortKey& a, const PackedSortKey& b) {
        // The group is compared outside the ascending switch, so groups keep the same order in
        // both directions: group 0 stays ahead of group 1 in a descending sort, and only the rows
        // within a group turn round.
        if (a.group != b.group) return a.group < b.group;
        auto compare = [](std::uint64_t x, std::uint64_t y) { return x < y ? -1 : x > y ? 1 : 0; };
        int order = compare(a.numbers[0], b.numbers[0]);
        if (order == 0) order = compare(a.numbers[1], b.numbers[1]);
        if (order == 0) order = compare(a.prefix, b.prefix);
        if (order == 0) {
            // The prefixes matched: the bytes after them, then the lengths.
            const std::size_t common = std::min(a.length, b.length);
            if (common > skipped) {
                order = std::memcmp(base + a.offset + skipped, base + b.offset + skipped, common - skipped);
            }
            // Length settles keys that are equal up to the end of the shorter one, including a key
            // whose real zero bytes look like the padding in the prefix.
            if (order == 0) order = compare(a.length, b.length);
        }
        if (order != 0) return ascending ? order < 0 : order > 0;
        // std::sort does not keep the order of equal elements, so the original position decides.
        // It is not reversed for a descending sort.
        return a.index < b.index;
    });
    // The children in their new order, as plain pointers written over the
    // keys already read (position k's pointer lies within keys 0 to k, and
    // key k is read before it is written), so no second vector is faulted
    // in; then every child takes its place.
    static_assert(sizeof(PackedSortKey) >= 2 * sizeof(LTreeNode*) && std::is_trivially_copyable_v<PackedSortKey>);
    auto* order = reinterpret_cast<unsigned char*>(keys.data());
    // With 8-byte pointers, pointer k fills bytes 8k to 8k+7, while key k starts at byte 16k or
    // later. At k = 0 the write falls into key 0, whose index was just read; at k = 1 it covers
    // bytes 8 to 15, again key 0.
    for (std::size_t k = 0; k < count; ++k) {
        LTreeNode* child = children[keys[k].index].get();
        std::memcpy(order + k * sizeof child, &child, sizeof child);
    }
    // The old owner must release rather than delete, because its node is also due at another
    // position. The indexes are a permutation, so each node is owned exactly once when the loop
    // ends; leaving the loop halfway would leave nodes with two owners or none.
    for (std::size_t k = 0; k < count; ++k) {
        LTreeNode* child = nullptr;
        std::memcpy(&child, order + k * sizeof child, sizeof child);
        (void)children[k].release();
        children[k].reset(child);
    }
    // Only the size goes to zero: the storage stays for the next sort. The entries are overwritten
    // with pointers by now and must not be read as keys again.
    keys.clear();
    return true;
}

void LCocoaOutlineViewManager::SortDescriptorsDidChange() {
    // An empty list is ignored, so clearing the view's descriptors neither reorders the rows nor
    // forgets sortDesc_.
    if (!outlineView_ || !outlineView_->HasSortableHeader() || outlineView_->SortDescriptors().empty()) return;
    EndRowEditing();
    const LSortDescriptor descriptor = outlineView_->SortDescriptors().front();
    if (sortDesc_.empty()) {
        sortDesc_.push_back(descriptor);
    } else {
        sortDesc_.front() = descriptor;
    }
    // The view hears once that the order changed; its selection and current
    // row move with their rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, since views may store further persistent indexes while they handle
    // it.
    const QModelIndexList before = persistentIndexList();
    std::vector<LTreeNode*> nodes;
    nodes.reserve(static_cast<std::size_t>(before.size()));
    // Sorting changes row positions but not the nodes' addresses, so the pointers are what carries
    // each index over to its new row.
    for (const QModelIndex& index : before) nodes.push_back(static_cast<LTreeNode*>(index.internalPointer()));
    SortChildren(&root_, descriptor);
    // Only the rows the view holds on to are looked for, one pass over each
    // of their parents' children.
    std::unordered_map<const LTreeNode*, int> rows;
    std::unordered_set<const LTreeNode*> parents;
    for (LTreeNode* moved : nodes) {
        if (moved != nullptr && moved->parent != nullptr) {
            rows.emplace(moved, -1);
            parents.insert(moved->parent);
        }
    }
    for (const LTreeNode* parent : parents) {
        const auto& siblings = parent->children;
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            const auto found = rows.find(siblings[i].get());
            if (found != rows.end()) found->second = static_cast<int>(i);
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto found = rows.find(nodes[static_cast<std::size_t>(i)]);
        // The new list must match the old one position by position. An index whose node was not
        // found under its parent becomes invalid, while the others keep their column and node and
        // change only their row.
        after.push_back(found == rows.end() || found->second < 0 ? QModelIndex()
                                            : createIndex(found->second, before[i].column(), nodes[static_cast<std::size_t>(i)]));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    ++reloadCount_;
}

// --- Editing --------------------------------------------------------------

LCocoaOutlineViewTextField* LCocoaOutlineViewManager::EditingField() const {
    if (!outlineView_) return nullptr;
    QWidget* focus = QApplication::focusWidget();
    auto* field = qobject_cast<LCocoaOutlineViewTextField*>(focus);
    // The edit is recognised by keyboard focus, and a field that belongs to another view is not
    // taken for one of this view's.
    return field && outlineView_->isAncestorOf(field) ? field : nullptr;
}

// Callers run this before they touch the rows, so that an open edit is committed while its node is
// still in place. The focus goes back to the view so that keys continue to work there.
void LCocoaOutlineViewManager::EndRowEditing() {
    if (!outlineView_ || !outlineView_->IsEditable()) return;
    if (LCocoaOutlineViewTextField* field = EditingField()) {
        // Clearing the focus commits the edit.
        field->clearFocus();
        outlineView_->setFocus();
    }
}

void LCocoaOutlineViewManager::EndRowEditing(int row) {
    if (!outlineView_ || !outlineView_->IsEditable() || row < 0 || row >= RowCount()) return;
    LCocoaOutlineViewTextField* field = EditingField();
    // The field remembers its node, not a row number, so the comparison holds even if rows above
    // it were added or removed since the edit began.
    if (field && field->RowItem() == TreeNodeOfRow(row, nullptr)) {
        field->clearFocus();
        outlineView_->setFocus();
    }
}

void LCocoaOutlineViewManager::ReloadCellPreservingFocus(int row, int column) {
    LTreeNode* node = TreeNodeOfRow(row, nullptr);
    if (!node) return;
    // The field of an edit in progress stays open: only the cell's data is
    // announced again.
    ReloadItem(node, column);
}

// --- Reloads --------------------------------------------------------------

LTreeNodeList LCocoaOutlineViewManager::SelectedNodes() const {
    LTreeNodeList nodes;
    if (!outlineView_ || !outlineView_->selectionModel()) return nodes;
    std::vector<std::pair<int, LTreeNode*>> rows;
    for (const QModelIndex& index : outlineView_->selectionModel()->selectedRows()) {
        LTreeNode* node = LCocoaOutlineViewImpl::NodeOf(index);
        // Qt returns selected rows in no promised order, so they are sorted by flat number. Nodes
        // below a collapsed parent get -1 and come first.
        rows.emplace_back(IndexOfNode(node), node);
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : rows) nodes.push_back(entry.second);
    return nodes;
}

void LCocoaOutlineViewManager::SelectRows(const std::vector<int>& rows, bool extend) {
    if (!outlineView_) return;
    QItemSelection selection;
    for (int row : rows) {
        LTreeNode* node = TreeNodeOfRow(row, nullptr);
        if (!node) continue;
        const QModelIndex index = outlineView_->IndexOfNode(node);
        // One cell per row is enough, as the Rows flag widens it to the whole row. Numbers without
        // a node are skipped; with extend off the old selection is cleared even if no row remains.
        selection.select(index, index);
    }
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (!extend) flags |= QItemSelectionModel::Clear;
    outlineView_->selectionModel()->select(selection, flags);
}

// The reset makes the view forget expansion and selection. Expansion is rebuilt here from the row
// flags; selection is not, which is why ReloadAndRestoreGivenSelections wraps this call.
void LCocoaOutlineViewManager::ReloadData() {
    beginResetModel();
    endResetModel();
    ++reloadCount_;
    RestoreExpansion(&root_);
    PrepareSortBuffers(root_.children.size());
}

void LCocoaOutlineViewManager::PrepareSortBuffers(std::size_t rows) {
    // The order of the tests matters: joinable is checked before capacity, because the buffers
    // must not be read while the thread may still be growing them. A finished thread that nobody
    // joined also blocks a new one until the next sort joins it.
    if (rows < kPreparedSortRows || sortBufferThread_.joinable() || sortKeys_.capacity() >= rows) return;
    // Until the thread is joined only it touches the buffers.
    sortBufferThread_ = std::thread([this, rows] {
        // Resizing, unlike reserving, writes to the memory, so its first-touch cost is paid on
        // this thread. Clearing then leaves it empty with the room kept.
        sortKeys_.resize(rows);
        sortKeys_.clear();
        sortKeyBytes_.resize(rows * kSortKeyBytesPerRow);  // the same room a sort asks for
        sortKeyBytes_.clear();
    });
}

void LCocoaOutlineViewManager::WaitForSortBuffers() {
    if (sortBufferThread_.joinable()) sortBufferThread_.join();
}

void LCocoaOutlineViewManager::RestoreExpansion(LTreeNode* node) {
    if (!outlineView_) return;
    for (const auto& child : node->children) {
        // The walk does not go below a collapsed node, and the parent is expanded before its
        // children. Flags are only read here, so expanded nodes further down a collapsed branch
        // keep theirs.
        if (child->children.empty() || !child->row || !child->row->IsExpanded()) continue;
        outlineView_->setExpanded(outlineView_->IndexOfNode(child.get()), true);
        RestoreExpansion(child.get());
    }
}

void LCocoaOutlineViewManager::ReloadItem(LTreeNode* node, int column) {
    if (!outlineView_ || !node) return;
    const int first = column < 0 ? 0 : column;
    // A negative column stands for the whole row. With no columns last becomes -1, and the test
    // below stops an invalid range from being announced.
    const int last = column < 0 ? columnCount() - 1 : column;
    if (last < first) return;
    emit dataChanged(outlineView_->IndexOfNode(node, first), outlineView_->IndexOfNode(node, last));
}

void LCocoaOutlineViewManager::ReloadAndRestoreSelections() { ReloadAndRestoreGivenSelections(nullptr); }

void LCocoaOutlineViewManager::ReloadAndRestoreGivenSelections(const LTreeNodeList* nodes) {
    ignoreSelectionChange_ = true;
    // The selection must be saved before ReloadData, whose reset drops it. Null means the current
    // selection, whereas a list that is empty means that nothing is selected again.
    const LTreeNodeList reselect = nodes ? *nodes : SelectedNodes();
    EndRowEditing();
    ReloadData();
    if (!reselect.empty()) {
        std::vector<int> rows;
        for (LTreeNode* node : reselect) {
            // Row numbers are looked up only after the reload, so rows that moved are still found
            // and rows that went or are hidden give -1 and are left out.
            const int row = IndexOfNode(node);
            if (row >= 0) rows.push_back(row);
        }
        SelectRows(rows, true);
    }
    ignoreSelectionChange_ = false;
    if (outlineView_) outlineView_->viewport()->update();
}

LWindow* LCocoaOutlineViewManager::KestWindow() const { return LWindowOfLife(windowLife_); }

void LCocoaOutlineViewManager::QueueReloadAndRestoreSelections(const LTreeNodeList* nodes) {
    if (nodes) {
        std::vector<std::uint64_t> serials;
        serials.reserve(nodes->size());
        // Serials are kept instead of pointers because a node may be deleted before the queued
        // call runs. A later request with nodes replaces the list; one without nodes leaves the
        // earlier list in force.
        for (const LTreeNode* node : *nodes) serials.push_back(node->serial);
        selectedRowsQueued_ = std::move(serials);
    }
    if (reloadQueued_) return;
    reloadQueued_ = true;
    LWindow* owner = KestWindow();
    queuedWindowView_ = owner ? LQtWidget(owner->view) : nullptr;
    // One call is posted however many requests arrive before it runs. As the manager is the
    // receiver, Qt drops the call if the manager is destroyed first.
    QMetaObject::invokeMethod(this, &LCocoaOutlineViewManager::RunQueuedReload, Qt::QueuedConnection);
}

LTreeNodeList LCocoaOutlineViewManager::NodesWithSerials(const std::vector<std::uint64_t>& serials) const {
    LTreeNodeList nodes;
    if (serials.empty()) return nodes;
    // Each serial's place in the list, looked up once per row.
    std::unordered_map<std::uint64_t, std::size_t> places;
    places.reserve(serials.size());
    // A serial given twice keeps its first place. The whole tree is searched, collapsed parts
    // included, and the hits are sorted back into the order of the list: for 7, 3, 9 with row 3
    // deleted the answer is the nodes of 7 and 9.
    for (std::size_t i = 0; i < serials.size(); ++i) places.emplace(serials[i], i);
    std::vector<const LTreeNode*> pending{&root_};
    std::vector<std::pair<std::size_t, LTreeNode*>> found;
    while (!pending.empty()) {
        const LTreeNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->children) {
            if (const auto at = places.find(child->serial); at != places.end()) found.emplace_back(at->second, child.get());
            pending.push_back(child.get());
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : found) nodes.push_back(entry.second);
    return nodes;
}

void LCocoaOutlineViewManager::RunQueuedReload() {
    // The flag is already down when ReloadAndRestoreSelectionsNow did the work earlier, and the
    // posted call then has nothing to do.
    if (!reloadQueued_ || !asyncValid_) return;
    std::optional<std::vector<std::uint64_t>> queued = std::move(selectedRowsQueued_);
    // A moved-from optional still holds a value, so it needs the reset to read as "no selection
    // queued" next time.
    selectedRowsQueued_.reset();
    if (queued) {
        const LTreeNodeList nodes = NodesWithSerials(*queued);
        ReloadAndRestoreGivenSelections(&nodes);
    } else {
        ReloadAndRestoreGivenSelections(nullptr);
    }
    reloadQueued_ = false;
    if (!queuedWindowView_) return;
    LWindow* window = LViewFindParentWindow(LNativeViewOf(queuedWindowView_));
    LWindow* owner = KestWindow();
    // If no parent window is found from the view, the owner is taken, but only while it still has
    // the same view as when the reload was queued.
    if (!window && owner && LQtWidget(owner->view) == queuedWindowView_) window = owner;
    if (window && LWindowIsAlive(window)) window->UpdateControls();
}

void LCocoaOutlineViewManager::ReloadAndRestoreSelectionsNow(bool onlyIfQueued) {
    if (onlyIfQueued && !reloadQueued_) return;
    // Lowered before the reload, so a call still waiting in the event queue returns at once. With
    // onlyIfQueued a caller can flush pending work without causing a reload of its own.
    reloadQueued_ = false;
    std::optional<std::vector<std::uint64_t>> queued = std::move(selectedRowsQueued_);
    selectedRowsQueued_.reset();
    if (queued) {
        const LTreeNodeList nodes = NodesWithSerials(*queued);
        ReloadAndRestoreGivenSelections(&nodes);
    } else {
        ReloadAndRestoreGivenSelections(nullptr);
    }
}

// --- Events ---------------------------------------------------------------

void LCocoaOutlineViewManager::SendCommand(std::int32_t id, std::int32_t detail) {
    if (!outlineView_) return;
    LViewSendCommand(LNativeViewOf(outlineView_), id, detail, KestWindow());
}

void LCocoaOutlineViewManager::OutlineViewSelectionDidChange() {
    // Reloads and deletions change the selection several times on their way to the final state, so
    // these changes are only noted and no command goes out.
    if (ignoreSelectionChange_) {
        receivedSelectionChange_ = true;
        return;
    }
    SendCommand(selectionChangeCommand_);
}

void LCocoaOutlineViewManager::ItemDidExpand(LTreeNode* node, bool expanded) {
    if (!node || !node->row) return;
    // A repeated report stops here, so RestoreExpansion, which opens only rows already marked
    // expanded, does not end an edit through this path.
    if (node->row->expanded == expanded) return;
    node->row->expanded = expanded;
    EndRowEditing();
}

bool LCocoaOutlineViewManager::IsItemExpandable(const LTreeNode* node) const {
    return node && node->row && node->row->canHaveChildRows;
}

void LCocoaOutlineViewManager::CheckBoxClicked(LTreeNode* node, bool on) {
    if (node && node->row) node->row->checkboxState = on;
    SendCommand(checkStateChangeCommand_);
}

// While this answers false, CellData gives no check state, flags leaves the cell uncheckable and
// setData refuses the value.
bool LCocoaOutlineViewManager::CellHasCheckBox(const LTreeNode*, int) const { return false; }

bool LCocoaOutlineViewManager::CellIsEditable(const LTreeNode*, int column) const {
    return outlineView_ && outlineView_->IsEditable() && outlineView_->isEnabled() && column >= 0 &&
           column < outlineView_->TableColumnCount() && outlineView_->TableColumn(column).editable;
}

QVariant LCocoaOutlineViewManager::CellData(const QModelIndex& index, int role) const {
    const LTreeNode* node = LCocoaOutlineViewImpl::NodeOf(index);
    const int column = index.column();
    if (!outlineView_ || !node || !node->row || column < 0 || column >= outlineView_->TableColumnCount()) return {};
    const QString& columnId = outlineView_->TableColumn(column).identifier;
    const LCocoaOutlineViewRowModel& row = *node->row;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole: {
            const LCocoaOutlineViewItemModel* item = row.GetColumnItem(columnId);
            return item ? item->text : QString();
        }
        case Qt::DecorationRole: {
            const LCocoaOutlineViewItemModel* item = row.GetColumnItem(columnId);
            if (!item || !item->canShowImage || images_.empty()) return {};
            // The alternative picture is used only for a selected row that has one; otherwise the
            // normal picture stays. Selection is asked of the view for the whole row, not the
            // single cell.
            const bool selected =
                outlineView_->selectionModel() && outlineView_->selectionModel()->isRowSelected(index.row(), index.parent());
            const LGuiCocoaImage& shown = selected && !item->selectedImage.IsEmpty() ? item->selectedImage : item->image;
            if (shown.IsEmpty()) return {};
            return QIcon(PixmapOf(shown, outlineView_));
        }
        case Qt::TextAlignmentRole: {
            const int alignment = AlignmentOf(columnId);
            return QVariant::fromValue(alignment == kLTextAlignRight    ? Qt::AlignRight | Qt::AlignVCenter
                                       : alignment == kLTextAlignCenter ? Qt::AlignHCenter | Qt::AlignVCenter
                                                                        : Qt::AlignLeft | Qt::AlignVCenter);
        }
        case Qt::ForegroundRole:
            // A row's own colour wins over the dark appearance; the empty answer leaves the choice
            // to the view's palette.
            if (row.textColor) return *row.textColor;
            if (outlineView_->IsDarkAppearance()) return QColor(Qt::white);
            return {};
        case Qt::BackgroundRole:
            if (row.backgroundColor) return *row.backgroundColor;
            return {};
        case Qt::CheckStateRole:
            // An empty value, unlike Unchecked, makes Qt draw no box at all.
            if (!CellHasCheckBox(node, column)) return {};
            return row.checkboxState ? Qt::Checked : Qt::Unchecked;
        default: return {};
    }
}

QPoint LCocoaOutlineViewManager::ScreenPointsToWindowPixels(const QPointF& screenPoint) const {
    if (!outlineView_) return {};
    LWindow* window = LViewFindParentWindow(LNativeViewOf(outlineView_));
    if (!window || !window->view) return {};
    QWidget* view = LQtWidget(window->view);
    const QPointF local = view->mapFromGlobal(screenPoint);
    const double scale = std::max(1.0, view->devicePixelRatioF());
    // Scales logical points to device pixels and rounds by adding a half before cutting off: at a
    // scale of 2, x = 10.3 becomes 20.6, then 21.1, giving 21.
    return QPoint(static_cast<int>(local.x() * scale + 0.5), static_cast<int>(local.y() * scale + 0.5));
}

// --- Click handler --------------------------------------------------------

std::int32_t LCocoaOutlineViewManager::ClickCommand() const {
    return clickHandler_ ? clickHandler_->ClickCommand() : -1;
}
std::int32_t LCocoaOutlineViewManager::DoubleClickCommand() const {
    return clickHandler_ ? clickHandler_->DoubleClickCommand() : -1;
}
std::int32_t LCocoaOutlineViewManager::RightClickCommand() const {
    return clickHandler_ ? clickHandler_->RightClickCommand() : -1;
}

void LCocoaOutlineViewManager::SetClickCommand(std::int32_t id) {
    CreateClickHandler();
    if (clickHandler_) clickHandler_->SetClickCommand(id);
}
void LCocoaOutlineViewManager::SetDoubleClickCommand(std::int32_t id) {
    CreateClickHandler();
    if (clickHandler_) clickHandler_->SetDoubleClickCommand(id);
}
void LCocoaOutlineViewManager::SetRightClickCommand(std::int32_t id) {
    CreateClickHandler();
    if (clickHandler_) clickHandler_->SetRightClickCommand(id);
}

void LCocoaOutlineViewManager::CreateClickHandler() {
    // The handler is made at the first setter call. Without a window or view none is made, the
    // setters then change nothing and the getters keep answering -1.
    if (clickHandler_ || !KestWindow() || !outlineView_) return;
    clickHandler_ = std::make_unique<LCocoaListControlClickHandler>(static_cast<std::int32_t>(outlineView_->Tag()),
                                                                    KestWindow());
}

void LCocoaOutlineViewManager::DestroyClickHandler() {
    if (clickHandler_) clickHandler_->Invalidate();
    clickHandler_.reset();
}

// --- QAbstractItemModel ---------------------------------------------------

QModelIndex LCocoaOutlineViewManager::index(int row, int column, const QModelIndex& parent) const {
    const LTreeNode* node = parent.isValid() ? LCocoaOutlineViewImpl::NodeOf(parent) : &root_;
    if (!node || row < 0 || column < 0 || row >= static_cast<int>(node->children.size()) || column >= columnCount())
        return QModelIndex();
    // The node's address travels in the index, so nodes must keep their address for as long as an
    // index to them lives; sorting moves the owning pointers only.
    return createIndex(row, column, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex LCocoaOutlineViewManager::parent(const QModelIndex& child) const {
    const LTreeNode* node = LCocoaOutlineViewImpl::NodeOf(child);
    if (!node || !node->parent || node->parent == &root_) return QModelIndex();
    // Column 0 is used whichever column the child has, because rowCount and hasChildren give
    // children only to the first column.
    return createIndex(node->parent->IndexInParent(), 0, node->parent);
}

int LCocoaOutlineViewManager::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    const LTreeNode* node = parent.isValid() ? LCocoaOutlineViewImpl::NodeOf(parent) : &root_;
    return node ? static_cast<int>(node->children.size()) : 0;
}

int LCocoaOutlineViewManager::columnCount(const QModelIndex&) const {
    return outlineView_ ? outlineView_->TableColumnCount() : 0;
}

bool LCocoaOutlineViewManager::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return !root_.children.empty();
    if (parent.column() > 0) return false;
    const LTreeNode* node = LCocoaOutlineViewImpl::NodeOf(parent);
    // Both conditions are needed: a row allowed to have children but without any shows no
    // expander, and children of a row not marked for them stay hidden.
    return IsItemExpandable(node) && !node->children.empty();
}

QVariant LCocoaOutlineViewManager::data(const QModelIndex& index, int role) const {
    return CellData(index, role);
}

bool LCocoaOutlineViewManager::setData(const QModelIndex& index, const QVariant& value, int role) {
    LTreeNode* node = LCocoaOutlineViewImpl::NodeOf(index);
    // Only the check state is accepted; a text value sent with the edit role gets false and
    // changes nothing.
    if (role != Qt::CheckStateRole || !CellHasCheckBox(node, index.column())) return false;
    CheckBoxClicked(node, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags LCocoaOutlineViewManager::flags(const QModelIndex& index) const {
    const LTreeNode* node = LCocoaOutlineViewImpl::NodeOf(index);
    if (!node) return Qt::NoItemFlags;
    // The flag tells Qt that it need not ask for children, so it must come off for expandable
    // rows, even those that are empty at the moment.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (IsItemExpandable(node)) flags &= ~Qt::ItemNeverHasChildren;
    if (CellIsEditable(node, index.column())) flags |= Qt::ItemIsEditable;
    if (CellHasCheckBox(node, index.column())) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant LCocoaOutlineViewManager::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !outlineView_ || section < 0 || section >= outlineView_->TableColumnCount())
        return {};
    const LTableColumn& column = outlineView_->TableColumn(section);
    if (role == Qt::DisplayRole) return column.title;
    // Header alignment comes from the column itself, while cells take theirs from dictAlign_, so
    // setting one does not change the other.
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(column.alignment == kLTextAlignRight    ? Qt::AlignRight | Qt::AlignVCenter
                                   : column.alignment == kLTextAlignCenter ? Qt::AlignHCenter | Qt::AlignVCenter
                                                                           : Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

// The view's column list has to grow between this call and EndInsertTableColumn, because
// columnCount reads that list and Qt expects the old count before and the new one after.
void LCocoaOutlineViewManager::BeginInsertTableColumn(int logical) { beginInsertColumns(QModelIndex(), logical, logical); }

void LCocoaOutlineViewManager::EndInsertTableColumn() { endInsertColumns(); }
