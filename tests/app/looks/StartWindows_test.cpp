// The settings pages, the launch wizard and the start screen grabbed in the
// light look and (in the dark-look program) the dark one, sampled by pixel.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/start/LLaunchWizard.h"
#include "app/dialogs/LSettingsPages.h"
#include "app/start/QXStartScreen.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/LookTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LDarkTheme.h"

namespace tessary::test {
namespace {

bool Near(const QColor& colour, int red, int green, int blue, int slack = 6) {
    return std::abs(colour.red() - red) <= slack && std::abs(colour.green() - green) <= slack &&
           std::abs(colour.blue() - blue) <= slack;
}

std::string Name(const QColor& colour) { return colour.name().toStdString(); }

// How many pixels of the rectangle are far from the colour: text and
// pictures drawn over a plain fill.
int PixelsUnlike(const QImage& image, const QRect& area, const QColor& fill) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!Near(image.pixelColor(x, y), fill.red(), fill.green(), fill.blue(), 40)) ++count;
    return count;
}

class StartWindowLooks : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_EQ(IsDarkTheme(), kDarkLook);
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    }
};

TEST_F(StartWindowLooks, SettingsPages) {
    LPropertySheet sheet;
    LGeneralSettingsPage general;
    LOtherSettingsPage other;
    sheet.AddPage(&general, kGeneralPageWidth, kGeneralPageHeight, "General");
    sheet.AddPage(&other, kOtherPageWidth, kOtherPageHeight, "Other");
    ScriptedModalResponder responder;
    QImage generalShot, otherShot, generalPage, otherPage;
    responder.Then([&](LWindow& window) {
        generalShot = GrabLook(LQtWidget(window.view)->window(), "settings-general");
        generalPage = LQtWidget(general.view)->grab().toImage();
        LTabViewSelect(&sheet, kLSheetTabViewId, 1);
        otherShot = GrabLook(LQtWidget(window.view)->window(), "settings-other");
        otherPage = LQtWidget(other.view)->grab().toImage();
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(sheet.Run(nullptr, "Tessary Settings", 0));
    ASSERT_FALSE(generalShot.isNull());
    ASSERT_FALSE(otherShot.isNull());
    for (const QImage* page : {&generalPage, &otherPage}) {
        // The page's own background, right of every control, follows the look.
        const QColor background = page->pixelColor(page->width() - 3, 3);
        if (kDarkLook) {
            EXPECT_TRUE(Near(background, 75, 75, 75)) << Name(background);
        } else {
            EXPECT_GT(background.lightness(), 200) << Name(background);
        }
    }
    // Text is drawn where the labels are: the General page's first label
    // (30, 40) and the Other page's first check box (18, 14), in points.
    const double scale = generalPage.devicePixelRatio();
    const QColor generalFill = generalPage.pixelColor(generalPage.width() - 3, 3);
    EXPECT_GT(PixelsUnlike(generalPage, QRect(int(30 * scale), int(40 * scale), int(120 * scale), int(21 * scale)),
                           generalFill),
              30);
    const QColor otherFill = otherPage.pixelColor(otherPage.width() - 3, 3);
    EXPECT_GT(PixelsUnlike(otherPage, QRect(int(18 * scale), int(14 * scale), int(300 * scale), int(21 * scale)),
                           otherFill),
              60);
}

TEST_F(StartWindowLooks, LaunchWizard) {
    RecordingWindow main;
    CreateShown(main, 1000, 700);
    LauncWizEmbeddedWindow wizard;
    ASSERT_TRUE(wizard.Show(&main));
    ASSERT_TRUE(WaitFor([&] { return wizard.IsAlive() && wizard.page.view != nullptr; }));
    const QImage shot = GrabLook(LQtWidget(wizard.view)->window(), "launch-wizard");
    QWidget* open = LQtWidget(LFindControlView(wizard.page.view, kLaunchOpen));
    ASSERT_NE(open, nullptr);
    const QImage button = open->grab().toImage();
    const int middle = button.width() / 2;
    // The button's gradient at its top and bottom and its outline.
    if (kDarkLook) {
        EXPECT_TRUE(Near(button.pixelColor(middle, 2), 76, 76, 76)) << Name(button.pixelColor(middle, 2));
        EXPECT_TRUE(Near(button.pixelColor(middle, button.height() - 3), 54, 54, 54));
        EXPECT_TRUE(Near(button.pixelColor(middle, 0), 32, 32, 32)) << Name(button.pixelColor(middle, 0));
        const QImage page = LQtWidget(wizard.page.view)->grab().toImage();
        EXPECT_TRUE(Near(page.pixelColor(page.width() - 3, 3), 75, 75, 75)) << Name(page.pixelColor(page.width() - 3, 3));
    } else {
        EXPECT_TRUE(Near(button.pixelColor(middle, 2), 255, 255, 255)) << Name(button.pixelColor(middle, 2));
        EXPECT_TRUE(Near(button.pixelColor(middle, button.height() - 3), 240, 240, 240));
        EXPECT_TRUE(Near(button.pixelColor(middle, 0), 173, 173, 173)) << Name(button.pixelColor(middle, 0));
    }
    // The picture: the archive's orange at the left, where no text is.
    const int side = std::min(button.height() * 3 / 5, int(3 * wizard.page.dialogUnitY + 0.5f));
    const int pictureLeft = int(3.5f * wizard.page.dialogUnitX + 0.5f);
    int orange = 0;
    for (int y = (button.height() - side) / 2; y < (button.height() + side) / 2; ++y)
        for (int x = pictureLeft; x < pictureLeft + side; ++x) {
            const QColor c = button.pixelColor(x, y);
            orange += c.red() > c.blue() + 60;
        }
    EXPECT_GT(orange, side * side / 4);
    const int pictureX = pictureLeft + side / 2;
    // The title and the description are drawn right of the picture.
    const QColor top = button.pixelColor(middle, button.height() / 2);
    EXPECT_GT(PixelsUnlike(button, QRect(pictureX + side, 4, button.width() / 2, button.height() - 8), top), 40);
    EXPECT_FALSE(shot.isNull());
    wizard.EndDialog(0);
}

TEST_F(StartWindowLooks, StartScreen) {
    RecordingWindow main;
    CreateShown(main, 1200, 700);
    QXStartScreenWindow startScreen;
    ASSERT_TRUE(startScreen.Show(&main));
    ASSERT_TRUE(WaitFor([&] { return startScreen.IsAlive() && startScreen.screen.Width() > 0; }));
    GrabLook(LQtWidget(startScreen.view)->window(), "start-screen");
    QWidget* view = LQtWidget(LFindControlView(startScreen.view, kStartScreenControl));
    const QImage image = view->grab().toImage();
    const QXStartScreen& screen = startScreen.screen;
    const int width = image.width(), height = image.height();
    // The header band's gradient and the body's, the same in both looks.
    EXPECT_TRUE(Near(image.pixelColor(width - 2, 0), 128, 128, 128)) << Name(image.pixelColor(width - 2, 0));
    EXPECT_TRUE(Near(image.pixelColor(width - 2, height / 5 - 1), 32, 32, 32)) << Name(image.pixelColor(width - 2, height / 5 - 1));
    EXPECT_TRUE(Near(image.pixelColor(2, height / 5), 52, 57, 79)) << Name(image.pixelColor(2, height / 5));
    // Every tile shows its picture (unlike the gradient behind it) and its
    // white title.
    for (int i = 0; i < kStartScreenTileCount; ++i) {
        SCOPED_TRACE(i);
        const LPixelBox& tile = screen.tiles[i];
        const int side = int(1.5f * startScreen.dialogUnitY + 0.5f);
        const int middle = (tile.top + tile.bottom) / 2;
        const int left = tile.left + int(startScreen.dialogUnitX + 0.5f);
        const QColor behind = image.pixelColor(tile.left + 1, tile.top + 1);
        int white = 0;
        for (int y = tile.top; y < tile.bottom; ++y)
            for (int x = left + side; x < tile.right; ++x) white += image.pixelColor(x, y).lightness() > 230;
        EXPECT_GT(PixelsUnlike(image, QRect(left, middle - side / 2, side, side), behind), side * side / 8);
        EXPECT_GT(white, 20);
    }
    // The large picture stays whole inside the control.
    EXPECT_FALSE(Near(image.pixelColor(width - 8, height - 8), 18, 20, 32, 10)) << Name(image.pixelColor(width - 8, height - 8));
    // The check box shows its tick.
    const LPixelBox& box = screen.checkBox;
    int tick = 0;
    for (int y = box.top + 2; y < box.bottom - 2; ++y)
        for (int x = box.left + 2; x < box.right - 2; ++x) tick += image.pixelColor(x, y).lightness() > 230;
    EXPECT_GT(tick, 4);
    startScreen.EndDialog(0);
}

}  // namespace
}  // namespace tessary::test
