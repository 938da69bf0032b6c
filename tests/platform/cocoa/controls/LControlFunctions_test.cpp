// The plain control functions by id: a dialog built and read through them
// alone, calls on controls of another class, fonts and text heights at
// backing scale 2, context menus kept on screen, static texts that shorten
// their line, captions and message boxes.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <string>

#include "foundation/text/LUtf.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMenu.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

// Builds controls on a shown window through the plain functions and checks what they answer when
// addressed only by window and id. A fixture gives each of its tests a fresh window, and the
// helpers look a control up by id whenever they need its Qt widget, so one check can compare the
// function's answer with the widget's real state. Some tests rely on order: text measured with the
// default font must be read before a new font is set, and actions on a running menu must be queued
// before the menu opens. The menu clamping test is plain arithmetic and needs no window.
class ControlFunctions : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 600, 400);
    }
    // The window on the second screen (backing scale 2).
    void MoveToScaleTwo() {
        // The second screen starts at x = 1440, so this lands 200 points inside it. The new pixel
        // ratio may arrive later than the move, hence the wait. The pending events are then run so
        // that views have reacted before a test measures anything.
        LWindowSetRect(&window, 1440 + 200, 100, 1200, 800, false);
        ASSERT_TRUE(WaitFor([&] { return ViewOf(window)->devicePixelRatioF() == 2.0; }));
        RunPendingEvents();
    }
    QWidget* Control(std::int32_t id) { return LQtWidget(LFindControlView(window.view, id)); }

    RecordingWindow window;
};

// No size is passed to the getter, so the buffer has to be kLShortStringSize long. It starts
// zeroed, which makes a call that writes nothing read as an empty string.
std::string Text(LWindow* window, std::int32_t id) {
    char buffer[kLShortStringSize] = {};
    LControlGetText(window, id, buffer);
    return buffer;
}

std::string Caption(LWindow* window, std::int32_t id) {
    char buffer[kLShortStringSize] = {};
    LControlGetCaption(window, id, buffer);
    return buffer;
}

TEST_F(ControlFunctions, ADialogIsBuiltAndReadThroughIdsAlone) {
    ASSERT_NE(LTextStaticCreate(&window, 10, "Name:", LTextStaticFormat{}, 10, 10, 80, 20), nullptr);
    ASSERT_NE(LTextInputCreate(&window, 11, LTextInputFormat{}, 100, 10, 200), nullptr);
    // The two fields set here are checked further down: numbersOnly drops the "x" from the typed
    // "42x", and alignment 2 shows up as Qt::AlignRight.
    LTextInputFormat numbers;
    numbers.numbersOnly = 1;
    numbers.alignment = 2;
    ASSERT_NE(LTextInputCreate(&window, 12, numbers, 100, 40, 80), nullptr);
    ASSERT_NE(LButtonCreatePush(&window, 13, "Apply", 10, 300, 90, 24), nullptr);
    ASSERT_NE(LPullDownListCreate(&window, 14, 100, 70, 160, 21), nullptr);
    ASSERT_NE(LComboBoxCreate(&window, 15, 100, 100, 200), nullptr);
    ASSERT_NE(LHyperLinkCreateAligned(&window, 16, "Home page", "https://example.org", 1, 100, 130, 200, 20), nullptr);
    ASSERT_NE(LCommandLinkButtonCreate(&window, 17, "Extract", "Into a new folder"), nullptr);

    // What a user does.
    QTest::keyClicks(Control(11), "report.zip");
    QTest::keyClicks(Control(12), "42x");
    // Adding answers the index of the new item, counted from 0, so selecting "7z" by its title
    // must later read back as 1.
    EXPECT_EQ(LPullDownListAddItem(&window, 14, "Zip"), 0);
    EXPECT_EQ(LPullDownListAddItem(&window, 14, "7z"), 1);
    LPullDownListSelectByTitle(&window, 14, "7z");
    // Keys are sent to the line edit inside the combo box, because that is the child widget that
    // takes the typing.
    QTest::keyClicks(static_cast<QComboBox*>(Control(15))->lineEdit(), "~/Archives");

    // Read back by id.
    EXPECT_EQ(Caption(&window, 10), "Name:");
    EXPECT_EQ(Text(&window, 10), "Name:");
    EXPECT_EQ(Text(&window, 11), "report.zip");
    EXPECT_EQ(Text(&window, 12), "42");
    EXPECT_EQ(Caption(&window, 13), "Apply");
    EXPECT_EQ(LPullDownListGetSelection(&window, 14), 1);
    EXPECT_EQ(Text(&window, 15), "~/Archives");
    EXPECT_EQ(Caption(&window, 16), "Home page");
    LStringLongTemplate<char> long_;
    // This getter fills a growing string instead of a fixed buffer, so it has no length to keep
    // to.
    LControlGetTextLong(&window, 11, &long_);
    EXPECT_STREQ(long_.c_str(), "report.zip");
    std::int32_t width = 0, height = 0;
    LCommandLinkButtonGetIdealSize(&window, 17, &width, &height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // Creation was given only x, y and width. The height of 21 is the text input's own, and a
    // layout that relies on it breaks if it changes.
    EXPECT_EQ(Control(11)->geometry(), QRect(100, 10, 200, 21));
    EXPECT_TRUE(static_cast<QLineEdit*>(Control(12))->alignment() & Qt::AlignRight);
}

TEST_F(ControlFunctions, CallsOnAnotherClassAnswerTheirFailureValues) {
    LButtonCreatePush(&window, 20, "OK", 10, 10, 80, 24);
    LTextStaticCreate(&window, 21, "Label", LTextStaticFormat{}, 10, 40, 80, 20);
    LTextInputCreate(&window, 22, LTextInputFormat{}, 10, 70, 80);

    // The buffer holds old text on purpose. A failing call must return null and also empty the
    // buffer, so callers that ignore the result don't go on with stale contents. It is filled
    // again before the next call because the first one has emptied it.
    char buffer[kLShortStringSize] = "stale";
    EXPECT_EQ(LControlGetTextBuffer(&window, 20, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "stale");
    EXPECT_EQ(LControlGetTextBuffer(&window, 99, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    // A text input answers its contents as text but has no caption. The push button is the
    // reverse: its caption reads "OK", while asking for its text fails.
    EXPECT_EQ(Caption(&window, 22), "");
    EXPECT_EQ(LPullDownListAddItem(&window, 20, "x"), -1);
    EXPECT_EQ(LPullDownListGetSelection(&window, 21), -1);
    EXPECT_EQ(LComboBoxFindItem(&window, 21, "x"), -1);
    EXPECT_EQ(LControlGetTextWidth(&window, 99, "text"), 0);
    // Starting at 7 shows that the failing call really writes zeros and doesn't just leave the
    // values alone.
    std::int32_t width = 7, height = 7;
    LCommandLinkButtonGetIdealSize(&window, 21, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    LStringLongTemplate<char> text("stale");
    LControlGetTextLong(&window, 20, &text);
    EXPECT_STREQ(text.c_str(), "");
    // Nothing happens on the wrong class or without a window.
    LComboBoxDeleteAllItems(&window, 20);
    LComboBoxLoadHistory(&window, 21, "Combo/Wrong");
    LComboBoxSaveHistory(&window, 22, "Combo/Wrong");
    LPullDownListSelect(&window, 22, 0);
    LHyperLinkSetURL(&window, 20, "https://example.org");
    LTextStaticSetBackgroundColor(&window, 20, LMakeColorAlpha(1, 2, 3));
    LEditViewSelectAll(&window, 21);
    LControlCopy(&window, 20);
    EXPECT_EQ(LTextStaticCreate(nullptr, 1, "x", LTextStaticFormat{}, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(LControlGetText(nullptr, 1, buffer), nullptr);
    // Button 20 was the target of several mismatched calls above, so its intact caption shows that
    // they left it unchanged.
    EXPECT_EQ(Caption(&window, 20), "OK");
}

TEST_F(ControlFunctions, FontsAndTextHeightsAtScaleTwo) {
    LTextStaticCreate(&window, 30, "Label", LTextStaticFormat{}, 10, 10, 200, 20);
    const double ratio = LGetFontScale();
    // The size is rounded to a whole number after applying the font ratio, multiplied by the
    // backing scale, cut to a whole number and divided by the ratio again. With a ratio of 1.25,
    // 13 gives 16.25, plus 0.5 is cut to 16, and 16 / 1.25 is 12.8, so the result need not be
    // exactly 13.
    const float scaleOne = static_cast<float>(std::trunc(std::trunc(ratio * 13 + 0.5) * 1) / ratio);
    LGuiFont font;
    LViewGetFontSpec(LFindControlView(window.view, 30), &font);
    EXPECT_FLOAT_EQ(font.GetPointSize(), scaleOne);

    LGuiFont twelve;
    twelve.Create("DejaVu Sans", false, false, 0, 12);
    const QFontMetricsF metrics(twelve.font->font);
    // The wrap width is just enough for "wrap me ", so "again" has to go to a second line.
    // Rounding up keeps a fraction of a pixel from breaking the first line earlier.
    const auto twoLines = static_cast<std::int32_t>(std::ceil(metrics.horizontalAdvance(QStringLiteral("wrap me "))));
    // Two lines of 12 plus three gaps of 4, above, between and below them, make 36. Empty text
    // gives 0, with no gaps counted.
    EXPECT_EQ(LWindowGetTextHeight(&window, twelve, "wrap me again", twoLines), 2 * 12 + 3 * 4);
    EXPECT_EQ(LWindowGetTextHeight(&window, twelve, "", 100), 0);

    MoveToScaleTwo();
    LViewGetFontSpec(LFindControlView(window.view, 30), &font);
    EXPECT_FLOAT_EQ(font.GetPointSize(), static_cast<float>(std::trunc(std::trunc(ratio * 13 + 0.5) * 2) / ratio));
    // Both the width passed in and the height returned are in pixels, so the wrap width is doubled
    // to keep the same line break, and the 36 from scale 1 becomes 72.
    EXPECT_EQ(LWindowGetTextHeight(&window, twelve, "wrap me again", twoLines * 2), 72);
    // One line of 13 with a gap of 4 above and below is 21 points, or 42 pixels at scale 2. The
    // width of 2000 is ample, so nothing wraps.
    EXPECT_EQ(LWindowMeasureLabelText(&window, "one line", 2000),
              static_cast<std::int32_t>((13 + 2 * 4) * 2));

    // Widths: the control's font, or the label font for id 0, in pixels.
    const double label = QFontMetricsF(LSystemQFont(kLSystemFontSize, false, false)).horizontalAdvance("Width");
    // The tiny amount taken off before rounding up absorbs floating-point noise. Without it, a
    // width of 37 that came out as 37.0000000001 would be expected as 38.
    EXPECT_EQ(LControlGetTextWidth(&window, 0, "Width"), static_cast<std::int32_t>(std::ceil(label * 2 - 1e-9)));
    // Control 30 still has the default label font here, which is why it agrees with id 0. The bold
    // 26 pixel font set below would end that, so this comparison has to come first.
    EXPECT_EQ(LControlGetTextWidth(&window, 30, "Width"), LControlGetTextWidth(&window, 0, "Width"));
    EXPECT_EQ(window.MeasureLabelText("Width"), LControlGetTextWidth(&window, 0, "Width"));

    // Setting a font of 26 pixels at scale 2 gives the control 13 points.
    LGuiFont big;
    big.Create("DejaVu Sans", true, false, 0, 26);
    big.underline = true;
    LViewSetFont(nullptr, LFindControlView(window.view, 30), big);
    EXPECT_EQ(Control(30)->font().pixelSize(), 13);
    EXPECT_TRUE(Control(30)->font().underline());
    EXPECT_TRUE(Control(30)->font().bold());
    // Reading the font back from the view must return the same style flags, so underline and bold
    // survive the trip into the Qt font and out again.
    LViewGetFontSpec(LFindControlView(window.view, 30), &font);
    EXPECT_TRUE(font.underline);
    EXPECT_TRUE(font.IsBold());
}

TEST(MenuPlacement, MenusStayTenPointsInsideTheScreen) {
    struct Case {
        const char* name;
        double x, y, expectedX, expectedY;
    } cases[] = {
        {"inside", 200, 200, 200, 200},
        {"5 from the left edge", 5, 200, 10, 200},
        {"past the right edge", 1400, 200, 1440 - 10 - 150, 200},
        {"hanging below the bottom", 200, 850, 200, 900 - 10 - 300},
        {"above the top", 200, -40, 200, 10},
        {"bottom-right corner", 1439, 899, 1440 - 160, 900 - 310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = c.x, y = c.y;
        // The arguments are the screen's left, top, width and height, then the menu's width and
        // height, then the point, which is changed in place. For this menu of 150 by 300, x is
        // kept between 10 and 1280 and y between 10 and 590, with y growing downwards.
        LMenuPopUpClampPoint(0, 0, 1440, 900, 150, 300, &x, &y);
        EXPECT_EQ(x, c.expectedX);
        EXPECT_EQ(y, c.expectedY);
    }
    // On the second screen the margins count from its edges.
    double x = 1441, y = 5;
    LMenuPopUpClampPoint(1440, 0, 1280, 800, 150, 300, &x, &y);
    EXPECT_EQ(x, 1450);
    EXPECT_EQ(y, 10);
}

TEST_F(ControlFunctions, APopUpMenuOpensOnScreenAndSendsTheChosenCommand) {
    QMenu menu;
    LCocoaMenuImpl::AddItem(&menu, 301, "Open");
    LCocoaMenuImpl::AddItem(&menu, 302, "Extract");
    QPoint opened(-1, -1);
    LWindow* running = nullptr;
    // LMenuPopUp doesn't return until the menu is closed, so whatever has to happen while it is
    // open must be queued beforehand. The timer fires inside the menu's event loop, records the
    // position and the owning window, then picks the second item with Return.
    QTimer::singleShot(0, [&] {
        opened = menu.geometry().topLeft();
        running = LMenuCurrentPopupMenuWindow();
        menu.setActiveAction(menu.actions().at(1));
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    const QPoint screenTopLeft = ViewOf(window)->window()->screen()->geometry().topLeft();
    // The point asked for is 5 from the screen's left edge, so the menu must open at 10, as in the
    // clamping test. The y of 100 needs no correction.
    LMenuPopUp(&menu, &window, nullptr, true, screenTopLeft.x() + 5, screenTopLeft.y() + 100);
    EXPECT_EQ(opened.x(), screenTopLeft.x() + 10);
    EXPECT_EQ(running, &window);
    // The owning window is known only while the menu runs and must be null again once the call
    // returns.
    EXPECT_EQ(LMenuCurrentPopupMenuWindow(), nullptr);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{302}));

    // Closed without a choice: no command.
    window.commands.clear();
    QTimer::singleShot(0, [&] { menu.close(); });
    LMenuPopUpAtMouse(&window, &menu, true);
    EXPECT_TRUE(window.commands.empty());
}

TEST_F(ControlFunctions, StaticTextsShortenTheirLineAndTakeABackground) {
    const char* text = "A rather long label that cannot fit";
    // Ellipsis 2 cuts the end of the line, 1 cuts its middle and the default leaves the line
    // whole. The same text and width of 90 are used for the three controls, so only the format can
    // make their lines differ.
    LTextStaticFormat tail;
    tail.ellipsis = 2;
    LTextStaticFormat middle;
    middle.ellipsis = 1;
    LTextStaticCreate(&window, 40, text, tail, 10, 10, 90, 20);
    LTextStaticCreate(&window, 41, text, middle, 10, 40, 90, 20);
    LTextStaticCreate(&window, 42, text, LTextStaticFormat{}, 10, 70, 90, 20);
    // ShownLine is the line as drawn, after shortening, unlike the caption. The cast is unchecked,
    // so the id must belong to a static text.
    auto shown = [&](std::int32_t id) { return static_cast<LCocoaTextStaticImpl*>(Control(id))->ShownLine(); };
    EXPECT_TRUE(shown(40).startsWith(QStringLiteral("A rather"))) << shown(40).toStdString();
    EXPECT_TRUE(shown(40).endsWith(QStringLiteral("..."))) << shown(40).toStdString();
    EXPECT_TRUE(shown(41).startsWith(QStringLiteral("A r"))) << shown(41).toStdString();
    EXPECT_TRUE(shown(41).endsWith(QStringLiteral("fit"))) << shown(41).toStdString();
    EXPECT_EQ(shown(42), QString::fromUtf8(text));
    // The whole text is still what the control answers.
    EXPECT_EQ(Caption(&window, 40), text);

    // A control made for layout has no place yet, so it waits above the visible area at y = -300
    // until it is positioned. Its height is rounded to the nearest whole number: a dialogUnitY of
    // 16 would give 19.68 and so 20.
    LTextStaticCreateForLayout(&window, 43, "Later", LTextStaticFormat{});
    EXPECT_EQ(Control(43)->geometry(),
              QRect(0, -300, 8, static_cast<int>(window.dialogUnitY * 1.23 + 0.5)));

    LTextStaticSetBackgroundColor(&window, 42, LMakeColorAlpha(255, 0, 0));
    EXPECT_TRUE(Control(42)->autoFillBackground());
    EXPECT_EQ(Control(42)->palette().color(QPalette::Window), QColor(255, 0, 0));
    // An alpha of 0 means no background at all. Auto fill has to be switched off again, since a
    // leftover fill would keep the red from the call before.
    LTextStaticSetBackgroundColor(&window, 42, LMakeColorAlpha(255, 0, 0, 0));
    EXPECT_FALSE(Control(42)->autoFillBackground());
}

TEST_F(ControlFunctions, CaptionsAreCutOnACharacterBoundary) {
    std::string text;
    for (int i = 0; i < 2100; ++i) text += "\xC3\xA9";  // 4,200 bytes
    LTextStaticCreate(&window, 50, text.c_str(), LTextStaticFormat{}, 10, 10, 200, 20);
    const std::string caption = Caption(&window, 50);
    // 4,094 bytes are 2,047 whole characters of two bytes each. One byte more would be the first
    // half of the next character and leave the text malformed.
    EXPECT_EQ(caption.size(), 4094u);
    EXPECT_TRUE(Utf8IsWellFormed(caption.c_str()));
    LStringLongTemplate<char> whole;
    LControlGetCaptionLong(&window, 50, &whole);
    EXPECT_EQ(std::string(whole.c_str()), text);
    // Six bytes leave five for text after the terminator. Two characters take four of them, and
    // the fifth stays unused because half a character must not be copied.
    char small[6] = {};
    LControlGetTextBuffer(&window, 50, small, sizeof small);
    EXPECT_STREQ(small, "\xC3\xA9\xC3\xA9");
}

TEST_F(ControlFunctions, MessageBoxesGoOverTheWindow) {
    tessary::test::ScriptedAnswerer answerer;
    // The two answers are queued before any box is shown, one for each call, because a box waits
    // for its answer before the call returns.
    answerer.AnswerBox(1);
    answerer.AnswerBox(1);
    LWindowShowError(&window, "The archive is damaged.");
    LWindowShowMessage(&window, "All files were extracted.", "Done");
    ASSERT_EQ(answerer.boxes().size(), 2u);
    // The error call takes no title, so the headline is the program's standard one. The message
    // call passes its own, "Done". The style differs too: critical for the error, informational
    // for the message.
    EXPECT_EQ(answerer.boxes()[0].headline, "Tessary");
    EXPECT_EQ(answerer.boxes()[0].text, "The archive is damaged.");
    EXPECT_EQ(answerer.boxes()[0].alertStyle, kLAlertStyleCritical);
    EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(answerer.boxes()[1].headline, "Done");
    EXPECT_EQ(answerer.boxes()[1].alertStyle, kLAlertStyleInformational);
}

}  // namespace
