#pragma once
// LCocoaOutlineViewManager: the model of an outline view. It owns the row
// tree, numbers the visible rows, answers the cells, sorts by the header,
// keeps the selection across reloads (also queued: every request made before
// the event loop runs again gives one reload), and turns selection, click,
// check and drag events into commands for the owning window. The list and
// tree managers derive from it. Platform code only; main thread.

#include <QAbstractItemModel>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/memory/LHugePages.h"
#include "graphics/LGuiImage.h"
#include "platform/cocoa/desktop/LCocoaOutlineViewImpl.h"
#include "platform/cocoa/desktop/LCocoaOutlineViewModels.h"

class LCocoaListControlClickHandler;
class LDragSource;
class LDropTarget;
class LOutlineViewLabelEditHandler;
class LWindow;
struct LWindowLife;

using LTreeNodeList = std::vector<LTreeNode*>;

class LCocoaOutlineViewManager : public QAbstractItemModel {
    Q_OBJECT
public:
    LCocoaOutlineViewManager(LCocoaOutlineViewImpl* outlineView, LWindow* window);
    ~LCocoaOutlineViewManager() override;

    // The window while it exists: a queued reload can run after it went.
    LWindow* KestWindow() const;
    LCocoaOutlineViewImpl* OutlineView() const { return outlineView_; }
    LTreeNode* RootNode() { return &root_; }
    const LTreeNode* RootNode() const { return &root_; }
    const std::vector<QString>& ColumnIDs() const { return columnIDs_; }
    const QString& Column0ID() const { return column0ID_; }

    // Images: an image number is an index into this list.
    const std::vector<LGuiCocoaImage>& Images() const { return images_; }
    // Loads each resource id of the zero-terminated array by its decimal
    // name; ids that load nothing are skipped.
    void SetImages(const std::int32_t* ids);
    void SetImageList(const std::vector<LGuiCocoaImage>& images);
    // Appends the images of the icons not in the list yet.
    void SetIcons(const LGuiIcon* icons, int count);
    // Appends the icon's image; its index, -1 for none.
    std::int32_t SetIcon(const LGuiIcon* icon);

    // Rows.
    // A hierarchical view counts every node, collapsed ones included; else
    // the top-level rows.
    int RowCount() const;
    // Adds the row under the first node whose first-column text is the parent
    // text (the top level for an empty text or none found) at the index
    // (appended when negative). No reload.
    LTreeNode* AssignRow(std::unique_ptr<LCocoaOutlineViewRowModel> row, const char* parentText, int index);
    virtual LTreeNode* TreeNodeOfRow(int row, LTreeNode* parent) const;
    // The first node of the subtree (depth first, collapsed ones included)
    // whose text in the column is the text; the parent when none.
    LTreeNode* TreeNodeWithText(const QString& text, const QString& columnId, LTreeNode* parent);
    // The first row at or after the first row whose node passes; -1 when none.
    int SearchForTreeNode(LTreeNode* parent, int firstRow, const std::function<bool(LTreeNode*)>& predicate) const;
    virtual int IndexOfNode(const LTreeNode* node) const;
    std::vector<int> IndexPathOfRow(int row) const;
    bool IsRowValid(int row) const;
    void DeleteRow(int row);
    void DeleteAllRows();
    // Re-sorts by the stored descriptor.
    void SortRows();
    const std::vector<LSortDescriptor>& SortDescriptorsStored() const { return sortDesc_; }

    // Editing.
    void EndRowEditing();
    void EndRowEditing(int row);
    void ReloadCellPreservingFocus(int row, int column);
    virtual void HandleBeginEditing(LCocoaOutlineViewTextField*) {}
    virtual void HandleEndEditing(LCocoaOutlineViewTextField*, const QString&) {}
    virtual void TextFieldReceivedFocus(LCocoaOutlineViewTextField*) {}
    // The text field editing a cell now, or null.
    LCocoaOutlineViewTextField* EditingField() const;

    // Reloads.
    void ReloadAndRestoreSelections();
    // Null keeps the current selection.
    void ReloadAndRestoreGivenSelections(const LTreeNodeList* nodes);
    void QueueReloadAndRestoreSelections(const LTreeNodeList* nodes);
    void ReloadAndRestoreSelectionsNow(bool onlyIfQueued = false);
    // The live nodes with the serials, in the given order; gone ones are left out.
    LTreeNodeList NodesWithSerials(const std::vector<std::uint64_t>& serials) const;
    bool IsReloadQueued() const { return reloadQueued_; }
    bool AsyncValid() const { return asyncValid_; }
    void SetAsyncValid(bool valid) { asyncValid_ = valid; }
    // The nodes of the selected rows in row order.
    LTreeNodeList SelectedNodes() const;
    // Selects the rows, extending the selection or not.
    void SelectRows(const std::vector<int>& rows, bool extend);

    // Commands (-1: none).
    std::int32_t SelectionChangeCommand() const { return selectionChangeCommand_; }
    void SetSelectionChangeCommand(std::int32_t id) { selectionChangeCommand_ = id; }
    std::int32_t CheckStateChangeCommand() const { return checkStateChangeCommand_; }
    void SetCheckStateChangeCommand(std::int32_t id) { checkStateChangeCommand_ = id; }
    std::int32_t DragStartCommand() const { return dragStartCommand_; }
    void SetDragStartCommand(std::int32_t id) { dragStartCommand_ = id; }
    std::int32_t ClickCommand() const;
    void SetClickCommand(std::int32_t id);
    std::int32_t DoubleClickCommand() const;
    void SetDoubleClickCommand(std::int32_t id);
    std::int32_t RightClickCommand() const;
    void SetRightClickCommand(std::int32_t id);
    void CreateClickHandler();
    void DestroyClickHandler();
    LCocoaListControlClickHandler* ClickHandler() const { return clickHandler_.get(); }

    LDragSource* DragSource() const { return dragSource_; }
    void SetDragSource(LDragSource* source) { dragSource_ = source; }
    LDropTarget* DropTarget() const { return dropTarget_; }
    void SetDropTarget(LDropTarget* target) { dropTarget_ = target; }

    bool IgnoringSelectionChange() const { return ignoreSelectionChange_; }
    void SetIgnoreSelectionChange(bool on) { ignoreSelectionChange_ = on; }
    bool ReceivedSelectionChange() const { return receivedSelectionChange_; }
    void SetReceivedSelectionChange(bool on) { receivedSelectionChange_ = on; }

    // A screen point (Qt's logical global coordinates) in pixels of the
    // window holding the view; (0, 0) when there is none.
    QPoint ScreenPointsToWindowPixels(const QPointF& screenPoint) const;

    // Hooks of the view and the subclasses.
    virtual bool IsItemExpandable(const LTreeNode* node) const;
    virtual void OutlineViewSelectionDidChange();
    void SortDescriptorsDidChange();
    void ItemDidExpand(LTreeNode* node, bool expanded);
    // The state of a row's check box changed by a click.
    virtual void CheckBoxClicked(LTreeNode* node, bool on);
    // Whether the cell shows a check box.
    virtual bool CellHasCheckBox(const LTreeNode* node, int column) const;
    // The data of a cell for a Qt role.
    virtual QVariant CellData(const QModelIndex& index, int role) const;
    // Whether the view may start editing the cell.
    virtual bool CellIsEditable(const LTreeNode* node, int column) const;
    // The editor of a cell that is no text field; null for a text field.
    virtual QWidget* CreateCellEditor(QWidget*, const QModelIndex&) { return nullptr; }
    // Sends the command to the owning window (negative ids only refresh).
    void SendCommand(std::int32_t id, std::int32_t detail = 0);

    // QAbstractItemModel.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The view added or is about to add a table column.
    void BeginInsertTableColumn(int logical);
    void EndInsertTableColumn();
    // Reloads the whole view now (the model is reset).
    void ReloadData();
    // Reloads one cell (one row when the column is negative).
    void ReloadItem(LTreeNode* node, int column = -1);
    // Model resets so far.
    std::uint64_t ReloadCount() const { return reloadCount_; }

protected:
    std::vector<QString> columnIDs_;
    std::vector<LGuiCocoaImage> images_;
    std::vector<LSortDescriptor> sortDesc_;
    QString column0ID_;
    std::vector<std::pair<QString, int>> dictAlign_;
    const void* draggingSession_ = nullptr;
    LOutlineViewLabelEditHandler* editHandler_ = nullptr;

    int AlignmentOf(const QString& columnId) const;
    void SetAlignment(const QString& columnId, int alignment);
    // The index of the image object in the list (identity); -1 when none.
    int IndexOfImage(const LGuiCocoaImage& image) const;
    void RestoreExpansion(LTreeNode* node);
    void SortChildren(LTreeNode* node, const LSortDescriptor& descriptor);
    // Sorts the node's children by the keys of the descriptor's key maker;
    // false (nothing moved) when it has none for these rows.
    bool SortChildrenByKeys(LTreeNode* node, const LSortDescriptor& descriptor);

private:
    void RunQueuedReload();

    std::shared_ptr<LWindowLife> windowLife_;
    LCocoaOutlineViewImpl* outlineView_;
    LTreeNode root_;
    bool ignoreSelectionChange_ = false;
    bool receivedSelectionChange_ = false;
    std::unique_ptr<LCocoaListControlClickHandler> clickHandler_;
    LDragSource* dragSource_ = nullptr;
    LDropTarget* dropTarget_ = nullptr;
    bool reloadQueued_ = false;
    // The selection a queued reload restores, by node serial: a row deleted
    // before the reload runs is simply not found.
    std::optional<std::vector<std::uint64_t>> selectedRowsQueued_;
    bool asyncValid_ = true;
    QPointer<QWidget> queuedWindowView_;
    std::int32_t selectionChangeCommand_ = -1;
    std::int32_t checkStateChangeCommand_ = -1;
    std::int32_t dragStartCommand_ = -1;
    std::uint64_t reloadCount_ = 0;

    // A sort's packed row keys and their bytes, in huge pages and kept from
    // sort to sort: faulting fresh memory in costs more than sorting.
    struct PackedSortKey {
        std::uint64_t numbers[2];
        std::uint64_t prefix;  // 8 bytes past the prefix all keys share, big-endian, padded with zeros
        std::uint32_t offset;
        std::uint32_t length;
        std::int32_t group;
        std::uint32_t index;
    };
    std::vector<PackedSortKey, LHugePageAllocator<PackedSortKey>> sortKeys_;
    std::basic_string<char, std::char_traits<char>, LHugePageAllocator<char>> sortKeyBytes_;
    // Once a reload shows at least kPreparedSortRows rows, a helper thread
    // faults the sort buffers in for that many rows, so that the first click
    // on a column header does not wait for fresh memory. A sort first waits
    // for the thread.
    static constexpr std::size_t kPreparedSortRows = 20000;
    std::thread sortBufferThread_;
    void PrepareSortBuffers(std::size_t rows);
    void WaitForSortBuffers();
};
