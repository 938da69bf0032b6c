// The status bar in a real window: parts from right edges, texts raising the
// count, tooltips and clicks by part, and its painted look.
#include "ui/framework/LStatusBar.h"

#include <QImage>
#include <QTest>

#include "platform/cocoa/controls/LViewServices.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;

namespace {

class StatusBar : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 600, 300);
        ASSERT_TRUE(bar.Create(window.view));
        RunPendingEvents();
        window.commands.clear();
    }
    std::vector<std::uint32_t> Widths() const {
        std::vector<std::uint32_t> widths;
        for (int i = 0; i < bar.partCount; ++i) widths.push_back(bar.parts[i].width);
        return widths;
    }
    QWidget* View() const { return LQtWidget(bar.painter.hostView); }

    RecordingWindow window;
    LStatusBar bar;
};

}  // namespace

TEST_F(StatusBar, TheBarIsTheBottomStripWithOnePartAsWideAsTheWindow) {
    EXPECT_EQ(Widths(), std::vector<std::uint32_t>{600});
    EXPECT_EQ(View()->geometry(), QRect(0, 270, 600, 30));
}

TEST_F(StatusBar, PartsTakeTheirWidthsFromRightEdges) {
    struct Case {
        std::vector<std::int32_t> edges;
        std::vector<std::uint32_t> widths;
    } cases[] = {
        {{100, 250, -1}, {100, 150, 350}},
        {{300, 200, -1}, {300, 0, 300}},  // an edge left of the ones before gives 0
        {{-1, 100}, {600, 0}},
        {{50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600}, {50, 50, 50, 50, 50, 50, 50, 50}},
    };
    for (const Case& c : cases) {
        bar.SetPartCount(static_cast<int>(c.edges.size()), c.edges.data());
        EXPECT_EQ(Widths(), c.widths);
    }
    // A count of 0 keeps the parts.
    bar.SetPartCount(0, nullptr);
    EXPECT_EQ(bar.partCount, 8);
}

TEST_F(StatusBar, TextsRaiseTheCountAndStayInsideTheEightParts) {
    const std::int32_t edges[] = {100, -1};
    bar.SetPartCount(2, edges);
    bar.SetPartText("12 files", 4);
    EXPECT_EQ(bar.partCount, 5);
    EXPECT_STREQ(bar.parts[4].text, "12 files");
    // Index 8 would be a ninth part: ignored, as are missing texts.
    bar.SetPartText("past the end", 8);
    bar.SetPartText(nullptr, 0);
    EXPECT_EQ(bar.partCount, 5);
    EXPECT_STREQ(bar.parts[0].text, "");
    // A long text is cut at 4,095 bytes on a character boundary.
    std::string longText(4200, 'x');
    longText[4094] = '\xC3';
    longText[4095] = '\xA9';
    bar.SetPartText(longText.c_str(), 1);
    EXPECT_EQ(std::strlen(bar.parts[1].text), 4094u);
}

TEST_F(StatusBar, TooltipsAndClicksGoByPart) {
    const std::int32_t edges[] = {100, 250, -1};
    bar.SetPartCount(3, edges);
    bar.SetPartTooltip("Archive type", 1);
    bar.SetPartCommand(3100, 1);
    bar.SetPartCommand(3101, 2);

    LString tip;
    bar.OnMouseMove(50);  // part 0 has no tooltip: nothing changes
    LViewGetToolTip(bar.painter.hostView, tip);
    EXPECT_STREQ(tip.c_str(), "");
    bar.OnMouseMove(120);
    LViewGetToolTip(bar.painter.hostView, tip);
    EXPECT_STREQ(tip.c_str(), "Archive type");
    EXPECT_TRUE(bar.tooltipShown);
    bar.OnMouseExit();
    LViewGetToolTip(bar.painter.hostView, tip);
    EXPECT_STREQ(tip.c_str(), "");

    // Clicks: part 1 and part 2 send; part 0 (-1) and right of every part send nothing.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 10));
    const std::int32_t shorter[] = {100, 250};
    bar.SetPartCount(2, shorter);
    bar.OnClick(500);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{3100, 3101}));
}

TEST_F(StatusBar, PaintsAFlatGreyWithATopBorder) {
    bar.SetPartText("Ready", 0);
    RunPendingEvents();
    const QImage image = View()->grab().toImage();
    EXPECT_EQ(image.pixelColor(590, 20), QColor(200, 200, 200));
    const QColor border = image.pixelColor(590, 0);
    EXPECT_NE(border, QColor(200, 200, 200));
    // Some text pixels in the first part, past the inset.
    bool dark = false;
    for (int x = 5; x < 80 && !dark; ++x)
        for (int y = 2; y < 28 && !dark; ++y) dark = image.pixelColor(x, y).red() < 100;
    EXPECT_TRUE(dark);
}
