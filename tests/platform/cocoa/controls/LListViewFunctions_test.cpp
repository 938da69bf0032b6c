// List and tree views driven by control id: rows of many columns, selection,
// natural sorting, the selected-row iteration, trees, and the commands the
// click handler posts for single, double and triple clicks.
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "graphics/bitmap/LBitmap.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LCocoaTreeView.h"
#include "tests/support/qt/WindowTestKit.h"
#include "tests/support/qt/X11Clicks.h"
#include "ui/framework/LLVFileExtensionImageList.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

using Strings = std::vector<std::string>;

// The entry with a null title ends the table; the attach call is given no count.
const LListViewColumn kTwelve[] = {
    {"c0", 4, kLTextAlignLeft, false}, {"c1", 4, kLTextAlignLeft, false},  {"c2", 4, kLTextAlignLeft, false},
    {"c3", 4, kLTextAlignLeft, false}, {"c4", 4, kLTextAlignLeft, false},  {"c5", 4, kLTextAlignLeft, false},
    {"c6", 4, kLTextAlignLeft, false}, {"c7", 4, kLTextAlignLeft, false},  {"c8", 4, kLTextAlignLeft, false},
    {"c9", 4, kLTextAlignLeft, false}, {"c10", 4, kLTextAlignLeft, false}, {"c11", 4, kLTextAlignLeft, false},
    {nullptr, 0, 0, false},
};

// Each test starts with an empty list of twelve columns in a shown window. The helpers read the
// list back through the same id-based functions that the tests exercise.
class ListViewFunctions : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 700, 500);
        // The order matters: the control must exist under its id before a manager can be attached
        // to it or a place given to it.
        LListViewCreate(&window, kList);
        LListViewAttachManagerNoSettings(&window, kList, kTwelve);
        LWindowPlaceControl(&window, kList, 10, 10, 600, 300);
    }
    std::string Cell(int row, int column) {
        // Zeroed first, so a call that writes nothing yields an empty string. The result is copied
        // into a std::string because the buffer ends with this function.
        char buffer[kLShortStringSize] = {};
        LListViewGetCellText(&window, kList, row, column, buffer);
        return buffer;
    }
    Strings Column0() {
        Strings texts;
        for (int row = 0; row < LListViewGetCount(&window, kList); ++row) texts.push_back(Cell(row, 0));
        return texts;
    }
    // The cast is unchecked, so this may be used only while kList names a list view.
    LCocoaListViewImpl* List() { return static_cast<LCocoaListViewImpl*>(LQtWidget(LFindControlView(window.view, kList))); }

    static constexpr std::int32_t kList = 70;
    RecordingWindow window;
};

TEST_F(ListViewFunctions, RowsTakeTwelveTextsAndAFirstNullAddsNothing) {
    // A null text ends the arguments, and the cast gives it the same type as the texts before it.
    const int row = LListViewAddRow(&window, kList, "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                                    static_cast<const char*>(nullptr));
    ASSERT_EQ(row, 0);
    // Each text is its own column number, so a text shifted by one column would show up.
    for (int column = 0; column < 12; ++column) EXPECT_EQ(Cell(0, column), std::to_string(column)) << column;
    // With no first text there is no row. The next call returning 1, and the count of 2, show that
    // nothing was added in between.
    EXPECT_EQ(LListViewAddRow(&window, kList, static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(LListViewAddRow(&window, kList, "short", static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(LListViewGetCount(&window, kList), 2);
    LString long_;
    LListViewGetCellLongText(&window, kList, 0, 11, &long_);
    EXPECT_STREQ(long_.c_str(), "11");
    // Not a list: failure values.
    LButtonCreatePush(&window, 5, "OK", 10, 400, 80, 24);
    // Control 5 exists but is a button, so these calls test the check of the control's kind and
    // not just a failed lookup.
    EXPECT_EQ(LListViewAddRow(&window, 5, "x", static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(LListViewGetFirstSelectedRow(&window, 5), -1);
    EXPECT_EQ(LListViewGetItemImage(&window, 5, 0), -1);
    // Filled beforehand to show that a failed read empties the caller's buffer as well as
    // returning null.
    char buffer[kLShortStringSize] = "stale";
    EXPECT_EQ(LListViewGetCellText(&window, 5, 0, 0, buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(LControlIsTreeView(&window, kList));
    // Starts as ones, so the zero read below must have been written by the failing call. For a
    // real list the entries are edges: width is entry 2 less entry 0, height is entry 3 less entry
    // 1.
    std::int32_t header[4] = {1, 1, 1, 1};
    LListViewGetHeaderItemRect(&window, 5, header);
    EXPECT_EQ(header[2], 0);
    LListViewGetHeaderItemRect(&window, kList, header);
    EXPECT_GT(header[2] - header[0], 0);
    EXPECT_GT(header[3] - header[1], 0);
    LListViewSetBackgroundColor(&window, kList, LMakeRGBColor(250, 240, 230));
    EXPECT_EQ(List()->palette().color(QPalette::Base), QColor(250, 240, 230));
}

TEST_F(ListViewFunctions, SelectionByRow) {
    for (const char* text : {"a", "b", "c", "d"}) LListViewAddRow(&window, kList, text, static_cast<const char*>(nullptr));
    EXPECT_EQ(LListViewGetFirstSelectedRow(&window, kList), -1);
    // Selecting a row replaces the selection, while setting a row's state changes that row alone.
    // The selection goes from {2} to {0, 2} and then to {0}.
    LListViewSelectRow(&window, kList, 2);
    EXPECT_EQ(LListViewGetSelection(&window, kList), 2);
    char buffer[kLShortStringSize] = {};
    EXPECT_STREQ(LListViewGetSelectedText(&window, kList, buffer), "c");
    LListViewSetRowSelected(&window, kList, 0, true);
    EXPECT_EQ(LListViewGetSelectedCount(&window, kList), 2);
    EXPECT_TRUE(LListViewIsRowSelected(&window, kList, 0));
    LListViewSetRowSelected(&window, kList, 2, false);
    EXPECT_EQ(LListViewGetSelectedCount(&window, kList), 1);
    // Row -1 stands for no row and clears the selection.
    LListViewSelectRow(&window, kList, -1);
    EXPECT_EQ(LListViewGetSelectedCount(&window, kList), 0);
    LListViewSelectAll(&window, kList);
    EXPECT_EQ(LListViewGetSelectedCount(&window, kList), 4);

    // The iteration sees the rows selected when it began, in row order.
    LListViewSelectRow(&window, kList, 3);
    // Row 1 is selected after row 3, so the expected {1, 3} shows row order and not the order of
    // selecting.
    LListViewSetRowSelected(&window, kList, 1, true);
    LListViewSelectedRowsIterator rows;
    rows.Begin(&window, kList);
    ASSERT_TRUE(rows.HasItems());
    std::vector<int> seen;
    // Begin already stands on the first selected row, so the row is read before Next is called. A
    // negative result from Next ends the loop.
    for (int at = 0; at >= 0; at = rows.Next()) seen.push_back(rows.GetRow());
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    rows.End();
    LListViewSelectedRowsIterator none;
    // The window has no control 99. The iterator stays invalid and answers -1 for its row.
    none.Begin(&window, 99);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetRow(), -1);
}

TEST_F(ListViewFunctions, TheNaturalSorterOrdersColumnsBothWays) {
    // Added in an order that is sorted in neither direction, so both sorts have to move rows.
    for (const char* text : {"x10", "X2", "x1", "x02"})
        LListViewAddRow(&window, kList, text, static_cast<const char*>(nullptr));
    LNaturalListViewSorter sorter;
    LListViewSorterAttach(&sorter, &window, kList);
    ASSERT_NE(sorter.manager, nullptr);
    LListViewSorterSortByColumnDirection(&sorter, 0, true);
    // Pending events run before the rows are read, so that a sort put off until then is included.
    RunPendingEvents();
    // Digits compare by value and case is ignored: 1, 2, 2, 10. A plain text comparison would put
    // "x10" before "x2". "X2" and "x02" have equal values, and the one without the leading zero
    // comes first.
    EXPECT_EQ(Column0(), (Strings{"x1", "X2", "x02", "x10"}));
    LListViewSorterSortByColumnDirection(&sorter, 0, false);
    RunPendingEvents();
    // The exact reverse, including the pair with equal values.
    EXPECT_EQ(Column0(), (Strings{"x10", "x02", "X2", "x1"}));
    EXPECT_EQ(sorter.manager->GetSortColumn(), 0);
    LListViewSorterSortByColumn(&sorter, -1);  // only the hook
    // The sorter is a local object and the manager outlives it, so the manager must let go of it
    // before the test returns.
    sorter.manager->SetLvSorter(nullptr);
}

TEST_F(ListViewFunctions, TreesByItem) {
    LTreeViewCreate(&window, 80, 0);
    LTreeViewAttachManager(&window, 80);
    EXPECT_TRUE(LControlIsTreeView(&window, 80));
    // An empty tree has no root; the first item added at the top level becomes it.
    EXPECT_EQ(LTreeViewGetRoot(&window, 80), nullptr);
    LTreeNode* root = LTreeViewAddItemLast(&window, 80, "Archive", 0, 9, nullptr);
    EXPECT_EQ(LTreeViewGetRoot(&window, 80), root);
    LTreeNode* b = LTreeViewAddItemLastUnsorted(&window, 80, "b", 0, 2, root);
    // Added after "b" but placed first, so the children read a, b, c although they were created as
    // b, a, c.
    LTreeNode* a = LTreeViewAddItemFirst(&window, 80, "a", 0, 1, root);
    LTreeNode* c = LTreeViewAddItemLastUnsorted(&window, 80, "c", 0, 3, root);
    EXPECT_EQ(LTreeViewGetFirstChild(&window, 80, root), a);
    EXPECT_EQ(LTreeViewGetNextSibling(&window, 80, a), b);
    EXPECT_EQ(LTreeViewGetPreviousSibling(&window, 80, c), b);
    EXPECT_EQ(LTreeViewGetItemData(&window, 80, b), 2u);
    // A null item is accepted and gives 0, which cannot be told from an item whose data is 0.
    EXPECT_EQ(LTreeViewGetItemData(&window, 80, nullptr), 0u);
    EXPECT_EQ(LTreeViewGetParent(&window, 80, a), root);
    // The top level has no parent item (the tree's hidden root is none).
    EXPECT_EQ(LTreeViewGetParent(&window, 80, root), nullptr);
    LTreeNode* second = LTreeViewAddItemLastUnsorted(&window, 80, "Second", 0, 8, nullptr);
    EXPECT_EQ(LTreeViewGetParent(&window, 80, second), nullptr);
    // One level further down, the parent is the item itself and not the top of the tree.
    EXPECT_EQ(LTreeViewGetParent(&window, 80, LTreeViewAddItemFirst(&window, 80, "deep", 0, 7, b)), b);
    EXPECT_EQ(LTreeViewGetParent(&window, 80, nullptr), nullptr);
    EXPECT_TRUE(LTreeViewDeleteItem(&window, 80, second));
    EXPECT_TRUE(LTreeViewItemHasChildren(&window, 80, root));
    EXPECT_FALSE(LTreeViewItemHasChildren(&window, 80, a));
    LTreeViewSetItemText(&window, 80, c, "renamed");
    char buffer[kLShortStringSize] = {};
    EXPECT_STREQ(LTreeViewGetItemText(&window, 80, c, buffer), "renamed");
    LTreeViewSelectItem(&window, 80, b);
    EXPECT_EQ(LTreeViewGetSelection(&window, 80), b);
    // The deleted item is the selected one and has a child. Afterwards "a" and "c" are neighbours,
    // and the pointer b must not be used again.
    EXPECT_TRUE(LTreeViewDeleteItem(&window, 80, b));
    EXPECT_FALSE(LTreeViewDeleteItem(&window, 80, nullptr));
    EXPECT_EQ(LTreeViewGetNextSibling(&window, 80, a), c);
    // A drag handler on no tree stays detached.
    LTreeViewDragHandler handler;
    // kList names a list view, so attaching fails and there is nothing to detach. The attachment
    // to tree 80 is undone below, before the local handler goes out of scope.
    EXPECT_FALSE(LTreeViewDragHandlerAttach(&handler, &window, kList));
    EXPECT_TRUE(LTreeViewDragHandlerAttach(&handler, &window, 80));
    LTreeViewDragHandlerDetach(&handler, &window, 80);
}

// Items added between begin and end of updates are shown once the updates
// end (ancestors expanded, the last scrolled to): the tree looks as it does
// when each is shown as it comes. Added parents first but not in the order
// shown, as the main window adds an archive's folders.
TEST_F(ListViewFunctions, ATreeFilledInABatchLooksAsFilledItemByItem) {
    // What a user would see of a tree: which items are open, how far it is scrolled, and how many
    // items it holds.
    struct Shown {
        std::vector<bool> expanded;
        int scrolled;
        int rows;
    };
    // Builds the same tree under the given id, with or without the bracket of updates. Both trees
    // get the same rectangle, as their scroll positions could not be compared otherwise.
    const auto fill = [&](std::int32_t id, bool batch) {
        LTreeViewCreate(&window, id, 0);
        LTreeViewAttachManager(&window, id);
        LWindowPlaceControl(&window, id, 10, 320, 200, 120);
        if (batch) LTreeViewBeginUpdates(&window, id);
        // The archive is entry 0, so an item's place in this vector is also its name and the
        // number by which the parents table refers to it.
        std::vector<LTreeNode*> nodes{LTreeViewAddItemLastUnsorted(&window, id, "Archive", 0, 0, nullptr)};
        // Each folder's parent: the archive, then folders below earlier ones.
        const int parents[] = {0, 0, 0, 1, 0, 4, 0, 3, 0, 0, 6, 0, 0, 2, 0, 0, 9, 0, 0, 0, 12, 0, 0, 0, 0, 0, 17, 0, 0, 21};
        // A parent always comes earlier in the vector than its child. The fourth entry, 1, puts
        // folder 4 below folder 1; the sixth puts folder 6 below folder 4; the eleventh puts
        // folder 11 below folder 6, four levels under the archive.
        for (int parent : parents) {
            const std::string name = std::to_string(nodes.size());
            nodes.push_back(LTreeViewAddItemLastUnsorted(&window, id, name.c_str(), 0, nodes.size(),
                                                         nodes[static_cast<std::size_t>(parent)]));
        }
        // The updates must end before anything is read, since expanding and scrolling wait for
        // that.
        if (batch) LTreeViewEndUpdates(&window, id);
        auto* tree = static_cast<LCocoaTreeViewImpl*>(LQtWidget(LFindControlView(window.view, id)));
        Shown shown{{}, tree->verticalScrollBar()->value(), LTreeViewGetCount(&window, id)};
        for (LTreeNode* node : nodes) shown.expanded.push_back(tree->isExpanded(tree->IndexOfNode(node)));
        return shown;
    };
    const Shown each = fill(81, false);
    const Shown batch = fill(82, true);
    // Thirty folders and the archive itself.
    EXPECT_EQ(batch.rows, 31);
    EXPECT_EQ(batch.rows, each.rows);
    EXPECT_EQ(batch.expanded, each.expanded);
    EXPECT_EQ(batch.scrolled, each.scrolled);
    // Without this, two trees that had both failed to scroll would compare as equal.
    EXPECT_GT(batch.scrolled, 0);  // the last folder is far below the first rows
}

TEST_F(ListViewFunctions, ClicksBecomeCommandsUpToADoubleClick) {
    for (const char* text : {"a", "b", "c"}) LListViewAddRow(&window, kList, text, static_cast<const char*>(nullptr));
    LListViewSetClickCommand(&window, kList, 21);
    LListViewSetDoubleClickCommand(&window, kList, 22);
    ViewOf(window)->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return ViewOf(window)->window()->isActiveWindow(); }));
    RunPendingEvents();
    LCocoaListViewImpl* list = List();
    // The rectangle is in the coordinates of the viewport, so the clicks below go to the viewport
    // and not to the list widget around it.
    const QPoint row = list->visualRect(list->model()->index(1, 0)).center();
    // Clicks as X11 delivers them: the second press of a double click
    // comes as the double-click event.
    auto clicks = [&](int count, QWidget* where, QPoint at) {
        // Cleared on each call, so the ids returned belong to these clicks alone.
        window.commands.clear();
        if (count == 1) X11Click(where, at);
        if (count == 2) X11DoubleClick(where, at);
        if (count == 3) X11TripleClick(where, at);
        RunPendingEvents();
        return window.Ids();
    };
    // The first press posts the click command at once, without waiting to see whether a second
    // follows. A double click therefore gives both commands, and a handler for 21 must put up with
    // 22 coming after it.
    EXPECT_EQ(clicks(2, list->viewport(), row), (std::vector<std::int32_t>{21, 22}));
    EXPECT_EQ(clicks(3, list->viewport(), row), (std::vector<std::int32_t>{21, 22})) << "the third press posts nothing";
    EXPECT_EQ(clicks(1, list->viewport(), row), (std::vector<std::int32_t>{21})) << "a click long after is a new one";
    // Far from the last press: a new single click.
    EXPECT_EQ(clicks(1, list->viewport(), row + QPoint(200, 20)), (std::vector<std::int32_t>{21}));
    // The column header is not the rows area.
    EXPECT_EQ(clicks(1, list->header()->viewport(), QPoint(5, 5)), std::vector<std::int32_t>{});
    // Another window active: the click counts all the same, as on the Linux
    // desktops (and without a window manager no window may count as active).
    RecordingWindow other;
    CreateShown(other, 200, 100);
    ViewOf(other)->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return ViewOf(other)->window()->isActiveWindow(); }));
    // Twenty pixels below the earlier single click, so the two do not share a position.
    EXPECT_EQ(clicks(1, list->viewport(), row + QPoint(200, 40)), std::vector<std::int32_t>{21});
}

}  // namespace

TEST_F(ListViewFunctions, TheExtensionImageListHandsItsIconsToTheListView) {
    // Makes a square image of the given side. The check inside is an EXPECT because a failing
    // ASSERT returns without a value, which a function with a result cannot do.
    auto image = [](int side) {
        LBitmap bitmap(LPixelFormat::BGRA32, side, side);
        EXPECT_TRUE(bitmap.EnsureAllocated());
        LGuiCocoaImage made;
        made.SetFromCGImages(&bitmap, nullptr);
        return made;
    };
    const LGuiCocoaImage zip = image(2), text = image(3);
    LLVFileExtensionImageList list(&window, kList);
    // Icons are numbered by extension in the order they are first asked for, ignoring case: "zip"
    // gets 0, "TXT" gets 1, and "ZIP" finds 0 again without adding a third image.
    EXPECT_EQ(list.GetImageIndex(&zip, "zip"), 0u);
    EXPECT_EQ(list.GetImageIndex(&text, "TXT"), 1u);
    EXPECT_EQ(list.GetImageIndex(&zip, "ZIP"), 0u);
    const std::vector<LGuiCocoaImage>& images = List()->Manager()->Images();
    ASSERT_EQ(images.size(), 2u) << "each icon once, in the list's order";
    LListViewAddRow(&window, kList, "a.zip", static_cast<const char*>(nullptr));
    // The row's image is whatever index it is given: "a.zip" takes image 1, the one registered for
    // "TXT".
    LListViewSetItemImage(&window, kList, 0, 1);
    EXPECT_EQ(LListViewGetItemImage(&window, kList, 0), 1);

    LLVFileExtensionImageList nowhere(&window, 99);  // no such list view: nothing happens
    // The numbering works even with no list view to receive the icons.
    EXPECT_EQ(nowhere.GetImageIndex(&zip, "zip"), 0u);
}
