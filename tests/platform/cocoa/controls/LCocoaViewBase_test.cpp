// The framework view base: mouse, wheel, keys and drops reaching the handlers
// a window attaches, and the shared mouse capture.
#include <QApplication>
#include <QCursor>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cocoa/controls/LCocoaMouseCaptureImpl.h"
#include "platform/cocoa/controls/LCocoaViewBase.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/cocoa/desktop/LDragViews.h"
#include "platform/qt/LKeyCodes.h"
#include "tests/support/StringListValues.h"
#include "tests/support/qt/WindowTestKit.h"
#include "tests/support/qt/X11Clicks.h"
#include "ui/framework/LDragDrop.h"
#include "ui/framework/LDropFlavors.h"
#include "ui/framework/LDropTarget.h"
#include "ui/framework/LKeyHandler.h"
#include "ui/framework/LMouseHandler.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::StringsOf;
using tessary::test::ViewOf;

namespace {

// Common ground for the view tests, each of which makes its own windows, views and handlers as
// locals.
class ViewBase : public tessary::test::WindowTest {
protected:
    // The capture is one object shared by all windows and outlives a test. Released here, it
    // cannot keep pointing at a handler that was a local of the test just ended, even when that
    // test stopped halfway.
    void TearDown() override {
        LCocoaMouseCaptureImpl::Shared().ReleaseCapture();
        tessary::test::WindowTest::TearDown();
    }
};

// Writes down what reaches it.
class MouseLog : public LMouseHandler {
public:
    std::vector<std::string> log;

    void OnMouseEnter() override { log.push_back("enter"); }
    void OnMouseLeave() override { log.push_back("leave"); }
    void OnLeftDown(std::int32_t x, std::int32_t y) override { Add("down", x, y); }
    void OnLeftDoubleClick(std::int32_t x, std::int32_t y) override { Add("double", x, y); }
    void OnLeftUp(std::int32_t x, std::int32_t y) override { Add("up", x, y); }
    void OnRightDown(std::int32_t x, std::int32_t y) override { Add("right-down", x, y); }
    void OnRightUp(std::int32_t x, std::int32_t y) override { Add("right-up", x, y); }
    void OnMouseMove(std::int32_t x, std::int32_t y) override { Add("move", x, y); }
    // The position is left out of the wheel entries, since the wheel test compares distances only.
    void OnScrollVertical(std::int32_t, std::int32_t, std::int32_t delta) override {
        log.push_back("wheel " + std::to_string(delta));
    }
    void OnScrollHorizontal(std::int32_t, std::int32_t, std::int32_t delta) override {
        log.push_back("hwheel " + std::to_string(delta));
    }

private:
    // Writes entries such as "down 5,6", so a whole sequence can be compared as a list of strings.
    void Add(const char* what, std::int32_t x, std::int32_t y) {
        log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// A framework view inside the window's view, with a handler attached.
LCocoaViewBase* AddView(RecordingWindow& window, const QRect& rect, LMouseHandler* handler) {
    // The window's view is the Qt parent and deletes this view with itself, so callers need not
    // delete what they get.
    auto* view = new LCocoaViewBase(rect, &window, ViewOf(window));
    // Qt keeps a child hidden when it is added to a parent already on screen, until it is shown
    // itself.
    view->show();
    if (handler) {
        // Filled in before the handler is attached, because attaching may call OnMouseEnter at
        // once when the mouse is already over the view.
        handler->view = LNativeViewOf(view);
        handler->window = &window;
        LViewSetMouseHandler(LNativeViewOf(view), handler);
    }
    return view;
}

}  // namespace

TEST_F(ViewBase, ClicksReachTheHandlerInPixelsOfTheView) {
    RecordingWindow window;
    CreateShown(window);
    // Parks the mouse in the screen's corner before the handler is attached, since attaching looks
    // at where the mouse is.
    QCursor::setPos(0, 0);
    MouseLog log;
    LCocoaViewBase* view = AddView(window, QRect(20, 30, 100, 50), &log);

    // Expected back as 5,6 although the view sits at 20,30 in its window: handlers get the view's
    // own coordinates.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    // Meta is the design's Control: a Control-click is a right click.
    QTest::mouseClick(view, Qt::LeftButton, Qt::MetaModifier, QPoint(7, 8));
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(9, 9));
    const std::vector<std::string> expected = {"down 5,6",       "up 5,6",         "right-down 7,8",
                                               "right-up 7,8",   "right-down 9,9", "right-up 9,9"};
    std::vector<std::string> clicks(log.log.begin(), log.log.end());
    // Takes out the moves only. An enter or leave among the clicks would still make the comparison
    // fail.
    clicks.erase(std::remove_if(clicks.begin(), clicks.end(), [](const std::string& s) { return s.rfind("move", 0) == 0; }),
                 clicks.end());
    EXPECT_EQ(clicks, expected);
}

TEST_F(ViewBase, OnlyAClickCountOfTwoIsADoubleClick) {
    RecordingWindow window;
    CreateShown(window);
    MouseLog log;
    LCocoaViewBase* view = AddView(window, QRect(0, 0, 100, 50), &log);
    // Drops what attaching and showing may have logged, so the list below holds the three clicks
    // alone.
    log.log.clear();
    X11TripleClick(view, QPoint(10, 10));
    // The third press has a click count of three and arrives as a plain "down"; a test for "two or
    // more" would report "double" twice.
    const std::vector<std::string> expected = {"down 10,10", "up 10,10", "double 10,10",
                                               "up 10,10",   "down 10,10", "up 10,10"};
    EXPECT_EQ(log.log, expected);
}

TEST_F(ViewBase, ADragFromOneViewLeavesTheOthersUncalled) {
    RecordingWindow window;
    CreateShown(window);
    QCursor::setPos(0, 0);
    MouseLog a, b;
    LCocoaViewBase* from = AddView(window, QRect(0, 0, 50, 50), &a);
    LCocoaViewBase* across = AddView(window, QRect(100, 0, 50, 50), &b);

    QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // In the coordinates of the first view, which starts at 0, this is x 120 of the window and so
    // lies inside the second view, at x 100 to 150.
    QTest::mouseMove(from, QPoint(120, 10));  // over the other view, button held
    EXPECT_EQ(LCocoaViewBase::DraggedView(), from);
    // Enter and leave of another view while the drag runs change its flag only.
    QEnterEvent enter(QPointF(5, 5), QPointF(105, 5), across->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(across, &enter);
    EXPECT_TRUE(across->MouseIsIn());
    QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));

    // The message is put together only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(b.log.empty()) << b.log.front();
    // The lines below index from the end of the log, so a shorter one has to stop the test here.
    ASSERT_GE(a.log.size(), 3u);
    // The release is still given in the first view's coordinates, even though it happens over the
    // second.
    EXPECT_EQ(a.log[a.log.size() - 2], "up 120,10");
    EXPECT_EQ(a.log.back(), "leave") << "the leave held back during the drag comes at the release";
    EXPECT_EQ(LCocoaViewBase::DraggedView(), nullptr);
}

// The dragged view is kept as one static pointer. It has to be cleared when the view is destroyed,
// or the next mouse event would use a deleted view.
TEST_F(ViewBase, AViewThatGoesAwayStopsBeingTheDraggedView) {
    RecordingWindow window;
    CreateShown(window);
    MouseLog log;
    LCocoaViewBase* view = AddView(window, QRect(0, 0, 50, 50), &log);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(view, QPoint(20, 10));
    ASSERT_EQ(LCocoaViewBase::DraggedView(), view);
    // Destroyed in the middle of the drag, with the button still down.
    delete view;
    EXPECT_EQ(LCocoaViewBase::DraggedView(), nullptr);
    // Ends the press that the deleted view can no longer receive the release of, so the next test
    // starts with the button up.
    QTest::mouseRelease(ViewOf(window), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
}

// Whether a new handler starts with a mouse-entered depends on where the
// mouse is in the view, not on numbers that fall in its frame elsewhere.
TEST_F(ViewBase, ANewHandlerStartsInsideOnlyWhenTheMouseIsOverTheView) {
    RecordingWindow window;
    CreateShown(window);
    // The frame runs from 40 to 100 both ways in the window, which is why the number 50 falls in
    // it.
    auto* view = AddView(window, QRect(40, 40, 60, 60), nullptr);
    // Screen point (50, 50) lies inside the view's frame numbers, not in it.
    QCursor::setPos(50, 50);
    MouseLog outside;
    outside.view = LNativeViewOf(view);
    LViewSetMouseHandler(LNativeViewOf(view), &outside);
    EXPECT_TRUE(outside.log.empty());
    // Detached, so that the second handler is a new one on the same view.
    LViewSetMouseHandler(LNativeViewOf(view), nullptr);

    // This time the point is mapped to the screen, so the mouse really is over the view.
    QCursor::setPos(view->mapToGlobal(QPoint(10, 10)));
    MouseLog inside;
    inside.view = LNativeViewOf(view);
    LViewSetMouseHandler(LNativeViewOf(view), &inside);
    // The entry is there as soon as the handler is attached; no event has been processed in
    // between.
    EXPECT_EQ(inside.log, std::vector<std::string>{"enter"});
}

TEST_F(ViewBase, WheelStepsFromLinesAndPixels) {
    RecordingWindow window;
    CreateShown(window);
    MouseLog log;
    LCocoaViewBase* view = AddView(window, QRect(0, 0, 100, 100), &log);
    log.log.clear();
    struct Case {
        QPoint pixels;
        QPoint angle;
        const char* result;
    };
    // Qt counts 120 angle units to a wheel step. 36 is 0.3 of one, which rounds away from zero to
    // 1 and gives 8; 240 is 2 steps and gives 16. When pixel distances are present they win over
    // the angle, so 3 pixels stay 3 and do not become 8.
    const Case cases[] = {
        {{0, 0}, {0, 36}, "wheel 8"},     // 0.3 lines: one step away from zero, 8 each
        {{0, 0}, {0, -36}, "wheel -8"},
        {{0, 0}, {0, 240}, "wheel 16"},
        {{0, 3}, {0, 36}, "wheel 3"},     // precise pixels as they come
        {{0, 0}, {-120, 0}, "hwheel -8"},  // no vertical delta: the horizontal one
    };
    for (const Case& c : cases) {
        const QPointF at(10, 10);
        QWheelEvent wheel(at, view->mapToGlobal(at), c.pixels, c.angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        // Guards back() on the next line against an empty log.
        ASSERT_FALSE(log.log.empty());
        EXPECT_EQ(log.log.back(), c.result);
    }
    QWheelEvent none(QPointF(1, 1), view->mapToGlobal(QPointF(1, 1)), QPoint(), QPoint(), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    const std::size_t before = log.log.size();
    QApplication::sendEvent(view, &none);
    // An event with no distance in either direction is not passed on as a step of 0.
    EXPECT_EQ(log.log.size(), before);
}

namespace {

// Writes down each key call, characters as decimal numbers and key codes in hex, so the order of
// down, character and up can be compared.
class KeyLog : public LKeyHandler {
public:
    std::vector<std::string> log;
    // What OnKeyDown answers. With false the key goes on to OnChar, as "char 98" following "down
    // 42" shows.
    bool takeDown = false;

    bool OnChar(std::int8_t c) override {
        log.push_back("char " + std::to_string(int(c)));
        return true;
    }
    // The comma runs the note first and then gives the answer, so the key is logged whatever is
    // answered.
    bool OnKeyDown(std::uint64_t code) override { return Note("down", code), takeDown; }
    bool OnKeyUp(std::uint64_t code) override { return Note("up", code), true; }

private:
    void Note(const char* what, std::uint64_t code) {
        char text[64];
        // The cast makes the argument match %llx on platforms where std::uint64_t is unsigned
        // long.
        std::snprintf(text, sizeof text, "%s %llx", what, static_cast<unsigned long long>(code));
        log.push_back(text);
    }
};

}  // namespace

TEST_F(ViewBase, KeysAndModifierKeysReachTheKeyHandler) {
    RecordingWindow window;
    CreateShown(window);
    auto* view = AddView(window, QRect(0, 0, 50, 50), nullptr);
    KeyLog keys;
    LViewSetKeyHandler(LNativeViewOf(view), &keys);
    KeyLog second;
    LViewSetKeyHandler(LNativeViewOf(view), &second);  // the first keeps the view
    view->setFocus();
    // The modifier state is set without naming a view, so it is shared; cleared here, nothing held
    // in an earlier test leaks into the codes below.
    LSetCurrentKeyState(0);

    QTest::keyPress(view, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyRelease(view, Qt::Key_Shift, Qt::NoModifier);
    QTest::keyClick(view, Qt::Key_B);
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);  // Command: no character
    QTest::keyClick(view, Qt::Key_F5);
    // The codes are in hex. 42 is the letter B, and a held modifier is added to it: 10000 + 42 =
    // 10042. Pressing B with a modifier also presses and releases the modifier itself, so that
    // step gives four entries.
    const std::vector<std::string> expected = {
        "down 20000",    "up 20000",                   // Shift alone: one change each way
        "down 42",       "char 98",  "up 42",          // b types 'b'
        "down 10000",    "down 10042", "up 42", "up 10000",  // Command: no character; key-ups carry no modifiers
        "down 60000000", "char 16",  "up 60000000",    // F5 travels by key code, types 0x10
    };
    EXPECT_EQ(keys.log, expected);
    // The handler attached second heard nothing at all, not even the modifier changes.
    EXPECT_TRUE(second.log.empty());
}

namespace {

// A drop target that writes down its drops; with a second flavor it takes
// that one too.
class DropLog : public LDropTarget {
public:
    DropLog(LWindow* window, std::uint32_t flavor, std::uint32_t also = kLFlavorNone)
        : LDropTarget(window, flavor), also_(also) {}
    bool AcceptsFlavor(std::uint32_t flavor) override {
        // The test against kLFlavorNone keeps a target with a single flavor from accepting "no
        // flavor", which is the default of the second one.
        return flavor == acceptedFlavor || (also_ != kLFlavorNone && flavor == also_);
    }
    void OnDragEnter(LDragPoint at) override { entered = at; }
    // Copies the files and bytes into its own strings, so a test can compare them after the drag
    // is over. Only the kinds present are copied, and the bytes go by their size, with no need for
    // a terminator.
    void OnDrop(std::uint32_t flavor, const LDropData& data, LDragPoint at) override {
        droppedFlavor = flavor;
        dropped = at;
        if (data.files) droppedFiles = StringsOf(*data.files);
        if (data.bytes) bytes.assign(static_cast<const char*>(data.bytes), data.size);
    }
    LDragPoint entered, dropped;
    std::uint32_t droppedFlavor = 0;
    std::vector<std::string> droppedFiles;
    std::string bytes;

private:
    std::uint32_t also_;
};

// Takes the drops no target takes and reads their files.
class Handler : public LDragDropHandler {
public:
    // Gets just the drag and has to read the files out of it itself, unlike a target, which is
    // handed them ready.
    void PerformDrop(const LDragInfo& drag) override {
        ++drops;
        LStringList list;
        LDropCollectFiles(drag, &list);
        files = StringsOf(list);
    }
    int drops = 0;
    std::vector<std::string> files;
};

// Drags from another application: Qt names no source for them.
bool Drop(QWidget* view, QMimeData* data, QPoint at = QPoint(5, 5)) {
    // Plays a drag in the order Qt delivers it: first the enter, then the drop. A view that
    // refuses the enter gets no drop, and the answer is false.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    return drop.isAccepted();
}

// The data can live on the stack, because both events are handled before the inner call returns.
bool Drop(QWidget* view, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    return Drop(view, &data);
}

}  // namespace

TEST_F(ViewBase, FilesDroppedFromAnotherApplicationArriveSortedWithoutRegardToCase) {
    RecordingWindow window;
    CreateShown(window);
    auto* view = AddView(window, QRect(10, 20, 50, 50), nullptr);
    DropLog files(&window, kLFlavorFiles);
    LViewSetDropTarget(LNativeViewOf(view), &files);
    // One of the four is a web address and not a local file, so three paths are expected.
    const QList<QUrl> urls = {QUrl::fromLocalFile("/tmp/b c.zip"), QUrl::fromLocalFile("/tmp/A.zip"),
                              QUrl("https://example.invalid/x"), QUrl::fromLocalFile("/tmp/a-ü.7z")};
    EXPECT_TRUE(Drop(view, urls));
    EXPECT_EQ(files.droppedFlavor, kLFlavorFiles);
    // Without regard to case the first two differ after the "a", where "-" sorts before ".".
    // Sorted by plain character codes, "/tmp/A.zip" would come first.
    EXPECT_EQ(files.droppedFiles, (std::vector<std::string>{"/tmp/a-ü.7z", "/tmp/A.zip", "/tmp/b c.zip"}));
    // The drop point 5,5 of the view plus the view's place 10,20 in the window.
    EXPECT_EQ(files.entered, (LDragPoint{15, 25})) << "in pixels of the window's view";
    EXPECT_EQ(files.dropped, (LDragPoint{15, 25}));
    EXPECT_EQ(files.pasteboard, nullptr) << "the drag is forgotten afterwards";
    EXPECT_EQ(files.files.count, 0u);

    // A drag without files offers nothing a target of files takes.
    QMimeData text;
    text.setText("no files here");
    // Refused at the enter already, so no drop was sent.
    EXPECT_FALSE(Drop(view, &text));

    // Another flavor takes drags of this application only, unless a handler
    // takes the rest.
    DropLog own(&window, LFourCC("TEXT"));
    LViewSetDropTarget(LNativeViewOf(view), &own);
    // The same files that the first target took are refused here, which shows that the target and
    // not the view decides.
    EXPECT_FALSE(Drop(view, urls));
    Handler handler;
    LViewSetDragDropHandler(LNativeViewOf(view), &handler);
    EXPECT_EQ(LViewGetDragDropHandler(LNativeViewOf(view)), &handler);
    // Accepted now although the target is still attached: the handler is the fallback for what the
    // target leaves.
    EXPECT_TRUE(Drop(view, urls));
    EXPECT_EQ(handler.drops, 1);
    EXPECT_EQ(handler.files, (std::vector<std::string>{"/tmp/a-ü.7z", "/tmp/A.zip", "/tmp/b c.zip"}));
    // The target was passed over and did not get the files as well.
    EXPECT_TRUE(own.droppedFiles.empty());
}

// The target's main flavor is files, but the drag holds only text, so the second flavor has to be
// found and its bytes handed over.
TEST_F(ViewBase, ATargetOfFilesThatAlsoTakesTextGetsTheDroppedBytes) {
    RecordingWindow window;
    CreateShown(window);
    auto* view = AddView(window, QRect(0, 0, 50, 50), nullptr);
    // Turns the type name into the flavor number that the drop will be reported with.
    const std::uint32_t plainText = LDropTypeToFlavor("text/plain");
    DropLog target(&window, kLFlavorFiles, plainText);
    LViewSetDropTarget(LNativeViewOf(view), &target);
    QMimeData text;
    text.setText("dropped words");
    EXPECT_TRUE(Drop(view, &text, QPoint(7, 9)));
    EXPECT_EQ(target.droppedFlavor, plainText);
    EXPECT_EQ(target.bytes, "dropped words");
    // The view sits at the window's origin, so the point comes back unchanged.
    EXPECT_EQ(target.dropped, (LDragPoint{7, 9}));
}

// The views of a window deleted in full screen stay up, and take keys and
// drags, until full screen has been left. Their handlers belong to the
// window that went: none of them hears anything more.
TEST_F(ViewBase, AViewWhoseWindowWentPassesOnNoKeysOrDrops) {
    // Created with new because the test deletes it halfway through.
    auto* gone = new RecordingWindow;
    CreateShown(*gone);
    // Three views, each with a different kind of receiver: a key handler, a drop target and a
    // drag-and-drop handler.
    auto* keyed = AddView(*gone, QRect(0, 0, 50, 50), nullptr);
    auto* targeted = AddView(*gone, QRect(60, 0, 50, 50), nullptr);
    auto* handled = AddView(*gone, QRect(120, 0, 50, 50), nullptr);
    KeyLog keys;
    LViewSetKeyHandler(LNativeViewOf(keyed), &keys);
    DropLog target(gone, kLFlavorFiles, LDropTypeToFlavor("text/plain"));
    LViewSetDropTarget(LNativeViewOf(targeted), &target);
    Handler handler;
    LViewSetDragDropHandler(LNativeViewOf(handled), &handler);
    // Becomes null by itself when the top-level widget is destroyed, so the test can tell whether
    // the views are still up.
    QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
    ASSERT_FALSE(top.isNull());
    keyed->setFocus();
    LSetCurrentKeyState(0);
    QMimeData text;
    text.setText("dropped words");
    QTest::keyClick(keyed, Qt::Key_B);
    ASSERT_FALSE(keys.log.empty()) << "keys reach the handler while the window exists";
    // Each receiver has to work before the window goes; otherwise the silence checked afterwards
    // would prove nothing.
    ASSERT_TRUE(Drop(targeted, &text));
    ASSERT_TRUE(Drop(handled, &text));
    ASSERT_EQ(handler.drops, 1);

    // Ends the window while its views are still on screen. The receivers are locals of the test
    // and still exist, so any call that got through would show up in their logs.
    delete gone;
    ASSERT_FALSE(top.isNull());
    // The view must still be up to take the events below.
    ASSERT_TRUE(keyed->isVisible());
    // Emptied so that whatever turns up from here on came after the window went.
    keys.log.clear();
    target.bytes.clear();
    QTest::keyClick(keyed, Qt::Key_B);
    // A modifier key alone is tried as well, since it reaches the handler as a change of state and
    // not as a typed key.
    QTest::keyClick(keyed, Qt::Key_Shift);
    EXPECT_TRUE(keys.log.empty());
    EXPECT_FALSE(Drop(targeted, &text));
    EXPECT_TRUE(target.bytes.empty());
    EXPECT_FALSE(Drop(handled, &text));
    // Still the one drop from before the window went.
    EXPECT_EQ(handler.drops, 1);
    // Waits until full screen has been left and the widgets are gone, so they do not stay on into
    // the next test.
    ASSERT_TRUE(tessary::test::WaitFor([&] { return top.isNull(); }));
}

// A key handler may close its window as a key goes down (a dialog's Escape).
// In full screen the window's views stay up a while: the key types nothing
// more into the window that went.
TEST_F(ViewBase, AKeyThatEndsItsWindowTypesNothingMore) {
    class Ending : public KeyLog {
    public:
        RecordingWindow* window = nullptr;
        bool OnKeyDown(std::uint64_t code) override {
            // Logged before the window is deleted, so the press appears in the list compared
            // below.
            KeyLog::OnKeyDown(code);
            // The pointer is set to null before the delete runs, so a second key-down would delete
            // nothing.
            delete std::exchange(window, nullptr);
            // False leaves the key untaken, which would normally bring "char 98" next. That
            // character is what must not come.
            return false;
        }
    } keys;
    auto* gone = new RecordingWindow;
    CreateShown(*gone);
    auto* keyed = AddView(*gone, QRect(0, 0, 50, 50), nullptr);
    keys.window = gone;
    LViewSetKeyHandler(LNativeViewOf(keyed), &keys);
    QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
    ASSERT_FALSE(top.isNull());
    // Notices if the view is destroyed during the key press, before the raw pointer is used again.
    QPointer<QWidget> view = keyed;
    keyed->setFocus();
    LSetCurrentKeyState(0);

    // The window is deleted inside this call, while the view is still handling the press.
    QTest::keyPress(keyed, Qt::Key_B);
    ASSERT_FALSE(view.isNull()) << "the view stays up in full screen";
    QTest::keyRelease(keyed, Qt::Key_B);
    // Neither the character nor the release follows the press.
    EXPECT_EQ(keys.log, (std::vector<std::string>{"down 42"}));
    ASSERT_TRUE(tessary::test::WaitFor([&] { return top.isNull(); }));
}

TEST_F(ViewBase, TheCaptureGoesToOneHandlerAndEndsWithItsView) {
    RecordingWindow window;
    CreateShown(window);
    MouseLog first, second, other;
    LCocoaViewBase* a = AddView(window, QRect(0, 0, 40, 40), &first);
    // Held by a unique_ptr so the test can destroy it early. Qt then takes it off the parent's
    // list, so the window does not delete it again.
    auto b = std::unique_ptr<LCocoaViewBase>(AddView(window, QRect(50, 0, 40, 40), &second));
    LCocoaViewBase* c = AddView(window, QRect(100, 0, 40, 40), &other);
    LCocoaMouseCaptureImpl& capture = LCocoaMouseCaptureImpl::Shared();

    // SetCapture answers the handler that held the capture before, and null when there was none.
    EXPECT_EQ(capture.SetCapture(&first, a), nullptr);
    EXPECT_EQ(capture.SetCapture(&second, b.get()), &first) << "taking it again answers the first holder";
    EXPECT_TRUE(capture.HasMonitor());
    // Emptied so that only the click below is counted.
    other.log.clear();
    second.log.clear();
    // A click on another view goes to the capturing view's handler.
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(other.log.empty());
    ASSERT_FALSE(second.log.empty());
    // The click at 5 in a view that starts at 100 is x 105 of the window; the capturing view
    // starts at 50, so it sees 55.
    EXPECT_EQ(second.log.back(), "up 55,5") << "in pixels of the capturing view";

    // Nobody releases the capture by hand: destroying the view has to end it and remove the
    // monitor too.
    b.reset();  // the capturing view goes away
    EXPECT_EQ(capture.GetCapture(), nullptr);
    EXPECT_FALSE(capture.HasMonitor());
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(other.log.empty()) << "clicks reach their own view again";
}

TEST_F(ViewBase, ADestroyedHandlerReleasesTheCapture) {
    RecordingWindow window;
    CreateShown(window);
    // On the heap, so it can be destroyed while the view it is attached to lives on.
    auto handler = std::make_unique<MouseLog>();
    LCocoaViewBase* view = AddView(window, QRect(0, 0, 40, 40), handler.get());
    LCocoaMouseCaptureImpl::Shared().SetCapture(handler.get(), view);
    // The handler's end has to clear two pointers to it, the one in the capture and the one in the
    // view.
    handler.reset();
    EXPECT_EQ(LCocoaMouseCaptureImpl::Shared().GetCapture(), nullptr);
    EXPECT_EQ(LViewGetMouseHandler(LNativeViewOf(view)), nullptr);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // nothing left to call
}

// A control's capture ends when its window stops being the active window
// (another window becomes key), and also when the window record is gone.
TEST_F(ViewBase, AnotherWindowBecomingKeyReleasesTheCapture) {
    RecordingWindow window;
    CreateShown(window);
    RecordingWindow other;
    CreateShown(other);
    MouseLog handler;
    LCocoaViewBase* view = AddView(window, QRect(0, 0, 40, 40), &handler);
    QWidget* top = ViewOf(window)->window();
    top->activateWindow();
    // Activation goes through the window system and may come later, so the test waits for it.
    // Captured too early, the change of active window could fall after the capture.
    ASSERT_TRUE(tessary::test::WaitFor([&] { return QApplication::activeWindow() == top; }));
    LCocoaMouseCaptureImpl::Shared().SetCapture(&handler, view);
    // Shows the capture is in place, so the null below can only mean that it was released.
    ASSERT_EQ(LCocoaMouseCaptureImpl::Shared().GetCapture(), &handler);

    ViewOf(other)->window()->activateWindow();
    ASSERT_TRUE(tessary::test::WaitFor([&] { return QApplication::activeWindow() == ViewOf(other)->window(); }));
    EXPECT_EQ(LCocoaMouseCaptureImpl::Shared().GetCapture(), nullptr);
    // The monitor goes with the capture, so it no longer steers clicks away from the other window.
    EXPECT_FALSE(LCocoaMouseCaptureImpl::Shared().HasMonitor());
}
