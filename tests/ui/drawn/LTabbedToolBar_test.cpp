// The tabbed tool bar in a real window: heights by scale, tab captions that
// send at once, buttons that post, split and arrow buttons, the overflow
// button and its menu, the share strip's hit table and hiding rules, and
// pixel samples.
#include "ui/drawn/LTabbedToolBar.h"

#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/threads/LPollWait.h"
#include "graphics/LGuiImage.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/qt/WindowTestKit.h"
#include "tests/ui/drawn/DrawnTestSupport.h"
#include "ui/framework/LDarkTheme.h"

using tessary::test::CreateShown;
using tessary::test::ManualClock;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::WaitFor;

namespace {

constexpr std::uint32_t kAdd = 3001, kExtract = 3031, kExtractMenu = 3032, kRepeat = 3040, kTest = 3050,
                        kView = 3060, kHome = 3100, kTools = 3101, kConvert = 3200;

const LToolBarButtonDef kHomeButtons[] = {
    {0, kAdd, 301, nullptr, "Add", "Add files"},
    {3, kExtract, 302, nullptr, "Extract", "Extract files"},
    {16, kRepeat, 303, nullptr, "Repeat", "Repeat"},
    {5, 0, 0, nullptr, "", ""},
    {0, kTest, 304, nullptr, "Test", "Test the archive"},
    {10, kView, 305, nullptr, "View", "Show the view"},
};
const LToolBarButtonDef kToolsButtons[] = {{0, kConvert, 306, nullptr, "Convert", "Convert"}};
const LToolBarTabDef kTabs[] = {
    {kHome, "Home", kHomeButtons, 6},
    {kTools, "Tools", kToolsButtons, 1},
    {0, nullptr, nullptr, 0},
};

class ToolBar : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        clock = std::make_unique<ManualClock>();
        CreateShown(window, 900, 400);
        bar.Construct();
        accelerators[0].key = LKey(kLKeyCommand | 'T', true);
        accelerators[0].command = kTest;
        ASSERT_TRUE(bar.Create(&window, kTabs, accelerators, 1, 2000));
        std::int32_t y = 0;
        bar.SetPosition(&y, 900);
        bar.SelectTab(1);
        Paint();
        window.commands.clear();
        previousResponder = LSetPopupMenuResponder([this](const LPopupMenuRun& run) {
            runs.push_back(run);
            return chosen;
        });
    }
    void TearDown() override {
        LSetPopupMenuResponder(previousResponder);
        WindowTest::TearDown();
    }
    LTabbedToolBarPrivate& Impl() { return *bar.impl; }
    LToolBarButton& Button(std::uint32_t command) {
        int tab = 1, index = -1;
        EXPECT_TRUE(Impl().FindButton(command, &tab, &index));
        return *Impl().tabs[static_cast<std::size_t>(tab)]->buttons[static_cast<std::size_t>(index)];
    }
    QWidget* View() { return LQtWidget(Impl().hostView); }
    QImage Paint() {
        RunPendingEvents();
        return View()->grab().toImage();
    }
    QPoint Inside(const LToolBarButton& b, int dx = 10) const { return QPoint(b.x + dx, b.y + 20); }
    void WaitForCommand(std::int32_t id) {
        EXPECT_TRUE(WaitFor([&] {
            const auto ids = window.Ids();
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        }));
    }

    // Made after the platform has started: its start installs the event loop's timers.
    std::unique_ptr<ManualClock> clock;
    RecordingWindow window;
    LTabbedToolBar bar;
    LAcceleratorEntry accelerators[1];
    std::vector<LPopupMenuRun> runs;
    std::int32_t chosen = 0;
    LPopupMenuResponder previousResponder;
};

// The program's own pictures missing (an empty resources folder).
class ToolBarWithoutPictures : public ToolBar {
protected:
    void SetUp() override {
        LSetImageResourcesFolderForTesting(empty.path().c_str());
        ToolBar::SetUp();
    }
    void TearDown() override {
        ToolBar::TearDown();
        LSetImageResourcesFolderForTesting(nullptr);
    }
    tessary::test::ScopedTempDir empty;
};

}  // namespace

// A picture that is not found draws nothing, and where nothing is drawn
// nothing is hit: no share icon, no help button.
TEST_F(ToolBarWithoutPictures, MissingPicturesAreNeitherDrawnNorHit) {
    const LShareStrip& strip = Impl().shareStrip;
    ASSERT_EQ(strip.icons.size(), 4u);
    for (const auto& icon : strip.icons) EXPECT_TRUE(icon->images.image.IsEmpty());
    for (int x = strip.rightEnd - strip.totalWidth; x < strip.rightEnd; ++x)
        EXPECT_EQ(strip.IconAt(x, strip.top + 2), -1) << x;
    EXPECT_TRUE(Impl().helpImage.image.IsEmpty());
    const QPoint help(Impl().helpX + 2, Impl().helpY + 2);
    EXPECT_FALSE(Impl().HitHelp(help.x(), help.y()));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, help);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(strip.rightEnd - 2, strip.top + 2));
    RunPendingEvents();
    EXPECT_TRUE(window.commands.empty());
}

// With the pictures of the resources folder both are drawn and hit.
TEST_F(ToolBar, TheHelpButtonAndTheShareIconsHaveTheirPictures) {
    const LShareStrip& strip = Impl().shareStrip;
    for (const auto& icon : strip.icons) EXPECT_FALSE(icon->images.image.IsEmpty());
    EXPECT_FALSE(Impl().helpImage.image.IsEmpty());
    EXPECT_TRUE(Impl().HitHelp(Impl().helpX + 2, Impl().helpY + 2));
    const QImage image = Paint();
    // The help button's blue disc left of its question mark.
    const QColor centre = image.pixelColor(Impl().helpX + Impl().iconSize / 4, Impl().helpY + Impl().iconSize / 2);
    EXPECT_GT(centre.blue(), centre.red() + 60) << "the help picture is drawn";
}

TEST(ToolBarHandle, WithoutItsControlTheHandleAnswersZeroAndIgnoresCalls) {
    LTabbedToolBar handle;
    EXPECT_EQ(handle.GetHeight(), 0);
    EXPECT_EQ(handle.GetActiveTab(), 0);
    handle.SelectTab(2);
    handle.HideButton(1, true);
    handle.SetButtonText(1, "x");
    std::int32_t y = 7;
    handle.SetPosition(&y, 100);
    EXPECT_EQ(y, 7);
}

TEST_F(ToolBar, HeightsFollowTheBackingScale) {
    EXPECT_EQ(Impl().captionStripHeight, 26);
    EXPECT_EQ(Impl().buttonAreaHeight, 59);
    EXPECT_EQ(bar.GetHeight(), 85);
    EXPECT_EQ(View()->height(), 85);
    LWindowSetRect(&window, 1440 + 100, 100, 1600, 600, false);
    ASSERT_TRUE(WaitFor([&] { return LQtWidget(window.view)->devicePixelRatioF() == 2.0; }));
    std::int32_t y = 0;
    bar.SetPosition(&y, 1600);
    EXPECT_EQ(bar.GetHeight(), 169);
    EXPECT_EQ(y, 169);
}

TEST_F(ToolBar, TheDefinitionsGiveTabsAndButtons) {
    ASSERT_EQ(Impl().tabs.size(), 3u);
    EXPECT_STREQ(Impl().tabs[0]->caption, "File");
    EXPECT_TRUE(Impl().tabs[0]->flags & kLTabHidden);
    const LToolBarTab& home = *Impl().tabs[1];
    ASSERT_EQ(home.ButtonCount(), 9);  // six defined, the suite button, a separator, the overflow button
    EXPECT_EQ(home.buttons[6]->command, kLToolSuiteCommand);
    EXPECT_EQ(home.buttons[7]->style, std::uint32_t(kLToolSeparator));
    EXPECT_TRUE(home.buttons[8]->overflow);
    EXPECT_EQ(Button(kExtract).style, std::uint32_t(kLToolSplit));
    EXPECT_EQ(Button(kView).style, std::uint32_t(kLToolCheck));
    // The kind table.
    struct Case {
        std::uint8_t kind;
        std::uint32_t style;
    } cases[] = {{0, 1}, {4, 1}, {19, 1}, {3, 8}, {11, 8}, {5, 64}, {6, 32}, {7, 6},
                 {8, 14}, {9, 22}, {10, 2}, {15, 2}, {16, 16}, {17, 10}, {18, 18}};
    for (const Case& c : cases) EXPECT_EQ(LToolBarStyleOfKind(c.kind), c.style) << int(c.kind);
    // The accelerator table gives the shortcut text.
    EXPECT_STRNE(Button(kTest).shortcutText, "");
    // Reallocating to the current capacity keeps the tabs; another size empties them.
    Impl().ReallocateTabs(Impl().TabCapacity());
    EXPECT_EQ(Impl().tabs.size(), 3u);
}

TEST_F(ToolBar, ACaptionClickSendsItsTabAtOnce) {
    const LToolBarTab& tools = *Impl().tabs[2];
    const QPoint onTools(tools.x + tools.width / 2, 15);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, onTools);
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{kTools});
    EXPECT_EQ(bar.GetActiveTab(), 2);
    // The active tab again: nothing.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, onTools);
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{kTools});
    // SelectTab(0) only redraws.
    bar.SelectTab(0);
    EXPECT_EQ(bar.GetActiveTab(), 2);
}

TEST_F(ToolBar, ButtonsPostTheirCommands) {
    LToolBarButton& add = Button(kAdd);
    ASSERT_TRUE(add.shown);
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, Inside(add));
    EXPECT_TRUE(add.pressed);
    EXPECT_TRUE(window.commands.empty());  // posted on release, not sent on press
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Inside(add));
    WaitForCommand(kAdd);
    EXPECT_FALSE(add.pressed);

    // A check button toggles.
    LToolBarButton& view = Button(kView);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, Inside(view));
    WaitForCommand(kView);
    EXPECT_TRUE(view.checked);
}

TEST_F(ToolBar, ASplitButtonActsByTheSideOfItsSeparator) {
    LToolBarButton& extract = Button(kExtract);
    extract.dropDownCommand = kExtractMenu;
    const int split = extract.width / 2 + 19;
    ASSERT_LT(split + 2, extract.width);
    // Right of the separator: the drop-down command is posted on the press.
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, Inside(extract, split + 2));
    WaitForCommand(kExtractMenu);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Inside(extract, split + 2));
    RunPendingEvents();
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{kExtractMenu});
    // Left of it: a push button, on release.
    window.commands.clear();
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, Inside(extract, split - 3));
    RunPendingEvents();
    EXPECT_TRUE(window.commands.empty());
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Inside(extract, split - 3));
    WaitForCommand(kExtract);
}

TEST_F(ToolBar, AnArrowButtonFiresOnPressAndItsResetIsReArmed) {
    LToolBarButton& repeat = Button(kRepeat);
    Impl().OnLeftDown(repeat.x + 5, repeat.y + 20);
    WaitForCommand(kRepeat);
    EXPECT_TRUE(repeat.pressed);
    const std::size_t timers = clock->timers.InstalledCount();
    clock->Advance(200);
    Impl().OnLeftDown(repeat.x + 5, repeat.y + 20);
    EXPECT_EQ(clock->timers.InstalledCount(), timers);  // re-armed, not a second timer
    clock->Advance(200);
    EXPECT_TRUE(repeat.pressed);  // 0.3 s run from the second press
    clock->Advance(100);
    EXPECT_FALSE(repeat.pressed);
}

TEST_F(ToolBar, ANarrowBarShowsTheOverflowButtonWhoseMenuListsTheHiddenButtons) {
    LToolBarTab& home = *Impl().tabs[1];
    LToolBarButton& overflow = *home.buttons.back();
    EXPECT_FALSE(overflow.shown);  // everything fits at 900 pixels

    std::int32_t y = 0;
    bar.SetPosition(&y, 330);
    Paint();
    ASSERT_TRUE(overflow.shown);
    std::vector<std::string> expected;
    for (const auto& button : home.buttons)
        if (!button->shown && !button->hidden && !button->IsGap())
            expected.push_back(button->style & kLToolSplit ? std::string(button->caption) + "..." : button->caption);
    ASSERT_FALSE(expected.empty());

    // A bubble tip about a button that did not fit points at the overflow button.
    const LToolBarButton* leftOut = nullptr;
    for (const auto& button : home.buttons)
        if (!button->shown && !button->hidden && !button->IsGap()) leftOut = button.get();
    std::int32_t tipX = 0, tipY = 0, viewX = 0, viewY = 0;
    ASSERT_TRUE(bar.BubbleTipPoint(leftOut->command, &tipX, &tipY));
    LWindowGetViewScreenPos(&window, Impl().hostView, &viewX, &viewY);
    EXPECT_EQ(tipX, std::min(viewX + overflow.x + overflow.width / 2, viewX + 330 - 10));
    EXPECT_EQ(tipY, viewY + 85);
    bar.ShowBubbleTip(leftOut->command, "Open an archive first");
    LCocoaTooltipImpl* tip = LWindowBubbleTip(&window)->ExistingTooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->Text(), QStringLiteral("Open an archive first"));
    EXPECT_EQ(tip->Point(), QPointF(tipX, tipY));
    LTooltipHideKeepTarget(&window, LWindowBubbleTip(&window));
    bar.HideButton(kAdd, true);
    Paint();
    EXPECT_FALSE(bar.BubbleTipPoint(kAdd, &tipX, &tipY));
    bar.ShowBubbleTip(kAdd, "Hidden");
    EXPECT_FALSE(tip->IsShown());
    bar.HideButton(kAdd, false);
    Paint();

    const std::int64_t start = LMonotonicMs();
    ASSERT_TRUE(WaitFor([&] { return LMonotonicMs() - start >= 3; }));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, Inside(overflow, 3));
    ASSERT_EQ(runs.size(), 1u);
    std::vector<std::string> titles;
    for (const LPopupMenuLine& line : runs[0].lines)
        if (!line.separator) titles.push_back(line.title);
    EXPECT_EQ(titles, expected);
    // Right-aligned at the bar's bottom-right corner.
    EXPECT_TRUE(runs[0].rightAligned);
    EXPECT_EQ(runs[0].x, 330);
    EXPECT_EQ(runs[0].y, 85);
    // The item of a button with a shortcut shows it.
    for (const LPopupMenuLine& line : runs[0].lines) {
        if (line.command == static_cast<std::int32_t>(kTest)) {
            EXPECT_FALSE(line.shortcut.empty());
        }
    }

    // Every left-out button also hidden: no menu.
    for (const auto& button : home.buttons)
        if (!button->shown && !button->IsGap() && !button->overflow) button->hidden = true;
    Impl().ShowOverflowMenu();
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(ToolBar, TheShareStripsHitTableAndHidingRules) {
    const LShareStrip& strip = Impl().shareStrip;
    ASSERT_TRUE(strip.shown);
    const int step = strip.Step();
    ASSERT_EQ(strip.totalWidth, 4 * step);
    const int top = strip.top, right = strip.rightEnd;
    struct Case {
        int x, y, icon;
    } cases[] = {
        {right - 1, top, 0},  // the gap right of icon 0 belongs to it, the icon at its left
        {right - step + 1, top, 0},
        {right - step, top, 1},
        {right - 2 * step + 1, top, 1},
        {right + 1 - 4 * step, top, 3},
        {right - 4 * step, top, -1},
        {right, top, -1},
        {right - 1, top - 1, -1},
        {right - 1, top + Impl().iconSize, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(strip.IconAt(c.x, c.y), c.icon) << c.x << "," << c.y;
    EXPECT_EQ(strip.icons[0]->command, kLShareOnLinkedIn);
    EXPECT_EQ(strip.icons[3]->command, kLShareLikeMaker);

    // A click on an icon sends its command at once; a release over another sends nothing.
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(right - 2, top + 2));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(right - step - 2, top + 2));
    EXPECT_TRUE(window.commands.empty());
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(right - step - 2, top + 2));
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{static_cast<std::int32_t>(kLShareOnTwitter)});

    // Hidden by the user: stays hidden however wide; a right click where it
    // stood opens the menu, whose "Show share icons" brings it back.
    Impl().HideShareStrip();
    std::int32_t y = 0;
    bar.SetPosition(&y, 1400);
    Paint();
    EXPECT_FALSE(Impl().shareStrip.shown);
    EXPECT_EQ(Impl().shareStrip.IconAt(Impl().shareStrip.rightEnd - 2, top + 2), -1);
    chosen = static_cast<std::int32_t>(kLShareShowIcons);
    QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, QPoint(Impl().shareStrip.rightEnd - 2, top + 2));
    ASSERT_EQ(runs.size(), 1u);
    bool showEnabled = false;
    for (const LPopupMenuLine& line : runs[0].lines)
        if (line.command == static_cast<std::int32_t>(kLShareShowIcons)) showEnabled = line.enabled;
    EXPECT_TRUE(showEnabled);
    EXPECT_EQ(window.Ids().back(), static_cast<std::int32_t>(kLShareShowIcons));
    Impl().ShowShareStrip();
    EXPECT_TRUE(Impl().shareStrip.shown);

    // Hidden for lack of room: it comes back once the captions leave room.
    bar.SetPosition(&y, 230);
    Paint();
    EXPECT_FALSE(Impl().shareStrip.shown);
    EXPECT_TRUE(Impl().shareStripAllowed);
    bar.SetPosition(&y, 900);
    Paint();
    EXPECT_TRUE(Impl().shareStrip.shown);
}

TEST_F(ToolBar, LightPixels) {
    const QImage image = Paint();
    // Caption strip, its bottom line, the button area's gradient and its black bottom line.
    EXPECT_EQ(image.pixelColor(450, 5), QColor(211, 213, 215));
    EXPECT_EQ(image.pixelColor(450, 25), QColor(114, 122, 125));
    const QColor top = image.pixelColor(450, 27), bottom = image.pixelColor(450, 82);
    EXPECT_GE(top.red(), 250);
    EXPECT_NEAR(bottom.red(), 238, 3);
    EXPECT_NEAR(bottom.blue(), 229, 3);
    EXPECT_EQ(image.pixelColor(450, 84), QColor(0, 0, 0));
    // The active tab's white fill.
    const LToolBarTab& home = *Impl().tabs[1];
    EXPECT_EQ(image.pixelColor(home.x + 3, 5), QColor(255, 255, 255));
}

// The painter takes every colour from the bar's table, in both looks: a
// table of colours no look has shows up pixel for pixel.
TEST_F(ToolBar, ThePainterTakesItsColoursFromTheTable) {
    auto rgb = [](int r, int g, int b) { return LMakeRGBColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)); };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        Impl().dark = dark;
        LToolBarColours colours = LToolBarColoursFor(dark);
        colours.background = rgb(10, 20, 30);
        colours.borderPen1.colour = rgb(40, 50, 60);
        colours.areaTop = rgb(70, 80, 90);
        colours.areaBottom = rgb(70, 80, 90);
        colours.schemes[0].colour1 = rgb(100, 110, 120);
        colours.captionText = rgb(230, 0, 0);
        Impl().colours = colours;
        Impl().Invalidate();
        const QImage image = Paint();
        const LToolBarTab& home = *Impl().tabs[1];
        // The active tab's caption is drawn in the caption colour, centred
        // in its tab both ways.
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < Impl().captionStripHeight; ++y)
            for (int x = home.x; x < home.x + home.width; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() < 150 || c.green() > 60 || c.blue() > 60) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        ASSERT_GE(right, 0) << "the caption is drawn";
        EXPECT_NEAR((left + right) / 2.0, home.x + home.width / 2.0, 3);
        EXPECT_NEAR((top + bottom) / 2.0, Impl().topGap + Impl().captionHeight / 2.0, 4);
        EXPECT_EQ(image.pixelColor(450, 5), QColor(10, 20, 30)) << "the caption strip";
        EXPECT_EQ(image.pixelColor(450, 25), QColor(40, 50, 60)) << "the strip's bottom line";
        EXPECT_EQ(image.pixelColor(450, 50), QColor(70, 80, 90)) << "the button area";
        EXPECT_EQ(image.pixelColor(home.x + 3, 5), QColor(100, 110, 120)) << "the active tab's fill";
        // The look's own table gives the look's colours.
        Impl().colours = LToolBarColoursFor(dark);
        Impl().Invalidate();
        const QImage own = Paint();
        EXPECT_EQ(own.pixelColor(450, 5), dark ? QColor(48, 48, 48) : QColor(211, 213, 215));
        EXPECT_EQ(own.pixelColor(home.x + 3, 5), dark ? QColor(75, 75, 75) : QColor(255, 255, 255));
    }
    Impl().dark = false;
    Impl().colours = LToolBarColoursFor(false);
}

namespace {
bool theDesktopIsDark = false;
}  // namespace

// The desktop switches to the dark look and back while the bar is shown: the
// bar chooses its colours again, and a symbolic picture of the icon theme
// (330 has only its symbolic form in the fallback theme) is drawn in the
// look's foreground: dark strokes on the light bar, white on the dark one.
TEST_F(ToolBar, ColoursAndSymbolicPicturesFollowALookSwitch) {
    static const LToolBarButtonDef buttons[] = {{0, kAdd, 330, nullptr, "Suite", "The suite"}};
    static const LToolBarTabDef tabs[] = {{kHome, "Home", buttons, 1}, {0, nullptr, nullptr, 0}};
    LSetDarkThemeChooser([] { return theDesktopIsDark; });
    LRefreshDarkTheme();
    // The light look again for the tests after this one, whatever happens.
    struct LightAgain {
        ~LightAgain() {
            theDesktopIsDark = false;
            LRefreshDarkTheme();
        }
    } lightAgain;
    RecordingWindow own;
    CreateShown(own, 600, 300);
    LTabbedToolBar suite;
    suite.Construct();
    ASSERT_TRUE(suite.Create(&own, tabs, nullptr, 0, 2001));
    std::int32_t y = 0;
    suite.SetPosition(&y, 600);
    suite.SelectTab(1);
    auto grab = [&](const char* name) {
        RunPendingEvents();
        QImage image = LQtWidget(suite.impl->hostView)->grab().toImage();
        if (const char* folder = std::getenv("TESSARY_GRAB_DIR"))
            image.save(QString::fromUtf8(folder) + "/toolbar-switch-" + name + ".png");
        return image;
    };
    // The darkest and the lightest grey inside the button's picture box.
    auto range = [&](const QImage& image) {
        const LToolBarButton& button = *suite.impl->tabs[1]->buttons[0];
        const std::int32_t box = suite.impl->imageBox;
        const std::int32_t left = button.x + (button.width - box) / 2;
        const std::int32_t top = button.y + std::int32_t(4 * suite.impl->scale);
        int low = 255, high = 0;
        for (int py = top; py < top + box; ++py)
            for (int px = left; px < left + box; ++px) {
                low = std::min(low, qGray(image.pixel(px, py)));
                high = std::max(high, qGray(image.pixel(px, py)));
            }
        return std::pair<int, int>(low, high);
    };

    grab("light");  // the picture is loaded on the first painting
    QImage image = grab("light");
    EXPECT_EQ(image.pixelColor(300, 5), QColor(211, 213, 215));
    EXPECT_LT(range(image).first, 110) << "dark strokes";

    theDesktopIsDark = true;
    EXPECT_TRUE(LRefreshDarkTheme());
    image = grab("dark");
    EXPECT_EQ(image.pixelColor(300, 5), QColor(48, 48, 48)) << "the caption strip chose the dark colours";
    EXPECT_TRUE(suite.impl->dark);
    const auto [darkLow, darkHigh] = range(image);
    EXPECT_GE(darkHigh, 240) << "white strokes";
    EXPECT_LT(darkLow, 110) << "on the dark button";

    theDesktopIsDark = false;
    EXPECT_TRUE(LRefreshDarkTheme());
    image = grab("light-again");
    EXPECT_EQ(image.pixelColor(300, 5), QColor(211, 213, 215));
    EXPECT_LT(range(image).first, 110);
    EXPECT_FALSE(suite.impl->dark);
}
