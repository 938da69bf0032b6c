// The main window's two panes: the divider the user drags between the folder
// tree and the file list (kept for the next start), and the list showing the
// names' column whenever an archive opens, a new one included.
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/window/MainDialog.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"

namespace tessary::test {
namespace {

class MainDialogPanes : public MainWindowFixture {
protected:
    QWidget* Control(std::int32_t id) { return LQtWidget(LFindControlView(window->view, id)); }
    std::string Setting(const char* name) {
        char value[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Settings", name, "", value);
        return value;
    }
};

TEST_F(MainDialogPanes, DraggingTheDividerResizesThePanesAndTheNextStartKeepsIt) {
    SettingsWriteStringCurrentUser("Settings", "HDividerY", "");
    MainDialog& main = Start();
    LWindowSetSize(window.get(), 1000, 600, false);
    ASSERT_TRUE(Open(MakeArchive("t.zip")));
    QWidget* tree = Control(kMainFolderTree);
    QWidget* list = Control(kMainFileList);
    QWidget* bar = Control(kMainDivider);
    ASSERT_NE(bar, nullptr);
    // The bar stands between the panes, over their height, in front.
    ASSERT_TRUE(WaitFor([&] { return bar->isVisible() && bar->height() == list->height(); }))
        << bar->height() << " / " << list->height();
    const int start = main.divider.GetPosition();
    EXPECT_EQ(start, std::max(1000 / 4, tree->x() + tree->width()));
    EXPECT_EQ(bar->x(), start);
    EXPECT_EQ(bar->y(), list->y());
    EXPECT_EQ(list->x(), start + 5);

    // Dragged 120 pixels to the right: the tree widens, the list narrows.
    const int treeWidth = tree->width(), listWidth = list->width();
    auto drag = [&](int by) {
        const int y = bar->height() / 2;
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(0, y));
        QTest::mouseMove(bar, QPoint(by, y));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(by, y));
    };
    drag(120);
    EXPECT_EQ(main.divider.GetPosition(), start + 120);
    EXPECT_EQ(tree->width(), treeWidth + 120);
    EXPECT_EQ(list->width(), listWidth - 120);
    EXPECT_EQ(list->x(), start + 125);
    EXPECT_EQ(bar->x(), start + 120);
    const QImage picture = Top()->grab().toImage();
    // The grip's grey in the middle of the bar.
    const QPoint grip = bar->mapTo(Top(), QPoint(bar->width() / 2, bar->height() / 2));
    EXPECT_EQ(qGray(picture.pixel(grip)), 128);

    // Not past the limits: 15% and 85% of the width.
    const int W = main.divider.GetTotal();
    drag(-2 * W);
    EXPECT_EQ(main.divider.GetPosition(), static_cast<int>(W * 0.15));
    drag(2 * W);
    EXPECT_EQ(main.divider.GetPosition(), static_cast<int>(W * 0.85));

    // A wider window keeps the panes' shares.
    drag(W / 2 - main.divider.GetPosition());
    ASSERT_EQ(main.divider.GetPosition(), W / 2);
    LWindowSetSize(window.get(), 1200, 600, false);
    ASSERT_TRUE(WaitFor([&] { return main.divider.GetTotal() > W; }));
    const int wider = main.divider.GetTotal();
    EXPECT_EQ(main.divider.GetPosition(), static_cast<int>(double(W / 2) / W * wider));
    EXPECT_EQ(list->x(), main.divider.GetPosition() + 5);
    const int kept = main.divider.GetPosition();

    // The window's end keeps the position; the next window starts there.
    main.Shutdown();
    window.reset();
    EXPECT_EQ(Setting("HDividerY"), std::to_string(kept));
    MainDialog& next = Start();
    LWindowSetSize(window.get(), 1200, 600, false);
    ASSERT_TRUE(WaitFor([&] { return Control(kMainFileList)->x() == kept + 5; })) << Control(kMainFileList)->x();
    EXPECT_EQ(next.divider.GetPosition(), kept);
}

TEST_F(MainDialogPanes, EveryOpeningShowsTheNamesColumn) {
    Start();
    LWindowSetSize(window.get(), 700, 500, false);
    const std::string zip = MakeArchive("t.zip");
    const std::string sevenZip = MakeArchive("t.7z");
    auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(kMainFileList));
    ASSERT_NE(list, nullptr);
    const int name = list->FindTableColumn("Name_0");
    ASSERT_GE(name, 0);
    auto namesInSight = [&] {
        const int at = list->header()->sectionViewportPosition(name);
        return at >= 0 && at + 50 < list->viewport()->width();
    };
    // Scrolled back to the first columns, the names out of sight on the right.
    // The columns left of the names made wide, as a user may have made them.
    auto scrollAway = [&] {
        QHeaderView* header = list->header();
        for (int at = 0; at < header->visualIndex(name); ++at) {
            const int column = header->logicalIndex(at);
            if (!header->isSectionHidden(column) && header->sectionSize(column) < 800) header->resizeSection(column, 800);
        }
        list->horizontalScrollBar()->setValue(0);
        return !namesInSight();
    };

    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"a new archive",
         [&] {
             ScriptedPanelRunner panels;
             ScriptedAnswerer answerer;
             panels.Choose({dir / "fresh.zip"});
             window->SendCommand(3000);
             ASSERT_EQ(window->currentArchivePath.c_str(), dir / "fresh.zip");
             ASSERT_EQ(LListViewGetCount(window.get(), kMainFileList), 0);
         }},
        {"another archive", [&] { ASSERT_TRUE(Open(sevenZip)); }},
        {"the same archive again", [&] { ASSERT_TRUE(Open(sevenZip)); }},
    };
    // The window's first archive, a new one.
    EXPECT_TRUE(WaitFor(namesInSight)) << list->header()->sectionViewportPosition(name);
    ASSERT_TRUE(Open(zip));
    ASSERT_TRUE(WaitFor(namesInSight));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WaitFor(scrollAway)) << list->header()->sectionPosition(name) << " in " << list->viewport()->width();
        c.open();
        EXPECT_TRUE(WaitFor(namesInSight)) << list->header()->sectionViewportPosition(name);
    }
}

// However few the columns right of the names, an archive opens with the
// names at the list's left edge: no end of a column left of them shows as a
// blank strip, and what lies at the edge is a name, shown whole already.
TEST_F(MainDialogPanes, TheNamesStartAtTheLeftEdgeWithNoStripBeforeThem) {
    Start();
    LWindowSetSize(window.get(), 700, 500, false);
    auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(kMainFileList));
    ASSERT_NE(list, nullptr);
    const int name = list->FindTableColumn("Name_0");
    for (const char* archive : {"t.7z", "t.zip", "u.7z"}) {
        SCOPED_TRACE(archive);
        ASSERT_TRUE(Open(MakeArchive(archive)));
        ASSERT_TRUE(WaitFor([&] { return list->header()->sectionViewportPosition(name) == 0; }))
            << list->header()->sectionViewportPosition(name);
        const int scrolled = list->horizontalScrollBar()->value();
        // What a click at the edge does: the cell under it, a name, is made
        // visible, which moves nothing.
        const QModelIndex atEdge = list->indexAt(QPoint(2, list->visualRect(list->model()->index(0, name)).center().y()));
        EXPECT_EQ(atEdge.column(), name);
        list->scrollTo(atEdge);
        EXPECT_EQ(list->horizontalScrollBar()->value(), scrolled);
        // A window manager sizes the window after it is shown: wider, the
        // names stay at the edge.
        const int narrow = list->viewport()->width();
        LWindowSetSize(window.get(), 1200, 500, false);
        EXPECT_TRUE(WaitFor([&] {
            return list->viewport()->width() > narrow && list->header()->sectionViewportPosition(name) == 0;
        })) << narrow << " " << list->viewport()->width() << " " << list->header()->sectionViewportPosition(name);
        LWindowSetSize(window.get(), 700, 500, false);
        ASSERT_TRUE(WaitFor([&] { return list->viewport()->width() == narrow; }));
    }
    // A sideways scroll of the user's own is kept when the columns change.
    const int before = list->horizontalScrollBar()->value();
    list->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    const int scrolledByUser = list->horizontalScrollBar()->value();
    ASSERT_LT(scrolledByUser, before);
    const int range = list->horizontalScrollBar()->maximum();
    QHeaderView* header = list->header();
    int last = -1;
    for (int at = header->count() - 1; last < 0 && at >= 0; --at)
        if (!header->isSectionHidden(header->logicalIndex(at))) last = header->logicalIndex(at);
    header->resizeSection(last, header->sectionSize(last) + 80);
    ASSERT_TRUE(WaitFor([&] { return list->horizontalScrollBar()->maximum() > range; }));
    EXPECT_EQ(list->horizontalScrollBar()->value(), scrolledByUser);
}

}  // namespace
}  // namespace tessary::test
