#pragma once
// The objects portable code attaches to a list or tree view to take part in
// its work: sorting the list's rows, hearing about label edits, drags of rows
// and the filling of drop-down cells. The views keep plain pointers: a handler
// must be detached before it is destroyed. Main thread.

#include <cstdint>
#include <string>

class LCocoaListViewManager;
class LDragSource;
struct LTreeNode;

// The key a row is sorted by, made once per sort: the group first (the same
// in both directions: folders before files), then the numbers, then the bytes
// (in byte order); the last two are reversed while the list sorts descending.
struct LListViewSortKey {
    std::int32_t group = 0;
    std::uint64_t numbers[2] = {};
    std::string bytes;
};

// Compares two cells of the column the list is sorted by. The manager stores
// the two rows' data words in rowA and rowB before each comparison.
class LListViewSorter {
public:
    virtual ~LListViewSorter() = default;
    // Negative, 0 or positive for the cell texts (UTF-8).
    virtual int Compare(const char* textA, const char* textB) = 0;
    // Called before each sort request.
    virtual void OnSortColumn(std::int32_t) {}
    // A sorter that can tell each row's key fills it and answers true; the
    // list then makes every row's key once per sort (for the column in
    // `column`) instead of comparing texts again and again. The keys must
    // order the rows as Compare does.
    virtual bool MakeSortKey(std::uint64_t /*row*/, const char* /*text*/, LListViewSortKey& /*key*/) { return false; }

    LCocoaListViewManager* manager = nullptr;
    std::int32_t column = 0;
    std::uint64_t rowA = 0;
    std::uint64_t rowB = 0;
};

class LListViewLabelEditHandler {
public:
    virtual ~LListViewLabelEditHandler() = default;
    virtual void OnLabelEditBegin(std::int32_t) {}
    virtual void OnLabelEditEnd(std::int32_t, const char*) {}
};

// Rows dragged out of a list. Coordinates are pixels of the list's window.
class LListViewDragHandler {
public:
    virtual ~LListViewDragHandler() = default;
    virtual void OnDropAtRow(std::int32_t, std::int32_t) {}
    virtual void OnDragBegin(std::int32_t) {}
    virtual void OnDragEnd(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void OnDragMove(std::int32_t, std::int32_t, std::int32_t) {}

    std::int32_t controlId = 0;
    LCocoaListViewManager* manager = nullptr;
    LDragSource* dragSource = nullptr;
};

// Drop-down cells: Fill puts the items into the cell that is opening
// (LCocoaListViewManager::OpenedPDL); ItemChosen reports the user's choice.
class LListViewDropDownHandler {
public:
    virtual ~LListViewDropDownHandler() = default;
    virtual void Fill(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void ItemChosen(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*) {}

    LCocoaListViewManager* manager = nullptr;
};

// The end of a label edit in a tree view: the item and its new text (UTF-8).
class LTreeViewLabelEditHandler {
public:
    virtual ~LTreeViewLabelEditHandler() = default;
    virtual void OnLabelEdited(std::int32_t, LTreeNode*, const char*) {}
};

// A tree view lets its rows be dragged only while one is attached. A row of
// the tree dropped on another row of the same tree reaches MoveTreeItem with
// the tree's id and the row dropped on; the dragged row is the selected one.
class LTreeViewDragHandler {
public:
    virtual ~LTreeViewDragHandler() = default;
    virtual void MoveTreeItem(std::int32_t, LTreeNode*) {}
};
