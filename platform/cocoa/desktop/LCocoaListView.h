#pragma once
// The list view: a flat, multi-column outline (every row top-level, none with
// children). LCocoaListViewImpl is the view, LCocoaListViewHeader its column
// header, LCocoaListViewRowModel one row with a cell per column, and
// LCocoaListViewManager the model that owns the columns, the rows and the
// handlers of portable code. Platform code only; main thread.
//
// A data column is an index into the column identifiers in the order of the
// column table ("<title>_<index>"), whatever order the columns are shown in;
// a row is a position among the rows. The check-box column is a table column
// but no data column.

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/LString.h"
#include "platform/cocoa/desktop/LCocoaOutlineViewHeader.h"
#include "platform/cocoa/desktop/LCocoaOutlineViewManager.h"

class LCocoaListViewManager;
class LCocoaPullDownListImpl;
class LFixedSizePool;
class LListViewDragHandler;
class LListViewDropDownHandler;
class LListViewLabelEditHandler;
class LListViewSorter;

struct LListFlags {
    bool sortableHeader = false;
    bool unused2 = false;
    bool unused3 = false;
    bool editable = false;
    bool singleSelection = false;
    bool noEmptySelection = false;
    bool noHorizontalScroller = false;
};

// One record of a column table; the table ends with a record whose title is
// null.
struct LListViewColumn {
    const char* title = nullptr;
    std::int32_t widthChars = 0;
    std::int64_t alignment = kLTextAlignLeft;
    bool stretch = false;
};

// One record of the drop-down column table: a display position (the table
// ends at a negative one or one past the columns) and a value of the caller's.
struct LListViewDropDownColumn {
    std::int32_t position;
    std::int32_t value;
};

inline constexpr char kLListViewCheckboxColumnID[] = "LV_CHECKBOX_COLUMN";
inline constexpr char kLListViewRowModelType[] = "com.orvelsoftware.LCocoaListViewRowModel";

class LCocoaListViewImpl : public LCocoaOutlineViewImpl {
    Q_OBJECT
public:
    LCocoaListViewImpl(const QRect& rect, LWindow* window, QWidget* parent);
    ~LCocoaListViewImpl() override;

    void SetDefaultSettingsAndFlags(const LListFlags& flags);
    LCocoaListViewManager* Manager() const { return manager_.get(); }
    // The view owns the manager.
    void SetManager(std::unique_ptr<LCocoaListViewManager> manager);
    std::unique_ptr<LCocoaListViewManager> TakeManager();
    const QString& DefaultText() const { return defaultText_; }
    void SetDefaultText(const char* text);

    // Starts editing the cell at the row and display position.
    void EditItem(int row, int column);
    // Editability of the column at the display position.
    void SetColumnEditable(int column, bool editable);
    // Row and cell rectangles: {left, top, right, bottom}.
    struct Bounds {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Bounds&) const = default;
    };
    // Backing pixels of the view.
    Bounds GetRowBounds(int row);
    // Points of the view.
    Bounds GetCellBounds(int row, int column);

    // A background picture in the bottom-right corner of the visible area.
    void SetBackgroundImage(const QImage* image);
    void LayoutBackgroundImage();
    QLabel* BackgroundImageView() const { return backgroundImage_; }

    void TextFieldReceivedFocus(LCocoaOutlineViewTextField* field) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool HandleRightMouseDown(QMouseEvent* event) override;
    void HandleMouseDown(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    std::unique_ptr<LCocoaListViewManager> manager_;
    QString defaultText_;
    bool noEmptySelection_ = false;
    QLabel* backgroundImage_ = nullptr;
    QImage backgroundPicture_;
};

// The column header: a right press sends the view's right-click command.
class LCocoaListViewHeader : public LCocoaOutlineViewHeader {
    Q_OBJECT
public:
    LCocoaListViewHeader(LWindow* window, QWidget* parent);
    LWindow* KestWindow() const { return window_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    LWindow* window_;
};

class LCocoaListViewRowModel : public LCocoaOutlineViewRowModel, public LCocoaOutlineViewRowDelegate {
public:
    explicit LCocoaListViewRowModel(int columnCount);
    // Rows come from a pool of huge-page blocks, like their cells.
    static void* operator new(std::size_t size);
    static void operator delete(void* row, std::size_t size) noexcept;
    // Has the memory of that many rows of that many columns mapped and
    // faulted in, by the calling thread (any thread).
    static void ReserveRows(std::size_t rows, std::size_t columns);

    // The cell of the column, made when missing; the first cell a row gets
    // shows the row's image. Cells live inside the row: a cell pointer stays
    // good until the row gets more cells than its column count.
    LCocoaOutlineViewItemModel* GetOrCreateItem(const QString& columnId);
    LCocoaOutlineViewItemModel* ItemForColumn(const QString& columnId) override;
    QString TextForColumn(const QString& columnId) override;
    const LGuiCocoaImage* ImageForColumn(const QString& columnId);
    std::uint64_t DataForColumn(const QString& columnId);
    void SetText(const char* text, const QString& columnId);
    void SetImage(const LGuiCocoaImage& image, const QString& columnId);
    void SetData(std::uint64_t data, const QString& columnId);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    void PrefetchValues() const override {
        const char* first = reinterpret_cast<const char*>(items_.data());
        const char* end = reinterpret_cast<const char*>(items_.data() + items_.size());
        for (const char* line = first; line < end; line += 64) __builtin_prefetch(line);
    }

private:
    struct Cell {
        QString columnId;
        LCocoaOutlineViewItemModel item;
    };
    // The cells of a row of up to kPooledCells come from pools of huge-page
    // blocks (LFixedSizePool), so that a list of hundreds of thousands of
    // rows does not fault its memory in page by page; bigger rows, and all
    // rows under AddressSanitizer, use the heap.
    static constexpr std::size_t kPooledCells = 16;
    static LFixedSizePool* CellPool(std::size_t count);
    static Cell* AllocateCells(std::size_t count);
    static void FreeCells(Cell* cells, std::size_t count) noexcept;
    struct CellAllocator {
        using value_type = Cell;
        template <class>
        struct rebind {
            using other = CellAllocator;
        };
        Cell* allocate(std::size_t count) { return AllocateCells(count); }
        void deallocate(Cell* cells, std::size_t count) noexcept { FreeCells(cells, count); }
        bool operator==(const CellAllocator&) const = default;
    };
    std::vector<Cell, CellAllocator> items_;
};

class LCocoaListViewManager : public LCocoaOutlineViewManager {
    Q_OBJECT
public:
    // The column table ends with a null title; widths are read from the
    // settings section when one is given.
    LCocoaListViewManager(LCocoaListViewImpl* listView, const LListViewColumn* columns, const char* settingsSection,
                          LWindow* window);
    ~LCocoaListViewManager() override;

    LCocoaListViewImpl* ListView() const { return listView_; }
    LCocoaListViewHeader* Header() const { return header_; }
    int DataColumnCount() const { return static_cast<int>(columnIDs_.size()); }

    // Columns.
    void SaveColumnWidths(const char* section);
    void LoadColumnWidths(const char* section);
    void AdjustColumns(const LListViewColumn* columns);
    void ResizeColumns(int count, int columnToStretch, int minWidthPixels);
    void RearrangeColumns(int count, const std::int32_t* order);
    // Scrolls the rows sideways so the data column starts at the left edge
    // (as far as the columns after it allow).
    void ScrollColumnToLeft(int column);
    std::int32_t GetColumnWidth(int column) const;
    void SetColumnWidth(double width, int column);
    void ShowHideColumn(int column, bool hide);
    bool IsColumnHidden(int column) const;
    void SetColumnHeaderTitle(const char* title, int column);
    void ShowHeader(bool show);
    QRect GetHeaderItemRect() const;
    // The data column of the cell holding the view; -1 for none or the
    // check-box column.
    int DataColumnForView(QWidget* view) const;
    std::unique_ptr<LCocoaListViewRowModel> CreateRow() const;
    LCocoaListViewRowModel* RowAtIndex(int row) const;

    // Rows. Each answers the new row's number; parent and child-row arguments
    // are ignored: a list row has neither.
    int AddRow(const char* text, const char* parent, bool canHaveChildRows, bool expanded);
    int AddRow(const char* const* texts, int count, const char* parent, bool canHaveChildRows, bool expanded);
    int AddRow(const char* text, const char* parent, bool canHaveChildRows, bool expanded, int image,
               bool alternateImage);
    int AddRow(const char* const* texts, int count, const char* parent, bool canHaveChildRows, bool expanded,
               int image, bool alternateImage);
    int AddRowWithData(const char* text, const char* parentText, bool canHaveChildRows, bool expanded, int image,
                       bool alternateImage, std::uint64_t data);
    int AddRowWithData(const char* const* texts, int count, const char* parentText, bool canHaveChildRows,
                       bool expanded, int image, bool alternateImage, std::uint64_t data);
    int AddRowWithIndex(const char* text, int parentIndex, bool canHaveChildRows, bool expanded, int image,
                        bool alternateImage, std::uint64_t data);
    int AddRowWithIndex(const char* const* texts, int count, int parentIndex, bool canHaveChildRows, bool expanded,
                        int image, bool alternateImage, std::uint64_t data);
    int InsertRow(const char* text, int index, bool canHaveChildRows, bool expanded, int image, bool alternateImage,
                  std::uint64_t data);
    void SetImageForRow(LCocoaListViewRowModel* row, const QString& columnId, int image, bool alternateImage);

    // Cells.
    void SetItemText(const char* text, int row, int column);
    char* GetItemText(char* textBuffer, int row, int column) const;
    void GetItemLongText(LString* text, int row, int column) const;
    void SetItemImage(int image, int row, int column, bool alternateImage);
    std::int32_t GetItemImage(int row, int column, bool alternateImage) const;
    void SetItemData(std::uint64_t data, int row, int column);
    std::uint64_t GetItemData(int row, int column) const;

    // Finding: the first matching row at or after the start, -1 when none.
    int FindRowWithText(const char* text, int column, int startRow) const;
    int FindRowWithText(const char* text, const std::int32_t* columns, int startRow, bool partialMatch,
                        bool ignoreCase) const;
    int FindRowWithTextPartialMatch(const char* text, int column, int startRow, bool ignoreCase) const;
    int FindRowWithData(std::uint64_t data, int column, int startRow) const;
    void DeleteRowWithText(const char* text);

    // Sorting.
    LSortDescriptor SortDescriptorForColumn(const QString& columnId, bool ascending);
    void SortRowsUsingColumn(int column);
    void SortRowsUsingColumn(int column, bool ascending);
    int GetSortColumn() const;
    bool IsSortAscending() const;
    LListViewSorter* LvSorter() const { return sorter_; }
    void SetLvSorter(LListViewSorter* sorter);

    // Check boxes.
    bool HasCheckboxColumn() const { return hasCheckboxColumn_; }
    void SetHasCheckboxColumn(bool has);
    void ChangeCheckState(int row, bool check);
    bool IsRowChecked(int row) const;
    void ShowCheck(int row, bool show);
    void HandleCheckboxClick();

    // Drop-down cells.
    void SetDropDownColumns(const LListViewDropDownColumn* records);
    LListViewDropDownHandler* DropDownColumnsHandler() const { return dropDownHandler_; }
    void SetDropDownColumnsHandler(LListViewDropDownHandler* handler) { dropDownHandler_ = handler; }
    LCocoaPullDownListImpl* OpenedPDL() const { return openedPDL_; }
    void MenuWillOpen(LCocoaPullDownListImpl* pullDown);
    void MenuDidClose(LCocoaPullDownListImpl* pullDown);
    void HandlePDLItemSelection(LCocoaPullDownListImpl* pullDown);
    // Puts the pull-downs into the drop-down cells of those rows.
    void ShowDropDownCells(int firstRow, int lastRow);

    // Label editing.
    LListViewLabelEditHandler* EditHandler() const { return labelEditHandler_; }
    void SetEditHandler(LListViewLabelEditHandler* handler) { labelEditHandler_ = handler; }
    void HandleBeginEditing(LCocoaOutlineViewTextField* field) override;
    void HandleEndEditing(LCocoaOutlineViewTextField* field, const QString& text) override;

    // Dragging rows out: rows can be picked up only while a handler takes
    // the drag.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    LListViewDragHandler* LvDragHandler() const { return dragHandler_; }
    void SetLvDragHandler(LListViewDragHandler* handler) { dragHandler_ = handler; }
    void DraggingSessionWillBegin(const LTreeNodeList& nodes, const void* session);
    void DraggingSessionMoved(const void* session, const QPointF& screenPoint);
    void DraggingSessionEnded(const void* session, const QPointF& screenPoint);
    const void* DraggingSession() const { return draggingSession_; }

    // Selected rows.
    // The nodes of the selected rows in row order; null when none.
    std::unique_ptr<LTreeNodeList> CreateSelectedRowsArray() const;
    struct RowIterator {
        LCocoaListViewImpl* listView = nullptr;
        int position = 0;
    };
    void DeleteRowUsingIterator(const RowIterator& iterator, const LTreeNodeList* selectedRows);
    void EndSelectedRowsIteration(const LTreeNodeList* startingRows);

    // The base's hooks.
    LTreeNode* TreeNodeOfRow(int row, LTreeNode* parent) const override;
    int IndexOfNode(const LTreeNode* node) const override;
    void OutlineViewSelectionDidChange() override;
    bool CellHasCheckBox(const LTreeNode* node, int column) const override;
    QVariant CellData(const QModelIndex& index, int role) const override;
    void CheckBoxClicked(LTreeNode* node, bool on) override;
    bool CellIsEditable(const LTreeNode* node, int column) const override;
    QWidget* CreateCellEditor(QWidget* parent, const QModelIndex& index) override;

private:
    int AppendRow(std::unique_ptr<LCocoaListViewRowModel> row);
    std::unique_ptr<LCocoaListViewRowModel> MakeRow(const char* const* texts, int count, int image, bool withData,
                                                    std::uint64_t data, bool imageInFirstColumn);
    LCocoaOutlineViewItemModel* CellAt(int row, int column) const;
    int CompareCells(const LCocoaOutlineViewItemModel* a, const LCocoaOutlineViewItemModel* b);
    // The cell's key for a sort: its text in the numeric order without a
    // sorter, else the sorter's key (false when it makes none).
    bool MakeSortKey(const LCocoaOutlineViewItemModel* cell, LListViewSortKey& key);
    int FindWithPredicate(int startRow, const std::function<bool(LCocoaListViewRowModel*)>& predicate) const;

    LCocoaListViewImpl* listView_;
    LCocoaListViewHeader* header_ = nullptr;
    LListViewLabelEditHandler* labelEditHandler_ = nullptr;
    LListViewSorter* sorter_ = nullptr;
    // The cell texts handed to the sorter, as UTF-8, reused from cell to cell.
    std::string sortTextA_, sortTextB_;
    LListViewDragHandler* dragHandler_ = nullptr;
    LListViewDropDownHandler* dropDownHandler_ = nullptr;
    bool hasCheckboxColumn_ = false;
    bool showsDropDownCells_ = false;
    LCocoaPullDownListImpl* openedPDL_ = nullptr;
    // The column last brought to the left edge, held there while the view's
    // width or the columns change until the user scrolls sideways; -1 when
    // none.
    int pinnedLeftColumn_ = -1;
    bool pinning_ = false;
    void KeepPinnedColumnAtLeft();
};

// The list drag under way in the process, if any.
struct LListViewCurrentDrag {
    LListViewDragHandler* handler = nullptr;
    const void* session = nullptr;
    LCocoaListViewImpl* view = nullptr;
};
const LListViewCurrentDrag& LListViewGetCurrentDrag();
