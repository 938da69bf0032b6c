// Track bars and their value bubble, volume sliders, scroll bars, date
// pickers, hyperlinks, tab views, progress bars and command links.
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QStyleOptionSlider>
#include <QTest>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LCocoaCommandLinkButton.h"
#include "platform/cocoa/controls/LCocoaDateTimeImpl.h"
#include "platform/cocoa/controls/LCocoaHyperLinkImpl.h"
#include "platform/cocoa/controls/LCocoaProgressBarImpl.h"
#include "platform/cocoa/controls/LCocoaScrollBarImpl.h"
#include "platform/cocoa/controls/LCocoaTabViewImpl.h"
#include "platform/cocoa/controls/LCocoaTrackBarImpl.h"
#include "platform/cocoa/controls/LCocoaVolumeSliderImpl.h"
#include "platform/cocoa/controls/LCommandLinkButton.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LProgressBarFunctions.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::UrlOpenRecorder;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

// Every test starts with its own shown 600 x 400 window. Controls are placed in ViewOf(window)
// while the window itself records the commands they send, so window.Ids() gives the command ids in
// order of arrival. Tests clear window.commands after setting a control up, so that an exact list
// of ids can be expected from the step that follows.
class SmallControls : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 600, 400);
    }

    RecordingWindow window;
};

// Rebuilds the style option from the slider's public state, because QSlider's own initStyleOption
// is protected, and asks the style where the handle lies. The result is in the slider's
// coordinates, as the QTest mouse calls expect. It holds for the present value, range and size, so
// ask again after changing any of them.
QPoint KnobCentre(const QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// The three ids differ, so the recorded list shows which stage of the drag sent what: 1 for the
// press, 2 for a change of value, 3 for the release.
TEST_F(SmallControls, ATrackBarSendsPressMovesAndReleaseAndShowsItsValue) {
    auto* bar = new LCocoaTrackBarImpl(QRect(10, 10, 300, 23), &window, ViewOf(window));
    bar->SetCommandId(1, &kLTrackBarPressCommandKey);
    bar->SetCommandId(2, &kLSliderCommandKey);
    bar->SetCommandId(3, &kLTrackBarReleaseCommandKey);
    bar->SetShowToolTip(true);
    bar->setValue(20);
    bar->SetShowToolTip(true);
    window.commands.clear();

    // Pressing the middle of the knob grabs it without moving it, which is why the press alone
    // records id 1 and no change.
    const QPoint knob = KnobCentre(bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, knob);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{1}));
    // Both offsets count from the press point, so the second move goes 20 further than the first.
    // How many values 60 points are worth depends on the style's handle size, hence the loose
    // check against 20.
    QTest::mouseMove(bar, knob + QPoint(40, 0));
    QTest::mouseMove(bar, knob + QPoint(60, 0));
    const int dragged = bar->value();
    EXPECT_GT(dragged, 20);
    EXPECT_TRUE(bar->Cell()->BubbleShown());
    // The bubble is compared with the bar's own value, read before the release, so the check holds
    // whatever value the drag arrived at.
    EXPECT_EQ(bar->Cell()->BubbleText(), QString::number(dragged));
    // Released where the last move ended, so the release does not itself drag the knob further.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, knob + QPoint(60, 0));
    const std::vector<std::int32_t> ids = window.Ids();
    // Stops the test here if no change came between press and release; front() and back() below
    // need a list that is not empty.
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 3);
    // Checks what lies between the first and last id: for 1, 2, 2, 3 that is the indices 1 and 2.
    // How many changes two moves cause is left open.
    for (std::size_t i = 1; i + 1 < ids.size(); ++i) EXPECT_EQ(ids[i], 2);
    EXPECT_FALSE(bar->Cell()->BubbleShown());

    // A program change sends nothing; a disabled bar ignores the mouse.
    window.commands.clear();
    bar->setValue(50);
    bar->setEnabled(false);
    // Aimed 30 points beside the knob's centre, where an enabled bar would have reason to move
    // from 50.
    QTest::mousePress(bar, Qt::LeftButton, {}, KnobCentre(bar) + QPoint(30, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, KnobCentre(bar) + QPoint(30, 0));
    EXPECT_TRUE(window.commands.empty());
    EXPECT_EQ(bar->value(), 50);

    // Ten ticks, 6 points beyond the bar, across its length.
    const auto ticks = bar->TickMarks();
    ASSERT_EQ(ticks.size(), 10u);
    EXPECT_LT(ticks.front().at, ticks.back().at);
    EXPECT_EQ(ticks.front().to - ticks.front().from, 4);
}

TEST_F(SmallControls, AVolumeSliderLaysOutBetweenItsIcons) {
    auto* volume = new LCocoaVolumeSliderImpl(QRect(10, 50, 300, 23), ViewOf(window));
    volume->InitializeControl(&window, 987001, 987002);
    volume->SetID(90);
    // The slider starts at 28 and is 249 wide, so it ends at 277, exactly where the maximum icon
    // begins. That leaves 300 - 277 = 23 points for the icon.
    EXPECT_EQ(volume->Slider()->geometry(), QRect(28, 0, 249, 23));
    EXPECT_EQ(volume->MaximumIcon()->geometry().x(), 277);
    EXPECT_EQ(volume->MinimumWidthPoints(), 46);
    volume->SetLevel(30);
    EXPECT_EQ(volume->Level(), 30);
    window.commands.clear();
    // The key goes to the inner slider, yet the command carries 90, the id given to the volume
    // control as a whole.
    QTest::keyClick(volume->Slider(), Qt::Key_Right);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{90}));
}

TEST_F(SmallControls, AStandAloneScrollBarReportsUserChanges) {
    auto* bar = new LCocoaScrollBarImpl(QRect(10, 100, 200, 15), &window, ViewOf(window));
    bar->SetID(91);
    // The id under the scroll bar key takes precedence over the control's own id: the step below
    // reports 92, not 91.
    bar->SetCommandId(92, &kLScrollBarCommandKey);
    bar->setRange(0, 100);
    window.commands.clear();
    bar->setValue(10);
    EXPECT_TRUE(window.commands.empty());
    // triggerAction takes the path of a user's click or key, unlike setValue. With Qt's default
    // single step of 1 the value goes from 10 to 11.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{92}));
    EXPECT_EQ(bar->value(), 11);
}

// In the light look the knob stands out from its track wherever it is: its
// middle is darker than the track's middle on its other side.
TEST_F(SmallControls, TheLightScrollBarsKnobShowsWhereTheViewIsScrolled) {
    auto* bar = new LCocoaScrollBarImpl(QRect(10, 100, 400, 15), &window, ViewOf(window));
    // A range of 300 with a page of 400 stands for contents 700 long, of which 400 are in view.
    // The knob takes about 4/7 of the track, which leaves bare track to sample at every position.
    bar->setRange(0, 300);
    bar->setPageStep(400);
    // Both ends and the middle of the range.
    for (int value : {0, 150, 300}) {
        bar->setValue(value);
        QStyleOptionSlider option;
        // The option has to repeat the bar's range, page and value exactly, or the rectangles
        // computed from it would not match what grab() draws.
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = 0;
        option.maximum = 300;
        option.sliderPosition = option.sliderValue = value;
        option.pageStep = 400;
        const QRect knob = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        const QRect track = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
        const QImage shot = bar->grab().toImage();
        const int y = bar->height() / 2;
        // Picks the middle of the bare track. At value 0 the knob sits at the left end, so the
        // sample comes from its right; at 150 and 300 there is bare track on its left.
        const int rest = value == 0 ? (knob.right() + track.right()) / 2 : (track.left() + knob.left()) / 2;
        const int knobGrey = qGray(shot.pixel(knob.center().x(), y)), trackGrey = qGray(shot.pixel(rest, y));
        // Demands a clear difference, not just any: on the 0 to 255 grey scale the knob must be
        // more than 20 darker, so with a track of 250 it may be 229 at most.
        EXPECT_LT(knobGrey + 20, trackGrey) << "at " << value << ": knob " << knobGrey << ", track " << trackGrey;
    }
}

TEST_F(SmallControls, ADatePickerSendsOnlyUserChanges) {
    auto* picker = new LCocoaDateTimeImpl(QRect(10, 130, 200, 24), &window, ViewOf(window));
    picker->SetCommandId(93, &kLDatePickerCommandKey);
    window.commands.clear();
    picker->SetDateTime(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    EXPECT_TRUE(window.commands.empty());
    picker->setFocus();
    // The arrow keys step the section that is current, so the day has to be chosen for Up to lead
    // from the 17th to the 18th.
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{93}));
    EXPECT_EQ(picker->date(), QDate(2024, 5, 18));
    picker->setEnabled(false);
    QTest::keyClick(picker, Qt::Key_Up);
    // The list was not cleared after the first key, so a single 93 means that the disabled picker
    // added nothing.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{93}));
}

TEST_F(SmallControls, HyperlinksOpenThroughTheOpenerOrSendTheirId) {
    // Has to exist before the first click, so that the addresses the link opens are recorded here.
    UrlOpenRecorder opened;
    struct Case {
        const char* url;
        const char* expected;  // "" for no URL
    };
    // A space is percent-encoded, while an address that is already valid, query included, comes
    // back unchanged.
    const Case cases[] = {
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"https://example.com/plain?x=1&y=2", "https://example.com/plain?x=1&y=2"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeURLFromString(c.url), c.expected) << c.url;

    LCocoaHyperLinkImpl* link =
        LCocoaHyperLinkImpl::HyperLinkWithString("Visit", QRect(10, 160, 100, 20), &window, ViewOf(window));
    link->SetTag(94);
    link->SetURL("https://example.com/a b");
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    // The link applies the same encoding as MakeURLFromString above. Opening an address and
    // sending the tag exclude each other, so no command is recorded.
    EXPECT_EQ(opened.opened(), (std::vector<std::string>{"https://example.com/a%20b"}));
    EXPECT_TRUE(window.commands.empty());

    link->SetURL("");
    window.commands.clear();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    // Without an address the click falls back to the link's tag.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{94}));

    const QColor enabled = link->Color();
    link->SetViewEnabled(false);
    const QColor disabled = link->Color();
    EXPECT_NE(enabled, disabled);
    // Disabling twice must leave the colour as it was after the first time, not dim it again.
    link->SetViewEnabled(false);
    EXPECT_EQ(link->Color(), disabled);
    window.commands.clear();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(window.commands.empty());
    // The recorder counts from the start of the test: the one entry is from the first click, and
    // neither the click that sent the tag nor the one on the disabled link added another.
    EXPECT_EQ(opened.opened().size(), 1u);
}

TEST_F(SmallControls, AHiddenTabPageGetsCommandsButNoRefresh) {
    LTabViewCreate(&window, 95, 10, 10, 400, 300);
    auto* tabs = dynamic_cast<LCocoaTabViewImpl*>(LQtWidget(LFindControlView(window.view, 95)));
    ASSERT_NE(tabs, nullptr);
    // The page is a window of its own, embedded in the tab view's window, so it records its
    // commands and refreshes separately from the outer one.
    RecordingWindow page;
    LWindowCreateEmbeddedView(&page, &window, false, false);
    // The null pointer ends the list, so one tab is inserted here; AddTab then appends the page as
    // index 1.
    const char* labels[] = {"One", nullptr};
    LTabViewInsertTabs(&window, 95, labels);
    tabs->AddTab("Two", ViewOf(page));
    EXPECT_EQ(LTabViewGetCount(&window, 95), 2);
    EXPECT_EQ(tabs->GetCurrentTab(), 0);
    EXPECT_TRUE(ViewOf(page)->isHidden());

    // The hidden page still handles its command; what it skips is the refresh that would follow.
    page.SendCommand(5);
    EXPECT_EQ(page.Ids(), (std::vector<std::int32_t>{5}));
    EXPECT_EQ(page.updates, 0);

    // Unset selection commands send nothing; set, both are sent in order.
    window.commands.clear();
    tabs->SelectTab(7);
    EXPECT_EQ(tabs->GetCurrentTab(), 1) << "an index past the end selects the last tab";
    EXPECT_TRUE(window.commands.empty());
    // Taken after the page was shown, since showing it may already have counted as an update.
    const int before = page.updates;
    page.SendCommand(6);
    EXPECT_GT(page.updates, before) << "a shown page is refreshed after its commands";
    // 96 is sent ahead of 97 when the selection changes from tab 1 to tab 0.
    tabs->SetSelectingCmd(96);
    tabs->SetSelectedCmd(97);
    tabs->SelectTab(0);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{96, 97}));
    LTabViewRemoveTab(&window, 95, 0);
    EXPECT_EQ(LTabViewGetCount(&window, 95), 1);
    // An id that belongs to no control counts as having no tabs.
    EXPECT_EQ(LTabViewGetCount(&window, 12345), 0);
}

TEST_F(SmallControls, ProgressBarsShowPerCentOrRunIndeterminate) {
    LProgressBarCreateAt(&window, 98, 10, 10, 200);
    auto* bar = dynamic_cast<LCocoaProgressBarImpl*>(LQtWidget(LFindControlView(window.view, 98)));
    ASSERT_NE(bar, nullptr);
    // The caller gives position and width; the height of 16 comes from the control.
    EXPECT_EQ(bar->geometry(), QRect(10, 10, 200, 16));
    LProgressBarSetFraction(&window, 98, 0.5);
    EXPECT_EQ(bar->value(), 50);
    LProgressBarSetIndeterminate(&window, 98);
    EXPECT_TRUE(bar->IsIndeterminate());
    // A fraction set during the indeterminate run is kept and shows once the run is switched off:
    // 0.75 becomes 75.
    LProgressBarSetFraction(&window, 98, 0.75);
    LProgressBarDisableIndeterminate(&window, 98);
    EXPECT_FALSE(bar->IsIndeterminate());
    EXPECT_EQ(bar->value(), 75) << "the value set while indeterminate shows afterwards";
    // Another control is left alone.
    LTabViewCreate(&window, 99, 0, 0, 100, 100);
    // Id 99 is a tab view and 12345 belongs to nothing. Both calls have to return without treating
    // what they find as a progress bar, so there is no value to compare.
    LProgressBarSetFraction(&window, 99, 0.5);
    LProgressBarSetFraction(&window, 12345, 0.5);
}

TEST_F(SmallControls, CommandLinkTextsKeepDoubledAmpersands) {
    struct Case {
        std::string source;
        std::string shown;
    };
    // A pair of ampersands becomes one and a single one is dropped, so in A&&&B the first two give
    // & and the third disappears. The long cases test the cut at 4095 bytes: after 4094 letters a
    // two-byte character would need bytes 4095 and 4096, so it is left out whole instead of being
    // split.
    const Case cases[] = {
        {"Save && Close", "Save & Close"},
        {"&Open", "Open"},
        {"A&&&B", "A&B"},
        {std::string(4200, 'x'), std::string(4095, 'x')},
        {std::string(4094, 'x') + "\xC3\xA9", std::string(4094, 'x')},
    };
    for (const Case& c : cases) {
        char field[kLShortStringSize];
        LCommandLinkCopyText(field, c.source.c_str());
        // The message shows the first 20 characters at most, which keeps a failure of the
        // 4200-character case readable.
        EXPECT_EQ(std::string(field), c.shown) << c.source.substr(0, 20);
    }
}

TEST_F(SmallControls, CommandLinkIdealSizes) {
    // With h = 8 the terms in the comment below are 2 + 20 + 10 + 12 = 44, and the right margin of
    // 12 makes 56. With v = 17 the height is 3 x 10 + 2 x 2 = 34.
    window.dialogUnitX = 8;
    window.dialogUnitY = 17;
    // The note is drawn from round(0.25h) + 2 x round(1.25h) + round(1.2h) +
    // round(1.5h) = 44 across and the same margin as on the left (12) stays
    // after it, so no text is cut: 56 across besides the note; 3 x
    // round(0.59v) + 2 x round(0.25h) = 34 down; an empty note is still
    // round(1.5h) = 12 wide.
    struct Case {
        const char* title;
        const char* note;
        bool noteCapped;
    };
    const Case cases[] = {
        {"", "", false},
        {"Title", "", false},
        {"T", "A short note", false},
        {"Title", "A note so long that it cannot stay on one line of sixty-two dialog units, so it wraps onto the "
                  "next line and then onto another one, and then once more for good measure.",
         true},
    };
    for (const Case& c : cases) {
        LCommandLinkCreate(&window, 100, c.title, c.note, 10, 10, 300, 80);
        LCommandLinkButton* link = LCommandLinkOf(LFindControlView(window.view, 100));
        ASSERT_NE(link, nullptr);
        // Starting from zero makes a call that fills in nothing fail the checks below.
        std::int32_t width = 0, height = 0;
        link->GetIdealSize(&width, &height);
        if (!*c.title && !*c.note) {
            // 68 across: the least note width of 12 plus the 56 around it. The 300 x 80 frame the
            // link was created with plays no part.
            EXPECT_EQ(width, 12 + 56);
            EXPECT_EQ(height, 34);
        } else if (c.noteCapped) {
            // 62 x 8 = 496 for the capped note, plus 56, gives 552. The height must exceed 34 + 39
            // = 73, which takes a note wrapped over several lines.
            EXPECT_EQ(width, 62 * 8 + 56) << "the note wraps at 62 horizontal units";
            EXPECT_GT(height, 34 + 3 * 13);
        } else {
            // Text widths depend on the font, so links with short texts are checked against lower
            // bounds only.
            EXPECT_GT(width, 44);
            EXPECT_GT(height, 34);
        }
        // The next round creates its link under id 100 again, so this one must go first for the
        // lookup to find the new one.
        delete LQtWidget(LFindControlView(window.view, 100));
    }
}

TEST_F(SmallControls, ACommandLinkPostsItsIdOnlyForAPressReleasedInside) {
    LCommandLinkCreate(&window, 101, "Go", "Where", 10, 10, 300, 80);
    QWidget* host = LQtWidget(LFindControlView(window.view, 101));
    LCommandLinkButton* link = LCommandLinkOf(LNativeViewOf(host));
    ASSERT_NE(link, nullptr);
    window.commands.clear();
    // Two presses that must not count: in the first the pointer leaves before the release, which
    // cancels the press even though the release is inside; in the second the release at x = 400 is
    // beyond the 300-wide link.
    link->OnMouseEnter();
    link->OnLeftDown(10, 10);
    link->OnMouseLeave();
    link->OnLeftUp(10, 10);
    link->OnLeftDown(10, 10);
    link->OnLeftUp(400, 10);
    // The id is posted, not sent at once. Without running the queue the list would be empty even
    // if a command were on its way.
    RunPendingEvents();
    EXPECT_TRUE(window.commands.empty());
    link->OnMouseEnter();
    link->OnLeftDown(10, 10);
    // The release need not hit the point of the press; being inside the link is enough.
    link->OnLeftUp(12, 12);
    RunPendingEvents();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{101}));

    // Through the host view as the mouse arrives.
    window.commands.clear();
    QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(20, 20));
    RunPendingEvents();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{101}));
}

// A command link's button belongs to its host view, which the toolkit deletes
// after the window object: a window deleted in full screen leaves it up, and
// taking clicks and Return, until full screen has been left. Whether the
// window ended first or was just deleted, what comes meanwhile posts nothing.
TEST_F(SmallControls, ACommandLinkWhoseWindowWentPostsNothing) {
    for (const bool endedFirst : {false, true}) {
        SCOPED_TRACE(endedFirst ? "ended, then deleted" : "deleted");
        // Allocated on the heap so that the window object can be deleted in the middle of the test
        // while its widgets stay up.
        auto* gone = new RecordingWindow;
        CreateShown(*gone);
        LCommandLinkCreate(gone, 103, "Go", "Where", 10, 10, 300, 80);
        LCommandLinkSetDefault(gone, 103);
        // QPointer turns null when the widget is deleted, so the test can ask later whether the
        // host still exists.
        QPointer<QWidget> host = LQtWidget(LFindControlView(gone->view, 103));
        ASSERT_FALSE(host.isNull());
        QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
        ASSERT_FALSE(top.isNull());
        // Both reach the window while it exists.
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(20, 20));
        // Return goes to the top-level widget, not to the host; the link receives it because it
        // was made the default above.
        QTest::keyClick(top, Qt::Key_Return);
        // Posted commands arrive through the event loop, so wait for both before reading the ids.
        // This also proves that the same click and key do work while the window lives.
        ASSERT_TRUE(WaitFor([&] { return gone->commands.size() == 2; }));
        EXPECT_EQ(gone->Ids(), (std::vector<std::int32_t>{103, 103}));

        if (endedFirst) gone->Close();
        delete gone;
        // Confirms that the view has outlived its window and is still on screen; otherwise the
        // click and key below would prove nothing.
        ASSERT_FALSE(host.isNull());
        ASSERT_TRUE(host->isVisible());
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClick(top, Qt::Key_Return);
        // Waiting for the top-level widget to disappear also gives anything posted meanwhile the
        // time to be delivered.
        ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
        // The deleted window can no longer be asked, so the check is that nothing went astray to
        // the fixture's window, which still exists.
        EXPECT_TRUE(window.commands.empty());
    }
}

TEST_F(SmallControls, ACommandLinkDrawsItsHoverAndFrame) {
    // The pointer, wherever an earlier test left it, is not over the link.
    QCursor::setPos(-10000, -10000);
    LCommandLinkCreate(&window, 102, "Go", "Where", 10, 10, 300, 80);
    QWidget* host = LQtWidget(LFindControlView(window.view, 102));
    LCommandLinkButton* link = LCommandLinkOf(LNativeViewOf(host));
    const QImage idle = host->grab().toImage();
    link->OnMouseEnter();
    const QImage hovered = host->grab().toImage();
    // The sample lies halfway across the 300-wide link and 4 points above its lower edge. The same
    // pixel is compared idle, hovered and pressed, so any difference comes from the state.
    EXPECT_EQ(hovered.pixelColor(150, 76), QColor(225, 225, 225));
    EXPECT_NE(idle.pixelColor(150, 76), QColor(225, 225, 225));
    // Left without a release, so that the grab catches the pressed look: the grey goes from 225 to
    // 200.
    link->OnLeftDown(1, 1);
    EXPECT_EQ(host->grab().toImage().pixelColor(150, 76), QColor(200, 200, 200));
}

}  // namespace
