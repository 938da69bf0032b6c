// The main window's information bar at hu = 8, vu = 17: its geometry, its
// colours in a grab, and which presses and releases send which commands.
#include "app/window/LInfoBar.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/cocoa/controls/LViewServices.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/UrlOpenRecorder.h"

using namespace tessary::test;

namespace {

class InfoBar : public MainWindowFixture {
protected:
    LInfoBarBase& ShowBar(const char* message, const char* label1, std::int32_t command1, const char* label2,
                          std::int32_t command2, std::int32_t closeCommand) {
        MainDialog& main = Start();
        main.dialogUnitX = 8.0f;
        main.dialogUnitY = 17.0f;
        main.infoBar.Show(message, label1, command1, label2, command2, nullptr, -1, closeCommand);
        strip = reinterpret_cast<QWidget*>(LWindowGetControlView(&main, LInfoBarBase::kId));
        EXPECT_TRUE(WaitFor([&] { return strip && strip->isVisible() && strip->height() == 40; }));
        image = strip->grab().toImage();  // painting places the buttons
        return main.infoBar;
    }
    QColor At(int x, int y) const { return image.pixelColor(x, y); }
    static bool Near(const QColor& c, int r, int g, int b, int slack = 6) {
        return std::abs(c.red() - r) <= slack && std::abs(c.green() - g) <= slack && std::abs(c.blue() - b) <= slack;
    }
    void Click(QPoint press, QPoint release) {
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, release);
    }
    static QPoint Middle(const LRectangle& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    QWidget* strip = nullptr;
    QImage image;
};

}  // namespace

TEST_F(InfoBar, GeometryAndColoursAtEightBySeventeen) {
    LInfoBarBase& bar = ShowBar("Archive.zip created successfully.", "Home Page", 9005, "A much longer caption here",
                                9006, 9006);
    const int width = strip->width();
    ASSERT_GT(width, 400);
    EXPECT_EQ(bar.BarHeight(), 40);
    // The frames span y 10 to 30; a button is at least 120 wide; the second
    // starts 10 after the first.
    for (const LInfoBarButton& button : {bar.buttons[0], bar.buttons[1]}) {
        EXPECT_EQ(button.rect.top, 10);
        EXPECT_EQ(button.rect.bottom, 30);
        EXPECT_GE(button.rect.right - button.rect.left, 120);
    }
    EXPECT_EQ(bar.buttons[0].rect.right - bar.buttons[0].rect.left, 120) << "a short label keeps the minimum";
    EXPECT_EQ(bar.buttons[1].rect.left, bar.buttons[0].rect.right + 10);
    EXPECT_EQ(bar.buttons[2].rect.right, 0) << "no third button";
    // The close area is the last 48 pixels.
    EXPECT_EQ(bar.closeButton.rect.left, width - 48);
    EXPECT_EQ(bar.closeButton.rect.right, width);
    EXPECT_EQ(bar.closeButton.rect.bottom, 40);
    // Message and buttons together are centred in front of the close area:
    // the message's first dark column lies as far from the left edge as the
    // last button's right edge from the close area.
    int firstInk = -1;
    for (int x = 0; x < bar.buttons[0].rect.left && firstInk < 0; ++x)
        for (int y = 5; y < 35 && firstInk < 0; ++y)
            if (image.pixelColor(x, y).value() < 80) firstInk = x;
    ASSERT_GE(firstInk, 0) << "the message is drawn";
    EXPECT_LE(std::abs(firstInk - (width - 48 - bar.buttons[1].rect.right)), 3);

    // Pixels: the separator, the gradient's two ends, a button's face and
    // frame, and the cross.
    EXPECT_TRUE(Near(At(width / 2, 0), 145, 145, 145)) << At(width / 2, 0).name().toStdString();
    EXPECT_TRUE(Near(At(3, 1), 255, 245, 131)) << At(3, 1).name().toStdString();
    EXPECT_TRUE(Near(At(3, 39), 250, 235, 62)) << At(3, 39).name().toStdString();
    const LRectangle& first = bar.buttons[0].rect;
    EXPECT_TRUE(Near(At(first.left + 3, first.top + 3), 245, 245, 245));
    EXPECT_TRUE(Near(At(first.left, 20), 155, 138, 50)) << At(first.left, 20).name().toStdString();
    EXPECT_TRUE(Near(At(first.left + 20, first.top), 155, 138, 50));
    bool crossDrawn = false;
    for (int x = width - 34; x < width - 14; ++x) crossDrawn = crossDrawn || At(x, 20).red() < 215;
    EXPECT_TRUE(crossDrawn);
}

TEST_F(InfoBar, APressedButtonMovesOnePixelAndAReleaseOnItHidesTheBarThenSendsItsCommand) {
    LInfoBarBase& bar = ShowBar("Check the new version.", "Home Page", 9005, nullptr, -1, 0);
    UrlOpenRecorder browser;
    const LRectangle frame = bar.buttons[0].rect;
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, Middle(frame));
    EXPECT_EQ(bar.pressedCommand, 9005);
    EXPECT_EQ(bar.hoverCommand, 9005);
    image = strip->grab().toImage();
    EXPECT_EQ(bar.buttons[0].rect.top, 11);
    EXPECT_EQ(bar.buttons[0].rect.bottom, 31);
    EXPECT_EQ(bar.buttons[0].rect.left, frame.left + 1);
    EXPECT_TRUE(Near(At(frame.left + 20, 11), 155, 138, 50));
    // Released outside: nothing is sent, the bar stays.
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(bar.shown);
    EXPECT_EQ(bar.pressedCommand, -1);
    EXPECT_TRUE(browser.opened().empty());
    // Pressed elsewhere and released on the button: nothing either.
    image = strip->grab().toImage();
    Click(QPoint(2, 2), Middle(bar.buttons[0].rect));
    EXPECT_TRUE(bar.shown);
    EXPECT_TRUE(browser.opened().empty());
    // Pressed and released on it: hidden, then the command.
    Click(Middle(bar.buttons[0].rect), Middle(bar.buttons[0].rect));
    EXPECT_FALSE(bar.shown);
    EXPECT_FALSE(strip->isVisible());
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(browser.opened()[0], "https://www.orvelsoftware.com/zip/index.html");
}

TEST_F(InfoBar, TheCrossSendsTheCloseCommandOnlyWhenThereIsOne) {
    LInfoBarBase& bar = ShowBar("Email sent successfully.", nullptr, 9005, nullptr, -1, -1);
    EXPECT_EQ(bar.closeButton.command, 0);
    EXPECT_EQ(bar.buttons[0].command, 9005);
    EXPECT_EQ(bar.buttons[0].rect.right, 0) << "a command without a label shows no button";
    EXPECT_EQ(bar.HitTest(5, 20), -1);
    UrlOpenRecorder browser;
    Click(Middle(bar.closeButton.rect), Middle(bar.closeButton.rect));
    EXPECT_FALSE(bar.shown);
    EXPECT_TRUE(browser.opened().empty()) << "no command, and 9005 never sent";

    bar.Show("Again, with a close command.", nullptr, -1, nullptr, -1, nullptr, -1, 9006);
    ASSERT_TRUE(WaitFor([&] { return strip->isVisible(); }));
    image = strip->grab().toImage();
    Click(Middle(bar.closeButton.rect), Middle(bar.closeButton.rect));
    EXPECT_FALSE(bar.shown);
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(browser.opened()[0], "https://www.orvelsoftware.com/zip/support.html");
}

TEST_F(InfoBar, LayoutTakesTheBarsHeightOnlyWhileShown) {
    LInfoBarBase& bar = ShowBar("Shown.", nullptr, -1, nullptr, -1, -1);
    std::int32_t x = 3, y = 7, width = 500, height = 600;
    bar.Layout(&x, &y, &width, &height);
    EXPECT_EQ(height, 560);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(width, 500);
    const QRect placed = strip->geometry();
    // Shown again: only the content changes, the place stays.
    bar.Show("Replaced text.", "Home Page", 9005, nullptr, -1, nullptr, -1, -1);
    EXPECT_STREQ(bar.message, "Replaced text.");
    EXPECT_EQ(strip->geometry(), placed);
    bar.Hide();
    bar.Hide();
    EXPECT_FALSE(bar.shown);
    height = 600;
    bar.Layout(&x, &y, &width, &height);
    EXPECT_EQ(height, 600);
}
