// The list and tree views through their managers: row numbering and
// expansion, coalesced reloads, sorting, column widths in the settings store,
// the commands clicks and selection changes send, finding rows and cells.
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LCocoaPullDownListImpl.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LCocoaListViewClickableButton.h"
#include "platform/cocoa/desktop/LCocoaTreeView.h"
#include "tests/support/qt/WindowTestKit.h"
#include "tests/support/qt/X11Clicks.h"
#include "ui/framework/LDragSource.h"
#include "ui/framework/LListViewHandlers.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

using Strings = std::vector<std::string>;

// The entry with the null title ends the table, so a list made from it has three data columns,
// numbered 0 to 2, and 3 is the first number out of range. The second field is a width in
// characters: with no saved width, "Date" comes out 8 character widths wide.
const LListViewColumn kColumns[] = {
    {"Name", 10, kLTextAlignLeft, true},
    {"Size", 8, kLTextAlignRight, false},
    {"Date", 8, kLTextAlignLeft, false},
    {nullptr, 0, 0, false},
};

class ListViews : public tessary::test::WindowTest {
protected:
    // The base class sets up first, then the window is shown, because the views are made inside
    // its view and most tests need real geometry: row rectangles, clicks and focus.
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 600, 400);
    }

    // Builds a list of ID 70, the number the handlers are later expected to report. The manager
    // gets a plain pointer to the view and is then moved into it, so the view owns its manager and
    // deleting the list ends both. Leaving out the flags gives a sortable header; passing {} gives
    // none. A null section means that no widths are kept in the settings store.
    LCocoaListViewImpl* MakeList(LListFlags flags = {.sortableHeader = true}, const char* section = nullptr,
                                 const LListViewColumn* columns = kColumns) {
        auto* view = new LCocoaListViewImpl(QRect(10, 10, 500, 300), &window, ViewOf(window));
        view->SetID(70);
        view->SetDefaultSettingsAndFlags(flags);
        view->SetManager(std::make_unique<LCocoaListViewManager>(view, columns, section, &window));
        return view;
    }

    // The tree counterpart of MakeList, with ID 71 and no columns to name. Ownership is the same:
    // the manager lives in the view. The flags are bits such as kLTreeViewCheckBoxes rather than a
    // struct.
    LCocoaTreeViewImpl* MakeTree(std::uint32_t flags = 0) {
        auto* view = new LCocoaTreeViewImpl(QRect(10, 10, 300, 300), &window, ViewOf(window));
        view->SetID(71);
        view->SetDefaultSettingsAndFlags(flags);
        view->SetManager(std::make_unique<LCocoaTreeViewManager>(view, &window));
        return view;
    }

    // Reads the texts from the manager, not from what the view has painted, so the result shows
    // the row order even before a queued reload has run. The buffer is shared by the rows; that
    // works because push_back copies the text into a string before the next row is read.
    static Strings Column(LCocoaListViewManager* manager, int column) {
        Strings texts;
        char buffer[kLShortStringSize];
        for (int row = 0; row < manager->RowCount(); ++row) texts.push_back(manager->GetItemText(buffer, row, column));
        return texts;
    }

    // Turns the selected nodes into their present row numbers. The rows are not sorted here: they
    // come in the order SelectedNodes() gives. A node's number changes when rows are inserted,
    // deleted or sorted, so call this again after such a change.
    static std::vector<int> SelectedRows(LCocoaOutlineViewManager* manager) {
        std::vector<int> rows;
        for (LTreeNode* node : manager->SelectedNodes()) rows.push_back(manager->IndexOfNode(node));
        return rows;
    }

    // AddRow only queues a reload. Running it at once means the caller can select rows, ask for
    // rectangles or click without first running the event loop, and the queued reload then has
    // nothing left to do.
    static void Fill(LCocoaListViewManager* manager, const Strings& names) {
        for (const std::string& name : names) manager->AddRow(name.c_str(), "", false, false);
        manager->ReloadAndRestoreSelectionsNow();
    }

    // Records the commands the views send. Building a list, filling it or selecting rows may send
    // some too, so tests that compare Ids() clear the commands just before the step they look at.
    RecordingWindow window;
};

// A tree of rows A (children A1, A2) and B under an outline manager.
TEST_F(ListViews, RowsAreNumberedOverTheExpandedNodes) {
    LCocoaTreeViewImpl* tree = MakeTree();
    LCocoaTreeViewManager* manager = tree->Manager();
    LTreeNode* a = manager->AddItemLast("A", nullptr, -1, 1);
    manager->AddItemLast("A1", a, -1, 2);
    manager->AddItemLast("A2", a, -1, 3);
    LTreeNode* b = manager->AddItemLast("B", nullptr, -1, 4);
    manager->ExpandItem(a);

    struct Case {
        bool expanded;
        std::vector<std::string> rows;
    };
    // The collapsed case comes last on purpose: the checks after the loop count on "A" being
    // closed, with "A" as row 0 and "B" as row 1.
    const Case cases[] = {
        {true, {"A", "A1", "A2", "B"}},
        {false, {"A", "B"}},
    };
    char text[kLShortStringSize];
    for (const Case& c : cases) {
        if (c.expanded) manager->ExpandItem(a); else manager->CollapseItem(a);
        Strings rows;
        // IsRowValid has to end this loop. RowCount() stays 4 when "A" is collapsed, while rows 2
        // and 3 then have no item to read.
        for (int row = 0; manager->IsRowValid(row); ++row) rows.push_back(manager->GetText(text, manager->GetItem(row)));
        EXPECT_EQ(rows, c.rows) << "expanded " << c.expanded;
        EXPECT_EQ(manager->RowCount(), 4) << "a hierarchical view counts collapsed rows too";
        // "B" is the last shown row in both cases: row 3 of four when "A" is open, row 1 of two
        // when it is closed.
        EXPECT_EQ(manager->IndexOfNode(b), static_cast<int>(c.rows.size()) - 1);
        EXPECT_EQ(tree->ItemAtRow(manager->IndexOfNode(b)), b);
        // The view shows the rows in the same order.
        EXPECT_EQ(tree->indexAt(tree->visualRect(tree->IndexOfNode(b)).center()), tree->IndexOfNode(b));
    }
    // With "A" closed, row 9 has no node and gives null. Row 1 is "B", the second top-level item,
    // so its path is the single index 1 and not a path through "A". A search starting at row 1
    // whose test accepts anything stops at row 1 itself.
    EXPECT_EQ(manager->TreeNodeOfRow(9, nullptr), nullptr);
    EXPECT_FALSE(manager->IsRowValid(-1));
    EXPECT_EQ(manager->IndexPathOfRow(1), (std::vector<int>{1}));
    EXPECT_EQ(manager->SearchForTreeNode(nullptr, 1, [](LTreeNode*) { return true; }), 1);

    // A reload keeps what was expanded.
    manager->ExpandItem(a);
    // A model reset makes a Qt tree view forget which items are open, so the manager has to open
    // "A" again. "B" being row 3, not 1, shows that the children count as rows again.
    manager->ReloadAndRestoreSelections();
    EXPECT_TRUE(tree->isExpanded(tree->IndexOfNode(a)));
    EXPECT_EQ(manager->IndexOfNode(b), 3);
}

TEST_F(ListViews, TreeItemsGoWhereTheyAreAskedAndWidenTheColumn) {
    LCocoaTreeViewImpl* tree = MakeTree();
    LCocoaTreeViewManager* manager = tree->Manager();
    LTreeNode* a = manager->AddItemLast("a", nullptr, -1, 0);
    LTreeNode* c = manager->AddItemLast("c", nullptr, -1, 0);
    // The third argument is the sibling to insert after. The top level grows from a, c to a, b, c,
    // then a, b, c, d, and AddItemFirst puts "0" in front.
    manager->AddItem("b", nullptr, a, -1, 0);
    manager->AddItem("d", nullptr, c, -1, 0);
    manager->AddItemFirst("0", nullptr, -1, 0);
    char text[kLShortStringSize];
    Strings order;
    // GetRoot() gives the first top-level item, not an invisible parent, so following the next
    // siblings from it visits the whole top level and ends at null.
    for (LTreeNode* item = manager->GetRoot(); item; item = manager->NextSiblingOfItem(item)) {
        order.push_back(manager->GetText(text, item));
    }
    EXPECT_EQ(order, (Strings{"0", "a", "b", "c", "d"}));
    EXPECT_EQ(manager->PreviousSiblingOfItem(manager->GetRoot()), nullptr);

    LTreeNode* deep = a;
    // Each turn adds a child to the item made before it, so deep ends as the item on the fourth
    // level: a, x, x, x. The minimum width of 248 belongs to that depth; the next item goes one
    // level further down, but through AddItemFirst, which does not widen the column.
    for (int depth = 2; depth <= 4; ++depth) deep = manager->AddItemLast("x", deep, -1, 0);
    EXPECT_EQ(tree->TableColumn(0).minWidth, 248);
    manager->AddItemFirst("y", deep, -1, 0);
    EXPECT_EQ(tree->TableColumn(0).minWidth, 248) << "adding first leaves the width alone";

    // Selecting an item inside collapsed folders opens them.
    manager->CollapseItem(a);
    // The item lies three levels under "a", which has just been closed. Selecting it must open the
    // folders above it, or the selected row would have no place in the view. Selecting null clears
    // the selection.
    manager->SelectItem(deep);
    EXPECT_EQ(manager->GetSelectedItem(), deep);
    EXPECT_TRUE(tree->isExpanded(tree->IndexOfNode(a)));
    manager->SelectItem(nullptr);
    EXPECT_EQ(manager->GetSelectedItem(), nullptr);

    // Null is accepted everywhere.
    EXPECT_STREQ(manager->GetText(text, nullptr), "");
    EXPECT_EQ(manager->DataForItem(nullptr), 0u);
    EXPECT_EQ(manager->GetItemIndex(nullptr), -1);
    EXPECT_TRUE(manager->GetItemRect(nullptr).isNull());
    manager->DeleteItem(nullptr);
    manager->DeleteItem(c);
    // Deleting "c" leaves 0, a, b, d. Two steps on from "a" is therefore "d", which is also the
    // fourth child, index 3, of the node that holds the top level. The list of siblings and the
    // array of children must agree after a deletion.
    EXPECT_EQ(manager->NextSiblingOfItem(manager->NextSiblingOfItem(a)), manager->GetRoot()->parent->children[3].get());
}

TEST_F(ListViews, TreeCheckBoxSendsOneCommandWithTheRowUpdated) {
    LCocoaTreeViewImpl* tree = MakeTree(kLTreeViewCheckBoxes);
    LCocoaTreeViewManager* manager = tree->Manager();
    manager->SetCheckStateChangeCommand(500);
    LTreeNode* item = manager->AddItemLast("folder", nullptr, -1, 0);
    bool stateAtCommand = false;
    // The handler looks at the row while the command is being delivered. This pins the order:
    // setData writes the state into the row first and sends the command second, so a receiver that
    // reads the row sees the new value.
    window.onCommand = [&](RecordingWindow&, std::int32_t id, std::int32_t) {
        if (id == 500) stateAtCommand = item->row->checkboxState;
    };
    EXPECT_TRUE(manager->setData(tree->IndexOfNode(item), Qt::Checked, Qt::CheckStateRole));
    // No events are run between setData and this check, so the command has to arrive inside the
    // call, and exactly once.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{500}));
    EXPECT_TRUE(stateAtCommand);
    EXPECT_TRUE(manager->IsRowChecked(0));
    // The state is changed from the program's side here, then the reload is run: the row must hold
    // the state itself, since anything the view alone remembered would be lost. A row number of -1
    // counts as not checked.
    manager->ChangeCheckState(0, false);
    manager->ReloadAndRestoreSelections();
    EXPECT_FALSE(manager->IsRowChecked(0)) << "a state set by the program survives a reload";
    EXPECT_FALSE(manager->IsRowChecked(-1));
}

TEST_F(ListViews, AThousandAdditionsGiveOneReset) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    // The spy is connected before the first row is added, so that a reset sent by any single
    // addition would be counted.
    QSignalSpy resets(manager, &QAbstractItemModel::modelReset);
    for (int i = 0; i < 1000; ++i) manager->AddRow(std::to_string(i).c_str(), "", false, false);
    EXPECT_EQ(resets.count(), 0);
    // An empty queue shows that the reload has run. The further round of events gives a second,
    // wrongly queued reset the chance to arrive before the count is checked.
    EXPECT_TRUE(WaitFor([&] { return !manager->IsReloadQueued(); }));
    RunPendingEvents();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(list->model()->rowCount(), 1000);

    // A reload run at once leaves the queued one nothing to do.
    manager->AddRow("x", "", false, false);
    // The new row queues a reload, then this call does the work at once, which is reset number 2.
    // If the queued one still ran when the events are handled, the count would be 3.
    manager->ReloadAndRestoreSelectionsNow();
    RunPendingEvents();
    EXPECT_EQ(resets.count(), 2);
}

// Rows and their cells come from pools sized by the column count, or from
// the heap past it: rows of many columns, rows that get more cells than their
// list has columns, and rows deleted and made again keep their texts.
TEST_F(ListViews, RowsOfAnyWidthKeepTheirCells) {
    std::vector<std::string> titles;
    // All the titles are made before a pointer to any of them is taken. The column records and the
    // text array hold plain pointers into these strings, and a growing vector moves its strings,
    // which would leave earlier pointers dangling.
    for (int i = 0; i < 20; ++i) titles.push_back(QString("C%1").arg(i).toStdString());
    std::vector<LListViewColumn> wide;
    for (const std::string& title : titles) wide.push_back({title.c_str(), 5, kLTextAlignLeft, false});
    wide.push_back({nullptr, 0, 0, false});
    LCocoaListViewImpl* list = MakeList({}, nullptr, wide.data());
    LCocoaListViewManager* manager = list->Manager();
    std::vector<const char*> texts;
    for (const std::string& title : titles) texts.push_back(title.c_str());
    // The last argument is the row's data word, and it is given to the row's cells: cell 19 of row
    // 2 reads back 2.
    for (int row = 0; row < 3; ++row) manager->AddRowWithData(texts.data(), 20, "", false, false, -1, false, row);
    char text[kLShortStringSize];
    EXPECT_STREQ(manager->GetItemText(text, 2, 19), "C19");
    EXPECT_EQ(manager->GetItemData(2, 19), 2u);

    LCocoaListViewImpl* narrow = MakeList();
    LCocoaListViewManager* rows = narrow->Manager();
    // The second round builds its rows after DeleteAllRows, so it runs on storage that may have
    // been given back by the first. Left-over cells or texts would show up in the same checks.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 50; ++i) {
            // The name lives for one turn of the loop only. Reading "r7" later works because the
            // row keeps its own copy of the text.
            const std::string name = QString("r%1").arg(i).toStdString();
            const char* cells[] = {name.c_str(), "size"};
            rows->AddRowWithData(cells, 2, "", false, false, -1, false, static_cast<std::uint64_t>(i));
        }
        // Cells past the list's columns make the row's cells move.
        LCocoaListViewRowModel* row = rows->RowAtIndex(7);
        ASSERT_NE(row, nullptr);
        // The cells are addressed by column identifiers the list does not have, so each call
        // appends one: 2 cells plus 20 make 22. The first two texts must still read the same after
        // the cells have moved.
        for (int extra = 0; extra < 20; ++extra) row->SetText("x", QString("extra_%1").arg(extra));
        EXPECT_EQ(row->ItemCount(), 22);
        EXPECT_STREQ(rows->GetItemText(text, 7, 0), "r7");
        EXPECT_STREQ(rows->GetItemText(text, 7, 1), "size");
        EXPECT_EQ(row->TextForColumn("extra_19"), "x");
        // Deleting row 3 moves the later rows up by one: "r4" becomes row 3, and the last of the
        // 49 rows left is row 48, which carries the data word 49.
        rows->DeleteRow(3);
        EXPECT_STREQ(rows->GetItemText(text, 3, 0), "r4");
        EXPECT_EQ(rows->GetItemData(48, 1), 49u);
        rows->DeleteAllRows();
        EXPECT_EQ(rows->RowCount(), 0);
    }
    delete narrow;
    delete list;
}

TEST_F(ListViews, SelectionSurvivesReloadsInsertionsAndDeletions) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    Fill(manager, {"a", "b", "c", "d"});
    manager->SelectRows({2}, false);
    // The insertion at the top pushes "c" from row 2 to row 3. The reload is left to run by itself
    // here, so the selection has to come through the queued path and follow the row, not its
    // number.
    manager->InsertRow("new", 0, false, false, -1, false, 0);
    EXPECT_TRUE(WaitFor([&] { return !manager->IsReloadQueued(); }));
    EXPECT_EQ(SelectedRows(manager), (std::vector<int>{3}));
    char text[kLShortStringSize];
    EXPECT_STREQ(manager->GetItemText(text, 3, 0), "c");
    // Inserting at RowCount() is allowed and appends. There are five rows by now, so the new row's
    // number is 5.
    EXPECT_EQ(manager->InsertRow("end", manager->RowCount(), false, false, -1, false, 0), 5);

    // The rows are new, a, b, c, d, end, so this selects "a" and "c". Deleting row 1 takes "a" out
    // of the selection and moves "c" from row 3 to row 2.
    manager->SelectRows({1, 3}, false);
    manager->DeleteRow(1);
    EXPECT_EQ(SelectedRows(manager), (std::vector<int>{2}));
    EXPECT_STREQ(manager->GetItemText(text, 2, 0), "c");
    manager->DeleteRowWithText("c");
    EXPECT_EQ(Column(manager, 0), (Strings{"new", "b", "d", "end"}));
}

TEST_F(ListViews, AQueuedReloadKeepsItsSelectionByRowNotByAddress) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    Fill(manager, {"a", "b", "c", "d"});
    manager->SelectRows({1, 2}, false);
    // The insertion queues a reload that is to restore "b" and "c"; "c" is
    // deleted and a new row made before the reload runs.
    manager->InsertRow("new", 0, false, false, -1, false, 0);
    ASSERT_TRUE(manager->IsReloadQueued());
    manager->DeleteRow(3);
    // The new row may be given the storage "c" has just freed. A selection remembered by address
    // would then pick "late" at row 1. The rows end as new, late, a, b, d, so the right answer is
    // "b" at row 3 alone.
    manager->InsertRow("late", 1, false, false, -1, false, 0);
    EXPECT_TRUE(WaitFor([&] { return !manager->IsReloadQueued(); }));
    RunPendingEvents();
    EXPECT_EQ(Column(manager, 0), (Strings{"new", "late", "a", "b", "d"}));
    EXPECT_EQ(SelectedRows(manager), (std::vector<int>{3})) << "only \"b\" is still there to select";
}

TEST_F(ListViews, RowsAndCellsCheckTheirNumbers) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    const char* texts[] = {"one", "1 KB", "today"};
    // AddRow returns the number of the new row. The parent text has no effect in a flat list, so
    // this is row 0.
    EXPECT_EQ(manager->AddRow(texts, 3, "ignored parent", false, false), 0);
    const std::string tooLong(5000, 'x');  // longer than any path
    manager->AddRowWithData(tooLong.c_str(), "", false, false, -1, false, 77);
    manager->ReloadAndRestoreSelectionsNow();
    char text[kLShortStringSize];
    EXPECT_STREQ(manager->GetItemText(text, -1, 0), "");
    // The text of 5000 characters comes back cut to 4095 characters and the ending null, so it
    // fits the caller's buffer.
    EXPECT_EQ(std::strlen(manager->GetItemText(text, 1, 0)), 4095u);
    EXPECT_STREQ(manager->GetItemText(text, 0, 5), "");
    EXPECT_EQ(manager->GetItemData(1, 0), 77u);
    // The arguments are text, row, column, while the getters take the row first. Row 1 was added
    // with a single text, so writing column 1 makes a new cell, which must not start with an empty
    // data word.
    manager->SetItemText("2 KB", 1, 1);
    EXPECT_EQ(manager->GetItemData(1, 1), 77u) << "a new cell takes the first cell's data";
    LString longText;
    // The string starts with other content so that both results show: a good row replaces it, and
    // row 9, which does not exist, empties it instead of leaving the old text.
    longText = "kept";
    manager->GetItemLongText(&longText, 0, 2);
    EXPECT_STREQ(longText.c_str(), "today");
    manager->GetItemLongText(&longText, 9, 0);
    EXPECT_STREQ(longText.c_str(), "");
    EXPECT_EQ(manager->GetItemImage(0, 0, false), -1);
    // Row 7 and column -1 do not exist. Both writes are ignored, and the text of row 0 is
    // unchanged.
    manager->SetItemData(5, 7, 0);
    manager->SetItemText("x", 0, -1);
    EXPECT_EQ(Column(manager, 0)[0], "one");
}

TEST_F(ListViews, FindingRows) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    const char* rows[][3] = {{"Readme.txt", "1", "x"}, {"notes", "Readme.txt", "y"}, {"b", "2", "z"}};
    for (auto& row : rows) manager->AddRow(row, 3, "", false, false);
    manager->SetItemData(42, 2, 1);
    manager->ReloadAndRestoreSelectionsNow();
    struct Case {
        const char* text;
        bool partial;
        bool ignoreCase;
        std::vector<std::int32_t> columns;
        int start;
        int row;
    };
    // The column lists end with -1. In the fifth and sixth cases the rows are the outer loop: from
    // row 0, column 1 holds "1" but column 0 matches, so row 0 wins although row 1 matches in the
    // column listed first. From row 1 the answer is row 1. A partial match means that the cell
    // holds more than the search text, so "readme.txt.bak" does not find "Readme.txt".
    const Case cases[] = {
        {"re", true, true, {0, -1}, 0, 0},
        {"re", true, false, {0, -1}, 0, -1},
        {"readme.txt.bak", true, true, {0, -1}, 0, -1},
        {"readme.txt", false, true, {0, -1}, 0, 0},
        {"Readme.txt", false, false, {1, 0, -1}, 0, 0},
        {"Readme.txt", false, false, {1, 0, -1}, 1, 1},
        {"", false, false, {2, -1}, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager->FindRowWithText(c.text, c.columns.data(), c.start, c.partial, c.ignoreCase), c.row)
            << c.text << " partial " << c.partial << " from " << c.start;
    }
    EXPECT_EQ(manager->FindRowWithTextPartialMatch("RE", 0, 0, true), 0);
    EXPECT_EQ(manager->FindRowWithText("notes", 0, 0), 1);
    // A start before the first row and a column past the last are not clamped to the nearest good
    // value; the search fails with -1.
    EXPECT_EQ(manager->FindRowWithText("notes", 0, -2), -1);
    EXPECT_EQ(manager->FindRowWithText("notes", 9, 0), -1);
    // The data word 42 was put on the cell in row 2, column 1, so the search must name that
    // column. Searching for 0 finds row 0 at once, since cells without data count as holding 0.
    EXPECT_EQ(manager->FindRowWithData(42, 1, 0), 2);
    EXPECT_EQ(manager->FindRowWithData(0, 2, 0), 0) << "an empty data word counts as 0";
}

class NaturalSorter : public LListViewSorter {
public:
    explicit NaturalSorter(LCocoaListViewManager* list) : list_(list) {}
    // The result is already turned round for a descending sort, so the manager must not reverse it
    // again. Compare reads the direction while sorting, which means the manager has to store the
    // new direction before the first comparison.
    int Compare(const char* a, const char* b) override {
        const int order = LCompareTextsNumeric(QString::fromUtf8(a), QString::fromUtf8(b));
        return list_->IsSortAscending() ? order : -order;
    }

private:
    LCocoaListViewManager* list_;
};

TEST_F(ListViews, SortingByColumn) {
    struct Case {
        Strings texts;
        bool sorter;
        bool ascending;
        Strings sorted;
    };
    // The cases without a sorter show the default order: runs of digits compare as numbers, so
    // "x2" comes before "x10", and case is ignored. Texts equal but for case keep their row order,
    // so b, A, a, B becomes A, a, b, B. The last two cases need the sorter to follow the
    // direction.
    const Case cases[] = {
        {{"x10", "x2", "x1"}, false, true, {"x1", "x2", "x10"}},
        {{"file2", "File10", "file9"}, false, true, {"file2", "file9", "File10"}},
        {{"file2", "File10", "file9"}, false, false, {"File10", "file9", "file2"}},
        {{"b", "A", "a", "B"}, false, true, {"A", "a", "b", "B"}},
        {{"file2", "file9", "file10"}, true, false, {"file10", "file9", "file2"}},
        {{"file10", "file9", "file2"}, true, true, {"file2", "file9", "file10"}},
    };
    for (const Case& c : cases) {
        LCocoaListViewImpl* list = MakeList();
        LCocoaListViewManager* manager = list->Manager();
        NaturalSorter sorter(manager);
        if (c.sorter) manager->SetLvSorter(&sorter);
        Fill(manager, c.texts);
        manager->SortRowsUsingColumn(0, c.ascending);
        EXPECT_EQ(Column(manager, 0), c.sorted) << c.texts[0] << " sorter " << c.sorter << " ascending " << c.ascending;
        EXPECT_EQ(manager->IsSortAscending(), c.ascending);
        // The manager keeps only a pointer to the sorter, which lives for one turn of the loop, so
        // it is taken away before the list goes.
        manager->SetLvSorter(nullptr);
        delete list;
    }
}

TEST(ListSortKeys, NumericKeysOrderAsTheNumericComparison) {
    // The pairs try leading zeros, numbers of different lengths, digits against letters,
    // punctuation, empty texts and letters outside ASCII. No expected order is written down: the
    // test is that the keys and the comparison agree, whichever way that is, and also on equality.
    const char* pairs[][2] = {
        {"x10", "x2"},   {"file007", "file7"}, {"a1b", "a01c"}, {"abc", "ab1"},  {"a", "A"},
        {"a/b", "a0"},   {"z", "0"},           {"a9", "a10"},   {"10", "9a"},    {"a 1", "a1"},
        {"a-1", "a1"},   {"a:1", "a1"},        {"", "a"},       {"000", "0"},    {"x0010y", "x10z"},
        {"\xC3\xA9", "E"}, {"\xC3\xA9", "\xC3\x89"}, {"r2d2", "r2d10"},   {"9", "00010"},  {"a", ""},
    };
    // Both comparisons promise only a sign, not a size, so the values are reduced to -1, 0 or 1
    // before they are compared.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const auto& pair : pairs) {
        // Each pair is tried both ways round, so a comparison that is not symmetric would be
        // noticed too.
        for (int swap = 0; swap < 2; ++swap) {
            const QString a = QString::fromUtf8(pair[swap]), b = QString::fromUtf8(pair[1 - swap]);
            std::string keyA, keyB;
            LNumericSortKey(a, keyA);
            LNumericSortKey(b, keyB);
            EXPECT_EQ(sign(keyA.compare(keyB)), sign(LCompareTextsNumeric(a, b))) << pair[swap] << " : " << pair[1 - swap];
        }
    }
}

// Folders (a trailing '/') first in both directions, then the numeric order;
// with keys, from keys made once per sort.
class FoldersFirstSorter : public LListViewSorter {
public:
    FoldersFirstSorter(LCocoaListViewManager* list, bool withKeys) : list_(list), withKeys_(withKeys) {}
    // The folder test returns before the direction is looked at, which is what keeps folders in
    // front in a descending sort. Only the order within folders and within the other names is
    // turned round.
    int Compare(const char* a, const char* b) override {
        const bool folderA = IsFolder(a), folderB = IsFolder(b);
        if (folderA != folderB) return folderA ? -1 : 1;
        const int order = LCompareTextsNumeric(QString::fromUtf8(a), QString::fromUtf8(b));
        return list_->IsSortAscending() ? order : -order;
    }
    // Returning false makes the manager fall back on Compare. The key does not contain the
    // direction: the group, 0 for folders and 1 for the rest, has to order the same way in both,
    // and it is for the manager to reverse the bytes within a group when sorting downwards.
    bool MakeSortKey(std::uint64_t, const char* text, LListViewSortKey& key) override {
        if (!withKeys_) return false;
        ++keys;
        key.group = IsFolder(text) ? 0 : 1;
        LNumericSortKey(QString::fromUtf8(text), key.bytes);
        return true;
    }
    int keys = 0;

private:
    // The first test guards the empty text, where the length minus one would wrap round to a huge
    // index.
    static bool IsFolder(const char* text) { return *text && text[std::strlen(text) - 1] == '/'; }
    LCocoaListViewManager* list_;
    bool withKeys_;
};

TEST_F(ListViews, SortKeysOrderAsTheComparisonsAndTheViewHearsOnce) {
    const Strings texts = {"b10", "d/", "B2", "a", "c1/", "b2", "c10/"};
    for (bool ascending : {true, false}) {
        Strings byComparing;
        // The pass without keys must come first: it leaves its order in byComparing, which the
        // pass with keys is then measured against.
        for (bool withKeys : {false, true}) {
            LCocoaListViewImpl* list = MakeList();
            LCocoaListViewManager* manager = list->Manager();
            FoldersFirstSorter sorter(manager, withKeys);
            manager->SetLvSorter(&sorter);
            Fill(manager, texts);
            manager->SelectRows({1, 3}, false);  // "d/" and "a"
            // NoUpdate moves the current row to "a" without touching the selection, so the two can
            // be checked separately. Upwards "a" stays on row 3, after the three folders;
            // downwards it goes to row 6, the last, and the current row has to go with it.
            list->selectionModel()->setCurrentIndex(list->model()->index(3, 0), QItemSelectionModel::NoUpdate);
            QSignalSpy resets(manager, &QAbstractItemModel::modelReset);
            // A reset would make the view drop its selection and current row. A sort has to
            // announce a changed layout instead, once, however many rows moved.
            QSignalSpy layouts(manager, &QAbstractItemModel::layoutChanged);
            manager->SortRowsUsingColumn(0, ascending);
            const Strings sorted = Column(manager, 0);
            EXPECT_EQ(Strings(sorted.begin(), sorted.begin() + 3),
                      ascending ? (Strings{"c1/", "c10/", "d/"}) : (Strings{"d/", "c10/", "c1/"}));
            if (withKeys) {
                EXPECT_EQ(sorter.keys, static_cast<int>(texts.size())) << "one key a row";
                EXPECT_EQ(sorted, byComparing);
            }
            byComparing = sorted;
            EXPECT_EQ(resets.count(), 0);
            EXPECT_EQ(layouts.count(), 1) << "one notice that the order changed";
            char text[kLShortStringSize];
            Strings selected;
            for (int row : SelectedRows(manager)) selected.push_back(manager->GetItemText(text, row, 0));
            // The selected rows come in an order that depends on the direction, so the names are
            // sorted before they are compared.
            std::sort(selected.begin(), selected.end());
            EXPECT_EQ(selected, (Strings{"a", "d/"}));
            EXPECT_STREQ(manager->GetItemText(text, list->currentIndex().row(), 0), "a");
            manager->SetLvSorter(nullptr);
            delete list;
        }
    }
}

// Names that share a long lead and differ only past it, only in their length
// or not at all: equal keys keep their rows' order in both directions.
TEST_F(ListViews, SortKeysSharingALongLeadOrderAsTheComparisons) {
    // The lead ends with a space, so the digits of a tail stay a number of their own and do not
    // join onto 2024. The empty tail gives a name that is the lead and nothing more.
    const std::string lead = "Holiday photos from 2024 ";
    Strings texts;
    for (const char* tail : {"10", "9", "9 (copy)", "09", "A", "a", "", "b 2", "B 10", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"})
        texts.push_back(lead + tail);
    for (bool ascending : {true, false}) {
        Strings expected = texts;
        // The expected order comes from a stable sort by the comparison itself. Both directions
        // use a strict test, so equal names keep the order they were added in. Sorting upwards and
        // reversing the result would swap them, which is the mistake this would catch.
        std::stable_sort(expected.begin(), expected.end(), [ascending](const std::string& a, const std::string& b) {
            const int order = LCompareTextsNumeric(QString::fromStdString(a), QString::fromStdString(b));
            return ascending ? order < 0 : order > 0;
        });
        LCocoaListViewImpl* list = MakeList();
        Fill(list->Manager(), texts);
        list->Manager()->SortRowsUsingColumn(0, ascending);
        EXPECT_EQ(Column(list->Manager(), 0), expected) << "ascending " << ascending;
        delete list;
    }
}

TEST_F(ListViews, HeaderClicksSortAndKeepTheSelection) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    manager->SetSelectionChangeCommand(600);
    const char* rows[][2] = {{"b", "3"}, {"c", "1"}, {"a", "2"}};
    for (auto& row : rows) manager->AddRow(row, 2, "", false, false);
    manager->ReloadAndRestoreSelectionsNow();
    // Before the first sort the sort column reads 0, which looks like a real column. The direction
    // reads as not ascending.
    EXPECT_EQ(manager->GetSortColumn(), 0);
    EXPECT_FALSE(manager->IsSortAscending()) << "no sort yet";
    manager->SelectRows({0}, false);  // "b"
    window.commands.clear();

    // The position in the header is turned into a section number first, since the two can differ.
    // Ten pixels in keeps the click away from the section's edge, where a header starts a resize
    // instead.
    const int sizeColumn = list->header()->logicalIndex(1);
    const QPoint centre(list->header()->sectionViewportPosition(sizeColumn) + 10, list->header()->height() / 2);
    // The first click on a new column sorts upwards and the second turns it round. "b" has size 3,
    // so it goes from row 0 to row 2, and the selection must be found there.
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(Column(manager, 1), (Strings{"1", "2", "3"}));
    EXPECT_EQ(manager->GetSortColumn(), 1);
    EXPECT_TRUE(manager->IsSortAscending());
    char text[kLShortStringSize];
    EXPECT_STREQ(manager->GetItemText(text, SelectedRows(manager).at(0), 0), "b");
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(Column(manager, 1), (Strings{"3", "2", "1"}));
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{}) << "re-sorting keeps the selection quietly";

    // A header without sorting never sorts.
    list->SetSortableHeader(false);
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(Column(manager, 1), (Strings{"3", "2", "1"}));
    EXPECT_FALSE(list->header()->isSortIndicatorShown());
}

TEST_F(ListViews, ColumnWidthsAreSavedAndLoadedWithHiddenColumnsRenumbered) {
    const char* section = "Test/ListColumns";
    // The widths are written before the list is made, because the manager reads its section when
    // it is set up. The numbers in the keys count from 1, so ColumnWidth2 belongs to column 1.
    SettingsWriteStringCurrentUser(section, "ColumnWidth2", "123.5");
    SettingsWriteStringCurrentUser(section, "ColumnWidth3", "");
    LCocoaListViewImpl* list = MakeList({}, section);
    LCocoaListViewManager* manager = list->Manager();
    const double charWidth = window.charWidthPoints > 0 ? window.charWidthPoints : 7.0;
    EXPECT_EQ(list->TableColumnWidth(1), 123.5);
    // The view keeps the full 123.5, while the manager's whole-number width drops the fraction.
    EXPECT_EQ(manager->GetColumnWidth(1), 123);
    // The expected value is worked out in float, as a double product could differ in the last
    // digits. Column 2 has 8 characters, so with the fallback of 7 points it would be 56.
    EXPECT_DOUBLE_EQ(list->TableColumnWidth(2), static_cast<float>(charWidth) * 8.0f) << "empty text: the minimum";

    manager->SetColumnWidth(150, 0);
    // Hidden columns take no number when the widths are saved. With column 0 hidden, columns 1 and
    // 2 are written as ColumnWidth1 and ColumnWidth2.
    manager->ShowHideColumn(0, true);
    EXPECT_TRUE(manager->IsColumnHidden(0));
    manager->SaveColumnWidths(section);
    EXPECT_DOUBLE_EQ(SettingsReadDouble(section, "ColumnWidth1", 0), 123.5) << "the first shown column is number 1";

    // The width is changed first so that the load has something to undo: 200 goes back to 123.
    // Loading must skip the hidden column in the same way as saving, or column 0 would take the
    // width meant for column 1.
    manager->SetColumnWidth(200, 1);
    manager->LoadColumnWidths(section);
    EXPECT_EQ(manager->GetColumnWidth(1), 123);
    EXPECT_EQ(manager->GetColumnWidth(0), 150) << "a hidden column keeps its width";
}

TEST_F(ListViews, ColumnOperationsOutOfRangeDoNothing) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    for (int column : {-1, 3, 1000}) {
        EXPECT_EQ(manager->GetColumnWidth(column), 0) << column;
        EXPECT_FALSE(manager->IsColumnHidden(column)) << column;
        manager->SetColumnWidth(99, column);
        manager->ShowHideColumn(column, true);
        manager->SetColumnHeaderTitle("x", column);
        manager->SortRowsUsingColumn(column);
        manager->SortRowsUsingColumn(column, false);
    }
    // Entry n names the data column for display position n. 7 and -3 name no column and are passed
    // over, but the last entry still counts and puts column 0 at position 2.
    const std::int32_t order[] = {7, -3, 0};
    manager->RearrangeColumns(3, order);
    EXPECT_EQ(list->ColumnAtDisplayPosition(2), 0);
    for (int column = 0; column < 3; ++column) EXPECT_FALSE(manager->IsColumnHidden(column));
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
}

TEST_F(ListViews, ColumnsAreMadeFitAndRearranged) {
    const LListViewColumn columns[] = {{"Fixed", 10, 0, false}, {"Wide", 10, 0, true}, {nullptr, 0, 0, false}};
    LCocoaListViewImpl* list = MakeList({}, nullptr, columns);
    LCocoaListViewManager* manager = list->Manager();
    // Identifiers are made from the title and the column's number, so two columns with the same
    // title remain distinct.
    EXPECT_EQ(list->TableColumn(0).identifier, "Fixed_0");
    EXPECT_EQ(manager->Column0ID(), "Fixed_0");
    manager->SetColumnWidth(100, 0);
    // The view's own width includes its frame and a possible scroll bar. Taking the difference out
    // gives a viewport of exactly 400, which the width of 256 for the second column depends on.
    list->resize(list->width() - list->viewport()->width() + 400, list->height());
    manager->AdjustColumns(columns);
    EXPECT_EQ(list->TableColumn(0).minWidth, 68);
    EXPECT_EQ(manager->GetColumnWidth(1), 256);

    // After this, position 0 shows data column 1. The manager's methods go on taking data column
    // numbers, so the width is still asked for under 1.
    const std::int32_t order[] = {1, 0};
    manager->RearrangeColumns(2, order);
    EXPECT_EQ(list->ColumnAtDisplayPosition(0), 1);
    EXPECT_EQ(manager->GetColumnWidth(1), 256) << "data columns keep their numbers";

    // A table that holds nothing but its end entry is allowed: there are no columns, and the
    // identifier of column 0 is empty.
    const LListViewColumn none[] = {{nullptr, 0, 0, false}};
    LCocoaListViewImpl* empty = MakeList({}, nullptr, none);
    EXPECT_EQ(empty->TableColumnCount(), 0);
    EXPECT_TRUE(empty->Manager()->Column0ID().isEmpty());
}

TEST_F(ListViews, ClicksAndSelectionChangesArriveAsCommands) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    Fill(manager, {"a", "b", "c"});
    manager->SetClickCommand(10);
    manager->SetDoubleClickCommand(11);
    manager->SetRightClickCommand(12);
    manager->SetSelectionChangeCommand(13);
    EXPECT_EQ(manager->ClickCommand(), 10);
    ViewOf(window)->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return list->window()->isActiveWindow(); }));
    window.commands.clear();

    // The centre of the row is in viewport coordinates, which is why the clicks go to the viewport
    // and not to the list widget.
    const QPoint row1 = list->visualRect(list->IndexOfNode(manager->TreeNodeOfRow(1, nullptr))).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    RunPendingEvents();
    // The order is part of the check: the change of selection is reported before the click that
    // caused it.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{13, 10}));
    window.commands.clear();
    // A click while another window is the active one is a click all the
    // same, as on the Linux desktops (the row it selects is the row chosen).
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return other.isActiveWindow() && !list->window()->isActiveWindow(); }));
        const QPoint row2 = list->visualRect(list->IndexOfNode(manager->TreeNodeOfRow(2, nullptr))).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2);
        RunPendingEvents();
        EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{13, 10}));
    }
    ViewOf(window)->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return list->window()->isActiveWindow(); }));
    // This click selects row 1 beforehand. The right click and the double click below then hit a
    // row that is already selected, and no selection command, 13, gets mixed into the expected
    // numbers.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    RunPendingEvents();
    window.commands.clear();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, row1);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row1);
    RunPendingEvents();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{12}));
    window.commands.clear();
    // A double click as X11 delivers it: the second press comes as the
    // double-click event.
    X11DoubleClick(list->viewport(), row1);
    RunPendingEvents();
    // The first click of the pair sends its own command, then the second press sends the
    // double-click command; a receiver of 11 has always had a 10 before it here.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{10, 11}));

    // The view's own right-click command goes out at once instead of the
    // context menu; the header sends it too.
    window.commands.clear();
    // Both commands are now set. 14 goes out during the press, 12 waits for the event loop, so it
    // arrives after both 14s even though the events are run once at the end.
    list->SetCommandId(14, &kLRightClickCommandKey);
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, row1);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row1);
    QTest::mousePress(list->header()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(list->header()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    RunPendingEvents();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{14, 14, 12})) << "the view's own command is sent, the handler's posted";

    // After the handler goes, clicks post nothing.
    window.commands.clear();
    manager->DestroyClickHandler();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    RunPendingEvents();
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{});
    EXPECT_EQ(manager->ClickCommand(), -1);
}

// A list can be clicked after the window object it belongs to went: the
// widgets of a window deleted in full screen stay up, and take clicks, until
// full screen has been left. Its rows still take the click; no command goes.
TEST_F(ListViews, ClicksInAListWhoseWindowWentSendNothing) {
    // Made with new so that it can be deleted halfway. MakeList cannot be used, as it ties the
    // list to the fixture's window.
    auto* gone = new RecordingWindow;
    CreateShown(*gone, 600, 400);
    auto* list = new LCocoaListViewImpl(QRect(10, 10, 500, 300), gone, ViewOf(*gone));
    list->SetID(72);
    list->SetManager(std::make_unique<LCocoaListViewManager>(list, kColumns, nullptr, gone));
    LCocoaListViewManager* manager = list->Manager();
    Fill(manager, {"a", "b", "c"});
    manager->SetClickCommand(10);
    manager->SetRightClickCommand(12);
    // The guarded pointer becomes null when the top widget is destroyed, which is how the test
    // sees that full screen has been left.
    QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
    ASSERT_FALSE(top.isNull());
    const QPoint row1 = list->visualRect(list->IndexOfNode(manager->TreeNodeOfRow(1, nullptr))).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    // This shows that commands do arrive while the window exists; otherwise their absence later
    // would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return gone->Ids() == std::vector<std::int32_t>{10}; })) << "while the window exists";

    delete gone;
    ASSERT_TRUE(list->isVisible());
    const QPoint row2 = list->visualRect(list->IndexOfNode(manager->TreeNodeOfRow(2, nullptr))).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2);
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, row2);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row2);
    // This has to be asked before the wait below, because the list goes away with the top widget
    // once full screen is left.
    EXPECT_EQ(SelectedRows(manager), std::vector<int>{2}) << "the row took the click";
    ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
    // The deleted window can no longer be asked what it received. What can be checked is that
    // nothing was sent to the fixture's window in its place.
    EXPECT_TRUE(window.commands.empty());
}

TEST_F(ListViews, UpdatesNest) {
    LCocoaListViewImpl* list = MakeList();
    // An EndUpdates without a BeginUpdates leaves the depth at 0. The depth is unsigned, so
    // counting down from 0 would wrap and leave the list suspended.
    list->EndUpdates();
    EXPECT_EQ(list->UpdateDepth(), 0u);
    EXPECT_TRUE(list->updatesEnabled());
    list->BeginUpdates();
    list->BeginUpdates();
    // Two begins and one end leave the depth at 1, so redrawing is still off; only the end that
    // reaches 0 turns it on.
    list->EndUpdates();
    EXPECT_TRUE(list->IsRedrawSuspended());
    EXPECT_FALSE(list->updatesEnabled());
    bool ranVisible = false;
    // Updates are on while the block runs and off again afterwards, with the depth still 1: the
    // block does not use up one of the pending ends.
    list->RunBlockEvenIfSuspended([&] { ranVisible = list->updatesEnabled(); });
    EXPECT_TRUE(ranVisible);
    EXPECT_EQ(list->UpdateDepth(), 1u);
    list->EndUpdates();
    EXPECT_TRUE(list->updatesEnabled());
}

TEST_F(ListViews, EmptyListShowsItsDefaultText) {
    LCocoaListViewImpl* list = MakeList();
    list->SetDefaultText("No items");
    auto darkPixels = [&] {
        const QImage image = list->viewport()->grab().toImage();
        int dark = 0;
        for (int y = 15; y < 45; ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 160;
        return dark;
    };
    EXPECT_GT(darkPixels(), 10);
    // One row with an empty text is enough to make the list count as not empty: the default text
    // goes, and the row itself draws nothing dark.
    Fill(list->Manager(), {""});
    EXPECT_EQ(darkPixels(), 0);
    EXPECT_EQ(list->GetRowBounds(-1), LCocoaListViewImpl::Bounds{});
    EXPECT_GT(list->GetRowBounds(0).bottom, 0);
}

class RecordingDropDown : public LListViewDropDownHandler {
public:
    explicit RecordingDropDown(LCocoaListViewManager* list) : list_(list) {}
    // Column comes before row here, while ItemChosen below takes the row first. The recorded
    // triples follow these orders, so the two lists are not read alike. OpenedPDL() is the
    // pull-down being opened and goes back to null when its menu closes, so items can be added
    // through it only in between.
    void Fill(std::int32_t id, std::int32_t column, std::int32_t row) override {
        fills.push_back({id, column, row});
        list_->OpenedPDL()->AddItem("Zip");
        list_->OpenedPDL()->AddItem("7z");
    }
    void ItemChosen(std::int32_t, std::int32_t row, std::int32_t column, std::int32_t index, const char* title) override {
        chosen.push_back({row, column, index});
        chosenTitle = title;
    }
    std::vector<std::vector<int>> fills, chosen;
    std::string chosenTitle;

private:
    LCocoaListViewManager* list_;
};

class RecordingDrag : public LListViewDragHandler {
public:
    void OnDropAtRow(std::int32_t, std::int32_t row) override { dropRows.push_back(row); }
    void OnDragBegin(std::int32_t id) override { begun.push_back(id); }
    // The rows where drags ended and the IDs of the views where they began, in order of arrival.
    std::vector<int> dropRows, begun;
};

TEST_F(ListViews, CheckBoxColumnKeepsDataColumnNumbers) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    Fill(manager, {"a", "b"});
    EXPECT_FALSE(manager->IsRowChecked(0)) << "no check-box column";
    manager->SetHasCheckboxColumn(true);
    // Called twice on purpose: each call adds a column, so 3 data columns become 5 table columns.
    // The count of data columns stays 3.
    manager->SetHasCheckboxColumn(true);
    EXPECT_EQ(list->TableColumnCount(), 5) << "each call adds a column";
    EXPECT_EQ(list->TableColumn(list->ColumnAtDisplayPosition(0)).identifier, kLListViewCheckboxColumnID);
    EXPECT_EQ(manager->DataColumnCount(), 3);
    // Check-box columns are shown first but do not push the data columns' numbers up: 0 is still
    // "Name". A check-box column's own number therefore has to be looked up by display position,
    // as is done below.
    EXPECT_EQ(manager->GetColumnWidth(0), static_cast<std::int32_t>(list->TableColumnWidth(0)));

    manager->SetCheckStateChangeCommand(700);
    const int checkColumn = list->ColumnAtDisplayPosition(0);
    EXPECT_TRUE(manager->setData(list->IndexOfNode(manager->TreeNodeOfRow(1, nullptr), checkColumn), Qt::Checked,
                                 Qt::CheckStateRole));
    EXPECT_TRUE(manager->RowAtIndex(1)->checkboxState);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{700}));
    EXPECT_TRUE(manager->IsRowChecked(1));
    // Row 1 is checked at this point. Hiding its box makes it count as not checked, and the
    // check-state role gives an invalid value, which is what makes Qt draw no box at all.
    manager->ShowCheck(1, false);
    EXPECT_FALSE(manager->IsRowChecked(1));
    EXPECT_FALSE(manager->data(list->IndexOfNode(manager->TreeNodeOfRow(1, nullptr), checkColumn), Qt::CheckStateRole)
                     .isValid());
    manager->ChangeCheckState(0, true);
    EXPECT_TRUE(manager->IsRowChecked(0));
}

// A click on a row's check box, as X11 delivers it, checks the box the
// user sees, keeps the state in the row and sends the check command once; a
// second click clears it. A row whose box is hidden takes no check.
TEST_F(ListViews, ClickingARowsCheckBoxChecksItAndSendsOneCommand) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    Fill(manager, {"a", "b", "c"});
    manager->SetHasCheckboxColumn(true);
    manager->ShowCheck(2, false);
    manager->SetCheckStateChangeCommand(700);
    manager->ReloadAndRestoreSelectionsNow();
    const int checkColumn = list->ColumnAtDisplayPosition(0);
    // The centre of the check-box cell of a row, worked out at the moment of the click.
    auto box = [&](int row) {
        return list->visualRect(list->IndexOfNode(manager->TreeNodeOfRow(row, nullptr), checkColumn)).center();
    };
    // What the view is told to draw, as opposed to checkboxState, which is what the row stores.
    // Both are checked so that they cannot drift apart.
    auto shown = [&](int row) {
        return manager->data(list->IndexOfNode(manager->TreeNodeOfRow(row, nullptr), checkColumn), Qt::CheckStateRole);
    };
    window.commands.clear();
    X11Click(list->viewport(), box(1));
    RunPendingEvents();
    EXPECT_TRUE(manager->RowAtIndex(1)->checkboxState);
    EXPECT_TRUE(manager->IsRowChecked(1));
    EXPECT_EQ(shown(1), QVariant(Qt::Checked));
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{700});
    X11Click(list->viewport(), box(1));
    RunPendingEvents();
    EXPECT_FALSE(manager->IsRowChecked(1));
    EXPECT_EQ(shown(1), QVariant(Qt::Unchecked));
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{700, 700}));
    // The box of row 2 is hidden, so the click lands on an empty cell: the state stays false and
    // no third 700 is sent.
    X11Click(list->viewport(), box(2));
    RunPendingEvents();
    EXPECT_FALSE(manager->RowAtIndex(2)->checkboxState);
    EXPECT_FALSE(shown(2).isValid());
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{700, 700}));
}

TEST_F(ListViews, DropDownCellsAreFilledWhenTheyOpen) {
    const LListViewColumn columns[] = {{"a", 5, 0, false}, {"b", 5, 0, false}, {"c", 5, 0, false},
                                       {"d", 5, 0, false}, {"e", 5, 0, false}, {nullptr, 0, 0, false}};
    LCocoaListViewImpl* list = MakeList({}, nullptr, columns);
    LCocoaListViewManager* manager = list->Manager();
    // The records end with column -1. Columns 1 and 3 become drop-downs, which the loop below
    // checks through the display positions.
    const LListViewDropDownColumn records[] = {{1, 0}, {3, 0}, {-1, 0}};
    manager->SetDropDownColumns(records);
    for (int position = 0; position < 5; ++position) {
        EXPECT_EQ(list->TableColumn(list->ColumnAtDisplayPosition(position)).dropDown, position == 1 || position == 3);
    }
    const char* texts[] = {"x", "Zip"};
    manager->AddRow(texts, 2, "", false, false);
    manager->AddRow(texts, 2, "", false, false);
    manager->ReloadAndRestoreSelectionsNow();
    RecordingDropDown handler(manager);
    manager->SetDropDownColumnsHandler(&handler);

    const QModelIndex cell = list->IndexOfNode(manager->TreeNodeOfRow(1, nullptr), 1);
    // Editing the cell is what puts the pull-down in place here. It starts with the cell's own
    // text, "Zip", as its title.
    list->edit(cell);
    auto* pullDown = qobject_cast<LCocoaPullDownListImpl*>(list->indexWidget(cell));
    ASSERT_NE(pullDown, nullptr);
    EXPECT_EQ(pullDown->GetItemTitleAtIndex(pullDown->GetSelectedItem()), "Zip");
    // The menu's opening and closing are called directly, so this test needs no popup on the
    // screen. The handler replaces the items: the count is 2, not 3, though "Zip" was there
    // before.
    manager->MenuWillOpen(pullDown);
    EXPECT_EQ(handler.fills, (std::vector<std::vector<int>>{{70, 1, 1}}));
    EXPECT_EQ(pullDown->GetItemCount(), 2);
    EXPECT_EQ(pullDown->GetItemTitleAtIndex(pullDown->GetSelectedItem()), "Zip") << "the title before opening stays chosen";
    // Index 1 is "7z". The report reads row 1, column 1, index 1, with the title of the new
    // choice.
    pullDown->SelectAtIndex(1);
    manager->HandlePDLItemSelection(pullDown);
    EXPECT_EQ(handler.chosen, (std::vector<std::vector<int>>{{1, 1, 1}}));
    EXPECT_EQ(handler.chosenTitle, "7z");
    manager->MenuDidClose(pullDown);
    EXPECT_EQ(manager->OpenedPDL(), nullptr);
}

// Every drop-down cell shows a pull-down with its text, also in rows added
// later; one click, as X11 delivers it, opens its menu filled by the handler,
// and a click on an item shows that item in the cell and reports it.
TEST_F(ListViews, ADropDownCellOpensWithOneClickAndShowsTheChoice) {
    const LListViewColumn columns[] = {{"a", 8, 0, false}, {"b", 8, 0, false}, {"c", 8, 0, false},
                                       {nullptr, 0, 0, false}};
    LCocoaListViewImpl* list = MakeList({}, nullptr, columns);
    LCocoaListViewManager* manager = list->Manager();
    const char* texts[] = {"x", "Zip"};
    manager->AddRow(texts, 2, "", false, false);
    manager->ReloadAndRestoreSelectionsNow();
    // Row 0 exists before the columns become drop-downs and row 1 is added afterwards, so both
    // ways of getting a pull-down into a cell are covered.
    const LListViewDropDownColumn records[] = {{1, 0}, {-1, 0}};
    manager->SetDropDownColumns(records);
    RecordingDropDown handler(manager);
    manager->SetDropDownColumnsHandler(&handler);
    manager->AddRow(texts, 2, "", false, false);
    manager->ReloadAndRestoreSelectionsNow();
    // Gives null until the cell has its pull-down, so it can be polled while waiting for them to
    // appear.
    auto cell = [&](int row) {
        return qobject_cast<LCocoaPullDownListImpl*>(
            list->indexWidget(list->IndexOfNode(manager->TreeNodeOfRow(row, nullptr), 1)));
    };
    ASSERT_TRUE(WaitFor([&] { return cell(0) && cell(1) && cell(1)->isVisible(); }));
    EXPECT_EQ(cell(0)->currentText(), QString("Zip"));
    EXPECT_EQ(list->indexWidget(list->IndexOfNode(manager->TreeNodeOfRow(1, nullptr), 0)), nullptr);

    LCocoaPullDownListImpl* pullDown = cell(1);
    X11Click(pullDown, pullDown->rect().center());
    QAbstractItemView* menu = pullDown->view();
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(handler.fills, (std::vector<std::vector<int>>{{70, 1, 1}}));
    EXPECT_EQ(pullDown->currentText(), QString("Zip")) << "the title before opening stays chosen";
    const int sevenZip = pullDown->findText("7z");
    ASSERT_GE(sevenZip, 0);
    const QPoint item = menu->visualRect(menu->model()->index(sevenZip, 0)).center();
    // The pointer is moved onto the item before the press, as it would be with a real mouse, so
    // that the popup has seen it there when the button goes down.
    X11PointAt(menu->viewport(), item);
    X11Click(menu->viewport(), item);
    ASSERT_TRUE(WaitFor([&] { return !handler.chosen.empty() && !menu->isVisible(); }));
    EXPECT_EQ(handler.chosen, (std::vector<std::vector<int>>{{1, 1, 1}}));
    EXPECT_EQ(handler.chosenTitle, "7z");
    EXPECT_EQ(pullDown->currentText(), QString("7z"));
    EXPECT_EQ(manager->OpenedPDL(), nullptr);
    // The handler is a local object and the list outlives it, so the manager's pointer to it is
    // cleared first.
    manager->SetDropDownColumnsHandler(nullptr);
}

TEST_F(ListViews, DeletingSelectedRowsThroughTheIterator) {
    struct Case {
        std::vector<int> deleteAt;  // positions in the starting selection
        std::vector<int> selectedAfter;
        std::vector<std::int32_t> commands;
    };
    // Rows 2, 5 and 7 of nine are selected. Deleting all three leaves no selection and sends
    // nothing. Deleting the first two moves old row 7 up to row 5, still selected, and the
    // selection command comes once, not once per row.
    const Case cases[] = {
        {{0, 1, 2}, {}, {}},
        {{0, 1}, {5}, {800}},
    };
    for (const Case& c : cases) {
        LCocoaListViewImpl* list = MakeList();
        LCocoaListViewManager* manager = list->Manager();
        Fill(manager, {"0", "1", "2", "3", "4", "5", "6", "7", "8"});
        manager->SetSelectionChangeCommand(800);
        manager->SelectRows({2, 5, 7}, false);
        window.commands.clear();
        std::unique_ptr<LTreeNodeList> rows = manager->CreateSelectedRowsArray();
        ASSERT_EQ(rows->size(), 3u);
        // The positions count through the array taken at the start, not through the list's rows,
        // so they need no correction as rows disappear. EndSelectedRowsIteration closes the loop
        // and must follow it before the selection is looked at.
        for (int position : c.deleteAt) manager->DeleteRowUsingIterator({list, position}, rows.get());
        manager->EndSelectedRowsIteration(rows.get());
        EXPECT_EQ(SelectedRows(manager), c.selectedAfter);
        EXPECT_EQ(window.Ids(), c.commands);
        EXPECT_EQ(manager->RowCount(), 9 - static_cast<int>(c.deleteAt.size()));
        delete list;
    }
    LCocoaListViewImpl* list = MakeList();
    // With nothing selected the result is null, not an empty array, so callers have to test it
    // before using it.
    EXPECT_EQ(list->Manager()->CreateSelectedRowsArray(), nullptr);
}

TEST_F(ListViews, DraggedRowsReportTheRowTheyEndAt) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    Fill(manager, {"a", "b", "c"});
    RecordingDrag handler;
    LDragSource source;
    handler.dragSource = &source;
    // A mouse gesture picks rows up only once a handler takes the drag.
    const QModelIndex first = list->IndexOfNode(manager->TreeNodeOfRow(0, nullptr));
    EXPECT_FALSE(manager->flags(first).testFlag(Qt::ItemIsDragEnabled));
    manager->SetLvDragHandler(&handler);
    EXPECT_TRUE(manager->flags(first).testFlag(Qt::ItemIsDragEnabled));
    // Only the address matters: it serves as the identity of the drag session.
    const int session = 0;
    source.session = &session;
    // Beginning a drag selects the dragged row, tells the handler the view's ID and records the
    // session as the current drag.
    manager->DraggingSessionWillBegin({manager->TreeNodeOfRow(1, nullptr)}, &session);
    EXPECT_EQ(handler.begun, std::vector<int>{70});
    EXPECT_EQ(SelectedRows(manager), std::vector<int>{1});
    EXPECT_EQ(LListViewGetCurrentDrag().session, &session);
    const QRect row2 = list->visualRect(list->IndexOfNode(manager->TreeNodeOfRow(2, nullptr)));
    // The three places a drag can end: on row 2, which gives 2; below the last row, which gives 3,
    // the row count, meaning after the end; and above the first row, which gives 0. The points are
    // global, as the session reports them.
    const QPointF points[] = {list->viewport()->mapToGlobal(QPointF(row2.center())),
                              list->viewport()->mapToGlobal(QPointF(10, list->viewport()->height() - 2)),
                              list->viewport()->mapToGlobal(QPointF(10, -5))};
    for (const QPointF& point : points) {
        // Ending a drag forgets the session, so the drag has to be begun afresh for every point.
        manager->DraggingSessionWillBegin({manager->TreeNodeOfRow(1, nullptr)}, &session);
        manager->DraggingSessionEnded(&session, point);
    }
    EXPECT_EQ(handler.dropRows, (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(LListViewGetCurrentDrag().session, nullptr);
    EXPECT_EQ(manager->DraggingSession(), nullptr);
    EXPECT_EQ(source.session, nullptr) << "the drag source forgets the ended session";
}

// A button in a list cell shares the mouse with its row, each gesture as
// X11 delivers it to the widget under the pointer and, while a button is
// held, to the widget that took the press: a click (or a double click) is the
// button's; with Shift or Control the press is the row's and extends or
// toggles the selection; a press dragged out of the button is the list's,
// which selects the rows the pointer goes over.
TEST_F(ListViews, AButtonInACellClicksOrLeavesThePressToTheRows) {
    struct Case {
        const char* gesture;
        std::vector<int> selected;
        int clicks;
    };
    // Row 0 is selected first and the button sits in row 3. A plain click leaves row 0 selected,
    // as the button keeps the press. Shift extends from row 0 to row 3, and Control adds row 3.
    // Dragging out selects from the button's row to the pointer's, 3 to 5, and row 0 is dropped.
    const Case cases[] = {
        {"click", {0}, 1},
        {"double click", {0}, 2},
        {"shift click", {0, 1, 2, 3}, 0},
        {"control click", {0, 3}, 0},
        {"drag out", {3, 4, 5}, 0},
        {"drag inside", {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        LCocoaListViewImpl* list = MakeList();
        LCocoaListViewManager* manager = list->Manager();
        Fill(manager, {"0", "1", "2", "3", "4", "5", "6"});
        auto row = [&](int r, int column) { return list->IndexOfNode(manager->TreeNodeOfRow(r, nullptr), column); };
        auto* button = new LCocoaListViewClickableButton;
        button->setText("Go");
        list->setIndexWidget(row(3, 2), button);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        // The width matters for the inside drag, which ends two pixels right of the middle. At a
        // width of 5 the middle is at 2 and the end at 4, just inside.
        ASSERT_TRUE(WaitFor([&] { return button->isVisible() && button->width() > 4; }));
        X11Click(list->viewport(), list->visualRect(row(0, 0)).center());
        ASSERT_EQ(SelectedRows(manager), std::vector<int>{0});

        const QPoint middle = button->rect().center();
        const std::string gesture = c.gesture;
        if (gesture == "click") X11Click(button, middle);
        if (gesture == "double click") X11DoubleClick(button, middle);
        if (gesture == "shift click") X11Click(button, middle, Qt::LeftButton, Qt::ShiftModifier);
        if (gesture == "control click") X11Click(button, middle, Qt::LeftButton, Qt::ControlModifier);
        if (gesture == "drag out" || gesture == "drag inside") {
            // The pointer goes down the rows, or stays on the button.
            const QPoint end = gesture == "drag out"
                                   ? button->mapFrom(list->viewport(), list->visualRect(row(5, 2)).center())
                                   : middle + QPoint(2, 1);
            X11Drag(button, middle, end);
        }
        RunPendingEvents();
        EXPECT_EQ(SelectedRows(manager), c.selected);
        EXPECT_EQ(clicks, c.clicks);
        // A button that gives its press away must also come back up, or it would stay drawn as
        // pressed.
        EXPECT_FALSE(button->isDown());
        delete list;
    }
}

class RecordingLabelEdits : public LTreeViewLabelEditHandler, public LListViewLabelEditHandler {
public:
    // A tree reports an edit once, when it is finished, and names the item. A list reports the
    // beginning and the end separately and gives no row.
    void OnLabelEdited(std::int32_t id, LTreeNode* item, const char* text) override {
        treeEdits.push_back({id, item, text});
    }
    void OnLabelEditBegin(std::int32_t id) override { listBegins.push_back(id); }
    void OnLabelEditEnd(std::int32_t, const char* text) override { listEnds.push_back(text); }
    struct Edit {
        std::int32_t id;
        LTreeNode* item;
        std::string text;
    };
    std::vector<Edit> treeEdits;
    std::vector<std::int32_t> listBegins;
    Strings listEnds;
};

TEST_F(ListViews, LabelEditsReachTheirHandlers) {
    LCocoaTreeViewImpl* tree = MakeTree(kLTreeViewEditableLabels);
    LCocoaTreeViewManager* treeManager = tree->Manager();
    LTreeNode* item = treeManager->AddItemLast("old", nullptr, -1, 0);
    RecordingLabelEdits handler;
    treeManager->SetEditHandler(&handler);
    tree->setFocus();
    tree->edit(tree->IndexOfNode(item));
    // The editor is found through the keyboard focus, so this works only if starting the edit has
    // given it the focus.
    auto* field = qobject_cast<LCocoaOutlineViewTextField*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->RowItem(), item);
    // Selects the old text so that typing replaces it, then Return commits the edit.
    field->selectAll();
    QTest::keyClicks(field, "new");
    QTest::keyClick(field, Qt::Key_Return);
    RunPendingEvents();
    treeManager->SetEditHandler(nullptr);
    ASSERT_EQ(handler.treeEdits.size(), 1u);
    EXPECT_EQ(handler.treeEdits[0].id, 71);
    EXPECT_EQ(handler.treeEdits[0].item, item);
    EXPECT_EQ(handler.treeEdits[0].text, "new");

    LCocoaListViewImpl* list = MakeList({.editable = true});
    LCocoaListViewManager* manager = list->Manager();
    Fill(manager, {"a", "b"});
    manager->SetEditHandler(&handler);
    list->EditItem(1, 0);
    auto* listField = qobject_cast<LCocoaOutlineViewTextField*>(QApplication::focusWidget());
    ASSERT_NE(listField, nullptr);
    QTest::keyClicks(listField, "x");
    // Finishes the edit from the program, without a key press. The typed "x" must be delivered all
    // the same, and "b" is gone because it was selected when the edit began.
    manager->EndRowEditing();
    RunPendingEvents();
    manager->SetEditHandler(nullptr);
    EXPECT_EQ(handler.listBegins, std::vector<std::int32_t>{70});
    EXPECT_EQ(handler.listEnds, Strings{"x"}) << "editing starts with the text selected";
}

TEST_F(ListViews, KeysWithModifiersNeverJumpToARow) {
    LCocoaListViewImpl* list = MakeList();
    LCocoaListViewManager* manager = list->Manager();
    Fill(manager, {"apple", "banana", "cherry"});
    list->setFocus();
    manager->SelectRows({0}, false);
    // Control+C comes first, while row 0 is selected: if it were taken as typing, the selection
    // would jump to "cherry". The plain C that follows does jump to row 2, which shows that keys
    // reach the list and that the first check was not passed for lack of input.
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(manager), std::vector<int>{0});
    QTest::keyClick(list, Qt::Key_C);
    EXPECT_EQ(SelectedRows(manager), std::vector<int>{2});
}

}  // namespace
