#pragma once
// The tree view: the one-column, header-less outline that shows an archive's
// folders. An item is its tree node (LTreeNode); null stands for none or, as
// a parent, for the top level. Every item operation takes null and then does
// nothing or answers the empty value. Platform code only; main thread.

#include <QRect>
#include <cstdint>
#include <memory>

#include "platform/cocoa/desktop/LCocoaOutlineViewManager.h"

class LCocoaTreeViewManager;
class LTreeViewDragHandler;
class LTreeViewLabelEditHandler;

// Creation flags of a tree view.
inline constexpr std::uint32_t kLTreeViewEditableLabels = 0x8;
inline constexpr std::uint32_t kLTreeViewCheckBoxes = 0x100;
inline constexpr char kLTreeViewColumnID[] = "TVCOLUMN";
inline constexpr char kLTreeViewRowModelType[] = "com.orvelsoftware.LCocoaTreeViewRowModel";

class QMimeData;

class LCocoaTreeViewImpl : public LCocoaOutlineViewImpl {
    Q_OBJECT
public:
    LCocoaTreeViewImpl(const QRect& rect, LWindow* window, QWidget* parent);
    ~LCocoaTreeViewImpl() override;

    void SetDefaultSettingsAndFlags(std::uint32_t flags);
    LCocoaTreeViewManager* Manager() const { return manager_.get(); }
    // The view owns the manager.
    void SetManager(std::unique_ptr<LCocoaTreeViewManager> manager);
    void TextFieldReceivedFocus(LCocoaOutlineViewTextField* field) override;

    // Rows can be dragged onto other rows of this tree while a drag handler
    // is attached.
    void SetRowDragging(bool on);
    // What a drag of this tree's selected row carries: only the row type and
    // which tree it comes from; the receiver takes the selected row.
    QMimeData* MimeDataOfDraggedRow() const;
    // Whether the data is a row dragged from this very tree.
    bool IsOwnDraggedRow(const QMimeData* data) const;

protected:
    bool HandleRightMouseDown(QMouseEvent* event) override;
    void HandleMouseDown(QMouseEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::unique_ptr<LCocoaTreeViewManager> manager_;
};

class LCocoaTreeViewRowModel : public LCocoaOutlineViewRowModel, public LCocoaOutlineViewRowDelegate {
public:
    LCocoaTreeViewRowModel();

    LCocoaOutlineViewItemModel* ItemForColumn(const QString&) override { return &item; }
    QString TextForColumn(const QString&) override { return item.text; }
    // Every sort key is the item's text.
    const LCocoaOutlineViewItemModel* ValueForKey(const QString&) const override { return &item; }

    LCocoaOutlineViewItemModel item;
};

class LCocoaTreeViewManager : public LCocoaOutlineViewManager {
    Q_OBJECT
public:
    LCocoaTreeViewManager(LCocoaTreeViewImpl* treeView, LWindow* window);
    ~LCocoaTreeViewManager() override;

    LCocoaTreeViewImpl* TreeView() const { return treeView_; }

    std::unique_ptr<LCocoaTreeViewRowModel> CreateItem(const char* text, int image, std::uint64_t data) const;
    // Inserts after the item among the parent's children (at the end for
    // none or an item that is no child of the parent) and shows it.
    LTreeNode* AddItem(const char* text, LTreeNode* parent, LTreeNode* after, int image, std::uint64_t data);
    LTreeNode* AddItemFirst(const char* text, LTreeNode* parent, int image, std::uint64_t data);
    LTreeNode* AddItemLast(const char* text, LTreeNode* parent, int image, std::uint64_t data);
    void DeleteItem(LTreeNode* item);

    void SetText(const char* text, LTreeNode* item);
    // Copies the item's text (at most 4,095 bytes); empty for none.
    char* GetText(char* textBuffer, LTreeNode* item) const;
    void SetData(std::uint64_t data, LTreeNode* item);
    std::uint64_t DataForItem(LTreeNode* item) const;
    void SetImage(int image, LTreeNode* item);
    void SetSelectedImage(int image, LTreeNode* item);
    // The index of the item's image in the image list; 0 when none.
    int ImageForItem(LTreeNode* item) const;

    LTreeNode* GetSelectedItem() const;
    // Expands the item's ancestors, selects it alone and shows it; null
    // deselects all.
    void SelectItem(LTreeNode* item);
    int GetItemIndex(LTreeNode* item) const;
    LTreeNode* GetItem(int row) const;
    // The row's rectangle in backing pixels, y as -(y + height).
    QRect GetItemRect(LTreeNode* item) const;
    LTreeNode* GetRoot();
    LTreeNode* FirstChildOfItem(LTreeNode* item);
    LTreeNode* NextSiblingOfItem(LTreeNode* item) const;
    LTreeNode* PreviousSiblingOfItem(LTreeNode* item) const;
    void ExpandTreeRoot();
    void ExpandAncestors(LTreeNode* item);
    void ExpandItem(LTreeNode* item);
    void CollapseItem(LTreeNode* item);
    void EnsureVisible(LTreeNode* item);
    // Shows the items added while the view's updates were suspended: their
    // ancestors expanded, the last one scrolled to. Done once the updates
    // end, and before anything that could undo it (a collapse, a deletion,
    // a selection).
    void ShowPendingItems();

    void ChangeCheckState(int row, bool check);
    bool IsRowChecked(int row) const;
    void HandleCheckboxClick();

    LTreeViewLabelEditHandler* EditHandler() const { return labelEditHandler_; }
    void SetEditHandler(LTreeViewLabelEditHandler* handler) { labelEditHandler_ = handler; }
    LTreeViewDragHandler* TvDragHandler() const { return dragHandler_; }
    void SetTvDragHandler(LTreeViewDragHandler* handler);
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The base's hooks.
    bool IsItemExpandable(const LTreeNode* node) const override;
    bool CellHasCheckBox(const LTreeNode* node, int column) const override;
    void CheckBoxClicked(LTreeNode* node, bool on) override;
    void OutlineViewSelectionDidChange() override;
    void HandleEndEditing(LCocoaOutlineViewTextField* field, const QString& text) override;

private:
    LTreeNode* InsertItem(std::unique_ptr<LCocoaTreeViewRowModel> row, LTreeNode* parent, int index);
    LCocoaTreeViewRowModel* RowOf(LTreeNode* item) const;
    // Shows the added item now, or in a batch once the updates end when
    // that looks the same: each scroll lays the whole tree out again.
    void ShowAddedItem(LTreeNode* item);

    LCocoaTreeViewImpl* treeView_;
    LTreeViewLabelEditHandler* labelEditHandler_ = nullptr;
    LTreeViewDragHandler* dragHandler_ = nullptr;
    LTreeNodeList selectedNodes_;
    std::vector<LTreeNode*> pendingShown_;  // added in a batch, in order
};
