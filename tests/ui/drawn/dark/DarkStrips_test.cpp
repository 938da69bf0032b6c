// Pixel samples of the tab bar, the tool bar, the status bar and the
// drawn-panel dialog in the dark look.
#include <QImage>
#include <QWidget>

#include "platform/cocoa/controls/LPaintControlViews.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/drawn/LDrawPanelWindow.h"
#include "ui/drawn/LDrawRegistry.h"
#include "ui/drawn/LTabBar.h"
#include "ui/drawn/LTabbedToolBar.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LStatusBar.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;

namespace {

// The look is chosen once per process, before anything asks for it.
const bool theDarkLook = [] {
    // Runs during static initialisation, ahead of the test run in main, so the choice is in place
    // before a fixture shows its first window.
    LSetDarkThemeChooser([] { return true; });
    return true;
}();

class DarkStrips : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The colours below hold only in the dark look, so a test stops here if the chooser was
        // installed too late to count.
        ASSERT_TRUE(theDarkLook && IsDarkTheme());
        CreateShown(window, 900, 400);
    }
    static QImage Grab(LNativeView* view) {
        // Lets queued layout and paint work finish first, or the picture could show the view as it
        // was before its last change.
        RunPendingEvents();
        return LQtWidget(view)->grab().toImage();
    }
    RecordingWindow window;
};

class Panel : public LDrawPanelWindow {
public:
    using LDrawPanelWindow::LDrawPanelWindow;
    void OnHelp() override {}
};

}  // namespace

TEST_F(DarkStrips, TabBar) {
    LPaintControlCreate(&window, 3167, 0, 0, 400, 30, LPaintControlFlags{});
    LTabBar bar;
    ASSERT_TRUE(bar.Attach(&window, 3167));
    LTab* a = bar.AddTabText("One");
    LTab* b = bar.AddTabText("Two");
    // With Two selected, One is left as the normal tab that is sampled below.
    bar.SelectTab(b);
    const QImage image = Grab(bar.hostView);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(75, 75, 75));                        // bar background
    EXPECT_EQ(image.pixelColor(a->rcTab.left + 2, a->rcTab.top + 2), QColor(48, 48, 48));  // a normal tab
    EXPECT_EQ(image.pixelColor(390, 27), QColor(125, 125, 125));                   // the baseline
}

TEST_F(DarkStrips, ToolBar) {
    static const LToolBarButtonDef buttons[] = {{0, 3001, 301, nullptr, "Add", "Add files"}};
    // The zeroed entry ends the table of tabs; the 1 in the entry before it is the number of
    // buttons on Home.
    static const LToolBarTabDef tabs[] = {{3100, "Home", buttons, 1}, {0, nullptr, nullptr, 0}};
    LTabbedToolBar bar;
    bar.Construct();
    ASSERT_TRUE(bar.Create(&window, tabs, nullptr, 0, 2000));
    std::int32_t y = 0;
    bar.SetPosition(&y, 900);
    bar.SelectTab(1);
    const QImage image = Grab(bar.impl->hostView);
    EXPECT_EQ(image.pixelColor(600, 5), QColor(48, 48, 48));
    // The x comes from the laid-out tab, so the sample stays inside the selected tab wherever the
    // layout puts it.
    EXPECT_EQ(image.pixelColor(bar.impl->tabs[1]->x + 3, 6), QColor(75, 75, 75));
    // These two samples compare the red channel alone and allow 2 either way, so 73 to 77 passes
    // for 75.
    EXPECT_NEAR(image.pixelColor(600, 27).red(), 75, 2);
    EXPECT_NEAR(image.pixelColor(600, 82).red(), 48, 2);
}

TEST_F(DarkStrips, StatusBar) {
    LStatusBar bar;
    ASSERT_TRUE(bar.Create(window.view));
    const QImage image = Grab(bar.painter.hostView);
    EXPECT_EQ(image.pixelColor(590, 20), QColor(48, 48, 48));
}

TEST_F(DarkStrips, DrawnPanelDialog) {
    LDrawRegistry registry;
    Panel panel(&registry);
    tessary::test::ScriptedModalResponder responder;
    // Queued before DoModal, which does not return until the dialog has ended; the OK sent here
    // ends it with true.
    responder.Then([&](LWindow& dialog) { dialog.SendCommand(kLCommandOK); });
    EXPECT_TRUE(panel.DoModal(nullptr, 40, 20));
    // The panel's colour has 16 bits a channel: 75 in the high byte is 75 * 256 = 0x4B00, the grey
    // of the tab bar's background.
    EXPECT_EQ(panel.colour.red, 0x4B00);
    EXPECT_EQ(panel.colour.blue, 0x4B00);
}
