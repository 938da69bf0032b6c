// A drawn panel shown in a real window through its paint-control host: input
// driven by QTest reaches the elements, notifications reach the window, the
// panel paints the view, and the capture and binding end cleanly.
#include "ui/drawn/LDrawPanelHost.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include "platform/cocoa/controls/LCocoaMouseCaptureImpl.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/drawn/LDrawButton.h"
#include "ui/drawn/LDrawPanel.h"
#include "ui/drawn/LDrawRegistry.h"
#include "ui/drawn/LDrawTextField.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

constexpr std::int32_t kPanelId = 40;

// A window with a 200 x 100 point host view at (10, 10) showing a panel with
// a button (id 21) and a text field (id 22).
class DrawPanelHost : public tessary::test::WindowTest {
protected:
    // The paint control has to exist before Attach, which finds it by its id. The panel starts
    // with no host and id 0 and gets both from the binding. If the ASSERT fails, the test body is
    // skipped but TearDown still runs, so the pointers start as null.
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window);
        LPaintControlCreate(&window, kPanelId, 10, 10, 200, 100, LPaintControlFlags{});
        panel = new LDrawPanel(nullptr, 0, &registry);
        host = new LDrawPanelHost(panel);
        ASSERT_TRUE(host->Attach(&window, kPanelId));
        panel->colour = LMakeRGBColor(0, 0, 255);
        button = panel->AddButton(21, {10, 10, 90, 40});
        field = panel->AddLineEdit(22, {100, 10, 190, 40});
        RunPendingEvents();
    }
    // The host was built on the panel and goes first, while the panel still exists.
    void TearDown() override {
        delete host;
        delete panel;
        WindowTest::TearDown();
    }

    QWidget* HostWidget() const { return LQtWidget(host->hostView); }

    RecordingWindow window;
    LDrawRegistry registry;
    LDrawPanel* panel = nullptr;
    LDrawPanelHost* host = nullptr;
    LDrawButton* button = nullptr;
    LDrawTextField* field = nullptr;
};

}  // namespace

TEST_F(DrawPanelHost, BindingHandsThePanelTheHostAndTheViewSize) {
    EXPECT_EQ(panel->host, host);
    EXPECT_EQ(panel->controlId, kPanelId);
    EXPECT_EQ(host->Window(), &window);
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->Height(), 100);

    // A view of another kind leaves both unbound.
    LDrawPanel other(nullptr, 0, &registry);
    LDrawPanelHost wrong(&other);
    EXPECT_FALSE(wrong.Attach(&window, 999));
    EXPECT_EQ(other.host, nullptr);
}

TEST_F(DrawPanelHost, AClickOnADrawnButtonReachesTheWindow) {
    window.commands.clear();
    QTest::mouseMove(HostWidget(), QPoint(50, 25));
    QTest::mouseClick(HostWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
    // The command may arrive after the click call has returned, so the test waits for it. The
    // ASSERT also keeps front() from being called on an empty vector.
    ASSERT_TRUE(WaitFor([&] { return !window.commands.empty(); }));
    EXPECT_EQ(window.commands.front(), (RecordingWindow::Command{21, 0}));
    EXPECT_EQ(LCocoaMouseCaptureImpl::Shared().GetCapture(), nullptr);
}

TEST_F(DrawPanelHost, TypedCharactersReachTheFocusedFieldBeyondLatin1) {
    // Two focuses are needed: the panel's own, which picks the field, and the widget's, which
    // marks the view as the one being typed into.
    field->SetFocus(field->handle, true);
    HostWidget()->setFocus();
    for (const QString& text : {QStringLiteral("a"), QStringLiteral("é"), QStringLiteral("ж"), QStringLiteral("€")}) {
        // The key code is 0, so the character can only come from the event's text. The last two
        // letters, U+0436 and U+20AC, do not fit in one byte and would be lost on a narrow path.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(HostWidget(), &press);
    }
    EXPECT_EQ(field->value, u"aéж€");
}

TEST_F(DrawPanelHost, CopyAndPasteInADrawnFieldGoThroughTheSystemClipboard) {
    field->SetFocus(field->handle, true);
    HostWidget()->setFocus();
    for (const QString& text : {QStringLiteral("a"), QStringLiteral("ж"), QStringLiteral("€")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(HostWidget(), &press);
    }
    // Command is the Control key here.
    QTest::keyClick(HostWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(HostWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("aж€"));

    // Setting the clipboard directly, past the field, shows that a paste reads the system's text
    // and not a copy kept from the Control-C above.
    QApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    QTest::keyClick(HostWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->value, u"from elsewhere");
}

TEST_F(DrawPanelHost, ThePanelPaintsItsView) {
    // Grabbing renders the widget at once, so the colour must come from the panel painting during
    // this call.
    const QImage image = HostWidget()->grab().toImage();
    // Away from the elements the panel's own colour shows.
    EXPECT_EQ(image.pixelColor(5, 90), QColor(0, 0, 255));
}

TEST_F(DrawPanelHost, AtScaleTwoThePanelWorksInPixels) {
    // The window has to land where the device pixel ratio is 2, and the first wait confirms that
    // it did. The second waits for the panel's new size: the view stays 200 x 100 points, which
    // makes 400 x 200 pixels.
    LWindowSetRect(&window, 1440 + 200, 100, 400, 300, false);
    ASSERT_TRUE(WaitFor([&] { return ViewOf(window)->devicePixelRatioF() == 2.0; }));
    ASSERT_TRUE(WaitFor([&] { return panel->Width() == 400 && panel->Height() == 200; }));
    // Point (25, 12) is pixel (50, 24), inside the button.
    window.commands.clear();
    QTest::mouseMove(HostWidget(), QPoint(25, 12));
    QTest::mouseClick(HostWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(25, 12));
    ASSERT_TRUE(WaitFor([&] { return !window.commands.empty(); }));
    EXPECT_EQ(window.commands.front(), (RecordingWindow::Command{21, 0}));
}

TEST_F(DrawPanelHost, UnbindingReleasesThePanelsCaptureAndEndsTheBinding) {
    // The widget is fetched before unbinding because HostWidget reads it through the host, and the
    // release at the end still needs it.
    QWidget* view = HostWidget();
    QTest::mouseMove(view, QPoint(50, 25));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
    // A press without its release leaves the panel holding the capture. If it did not, the checks
    // after Unbind would pass without proving anything.
    ASSERT_TRUE(panel->capturing);
    EXPECT_EQ(LCocoaMouseCaptureImpl::Shared().GetCapture(), &host->mouseHandler);

    host->Unbind();
    EXPECT_EQ(LCocoaMouseCaptureImpl::Shared().GetCapture(), nullptr);
    EXPECT_FALSE(panel->capturing);
    EXPECT_EQ(panel->host, nullptr);
    EXPECT_FALSE(host->IsBound());
    // Requests of an unbound host do nothing.
    host->InvalidateRect(0, 0, 10, 10);
    // These calls pass if they return normally, and the host must not need a panel or a view to
    // answer them.
    host->SendCommand(21, 0);
    host->PlaceControl(0, 0, 10, 10);
    // The view outlives the binding and still gets the release of the earlier press. Running the
    // pending events makes anything left in the queue act here, before TearDown deletes the host
    // and the panel.
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
    RunPendingEvents();
}
