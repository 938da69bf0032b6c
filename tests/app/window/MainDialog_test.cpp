// The main window with an archive open: real archives made by the tools at
// test time (zip, 7z, tar.gz, iso) and a rar from the rar fixtures, opened
// into the tree and the list as a user would, with the status details, the
// enabled commands, the password prompt and the failures.
#include "app/window/MainDialog.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/dialogs/LZipPasswordDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/components/LComponents.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "foundation/files/LPath.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/qt/LQtViews.h"
#include "tests/formats/rar/RarFixtures.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "tests/app/MainWindowFixture.h"

namespace tessary::test {
namespace {

// Reads back what the window shows as plain strings, so a test can compare a whole column or one
// level of the tree at once. An empty list or a folder without sub-folders gives an empty vector,
// which a comparison reports without a crash.
class MainDialogTest : public MainWindowFixture {
protected:
    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < LListViewGetCount(window.get(), kMainFileList); ++row) {
            // Cleared for every row, so a cell that writes nothing reads as an empty text and not
            // as the text of the row before.
            char text[kLShortStringSize] = {};
            LListViewGetCellText(window.get(), kMainFileList, row, column, text);
            texts.emplace_back(text);
        }
        return texts;
    }
    // Lists the direct children alone, in the order the tree shows them. A null node stands for
    // the top level, where the archive's own node is.
    std::vector<std::string> TreeChildren(LTreeNode* node) {
        std::vector<std::string> names;
        for (LTreeNode* child = LTreeViewGetFirstChild(window.get(), kMainFolderTree, node); child != nullptr;
             child = LTreeViewGetNextSibling(window.get(), kMainFolderTree, child)) {
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(window.get(), kMainFolderTree, child, text);
            names.emplace_back(text);
        }
        return names;
    }
    // Part 1 holds the details of the archive and the selection, part 2 the note about a cut
    // listing.
    std::string Status(int part = 1) { return window->parts[part].text; }
    std::string Title() { return Top()->windowTitle().toStdString(); }
};

TEST_F(MainDialogTest, OpensEveryFormatIntoTheTreeAndTheList) {
    struct Case {
        std::string name;
        bool editable;
        std::vector<std::string> hiddenColumns;
    };
    const std::vector<Case> cases = {
        {"t.zip", true, {}},
        {"t.7z", true, {"Compressed", "%"}},
        {"t.tar.gz", true, {"Compressed", "%"}},
        {"t.iso", false, {"Compressed", "%"}},
        {"t.rar", false, {"Compressed", "Original Size", "%"}},
    };
    // One window opens all five archives in turn, so each opening must also replace the title, the
    // tree, the list and the hidden columns of the one before.
    MainDialog& main = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(MakeArchive(c.name)));
        EXPECT_EQ(Title(), "Tessary File Compression - " + c.name);
        EXPECT_EQ(TreeChildren(nullptr), std::vector<std::string>{c.name});
        // The tree holds folders alone: "top.txt" and "zeta.bin" of the same level are seen just
        // in the list.
        EXPECT_EQ(TreeChildren(Root()), std::vector<std::string>{"docs"});
        EXPECT_EQ(TreeChildren(Child(Root(), "docs")), std::vector<std::string>{"sub"});
        // The root's items, the folder first.
        EXPECT_EQ(Column(kColumnName), (std::vector<std::string>{"docs", "top.txt", "zeta.bin"}));
        EXPECT_EQ(Column(kColumnType), (std::vector<std::string>{"File folder", "txt", "bin"}));
        // Row 0 is "docs". It holds the folder "sub" and two files, "a.txt" and "sub/b.txt", so
        // the file count reaches down into sub-folders and is not the number of files directly
        // inside.
        EXPECT_EQ(Column(kColumnSubFolderCount)[0], "1");
        EXPECT_EQ(Column(kColumnSubFileCount)[0], "2");
        EXPECT_EQ(Column(kColumnOriginalSize)[1], "4 KB");
        // Columns in their display order, the hidden ones out of sight.
        auto* list = dynamic_cast<LCocoaListViewImpl*>(LQtWidget(LFindControlView(main.view, kMainFileList)));
        ASSERT_NE(list, nullptr);
        std::vector<std::string> shown;
        QHeaderView* header = list->header();
        for (int visual = 0; visual < header->count(); ++visual) {
            // The header is walked by visible place, while hiding and titles go by logical index.
            // Each place is therefore translated first, or the titles would come out in the order
            // the columns were made.
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical)) continue;
            shown.push_back(list->model()->headerData(logical, Qt::Horizontal).toString().toStdString());
        }
        std::vector<std::string> expected;
        // Indexed by the column numbers found in kFileListColumnOrder, so the titles must stand in
        // the order of those numbers, not in the order of display.
        const char* titles[] = {"Name", "Compressed", "Original Size", "%", "Path", "Date", "Type", "SubFolderCount",
                                "SubFileCount"};
        for (std::int32_t column : kFileListColumnOrder) {
            // The folder rows' counts are never shown, whatever the format.
            bool hidden = column == kColumnSubFolderCount || column == kColumnSubFileCount;
            for (const std::string& title : c.hiddenColumns) hidden = hidden || title == titles[column];
            if (!hidden) expected.emplace_back(titles[column]);
        }
        EXPECT_EQ(shown, expected);

        // A folder chosen in the tree fills the list.
        LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
        // Here the list is filled by the tree's selection being handled, not by a direct call, so
        // the new rows may take a moment to appear.
        ASSERT_TRUE(WaitFor([&] { return Column(kColumnName) == std::vector<std::string>{"sub", "a.txt"}; }))
            << Column(kColumnName).size();
        // Both rows show the folder they lie in. For "sub" that is "docs/" and not "docs/sub/".
        EXPECT_EQ(Column(kColumnPath), (std::vector<std::string>{"docs/", "docs/"}));

        // Commands that change the archive follow what it allows.
        main.UpdateControls();
        EXPECT_EQ(LMainMenuIsItemEnabled(3006), c.editable);
        EXPECT_EQ(LMainMenuIsItemEnabled(3007), c.editable);
        EXPECT_EQ(LMainMenuIsItemEnabled(3093), c.editable);
        // This command must stay enabled for the iso and the rar as well, which cannot be changed.
        EXPECT_TRUE(LMainMenuIsItemEnabled(3032));
        std::string type = "Type: ";
        // The letters after the last dot count, so "t.tar.gz" is expected to show "Type: GZ". The
        // blank added in the comparison keeps a longer type with the same beginning from passing.
        for (char ch : c.name.substr(c.name.rfind('.') + 1)) type.push_back(static_cast<char>(toupper(ch)));
        EXPECT_EQ(Status().rfind(type + " ", 0), 0u) << Status();
    }
}

TEST_F(MainDialogTest, TheNamesAndTheStatusStripAreInSight) {
    MainDialog& main = Start();
    LWindowSetSize(window.get(), 1060, 560, false);
    ASSERT_TRUE(main.OpenArchive(MakeArchive("t.zip").c_str(), false));
    auto* list = dynamic_cast<LCocoaListViewImpl*>(LQtWidget(LFindControlView(main.view, kMainFileList)));
    ASSERT_NE(list, nullptr);
    // The names' column starts inside the list's visible width, though the
    // column order puts four columns in front of it.
    const int name = list->FindTableColumn("Name_0");
    ASSERT_GE(name, 0);
    ASSERT_TRUE(WaitFor([&] {
        // The position is measured from the left edge of the visible part and is negative for a
        // column scrolled out to the left. At least 50 pixels of the column must be in view: in a
        // viewport 400 wide it may start at 349 but not at 350.
        const int at = list->header()->sectionViewportPosition(name);
        return at >= 0 && at + 50 < list->viewport()->width();
    })) << list->header()->sectionViewportPosition(name) << " of " << list->viewport()->width();

    // The status strip lies along the bottom of the window's view, below
    // the extract area, and draws the details in dark text.
    QWidget* content = LQtWidget(main.view);
    QWidget* strip = LQtWidget(LFindControlView(main.view, kLStatusBarId));
    ASSERT_NE(strip, nullptr);
    // A rectangle's bottom() is its last row of pixels, one less than top plus height. In a view
    // 560 high, a strip that touches the lower edge therefore ends at 559.
    ASSERT_TRUE(WaitFor([&] { return strip->isVisible() && strip->geometry().bottom() == content->height() - 1; }))
        << strip->geometry().y() << "+" << strip->height() << " of " << content->height();
    QWidget* extract = LQtWidget(LFindControlView(main.view, kMainLargeExtract));
    EXPECT_LE(extract->geometry().bottom(), strip->geometry().top());
    const QImage picture = strip->grab().toImage();
    int dark = 0;
    for (int x = 0; x < picture.width(); ++x) {
        // Grey runs from 0 for black to 255 for white, so below 90 is clearly dark. Counting such
        // pixels shows that text was really painted, which a check of the strip's text alone could
        // not.
        for (int y = 0; y < picture.height(); ++y) dark += qGray(picture.pixel(x, y)) < 90 ? 1 : 0;
    }
    EXPECT_GT(dark, 200);
}

// A window wider and taller than its screen keeps its controls within the
// screen: the archive-folder row's last button and the extract area.
TEST_F(MainDialogTest, AWindowLargerThanItsScreenKeepsItsControlsOnTheScreen) {
    MainDialog& main = Start();
    const QRect screen = Top()->screen()->geometry();
    // Larger than its screen, as a size kept from a larger screen comes back
    // (the program's own resizing keeps a window on its screen).
    ASSERT_TRUE(main.OpenArchive(MakeArchive("t.zip").c_str(), false));
    Top()->resize(screen.width() + 600, screen.height() + 400);
    QWidget* change = LQtWidget(LFindControlView(main.view, 3051));
    QWidget* extract = LQtWidget(LFindControlView(main.view, kMainExtractToField));
    ASSERT_TRUE(change && extract);
    // The content view gets its new width after the window does. The layout below must run at that
    // width, or it would be checked against the old one.
    ASSERT_TRUE(WaitFor([&] { return LQtWidget(main.view)->width() > screen.width(); }));
    main.LayoutPass(&main);
    EXPECT_LE(change->geometry().right(), screen.width());
    // The first check alone would also pass for a button squeezed to the left edge. On a screen
    // 1000 wide its right edge has to lie between 501 and 1000.
    EXPECT_GT(change->geometry().right(), screen.width() / 2);
    EXPECT_LE(extract->geometry().bottom(), screen.height() - 42);
}

TEST_F(MainDialogTest, TheWatermarkShowsInTheTreesFreeCornerOnly) {
    MainDialog& main = Start();
    // The picture is sized to the union of the screens: a window wide enough
    // for it on the two screens of the tests.
    LWindowSetSize(window.get(), 1500, 760, false);
    ASSERT_TRUE(main.OpenArchive(MakeArchive("t.zip").c_str(), false));
    QWidget* mark = LQtWidget(LFindControlView(main.view, kMainWatermark));
    QWidget* tree = LQtWidget(LFindControlView(main.view, kMainFolderTree));
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(WaitFor([&] { return mark->isVisible(); })) << tree->width() << "x" << tree->height();
    // In the tree's lower right corner, below its items.
    EXPECT_TRUE(tree->geometry().contains(mark->geometry())) << mark->x() << "," << mark->y();
    EXPECT_GT(mark->geometry().center().x(), tree->geometry().center().x());
    EXPECT_GT(mark->geometry().center().y(), tree->geometry().center().y());
    // The picture's faint lines over the tree's own background, which shows
    // round them.
    const QImage shot = Top()->grab().toImage();
    // The picture shows the whole window, so a point of the mark or of the tree has to be
    // translated into the window's coordinates before its pixel is read.
    const QPoint corner = mark->mapTo(Top(), QPoint(2, 2));
    const QPoint inside = tree->mapTo(Top(), QPoint(tree->width() / 2, tree->height() / 2));
    // Two pixels in from its corner the mark must have the colour of the tree's empty middle. A
    // mark that painted a background of its own would differ here.
    EXPECT_EQ(shot.pixel(corner), shot.pixel(inside));
    int lines = 0;
    for (int x = 0; x < mark->width(); ++x) {
        for (int y = 0; y < mark->height(); ++y) {
            const QRgb pixel = shot.pixel(mark->mapTo(Top(), QPoint(x, y)));
            // A pixel counts as a line when it is more than 8 steps darker than the background:
            // over a white 255 that means 246 or less. The small margin lets faint lines count
            // while slight differences of shade do not.
            lines += qGray(pixel) < qGray(shot.pixel(inside)) - 8 ? 1 : 0;
        }
    }
    EXPECT_GT(lines, 100);

    // A tree whose folders fill the pane leaves no room: the picture goes.
    std::vector<std::string> argv = {"zip", "-qr", dir / "many.zip"};
    for (int n = 0; n < 40; ++n) {
        // Appended, not "f" + ...: GCC 12 warns falsely on prepending to a temporary.
        std::string folder = "f";
        folder += std::to_string(n);
        MakeFolders(source + "/" + folder);
        argv.push_back(folder);
    }
    ASSERT_EQ(RunTool(argv, source).exitCode, 0);
    ASSERT_TRUE(main.OpenArchive((dir / "many.zip").c_str(), false));
    // The zip was made from the forty folders alone, so nothing else stands below the root. The
    // count makes sure that the tree really is full before the mark is expected to vanish.
    ASSERT_EQ(TreeChildren(Root()).size(), 40u);
    ASSERT_TRUE(WaitFor([&] { return !mark->isVisible(); })) << tree->height();
}

// A drag of files from another application, as the desktop delivers it.
bool DropFiles(QWidget* view, const std::vector<std::string>& paths, QPoint at) {
    // The events hold just a pointer to this data. It can live on the stack because sendEvent
    // delivers at once and returns when the widget has handled the event.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    // As on the desktop, a view that turns the drag away when it enters never gets the drop, and
    // the result is false.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    // Tells that the view took the files, not that anything has been done with them. The callers
    // wait for the result to show in the window.
    return drop.isAccepted();
}

TEST_F(MainDialogTest, AnArchiveDroppedOnTheWindowOpens) {
    MainDialog& main = Start();
    const std::string iso = MakeArchive("t.iso");
    const std::string zip = MakeArchive("t.zip");
    ASSERT_TRUE(main.OpenArchive(iso.c_str(), false));
    // On the window's own view, with a read-only archive open: the dropped
    // archive takes its place.
    QWidget* content = LQtWidget(main.view);
    // The event goes straight to the named view, whatever control lies at that point, so this
    // tests the handling of the window's own view.
    ASSERT_TRUE(DropFiles(content, {zip}, QPoint(5, content->height() - 5)));
    ASSERT_TRUE(WaitFor([&] { return Title() == "Tessary File Compression - t.zip"; })) << Title();
    EXPECT_EQ(Column(kColumnName), (std::vector<std::string>{"docs", "top.txt", "zeta.bin"}));
    // Over the file list's rows, where a user drops most.
    ASSERT_TRUE(main.OpenArchive(iso.c_str(), false));
    auto* list = dynamic_cast<LCocoaListViewImpl*>(LQtWidget(LFindControlView(main.view, kMainFileList)));
    ASSERT_NE(list, nullptr);
    // A scrolling Qt view gets its drops on the viewport, the inner widget that shows the rows, so
    // the drop is sent there and not to the list itself.
    ASSERT_TRUE(DropFiles(list->viewport(), {zip}, QPoint(20, 20)));
    ASSERT_TRUE(WaitFor([&] { return Title() == "Tessary File Compression - t.zip"; })) << Title();
    // Files that are no archive, or several, open nothing.
    auto dropped = [](std::initializer_list<std::string> paths) {
        LStringList list(4);
        for (const std::string& path : paths) list.Add(path.c_str());
        return list;
    };
    ASSERT_TRUE(main.OpenArchive(iso.c_str(), false));
    // The handler is called directly to see its answer. The text file is one path but no archive,
    // and the second call has two archives; both must give false and leave the iso open.
    EXPECT_FALSE(main.HandleDroppedPaths(dropped({source + "/top.txt"})));
    EXPECT_FALSE(main.HandleDroppedPaths(dropped({iso, zip})));
    EXPECT_EQ(main.currentArchivePath.c_str(), iso);
    // An archive that takes files takes what is dropped on its rows.
    ASSERT_TRUE(main.OpenArchive(zip.c_str(), false));
    const std::string extra = dir / "dropped.txt";
    ASSERT_TRUE(WriteFile(extra, "dropped"));
    ASSERT_TRUE(DropFiles(list->viewport(), {extra}, QPoint(20, 20)));
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> names = Column(kColumnName);
        return std::find(names.begin(), names.end(), "dropped.txt") != names.end();
    }));
    // The row alone could come from the window's own records. Listing the zip with unzip proves
    // that the file was written into the archive.
    const ToolRun listed = RunTool({"unzip", "-Z1", zip}, source);
    EXPECT_NE(listed.output.find("dropped.txt"), std::string::npos) << listed.output;
}

TEST_F(MainDialogTest, StatusDetailsShortenWithTheWindow) {
    MainDialog& main = Start();
    const std::string path = MakeArchive("t.zip");
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    // Room for everything: the full text with the selection counts.
    LWindowSetSize(window.get(), 2400, 800, false);
    ASSERT_TRUE(WaitFor([&] { return main.statusDetails.level == QXStatusBarDetails::kFull; }));
    EXPECT_NE(Status().find("0/4 Files Selected, 0/2 Folders Selected"), std::string::npos) << Status();
    EXPECT_EQ(Status().rfind("Type: ZIP       Size: ", 0), 0u) << Status();
    // Selecting rows counts them.
    LListViewSelectAll(window.get(), kMainFileList);
    // The selection was made by code, so the list's command is sent by hand to bring the counts up
    // to date.
    main.SendCommand(kMainListActivate);
    EXPECT_NE(Status().find("2/4 Files Selected, 1/2 Folders Selected"), std::string::npos) << Status();
    LListViewSelectRow(window.get(), kMainFileList, -1);
    main.SendCommand(kMainListActivate);
    // Less room takes the shorter texts of the same figures, down to the
    // shortest.
    const char* expected[] = {
        "0/4 Files Selected", "4 Files, 2 Folders", "%       ...",
        "Ratio: ...",
    };
    // Copied after the selection was cleared, which is why level 0 is expected to read "0/4 Files
    // Selected". The levels chosen below leave the window's own details alone.
    QXStatusBarDetails details = main.statusDetails;
    const std::int32_t full = main.MeasureLabelText(details.full.c_str());
    const std::int32_t totals = main.MeasureLabelText(details.totals.c_str());
    const std::int32_t ratio = main.MeasureLabelText(details.ratioOnly.c_str());
    // The rooms are built from measured texts, so the test holds for any font. With full + 50 the
    // bare text would still fit, yet level 1 is expected: the choice also has to allow for the
    // other widths passed in. The order must match the expected texts, one for each level.
    const std::int32_t rooms[] = {full + 200, full + 50, totals + 10, ratio};
    for (int level = 0; level < 4; ++level) {
        details.ChooseLevel(&main, 10, 20, rooms[level], 5);
        EXPECT_EQ(details.level, level) << rooms[level];
        const std::string text = details.GetText();
        EXPECT_EQ(text.rfind("Type: ZIP       Size: ", 0), 0u) << text;
        EXPECT_NE(text.find(expected[level]), std::string::npos) << text;
    }
}

TEST_F(MainDialogTest, FileListRowsCompareFoldersFirstInEitherDirection) {
    MainDialog& main = Start();
    ASSERT_TRUE(WriteFile(source + "/aaa.txt", "1"));
    const std::string path = MakeArchive("t.zip");
    ASSERT_TRUE(RunTool({"zip", "-q", path, "aaa.txt"}, source).exitCode == 0);
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    EXPECT_EQ(Column(kColumnName), (std::vector<std::string>{"docs", "aaa.txt", "top.txt", "zeta.bin"}));
    // Turning the direction reverses the files alone. "docs" keeps its place at the top, where a
    // plain reversal would have put it last.
    LListViewSorterSortByColumnDirection(&main, kColumnName, false);
    EXPECT_EQ(Column(kColumnName), (std::vector<std::string>{"docs", "zeta.bin", "top.txt", "aaa.txt"}));
    LListViewSorterSortByColumnDirection(&main, kColumnOriginalSize, true);
    EXPECT_EQ(Column(kColumnName)[0], "docs");
    // "docs" shows 2 KB and still stands above the file with 0 KB: sizes order the files among
    // themselves, and the folder comes before them whatever its size.
    EXPECT_EQ(Column(kColumnOriginalSize), (std::vector<std::string>{"2 KB", "0 KB", "2 KB", "4 KB"}));
    // The row comparison the menu commands use.
    const int docs = 0, last = 3;
    // Row 0 is the folder and row 3 the largest file. Swapping the two must turn the sign round,
    // or the order of the rows would depend on which of them is compared first.
    EXPECT_EQ(main.CompareListRows(docs, last), -1);
    EXPECT_EQ(main.CompareListRows(last, docs), 1);
}

// The tree lists a folder's sub-folders in the file list's name order,
// whatever order the archive stores them in; a reload after the list was
// turned to descending names shows them descending too.
TEST_F(MainDialogTest, TheTreeFollowsTheListsSortOfNames) {
    MainDialog& main = Start();
    for (const char* folder : {"c-folder", "B-folder", "a-folder"}) {
        MakeFolders(source + "/" + folder);
        ASSERT_TRUE(WriteFile(source + "/" + folder + "/x.txt", "x"));
    }
    // Stored in descending order.
    const std::string path = dir / "order.zip";
    ASSERT_EQ(RunTool({"zip", "-qr", path, "c-folder", "B-folder", "a-folder"}, source).exitCode, 0);
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    auto treeNames = [&] {
        std::vector<std::string> names;
        LTreeNode* root = LTreeViewGetRoot(&main, kMainFolderTree);
        for (LTreeNode* child = LTreeViewGetFirstChild(&main, kMainFolderTree, root); child != nullptr;
             child = LTreeViewGetNextSibling(&main, kMainFolderTree, child)) {
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(&main, kMainFolderTree, child, text);
            names.emplace_back(text);
        }
        return names;
    };
    // The capital B shows that case is ignored. By character code "B" (66) comes before "a" (97),
    // and "B-folder" would be first.
    const std::vector<std::string> ascending{"a-folder", "B-folder", "c-folder"};
    EXPECT_EQ(treeNames(), ascending);
    EXPECT_EQ(Column(kColumnName), ascending);
    LListViewSorterSortByColumnDirection(&main, kColumnName, false);
    // The archive is read anew so that the tree is built again, now with the list sorted
    // downwards. The list must also keep that direction through the reload.
    ASSERT_TRUE(main.OpenArchive(path.c_str(), true));
    EXPECT_EQ(treeNames(), (std::vector<std::string>{"c-folder", "B-folder", "a-folder"}));
    EXPECT_EQ(Column(kColumnName), (std::vector<std::string>{"c-folder", "B-folder", "a-folder"}));
}

// Each row shows its own entry's date, whether its neighbours share it or
// not.
TEST_F(MainDialogTest, EveryRowShowsTheDateOfItsEntry) {
    MainDialog& main = Start();
    const std::string path = dir / "dates.zip";
    // The days run 3, 3, 9, 3, 9, 9, so a row is followed by one with the same date, by one with
    // another date, and by one that returns to an earlier date. A date carried over from a
    // neighbour would show in at least one row.
    const ToolRun made = RunTool({"python3", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    for name, day in (('a', 3), ('b', 3), ('c', 9), ('d', 3), ('e', 9), ('f', 9)):\n"
                                  "        z.writestr(zipfile.ZipInfo(name + '.txt', (2021, 4, day, 10, 20, 30)), b'x')\n",
                                  path},
                                 dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    // Checked first because the dates below are compared by position: row 2 must be "c.txt" for
    // the third day to be its own.
    ASSERT_EQ(Column(kColumnName), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"}));
    std::vector<std::string> expected;
    for (const int day : {3, 3, 9, 3, 9, 9}) {
        LShortString date;
        // The expected texts come from the formatting function itself, so the test is about the
        // right entry's date and not about how it is written. A zip stores local time without a
        // zone, hence the local time here.
        LFormatFileListDate(LocalTime(2021, 4, day, 10, 20, 30), date);
        expected.emplace_back(date.c_str());
    }
    // If the format left out the day, every text would be equal and the comparison below would
    // prove nothing.
    EXPECT_NE(expected[0], expected[2]);
    EXPECT_EQ(Column(kColumnDate), expected);
}

TEST_F(MainDialogTest, PasswordIsAskedBeforeReadingAndCancelKeepsTheWindow) {
    MainDialog& main = Start();
    const std::string plain = MakeArchive("t.zip");
    ASSERT_TRUE(main.OpenArchive(plain.c_str(), false));
    const std::string locked = dir / "locked.7z";
    // The switch -mhe=on encrypts the headers too, so not even the names can be listed before the
    // password is known.
    ASSERT_EQ(RunTool({"7zz", "a", "-bd", "-mhe=on", "-pright", locked, "docs", "top.txt"}, source).exitCode, 0);

    ScriptedAnswerer answerer;
    ScriptedModalResponder responder;
    // The dialog is modal and OpenArchive does not return before it is closed, so the answer has
    // to be prepared before the call.
    responder.Then([](LWindow& dialog) { dialog.SendCommand(kLCommandCancel); });
    EXPECT_FALSE(main.OpenArchive(locked.c_str(), false));
    EXPECT_TRUE(answerer.boxes().empty());
    // Nothing half-loaded: the zip is still the window's archive.
    EXPECT_EQ(Title(), "Tessary File Compression - t.zip");
    // The title could be right while the object behind it had been replaced, so the archive itself
    // is checked as well.
    EXPECT_STREQ(main.archive->path.c_str(), plain.c_str());
    EXPECT_EQ(Column(kColumnName), (std::vector<std::string>{"docs", "top.txt", "zeta.bin"}));

    // One box is expected, for the wrong password. The two answers queued below are used in order:
    // the first brings up that box, the dialog then comes again and the second opens the archive.
    answerer.AnswerBox(1);
    responder.Then([](LWindow& dialog) {
        dialog.SetControlText(LZipPasswordDialog::kPasswordId, "wrong");
        dialog.SendCommand(kLCommandOK);
    });
    responder.Then([](LWindow& dialog) {
        dialog.SetControlText(LZipPasswordDialog::kPasswordId, "right");
        dialog.SendCommand(kLCommandOK);
    });
    ASSERT_TRUE(main.OpenArchive(locked.c_str(), false));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Incorrect Password");
    EXPECT_EQ(answerer.boxes()[0].text, "The password entered is not valid for this archive.");
    // Three dialogs in all: the cancelled one from the first attempt, then the wrong and the right
    // password of the second.
    EXPECT_EQ(responder.titles(), (std::vector<std::string>{"Password Required", "Password Required", "Password Required"}));
    EXPECT_EQ(Column(kColumnName), (std::vector<std::string>{"docs", "top.txt"}));
    EXPECT_EQ(Title(), "Tessary File Compression - locked.7z");
}

TEST_F(MainDialogTest, AFailedOpenKeepsThePreviousArchiveAndShowsTheEnginesWords) {
    MainDialog& main = Start();
    const std::string plain = MakeArchive("t.zip");
    ASSERT_TRUE(main.OpenArchive(plain.c_str(), false));
    ASSERT_TRUE(WriteFile(source + "/big.bin", Noise(200000)));
    const std::string tarPath = dir / "cut.tar";
    ASSERT_EQ(RunTool({"tar", "cf", tarPath, "big.bin"}, source).exitCode, 0);
    const std::string tgz = dir / "cut.tgz";
    // The tar is cut before it is compressed. The gzip data are therefore whole, and the failure
    // comes from the tar inside, which ends in the middle of "big.bin" after 120000 of its more
    // than 200000 bytes.
    ASSERT_EQ(RunTool({"sh", "-c", "head -c 120000 '" + tarPath + "' | gzip > '" + tgz + "'"}).exitCode, 0);

    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);
    EXPECT_FALSE(main.OpenArchive(tgz.c_str(), false));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Archive Error");
    EXPECT_EQ(answerer.boxes()[0].alertStyle, kLAlertStyleCritical);
    // The message must name the entry at which reading stopped.
    EXPECT_NE(answerer.boxes()[0].text.find("big.bin"), std::string::npos) << answerer.boxes()[0].text;
    EXPECT_EQ(Title(), "Tessary File Compression - t.zip");
    EXPECT_STREQ(main.archive->path.c_str(), plain.c_str());
    EXPECT_EQ(Column(kColumnName), (std::vector<std::string>{"docs", "top.txt", "zeta.bin"}));
    // The failure belongs to the other file, so the archive still shown must count as valid.
    EXPECT_TRUE(main.archiveValid);
}

TEST_F(MainDialogTest, RelativePathsOpenWithEveryEngine) {
    MainDialog& main = Start();
    MakeArchive("t.zip");
    MakeArchive("t.7z");
    ASSERT_EQ(RunTool({"arj", "a", "-y", dir / "t.arj", "-r", "*"}, source).exitCode, 0);
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The working directory belongs to the whole process. The loop below uses EXPECT alone, so a
    // failed check cannot leave the test before the last line puts the old directory back.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    for (const char* name : {"t.arj", "t.zip", "./t.7z"}) {
        ScriptedAnswerer answerer;
        EXPECT_TRUE(main.OpenArchive(name, false)) << name;
        EXPECT_TRUE(answerer.boxes().empty()) << name << ": " << (answerer.boxes().empty() ? "" : answerer.boxes()[0].text);
        // The window must turn the name into a full path, so that it still holds when the working
        // directory changes. For "./t.7z" the first two characters are skipped, which gives the
        // expected path of "t.7z" in the test folder.
        EXPECT_EQ(main.archive->path.c_str(), dir / (name[0] == '.' ? name + 2 : name)) << name;
        EXPECT_EQ(Column(kColumnName)[0], "docs") << name;
    }
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(MainDialogTest, ACutListingSaysSoInTheWindow) {
    MainDialog& main = Start();
    const std::string path = MakeArchive("t.7z");
    // The limit is shared by all objects of the class. It is put back before the first ASSERT,
    // which could otherwise leave the test with a limit of 2 still in force for the tests after
    // it.
    const std::size_t limit = L7ZipArchive::defaultListingLimit;
    L7ZipArchive::defaultListingLimit = 2;
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);  // the engine's own warning
    const bool opened = main.OpenArchive(path.c_str(), false);
    L7ZipArchive::defaultListingLimit = limit;
    ASSERT_TRUE(opened);
    EXPECT_TRUE(main.listingCut);
    EXPECT_EQ(Status(2), kListingCutText);
    // A 7z can normally be changed, as the test of the formats shows. With a cut listing it must
    // not be, since the window does not know all the entries.
    EXPECT_FALSE(main.editable);
    // A whole listing takes the note away again.
    ASSERT_TRUE(main.OpenArchive(MakeArchive("t.zip").c_str(), false));
    EXPECT_EQ(Status(2), "");
}

TEST_F(MainDialogTest, ReloadingNeverLeavesTheViewsOnFreedItems) {
    MainDialog& main = Start();
    const std::string path = MakeArchive("t.zip");
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
    ASSERT_TRUE(WaitFor([&] { return Column(kColumnName).size() == 2; }));
    LListViewSelectAll(window.get(), kMainFileList);
    // The archive changes on disk and is read again while rows are selected:
    // the list is rebuilt from the new records, sorted and painted.
    ASSERT_EQ(RunTool({"zip", "-qd", path, "docs/a.txt"}).exitCode, 0);
    ASSERT_TRUE(main.OpenArchive(path.c_str(), true));
    // "sub" and not the root's three items: the reload must keep "docs" as the folder shown.
    EXPECT_EQ(Column(kColumnName), std::vector<std::string>{"sub"});
    // The results of the next three calls are not checked. They make the sort, the selection's
    // command and the painting go over the rows, where a row still tied to an old record would be
    // read.
    LListViewSorterSortByColumnDirection(&main, kColumnName, false);
    main.SendCommand(kMainListActivate);
    Top()->grab();
    // The same path without reload is rebuilt from the archive object.
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    EXPECT_EQ(Column(kColumnName), std::vector<std::string>{"sub"});
}

TEST_F(MainDialogTest, ArchiveTypeFollowsTheExtension) {
    MainDialog& main = Start();
    struct Case {
        const char* extension;
        const char* className;
    };
    // Small and capital letters are treated alike, as ".TAR" shows. ".TAR" and ".tgz" go to
    // different classes although both hold a tar, and an empty extension falls to LZipArchive.
    const Case cases[] = {
        {".7z", "L7ZipArchive"}, {".TAR", "L7ZipArchive"}, {".qcow2", "L7ZipArchive"}, {".zip", "LZipArchive"},
        {".rar", "LZipArchive"}, {".tgz", "LZipArchive"}, {"", "LZipArchive"},
    };
    for (const Case& c : cases) {
        main.SetArchiveType(c.extension);
        ASSERT_TRUE(main.archive);
        EXPECT_STREQ(main.archive->GetClassName(), c.className) << c.extension;
    }
}

TEST_F(MainDialogTest, ClosingOffersToDeleteTheEmptyNewArchive) {
    MainDialog& main = Start();
    struct Case {
        std::size_t size;
        int answer;
        bool asked, closes, kept;
    };
    // The answers are the buttons in order: 1 deletes the file and closes, 2 keeps both the window
    // and the file, 3 closes and leaves the file. At 22 bytes nothing is asked, and the window
    // closes with the file in place.
    const Case cases[] = {
        {24, 1, true, true, false}, {24, 2, true, false, true}, {24, 3, true, true, true}, {22, 0, false, true, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "New.zip";
        // Written anew for each case because the first one deletes it. The content is zeros
        // throughout, so the name being equal, the size alone makes the difference between 24 and
        // 22.
        ASSERT_TRUE(WriteFile(path, std::string(c.size, '\0')));
        main.currentArchivePath.Set(path.c_str());
        ScriptedAnswerer answerer;
        // An answer is prepared just where a question is expected, and the count of boxes below
        // checks both kinds of case.
        if (c.asked) answerer.AnswerBox(c.answer);
        EXPECT_EQ(main.OnCancel(), c.closes) << c.size << " " << c.answer;
        EXPECT_EQ(answerer.boxes().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(answerer.boxes()[0].headline, "Delete Empty Archive?");
            EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Delete File", "Cancel", "Leave It"}));
        }
        EXPECT_EQ(PathExists(path), c.kept);
    }
}

TEST_F(MainDialogTest, TreePathsAndCollectedItems) {
    MainDialog& main = Start();
    ASSERT_TRUE(main.OpenArchive(MakeArchive("t.zip").c_str(), false));
    LShortString path;
    main.GetTreeItemPath(Root(), path);
    // The root's path is empty: the archive's file name, which the tree shows there, is not part
    // of a path inside the archive.
    EXPECT_STREQ(path.c_str(), "");
    LTreeNode* sub = Child(Child(Root(), "docs"), "sub");
    main.GetTreeItemPath(sub, path);
    EXPECT_STREQ(path.c_str(), "docs/sub");
    LStringList collected(64);
    // Everything below the folder is collected at every depth, but not the folder itself.
    // Sub-folders are listed without a slash at the end.
    main.CollectFolderItemPaths(Child(Root(), "docs"), collected);
    std::vector<std::string> names;
    for (std::uint64_t i = 0; i < collected.count; ++i) names.emplace_back(collected[i]);
    // Sorted because the order of collecting is not what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"docs/a.txt", "docs/sub", "docs/sub/b.txt"}));
}

TEST_F(MainDialogTest, RenameChecksOfTheFolderTree) {
    MainDialog& main = Start();
    ASSERT_TRUE(main.OpenArchive(MakeArchive("t.zip").c_str(), false));
    // Gives the name "taken" something to collide with: renaming the root renames the archive's
    // file, and "taken" becomes "taken.zip" beside it.
    ASSERT_TRUE(WriteFile(dir / "taken.zip", "x"));
    LTreeNode* docs = Child(Root(), "docs");
    struct Case {
        bool onRoot;
        const char* name;
        bool result;
        const char* headline;  // the message shown, "" for none
        const char* fileAfter;
    };
    // The order matters, because each accepted name of the root is the start of the next case.
    // "renamed" gets the ".zip" of the present file, while "again.7z" keeps the extension typed. A
    // bare ".zip" has no name in front of the extension and is refused without a message.
    const Case cases[] = {
        {false, "a:b", false, "Invalid Name", "t.zip"},
        {false, "", false, "Invalid Name", "t.zip"},
        {false, "new folder", true, "", "t.zip"},
        {true, ".zip", false, "", "t.zip"},
        {true, "taken", false, "Archive Already Exists", "t.zip"},
        {true, "renamed", true, "", "renamed.zip"},
        {true, "again.7z", true, "", "again.7z"},
    };
    for (const Case& c : cases) {
        ScriptedAnswerer answerer;
        if (c.headline[0] != 0) answerer.AnswerBox(1);
        // The root is looked up anew for every case. The node of "docs" is used in the first three
        // cases alone, and the third of them renames it.
        EXPECT_EQ(main.OnTreeLabelEdited(c.onRoot ? Root() : docs, c.name), c.result) << c.name;
        EXPECT_EQ(answerer.boxes().empty() ? "" : answerer.boxes()[0].headline, c.headline) << c.name;
        LShortString file;
        PathGetFileName(file, main.currentArchivePath.c_str());
        EXPECT_STREQ(file.c_str(), c.fileAfter) << c.name;
        // The path kept by the window and the file on disk are checked separately, since one could
        // change without the other.
        EXPECT_TRUE(PathExists(dir / c.fileAfter)) << c.name;
    }
    EXPECT_EQ(Title(), "Tessary File Compression - again.7z");
}

}  // namespace
}  // namespace tessary::test
