#pragma once
// What the outline views show: the tree of rows (LTreeNode), the row model
// each node carries, the item model of one cell, and the sort descriptor the
// managers sort the tree with. Platform code only; main thread.

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/LGuiImage.h"
#include "ui/framework/LListViewHandlers.h"

class LCocoaOutlineViewRowModel;

// What one cell shows.
class LCocoaOutlineViewItemModel {
public:
    bool canShowImage = false;
    QString text;
    bool hasText = false;           // a cell whose text was never set has none
    LGuiCocoaImage image;
    LGuiCocoaImage selectedImage;   // shown instead of the image while the row is selected
    std::uint64_t data = 0;

    void SetText(const QString& value) {
        text = value;
        hasText = true;
    }
};

// The row delegate answers a row's cells by column identifier.
class LCocoaOutlineViewRowDelegate {
public:
    virtual ~LCocoaOutlineViewRowDelegate() = default;
    virtual LCocoaOutlineViewItemModel* ItemForColumn(const QString& columnId) = 0;
    virtual QString TextForColumn(const QString& columnId) = 0;
};

struct LTreeNode;

// One row. The list and tree rows are their own delegates.
class LCocoaOutlineViewRowModel {
public:
    virtual ~LCocoaOutlineViewRowModel() = default;

    LCocoaOutlineViewItemModel* GetColumnItem(const QString& columnId) const {
        return delegate ? delegate->ItemForColumn(columnId) : nullptr;
    }
    QString GetColumnText(const QString& columnId) const {
        return delegate ? delegate->TextForColumn(columnId) : QString();
    }
    // The cell a sort descriptor keyed by a column identifier compares.
    virtual const LCocoaOutlineViewItemModel* ValueForKey(const QString& key) const {
        return delegate ? delegate->ItemForColumn(key) : nullptr;
    }
    bool IsExpanded() const { return expanded; }
    // Asks the processor early for the memory that ValueForKey will read
    // (a sort reads the rows out of their order in memory).
    virtual void PrefetchValues() const {}

    bool canHaveChildRows = false;
    bool expanded = false;
    bool checkboxState = false;
    bool showCheckBox = true;
    LTreeNode* treeNode = nullptr;
    LCocoaOutlineViewRowDelegate* delegate = nullptr;
    std::optional<QColor> textColor;
    std::optional<QColor> backgroundColor;
};

// A node of the row tree: it owns its row model and its children.
struct LTreeNode {
    LTreeNode();
    // Nodes come from a pool of huge-page blocks (LFixedSizePool): a list of
    // hundreds of thousands of rows does not fault its memory in page by page.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;

    std::unique_ptr<LCocoaOutlineViewRowModel> row;
    LTreeNode* parent = nullptr;
    // Names the node for its whole life and is never reused, so a selection
    // kept over a queued reload finds its rows again (or finds them gone)
    // without holding pointers that a deletion may free.
    std::uint64_t serial;
    std::vector<std::unique_ptr<LTreeNode>> children;

    // The position among the parent's children; -1 for the root.
    int IndexInParent() const;
    // Inserts the node at the index (appends for a negative index or one past
    // the end) and answers it.
    LTreeNode* InsertChild(std::unique_ptr<LTreeNode> child, int index);
    // Takes the node out of its parent and answers it (null for the root).
    std::unique_ptr<LTreeNode> Detach();
    // The positions from the top level down to this node.
    std::vector<int> IndexPath() const;
};

// Orders two cells: negative, 0 or positive as the first sorts before, with
// or after the second.
using LCellComparator = std::function<int(const LCocoaOutlineViewItemModel*, const LCocoaOutlineViewItemModel*)>;

// Makes a row's sort key for the column; false when the rows of this sort
// have no keys (they are then compared with the comparator).
using LSortKeyMaker = std::function<bool(const LCocoaOutlineViewRowModel*, LListViewSortKey&)>;

// The key is a column identifier; a descending descriptor reverses the
// comparator's answer. With a key maker, a sort makes every row's key once
// and compares the keys (group, numbers, bytes: see LListViewSortKey), which
// order the rows as the comparator does.
struct LSortDescriptor {
    QString key;
    bool ascending = true;
    LCellComparator comparator;
    LSortKeyMaker keyMaker;

    LSortDescriptor Reversed() const { return {key, !ascending, comparator, keyMaker}; }
    int Compare(const LCocoaOutlineViewRowModel* a, const LCocoaOutlineViewRowModel* b) const;
};

// Case-insensitive comparison in which runs of digits compare by their value
// (file2 before File10).
int LCompareTextsNumeric(const QString& a, const QString& b);
// The bytes whose byte order is LCompareTextsNumeric's order of the texts.
void LNumericSortKey(const QString& text, std::string& key);
