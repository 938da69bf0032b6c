// Buttons, radio groups, group boxes, separators and image controls made
// through the creation functions, checked against the window's command log.
#include <QImage>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LButtonStateFunctions.h"
#include "platform/cocoa/controls/LCocoaButtonBoxes.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LCocoaWindowContentView.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::MakeFolders;
using tessary::test::ScopedEnv;
using tessary::test::ScopedTempDir;
using tessary::test::ViewOf;

namespace {

// Gives each test its own shown window, whose log collects the commands its controls send. The
// tests create controls by id through the public functions and look them up again by that id.
class Buttons : public tessary::test::WindowTest {
protected:
    // The base's set-up comes first, so the window is created in the environment it prepares.
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window);
    }

    // Finds the control by its command id. The result is null when the view found is not a button,
    // so a test that goes on to use it counts on the id being that of a button.
    LCocoaButtonImpl* Button(std::int32_t id) {
        return dynamic_cast<LCocoaButtonImpl*>(LQtWidget(LFindControlView(window.view, id)));
    }

    // A click as the window system delivers it: to whatever widget is at the
    // point of the window view.
    void ClickInWindow(const QPoint& inView) {
        // The click goes to the native window at a point in the top-level widget's coordinates, so
        // Qt does its own search for the widget there. A click sent straight to a button would
        // reach it even with another widget lying on top, and the overlap tests would prove
        // nothing.
        QWidget* view = ViewOf(window);
        const QPoint inWindow = view->mapTo(view->window(), inView);
        QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {}, inWindow);
        RunPendingEvents();
    }

    RecordingWindow window;
};

// Points in the button's own coordinates. The outside one is negative both ways, so it misses a
// button of any size.
const QPoint kInside(20, 10);
const QPoint kOutside(-40, -40);

// Sends press and release separately, because a button may send a command at either moment.
TEST_F(Buttons, PushButtonCommandsFollowTheUpAndDownCommands) {
    struct Case {
        const char* what;
        std::function<void(LCocoaButtonImpl*)> setUp;
        bool releaseInside;
        std::vector<std::int32_t> afterPress;
        // The whole log since the press, not just what the release added: {7, 5} is the 7 sent on
        // the press followed by the 5 sent on the release.
        std::vector<std::int32_t> afterRelease;
    };
    // The button's own id 5 goes out on the release, after the up command if one is set, hence {9,
    // 5}. Releasing outside sends nothing for a plain button, but once a down command has gone
    // out, the id follows wherever the release falls.
    const Case cases[] = {
        {"a plain click", [](LCocoaButtonImpl*) {}, true, {}, {5}},
        {"released outside", [](LCocoaButtonImpl*) {}, false, {}, {}},
        {"down command, released inside", [](LCocoaButtonImpl* b) { b->SetCommandDown(7); }, true, {7}, {7, 5}},
        {"down command, released outside", [](LCocoaButtonImpl* b) { b->SetCommandDown(7); }, false, {7}, {7, 5}},
        {"changed up command", [](LCocoaButtonImpl* b) { b->SetCommandUp(9); }, true, {}, {9, 5}},
        {"up command -1 is ignored", [](LCocoaButtonImpl* b) { b->SetCommandUp(-1); }, true, {}, {5}},
        {"disabled", [](LCocoaButtonImpl* b) { b->setEnabled(false); }, true, {}, {}},
    };
    for (const Case& c : cases) {
        LButtonCreatePush(&window, 5, "Push", 10, 10, 80, 21);
        LCocoaButtonImpl* button = Button(5);
        ASSERT_NE(button, nullptr);
        c.setUp(button);
        // Cleared after the row's set-up, so only the press and release are counted.
        window.commands.clear();
        QTest::mousePress(button, Qt::LeftButton, {}, kInside);
        EXPECT_EQ(window.Ids(), c.afterPress) << c.what;
        // The release is handed to the button even for the outside point, as Qt does for the
        // widget that took the press.
        QTest::mouseRelease(button, Qt::LeftButton, {}, c.releaseInside ? kInside : kOutside);
        EXPECT_EQ(window.Ids(), c.afterRelease) << c.what;
        // The next row makes its button with id 5 again; were this one left, the lookup could find
        // the old button.
        delete button;
    }
}

// The format passed to LButtonCreate picks the kind: the default one gives a cool button,
// checkButton gives a check button. Help buttons and check boxes have creation functions of their
// own.
TEST_F(Buttons, KindsComeFromTheFormat) {
    LButtonFormat check;
    check.checkButton = 1;
    LButtonCreate(&window, 1, "Cool", LButtonFormat{}, 0, 0, 60, 20);
    LButtonCreate(&window, 2, "Toggle", check, 0, 30, 60, 20);
    // Takes no id: the button is found under the help command.
    LButtonCreateHelp(&window, 0, 60);
    LButtonCreateCheckBox(&window, 3, "Box", 0, 90, 60, 20);
    EXPECT_TRUE(Button(1)->IsTypeCoolButton());
    EXPECT_TRUE(Button(2)->IsTypeCheckButton());
    EXPECT_TRUE(Button(kLCommandHelp)->IsTypeHelpButton());
    EXPECT_TRUE(Button(3)->IsTypeCheckBox());
    EXPECT_EQ(Button(3)->TextAlignment(), 0);

    // A check button turns blue while on; it sends its id on each click.
    window.commands.clear();
    QTest::mouseClick(Button(2), Qt::LeftButton, {}, kInside);
    EXPECT_TRUE(LButtonIsChecked(&window, 2));
    EXPECT_EQ(Button(2)->TextColor(), QColor(0, 0, 255));
    QTest::mouseClick(Button(2), Qt::LeftButton, {}, kInside);
    EXPECT_FALSE(LButtonIsChecked(&window, 2));
    // Turned off, the button has no text colour of its own (an invalid QColor) rather than a black
    // one.
    EXPECT_FALSE(Button(2)->TextColor().isValid());
    // Both clicks send the same id, so a receiver has to ask the button for its state.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{2, 2}));

    char title[kLShortStringSize];
    LButtonGetText(&window, 3, title);
    EXPECT_STREQ(title, "Box");
    // The buffer still holds "Box" here, so the empty string shows that an unknown id clears it.
    LButtonGetText(&window, 99, title);
    EXPECT_STREQ(title, "");
}

TEST_F(Buttons, TheLightFrameAllowsForTheBezelInset) {
    LButtonCreatePush(&window, 5, "OK", 10, 10, 80, 21);
    // Asked for x 10, width 80 and height 21, the button gets 2 more pixels on the left and right
    // and 4 more below: x 8, width 84, height 25. The top stays at 10.
    EXPECT_EQ(Button(5)->geometry(), QRect(8, 10, 84, 25));
    LButtonCreateCancel(&window, 100, 40, 70);
    // The escape character: Cancel answers the Escape key.
    EXPECT_EQ(Button(kLCommandCancel)->KeyEquivalent(), "\033");
    EXPECT_EQ(Button(kLCommandCancel)->text(), QString("Cancel"));
    // Only the order of the widths is checked, since the pixel counts depend on the font.
    EXPECT_GT(LButtonGetIdealWidth(&window, "A much longer title"), LButtonGetIdealWidth(&window, "OK"));
}

// Groups follow the order of creation: radio buttons made one after another share a group until a
// group box is created between them.
TEST_F(Buttons, RadioButtonsOfAGroupExcludeEachOtherAndAGroupBoxStartsANewGroup) {
    LButtonCreateRadio(&window, 1, "One", 10, 10, 100, 20);
    LButtonCreateRadio(&window, 2, "Two", 10, 30, 100, 20);
    // Created between the second and third radio buttons, which is what splits the four into two
    // pairs.
    LGroupCreateInRect(&window, 50, "Options", 5, 60, 200, 80);
    LButtonCreateRadio(&window, 3, "Three", 10, 80, 100, 20);
    LButtonCreateRadio(&window, 4, "Four", 10, 100, 100, 20);
    EXPECT_NE(Button(1)->RadioButtonGroup(), Button(3)->RadioButtonGroup());
    EXPECT_EQ(Button(1)->RadioButtonGroup(), Button(2)->RadioButtonGroup());

    window.commands.clear();
    // The points fall in "One" (y 10 to 30), "Two" (y 30 to 50) and "Three" (y 80 to 100).
    ClickInWindow(QPoint(20, 20));
    ClickInWindow(QPoint(20, 40));
    ClickInWindow(QPoint(20, 90));
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{1, 2, 3}));
    // The click on 2 turned 1 off, while the click on 3 left 2 on because it belongs to the other
    // group.
    EXPECT_FALSE(LButtonIsChecked(&window, 1));
    EXPECT_TRUE(LButtonIsChecked(&window, 2));
    EXPECT_TRUE(LButtonIsChecked(&window, 3));
    // Setting one by program changes that button only: the caller sets the
    // group's others itself.
    LButtonSetCheck(&window, 4, 1);
    EXPECT_TRUE(LButtonIsChecked(&window, 4));
    EXPECT_TRUE(LButtonIsChecked(&window, 3));
    LButtonSetCheck(&window, 3, 0);
    EXPECT_FALSE(LButtonIsChecked(&window, 3));
    EXPECT_TRUE(LButtonIsChecked(&window, 4));
    EXPECT_TRUE(LButtonIsChecked(&window, 2));
    // The group box lies below every control.
    auto* box = dynamic_cast<LCocoaGroupImpl*>(LQtWidget(LFindControlView(window.view, 50)));
    ASSERT_NE(box, nullptr);
    // Qt stacks sibling widgets in the order of the children list, so index 0 is the bottom.
    // Higher up, the box would cover the radio buttons created before it.
    EXPECT_EQ(ViewOf(window)->children().indexOf(box), 0);
}

// The radio group is a widget of its own that can cover controls which are not part of it. Clicks
// there have to pass through to them.
TEST_F(Buttons, ControlsUnderARadioGroupStillTakeTheirClicks) {
    LButtonCreatePush(&window, 5, "Under", 200, 10, 80, 21);
    LButtonCreateRadio(&window, 1, "One", 10, 10, 100, 20);
    auto* content = dynamic_cast<LCocoaWindowContentView*>(ViewOf(window));
    QWidget* group = content->CurrentRadioButtonGroup();
    ASSERT_NE(group, nullptr);
    // Makes sure the group really covers the push button; without the overlap the clicks below
    // would show nothing.
    ASSERT_TRUE(group->geometry().contains(Button(5)->geometry()));
    window.commands.clear();
    ClickInWindow(Button(5)->geometry().center());
    ClickInWindow(QPoint(20, 20));
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{5, 1}));
    // A button hidden from the group gives its place back.
    Button(1)->hide();
    LButtonCreatePush(&window, 6, "Under too", 10, 10, 80, 21);
    // Puts the new button beneath the group, so the click reaches it only if the group no longer
    // claims the place of the hidden radio button.
    Button(6)->lower();
    window.commands.clear();
    ClickInWindow(QPoint(20, 20));
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{6}));
}

// In light mode the default button is told apart by its frame, in dark mode by nothing: there it
// looks like a plain push button.
TEST_F(Buttons, TheDefaultButtonIsMarkedInLightAndBlueInDark) {
    LButtonCreatePush(&window, 7, "Plain", 10, 10, 80, 21);
    LButtonCreateStandardOK(&window, 10, 50, 80);
    LCocoaButtonImpl* plain = Button(7);
    LCocoaButtonImpl* ok = Button(kLCommandOK);
    // The Return key equivalent is what makes a button the default one.
    EXPECT_EQ(ok->KeyEquivalent(), "\r");
    const QImage plainShot = plain->grab().toImage();
    const QImage okShot = ok->grab().toImage();
    int differing = 0;
    // Compares one row of pixels near the top edge, column by column. More than half have to
    // differ, so a few pixels of smoothing are not enough.
    for (int x = 0; x < plainShot.width(); ++x) differing += plainShot.pixel(x, 2) != okShot.pixel(x, 2) ? 1 : 0;
    EXPECT_GT(differing, plainShot.width() / 2) << "the default button's frame differs along its top";

    // Return clicks the default button (the window stays: its base would end
    // it on 'ok  ').
    window.callBase = false;
    window.commands.clear();
    ViewOf(window)->window()->activateWindow();
    // Sent to the top-level window and not to the button, so the button has to be found by its key
    // equivalent.
    QTest::keyClick(ViewOf(window)->window(), Qt::Key_Return);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{kLCommandOK}));

    auto* content = dynamic_cast<LCocoaWindowContentView*>(ViewOf(window));
    // The content view and each button are switched to dark separately.
    content->SetHasDarkBackground(true);
    LViewEnableDarkTheme(LNativeViewOf(ok), true);
    LViewEnableDarkTheme(LNativeViewOf(plain), true);
    // Dark push buttons, the default one too, are the grey gradient with a
    // grey 32 frame (only cool buttons turn blue for Return).
    const QImage darkOk = ok->grab().toImage();
    // One sample near the top and one near the bottom, to catch both ends of the gradient. Equal
    // red and blue stand for grey.
    const QColor top = darkOk.pixelColor(4, 2);
    const QColor bottom = darkOk.pixelColor(4, darkOk.height() - 3);
    EXPECT_EQ(top.red(), top.blue());
    EXPECT_NEAR(top.red(), 90, 3);
    EXPECT_NEAR(bottom.red(), 66, 3);
    // The left edge at half height lies on the frame. The bound of 60 falls between the frame's 32
    // and the gradient's darkest grey, about 66.
    EXPECT_LT(darkOk.pixelColor(0, darkOk.height() / 2).red(), 60) << "the dark frame";
    EXPECT_EQ(plain->grab().toImage().pixelColor(4, 2), top);
    // A cool button with Return is blue.
    LButtonCreateCoolText(&window, 8, "Cool");
    // The creation call takes no rectangle, so the button gets its size here, before it is
    // grabbed.
    Button(8)->setGeometry(10, 100, 80, 24);
    Button(8)->SetKeyEquivalent("\r");
    LViewEnableDarkTheme(LNativeViewOf(Button(8)), true);
    const QColor blue = Button(8)->grab().toImage().pixelColor(4, 12);
    EXPECT_GT(blue.blue(), blue.red() + 80);
}

// A button's picture is the theme's picture of the size it is drawn at, not
// one made for the width of the whole button.
TEST_F(Buttons, ThePictureOfAWideButtonIsTheOneOfItsDrawnSize) {
    // The colour tells which file was loaded: sizes up to 64 are green, 128 and 256 are blue. A
    // picture chosen for the button's width of 240 would come out blue, one chosen for its height
    // of 21 green.
    ScopedTempDir data;
    for (int size : {16, 32, 64, 128, 256}) {
        const std::string folder = data / ("icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/places");
        MakeFolders(folder);
        QImage themed(size, size, QImage::Format_ARGB32);
        themed.fill(size <= 64 ? QColor(0, 200, 0) : QColor(0, 0, 200));
        ASSERT_TRUE(themed.save(QString::fromStdString(folder + "/folder-open.png")));
    }
    const char* system = std::getenv("XDG_DATA_DIRS");
    // The temporary folder comes first so that its icons win over installed ones. The system's
    // folders stay behind it, or the standard pair when the variable is unset or empty.
    const std::string dirs = data.path() + ":" + (system && *system ? system : "/usr/local/share:/usr/share");
    // Has to be set before the image is asked for, since the theme's folders are looked up through
    // it.
    ScopedEnv env("XDG_DATA_DIRS", dirs.c_str());
    LButtonFormat imageAndText;
    imageAndText.imageMode = 1;
    LButtonCreate(&window, 30, "Open Archive Folder", imageAndText, 10, 10, 240, 21);
    LButtonSetImageResource(&window, 30, 416);  // the theme's "folder-open"
    ASSERT_FALSE(Button(30)->Image().IsEmpty());
    const QImage shot = Button(30)->grab().toImage();
    int green = 0, blue = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // Exact matches only, so pixels blended at the picture's edges count for neither
            // colour.
            const QColor pixel = shot.pixelColor(x, y);
            green += pixel == QColor(0, 200, 0);
            blue += pixel == QColor(0, 0, 200);
        }
    // Even the smallest picture, 16 by 16, has 256 pixels, so the bound leaves room for blended
    // edges.
    EXPECT_GT(green, 100);
    EXPECT_EQ(blue, 0);
}

TEST_F(Buttons, SeparatorsGroupTitlesAndImageControls) {
    LSeparatorCreate(&window, 20, 10, 150, 200);
    auto* separator = dynamic_cast<LCocoaSeparatorImpl*>(LQtWidget(LFindControlView(window.view, 20)));
    ASSERT_NE(separator, nullptr);
    // A separator is given a position and a width; its height is fixed at 1.
    EXPECT_EQ(separator->geometry(), QRect(10, 150, 200, 1));

    LGroupCreate(&window, 21, "Before", 0, 10, 160, 200, 60);
    LGroupSetTitle(&window, 21, "After");
    auto* box = dynamic_cast<LCocoaGroupImpl*>(LQtWidget(LFindControlView(window.view, 21)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title(), QString("After"));
    LGroupSetTitle(&window, 20, "not a group");  // another kind: nothing

    // An image control of no size takes the picture's size.
    LImageControlCreate(&window, 22, 0, 0, 0, 0);
    auto* image = dynamic_cast<LCocoaImageControlImpl*>(LQtWidget(LFindControlView(window.view, 22)));
    ASSERT_NE(image, nullptr);
    QImage pixels(24, 16, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::red);
    LGuiCocoaImage picture;
    picture.image = LImageHandleCreate({pixels});
    image->SetImageWithResourceImage(picture);
    EXPECT_EQ(image->size(), QSize(24, 16));
    EXPECT_EQ(image->grab().toImage().pixelColor(12, 8), QColor(Qt::red));
    // A missing picture leaves none.
    image->SetImageWithResourceID(987654);
    EXPECT_TRUE(image->Image().IsEmpty());
}

}  // namespace

// Needs no fixture class, so it creates and shows its own window.
TEST(ButtonStates, StateFunctionsReadAndSetOnOffAndMixed) {
    RecordingWindow window;
    CreateShown(window);
    LButtonCreateCheckBox(&window, 1, "Box", 0, 0, 80, 20);
    auto* box = dynamic_cast<LCocoaButtonImpl*>(LQtWidget(LFindControlView(window.view, 1)));
    ASSERT_NE(box, nullptr);
    // Has to come before the -1 row below, which sets the mixed state.
    box->SetAllowsMixedState(true);
    struct Case {
        int set;
        int checkState;
        bool on;
        bool checked;
    };
    // The check states match Qt's: 2 checked, 1 partly checked, 0 unchecked. The mixed row tells
    // the readers apart: set to -1, the box counts as on but not as checked.
    const Case cases[] = {{1, 2, true, true}, {-1, 1, true, false}, {0, 0, false, false}};
    for (const Case& c : cases) {
        LButtonSetCheck(&window, 1, c.set);
        EXPECT_EQ(LButtonGetCheckState(&window, 1), c.checkState) << c.set;
        EXPECT_EQ(LButtonIsOn(&window, 1), c.on) << c.set;
        EXPECT_EQ(LButtonIsChecked(&window, 1), c.checked) << c.set;
        EXPECT_EQ(LButtonIsCheckedAlt(&window, 1), c.checked) << c.set;
    }
    // An unknown id gives -1, which is none of the three states, while the yes-or-no reader simply
    // answers false.
    EXPECT_EQ(LButtonGetCheckState(&window, 99), -1);
    EXPECT_FALSE(LButtonIsOn(&window, 99));

    // A disclosure triangle reads its state through its window.
    LNativeView* triangle = LButtonCreateCheckBox(&window, 2, "", 0, 30, 20, 20);
    auto* disclosure = dynamic_cast<LCocoaButtonImpl*>(LQtWidget(triangle));
    ASSERT_NE(disclosure, nullptr);
    // Made as a check box first and then turned into a triangle; it keeps id 2, so LButtonSetCheck
    // still opens it.
    disclosure->SetTypeDisclosureTriangle();
    EXPECT_FALSE(LDisclosureIsOpen(disclosure));
    LButtonSetCheck(&window, 2, 1);
    EXPECT_TRUE(LDisclosureIsOpen(disclosure));
    // A null triangle counts as closed.
    EXPECT_FALSE(LDisclosureIsOpen(nullptr));
}
