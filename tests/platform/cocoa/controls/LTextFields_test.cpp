// Text fields, their formatters and the numeric input with its stepper:
// what may be typed, the commands and notifications of changes, and the
// bubble messages.
#include <QPointer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LCocoaInputUpDownImpl.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LCocoaTrackBarImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LDecimalInputControlNotify.h"
#include "platform/qt/LNotificationCenter.h"
#include "tests/support/qt/BubbleRecorder.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

using Bubble = tessary::test::ShownBubble;
using tessary::test::BubbleRecorder;

// Gives each test a shown window that records commands and a recorder that collects bubbles as
// pairs of control id and message.
class TextFields : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window);
    }
    // Fields made here all lie at the same place, which does no harm because events are sent
    // straight to the widget. The tag is both the id that the field's commands carry and the one
    // by which LTextInputSetFilter finds it.
    LCocoaTextInputImpl* Input(std::int32_t id) {
        auto* field = new LCocoaTextInputImpl(QRect(10, 10, 150, 22), &window, ViewOf(window));
        field->SetTag(id);
        return field;
    }

    RecordingWindow window;
    BubbleRecorder bubbles;
};

TEST_F(TextFields, ANumberOnlyFieldKeepsTheDigitsAndSchedulesTheBubble) {
    LCocoaTextInputImpl* field = Input(30);
    field->SetNumberOnly();
    QTest::keyClicks(field, "12a");
    // The letter is refused at once, while its message comes later through the event loop. The
    // order of the checks matters: running the queue first would hide the delay.
    EXPECT_EQ(field->text(), QString("12"));
    EXPECT_TRUE(bubbles.shown.empty()) << "the bubble waits until the key has been handled";
    RunPendingEvents();
    EXPECT_EQ(bubbles.shown, (std::vector<Bubble>{{30, "You can only type a number here."}}));

    struct Case {
        bool decimal;
        const char* typed;
        const char* kept;
    };
    // In the whole-number format a lone minus must be allowed, or -7 could not be typed, and the
    // point in 1.5 is dropped, leaving 15. In the decimal format the point stays, and so does the
    // letter x.
    const Case cases[] = {
        {false, "-", "-"}, {false, "-7", "-7"}, {false, "1.5", "15"}, {true, "1.5", "1.5"}, {true, "x", "x"},
    };
    for (const Case& c : cases) {
        field->clear();
        field->SetFormatDecimal(c.decimal);
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->text(), QString(c.kept)) << c.typed;
    }
    // Deleting is never refused.
    field->SetFormatDecimal(false);
    field->setText("123");
    field->setCursorPosition(3);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QString("12"));
}

TEST_F(TextFields, TheLengthLimitCountsUtf16UnitsSoAnEmojiCountsTwo) {
    // One character of four UTF-8 bytes that QString holds as two UTF-16 units, so the three ways
    // of counting give 1, 4 and 2.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        std::uint32_t limit;
        QString start;
        QString inserted;
        QString result;
    };
    // With a limit of 3, a plus the emoji is 1 + 2 = 3 and fits, while ab plus the emoji would be
    // 4. Text that does not fit is refused whole: abc under a limit of 2 leaves the field empty
    // instead of ab. A limit of 0 means no limit.
    const Case cases[] = {
        {3, "a", emoji, "a" + emoji},
        {3, "ab", emoji, "ab"},
        {0, "abcdef", emoji, "abcdef" + emoji},
        {2, "", "abc", ""},
    };
    LCocoaTextInputImpl* field = Input(31);
    for (const Case& c : cases) {
        field->SetMaximumTextLength(c.limit);
        field->setText(c.start);
        // Puts the cursor at the end with nothing selected, so that the insertion appends and
        // replaces nothing.
        field->end(false);
        field->insert(c.inserted);
        EXPECT_EQ(field->text(), c.result) << c.limit << " " << c.start.toStdString();
    }
    // A number-only field keeps the limit.
    field->SetMaximumTextLength(2);
    field->SetNumberOnly();
    field->clear();
    QTest::keyClicks(field, "123");
    // All three are digits, so it is the length that refuses the 3.
    EXPECT_EQ(field->text(), QString("12"));
}

TEST_F(TextFields, TextSetByTheProgramChangesTheFieldAsTypingDoes) {
    LCocoaTextInputImpl* field = Input(32);
    int notified = 0;
    // The notification centre is shared and the callback refers to a local counter, so the
    // observer has to be removed before the test returns.
    const int token = LNotificationCenter::Default().AddObserver(kLCocoaTextInputChanged, field,
                                                               [&](const char*, const void*) { ++notified; });
    QTest::keyClick(field, Qt::Key_X);
    field->SetText("typed by program");
    // One key and one SetText: each sends the field's own id once and notifies once.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{32, 32}));
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(field->TextChanged());

    // With an id under the text-changed key both send that id.
    window.commands.clear();
    field->SetCommandId(77, &kLTextChangedCommandKey);
    QTest::keyClick(field, Qt::Key_Y);
    field->SetText("again");
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{77, 77}));
    LNotificationCenter::Default().RemoveObserver(token);

    // Ending the edit sends the end-editing command (the own id without one);
    // a right click sends only a registered right-click command.
    window.commands.clear();
    QTest::keyClick(field, Qt::Key_Return);
    QTest::mouseClick(field, Qt::RightButton);
    field->SetCommandId(78, &kLRightClickCommandKey);
    QTest::mouseClick(field, Qt::RightButton);
    // Return gives 32, because the id 77 is registered for text changes and not for the end of
    // editing. The first right click adds nothing and the second, after the registration, gives
    // 78.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{32, 78}));
}

TEST_F(TextFields, PasswordFieldsSendOnlyRegisteredCommands) {
    auto* field = new LCocoaTextInputPasswdImpl(QRect(10, 40, 150, 22), &window, ViewOf(window));
    field->SetTag(33);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, "pw");
    EXPECT_TRUE(window.commands.empty());
    // One refresh for each of the two keys. A plain text field would have sent its own id here; a
    // password field does not fall back to it.
    EXPECT_EQ(window.updates, 2) << "an unset command only refreshes the window";
    field->SetCommandId(80, &kLTextChangedCommandKey);
    QTest::keyClick(field, Qt::Key_Z);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{80}));
}

// A filter that accepts text made up of a to z. Empty text passes, because the loop ends at once,
// so a field using it can be emptied. The window argument is not used.
bool OnlyLowerCase(LWindow*, const char* proposed) {
    for (const char* p = proposed; *p; ++p) {
        if (*p < 'a' || *p > 'z') return false;
    }
    return true;
}

TEST_F(TextFields, FiltersDecideEveryEdit) {
    LCocoaTextInputImpl* filtered = Input(34);
    filtered->SetMaximumTextLength(2);
    LTextInputSetFilter(&window, 34, OnlyLowerCase);
    QTest::keyClicks(filtered, "abC1de");
    // C and 1 are refused. The four letters that remain exceed the limit of 2 set before, so that
    // limit no longer applies.
    EXPECT_EQ(filtered->text(), QString("abde")) << "the filter replaces the length limit";

    LCocoaTextInputImpl* refusing = Input(35);
    // Setting a null filter does not mean unfiltered: the field then refuses whatever is typed.
    LTextInputSetFilter(&window, 35, nullptr);
    QTest::keyClicks(refusing, "abc");
    EXPECT_EQ(refusing->text(), QString());

    LCocoaTextInputImpl* number = Input(36);
    number->SetNumberOnly();
    LTextInputSetFilter(&window, 36, OnlyLowerCase);
    QTest::keyClicks(number, "4a2");
    // A number-only field keeps its own rule. Had the filter taken over, the a would have stayed
    // and the digits gone.
    EXPECT_EQ(number->text(), QString("42"));
}

TEST_F(TextFields, StaticLabelsWrapWhenTallOrTooWide) {
    struct Case {
        QSize size;
        const char* text;
        bool oneLine;
    };
    // The same short text is drawn on one line at height 20 but not at height 40, where there is
    // room for more lines. The last label is low enough for one line but, at 40 wide, too narrow
    // for its text.
    const Case cases[] = {
        {{300, 20}, "Short", true},
        {{300, 40}, "Short", false},
        {{40, 20}, "A text much wider than its label", false},
    };
    for (const Case& c : cases) {
        LCocoaTextStaticImpl* label =
            LCocoaTextStaticImpl::StaticWithString(c.text, QRect(QPoint(0, 100), c.size), &window, ViewOf(window));
        EXPECT_EQ(label->DrawsOnOneLine(), c.oneLine) << c.text;
        delete label;
    }
}

// Counts the calls from a numeric input. The input keeps a pointer to it, so it must be detached
// before it goes out of scope.
class Observer : public LDecimalInputControlNotify {
public:
    void OnReturn() override { ++returns; }
    void OnValueChanged() override { ++changes; }
    int returns = 0;
    int changes = 0;
};

TEST_F(TextFields, NumericInputChecksTheRangeWhenEditingEnds) {
    auto* input = new LCocoaInputUpDownImpl(QRect(10, 80, 120, 22), &window, ViewOf(window));
    input->SetID(40);
    input->SetMin(0);
    input->SetMax(10);
    input->SetFormatDouble(2);
    LCocoaTextInputImpl* field = input->TextField();
    // The inner text field takes the id after the control's own: 40 gives 41. Commands and bubbles
    // caused by editing therefore carry 41.
    EXPECT_EQ(field->Tag(), 41);
    EXPECT_EQ(LQtWidget(LFindControlView(window.view, 41)), field);
    // Field, a gap of 3 and the stepper together fill the 120 points exactly.
    EXPECT_EQ(field->width() + 3 + input->Stepper()->width(), input->width());

    field->setFocus();
    field->clear();
    // Emptying the field may itself record a command, so the list is cleared after it and the two
    // ids below stand for the two keys.
    window.commands.clear();
    QTest::keyClicks(field, "12");
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{41, 41})) << "typing carries the field's id";
    QTest::keyClick(field, Qt::Key_Return);
    // The range is checked on Return, not while typing. The message shows the bounds with the two
    // decimals set by SetFormatDouble, and the text stays as typed so that it can be corrected.
    EXPECT_EQ(bubbles.shown, (std::vector<Bubble>{{41, "Please input a number between 0.00 and 10.00"}}));
    EXPECT_EQ(field->text(), QString("12"));

    // A bound missed by single-precision rounding counts as the bound.
    field->setText("10.0000001");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QString("10"));
    EXPECT_EQ(input->Stepper()->Value(), 10);
    EXPECT_EQ(bubbles.shown.size(), 1u);
}

TEST_F(TextFields, NumericInputStepsWithArrowsAndTheStepper) {
    auto* input = new LCocoaInputUpDownImpl(QRect(10, 80, 120, 22), &window, ViewOf(window));
    input->SetID(40);
    input->SetMin(0);
    // A step of 2 in a range up to 3 makes the step from 2 overshoot, which is what tells the
    // field and the stepper apart below.
    input->SetMax(3);
    input->SetStep(2);
    Observer observer;
    input->SetNotify(&observer);
    LCocoaTextInputImpl* field = input->TextField();
    field->setFocus();
    input->SetValue(2);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), QString("4")) << "the field is not clamped";
    EXPECT_EQ(input->Stepper()->Value(), 3) << "the stepper clamps its own copy";
    // Down starts from the field's 4 and gives 2; starting from the stepper's clamped 3 would have
    // given 1.
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), QString("2"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(observer.returns, 1);

    // The stepper's click goes into the field and reports a typed change.
    window.commands.clear();
    // Three points above the lower edge is the half that steps down, so the field goes from 2 to
    // 0.
    QTest::mouseClick(input->Stepper(), Qt::LeftButton, {}, QPoint(5, input->Stepper()->height() - 3));
    EXPECT_EQ(field->text(), QString("0"));
    EXPECT_TRUE(field->TextChanged());
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{41, 41}));
    // A lower bound: it requires that changes were reported, without fixing how many calls one
    // step makes.
    EXPECT_GE(observer.changes, 4);
    // The observer is a local, so the input must let go of it before the test returns.
    input->SetNotify(nullptr);
}

TEST_F(TextFields, ReturnWithoutAnObserverReachesTheField) {
    auto* input = new LCocoaInputUpDownImpl(QRect(10, 80, 120, 22), &window, ViewOf(window));
    input->SetID(40);
    input->TextField()->setFocus();
    window.commands.clear();
    QTest::keyClicks(input->TextField(), "5");
    // Typing the 5 has recorded commands of its own; clearing again leaves what Return causes.
    window.commands.clear();
    QTest::keyClick(input->TextField(), Qt::Key_Return);
    // The field ended its edit: its end-editing command (its own id) and the
    // commit of the value.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{41, 41}));
}

// A numeric input can end its editing after the window object it belongs to
// went: the widgets of a window deleted in full screen stay up, and take keys,
// until full screen has been left. A value out of range shows no bubble for
// the gone window.
TEST_F(TextFields, ANumericInputWhoseWindowWentShowsNoBubble) {
    auto* gone = new RecordingWindow;
    CreateShown(*gone);
    auto* input = new LCocoaInputUpDownImpl(QRect(10, 80, 120, 22), gone, ViewOf(*gone));
    input->SetID(50);
    input->SetMin(0);
    input->SetMax(10);
    LCocoaTextInputImpl* field = input->TextField();
    QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
    ASSERT_FALSE(top.isNull());
    field->setFocus();
    // Focus may arrive some time after it is requested, so wait for it before typing.
    ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
    field->clear();

    delete gone;
    // From here on the field is used without its window object. That is possible because full
    // screen keeps the widgets up, so the test stops if the field is not visible.
    ASSERT_TRUE(field->isVisible());
    // 12 is above the maximum of 10, the same kind of entry that brings up a bubble while the
    // window exists.
    QTest::keyClicks(field, "12");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QString("12"));
    EXPECT_TRUE(bubbles.shown.empty());
    // The widgets go once full screen has been left, so the field must not be used after this
    // wait.
    ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
    EXPECT_TRUE(window.commands.empty());
}

// A field can outlive the window object it was made for (a dialog object on
// the stack that has returned while its widgets are still up) and still end
// its editing: nothing is delivered to the gone window, and a window made
// later is not taken for it.
TEST_F(TextFields, AFieldWhoseWindowIsGoneSendsNothing) {
    auto gone = std::make_unique<RecordingWindow>();
    CreateShown(*gone);
    // The command window and the parent view belong to different windows: the field sits in the
    // fixture's view, so it survives when the window it reports to is destroyed.
    auto* field = new LCocoaTextInputImpl(QRect(10, 40, 150, 22), gone.get(), ViewOf(window));
    field->SetTag(41);
    EXPECT_EQ(field->KestWindow(), gone.get());
    gone.reset();
    // The field does not hand out a stale pointer: after the window's end the lookup gives null.
    EXPECT_EQ(field->KestWindow(), nullptr);
    QTest::keyClicks(field, "ab");
    // Emits the signal directly, so the edit ends without a key or a change of focus.
    emit field->editingFinished();
    RunPendingEvents();
    EXPECT_EQ(field->text(), QString("ab"));
    EXPECT_TRUE(window.commands.empty());
}

}  // namespace
