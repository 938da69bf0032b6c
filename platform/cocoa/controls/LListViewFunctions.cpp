/*
 * Lets callers drive list and tree views through plain functions that name a control by window and
 * id. A call typically looks the control up anew and passes the work to the view or to the manager
 * attached to it; if that is missing, it does nothing or gives a neutral answer such as 0, -1,
 * false or null. So a view is created first, then given its manager, then filled. Changes of a
 * list's selection first apply pending row changes. Sorters, the row iterator and list drag
 * handlers keep a pointer to the list or manager between calls and depend on it staying in place.
 */
#include "platform/cocoa/controls/LListViewFunctions.h"

#include <QDrag>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScrollBar>
#include <string>
#include <cmath>
#include <cstdarg>
#include <memory>
#include <vector>

#include "foundation/codecs/LFileUrl.h"
#include "foundation/text/LNaturalCompare.h"
#include "ui/framework/LPasteboard.h"
#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LCocoaTreeView.h"

namespace {

LCocoaListViewImpl* List(LWindow* window, std::int32_t id) { return LFindControl<LCocoaListViewImpl>(window, id); }

// Null covers both a missing list and a list that has no manager, so callers need a single test.
LCocoaListViewManager* ListManager(LWindow* window, std::int32_t id) {
    LCocoaListViewImpl* list = List(window, id);
    return list ? list->Manager() : nullptr;
}

LCocoaTreeViewImpl* Tree(LWindow* window, std::int32_t id) { return LFindControl<LCocoaTreeViewImpl>(window, id); }

LCocoaTreeViewManager* TreeManager(LWindow* window, std::int32_t id) {
    LCocoaTreeViewImpl* tree = Tree(window, id);
    return tree ? tree->Manager() : nullptr;
}

char* Emptied(char* buffer) {
    if (buffer) *buffer = 0;
    return buffer;
}

// Selection changes see pending row changes first, even while the list's
// redraw is suspended.
void ChangeSelection(LCocoaListViewImpl* list, const std::function<void(LCocoaListViewManager*)>& change) {
    LCocoaListViewManager* manager = list->Manager();
    if (!manager) return;
    list->RunBlockEvenIfSuspended([&] {
        // The reload comes first so that the selection it restores cannot replace the one made by
        // the change, and so that row numbers are judged against the updated rows.
        manager->ReloadAndRestoreSelectionsNow();
        change(manager);
    });
}

}  // namespace

// --- List views ------------------------------------------------------------------

LNativeView* LListViewCreate(LWindow* window, std::int32_t id) {
    LListFlags flags;
    flags.sortableHeader = true;
    return LListViewCreateWithFlags(window, id, flags);
}

// Attaches no manager itself; LListViewAttachManager does that in a second step and finds the list
// by the id set here.
LNativeView* LListViewCreateWithFlags(LWindow* window, std::int32_t id, const LListFlags& flags) {
    QWidget* view = LWindowViewWidget(window);
    if (!view) return nullptr;
    auto* list = new LCocoaListViewImpl(kLControlLayoutRect, window, view);
    list->SetID(id);
    list->SetDefaultSettingsAndFlags(flags);
    list->show();
    if (LWindowWantsDarkControls(window)) LViewEnableDarkTheme(LNativeViewOf(list), true);
    return LNativeViewOf(list);
}

// A second call replaces the manager. Sorters and drag handlers attached earlier took their
// pointer from the former one and have to be attached again. Settings may be null, as
// LListViewAttachManagerNoSettings passes them.
void LListViewAttachManager(LWindow* window, std::int32_t id, const LListViewColumn* columns, const char* settings) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list) return;
    list->SetManager(std::make_unique<LCocoaListViewManager>(list, columns, settings, window));
}

void LListViewAttachManagerNoSettings(LWindow* window, std::int32_t id, const LListViewColumn* columns) {
    LListViewAttachManager(window, id, columns, nullptr);
}

void LListViewDestroyManager(LWindow* window, std::int32_t id) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list || !list->Manager()) return;
    // The click handler is destroyed while its manager still exists and is still reachable through
    // the list; dropping the manager comes last.
    list->Manager()->DestroyClickHandler();
    list->SetManager(nullptr);
}

void LListViewAdjustColumns(LWindow* window, std::int32_t id, const LListViewColumn* columns) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->AdjustColumns(columns);
}

void LListViewResizeColumns(LWindow* window, std::int32_t id, int count, int columnToStretch, int minWidth) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->ResizeColumns(count, columnToStretch, minWidth);
}

void LListViewRearrangeColumns(LWindow* window, std::int32_t id, int count, const std::int32_t* order) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->RearrangeColumns(count, order);
}

void LListViewScrollToColumn(LWindow* window, std::int32_t id, int column) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->ScrollColumnToLeft(column);
}

// Fills left, top, right and bottom in backing pixels, with zeros when there is no manager.
void LListViewGetHeaderItemRect(LWindow* window, std::int32_t id, std::int32_t rect[4]) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    LCocoaListViewManager* manager = ListManager(window, id);
    if (!manager) return;
    const QRect header = manager->GetHeaderItemRect();
    const double scale = LWindowBackingScale(window);
    // Right and bottom are built from x plus width and y plus height, because QRect::right() and
    // bottom() lie one less. With x 10, width 100 and scale 2, left and right come to 20 and 220.
    const double edges[4] = {double(header.left()), double(header.top()), double(header.x() + header.width()),
                             double(header.y() + header.height())};
    // Adding 0.5 before the cast rounds to the nearest pixel: an edge at 15 with scale 1.5 gives
    // 22.5 and becomes 23.
    for (int i = 0; i < 4; ++i) rect[i] = static_cast<std::int32_t>(edges[i] * scale + 0.5);
}

void LListViewSetBackgroundImage(LWindow* window, std::int32_t id, int resource) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list) return;
    // Numbers below 1 remove the picture, whereas a number whose image fails to load leaves the
    // present one in place.
    if (resource < 1) {
        list->SetBackgroundImage(nullptr);
        return;
    }
    LGuiCocoaImage image;
    if (!image.LoadFromResourceFolders(std::to_string(resource).c_str()) || !image.image) return;
    const QImage picture = LImageBestRepresentation(*image.image, 0);
    list->SetBackgroundImage(&picture);
}

namespace {

void SetBase(QAbstractItemView* view, const LRGBColor& color) {
    QPalette palette = view->palette();
    // The shift brings a channel into QColor's range of 0 to 255: 65535 becomes 255 and 32768
    // becomes 128. Working on a copy of the view's palette keeps its other colors.
    palette.setColor(QPalette::Base, QColor(color.red >> 8, color.green >> 8, color.blue >> 8));
    view->setPalette(palette);
}

bool ShowsHorizontalScroller(QAbstractScrollArea* view) {
    // The policy alone is not enough, as a scroll bar shown on demand may be hidden at the moment;
    // isVisible() is also false while a parent of the view is hidden.
    return view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && view->horizontalScrollBar()->isVisible();
}

}  // namespace

void LListViewSetBackgroundColor(LWindow* window, std::int32_t id, const LRGBColor& color) {
    LCocoaListViewImpl* list = List(window, id);
    // In a dark window the call is ignored, so that the theme's background stays;
    // LTreeViewSetBackgroundColor makes no such exception. The list is tested first, so the window
    // is used only once a list was found in it.
    if (list && !window->UsesDarkTheme()) SetBase(list, color);
}

bool LListViewHasHorizontalScroller(LWindow* window, std::int32_t id) {
    LCocoaListViewImpl* list = List(window, id);
    return list && ShowsHorizontalScroller(list);
}

void LListViewSetDefaultText(LWindow* window, std::int32_t id, const char* text) {
    if (LCocoaListViewImpl* list = List(window, id)) list->SetDefaultText(text);
}

void LListViewDeleteAllRows(LWindow* window, std::int32_t id) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->DeleteAllRows();
}

// The texts must end with a null const char*, which stops the reading loop; the named text is the
// first column. Returns the new row's number or -1.
int LListViewAddRow(LWindow* window, std::int32_t id, const char* text, ...) {
    LCocoaListViewManager* manager = ListManager(window, id);
    if (!manager || !text) return -1;
    // Up to ten texts make the row; any further ones fill columns 10 and on.
    constexpr int kRowTexts = 10;
    std::vector<const char*> texts{text};
    std::va_list rest;
    va_start(rest, text);
    for (const char* next = va_arg(rest, const char*); next; next = va_arg(rest, const char*)) texts.push_back(next);
    va_end(rest);
    // With twelve texts, AddRow gets ten and the loop below sets columns 10 and 11 on the row just
    // made; with three, taken is 3 and the loop does not run.
    const int taken = std::min<int>(static_cast<int>(texts.size()), kRowTexts);
    const int row = manager->AddRow(texts.data(), taken, "", false, false);
    if (row < 0) return -1;
    for (int column = kRowTexts; column < static_cast<int>(texts.size()); ++column)
        manager->SetItemText(texts[static_cast<std::size_t>(column)], row, column);
    return row;
}

// Takes the texts by count instead of a closing null, so count must not exceed the array; the
// first text is required, and the row gets its image and data at once.
int LListViewAddRowWithData(LWindow* window, std::int32_t id, const char* const* texts, int count, int image,
                            std::uint64_t data) {
    LCocoaListViewManager* manager = ListManager(window, id);
    if (!manager || !texts || count <= 0 || !texts[0]) return -1;
    return manager->AddRowWithData(texts, count, "", false, false, image, false, data);
}

void LListViewDeleteRow(LWindow* window, std::int32_t id, int row) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->DeleteRow(row);
}

void LControlSetListIcons(LWindow* window, std::int32_t id, const LGuiCocoaImage* const* icons, int count) {
    LCocoaListViewManager* manager = ListManager(window, id);
    if (!manager || !icons || count <= 0) return;
    std::vector<LGuiIcon> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // A null icon leaves a default entry and keeps its place, so image numbers still match the
        // caller's array: with icons 0 and 2 given and 1 null, image 2 stays image 2.
        if (icons[i]) entries[static_cast<std::size_t>(i)].image = *icons[i];
    }
    manager->SetIcons(entries.data(), count);
}

void LListViewSetItemImage(LWindow* window, std::int32_t id, int row, int image) {
    LListViewSetCellImage(window, id, row, 0, image);
}

void LListViewSetCellImage(LWindow* window, std::int32_t id, int row, int column, int image) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->SetItemImage(image, row, column, false);
}

int LListViewGetItemImage(LWindow* window, std::int32_t id, int row) {
    LCocoaListViewManager* manager = ListManager(window, id);
    return manager ? manager->GetItemImage(row, 0, false) : -1;
}

char* LListViewGetItemText(LWindow* window, std::int32_t id, int row, char* textBuffer) {
    LCocoaListViewManager* manager = ListManager(window, id);
    if (!manager || !textBuffer) return Emptied(textBuffer);
    return manager->GetItemText(textBuffer, row, 0);
}

char* LListViewGetCellText(LWindow* window, std::int32_t id, int row, int column, char* textBuffer) {
    LCocoaListViewManager* manager = ListManager(window, id);
    // Without a manager this returns null and empties the buffer, whereas LListViewGetItemText
    // hands the emptied buffer back.
    if (!manager || !textBuffer) {
        Emptied(textBuffer);
        return nullptr;
    }
    return manager->GetItemText(textBuffer, row, column);
}

// Reads the data held at column 0. A 0 may mean a missing manager as well as a row whose data is
// 0.
std::uint64_t LListViewGetRowData(LWindow* window, std::int32_t id, int row) {
    LCocoaListViewManager* manager = ListManager(window, id);
    return manager ? manager->GetItemData(row, 0) : 0;
}

// The text is emptied before the lookup, so an earlier value does not survive a call that finds no
// manager.
void LListViewGetCellLongText(LWindow* window, std::int32_t id, int row, int column, LString* text) {
    if (!text) return;
    *text = "";
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->GetItemLongText(text, row, column);
}

int LListViewGetCount(LWindow* window, std::int32_t id) {
    LCocoaListViewManager* manager = ListManager(window, id);
    return manager ? manager->RowCount() : 0;
}

void LListViewSelectAll(LWindow* window, std::int32_t id) {
    if (LCocoaListViewImpl* list = List(window, id)) ChangeSelection(list, [&](LCocoaListViewManager*) { list->selectAll(); });
}

void LListViewSelectRow(LWindow* window, std::int32_t id, int row) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list) return;
    ChangeSelection(list, [&](LCocoaListViewManager* manager) {
        if (row == -1) {
            list->clearSelection();
            return;
        }
        manager->SelectRows({row}, false);
        // The count is read after the reload in ChangeSelection, so the test uses the updated
        // rows; a number past the end is not scrolled to.
        if (row < manager->RowCount()) list->ScrollToRow(row);
    });
}

void LListViewSetRowSelected(LWindow* window, std::int32_t id, int row, bool selected) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list) return;
    ChangeSelection(list, [&](LCocoaListViewManager* manager) {
        if (selected) {
            manager->SelectRows({row}, true);
            return;
        }
        if (row < 0 || row >= manager->RowCount() || !list->selectionModel()) return;
        // The Rows flag widens the cell at column 0 to its whole row; Deselect leaves the other
        // rows as they are.
        list->selectionModel()->select(manager->index(row, 0),
                                       QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    });
}

int LListViewGetFirstSelectedRow(LWindow* window, std::int32_t id) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list || !list->Manager() || list->Manager()->RowCount() == 0) return -1;
    return list->FirstSelectedRow();
}

int LListViewGetSelection(LWindow* window, std::int32_t id) { return LListViewGetFirstSelectedRow(window, id); }

char* LListViewGetSelectedText(LWindow* window, std::int32_t id, char* textBuffer) {
    Emptied(textBuffer);
    const int row = LListViewGetFirstSelectedRow(window, id);
    if (row < 0) return textBuffer;
    return LListViewGetItemText(window, id, row, textBuffer);
}

bool LListViewIsRowSelected(LWindow* window, std::int32_t id, int row) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list || !list->Manager() || !list->selectionModel() || row < 0 || row >= list->Manager()->RowCount())
        return false;
    // The invalid QModelIndex names the top level, which is the parent of a flat list's rows. Rows
    // out of range were answered above with false.
    return list->selectionModel()->isRowSelected(row, QModelIndex());
}

int LListViewGetSelectedCount(LWindow* window, std::int32_t id) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list || !list->Manager() || list->Manager()->RowCount() == 0 || !list->selectionModel()) return 0;
    return static_cast<int>(list->selectionModel()->selectedRows().size());
}

int LListViewGetColumnWidth(LWindow* window, std::int32_t id, int column) {
    LCocoaListViewManager* manager = ListManager(window, id);
    // Widths go out in backing pixels and come in the same way in LListViewSetColumnWidth, while
    // the manager works unscaled. Both casts cut the fraction: at scale 2, a width of 201 is
    // passed on as 100, and a column of 100 reads as 200.
    return manager ? static_cast<int>(manager->GetColumnWidth(column) * LWindowBackingScale(window)) : 0;
}

void LListViewSetColumnWidth(LWindow* window, std::int32_t id, int column, int width) {
    LCocoaListViewManager* manager = ListManager(window, id);
    if (manager) manager->SetColumnWidth(static_cast<int>(width / LWindowBackingScale(window)), column);
}

void LListViewShowColumn(LWindow* window, std::int32_t id, int column, bool show) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->ShowHideColumn(column, !show);
}

bool LListViewIsColumnShown(LWindow* window, std::int32_t id, int column) {
    LCocoaListViewManager* manager = ListManager(window, id);
    // An unknown column counts as not shown; the range test keeps such numbers from
    // IsColumnHidden.
    return manager && column >= 0 && column < manager->DataColumnCount() && !manager->IsColumnHidden(column);
}

void LListViewBeginUpdates(LWindow* window, std::int32_t id) {
    if (LCocoaListViewImpl* list = List(window, id)) list->BeginUpdates();
}

// Pairs with LListViewBeginUpdates. The two update() calls schedule a repaint of the rows and of
// the window's content even when nothing else asked for one.
void LListViewEndUpdates(LWindow* window, std::int32_t id) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list) return;
    list->EndUpdates();
    list->viewport()->update();
    if (QWidget* content = LWindowViewWidget(window)) content->update();
}

void LListViewSetClickCommand(LWindow* window, std::int32_t id, std::int32_t command) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->SetClickCommand(command);
}

void LListViewSetDoubleClickCommand(LWindow* window, std::int32_t id, std::int32_t command) {
    if (LCocoaListViewManager* manager = ListManager(window, id)) manager->SetDoubleClickCommand(command);
}

// The command goes onto the native view rather than the manager, so a list needs no manager for
// it.
void LListViewSetRightClickCommand(LWindow* window, std::int32_t id, std::int32_t command) {
    if (LNativeView* view = LWindowGetControlView(window, id)) LViewSetCommandId(view, command, &kLRightClickCommandKey);
}

void LListViewReserveRows(std::size_t rows, std::size_t columns) { LCocoaListViewRowModel::ReserveRows(rows, columns); }

// --- Sorting -------------------------------------------------------------------------

int LNaturalListViewSorter::Compare(const char* textA, const char* textB) {
    const int order = NaturalCompare(textA, textB);
    // Descending order is the ascending result with its sign turned, so equal texts still give 0.
    // A sorter without a manager compares ascending.
    return manager && !manager->IsSortAscending() ? -order : order;
}

std::int32_t LListViewSorterGetColumn(const LListViewSorter* sorter) {
    return sorter && sorter->manager ? sorter->manager->GetSortColumn() : 0;
}

bool LListViewSorterIsAscending(const LListViewSorter* sorter) {
    // The direction the comparisons run in: the manager's own descriptor.
    if (!sorter || !sorter->manager) return true;
    const std::vector<LSortDescriptor>& stored = sorter->manager->SortDescriptorsStored();
    return stored.empty() || stored.front().ascending;
}

void LListViewSorterAttach(LListViewSorter* sorter, LWindow* window, std::int32_t id) {
    if (!sorter) return;
    // Overwrites an earlier attachment, with null if the list has no manager; the sort functions
    // then only call OnSortColumn.
    sorter->manager = ListManager(window, id);
    if (sorter->manager) sorter->manager->SetLvSorter(sorter);
}

void LListViewSorterSortByColumn(LListViewSorter* sorter, std::int32_t column) {
    if (!sorter) return;
    // The sorter hears of the column even when no sort follows, as with column -1 or no manager.
    sorter->OnSortColumn(column);
    if (column == -1 || !sorter->manager) return;
    // Stored before the sort starts, so that comparisons made during it can read the right column.
    sorter->column = column;
    sorter->manager->SortRowsUsingColumn(column);
}

void LListViewSorterSortByColumnDirection(LListViewSorter* sorter, std::int32_t column, bool ascending) {
    if (!sorter) return;
    sorter->OnSortColumn(column);
    if (column == -1 || !sorter->manager) return;
    sorter->column = column;
    sorter->manager->SortRowsUsingColumn(column, ascending);
}

// --- Selected rows ---------------------------------------------------------------------

void LListViewSelectedRowsIterator::Begin(LWindow* window, std::int32_t id) {
    // Frees the array of an earlier run, so an iterator can be begun again without a separate call
    // to End.
    End();
    LCocoaListViewImpl* list = List(window, id);
    list_ = list;
    position_ = 0;
    // release() hands the array over to rows_, an untyped raw pointer; End must therefore run to
    // delete it.
    if (list && list->Manager()) rows_ = list->Manager()->CreateSelectedRowsArray().release();
}

// Position -1, set by Next past the last row, ends a loop. A list with rows but no selection is
// still valid here, which is why HasItems also looks into the array.
bool LListViewSelectedRowsIterator::IsValid() const {
    auto* list = static_cast<LCocoaListViewImpl*>(list_);
    return list && list->Manager() && list->Manager()->RowCount() > 0 && position_ >= 0;
}

bool LListViewSelectedRowsIterator::HasItems() const {
    return IsValid() && rows_ && !static_cast<LTreeNodeList*>(rows_)->empty();
}

int LListViewSelectedRowsIterator::Next() {
    const int count = rows_ ? static_cast<int>(static_cast<LTreeNodeList*>(rows_)->size()) : 0;
    // With three selected rows the position goes 0, 1, 2, then -1. One more call would start over
    // at 0, so a loop must stop at -1.
    position_ = position_ + 1 < count ? position_ + 1 : -1;
    return position_;
}

int LListViewSelectedRowsIterator::GetRow() const {
    if (!list_ || position_ < 0 || !rows_) return -1;
    const auto* rows = static_cast<LTreeNodeList*>(rows_);
    if (position_ >= static_cast<int>(rows->size())) return -1;
    // The array holds nodes, not numbers; the row is worked out at the time of the call, so it
    // reflects where the node stands now.
    return static_cast<LCocoaListViewImpl*>(list_)->RowForItem((*rows)[static_cast<std::size_t>(position_)]);
}

void LListViewSelectedRowsIterator::End() {
    auto* rows = static_cast<LTreeNodeList*>(rows_);
    auto* list = static_cast<LCocoaListViewImpl*>(list_);
    // The manager is given the array before it is deleted. A repeated call finds both pointers
    // null and has no effect.
    if (list && list->Manager()) list->Manager()->EndSelectedRowsIteration(rows);
    delete rows;
    rows_ = nullptr;
    list_ = nullptr;
}

// --- Tree views ------------------------------------------------------------------------

LNativeView* LTreeViewCreate(LWindow* window, std::int32_t id, std::uint32_t flags) {
    QWidget* view = LWindowViewWidget(window);
    if (!view) return nullptr;
    // The starting rectangle has no width and lies at y -300 to -270, above the content view's top
    // edge, so the tree covers nothing until it is placed.
    auto* tree = new LCocoaTreeViewImpl(QRect(0, -300, 0, 30), window, view);
    tree->SetID(id);
    tree->SetDefaultSettingsAndFlags(flags);
    tree->show();
    if (LWindowWantsDarkControls(window)) LViewEnableDarkTheme(LNativeViewOf(tree), true);
    return LNativeViewOf(tree);
}

void LTreeViewAttachManager(LWindow* window, std::int32_t id) {
    if (LCocoaTreeViewImpl* tree = Tree(window, id))
        tree->SetManager(std::make_unique<LCocoaTreeViewManager>(tree, window));
}

void LTreeViewDeleteAllItems(LWindow* window, std::int32_t id) {
    if (LCocoaTreeViewManager* manager = TreeManager(window, id)) {
        // Pending items are brought in first, so that the deletion reaches them too.
        manager->ShowPendingItems();
        manager->DeleteAllRows();
    }
}

void LTreeViewSetImages(LWindow* window, std::int32_t id, const std::int32_t* resources) {
    if (LCocoaTreeViewManager* manager = TreeManager(window, id)) manager->SetImages(resources);
}

void LTreeViewSetBackgroundColor(LWindow* window, std::int32_t id, const LRGBColor& color) {
    if (LCocoaTreeViewImpl* tree = Tree(window, id)) SetBase(tree, color);
}

bool LTreeViewHasHorizontalScroller(LWindow* window, std::int32_t id) {
    LCocoaTreeViewImpl* tree = Tree(window, id);
    return tree && ShowsHorizontalScroller(tree);
}

// With a hidden root over A and A over B, the parent of B is A; A yields null, since its parent,
// the root, has no parent of its own.
LTreeNode* LTreeViewGetParent(LWindow* window, std::int32_t id, LTreeNode* item) {
    if (!Tree(window, id) || !item || !item->parent) return nullptr;
    // The top level hangs below the tree's hidden root, which is no item.
    return item->parent->parent ? item->parent : nullptr;
}

bool LTreeViewItemHasChildren(LWindow* window, std::int32_t id, LTreeNode* item) {
    return Tree(window, id) && item && !item->children.empty();
}

void LTreeViewEditItem(LWindow* window, std::int32_t id, LTreeNode* item) {
    LCocoaTreeViewImpl* tree = Tree(window, id);
    if (!tree || !tree->Manager() || tree->Manager()->GetItemIndex(item) == -1) return;
    const QModelIndex index = tree->IndexOfNode(item, 0);
    // The label is edited on request also in a tree whose labels are not
    // edited by a click.
    const bool editable = tree->IsEditable();
    tree->SetEditable(true);
    tree->setCurrentIndex(index);
    tree->edit(index);
    // The editor has been opened by now, so restoring the former setting does not close it and
    // later clicks behave as before.
    tree->SetEditable(editable);
}

void LTreeViewSetEditHandler(LWindow* window, std::int32_t id, LTreeViewLabelEditHandler* handler) {
    if (LCocoaTreeViewManager* manager = TreeManager(window, id)) manager->SetEditHandler(handler);
}

LTreeNode* LTreeViewAddItemFirst(LWindow* window, std::int32_t id, const char* text, int image, std::uint64_t data,
                                 LTreeNode* parent) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager ? manager->AddItemFirst(text, parent, image, data) : nullptr;
}

// Leaves the order alone, so when many items are added it avoids the sort that
// LTreeViewAddItemLast runs after each one.
LTreeNode* LTreeViewAddItemLastUnsorted(LWindow* window, std::int32_t id, const char* text, int image,
                                        std::uint64_t data, LTreeNode* parent) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager ? manager->AddItemLast(text, parent, image, data) : nullptr;
}

LTreeNode* LTreeViewAddItemLast(LWindow* window, std::int32_t id, const char* text, int image, std::uint64_t data,
                                LTreeNode* parent) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    if (!manager) return nullptr;
    LTreeNode* item = manager->AddItemLast(text, parent, image, data);
    manager->SortRows();
    return item;
}

int LTreeViewGetCount(LWindow* window, std::int32_t id) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager ? manager->RowCount() : 0;
}

std::uint64_t LTreeViewGetItemData(LWindow* window, std::int32_t id, LTreeNode* item) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager && item ? manager->DataForItem(item) : 0;
}

char* LTreeViewGetItemText(LWindow* window, std::int32_t id, LTreeNode* item, char* textBuffer) {
    Emptied(textBuffer);
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    if (!manager || !textBuffer || !item) return textBuffer;
    return manager->GetText(textBuffer, item);
}

void LTreeViewSetItemText(LWindow* window, std::int32_t id, LTreeNode* item, const char* text) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    if (manager && item) manager->SetText(text, item);
}

LTreeNode* LTreeViewGetSelection(LWindow* window, std::int32_t id) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager ? manager->GetSelectedItem() : nullptr;
}

void LTreeViewSelectItem(LWindow* window, std::int32_t id, LTreeNode* item) {
    if (LCocoaTreeViewManager* manager = TreeManager(window, id)) manager->SelectItem(item);
}

// True says that the request reached a manager with an item, not that the item was found in the
// tree.
bool LTreeViewDeleteItem(LWindow* window, std::int32_t id, LTreeNode* item) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    if (!manager || !item) return false;
    manager->ExpandTreeRoot();
    manager->DeleteItem(item);
    return true;
}

LTreeNode* LTreeViewGetRoot(LWindow* window, std::int32_t id) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager ? manager->GetRoot() : nullptr;
}

int LTreeViewGetItemIndex(LWindow* window, std::int32_t id, LTreeNode* item) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager ? manager->GetItemIndex(item) : -1;
}

LTreeNode* LTreeViewGetFirstChild(LWindow* window, std::int32_t id, LTreeNode* item) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager ? manager->FirstChildOfItem(item) : nullptr;
}

LTreeNode* LTreeViewGetNextSibling(LWindow* window, std::int32_t id, LTreeNode* item) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager ? manager->NextSiblingOfItem(item) : nullptr;
}

LTreeNode* LTreeViewGetPreviousSibling(LWindow* window, std::int32_t id, LTreeNode* item) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    return manager ? manager->PreviousSiblingOfItem(item) : nullptr;
}

void LTreeViewSetSelectionChangeCommand(LWindow* window, std::int32_t id, std::int32_t command) {
    if (LCocoaTreeViewManager* manager = TreeManager(window, id)) manager->SetSelectionChangeCommand(command);
}

void LTreeViewSetRightClickCommand(LWindow* window, std::int32_t id, std::int32_t command) {
    // Checks for a tree first: the native view is looked up by id alone, and the command could
    // otherwise land on a control of another kind.
    if (Tree(window, id)) LViewSetCommandId(LWindowGetControlView(window, id), command, &kLRightClickCommandKey);
}

void LTreeViewBeginUpdates(LWindow* window, std::int32_t id) {
    if (LCocoaTreeViewImpl* tree = Tree(window, id)) tree->BeginUpdates();
}

void LTreeViewEndUpdates(LWindow* window, std::int32_t id) {
    LCocoaTreeViewImpl* tree = Tree(window, id);
    if (!tree) return;
    tree->EndUpdates();
    // Asked after EndUpdates: while redraw is still suspended, the pending items wait for a later
    // call.
    if (!tree->IsRedrawSuspended() && tree->Manager()) tree->Manager()->ShowPendingItems();
    if (QWidget* content = LWindowViewWidget(window)) content->update();
}

bool LControlIsTreeView(LWindow* window, std::int32_t id) { return Tree(window, id) != nullptr; }

bool LTreeViewDragHandlerAttach(LTreeViewDragHandler* handler, LWindow* window, std::int32_t id) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    if (!manager) return false;
    manager->SetTvDragHandler(handler);
    return true;
}

void LTreeViewDragHandlerDetach(LTreeViewDragHandler* handler, LWindow* window, std::int32_t id) {
    LCocoaTreeViewManager* manager = TreeManager(window, id);
    // Removes the handler only if it is still the current one, so a late detach cannot drop a
    // handler attached after it.
    if (manager && manager->TvDragHandler() == handler) manager->SetTvDragHandler(nullptr);
}

bool LListViewDragHandlerAttach(LListViewDragHandler* handler, LWindow* window, std::int32_t id) {
    LCocoaListViewImpl* list = List(window, id);
    if (!list || !list->Manager()) return false;
    handler->controlId = id;
    // The handler learns its control and manager before the list is given the handler, and
    // dragging is turned on last.
    handler->manager = list->Manager();
    list->Manager()->SetLvDragHandler(handler);
    list->setDragEnabled(true);
    return true;
}

void LListViewDragHandlerDetach(LListViewDragHandler* handler, LWindow* window, std::int32_t id) {
    LCocoaListViewImpl* list = List(window, id);
    // As for trees, detaching a handler that has been replaced changes nothing, and dragging stays
    // on for its successor.
    if (!list || !list->Manager() || list->Manager()->LvDragHandler() != handler) return;
    list->Manager()->SetLvDragHandler(nullptr);
    list->setDragEnabled(false);
}

// Works only during a drag of the list's rows, since the files are added to the mime data of the
// running drag.
bool LListViewOfferDragFiles(LWindow* window, std::int32_t id, const std::vector<std::string>& paths) {
    LCocoaListViewManager* manager = ListManager(window, id);
    // The session of a drag of the list's rows is its QDrag.
    auto* drag = manager ? static_cast<QDrag*>(const_cast<void*>(manager->DraggingSession())) : nullptr;
    if (!drag || !drag->mimeData() || paths.empty()) return false;
    std::vector<std::string> urls;
    for (const std::string& path : paths) urls.push_back(LFileUrlFromPath(path));
    // The paths go as one URI list under a single type; setData replaces whatever that type held
    // before.
    drag->mimeData()->setData(QString::fromLatin1(kLFileUrlType), QByteArray::fromStdString(LUriListCompose(urls)));
    return true;
}
