#pragma once
// LCocoaOutlineViewImpl: the view both the list view and the folder tree are
// made of, a QTreeView over the manager (LCocoaOutlineViewManager), which is
// its model. The view keeps the table columns (identifier, title, widths,
// editability, sort prototype), the view flags, nested update suspension and
// the sort descriptors; the cell text field is the editor of a cell.
// Platform code only; main thread.
//
// Rows are numbered in pre-order over the expanded nodes; the view's own
// numbering agrees because the manager keeps every row model's expanded flag
// in step with the view.

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/cocoa/desktop/LCocoaOutlineViewModels.h"
#include "platform/qt/LViewTraits.h"

class LCocoaOutlineViewImpl;
class LCocoaOutlineViewManager;
class LWindow;

// Text alignments of headers and cells.
inline constexpr int kLTextAlignLeft = 0;
inline constexpr int kLTextAlignRight = 1;
inline constexpr int kLTextAlignCenter = 2;

// One column of the view. Widths are points (logical pixels).
struct LTableColumn {
    QString identifier;
    QString title;
    int alignment = kLTextAlignLeft;
    double width = 100;
    double minWidth = 10;
    double maxWidth = 1e6;
    bool userResizable = true;
    bool autoresizes = false;
    bool editable = false;
    bool hidden = false;
    bool dropDown = false;
    LSortDescriptor prototype;
};

// The editable text of a cell.
class LCocoaOutlineViewTextField : public QLineEdit {
    Q_OBJECT
public:
    LCocoaOutlineViewTextField(LCocoaOutlineViewImpl* outlineView, const QString& columnId,
                               std::optional<int> alignment, QWidget* parent);
    ~LCocoaOutlineViewTextField() override;

    LCocoaOutlineViewImpl* OutlineView() const { return outlineView_; }
    const QString& Identifier() const { return identifier_; }
    // The row whose cell the field edits.
    LTreeNode* RowItem() const { return rowItem_; }
    void SetRowItem(LTreeNode* node) { rowItem_ = node; }
    const std::optional<QColor>& TextColorSave() const { return textColorSave_; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    LCocoaOutlineViewImpl* outlineView_;
    QString identifier_;
    LTreeNode* rowItem_ = nullptr;
    std::optional<QColor> textColorSave_;
    bool began_ = false;
};

class LCocoaOutlineViewImpl : public QTreeView, public LViewTraits {
    Q_OBJECT
public:
    LCocoaOutlineViewImpl(const QRect& rect, LWindow* window, QWidget* parent);
    ~LCocoaOutlineViewImpl() override;

    LWindow* KestWindow() const { return window_; }
    void SetID(std::int32_t id) { SetTag(id); }
    LCocoaOutlineViewManager* OutlineManager() const { return outlineManager_; }
    // The manager becomes the view's model.
    void SetOutlineManager(LCocoaOutlineViewManager* manager);

    // Nested update suspension: only the outermost begin and end reach the
    // widget; an end at depth 0 passes straight through.
    void BeginUpdates();
    void EndUpdates();
    bool IsRedrawSuspended() const { return beginUpdatesCounter_ != 0; }
    // Runs the change visibly even inside a batch; the depth stays.
    void RunBlockEvenIfSuspended(const std::function<void()>& block);
    std::uint64_t UpdateDepth() const { return beginUpdatesCounter_; }

    // The first selected row, -1 when none.
    int FirstSelectedRow() const;
    void ScrollByOneRow(bool down);
    void ScrollToRow(int row);
    int RowHeight() const;
    // The node at the row of the manager's numbering.
    LTreeNode* ItemAtRow(int row) const;
    // The row the view shows the node at; -1 when it shows none.
    int RowForItem(const LTreeNode* node) const;
    QModelIndex IndexOfNode(const LTreeNode* node, int column = 0) const;
    static LTreeNode* NodeOf(const QModelIndex& index);
    bool CanDragRows() const;

    bool IsEditable() const { return editable_; }
    void SetEditable(bool on) { editable_ = on; }
    bool IsSingleRowSelection() const { return singleRowSelection_; }
    void SetSingleRowSelection(bool on) { singleRowSelection_ = on; }
    bool HasSortableHeader() const { return sortableHeader_; }
    void SetSortableHeader(bool on);
    bool IsHierarchical() const { return hierarchical_; }
    void SetHierarchical(bool on) { hierarchical_ = on; }
    bool HasCheckboxes() const { return hasCheckboxes_; }
    void SetHasCheckboxes(bool on) { hasCheckboxes_ = on; }

    // Table columns: the model's columns in the order they were added
    // (logical); display positions follow the header.
    int AddTableColumn(const LTableColumn& column);
    int TableColumnCount() const { return static_cast<int>(columns_.size()); }
    LTableColumn& TableColumn(int logical) { return columns_[static_cast<std::size_t>(logical)]; }
    const LTableColumn& TableColumn(int logical) const { return columns_[static_cast<std::size_t>(logical)]; }
    // The logical column with the identifier, -1 when none.
    int FindTableColumn(const QString& identifier) const;
    int ColumnAtDisplayPosition(int position) const;
    int DisplayPositionOfColumn(int logical) const;
    void MoveColumn(int fromPosition, int toPosition);
    // Sets the width within the column's minimum and maximum.
    void SetTableColumnWidth(int logical, double width);
    double TableColumnWidth(int logical) const;
    void SetTableColumnHidden(int logical, bool hidden);
    void SetTableColumnEditable(int logical, bool editable);
    void SetTableColumnTitle(int logical, const QString& title);

    // The sort descriptors; setting them tells the manager.
    const std::vector<LSortDescriptor>& SortDescriptors() const { return sortDescriptors_; }
    void SetSortDescriptors(const std::vector<LSortDescriptor>& descriptors);

    // Dark appearance of the view and its cells.
    bool IsDarkAppearance() const { return IsDarkThemeEnabled(); }

    // Makes the header the view's own and follows its clicks and resizes.
    void InstallHeader(QHeaderView* header);
    void HandleHeaderClick(int logical);
    void HandleSectionResize(int logical, int oldSize, int newSize);

    // A cell field took the keyboard focus.
    virtual void TextFieldReceivedFocus(LCocoaOutlineViewTextField*) {}

    bool IsViewEnabled() const override { return isEnabled(); }
    void SetViewEnabled(bool enabled) override;
    // Dark: the field colour (grey 48) behind the rows and white text;
    // light: the system's colours.
    void EnableDarkThemeForView(bool on) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A right press with no command to send goes on to Qt's own handling.
    virtual bool HandleRightMouseDown(QMouseEvent*) { return false; }
    virtual void HandleMouseDown(QMouseEvent*) {}

private:
    void UpdateSortIndicator();

    LWindow* window_;
    LCocoaOutlineViewManager* outlineManager_ = nullptr;
    std::uint64_t beginUpdatesCounter_ = 0;
    bool editable_ = false;
    bool singleRowSelection_ = false;
    bool sortableHeader_ = false;
    bool hierarchical_ = false;
    bool hasCheckboxes_ = false;
    bool modifiedKey_ = false;
    bool applyingWidth_ = false;
    std::vector<LTableColumn> columns_;
    std::vector<LSortDescriptor> sortDescriptors_;
};

// Makes the cell fields and hands their edits to the manager.
class LCocoaOutlineViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LCocoaOutlineViewDelegate(LCocoaOutlineViewImpl* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    LCocoaOutlineViewImpl* view_;
};
