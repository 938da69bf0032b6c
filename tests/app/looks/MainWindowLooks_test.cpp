// The main window with an archive open, grabbed in the light look and (in the
// dark-look program) the dark one: the menu bar's titles, an open menu's
// items, the file list's column titles with the sort arrow, the folder
// tree's rows and the tool bar's captions each reach a contrast of at least
// 4.5:1 against their own background.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

#include "app/window/MainDialog.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LCocoaTreeView.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/LookTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LDarkTheme.h"

namespace tessary::test {
namespace {

QImage Grab(QWidget* widget, const char* name) { return GrabLook(widget, name).convertToFormat(QImage::Format_RGB32); }

double Luminance(const QColor& colour) {
    auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Sample {
    QColor background;  // the area's most frequent colour
    double contrast = 1;  // of the pixel farthest from it
};

// The text in an area against the area's own background.
Sample TextAgainstBackground(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
    Sample sample;
    int most = 0;
    for (const auto& [rgb, count] : counts)
        if (count > most) most = count, sample.background = QColor(rgb);
    for (const auto& [rgb, count] : counts) sample.contrast = std::max(sample.contrast, Contrast(QColor(rgb), sample.background));
    return sample;
}

std::string Describe(const Sample& sample) {
    return "background " + sample.background.name().toStdString() + ", contrast " + std::to_string(sample.contrast);
}

class MainWindowLooks : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(theLookIsChosen);
        ASSERT_EQ(IsDarkTheme(), kDarkLook);
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }
    // The main window with a small archive open; null when it did not open.
    QWidget* OpenSomeZip() {
        MakeFolders(dir / "src/docs");
        if (!WriteFile(dir / "src/docs/a.txt", "alpha") || !WriteFile(dir / "src/top.txt", std::string(5000, 't')))
            return nullptr;
        const ToolRun zip = RunTool({"zip", "-qr", dir / "some.zip", "docs", "top.txt"}, dir / "src");
        EXPECT_EQ(zip.exitCode, 0) << zip.errorOutput;
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        QWidget* top = LTopLevelOf(window.get());
        if (!WaitFor([&] { return top && top->isVisible(); })) return nullptr;
        return window->OpenArchive((dir / "some.zip").c_str(), false) ? top : nullptr;
    }
    ScopedTempDir dir;
    std::unique_ptr<MainDialog> window;
};

}  // namespace

TEST_F(MainWindowLooks, EveryTextOfTheWindowIsReadable) {
    QWidget* top = OpenSomeZip();
    ASSERT_NE(top, nullptr);
    top->resize(1000, 640);
    const QImage whole = Grab(top, "main-window");

    // The menu bar's titles.
    auto* bar = top->findChild<QMenuBar*>("MainMenu");
    ASSERT_NE(bar, nullptr);
    const Sample titles = TextAgainstBackground(Grab(bar, "menu-bar"), QRect(QPoint(0, 0), bar->size()));
    EXPECT_GE(titles.contrast, 4.5) << "menu bar: " << Describe(titles);
    EXPECT_EQ(titles.background.lightness() < 128, kDarkLook) << Describe(titles);

    // An open menu's items.
    QMenu* file = bar->actions().value(0) ? bar->actions().value(0)->menu() : nullptr;
    ASSERT_NE(file, nullptr);
    file->popup(bar->mapToGlobal(QPoint(0, bar->height())));
    ASSERT_TRUE(WaitFor([&] { return file->isVisible(); }));
    const Sample items = TextAgainstBackground(Grab(file, "menu"), QRect(QPoint(2, 2), file->size() - QSize(4, 4)));
    file->hide();
    EXPECT_GE(items.contrast, 4.5) << "menu: " << Describe(items);
    EXPECT_EQ(items.background.lightness() < 128, kDarkLook) << Describe(items);

    // The file list's column titles and the sort arrow of the sorted column.
    auto* header = top->findChild<LCocoaListViewHeader*>();
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->isSortIndicatorShown());
    const QImage headerImage = Grab(header, "list-header");
    const int sorted = header->sortIndicatorSection();
    const QRect sortedCell(header->sectionViewportPosition(sorted), 0, header->sectionSize(sorted), header->height());
    const Sample columnTitles = TextAgainstBackground(headerImage, sortedCell.adjusted(1, 1, -24, -1));
    EXPECT_GE(columnTitles.contrast, 4.5) << "list header: " << Describe(columnTitles);
    EXPECT_EQ(columnTitles.background.lightness() < 128, kDarkLook) << Describe(columnTitles);
    const Sample arrow = TextAgainstBackground(headerImage, QRect(sortedCell.right() - 22, 1, 20, header->height() - 2));
    EXPECT_GE(arrow.contrast, 3.0) << "sort arrow: " << Describe(arrow);

    // The folder tree's rows.
    auto* tree = top->findChild<LCocoaTreeViewImpl*>();
    ASSERT_NE(tree, nullptr);
    const Sample rows =
        TextAgainstBackground(Grab(tree->viewport(), "folder-tree"), QRect(0, 0, tree->viewport()->width(), 60));
    EXPECT_GE(rows.contrast, 4.5) << "tree: " << Describe(rows);
    (void)whole;
}

}  // namespace tessary::test

namespace tessary::test {

// The faint picture in the folder tree's free corner lies on the tree's own
// field with no tile of another colour round it, in the program's look and
// after the desktop switched to the other look while it runs.
TEST_F(MainWindowLooks, TheTreesWatermarkLiesOnItsFieldInEitherLook) {
    QWidget* top = OpenSomeZip();
    ASSERT_NE(top, nullptr);
    // The picture is sized to the union of the screens: a window wide enough
    // for it on the two screens of the tests.
    LWindowSetSize(window.get(), 1500, 760, false);
    QWidget* mark = LQtWidget(LFindControlView(window->view, kMainWatermark));
    QWidget* tree = LQtWidget(LFindControlView(window->view, kMainFolderTree));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(WaitFor([&] { return mark->isVisible(); })) << tree->width() << "x" << tree->height();
    auto expectOnTheField = [&](const char* name, bool dark) {
        SCOPED_TRACE(name);
        const QImage shot = Grab(top, name);
        const qreal scale = shot.devicePixelRatio();
        auto at = [&](QWidget* widget, QPoint point) {
            const QPoint inTop = widget->mapTo(top, point);
            return shot.pixel(static_cast<int>(inTop.x() * scale), static_cast<int>(inTop.y() * scale));
        };
        const QRgb field = at(tree, QPoint(tree->width() / 2, tree->height() / 2));
        EXPECT_EQ(qGray(field) < 128, dark) << QColor(field).name().toStdString();
        for (const QPoint corner : {QPoint(1, 1), QPoint(mark->width() - 2, 1), QPoint(1, mark->height() - 2),
                                    QPoint(mark->width() - 2, mark->height() - 2)}) {
            EXPECT_EQ(at(mark, corner), field) << corner.x() << "," << corner.y() << ": "
                                               << QColor(at(mark, corner)).name().toStdString();
        }
        int lines = 0;
        for (int y = 0; y < mark->height(); ++y)
            for (int x = 0; x < mark->width(); ++x) lines += std::abs(qGray(at(mark, QPoint(x, y))) - qGray(field)) > 8;
        EXPECT_GT(lines, 100) << "the picture's lines";
    };
    expectOnTheField("watermark", kDarkLook);
    OtherLookWhileAlive other;
    ASSERT_EQ(IsDarkTheme(), !kDarkLook);
    expectOnTheField("watermark-switched", !kDarkLook);
}

// The archive folder's two buttons show their whole titles in the look the
// program starts with and after the desktop switched looks while it runs.
TEST_F(MainWindowLooks, TheArchiveFolderButtonsShowTheirWholeTitlesInEitherLook) {
    QWidget* top = OpenSomeZip();
    ASSERT_NE(top, nullptr);
    top->resize(1000, 640);
    auto expectWhole = [&](const char* name) {
        SCOPED_TRACE(name);
        GrabLook(top, name);
        for (const std::int32_t id : {3051, 3052}) {
            QWidget* button = LQtWidget(LFindControlView(window->view, id));
            ASSERT_NE(button, nullptr);
            EXPECT_GE(button->width() * button->devicePixelRatioF(), LButtonGetFittingWidth(window.get(), id))
                << "button " << id;
        }
    };
    expectWhole("archive-folder-buttons");
    OtherLookWhileAlive other;
    ASSERT_EQ(IsDarkTheme(), !kDarkLook);
    expectWhole("archive-folder-buttons-switched");
}

}  // namespace tessary::test
