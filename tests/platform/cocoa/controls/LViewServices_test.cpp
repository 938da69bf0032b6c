// Small services on windows and views.
#include <QApplication>
#include <QLineEdit>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::TestControl;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {
// Each test on this fixture builds its own windows. Controls made with new get a parent inside the
// window's view, and that parent deletes them.
class ViewServices : public tessary::test::WindowTest {};
}  // namespace

TEST_F(ViewServices, ShowingARadioButtonShowsItsGroupAndAWindowViewEnablesItsControls) {
    RecordingWindow window;
    CreateShown(window);
    auto* group = new TestControl(ViewOf(window), 20, true);
    auto* radio = new TestControl(group, 21);
    radio->group = group;
    group->hide();
    radio->hide();
    // isHidden reads a widget's own flag, whatever its ancestors do, so the checks below prove
    // that group and button were both shown although only the button is passed in.
    LViewSetVisible(LNativeViewOf(radio), true);
    EXPECT_FALSE(group->isHidden());
    EXPECT_FALSE(radio->isHidden());

    auto* control = new TestControl(ViewOf(window), 30);
    // Qt hands a disabled state down from parent to child. A view that still reads enabled shows
    // that the control was disabled directly.
    LViewSetEnabled(window.view, false);
    EXPECT_FALSE(control->isEnabled()) << "a window's view disables its controls";
    EXPECT_TRUE(ViewOf(window)->isEnabled()) << "but takes no Qt state itself";
    LViewSetEnabled(window.view, true);
    EXPECT_TRUE(control->isEnabled());
    LViewSetEnabled(LNativeViewOf(control), false);
    EXPECT_FALSE(control->isEnabled());
}

TEST_F(ViewServices, ControlsAreReachedByIdForFocusOrderAndPlacement) {
    RecordingWindow window;
    CreateShown(window);
    auto* first = new TestControl(ViewOf(window), 1);
    auto* second = new TestControl(ViewOf(window), 2);
    auto* field = new TestControl(ViewOf(window), 3);  // a control whose editor is a line edit
    auto* edit = new QLineEdit(field);
    edit->show();
    // Raising a widget moves it to the end of its parent's children. This control was created
    // before the other two, so it would not be last without the call.
    LWindowBringControlToFront(&window, 1);
    EXPECT_EQ(ViewOf(window)->children().last(), first);

    QApplication::setActiveWindow(ViewOf(window)->window());
    edit->setFocus();
    ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
    // Id 3 names the outer control, yet the answer is the focused line edit inside it. Id 1 exists
    // but gives null, because the focus is elsewhere.
    EXPECT_EQ(LTextInputGetFocusEditor(&window, 3), LNativeViewOf(edit));
    EXPECT_EQ(LTextInputGetFocusEditor(&window, 1), nullptr);
    EXPECT_TRUE(LWindowIsFocused(&window, LNativeViewOf(edit)));
    EXPECT_EQ(LGetFocusView(), LNativeViewOf(edit));

    // Placement in pixels: half as many points on the primary screen of scale 1.
    LWindowPlaceControl(&window, 2, 10, 20, 30, 40);
    EXPECT_EQ(second->geometry(), QRect(10, 20, 30, 40));
}

TEST_F(ViewServices, AContentViewCountsAsOnScreenUntilItsWindowHasBeenSeen) {
    RecordingWindow window;
    LWindowCreate(&window, 300, 200, kLWindowTitled, false, nullptr);
    EXPECT_TRUE(LViewIsOnScreen(window.view)) << "never exposed yet";
    LWindowPrepareToShow(&window, kLShowCentredOnScreen, true);
    // Exposure is reported through window system events, hence the waits. After the first exposure
    // the answer follows it, so hiding the window turns it false.
    ASSERT_TRUE(WaitFor([&] { return LTopLevelOf(&window)->windowHandle()->isExposed(); }));
    EXPECT_TRUE(LViewIsOnScreen(window.view));
    LTopLevelOf(&window)->hide();
    ASSERT_TRUE(WaitFor([&] { return !LTopLevelOf(&window)->windowHandle()->isExposed(); }));
    EXPECT_FALSE(LViewIsOnScreen(window.view));
}

TEST(TitleBarLabel, TheLabelWidensForALongTitleUpToTheAreaLess65) {
    struct Case {
        double title, area, width;
    };
    // A title of 470 still fits the 470 label. One of 500 gets 2 more, 502; one of 560 would need
    // 562 but is capped at 600 - 65 = 535.
    const Case cases[] = {{100, 600, 470}, {470, 600, 470}, {500, 600, 502}, {560, 600, 535}};
    for (const Case& c : cases) EXPECT_EQ(LTitleBarLabelWidth(c.title, c.area), c.width) << c.title;
}
