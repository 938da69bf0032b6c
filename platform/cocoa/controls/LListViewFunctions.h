#pragma once
// The plain functions through which portable windows create and drive list
// views and tree views by control id, the sorter that orders list columns
// naturally, and the iteration over a list's selected rows. Every function
// finds the view anew and does nothing (answering 0, -1 for a row or an
// index, an empty text) when the id names no view of that kind. Rows and
// columns count from 0; widths are pixels. Main thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LString.h"
#include "graphics/LGraphicsTypes.h"
#include "ui/framework/LListViewHandlers.h"
#include "ui/framework/LNativeTypes.h"

class LWindow;
class QWidget;
struct LListViewColumn;
struct LListFlags;
struct LTreeNode;

// --- List views --------------------------------------------------------------
// Created at the placeholder rectangle, to be placed by layout; the default
// flags ask for a sortable header.
LNativeView* LListViewCreate(LWindow* window, std::int32_t id);
LNativeView* LListViewCreateWithFlags(LWindow* window, std::int32_t id, const LListFlags& flags);
// A manager with the column table (ended by a null title); the settings
// section keeps the column widths.
void LListViewAttachManager(LWindow* window, std::int32_t id, const LListViewColumn* columns, const char* settings);
void LListViewAttachManagerNoSettings(LWindow* window, std::int32_t id, const LListViewColumn* columns);
void LListViewDestroyManager(LWindow* window, std::int32_t id);
void LListViewAdjustColumns(LWindow* window, std::int32_t id, const LListViewColumn* columns);
void LListViewResizeColumns(LWindow* window, std::int32_t id, int count, int columnToStretch, int minWidth);
void LListViewRearrangeColumns(LWindow* window, std::int32_t id, int count, const std::int32_t* order);
// Scrolls the rows sideways so the data column starts at the list's left edge.
void LListViewScrollToColumn(LWindow* window, std::int32_t id, int column);
// The header's rectangle {left, top, right, bottom} in pixels; zeros without one.
void LListViewGetHeaderItemRect(LWindow* window, std::int32_t id, std::int32_t rect[4]);
void LListViewSetDefaultText(LWindow* window, std::int32_t id, const char* text);
// The image resource of the number (none below 1) behind the rows.
void LListViewSetBackgroundImage(LWindow* window, std::int32_t id, int resource);
// Only while the window does not draw dark.
void LListViewSetBackgroundColor(LWindow* window, std::int32_t id, const LRGBColor& color);
bool LListViewHasHorizontalScroller(LWindow* window, std::int32_t id);
void LListViewDeleteAllRows(LWindow* window, std::int32_t id);
// A row of column texts ended by a null; -1 when the first text is null or
// the list refused the row.
int LListViewAddRow(LWindow* window, std::int32_t id, const char* text, ...);
// A row of `count` column texts with its image and a data word of the
// caller's (a sorter reads it as rowA and rowB); -1 when refused.
int LListViewAddRowWithData(LWindow* window, std::int32_t id, const char* const* texts, int count, int image,
                            std::uint64_t data);
// Has the memory of that many list rows of that many columns mapped and
// faulted in by the calling thread (any thread): for a window that will fill
// a list once something it waits for is done, where faulting fresh memory in
// costs more than filling the rows.
void LListViewReserveRows(std::size_t rows, std::size_t columns);
void LListViewDeleteRow(LWindow* window, std::int32_t id, int row);
// Hands the icons to the list view's manager: each image not in its list yet
// is appended (the file-extension image list's hand-over).
class LGuiCocoaImage;
void LControlSetListIcons(LWindow* window, std::int32_t id, const LGuiCocoaImage* const* icons, int count);
void LListViewSetItemImage(LWindow* window, std::int32_t id, int row, int image);
void LListViewSetCellImage(LWindow* window, std::int32_t id, int row, int column, int image);
int LListViewGetItemImage(LWindow* window, std::int32_t id, int row);
char* LListViewGetItemText(LWindow* window, std::int32_t id, int row, char* textBuffer);
char* LListViewGetCellText(LWindow* window, std::int32_t id, int row, int column, char* textBuffer);
void LListViewGetCellLongText(LWindow* window, std::int32_t id, int row, int column, LString* text);
// The data word the row was added with (0 without such a row): what the row
// stands for, whatever its texts show. The texts are for display only: a
// name that is not UTF-8 shows otherwise than it is stored.
std::uint64_t LListViewGetRowData(LWindow* window, std::int32_t id, int row);
int LListViewGetCount(LWindow* window, std::int32_t id);
void LListViewSelectAll(LWindow* window, std::int32_t id);
// -1 selects nothing; another row becomes the only selected one and is
// scrolled into view.
void LListViewSelectRow(LWindow* window, std::int32_t id, int row);
void LListViewSetRowSelected(LWindow* window, std::int32_t id, int row, bool selected);
int LListViewGetFirstSelectedRow(LWindow* window, std::int32_t id);
int LListViewGetSelection(LWindow* window, std::int32_t id);
char* LListViewGetSelectedText(LWindow* window, std::int32_t id, char* textBuffer);
bool LListViewIsRowSelected(LWindow* window, std::int32_t id, int row);
int LListViewGetSelectedCount(LWindow* window, std::int32_t id);
int LListViewGetColumnWidth(LWindow* window, std::int32_t id, int column);
void LListViewSetColumnWidth(LWindow* window, std::int32_t id, int column, int width);
// Shows or hides a data column of a list that has a manager.
void LListViewShowColumn(LWindow* window, std::int32_t id, int column, bool show);
bool LListViewIsColumnShown(LWindow* window, std::int32_t id, int column);
void LListViewBeginUpdates(LWindow* window, std::int32_t id);
void LListViewEndUpdates(LWindow* window, std::int32_t id);
void LListViewSetClickCommand(LWindow* window, std::int32_t id, std::int32_t command);
void LListViewSetDoubleClickCommand(LWindow* window, std::int32_t id, std::int32_t command);
void LListViewSetRightClickCommand(LWindow* window, std::int32_t id, std::int32_t command);

// The sorter that orders a column naturally (NaturalCompare), negated while
// the list sorts descending.
class LNaturalListViewSorter : public LListViewSorter {
public:
    int Compare(const char* textA, const char* textB) override;
};
// Attaches the sorter to the list with the id (detached without a list).
void LListViewSorterAttach(LListViewSorter* sorter, LWindow* window, std::int32_t id);
// OnSortColumn, then (unless the column is -1) the sort.
void LListViewSorterSortByColumn(LListViewSorter* sorter, std::int32_t column);
void LListViewSorterSortByColumnDirection(LListViewSorter* sorter, std::int32_t column, bool ascending);
// The attached list's sort column (its index in the column table) and
// direction; column 0 ascending without a list. A sorter answers in the
// sort's direction (negated while descending), as LNaturalListViewSorter does.
std::int32_t LListViewSorterGetColumn(const LListViewSorter* sorter);
bool LListViewSorterIsAscending(const LListViewSorter* sorter);

// The selected rows of a list at the moment Begin ran, in row order.
class LListViewSelectedRowsIterator {
public:
    LListViewSelectedRowsIterator() = default;
    ~LListViewSelectedRowsIterator() { End(); }
    LListViewSelectedRowsIterator(const LListViewSelectedRowsIterator&) = delete;
    LListViewSelectedRowsIterator& operator=(const LListViewSelectedRowsIterator&) = delete;

    void Begin(LWindow* window, std::int32_t id);
    bool IsValid() const;
    bool HasItems() const;
    // The next position, or -1 at the end.
    int Next();
    // The row of the current position now (-1 when it is gone).
    int GetRow() const;
    void End();

private:
    QWidget* list_ = nullptr;
    int position_ = 0;
    void* rows_ = nullptr;  // the selected nodes, owned until End
};

// --- Tree views ----------------------------------------------------------------
LNativeView* LTreeViewCreate(LWindow* window, std::int32_t id, std::uint32_t flags);
void LTreeViewAttachManager(LWindow* window, std::int32_t id);
void LTreeViewDeleteAllItems(LWindow* window, std::int32_t id);
// The images items refer to by index: resource numbers ended by 0.
void LTreeViewSetImages(LWindow* window, std::int32_t id, const std::int32_t* resources);
void LTreeViewSetBackgroundColor(LWindow* window, std::int32_t id, const LRGBColor& color);
bool LTreeViewHasHorizontalScroller(LWindow* window, std::int32_t id);
// The item's parent item; null for an item of the top level.
LTreeNode* LTreeViewGetParent(LWindow* window, std::int32_t id, LTreeNode* item);
bool LTreeViewItemHasChildren(LWindow* window, std::int32_t id, LTreeNode* item);
// Starts editing the item's label.
void LTreeViewEditItem(LWindow* window, std::int32_t id, LTreeNode* item);
void LTreeViewSetEditHandler(LWindow* window, std::int32_t id, LTreeViewLabelEditHandler* handler);
LTreeNode* LTreeViewAddItemFirst(LWindow* window, std::int32_t id, const char* text, int image, std::uint64_t data,
                                 LTreeNode* parent);
LTreeNode* LTreeViewAddItemLastUnsorted(LWindow* window, std::int32_t id, const char* text, int image,
                                        std::uint64_t data, LTreeNode* parent);
// Added last, then the siblings sorted.
LTreeNode* LTreeViewAddItemLast(LWindow* window, std::int32_t id, const char* text, int image, std::uint64_t data,
                                LTreeNode* parent);
int LTreeViewGetCount(LWindow* window, std::int32_t id);
std::uint64_t LTreeViewGetItemData(LWindow* window, std::int32_t id, LTreeNode* item);
char* LTreeViewGetItemText(LWindow* window, std::int32_t id, LTreeNode* item, char* textBuffer);
void LTreeViewSetItemText(LWindow* window, std::int32_t id, LTreeNode* item, const char* text);
LTreeNode* LTreeViewGetSelection(LWindow* window, std::int32_t id);
void LTreeViewSelectItem(LWindow* window, std::int32_t id, LTreeNode* item);
bool LTreeViewDeleteItem(LWindow* window, std::int32_t id, LTreeNode* item);
LTreeNode* LTreeViewGetRoot(LWindow* window, std::int32_t id);
int LTreeViewGetItemIndex(LWindow* window, std::int32_t id, LTreeNode* item);
LTreeNode* LTreeViewGetFirstChild(LWindow* window, std::int32_t id, LTreeNode* item);
LTreeNode* LTreeViewGetNextSibling(LWindow* window, std::int32_t id, LTreeNode* item);
LTreeNode* LTreeViewGetPreviousSibling(LWindow* window, std::int32_t id, LTreeNode* item);
void LTreeViewSetSelectionChangeCommand(LWindow* window, std::int32_t id, std::int32_t command);
void LTreeViewSetRightClickCommand(LWindow* window, std::int32_t id, std::int32_t command);
void LTreeViewBeginUpdates(LWindow* window, std::int32_t id);
void LTreeViewEndUpdates(LWindow* window, std::int32_t id);
bool LControlIsTreeView(LWindow* window, std::int32_t id);
// Attaches the drag handler to the tree with the id; without a tree it stays
// detached (answers false).
bool LTreeViewDragHandlerAttach(LTreeViewDragHandler* handler, LWindow* window, std::int32_t id);
void LTreeViewDragHandlerDetach(LTreeViewDragHandler* handler, LWindow* window, std::int32_t id);
// Attaches the handler of rows dragged out of the list with the id (the
// list then lets its selected rows be dragged); false without a list.
bool LListViewDragHandlerAttach(LListViewDragHandler* handler, LWindow* window, std::int32_t id);
void LListViewDragHandlerDetach(LListViewDragHandler* handler, LWindow* window, std::int32_t id);
// Puts the files, as file URLs, on the drag of rows that is starting from
// the list (called from the handler's OnDragBegin); false when no drag of
// its rows is under way.
bool LListViewOfferDragFiles(LWindow* window, std::int32_t id, const std::vector<std::string>& paths);
