#pragma once
// Layout tables: a dialog declares the arrangement of its controls as a tree
// of tables instead of fixed coordinates.
//
// A table is a grid: rows of items, each item a control, an empty spacer, a
// nested table or a choice between a wide and a narrow sub-layout. Every item
// states a minimum size, a stretch weight per axis (0 never grows), an
// alignment inside its cell, a column and row span and a maximum size. The
// pass measures the minimum column and row edges, hands the extra space out in
// proportion to the stretch weights and places every control.
//
// The tables are responsive: a pass runs at a level taken from the host's
// width in character units (below 31 units 0.3, below 61 0.6, below 101 1.0,
// below 126 1.25, else 1.5). A table can stack its items into one column, a
// column can hide, and a choice can take its narrow layout below a threshold
// level; when the minimum width does not fit, the pass measures again at the
// next lower level at which something changes.
//
// Sizes are pixels of the host. The templates take the host type: a window
// (LGUILayoutWindow.h) or anything else that gives LGUILayoutHost its
// operations (tests use a host of their own). Main thread only.

#include <algorithm>
#include <cstdint>
#include <vector>

inline constexpr std::int32_t kLLayoutUnlimited = 2147483647;
// "No change below this level".
inline constexpr double kLLayoutNoLevel = 2.0;

// What the tables need of their host: a specialisation gives
//   static double HorizontalUnit(const Host* host);   // pixels per horizontal unit
//   static double VerticalUnit(const Host* host);
//   static void PlaceControl(Host* host, std::int32_t id, std::int32_t x, std::int32_t y,
//                            std::int32_t width, std::int32_t height);
//   static void SetControlVisible(Host* host, std::int32_t id, bool shown);
//   static bool IsControlVisible(Host* host, std::int32_t id);
//   static void EnableControl(Host* host, std::int32_t id, bool enabled);
template <class Host>
struct LGUILayoutHost;

// A length of `units` host units, rounded half up.
inline std::int32_t LLayoutRound(double value) { return static_cast<std::int32_t>(value + 0.5); }

// The level of a width: the width in character units of `unit` pixels.
inline double LLayoutLevelForWidth(double unit, std::int32_t width) {
    const std::int32_t units = LLayoutRound(unit);
    if (units == 0) return 0.3;
    const std::int32_t n = width / units;
    if (n < 31) return 0.3;
    if (n < 61) return 0.6;
    if (n < 101) return 1.0;
    if (n < 126) return 1.25;
    return 1.5;
}

// One column's state.
struct LGUILayoutTableColumnAttributes {
    bool visible = true;
    bool hasThreshold = false;
    double threshold = kLLayoutNoLevel;  // visible at levels at or above it
    bool applyPending = false;           // show or hide the column's controls on the next Layout
    bool enabled = true;                 // EnableControls keeps the column's controls disabled when clear
};

template <class Host>
class LGUILayoutItemOf {
public:
    using Item = LGUILayoutItemOf<Host>;

    LGUILayoutItemOf() = default;
    virtual ~LGUILayoutItemOf() = default;

    std::int32_t minWidth = 0;
    std::int32_t minHeight = 0;
    std::int32_t stretchX = 0;
    std::int32_t stretchY = 0;
    std::int32_t alignX = 0;  // 0 left, 1 centre, 2 right
    std::int32_t alignY = 0;  // 0 top, 1 centre, 2 bottom
    std::int32_t columnSpan = 1;
    std::int32_t rowSpan = 1;
    std::int32_t maxWidth = kLLayoutUnlimited;
    std::int32_t maxHeight = kLLayoutUnlimited;
    Item* next = nullptr;             // the next item of the same row
    double nextLevel = kLLayoutNoLevel;
    bool selfLevelling = true;        // not inside a table: chooses its own level in Layout
    bool included = true;             // false takes the element out of measuring and placing

    virtual void Measure() {}
    virtual void Measure(double) { Measure(); }
    virtual void HeightForWidth(std::int32_t) {}
    virtual void Layout(Host*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    virtual void SetVisible(Host*, bool) {}
    virtual bool IsVisible(Host*) { return false; }
    virtual std::int32_t GetPlacedWidth() const { return 0; }
    virtual std::int32_t GetPlacedHeight() const { return 0; }
    virtual Item* FindItem(std::int32_t) { return nullptr; }
    virtual std::int32_t GetId() const { return -1; }
    virtual void CollectItemsWithId(std::int32_t, std::vector<Item*>&) {}
    virtual void CollectIds(std::vector<std::int32_t>&) {}
    // A deep copy without a next item.
    virtual Item* Clone() const {
        Item* copy = new Item(*this);
        copy->next = nullptr;
        return copy;
    }
    virtual double GetStartLevel(Host* host, std::int32_t width) const {
        return LLayoutLevelForWidth(host ? LGUILayoutHost<Host>::HorizontalUnit(host) : 0.0, width);
    }
    // Enables or disables the controls of the element (tables: every one).
    virtual void EnableControls(Host*, bool) {}

    // The same operations under the names the window code also uses.
    void Show(Host* host, bool shown) { SetVisible(host, shown); }
    bool IsAnyItemShown(Host* host) { return IsVisible(host); }
    std::int32_t GetLastCellWidth() const { return GetPlacedWidth(); }
    std::int32_t GetLastCellHeight() const { return GetPlacedHeight(); }

    // The sizes of the element in a table cell: the maximum when it stretches,
    // else the minimum.
    std::int32_t CellWidth() const { return stretchX != 0 ? maxWidth : minWidth; }
    std::int32_t CellHeight() const { return stretchY != 0 ? maxHeight : minHeight; }

protected:
    LGUILayoutItemOf(const LGUILayoutItemOf&) = default;
    LGUILayoutItemOf& operator=(const LGUILayoutItemOf&) = delete;
};

// An empty cell: measures and places nothing.
template <class Host>
class LGUILayoutSpacerOf : public LGUILayoutItemOf<Host> {
public:
    LGUILayoutSpacerOf() = default;
    LGUILayoutSpacerOf(std::int32_t width, std::int32_t height, std::int32_t sx, std::int32_t sy) {
        this->minWidth = width;
        this->minHeight = height;
        this->stretchX = sx;
        this->stretchY = sy;
    }
    LGUILayoutItemOf<Host>* Clone() const override {
        auto* copy = new LGUILayoutSpacerOf(*this);
        copy->next = nullptr;
        return copy;
    }

protected:
    LGUILayoutSpacerOf(const LGUILayoutSpacerOf&) = default;
};

// A cell holding the host's control with the id.
template <class Host>
class LGUILayoutControlOf : public LGUILayoutItemOf<Host> {
public:
    using Item = LGUILayoutItemOf<Host>;
    explicit LGUILayoutControlOf(std::int32_t id) : id(id) {}

    std::int32_t id;

    void Layout(Host* host, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override {
        if (host) LGUILayoutHost<Host>::PlaceControl(host, id, x, y, width, height);
    }
    void SetVisible(Host* host, bool shown) override {
        if (host) LGUILayoutHost<Host>::SetControlVisible(host, id, shown);
    }
    bool IsVisible(Host* host) override { return host && LGUILayoutHost<Host>::IsControlVisible(host, id); }
    Item* FindItem(std::int32_t wanted) override { return wanted == id ? this : nullptr; }
    std::int32_t GetId() const override { return id; }
    void CollectItemsWithId(std::int32_t wanted, std::vector<Item*>& list) override {
        if (wanted == id) list.push_back(this);
    }
    void CollectIds(std::vector<std::int32_t>& ids) override { ids.push_back(id); }
    Item* Clone() const override {
        auto* copy = new LGUILayoutControlOf(*this);
        copy->next = nullptr;
        return copy;
    }
    void EnableControls(Host* host, bool enabled) override {
        if (host) LGUILayoutHost<Host>::EnableControl(host, id, enabled);
    }

protected:
    LGUILayoutControlOf(const LGUILayoutControlOf&) = default;
};

template <class Host>
class LGUILayoutTableTemplate;
template <class Host>
class LGUILayoutChoiceOf;

// One row of a table: its items, a singly linked list in insertion order.
template <class Host>
class LGUILayoutHorizontalTemplate {
public:
    using Item = LGUILayoutItemOf<Host>;
    explicit LGUILayoutHorizontalTemplate(Host* host) : host(host) {}
    virtual ~LGUILayoutHorizontalTemplate() {
        while (first) {
            Item* item = first;
            first = item->next;
            delete item;
        }
    }
    LGUILayoutHorizontalTemplate(const LGUILayoutHorizontalTemplate&) = delete;
    LGUILayoutHorizontalTemplate& operator=(const LGUILayoutHorizontalTemplate&) = delete;

    LGUILayoutHorizontalTemplate* nextRow = nullptr;
    Item* first = nullptr;
    Host* host;

    void Append(Item* item) {
        item->next = nullptr;
        Item** link = &first;
        while (*link) link = &(*link)->next;
        *link = item;
    }
    virtual void SetVisible(Host* target, bool shown) {
        for (Item* item = first; item; item = item->next) item->SetVisible(target, shown);
    }
    virtual bool IsVisible(Host* target) {
        for (Item* item = first; item; item = item->next) {
            if (item->IsVisible(target)) return true;
        }
        return false;
    }
    bool IsAnyItemShown(Host* target) { return IsVisible(target); }
    virtual void Measure() {
        for (Item* item = first; item; item = item->next) {
            if (item->included) item->Measure();
        }
    }
    virtual void Measure(double level) {
        for (Item* item = first; item; item = item->next) {
            if (item->included) item->Measure(level);
        }
    }
    virtual LGUILayoutHorizontalTemplate* Clone() const {
        auto* copy = new LGUILayoutHorizontalTemplate(host);
        for (Item* item = first; item; item = item->next) copy->Append(item->Clone());
        return copy;
    }
    std::int32_t ItemCount() const {
        std::int32_t count = 0;
        for (Item* item = first; item; item = item->next) ++count;
        return count;
    }
};

// The grid.
template <class Host>
class LGUILayoutTableTemplate : public LGUILayoutItemOf<Host> {
public:
    using Item = LGUILayoutItemOf<Host>;
    using Row = LGUILayoutHorizontalTemplate<Host>;

    explicit LGUILayoutTableTemplate(Host* host = nullptr) : host(host) {
        this->stretchX = 100;
        this->stretchY = 100;
        this->alignX = 1;
        this->alignY = 1;
    }
    ~LGUILayoutTableTemplate() override {
        DeleteRows();
        DeleteOpenRow();
    }
    LGUILayoutTableTemplate& operator=(const LGUILayoutTableTemplate&) = delete;

    Row* openRow = nullptr;  // being filled; not yet in the row list (one-row tables: already in it)
    bool measured = false;
    Host* host = nullptr;
    std::int32_t rowCount = 0;
    std::int32_t columnCount = 0;
    std::vector<std::int32_t> columnMinEdges, columnStretchEdges, columnFinalEdges;
    std::vector<std::int32_t> rowMinEdges, rowStretchEdges, rowFinalEdges;
    std::vector<Row*> rows;  // owned, in order
    std::int32_t placedWidth = 0;
    std::int32_t placedHeight = 0;
    std::vector<LGUILayoutTableColumnAttributes> columns;
    bool collapseEnabled = false;
    double collapseThreshold = kLLayoutNoLevel;  // stacks at levels at or below it
    bool collapsed = false;

    // The attributes of column c, grown as needed (owners set thresholds here).
    LGUILayoutTableColumnAttributes& Column(std::int32_t c) {
        if (static_cast<std::size_t>(c) >= columns.size()) columns.resize(static_cast<std::size_t>(c) + 1);
        return columns[static_cast<std::size_t>(c)];
    }
    void SetColumnThreshold(std::int32_t c, double threshold) {
        Column(c).hasThreshold = true;
        Column(c).threshold = threshold;
    }
    void EnableCollapse(double threshold) {
        collapseEnabled = true;
        collapseThreshold = threshold;
    }

    using Item::Measure;
    void Measure() override { Measure(kLLayoutNoLevel); }

    void Measure(double level) override {
        if (openRow) EndRow();
        if (collapseEnabled) collapsed = collapseThreshold >= level;

        double next = level;
        auto fold = [&](double candidate) { next = next == level ? candidate : std::max(next, candidate); };
        for (Row* row : rows) {
            row->Measure(level);
            for (Item* item = row->first; item; item = item->next) {
                if (item->nextLevel < level) fold(item->nextLevel);
            }
        }
        if (collapseEnabled && !collapsed) fold(collapseThreshold);

        // Counts: every row counts, an empty one too.
        std::int32_t rowTotal = 0;
        std::int32_t columnTotal = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::int32_t largestSpan = 0;
            std::int32_t spanSum = 0;
            for (Item* item = rows[r]->first; item; item = item->next) {
                largestSpan = std::max(largestSpan, item->rowSpan);
                spanSum += item->columnSpan;
            }
            if (largestSpan == 0) {
                ++rowTotal;
            } else {
                rowTotal = std::max(rowTotal, static_cast<std::int32_t>(r) + largestSpan);
            }
            columnTotal = std::max(columnTotal, spanSum);
        }
        rowCount = rowTotal;
        columnCount = columnTotal;

        if (static_cast<std::int32_t>(columns.size()) < columnCount) columns.resize(static_cast<std::size_t>(columnCount));
        double largestVisibleThreshold = 0;
        for (LGUILayoutTableColumnAttributes& column : columns) {
            if (!column.hasThreshold) continue;
            column.visible = level >= column.threshold;
            if (column.visible) largestVisibleThreshold = std::max(largestVisibleThreshold, column.threshold);
        }
        if (largestVisibleThreshold > 0 && (next == level || next < largestVisibleThreshold)) {
            next = largestVisibleThreshold - 0.0001;
        }

        if (!collapsed) {
            MeasureGrid();
        } else {
            MeasureStacked();
        }
        this->nextLevel = next;
        measured = true;
    }

    void HeightForWidth(std::int32_t width) override {
        if (!measured || collapsed) return;
        Spread(columnMinEdges, columnStretchEdges, columnFinalEdges, width, this->minWidth, this->stretchX);
        std::fill(rowMinEdges.begin(), rowMinEdges.end(), 0);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::int32_t c = 0;
            for (Item* item = rows[r]->first; item; item = item->next) {
                const std::int32_t column = c;
                c += item->columnSpan;
                if (!item->included || !ColumnVisible(column)) continue;
                if (column + item->columnSpan > columnCount) continue;
                item->HeightForWidth(columnFinalEdges[static_cast<std::size_t>(column + item->columnSpan)] -
                                     columnFinalEdges[static_cast<std::size_t>(column)]);
                Widen(rowMinEdges, static_cast<std::int32_t>(r), item->rowSpan, item->minHeight, rowCount);
            }
        }
        this->minHeight = rowMinEdges.empty() ? 0 : rowMinEdges.back();
    }

    void Layout(Host* target, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override {
        if (this->selfLevelling) {
            double level = this->GetStartLevel(target, width);
            for (;;) {
                Measure(level);
                if (this->minWidth <= width) break;
                if (!(this->nextLevel < level)) break;
                level = this->nextLevel;
            }
            HeightForWidth(width);
        }
        if (collapsed) {
            std::int32_t top = y;
            ForEachPlaced([&](Item* item, std::int32_t, std::int32_t) {
                std::int32_t w = item->CellWidth();
                std::int32_t left = x;
                if (w < width) {
                    if (item->alignX == 2) {
                        left = x + width - w;
                    } else if (item->alignX == 1) {
                        left = x + ((width - w) >> 1);
                    }
                } else {
                    w = width;
                }
                placedWidth = w;
                placedHeight = item->minHeight;
                item->Layout(target, left, top, w, item->minHeight);
                top += item->minHeight;
            });
        } else if (columnMinEdges.size() == static_cast<std::size_t>(columnCount) + 1 &&
                   rowMinEdges.size() == static_cast<std::size_t>(rowCount) + 1) {
            // (A table that was never measured has no edges and places nothing.)
            Spread(columnMinEdges, columnStretchEdges, columnFinalEdges, width, this->minWidth, this->stretchX);
            Spread(rowMinEdges, rowStretchEdges, rowFinalEdges, height, this->minHeight, this->stretchY);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                std::int32_t c = 0;
                for (Item* item = rows[r]->first; item; item = item->next) {
                    const std::int32_t column = c;
                    c += item->columnSpan;
                    if (!item->included) continue;
                    const std::int32_t lastColumn = std::min(column + item->columnSpan, columnCount);
                    const std::int32_t lastRow = std::min(static_cast<std::int32_t>(r) + item->rowSpan, rowCount);
                    if (column > columnCount || static_cast<std::int32_t>(r) > rowCount) continue;
                    const std::int32_t cellLeft = columnFinalEdges[static_cast<std::size_t>(column)];
                    const std::int32_t cellTop = rowFinalEdges[r];
                    const std::int32_t cellWidth = columnFinalEdges[static_cast<std::size_t>(lastColumn)] - cellLeft;
                    const std::int32_t cellHeight = rowFinalEdges[static_cast<std::size_t>(lastRow)] - cellTop;
                    std::int32_t left = cellLeft;
                    std::int32_t top = cellTop;
                    std::int32_t w = item->CellWidth();
                    std::int32_t h = item->CellHeight();
                    if (cellWidth > w) {
                        if (item->alignX == 2) {
                            left = cellLeft + cellWidth - w;
                        } else if (item->alignX == 1) {
                            left = cellLeft + ((cellWidth - w) >> 1);
                        }
                    } else {
                        w = cellWidth;
                    }
                    if (cellHeight > h) {
                        if (item->alignY == 2) {
                            top = cellTop + cellHeight - h;
                        } else if (item->alignY == 1) {
                            top = cellTop + ((cellHeight - h) >> 1);
                        }
                    } else {
                        h = cellHeight;
                    }
                    placedWidth = w;
                    placedHeight = h;
                    item->Layout(target, x + left, y + top, w, h);
                }
            }
        }
        ApplyColumnVisibility(target);
    }

    void SetVisible(Host* target, bool shown) override {
        for (Row* row : AllRows()) {
            std::int32_t c = 0;
            for (Item* item = row->first; item; item = item->next) {
                const std::int32_t column = c;
                c += item->columnSpan;
                if (!item->included) continue;
                const bool hiddenColumn =
                    static_cast<std::size_t>(column) < columns.size() && !columns[static_cast<std::size_t>(column)].visible;
                item->SetVisible(target, hiddenColumn ? false : shown);
            }
        }
    }
    bool IsVisible(Host* target) override {
        for (Row* row : AllRows()) {
            if (row->IsVisible(target)) return true;
        }
        return false;
    }
    std::int32_t GetPlacedWidth() const override { return placedWidth; }
    std::int32_t GetPlacedHeight() const override { return placedHeight; }
    // The first item with the id in row order; an item is asked before the
    // items nested in it, and a nested match wins over a later direct one.
    Item* FindItem(std::int32_t id) override {
        for (Row* row : AllRows()) {
            for (Item* item = row->first; item; item = item->next) {
                if (item->GetId() == id) return item;
                if (Item* found = item->FindItem(id)) return found;
            }
        }
        return nullptr;
    }
    void CollectItemsWithId(std::int32_t id, std::vector<Item*>& list) override {
        for (Row* row : AllRows()) {
            for (Item* item = row->first; item; item = item->next) item->CollectItemsWithId(id, list);
        }
    }
    void CollectIds(std::vector<std::int32_t>& ids) override {
        for (Row* row : AllRows()) {
            for (Item* item = row->first; item; item = item->next) item->CollectIds(ids);
        }
    }
    // A copy with the fields, host, collapse settings and column attributes
    // and a copy of every row; counts, edges and the measured flag start
    // empty. A root's copy is a plain table.
    Item* Clone() const override {
        auto* copy = new LGUILayoutTableTemplate(host);
        CopyInto(*copy);
        return copy;
    }
    void EnableControls(Host* target, bool enabled) override {
        for (Row* row : AllRows()) {
            std::int32_t c = 0;
            for (Item* item = row->first; item; item = item->next) {
                const std::int32_t column = c;
                c += item->columnSpan;
                const bool columnEnabled =
                    static_cast<std::size_t>(column) >= columns.size() || columns[static_cast<std::size_t>(column)].enabled;
                item->EnableControls(target, enabled && columnEnabled);
            }
        }
    }

    // Starts afresh for the host: every row goes (column attributes stay).
    virtual void Begin(Host* newHost) {
        host = newHost;
        DeleteRows();
        rowCount = 0;
        columnCount = 0;
        measured = false;
    }
    // Closes the open row.
    virtual void Finish() {
        if (openRow) EndRow();
    }
    virtual void DeleteRows() {
        for (Row* row : rows) {
            if (row == openRow) openRow = nullptr;
            delete row;
        }
        rows.clear();
    }
    virtual void NewRow() {
        if (openRow) EndRow();
        openRow = new Row(host);
    }
    virtual void EndRow() {
        if (!openRow) return;
        rows.push_back(openRow);
        openRow = nullptr;
    }
    // The same under the names the window code also uses.
    void Reset(Host* newHost) { Begin(newHost); }
    void AddRow() { NewRow(); }
    void FinishRow() { EndRow(); }
    // Appends the item (a new empty spacer for null) to the open row, opening
    // one when none is open; the table owns it from now on.
    virtual Item* AddItem(Item* item) {
        if (!openRow) NewRow();
        if (!item) item = new LGUILayoutSpacerOf<Host>();
        openRow->Append(item);
        item->selfLevelling = false;
        return item;
    }

    // Building operations.
    Item* AddSpacer(std::int32_t width, std::int32_t stretchY) {
        return AddItem(new LGUILayoutSpacerOf<Host>(width, 0, 0, stretchY));
    }
    // Margins around an inner table, which the operation answers.
    LGUILayoutTableTemplate* BeginWithMargins(Host* newHost, std::int32_t left, std::int32_t top, std::int32_t right,
                                              std::int32_t bottom) {
        Begin(newHost);
        NewRow();
        AddItem(new LGUILayoutSpacerOf<Host>(0, top, 100, 0));
        NewRow();
        AddSpacer(left, 100);
        auto* inner = new LGUILayoutTableTemplate(host);
        inner->Begin(host);
        AddItem(inner);
        AddSpacer(right, 100);
        NewRow();
        AddItem(new LGUILayoutSpacerOf<Host>(0, bottom, 100, 0));
        Finish();
        return inner;
    }
    // A row of its own holding the control, centred in its cell.
    LGUILayoutControlOf<Host>* AddRowWithControl(std::int32_t id, std::int32_t minWidth, std::int32_t minHeight,
                                                 std::int32_t stretchX, std::int32_t stretchY) {
        NewRow();
        auto* item = static_cast<LGUILayoutControlOf<Host>*>(AddItem(MakeControl(id, minWidth, minHeight, stretchX, stretchY)));
        EndRow();
        return item;
    }
    // A control item in the open row, centred in its cell.
    LGUILayoutControlOf<Host>* AddControl(std::int32_t id, std::int32_t minWidth, std::int32_t minHeight,
                                          std::int32_t stretchX, std::int32_t stretchY) {
        return static_cast<LGUILayoutControlOf<Host>*>(AddItem(MakeControl(id, minWidth, minHeight, stretchX, stretchY)));
    }
    LGUILayoutChoiceOf<Host>* AddChoice(double threshold);
    // The dialog's bottom bar: help at the left; the extra button, Cancel and
    // OK at the right. A width below 0 means the default button width. Below
    // level 0.3, or when the wide bar does not fit at any higher level, the
    // narrow bar is used.
    void AddDialogButtonRow(bool showOk, bool showCancel, bool showHelp, std::int32_t extraId, std::int32_t okWidth,
                            std::int32_t cancelWidth, std::int32_t extraWidth);

    static LGUILayoutControlOf<Host>* MakeControl(std::int32_t id, std::int32_t minWidth, std::int32_t minHeight,
                                                  std::int32_t stretchX, std::int32_t stretchY) {
        auto* item = new LGUILayoutControlOf<Host>(id);
        item->minWidth = minWidth;
        item->minHeight = minHeight;
        item->stretchX = stretchX;
        item->stretchY = stretchY;
        item->alignX = 1;
        item->alignY = 1;
        return item;
    }

protected:
    LGUILayoutTableTemplate(const LGUILayoutTableTemplate&) = delete;

    void CopyInto(LGUILayoutTableTemplate& copy) const {
        copy.minWidth = this->minWidth;
        copy.minHeight = this->minHeight;
        copy.stretchX = this->stretchX;
        copy.stretchY = this->stretchY;
        copy.alignX = this->alignX;
        copy.alignY = this->alignY;
        copy.columnSpan = this->columnSpan;
        copy.rowSpan = this->rowSpan;
        copy.maxWidth = this->maxWidth;
        copy.maxHeight = this->maxHeight;
        copy.nextLevel = this->nextLevel;
        copy.selfLevelling = this->selfLevelling;
        copy.included = this->included;
        copy.columns = columns;
        copy.collapseEnabled = collapseEnabled;
        copy.collapseThreshold = collapseThreshold;
        for (Row* row : rows) {
            Row* rowCopy = row->Clone();
            copy.rows.push_back(rowCopy);
            if (row == openRow) copy.openRow = rowCopy;
        }
        if (openRow && std::find(rows.begin(), rows.end(), openRow) == rows.end()) copy.openRow = openRow->Clone();
    }

    // The rows with an open row that is not yet in the list.
    std::vector<Row*> AllRows() const {
        std::vector<Row*> all = rows;
        if (openRow && std::find(rows.begin(), rows.end(), openRow) == rows.end()) all.push_back(openRow);
        return all;
    }

private:
    void DeleteOpenRow() {
        if (openRow && std::find(rows.begin(), rows.end(), openRow) == rows.end()) delete openRow;
        openRow = nullptr;
    }

    bool ColumnVisible(std::int32_t c) const {
        return static_cast<std::size_t>(c) >= columns.size() || columns[static_cast<std::size_t>(c)].visible;
    }

    // Calls visit(item, row, column) for every included item in a visible
    // column, rows and items in order.
    template <class Visit>
    void ForEachPlaced(Visit visit) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::int32_t c = 0;
            for (Item* item = rows[r]->first; item; item = item->next) {
                const std::int32_t column = c;
                c += item->columnSpan;
                if (item->included && ColumnVisible(column)) visit(item, static_cast<std::int32_t>(r), column);
            }
        }
    }

    static std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
        if (a == kLLayoutUnlimited || b == kLLayoutUnlimited) return kLLayoutUnlimited;
        const std::int64_t sum = static_cast<std::int64_t>(a) + b;
        return sum >= kLLayoutUnlimited ? kLLayoutUnlimited : static_cast<std::int32_t>(sum);
    }

    // Widens edges so that the span from index to index + span is at least
    // size: a single-span item on the first pass, any on the second.
    static void Widen(std::vector<std::int32_t>& edges, std::int32_t index, std::int32_t span, std::int32_t size,
                      std::int32_t count) {
        if (index < 0 || span < 0 || index + span > count) return;
        const std::size_t a = static_cast<std::size_t>(index);
        const std::size_t b = static_cast<std::size_t>(index + span);
        const std::int32_t d = edges[a] - edges[b] + size;
        if (d <= 0) return;
        edges[b] = edges[a] + size;
        for (std::size_t k = b + 1; k < edges.size(); ++k) edges[k] += d;
    }

    // Final edges: the extra space over the minimum handed out by cumulative
    // stretch (the last edge takes all of it).
    static void Spread(const std::vector<std::int32_t>& minEdges, const std::vector<std::int32_t>& stretchEdges,
                       std::vector<std::int32_t>& finalEdges, std::int32_t size, std::int32_t minimum,
                       std::int32_t stretch) {
        finalEdges = minEdges;
        if (size <= minimum || stretch < 1) return;
        const std::int64_t extra = static_cast<std::int64_t>(size) - minimum;
        for (std::size_t k = 0; k < finalEdges.size() && k < stretchEdges.size(); ++k) {
            finalEdges[k] = static_cast<std::int32_t>(minEdges[k] + stretchEdges[k] * extra / stretch);
        }
    }

    void MeasureGrid() {
        constexpr std::int32_t none = kLLayoutUnlimited;
        std::vector<std::int32_t> columnStretch(static_cast<std::size_t>(columnCount), none);
        std::vector<std::int32_t> rowStretch(static_cast<std::size_t>(rowCount), none);
        std::vector<std::int32_t> columnMax(static_cast<std::size_t>(columnCount), 0);
        std::vector<std::int32_t> rowMax(static_cast<std::size_t>(rowCount), 0);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::int32_t c = 0;
            for (Item* item = rows[r]->first; item; item = item->next) {
                const std::size_t column = static_cast<std::size_t>(c);
                c += item->columnSpan;
                if (!item->included || column >= columnStretch.size()) continue;
                if (!ColumnVisible(static_cast<std::int32_t>(column))) {
                    columnStretch[column] = 0;
                    continue;
                }
                columnStretch[column] = std::min(columnStretch[column], item->stretchX);
                columnMax[column] = std::max(columnMax[column], item->CellWidth());
                if (r < rowStretch.size()) {
                    rowStretch[r] = std::min(rowStretch[r], item->stretchY);
                    rowMax[r] = std::max(rowMax[r], item->CellHeight());
                }
            }
        }
        auto totals = [&](const std::vector<std::int32_t>& stretch, const std::vector<std::int32_t>& maxima,
                          std::int32_t& totalStretch, std::int32_t& totalMax) {
            totalStretch = 0;
            totalMax = 0;
            for (std::size_t k = 0; k < stretch.size(); ++k) {
                if (stretch[k] == none) continue;
                totalStretch += stretch[k];
                totalMax = SaturatingAdd(totalMax, maxima[k]);
            }
        };
        totals(columnStretch, columnMax, this->stretchX, this->maxWidth);
        totals(rowStretch, rowMax, this->stretchY, this->maxHeight);

        columnMinEdges.assign(static_cast<std::size_t>(columnCount) + 1, 0);
        columnStretchEdges.assign(static_cast<std::size_t>(columnCount) + 1, 0);
        columnFinalEdges.assign(static_cast<std::size_t>(columnCount) + 1, 0);
        rowMinEdges.assign(static_cast<std::size_t>(rowCount) + 1, 0);
        rowStretchEdges.assign(static_cast<std::size_t>(rowCount) + 1, 0);
        rowFinalEdges.assign(static_cast<std::size_t>(rowCount) + 1, 0);

        // Single spans settle first; a spanning item then widens only its
        // last column or row.
        for (int pass = 0; pass < 2; ++pass) {
            ForEachPlaced([&](Item* item, std::int32_t r, std::int32_t c) {
                if (pass == 1 || item->columnSpan == 1) Widen(columnMinEdges, c, item->columnSpan, item->minWidth, columnCount);
                if (pass == 1 || item->rowSpan == 1) Widen(rowMinEdges, r, item->rowSpan, item->minHeight, rowCount);
            });
        }
        for (std::size_t k = 0; k < columnStretch.size(); ++k) {
            columnStretchEdges[k + 1] = columnStretchEdges[k] + (columnStretch[k] == none ? 0 : columnStretch[k]);
        }
        for (std::size_t k = 0; k < rowStretch.size(); ++k) {
            rowStretchEdges[k + 1] = rowStretchEdges[k] + (rowStretch[k] == none ? 0 : rowStretch[k]);
        }
        this->minWidth = columnMinEdges.back();
        this->minHeight = rowMinEdges.back();
    }

    void MeasureStacked() {
        columnMinEdges.clear();
        columnStretchEdges.clear();
        columnFinalEdges.clear();
        rowMinEdges.clear();
        rowStretchEdges.clear();
        rowFinalEdges.clear();
        std::int32_t width = 0, height = 0, widest = 0;
        ForEachPlaced([&](Item* item, std::int32_t, std::int32_t) {
            width = std::max(width, item->minWidth);
            height += item->minHeight;
            widest = std::max(widest, item->CellWidth());
        });
        this->minWidth = width;
        this->minHeight = height;
        this->stretchX = 100;
        this->stretchY = 0;
        this->maxWidth = widest;
    }

    void ApplyColumnVisibility(Host* target) {
        for (Row* row : rows) {
            std::int32_t c = 0;
            for (Item* item = row->first; item; item = item->next) {
                const std::size_t column = static_cast<std::size_t>(c);
                c += item->columnSpan;
                if (!item->included || column >= columns.size()) continue;
                const LGUILayoutTableColumnAttributes& attributes = columns[column];
                if (attributes.hasThreshold || attributes.applyPending) item->SetVisible(target, attributes.visible);
            }
        }
        for (LGUILayoutTableColumnAttributes& attributes : columns) attributes.applyPending = false;
    }
};

// A choice between a wide and a narrow layout: the narrow one at levels at or
// below the threshold.
template <class Host>
class LGUILayoutChoiceOf : public LGUILayoutItemOf<Host> {
public:
    using Item = LGUILayoutItemOf<Host>;
    using Table = LGUILayoutTableTemplate<Host>;

    explicit LGUILayoutChoiceOf(double threshold) : threshold(threshold) {
        this->stretchX = 100;
        this->stretchY = 100;
        this->alignX = 1;
        this->alignY = 1;
    }
    ~LGUILayoutChoiceOf() override {
        delete wide;
        delete narrow;
    }
    LGUILayoutChoiceOf& operator=(const LGUILayoutChoiceOf&) = delete;

    Table* wide = nullptr;
    Table* narrow = nullptr;
    double threshold;
    bool narrowActive = false;
    bool measured = false;

    // The first table given wins; a later one is destroyed.
    void SetWideLayout(Table* table) { Adopt(wide, table); }
    void SetNarrowLayout(Table* table) { Adopt(narrow, table); }
    Table* Active() const { return narrowActive ? narrow : wide; }

    using Item::Measure;
    void Measure(double level) override {
        if (!wide || !narrow) return;
        narrowActive = threshold >= level;
        Table* active = Active();
        active->Measure(level);
        if (active->included) {
            this->minWidth = active->minWidth;
            this->minHeight = active->minHeight;
            this->stretchX = active->stretchX;
            this->stretchY = active->stretchY;
        } else {
            this->minWidth = this->minHeight = this->stretchX = this->stretchY = 0;
        }
        if (narrowActive) {
            this->nextLevel = std::min(level, narrow->nextLevel);
        } else {
            this->nextLevel = level > wide->nextLevel ? std::max(wide->nextLevel, threshold) : threshold;
        }
        measured = true;
    }
    void HeightForWidth(std::int32_t width) override {
        if (!wide || !narrow) return;
        Table* active = Active();
        if (!active->included) return;
        active->HeightForWidth(width);
        this->minHeight = active->minHeight;
    }
    void Layout(Host* target, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override {
        if (!wide || !narrow) return;
        if (this->selfLevelling) {
            double level = this->GetStartLevel(target, width);
            for (;;) {
                Measure(level);
                if (this->minWidth <= width) break;
                if (!(this->nextLevel < level)) break;
                level = this->nextLevel;
            }
            HeightForWidth(width);
        }
        Table* active = Active();
        if (active->included) active->Layout(target, x, y, width, height);
    }
    void SetVisible(Host* target, bool shown) override {
        if (Table* active = Active()) active->SetVisible(target, shown);
    }
    bool IsVisible(Host* target) override {
        Table* active = Active();
        return active && active->IsVisible(target);
    }
    Item* FindItem(std::int32_t id) override {
        Table* active = Active();
        return active ? active->FindItem(id) : nullptr;
    }
    void CollectItemsWithId(std::int32_t id, std::vector<Item*>& list) override {
        if (wide) wide->CollectItemsWithId(id, list);
        if (narrow) narrow->CollectItemsWithId(id, list);
    }
    void CollectIds(std::vector<std::int32_t>& ids) override {
        if (wide) wide->CollectIds(ids);
        if (narrow) narrow->CollectIds(ids);
    }
    Item* Clone() const override {
        auto* copy = new LGUILayoutChoiceOf(threshold);
        copy->minWidth = this->minWidth;
        copy->minHeight = this->minHeight;
        copy->stretchX = this->stretchX;
        copy->stretchY = this->stretchY;
        copy->alignX = this->alignX;
        copy->alignY = this->alignY;
        copy->columnSpan = this->columnSpan;
        copy->rowSpan = this->rowSpan;
        copy->maxWidth = this->maxWidth;
        copy->maxHeight = this->maxHeight;
        copy->nextLevel = this->nextLevel;
        copy->selfLevelling = this->selfLevelling;
        copy->included = this->included;
        copy->narrowActive = narrowActive;
        if (wide) copy->wide = static_cast<Table*>(wide->Clone());
        if (narrow) copy->narrow = static_cast<Table*>(narrow->Clone());
        return copy;
    }
    void EnableControls(Host* target, bool enabled) override {
        if (wide) wide->EnableControls(target, enabled);
        if (narrow) narrow->EnableControls(target, enabled);
    }

private:
    static void Adopt(Table*& slot, Table* table) {
        if (!table) return;
        if (slot) {
            if (table != slot) delete table;
            return;
        }
        slot = table;
        table->selfLevelling = false;
    }
};

template <class Host>
LGUILayoutChoiceOf<Host>* LGUILayoutTableTemplate<Host>::AddChoice(double threshold) {
    return static_cast<LGUILayoutChoiceOf<Host>*>(AddItem(new LGUILayoutChoiceOf<Host>(threshold)));
}

// A table whose items all land in one row.
template <class Host>
class LGUILayoutTableOf : public LGUILayoutTableTemplate<Host> {
public:
    explicit LGUILayoutTableOf(Host* host = nullptr) : LGUILayoutTableTemplate<Host>(host) {}
    void NewRow() override {
        if (this->openRow) return;
        this->openRow = new LGUILayoutHorizontalTemplate<Host>(this->host);
        this->rows.push_back(this->openRow);
    }
    void EndRow() override {}
    void DeleteRows() override {
        LGUILayoutTableTemplate<Host>::DeleteRows();
        this->openRow = nullptr;
    }
    LGUILayoutItemOf<Host>* Clone() const override {
        auto* copy = new LGUILayoutTableOf(this->host);
        this->CopyInto(*copy);
        return copy;
    }
};

// A table in which every item is a row of its own.
template <class Host>
class LGUILayoutVerticalTableOf : public LGUILayoutTableTemplate<Host> {
public:
    explicit LGUILayoutVerticalTableOf(Host* host = nullptr) : LGUILayoutTableTemplate<Host>(host) {}
    LGUILayoutItemOf<Host>* AddItem(LGUILayoutItemOf<Host>* item) override {
        if (this->openRow) this->EndRow();
        if (!item) item = new LGUILayoutSpacerOf<Host>();
        auto* row = new LGUILayoutHorizontalTemplate<Host>(this->host);
        row->Append(item);
        item->selfLevelling = false;
        this->rows.push_back(row);
        return item;
    }
    LGUILayoutItemOf<Host>* Clone() const override {
        auto* copy = new LGUILayoutVerticalTableOf(this->host);
        this->CopyInto(*copy);
        return copy;
    }
};

// The table a dialog holds; in level mode 1 it takes its level from its
// width, in any other mode it measures at 2.0.
template <class Host>
class LGUILayoutRootTableTemplate : public LGUILayoutTableTemplate<Host> {
public:
    explicit LGUILayoutRootTableTemplate(Host* host = nullptr) : LGUILayoutTableTemplate<Host>(host) {}
    std::int32_t levelMode = 0;
    double GetStartLevel(Host* target, std::int32_t width) const override {
        if (levelMode != 1) return kLLayoutNoLevel;
        return LGUILayoutTableTemplate<Host>::GetStartLevel(target, width);
    }
};

template <class Host>
void LGUILayoutTableTemplate<Host>::AddDialogButtonRow(bool showOk, bool showCancel, bool showHelp,
                                                       std::int32_t extraId, std::int32_t okWidth,
                                                       std::int32_t cancelWidth, std::int32_t extraWidth) {
    if (!host) return;
    NewRow();
    const double h = LGUILayoutHost<Host>::HorizontalUnit(host);
    const double v = LGUILayoutHost<Host>::VerticalUnit(host);
    const std::int32_t defaultWidth = LLayoutRound(12 * h);
    const std::int32_t buttonHeight = LLayoutRound(1.23 * v);
    const std::int32_t side = LLayoutRound(2 * h);
    const std::int32_t margin = LLayoutRound(0.94 * v);
    const std::int32_t gap = LLayoutRound(1.25 * h);
    if (okWidth < 0) okWidth = defaultWidth;
    if (cancelWidth < 0) cancelWidth = defaultWidth;
    if (extraWidth < 0) extraWidth = defaultWidth;

    std::int32_t widestRow = 1;
    for (Row* row : rows) widestRow = std::max(widestRow, row->ItemCount());
    auto* outer = new LGUILayoutTableTemplate(host);
    outer->columnSpan = widestRow;
    AddItem(outer);
    LGUILayoutTableTemplate* content = outer->BeginWithMargins(host, side, margin, side, margin);
    content->NewRow();
    LGUILayoutChoiceOf<Host>* choice = content->AddChoice(0.3);

    const bool ok = showOk;
    const bool cancel = showCancel;
    const bool extra = extraId > 0;
    std::int32_t fixedWidth = 0;
    if (showHelp) fixedWidth += buttonHeight;
    if (extra) fixedWidth += extraWidth + ((ok || cancel) ? gap : 0);
    if (cancel) fixedWidth += cancelWidth + (ok ? gap : 0);
    if (ok) fixedWidth += okWidth;
    const std::int32_t spacerWidth = std::max(0, LLayoutRound(60 * h) - 2 * side - fixedWidth);

    auto build = [&](bool wideBar) {
        auto* bar = new LGUILayoutTableOf<Host>(host);
        if (showHelp) {
            auto* help = MakeControl(static_cast<std::int32_t>(0x61686C70), buttonHeight, buttonHeight, 0, 0);
            if (!wideBar) help->alignX = 0;
            bar->AddItem(help);
        }
        bar->AddItem(new LGUILayoutSpacerOf<Host>(wideBar ? spacerWidth : gap, 0, 100, 0));
        auto addGap = [&] { bar->AddItem(new LGUILayoutSpacerOf<Host>(gap, 0, 0, 0)); };
        if (extra) {
            bar->AddItem(MakeControl(extraId, extraWidth, buttonHeight, 0, 0));
            if (ok || cancel) addGap();
        }
        if (cancel) {
            bar->AddItem(MakeControl(static_cast<std::int32_t>(0x6E6F7421), cancelWidth, buttonHeight, 0, 0));
            if (ok) addGap();
        }
        if (ok) bar->AddItem(MakeControl(static_cast<std::int32_t>(0x6F6B2020), okWidth, buttonHeight, 0, 0));
        bar->Finish();
        return bar;
    };
    choice->SetWideLayout(build(true));
    choice->SetNarrowLayout(build(false));
    content->Finish();
    outer->Finish();
    EndRow();
}

// The instantiations by name.
class LWindow;
using LGUILayoutItem = LGUILayoutItemOf<LWindow>;
using LGUILayoutSpacer = LGUILayoutSpacerOf<LWindow>;
using LGUILayoutControl = LGUILayoutControlOf<LWindow>;
using LGUILayoutChoice = LGUILayoutChoiceOf<LWindow>;
using LGUILayoutTable = LGUILayoutTableOf<LWindow>;
using LGUILayoutVerticalTable = LGUILayoutVerticalTableOf<LWindow>;

// A vertical table added to the parent: stretching both ways, centred, no rows.
template <class Host>
LGUILayoutTableTemplate<Host>* LAddVerticalLayoutTable(LGUILayoutTableTemplate<Host>* parent, Host* host) {
    auto* table = new LGUILayoutVerticalTableOf<Host>(host);
    if (parent) parent->AddItem(table);
    return table;
}

// A vertical gap of the height added to the table: stretching horizontally,
// top-left aligned.
template <class Host>
LGUILayoutItemOf<Host>* LAddLayoutSpacer(LGUILayoutTableTemplate<Host>* table, std::int32_t height,
                                         std::int32_t verticalWeight) {
    auto* spacer = new LGUILayoutSpacerOf<Host>(0, height, 100, verticalWeight);
    if (!table) {
        delete spacer;
        return nullptr;
    }
    return table->AddItem(spacer);
}
