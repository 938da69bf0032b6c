// List, tree, track bar and tab view grabbed in the light and the dark look,
// with pixel samples. TESSARY_GRAB_DIR names a folder to keep the grabs in.
#include <QImage>
#include <QTabBar>
#include <cstdlib>
#include <string>

#include "platform/cocoa/controls/LCocoaTabViewImpl.h"
#include "platform/cocoa/controls/LCocoaTrackBarImpl.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/qt/GreyLevel.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LDarkTheme.h"

using tessary::test::CreateShown;
using tessary::test::GreyLevel;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;

namespace {

// Builds real controls in a shown window, grabs one as an image and checks the grey levels of
// sampled pixels. Each test runs twice, with the parameter false for light and true for dark.
// SetUp copies the parameter into this flag, and the chooser reads it when the theme is refreshed.
bool theDark = false;

// The look of the test, chosen before the window is built.
class DarkDesktopViews : public tessary::test::WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        theDark = GetParam();
        // The chooser captures nothing and TearDown leaves it installed. It stays valid after the
        // fixture is gone because it reads a namespace variable, not a member.
        LSetDarkThemeChooser([] { return theDark; });
        LRefreshDarkTheme();
        ASSERT_EQ(IsDarkTheme(), GetParam());
        CreateShown(window, 600, 400);
        // The refresh ran before this window existed, so the window itself is asked to turn dark.
        if (GetParam()) LWindowEnableDarkTheme(&window);
    }
    void TearDown() override {
        // The flag is cleared before the refresh, which asks the chooser again; in the other order
        // the dark look would carry over into the next test.
        theDark = false;
        LRefreshDarkTheme();
        WindowTest::TearDown();
    }
    QImage Grab(QWidget* widget, const char* name) {
        // Lets queued layout and paint work finish, so the grab shows the control's settled state.
        RunPendingEvents();
        QImage image = widget->grab().toImage();
        if (const char* folder = std::getenv("TESSARY_GRAB_DIR"))
            image.save(QString::fromUtf8(folder) + "/" + name + (GetParam() ? "-dark.png" : "-light.png"));
        return image;
    }
    RecordingWindow window;
};

// The brightest and the darkest grey level inside a rectangle of the image.
std::pair<int, int> Range(const QImage& image, const QRect& area) {
    // Both start at the opposite extreme, so the first pixel replaces them: greys 48 and 200 give
    // {48, 200}. An empty rectangle gives {255, 0}. The area must lie inside the image.
    int low = 255, high = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int level = qGray(image.pixel(x, y));
            low = std::min(low, level);
            high = std::max(high, level);
        }
    return {low, high};
}

}  // namespace

TEST_P(DarkDesktopViews, ListAndTreeDrawTheirField) {
    LNativeView* list = LListViewCreate(&window, 3046);
    LNativeView* tree = LTreeViewCreate(&window, 3045, 0);
    ASSERT_TRUE(list && tree);
    LQtWidget(list)->setGeometry(10, 10, 280, 200);
    LQtWidget(tree)->setGeometry(300, 10, 280, 200);
    const QImage listImage = Grab(LQtWidget(list), "list");
    const QImage treeImage = Grab(LQtWidget(tree), "tree");
    // Neither view is given any rows, so the sampled point shows the bare field.
    const int field = GetParam() ? 48 : 255;
    EXPECT_EQ(GreyLevel(listImage.pixelColor(140, 150)), field);
    EXPECT_EQ(GreyLevel(treeImage.pixelColor(140, 150)), field);
}

TEST_P(DarkDesktopViews, TrackBarDrawsTheDarkBarAndKnob) {
    auto* bar = new LCocoaTrackBarImpl(QRect(10, 10, 300, 30), &window, ViewOf(window));
    bar->setValue(50);
    if (GetParam()) bar->EnableDarkTheme(true);
    // Turning the bar dark takes away its ten tick marks.
    EXPECT_EQ(bar->NumberOfTickMarks(), GetParam() ? 0 : 10);
    const QImage image = Grab(bar, "trackbar");
    if (GetParam()) {
        // The bar's fill (grey 64) between its ends, beside the knob.
        EXPECT_EQ(GreyLevel(image.pixelColor(40, 15)), 64);
        // The knob picture: light grey around the middle.
        const QRect knob = bar->Cell()->KnobBounds();
        EXPECT_EQ(knob.size(), QSize(11, 13));
        EXPECT_GT(Range(image, knob).second, 200);
    } else {
        EXPECT_NE(GreyLevel(image.pixelColor(40, 15)), 64);
    }
}

TEST_P(DarkDesktopViews, TabViewLabels) {
    LNativeView* view = LTabViewCreate(&window, 101, 10, 10, 400, 200);
    ASSERT_NE(view, nullptr);
    const char* labels[] = {"General", "Advanced", nullptr};
    LTabViewInsertTabs(&window, 101, labels);
    auto* tabs = dynamic_cast<LCocoaTabViewImpl*>(LQtWidget(view));
    ASSERT_NE(tabs, nullptr);
    const QImage image = Grab(tabs->tabBar(), "tabview");
    // Index 1 is "Advanced". The inset keeps the tab's border out of the range, so the extremes
    // come from the label and its background: an 80 x 24 tab leaves 68 x 16. The rectangle is in
    // the tab bar's coordinates, which is why the bar alone is grabbed.
    const QRect second = tabs->tabBar()->tabRect(1).adjusted(6, 4, -6, -4);
    const auto [low, high] = Range(image, second);
    if (GetParam()) {
        // Smoothed letter edges give many greys in between, so limits are tested instead of exact
        // values.
        EXPECT_GT(high, 230) << "white label";
        EXPECT_LT(low, 110) << "on a dark tab";
    } else {
        EXPECT_LT(low, 90) << "dark label";
        EXPECT_GT(high, 200) << "on a light tab";
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, DarkDesktopViews, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });
