// The column header's dark cell, grabbed from a real header: interior grey
// 48, the title in white, the frame in grey 100, the sort chevron in white
// pointing the sort's way; in the light look the style's own header keeps a
// dark title on a light cell, with its sort arrow.
#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>
#include <functional>

#include "platform/cocoa/desktop/LCocoaOutlineViewHeader.h"
#include "tests/support/qt/WindowTestKit.h"

using namespace tessary::test;

namespace {

class OutlineViewHeader : public WindowTest {};

struct Grabbed {
    QImage image;
    QRect cell;  // the sorted column's cell, in image pixels
};

Grabbed GrabHeader(bool dark, Qt::SortOrder order) {
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({"Name", "Size"});
    QTreeView view;
    auto* header = new LCocoaOutlineViewHeader(&view);
    view.setHeader(header);
    view.setModel(&model);
    header->resizeSection(0, 160);
    header->resizeSection(1, 120);
    header->SetDark(dark);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, order);
    view.resize(320, 120);
    view.show();
    RunPendingEvents();
    Grabbed grabbed;
    grabbed.image = header->grab().toImage().convertToFormat(QImage::Format_RGB32);
    grabbed.cell = QRect(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height());
    return grabbed;
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += test(image.pixelColor(x, y));
    return count;
}

bool IsWhiteish(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }

}  // namespace

TEST_F(OutlineViewHeader, TheDarkCellHasItsFieldTitleFrameAndChevron) {
    for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
        SCOPED_TRACE(order);
        const Grabbed g = GrabHeader(true, order);
        const QRect& cell = g.cell;
        ASSERT_GT(cell.height(), 12);
        // Interior: grey 48 between the title and the chevron.
        EXPECT_EQ(g.image.pixelColor(cell.left() + 120, cell.center().y()), QColor(48, 48, 48));
        // Frame: grey 100 on the cell's edges.
        EXPECT_EQ(g.image.pixelColor(cell.left() + 80, cell.top()), QColor(100, 100, 100));
        EXPECT_EQ(g.image.pixelColor(cell.left() + 80, cell.bottom()), QColor(100, 100, 100));
        // The title in white, in the left part of the cell.
        EXPECT_GT(CountPixels(g.image, QRect(cell.left() + 2, 2, 60, cell.height() - 4), IsWhiteish), 10);
        // The chevron: 7 points wide from 15 points left of the right edge;
        // its middle point lies low for descending, high for ascending.
        const int x = cell.left() + cell.width() - 15;
        const int tipY = order == Qt::DescendingOrder ? 10 : 6;
        const int endsY = order == Qt::DescendingOrder ? 7 : 10;
        auto lit = [](QColor c) { return c.lightness() > 120; };
        EXPECT_GT(CountPixels(g.image, QRect(x + 3, tipY, 2, 2), lit), 0) << "the chevron's tip";
        EXPECT_GT(CountPixels(g.image, QRect(x, endsY - 1, 2, 2), lit), 0) << "the chevron's left end";
        EXPECT_GT(CountPixels(g.image, QRect(x + 6, endsY - 1, 2, 2), lit), 0) << "the chevron's right end";
        const int otherY = order == Qt::DescendingOrder ? 6 : 11;
        EXPECT_EQ(CountPixels(g.image, QRect(x + 3, otherY - 1, 2, 1), lit), 0) << "no point the other way";
    }
}

TEST_F(OutlineViewHeader, TheLightHeaderKeepsADarkTitleAndItsSortArrow) {
    const Grabbed light = GrabHeader(false, Qt::DescendingOrder);
    const QRect& cell = light.cell;
    EXPECT_GT(light.image.pixelColor(cell.left() + 120, cell.center().y()).lightness(), 180);
    auto dark = [](QColor c) { return c.lightness() < 110; };
    EXPECT_GT(CountPixels(light.image, QRect(cell.left() + 2, 2, 60, cell.height() - 4), dark), 10) << "the title";
    EXPECT_GT(CountPixels(light.image, QRect(cell.right() - 24, 2, 22, cell.height() - 4), dark), 3)
        << "the sort arrow";
}
