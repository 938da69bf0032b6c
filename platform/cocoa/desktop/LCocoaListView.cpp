/*
 * Draws a flat, multi-column list on top of an outline view and lets callers fill, search, sort
 * and edit it by row and column number. The view draws and takes the mouse, and it owns a manager,
 * which keeps the rows as top-level nodes of the outline's tree; each row keeps its cells keyed by
 * column identifier. Column numbers come in two kinds: the manager's methods mostly take the order
 * of creation and translate it through columnIDs_, while the view's methods take positions as
 * displayed. Adding a row puts it in the tree at once and only queues the reload of the view.
 * Sorting runs through descriptors whose closures call back into the manager, so a sorter set
 * there also serves descriptors made earlier.
 */
#include "platform/cocoa/desktop/LCocoaListView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QHeaderView>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/memory/LFixedSizePool.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/LFormat.h"
#include "foundation/text/LString.h"
#include "foundation/text/LUtf.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LListViewHandlers.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// The buffer's size is not passed, so textBuffer must hold kLShortStringSize bytes: the text is
// cut to at most one less, which leaves room for the terminator.
void CopyOut(const QString& text, char* textBuffer) {
    const QByteArray bytes = text.toUtf8();
    const std::size_t length =
        Utf8CutLength(bytes.constData(), static_cast<std::size_t>(bytes.size()), kLShortStringSize - 1);
    std::memcpy(textBuffer, bytes.constData(), length);
    textBuffer[length] = '\0';
}

// Numbers start at 1, so the first column's width is kept under "ColumnWidth1". The constructor
// and the save and load methods must keep to the same numbering.
std::string ColumnWidthKey(int number) {
    char key[32];
    LFormatInto(key, sizeof key, "ColumnWidth%d", number);
    return key;
}

}  // namespace

// --- LCocoaListViewImpl ---------------------------------------------------

LCocoaListViewImpl::LCocoaListViewImpl(const QRect& rect, LWindow* window, QWidget* parent)
    : LCocoaOutlineViewImpl(rect, window, parent) {}

// manager_ is destroyed before the base class's destructor runs, so the base's pointer to it is
// cleared here first; otherwise the base would be left with a dangling manager while it is torn
// down.
LCocoaListViewImpl::~LCocoaListViewImpl() {
    if (manager_) manager_->SetAsyncValid(false);
    SetOutlineManager(nullptr);
}

// Apply the flags before creating the manager: its constructor reads IsEditable() and
// HasSortableHeader() once, to decide whether the first column can be edited and how the new
// header behaves.
void LCocoaListViewImpl::SetDefaultSettingsAndFlags(const LListFlags& flags) {
    header()->setSectionsMovable(false);
    setSelectionMode(flags.singleSelection ? QAbstractItemView::SingleSelection
                                           : QAbstractItemView::ExtendedSelection);
    SetSingleRowSelection(flags.singleSelection);
    SetEditable(flags.editable);
    SetSortableHeader(flags.sortableHeader);
    setHorizontalScrollBarPolicy(flags.noHorizontalScroller ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    noEmptySelection_ = flags.noEmptySelection;
}

// The order matters. The base is pointed at the new manager before the assignment destroys the old
// one, so it never holds a pointer to a deleted object. A null manager leaves the view without
// one, which the methods here check for.
void LCocoaListViewImpl::SetManager(std::unique_ptr<LCocoaListViewManager> manager) {
    if (manager_) manager_->SetAsyncValid(false);
    SetOutlineManager(manager.get());
    manager_ = std::move(manager);
}

// Hands the manager to the caller alive: the view forgets it, but unlike SetManager this does not
// mark its asynchronous work as invalid. Until another manager is set, the view paints no default
// text and answers empty bounds.
std::unique_ptr<LCocoaListViewManager> LCocoaListViewImpl::TakeManager() {
    SetOutlineManager(nullptr);
    return std::move(manager_);
}

void LCocoaListViewImpl::SetDefaultText(const char* text) {
    defaultText_ = LDisplayText(text);
    viewport()->update();
}

// The column is a display position, translated to the table's own index. A row or column out of
// range, or a row without a node, is ignored.
void LCocoaListViewImpl::EditItem(int row, int column) {
    if (!manager_ || row < 0 || row >= manager_->RowCount() || column < 0 || column >= TableColumnCount()) return;
    const int logical = ColumnAtDisplayPosition(column);
    LTreeNode* node = ItemAtRow(row);
    if (!node) return;
    const bool wasEditable = TableColumn(logical).editable;
    const bool viewEditable = IsEditable();
    // The field is made editable for this edit even in a column that is not.
    TableColumn(logical).editable = true;
    // Both the column and the view must allow editing at the moment edit() is called, since Qt
    // opens no editor on an item that is not editable. Both settings are put back right
    // afterwards, so later clicks follow the original rules.
    SetEditable(true);
    const QModelIndex index = IndexOfNode(node, logical);
    setCurrentIndex(index);
    edit(index);
    TableColumn(logical).editable = wasEditable;
    SetEditable(viewEditable);
}

void LCocoaListViewImpl::SetColumnEditable(int column, bool editable) {
    SetTableColumnEditable(ColumnAtDisplayPosition(column), editable);
}

// Gives the row's rectangle in device pixels, relative to this view and as wide as the viewport
// whatever the columns' widths. With a scale of 2, a row at y 30, 20 high, in a viewport 200 wide
// and mapped to x 0, gives left 0, top 60, right 400, bottom 100. Right and bottom lie just past
// the row.
LCocoaListViewImpl::Bounds LCocoaListViewImpl::GetRowBounds(int row) {
    if (row < 0 || !manager_) return {};
    // A reload may still be queued after rows were added. It is carried out now, because the
    // rectangle below comes from the view's layout and not from the tree.
    manager_->ReloadAndRestoreSelectionsNow(true);
    LTreeNode* node = ItemAtRow(row);
    if (!node) return {};
    const QRect rect = visualRect(IndexOfNode(node, 0));
    if (!rect.isValid()) return {};
    const double scale = devicePixelRatioF();
    const QRect inView(viewport()->mapTo(this, QPoint(0, rect.top())), QSize(viewport()->width(), rect.height()));
    Bounds bounds;
    bounds.left = static_cast<std::int32_t>(inView.x() * scale);
    bounds.top = static_cast<std::int32_t>(inView.y() * scale);
    bounds.right = bounds.left + static_cast<std::int32_t>(inView.width() * scale);
    bounds.bottom = bounds.top + static_cast<std::int32_t>(inView.height() * scale);
    return bounds;
}

// Unlike GetRowBounds, this runs no queued reload and answers in the view's own units, without the
// device scale. For a column that does not exist the result has no size but still marks where the
// row's first table column starts.
LCocoaListViewImpl::Bounds LCocoaListViewImpl::GetCellBounds(int row, int column) {
    if (row < 0 || !manager_ || row >= manager_->RowCount()) return {};
    LTreeNode* node = ItemAtRow(row);
    const int logical = ColumnAtDisplayPosition(column);
    if (!node) return {};
    QRect rect = visualRect(IndexOfNode(node, logical < 0 ? 0 : logical));
    if (logical < 0) rect.setSize(QSize(0, 0));
    const QPoint origin = viewport()->mapTo(this, rect.topLeft());
    Bounds bounds;
    bounds.left = origin.x();
    bounds.top = origin.y();
    bounds.right = bounds.left + rect.width();
    bounds.bottom = bounds.top + rect.height();
    return bounds;
}

// Keeps its own QImage copy, so the caller's image is not needed after the call. A null pointer or
// null image just removes the present picture. The picture is a label lying over the rows, which
// is why it is translucent and lets mouse events through to them.
void LCocoaListViewImpl::SetBackgroundImage(const QImage* image) {
    delete backgroundImage_;
    backgroundImage_ = nullptr;
    backgroundPicture_ = QImage();
    if (!image || image->isNull()) return;
    backgroundPicture_ = *image;
    backgroundImage_ = new QLabel(viewport());
    backgroundImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(backgroundImage_);
    effect->setOpacity(0.6);
    backgroundImage_->setGraphicsEffect(effect);
    backgroundImage_->setPixmap(QPixmap::fromImage(backgroundPicture_));
    backgroundImage_->show();
    LayoutBackgroundImage();
}

// Puts the picture in the bottom right corner of the viewport and on top of its siblings. It has
// to run again after whatever can move, uncover or overdraw the label: resizing, scrolling and
// selection changes call it.
void LCocoaListViewImpl::LayoutBackgroundImage() {
    if (!backgroundImage_) return;
    // The size is in points: a picture of 200 x 100 pixels with a ratio of 2 takes 100 x 50. In a
    // viewport 300 wide its left edge is then 299 + 1 - 100 = 200, the 1 being there because
    // QRect::right() is the last column inside the rectangle.
    const QSize size = backgroundPicture_.size() / std::max(1.0, backgroundPicture_.devicePixelRatio());
    const QRect visible = viewport()->rect();
    backgroundImage_->setGeometry(visible.right() + 1 - size.width(), visible.bottom() + 1 - size.height(),
                                  size.width(), size.height());
    backgroundImage_->raise();
    backgroundImage_->update();
}

void LCocoaListViewImpl::TextFieldReceivedFocus(LCocoaOutlineViewTextField* field) {
    if (manager_) manager_->TextFieldReceivedFocus(field);
}

// The rows are painted first, then the default text over the empty area, 20 below the top. The
// manager's count decides, so the text goes as soon as a row is in the tree and the view is next
// painted.
void LCocoaListViewImpl::paintEvent(QPaintEvent* event) {
    LCocoaOutlineViewImpl::paintEvent(event);
    if (!manager_ || manager_->RowCount() > 0 || defaultText_.isEmpty()) return;
    QPainter painter(viewport());
    painter.setFont(LSystemQFont(14.0f, false, false));
    painter.setPen(IsDarkAppearance() ? QColor(205, 205, 205) : QColor(Qt::darkGray));
    const QRect visible = viewport()->rect();
    painter.drawText(QRect(visible.x(), 20, visible.width(), visible.height()), Qt::AlignHCenter | Qt::AlignTop,
                     defaultText_);
}

void LCocoaListViewImpl::resizeEvent(QResizeEvent* event) {
    LCocoaOutlineViewImpl::resizeEvent(event);
    LayoutBackgroundImage();
}

// Scrolling a viewport's contents carries its child widgets along. The picture is such a child and
// would drift away with the rows if it were not put back in its corner.
void LCocoaListViewImpl::scrollContentsBy(int dx, int dy) {
    LCocoaOutlineViewImpl::scrollContentsBy(dx, dy);
    LayoutBackgroundImage();
}

bool LCocoaListViewImpl::HandleRightMouseDown(QMouseEvent*) {
    return LViewSendCommandWithKey(LNativeViewOf(this), &kLRightClickCommandKey, KestWindow());
}

void LCocoaListViewImpl::HandleMouseDown(QMouseEvent*) { LViewLoseEditControlFocus(this); }

// --- LCocoaListViewHeader -------------------------------------------------

LCocoaListViewHeader::LCocoaListViewHeader(LWindow* window, QWidget* parent)
    : LCocoaOutlineViewHeader(parent), window_(window) {
    // QHeaderView reports clicks on its sections only while they are clickable, and sorting by a
    // click on a header depends on that.
    setSectionsClickable(true);
    setHighlightSections(false);
}

// On macOS Qt reports the Control key as MetaModifier, so a Control-click counts as a right click.
// The command is sent in the name of the list, not the header, so the window sees one source for
// both. When no command is delivered the press goes on as an ordinary header press.
void LCocoaListViewHeader::mousePressEvent(QMouseEvent* event) {
    const bool right = event->button() == Qt::RightButton ||
                       (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier));
    if (right && parentWidget() &&
        LViewSendCommandWithKey(LNativeViewOf(parentWidget()), &kLRightClickCommandKey, window_)) {
        return;
    }
    LCocoaOutlineViewHeader::mousePressEvent(event);
}

// --- LCocoaListViewRowModel -----------------------------------------------

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// Never destroyed: rows may outlive every other object at exit.
LFixedSizePool& RowPool() {
    // Each slot fits exactly one row object, which is why operator new and operator delete below
    // compare the size before they use the pool. Builds with AddressSanitizer go without pools, so
    // that every row is a heap block the tool can watch.
    static LFixedSizePool* pool = new LFixedSizePool(sizeof(LCocoaListViewRowModel), alignof(LCocoaListViewRowModel));
    return *pool;
}
#endif

}  // namespace

// There is one pool for each block length from 1 to kPooledCells, so a block of 3 cells comes from
// pools[3] with slots of 3 * sizeof(Cell). A count of 0, a larger count or an AddressSanitizer
// build gives null, which tells the callers to use the heap.
LFixedSizePool* LCocoaListViewRowModel::CellPool(std::size_t count) {
#if !defined(__SANITIZE_ADDRESS__)
    // Never destroyed, like the rows' pool.
    static LFixedSizePool* const* pools = [] {
        static LFixedSizePool* made[kPooledCells + 1] = {};
        for (std::size_t n = 1; n <= kPooledCells; ++n) made[n] = new LFixedSizePool(n * sizeof(Cell), alignof(Cell));
        return made;
    }();
    if (count > 0 && count <= kPooledCells) return pools[count];
#endif
    (void)count;
    return nullptr;
}

// Worth calling before a large fill. The columns argument picks the cell pool by block length, so
// pass the number of columns the rows will be created with; beyond kPooledCells only the row
// objects are reserved.
void LCocoaListViewRowModel::ReserveRows(std::size_t rows, std::size_t columns) {
#if !defined(__SANITIZE_ADDRESS__)
    RowPool().Reserve(rows);
    if (LFixedSizePool* cells = CellPool(columns)) cells->Reserve(rows);
#else
    (void)rows;
    (void)columns;
#endif
}

// Returns raw storage: no Cell is constructed in it. Failure is reported by an exception, so a
// caller never has to check for null.
LCocoaListViewRowModel::Cell* LCocoaListViewRowModel::AllocateCells(std::size_t count) {
    LFixedSizePool* pool = CellPool(count);
    void* cells = pool ? pool->Allocate() : ::operator new(count * sizeof(Cell));
    if (cells == nullptr) throw std::bad_alloc();
    return static_cast<Cell*>(cells);
}

// The count must be the one given to AllocateCells, because it alone decides which pool, or the
// heap, the block goes back to. The cells must be destroyed already; only the storage is released
// here.
void LCocoaListViewRowModel::FreeCells(Cell* cells, std::size_t count) noexcept {
    if (LFixedSizePool* pool = CellPool(count)) {
        pool->Free(cells);
    } else {
        ::operator delete(cells);
    }
}

// A derived class of another size inherits this operator but would not fit a slot, so it is taken
// from the heap.
void* LCocoaListViewRowModel::operator new(std::size_t size) {
#if !defined(__SANITIZE_ADDRESS__)
    if (size == sizeof(LCocoaListViewRowModel)) {
        if (void* slot = RowPool().Allocate()) return slot;
        throw std::bad_alloc();
    }
#endif
    return ::operator new(size);
}

// Makes the same choice by size as operator new. Change the two together, or a pool slot would be
// handed to the heap or a heap block to the pool.
void LCocoaListViewRowModel::operator delete(void* row, std::size_t size) noexcept {
#if !defined(__SANITIZE_ADDRESS__)
    if (size == sizeof(LCocoaListViewRowModel)) {
        RowPool().Free(row);
        return;
    }
#endif
    (void)size;
    ::operator delete(row);
}

// The row is its own delegate, so questions about its columns come back to the methods below. A
// negative column count is raised to 0 before the cast, which would otherwise turn -1 into an
// enormous reservation.
LCocoaListViewRowModel::LCocoaListViewRowModel(int columnCount) {
    delegate = this;
    items_.reserve(static_cast<std::size_t>(std::max(0, columnCount)));
}

// Searches the cells in order, which suits the few a row has. Null means that nothing was ever set
// in this column; a row holds no cells for such columns.
LCocoaOutlineViewItemModel* LCocoaListViewRowModel::ItemForColumn(const QString& columnId) {
    for (Cell& cell : items_) {
        if (cell.columnId == columnId) return &cell.item;
    }
    return nullptr;
}

// The result points into items_. Adding a further cell beyond the reserved number may move the
// cells, so do not keep the pointer across a call that can create one.
LCocoaOutlineViewItemModel* LCocoaListViewRowModel::GetOrCreateItem(const QString& columnId) {
    if (LCocoaOutlineViewItemModel* item = ItemForColumn(columnId)) return item;
    Cell& cell = items_.emplace_back(Cell{columnId, {}});
    // The row's image shows in the first cell it gets.
    cell.item.canShowImage = items_.size() == 1;
    return &cell.item;
}

QString LCocoaListViewRowModel::TextForColumn(const QString& columnId) {
    const LCocoaOutlineViewItemModel* item = ItemForColumn(columnId);
    return item ? item->text : QString();
}

// A cell without an image and a missing cell both answer null, so callers need a single check.
const LGuiCocoaImage* LCocoaListViewRowModel::ImageForColumn(const QString& columnId) {
    const LCocoaOutlineViewItemModel* item = ItemForColumn(columnId);
    return item && !item->image.IsEmpty() ? &item->image : nullptr;
}

// A missing cell answers 0, the same as a cell whose data is 0.
std::uint64_t LCocoaListViewRowModel::DataForColumn(const QString& columnId) {
    const LCocoaOutlineViewItemModel* item = ItemForColumn(columnId);
    return item ? item->data : 0;
}

void LCocoaListViewRowModel::SetText(const char* text, const QString& columnId) {
    GetOrCreateItem(columnId)->SetText(LDisplayText(text));
}

// An explicit image may show in any column; without this call only the first cell created in the
// row is allowed to show one.
void LCocoaListViewRowModel::SetImage(const LGuiCocoaImage& image, const QString& columnId) {
    LCocoaOutlineViewItemModel* item = GetOrCreateItem(columnId);
    item->image = image;
    item->canShowImage = true;
}

void LCocoaListViewRowModel::SetData(std::uint64_t data, const QString& columnId) {
    GetOrCreateItem(columnId)->data = data;
}

// --- LCocoaListViewManager: creation and columns --------------------------

LCocoaListViewManager::LCocoaListViewManager(LCocoaListViewImpl* listView, const LListViewColumn* columns,
                                             const char* settingsSection, LWindow* window)
    : LCocoaOutlineViewManager(listView, window), listView_(listView) {
    if (!listView) return;
    listView->SetOutlineManager(this);
    // A window manager sizes a new window after it is shown, and the columns
    // settle after a fill: both change the sideways range, which would leave
    // the pinned column off the edge with a strip of the one before it.
    QScrollBar* sideways = listView->horizontalScrollBar();
    connect(sideways, &QScrollBar::rangeChanged, this, [this] { KeepPinnedColumnAtLeft(); });
    // A scroll action by the user ends the pinning. KeepPinnedColumnAtLeft moves the bar with
    // setValue(), which does not emit actionTriggered, so its own scrolling leaves the pin in
    // place.
    connect(sideways, &QScrollBar::actionTriggered, this, [this] { pinnedLeftColumn_ = -1; });
    const float charWidth = window && window->charWidthPoints > 0 ? window->charWidthPoints : 7.0f;
    header_ = new LCocoaListViewHeader(window, listView);
    listView->InstallHeader(header_);
    // The setting may have been made before this header was installed, so it is given again to
    // reach the new one.
    listView->SetSortableHeader(listView->HasSortableHeader());
    // The records end at the first one without a title; a null array makes a list without columns.
    for (int i = 0; columns && columns[i].title; ++i) {
        const LListViewColumn& record = columns[i];
        char id[300];
        // The index keeps identifiers apart when two columns share a title: a first column "Name"
        // becomes "Name_0". Cells, sort descriptors and columnIDs_ all use this identifier, and
        // AdjustColumns relies on its form of title, underscore, number.
        LFormatInto(id, sizeof id, "%s_%d", record.title, i);
        LTableColumn column;
        column.identifier = QString::fromUtf8(id);
        if (i == 0) column0ID_ = column.identifier;
        column.title = LDisplayText(record.title);
        column.alignment = static_cast<int>(record.alignment);
        SetAlignment(column.identifier, static_cast<std::int32_t>(record.alignment));
        // Widths are given in characters: 10 characters at the fallback of 7.0 points make 70.
        // This is also the starting width when no settings section is given or no width is stored
        // in it.
        column.minWidth = static_cast<double>(charWidth * static_cast<float>(record.widthChars));
        column.width = settingsSection ? SettingsReadDouble(settingsSection, ColumnWidthKey(i + 1).c_str(),
                                                            column.minWidth)
                                       : column.minWidth;
        column.userResizable = true;
        column.autoresizes = record.stretch;
        column.prototype = SortDescriptorForColumn(column.identifier, true);
        // The list starts out sorted by its first column, ascending, so GetSortColumn answers 0
        // until another order is chosen.
        if (i == 0) sortDesc_.push_back(column.prototype);
        column.editable = listView->IsEditable() && i == 0;
        columnIDs_.push_back(column.identifier);
        listView->AddTableColumn(column);
    }
}

LCocoaListViewManager::~LCocoaListViewManager() = default;

// Numbers are given from left to right and hidden columns take none: with the second of three
// columns hidden, the first is saved as ColumnWidth1 and the third as ColumnWidth2.
void LCocoaListViewManager::SaveColumnWidths(const char* section) {
    if (!listView_ || !section) return;
    int number = 0;
    for (int position = 0; position < listView_->TableColumnCount(); ++position) {
        const int logical = listView_->ColumnAtDisplayPosition(position);
        if (logical < 0 || listView_->TableColumn(logical).hidden) continue;
        char value[64];
        LFormatInto(value, sizeof value, "%.16f", listView_->TableColumnWidth(logical));
        SettingsWriteStringCurrentUser(section, ColumnWidthKey(++number).c_str(), value);
    }
}

// Counts the shown columns just as SaveColumnWidths does, so widths return to the right columns
// only if the order and the hidden columns are those of the time of saving. A width that was not
// stored falls back to the column's minimum.
void LCocoaListViewManager::LoadColumnWidths(const char* section) {
    if (!listView_ || !section) return;
    int number = 0;
    for (int position = 0; position < listView_->TableColumnCount(); ++position) {
        const int logical = listView_->ColumnAtDisplayPosition(position);
        if (logical < 0 || listView_->TableColumn(logical).hidden) continue;
        const double width = SettingsReadDouble(section, ColumnWidthKey(++number).c_str(),
                                                listView_->TableColumn(logical).minWidth);
        listView_->SetTableColumnWidth(logical, width);
    }
    ReloadAndRestoreSelections();
}

// Shares the width left by the fixed columns equally among the stretching ones, counting 12 beside
// each column and 20 for the whole. In a viewport of 620 with two fixed columns of 100, fixed is
// 20 + 112 + 112 = 244, and each of two stretching columns gets (620 - 244) / 2 - 12 = 176.
void LCocoaListViewManager::AdjustColumns(const LListViewColumn* columns) {
    if (!listView_) return;
    double fixed = 20.0;
    int stretchCount = 0;
    auto find = [&](const char* title) {
        const QString prefix = LDisplayText(title) + "_";
        for (int logical = 0; logical < listView_->TableColumnCount(); ++logical) {
            if (listView_->TableColumn(logical).identifier.startsWith(prefix)) return logical;
        }
        return -1;
    };
    for (int i = 0; columns && columns[i].title; ++i) {
        const int logical = find(columns[i].title);
        if (logical < 0) continue;
        LTableColumn& column = listView_->TableColumn(logical);
        column.minWidth = columns[i].widthChars * 8.0 - 12.0;
        if (!columns[i].stretch) {
            fixed += std::max(column.width, column.minWidth) + 12.0;
        } else {
            ++stretchCount;
        }
    }
    if (stretchCount > 0) {
        const double share = (listView_->viewport()->width() - fixed) / stretchCount - 12.0;
        // No null check is needed here: a stretchCount above 0 means the loop above has read
        // records from the array.
        for (int i = 0; columns[i].title; ++i) {
            if (!columns[i].stretch) continue;
            const int logical = find(columns[i].title);
            // In a narrow view the share can fall below the minimum or even below zero. The
            // minimum wins then, and the columns run past the right edge.
            if (logical >= 0) listView_->SetTableColumnWidth(logical, std::max(listView_->TableColumn(logical).minWidth, share));
        }
    }
    ReloadAndRestoreSelections();
}

// Gives one column, named by display position, what the other columns among the first count leave
// free. With a viewport of 500 and others of 100 and 150, free is 500 - 112 - 162 = 226 and the
// column becomes 214 wide. Nothing changes when columnToStretch is not among those positions.
void LCocoaListViewManager::ResizeColumns(int count, int columnToStretch, int minWidthPixels) {
    if (!listView_ || !listView_->window()) return;
    double free = listView_->viewport()->width();
    int stretched = -1;
    for (int position = 0; position < count && position < listView_->TableColumnCount(); ++position) {
        const int logical = listView_->ColumnAtDisplayPosition(position);
        if (position == columnToStretch) {
            stretched = logical;
            continue;
        }
        free -= listView_->TableColumnWidth(logical) + 12.0;
    }
    if (stretched < 0) return;
    const double scale = std::max(1.0, listView_->devicePixelRatioF());
    // The minimum comes in device pixels and is turned into points first: 600 at a scale of 2 is
    // 300, so the column gets at least 288 after the 12 are taken off.
    listView_->SetTableColumnWidth(stretched, std::max(free, minWidthPixels / scale) - 12.0);
    ReloadAndRestoreSelections();
}

// order[p] is the data column to show at position p. Going from left to right keeps finished
// positions in place, as each next column comes from further right. For columns A B C and the
// order 2, 0, 1, C moves to the front, giving C A B, and the other two steps find their column in
// place. Entries out of range are skipped.
void LCocoaListViewManager::RearrangeColumns(int count, const std::int32_t* order) {
    if (!listView_ || !listView_->window()) return;
    for (int position = 0; order && position < count; ++position) {
        if (position >= DataColumnCount()) continue;
        const int column = order[position];
        if (column < 0 || column >= DataColumnCount()) continue;
        const int logical = listView_->FindTableColumn(columnIDs_[static_cast<std::size_t>(column)]);
        listView_->MoveColumn(listView_->DisplayPositionOfColumn(logical), position);
    }
    ReloadAndRestoreSelections();
}

// The column stays pinned after this call: each change of the scroll bar's range brings it back to
// the left edge, until the user scrolls or another column is pinned.
void LCocoaListViewManager::ScrollColumnToLeft(int column) {
    if (!listView_ || column < 0 || column >= DataColumnCount()) return;
    const int logical = listView_->FindTableColumn(columnIDs_[static_cast<std::size_t>(column)]);
    if (logical < 0) return;
    pinnedLeftColumn_ = logical;
    // The scroll bar's range follows the columns' widths once the view has
    // laid itself out (a window still being shown has not): scrolled now and
    // again when the events queued now have run.
    KeepPinnedColumnAtLeft();
    QTimer::singleShot(0, listView_, [this, list = QPointer<LCocoaListViewImpl>(listView_)] {
        if (list) KeepPinnedColumnAtLeft();
    });
}

void LCocoaListViewManager::KeepPinnedColumnAtLeft() {
    if (!listView_ || pinnedLeftColumn_ < 0 || pinning_) return;
    // Layout and width changes below can alter the scroll bar's range, whose signal calls this
    // method again. The flag stops that recursion.
    pinning_ = true;
    listView_->doItemsLayout();
    QHeaderView* header = listView_->header();
    // The column comes to the left edge only when the columns right of it
    // reach the view's right edge; else the end of the column left of it
    // stays in sight as a strip. The last column takes what they lack.
    const int lacking = header->sectionPosition(pinnedLeftColumn_) + listView_->viewport()->width() - header->length();
    // Runs from the right edge in display order and widens only the first column that is not
    // hidden, as a hidden one would add nothing to the visible length. With nothing lacking the
    // loop does not run.
    for (int at = header->count() - 1; lacking > 0 && at >= 0; --at) {
        const int last = header->logicalIndex(at);
        if (header->isSectionHidden(last)) continue;
        listView_->SetTableColumnWidth(last, listView_->TableColumnWidth(last) + lacking);
        listView_->doItemsLayout();
        break;
    }
    // Must come after the layout: a scroll bar limits its value to its present range, so an
    // outdated range would stop short of the column.
    listView_->horizontalScrollBar()->setValue(header->sectionPosition(pinnedLeftColumn_));
    pinning_ = false;
}

namespace {

// The table column of a data column; -1 for a column out of range.
int TableColumnOf(const LCocoaListViewImpl* view, const std::vector<QString>& ids, int column) {
    // Goes by identifier because a table column's index need not be its number in the order of
    // creation.
    if (!view || column < 0 || column >= static_cast<int>(ids.size())) return -1;
    return view->FindTableColumn(ids[static_cast<std::size_t>(column)]);
}

}  // namespace

// Answers 0 for a column that does not exist and drops the fraction of the width otherwise.
std::int32_t LCocoaListViewManager::GetColumnWidth(int column) const {
    const int logical = TableColumnOf(listView_, columnIDs_, column);
    return logical < 0 ? 0 : static_cast<std::int32_t>(listView_->TableColumnWidth(logical));
}

void LCocoaListViewManager::SetColumnWidth(double width, int column) {
    const int logical = TableColumnOf(listView_, columnIDs_, column);
    if (logical >= 0) listView_->SetTableColumnWidth(logical, width);
}

void LCocoaListViewManager::ShowHideColumn(int column, bool hide) {
    const int logical = TableColumnOf(listView_, columnIDs_, column);
    if (logical < 0) return;
    listView_->SetTableColumnHidden(logical, hide);
    ReloadAndRestoreSelections();
}

bool LCocoaListViewManager::IsColumnHidden(int column) const {
    const int logical = TableColumnOf(listView_, columnIDs_, column);
    return logical >= 0 && listView_->TableColumn(logical).hidden;
}

void LCocoaListViewManager::SetColumnHeaderTitle(const char* title, int column) {
    const int logical = TableColumnOf(listView_, columnIDs_, column);
    if (logical >= 0) listView_->SetTableColumnTitle(logical, LDisplayText(title));
}

void LCocoaListViewManager::ShowHeader(bool show) {
    if (listView_) listView_->setHeaderHidden(!show);
}

// The rectangle is relative to the header's parent, and empty while the header is hidden.
QRect LCocoaListViewManager::GetHeaderItemRect() const {
    if (!listView_ || listView_->isHeaderHidden()) return QRect();
    return listView_->header()->geometry();
}

// Finds the data column a widget inside the list, such as a cell's text field, lies in. The
// horizontal centre decides, so a field that slightly overlaps its neighbour still counts for its
// own column. Answers -1 for a widget outside the list or beyond the last column.
int LCocoaListViewManager::DataColumnForView(QWidget* view) const {
    if (!view || !listView_ || !listView_->isAncestorOf(view)) return -1;
    const QPoint centre = view->mapTo(listView_->viewport(), view->rect().center());
    const int logical = listView_->columnAt(centre.x());
    if (logical < 0) return -1;
    const QString& id = listView_->TableColumn(logical).identifier;
    for (std::size_t i = 0; i < columnIDs_.size(); ++i) {
        if (columnIDs_[i] == id) return static_cast<int>(i);
    }
    return -1;
}

std::unique_ptr<LCocoaListViewRowModel> LCocoaListViewManager::CreateRow() const {
    return std::make_unique<LCocoaListViewRowModel>(DataColumnCount());
}

LCocoaListViewRowModel* LCocoaListViewManager::RowAtIndex(int row) const {
    LTreeNode* node = TreeNodeOfRow(row, nullptr);
    // The cast is unchecked, so every row put into this manager's tree must be an
    // LCocoaListViewRowModel.
    return node ? static_cast<LCocoaListViewRowModel*>(node->row.get()) : nullptr;
}

// --- Rows -----------------------------------------------------------------

std::unique_ptr<LCocoaListViewRowModel> LCocoaListViewManager::MakeRow(const char* const* texts, int count, int image,
                                                                       bool withData, std::uint64_t data,
                                                                       bool imageInFirstColumn) {
    std::unique_ptr<LCocoaListViewRowModel> row = CreateRow();
    // Texts beyond the number of columns are dropped, and columns without a text get no cell here.
    // With data, each cell made gets the same value, so the row can be found by its data in any of
    // those columns.
    for (int i = 0; texts && i < count && i < DataColumnCount(); ++i) {
        const QString& id = columnIDs_[static_cast<std::size_t>(i)];
        row->SetText(texts[i], id);
        if (withData) row->SetData(data, id);
    }
    // An image is a position in images_; any number outside it, such as the -1 of the plain
    // AddRow, means no image.
    if (image >= 0 && image < static_cast<int>(images_.size()) && DataColumnCount() > 0) {
        row->SetImage(images_[static_cast<std::size_t>(image)], imageInFirstColumn ? column0ID_ : columnIDs_[0]);
    }
    return row;
}

// The row counts as soon as it is assigned, so its number can be returned although the view shows
// it only after the queued reload.
int LCocoaListViewManager::AppendRow(std::unique_ptr<LCocoaListViewRowModel> row) {
    AssignRow(std::move(row), "", -1);
    QueueReloadAndRestoreSelections(nullptr);
    return RowCount() - 1;
}

int LCocoaListViewManager::AddRow(const char* text, const char* parent, bool canHaveChildRows, bool expanded) {
    const char* texts[] = {text};
    return AddRow(texts, 1, parent, canHaveChildRows, expanded);
}

// The list is flat, so the parent and the expansion flags of the whole AddRow family are accepted
// but not used: each row goes to the end of the top level.
int LCocoaListViewManager::AddRow(const char* const* texts, int count, const char*, bool, bool) {
    return AppendRow(MakeRow(texts, count, -1, false, 0, false));
}

int LCocoaListViewManager::AddRow(const char* text, const char* parent, bool canHaveChildRows, bool expanded,
                                  int image, bool alternateImage) {
    const char* texts[] = {text};
    return AddRow(texts, 1, parent, canHaveChildRows, expanded, image, alternateImage);
}

int LCocoaListViewManager::AddRow(const char* const* texts, int count, const char*, bool, bool, int image, bool) {
    return AppendRow(MakeRow(texts, count, image, false, 0, false));
}

int LCocoaListViewManager::AddRowWithData(const char* text, const char* parentText, bool canHaveChildRows,
                                          bool expanded, int image, bool alternateImage, std::uint64_t data) {
    const char* texts[] = {text};
    return AddRowWithData(texts, 1, parentText, canHaveChildRows, expanded, image, alternateImage, data);
}

int LCocoaListViewManager::AddRowWithData(const char* const* texts, int count, const char*, bool, bool, int image,
                                          bool, std::uint64_t data) {
    return AppendRow(MakeRow(texts, count, image, true, data, true));
}

int LCocoaListViewManager::AddRowWithIndex(const char* text, int parentIndex, bool canHaveChildRows, bool expanded,
                                           int image, bool alternateImage, std::uint64_t data) {
    const char* texts[] = {text};
    return AddRowWithIndex(texts, 1, parentIndex, canHaveChildRows, expanded, image, alternateImage, data);
}

int LCocoaListViewManager::AddRowWithIndex(const char* const* texts, int count, int, bool, bool, int image, bool,
                                           std::uint64_t data) {
    return AppendRow(MakeRow(texts, count, image, true, data, true));
}

int LCocoaListViewManager::InsertRow(const char* text, int index, bool canHaveChildRows, bool expanded, int image,
                                     bool alternateImage, std::uint64_t data) {
    // An index equal to the row count is out of range too and appends: with 3 rows, index 3 gives
    // the new row number 3. The number returned is thus not always the index asked for.
    if (index < 0 || index >= RowCount()) {
        return AddRowWithData(text, "", canHaveChildRows, expanded, image, alternateImage, data);
    }
    const char* texts[] = {text};
    std::unique_ptr<LCocoaListViewRowModel> row = MakeRow(texts, 1, image, true, data, true);
    // The rows selected now stay selected after the queued reload, unless a
    // reload is queued already with its own selection.
    LTreeNodeList selected;
    // Nodes are remembered instead of row numbers, which the insertion shifts: after inserting at
    // 2, the old row 2 is row 3. They must be collected before the row goes in.
    if (!IsReloadQueued()) selected = SelectedNodes();
    AssignRow(std::move(row), "", index);
    QueueReloadAndRestoreSelections(IsReloadQueued() ? nullptr : &selected);
    return index;
}

void LCocoaListViewManager::SetImageForRow(LCocoaListViewRowModel* row, const QString& columnId, int image, bool) {
    if (!row || image < 0 || image >= static_cast<int>(images_.size())) return;
    row->SetImage(images_[static_cast<std::size_t>(image)], columnId);
}

// --- Cells ----------------------------------------------------------------

LCocoaOutlineViewItemModel* LCocoaListViewManager::CellAt(int row, int column) const {
    // Null stands for a position outside the list as well as for a cell never set; the getters
    // built on this answer both with their default.
    if (row < 0 || row >= RowCount() || column < 0 || column >= DataColumnCount()) return nullptr;
    LCocoaListViewRowModel* model = RowAtIndex(row);
    return model ? model->ItemForColumn(columnIDs_[static_cast<std::size_t>(column)]) : nullptr;
}

void LCocoaListViewManager::SetItemText(const char* text, int row, int column) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= DataColumnCount()) return;
    LCocoaListViewRowModel* model = RowAtIndex(row);
    if (!model) return;
    const QString& id = columnIDs_[static_cast<std::size_t>(column)];
    model->SetText(text, id);
    // The cell takes over the data of the row's first cell, replacing a value SetItemData may have
    // given it. SetText has already created the cell, so GetOrCreateItem adds none here and the
    // pointer to the first cell stays valid.
    if (const LCocoaOutlineViewItemModel* first = model->ItemForColumn(column0ID_)) {
        model->GetOrCreateItem(id)->data = first->data;
    }
    ReloadCellPreservingFocus(row, ListView()->FindTableColumn(id));
}

// The buffer must hold kLShortStringSize bytes. It is emptied first, so a missing cell reads as an
// empty string; longer texts are cut, and GetItemLongText gives them whole.
char* LCocoaListViewManager::GetItemText(char* textBuffer, int row, int column) const {
    if (!textBuffer) return textBuffer;
    textBuffer[0] = '\0';
    if (const LCocoaOutlineViewItemModel* item = CellAt(row, column)) CopyOut(item->text, textBuffer);
    return textBuffer;
}

void LCocoaListViewManager::GetItemLongText(LString* text, int row, int column) const {
    if (!text) return;
    if (row < 0 || row >= RowCount() || column < 0 || column >= DataColumnCount() || !RowAtIndex(row)) {
        *text = "";
        return;
    }
    const LCocoaOutlineViewItemModel* item = CellAt(row, column);
    // Only a wrong position empties the string. A cell without text leaves it as it was, so set it
    // beforehand if you need to tell the difference.
    if (!item || !item->hasText) return;
    *text = item->text.toUtf8().constData();
}

void LCocoaListViewManager::SetItemImage(int image, int row, int column, bool) {
    if (image < 0 || image >= static_cast<int>(images_.size())) return;
    if (row < 0 || row >= RowCount() || column < 0 || column >= DataColumnCount()) return;
    LCocoaListViewRowModel* model = RowAtIndex(row);
    if (!model) return;
    const QString& id = columnIDs_[static_cast<std::size_t>(column)];
    model->SetImage(images_[static_cast<std::size_t>(image)], id);
    ReloadItem(model->treeNode, ListView()->FindTableColumn(id));
}

std::int32_t LCocoaListViewManager::GetItemImage(int row, int column, bool) const {
    const LCocoaOutlineViewItemModel* item = CellAt(row, column);
    return item ? IndexOfImage(item->image) : -1;
}

// Only the value stored with the cell changes, so no reload is asked for, unlike SetItemText and
// SetItemImage.
void LCocoaListViewManager::SetItemData(std::uint64_t data, int row, int column) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= DataColumnCount()) return;
    if (LCocoaListViewRowModel* model = RowAtIndex(row)) model->SetData(data, columnIDs_[static_cast<std::size_t>(column)]);
}

std::uint64_t LCocoaListViewManager::GetItemData(int row, int column) const {
    const LCocoaOutlineViewItemModel* item = CellAt(row, column);
    return item ? item->data : 0;
}

// --- Finding --------------------------------------------------------------

int LCocoaListViewManager::FindWithPredicate(int startRow,
                                             const std::function<bool(LCocoaListViewRowModel*)>& predicate) const {
    // The search includes startRow itself, so to find the next match pass the last result plus 1.
    // A negative start counts as 0 and a start past the end finds nothing.
    const LTreeNode& root = *RootNode();
    for (std::size_t row = static_cast<std::size_t>(std::max(0, startRow)); row < root.children.size(); ++row) {
        auto* model = static_cast<LCocoaListViewRowModel*>(root.children[row]->row.get());
        if (model && predicate(model)) return static_cast<int>(row);
    }
    return -1;
}

// Looks for the exact text, with case. Unlike the other searches it accepts a startRow of -1,
// which begins at the first row.
int LCocoaListViewManager::FindRowWithText(const char* text, int column, int startRow) const {
    if (startRow < -1 || column < 0 || column >= DataColumnCount()) return -1;
    const QString wanted = LDisplayText(text);
    const QString& id = columnIDs_[static_cast<std::size_t>(column)];
    return FindWithPredicate(startRow, [&](LCocoaListViewRowModel* row) {
        const LCocoaOutlineViewItemModel* item = row->ItemForColumn(id);
        return item && item->hasText && item->text == wanted;
    });
}

namespace {

// A partial match is a match of the beginning: ignoring case, "rep" finds "Report" but "port" does
// not. An empty text matches partially in each cell that has a text.
bool CellMatches(const LCocoaOutlineViewItemModel* item, const QString& wanted, bool partial, bool ignoreCase) {
    if (!item || !item->hasText) return false;
    const Qt::CaseSensitivity sensitivity = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (partial) {
        if (item->text.size() < wanted.size()) return false;
        return QStringView(item->text).left(wanted.size()).compare(wanted, sensitivity) == 0;
    }
    return item->text.compare(wanted, sensitivity) == 0;
}

}  // namespace

int LCocoaListViewManager::FindRowWithText(const char* text, const std::int32_t* columns, int startRow,
                                           bool partialMatch, bool ignoreCase) const {
    if (startRow < 0 || !columns) return -1;
    const QString wanted = LDisplayText(text);
    std::vector<QString> ids;
    // The list of columns ends at the first negative number. Numbers past the last column are
    // skipped, and a row is found when any one of the listed columns matches.
    for (const std::int32_t* column = columns; *column >= 0; ++column) {
        if (*column < DataColumnCount()) ids.push_back(columnIDs_[static_cast<std::size_t>(*column)]);
    }
    return FindWithPredicate(startRow, [&](LCocoaListViewRowModel* row) {
        return std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
            return CellMatches(row->ItemForColumn(id), wanted, partialMatch, ignoreCase);
        });
    });
}

int LCocoaListViewManager::FindRowWithTextPartialMatch(const char* text, int column, int startRow,
                                                       bool ignoreCase) const {
    if (startRow < 0 || column < 0 || column >= DataColumnCount()) return -1;
    const QString wanted = LDisplayText(text);
    const QString& id = columnIDs_[static_cast<std::size_t>(column)];
    return FindWithPredicate(startRow, [&](LCocoaListViewRowModel* row) {
        return CellMatches(row->ItemForColumn(id), wanted, true, ignoreCase);
    });
}

int LCocoaListViewManager::FindRowWithData(std::uint64_t data, int column, int startRow) const {
    if (startRow < 0 || column < 0 || column >= DataColumnCount()) return -1;
    const QString& id = columnIDs_[static_cast<std::size_t>(column)];
    // DataForColumn answers 0 for a missing cell, so a search for 0 also finds rows that have
    // nothing in this column.
    return FindWithPredicate(startRow, [&](LCocoaListViewRowModel* row) { return row->DataForColumn(id) == data; });
}

// Compares the first column only and deletes just the first matching row; further rows with the
// same text stay.
void LCocoaListViewManager::DeleteRowWithText(const char* text) {
    if (column0ID_.isEmpty()) return;
    const QString wanted = LDisplayText(text);
    const int row = FindWithPredicate(0, [&](LCocoaListViewRowModel* model) {
        const LCocoaOutlineViewItemModel* item = model->ItemForColumn(column0ID_);
        return item && item->hasText && item->text == wanted;
    });
    if (row >= 0) DeleteRow(row);
}

// --- Sorting --------------------------------------------------------------

namespace {

// The text as UTF-8 in the buffer, which keeps its storage from call to call
// (a sort converts every cell at least once).
const char* Utf8Into(const QString& text, std::string& buffer) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // requiredSpace() is an upper limit, so the buffer may stay longer than the text; the
    // terminator marks the real end, and the 1 makes room for it. The pointer returned is good
    // only until the next call with the same buffer, hence the two buffers in CompareCells.
    buffer.resize(static_cast<std::size_t>(encoder.requiredSpace(text.size())) + 1);
    char* end = encoder.appendToBuffer(buffer.data(), text);
    *end = 0;
    return buffer.data();
}

}  // namespace

// Missing cells compare as empty text with data 0. Without a sorter the result is that of
// LCompareTextsNumeric and the direction is not applied here. With one, the direction of the first
// sort descriptor is applied and the result reduced to its sign: a 5 becomes -1 when descending.
int LCocoaListViewManager::CompareCells(const LCocoaOutlineViewItemModel* a, const LCocoaOutlineViewItemModel* b) {
    static const QString empty;
    const QString& textA = a ? a->text : empty;
    const QString& textB = b ? b->text : empty;
    if (!sorter_) return LCompareTextsNumeric(textA, textB);
    if (sortDesc_.empty()) return 0;
    const bool ascending = sortDesc_.front().ascending;
    // The sorter receives the cells' data through these two fields rather than as arguments, so
    // they must be set before each Compare().
    sorter_->rowA = a ? a->data : 0;
    sorter_->rowB = b ? b->data : 0;
    const int result = sorter_->Compare(Utf8Into(textA, sortTextA_), Utf8Into(textB, sortTextB_));
    if (result > 0) return ascending ? 1 : -1;
    if (result < 0) return ascending ? -1 : 1;
    return 0;
}

// Builds a key from one cell alone, so that cells can be compared without converting their texts
// each time. Its order must agree with CompareCells: numeric text order without a sorter,
// otherwise the sorter's own key. The result is the sorter's answer on whether it made one.
bool LCocoaListViewManager::MakeSortKey(const LCocoaOutlineViewItemModel* cell, LListViewSortKey& key) {
    static const QString empty;
    const QString& text = cell ? cell->text : empty;
    if (!sorter_) {
        LNumericSortKey(text, key.bytes);
        return true;
    }
    return sorter_->MakeSortKey(cell ? cell->data : 0, Utf8Into(text, sortTextA_), key);
}

// Both closures hold this manager's address, so a descriptor must not be used after the manager is
// gone. They look up sorter_ when they are called, so descriptors made before SetLvSorter use the
// new sorter as well.
LSortDescriptor LCocoaListViewManager::SortDescriptorForColumn(const QString& columnId, bool ascending) {
    return {columnId, ascending,
            [this](const LCocoaOutlineViewItemModel* a, const LCocoaOutlineViewItemModel* b) {
                return CompareCells(a, b);
            },
            [this, columnId](const LCocoaOutlineViewRowModel* row, LListViewSortKey& key) {
                return MakeSortKey(row ? row->ValueForKey(columnId) : nullptr, key);
            }};
}

// Sorts in the direction of the column's prototype: ascending at first, later the one last given
// to the overload with a direction.
void LCocoaListViewManager::SortRowsUsingColumn(int column) {
    const int logical = TableColumnOf(listView_, columnIDs_, column);
    if (logical < 0) return;
    listView_->SetSortDescriptors({listView_->TableColumn(logical).prototype});
}

void LCocoaListViewManager::SortRowsUsingColumn(int column, bool ascending) {
    const int logical = TableColumnOf(listView_, columnIDs_, column);
    if (logical < 0) return;
    LTableColumn& tableColumn = listView_->TableColumn(logical);
    // The new direction is stored in the column as well, so that the overload without a direction
    // repeats it.
    tableColumn.prototype = SortDescriptorForColumn(tableColumn.identifier, ascending);
    const bool ignoring = IgnoringSelectionChange();
    // Sorting moves rows and can look like a change of selection. Such changes are ignored
    // meanwhile, and the former state is put back rather than plain false, so a caller that was
    // already ignoring them goes on doing so.
    SetIgnoreSelectionChange(true);
    listView_->SetSortDescriptors({tableColumn.prototype});
    SetIgnoreSelectionChange(ignoring);
}

// Without any sort order the answer is 0. An order by a key that is not one of the columns answers
// DataColumnCount(), one past the last valid number, so check the range before using it as an
// index.
int LCocoaListViewManager::GetSortColumn() const {
    if (sortDesc_.empty()) return 0;
    for (std::size_t i = 0; i < columnIDs_.size(); ++i) {
        if (columnIDs_[i] == sortDesc_.front().key) return static_cast<int>(i);
    }
    return DataColumnCount();
}

bool LCocoaListViewManager::IsSortAscending() const {
    return listView_ && !listView_->SortDescriptors().empty() && listView_->SortDescriptors().front().ascending;
}

// The manager does not own the sorter and does not delete it; it must live as long as it is set
// here. Null returns to the numeric text order, while the header stays sortable. Rows already in
// the list are not sorted again by this call.
void LCocoaListViewManager::SetLvSorter(LListViewSorter* sorter) {
    sorter_ = sorter;
    if (listView_) listView_->SetSortableHeader(true);
}

// --- The base's hooks -----------------------------------------------------

LTreeNode* LCocoaListViewManager::TreeNodeOfRow(int row, LTreeNode* parent) const {
    // Every row is top level: the row number is the position.
    if (parent) return LCocoaOutlineViewManager::TreeNodeOfRow(row, parent);
    const LTreeNode& root = *RootNode();
    if (row < 0 || row >= static_cast<int>(root.children.size())) return nullptr;
    return root.children[static_cast<std::size_t>(row)].get();
}

int LCocoaListViewManager::IndexOfNode(const LTreeNode* node) const {
    // Only direct children of the root are rows of this list; null or a deeper node answers -1.
    if (!node || node->parent != &*RootNode()) return -1;
    return node->IndexInParent();
}

void LCocoaListViewManager::OutlineViewSelectionDidChange() {
    LCocoaOutlineViewManager::OutlineViewSelectionDidChange();
    // Laying the picture out again also raises it and repaints it over the rows whose selection
    // has just changed.
    if (listView_) listView_->LayoutBackgroundImage();
}

void LCocoaListViewImpl::mousePressEvent(QMouseEvent* event) {
    // A list that must keep a selection ignores presses below its rows.
    if (noEmptySelection_ && event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid()) {
        // The press still does what a press in the list does for an active edit control. Only the
        // outline's own handling is left out, as a click on empty space would clear the selection
        // there.
        HandleMouseDown(event);
        return;
    }
    LCocoaOutlineViewImpl::mousePressEvent(event);
}
