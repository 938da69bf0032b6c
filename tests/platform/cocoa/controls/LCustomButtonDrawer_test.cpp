// A window drawing its own push buttons through a drawer attached by id.
#include <QCursor>
#include <QImage>
#include <QTest>
#include <memory>
#include <vector>

#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LCustomButtonDrawer.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;

namespace {

// Attaches a drawer to a push button by id and checks that the button then paints and sends
// commands through it. The drawer finds the button through the window it was given, so SetWindow
// has to come before any call that names an id; without a window such calls do nothing. Painting
// is triggered by rendering the button into an image, and the recording drawer notes the id of
// each request. The button and the drawer can end in either order, and the tests also cover a
// drawer that goes first.
class RecordingDrawer : public LCustomButtonDrawer {
public:
    void DrawButton(LPaintContext&, std::int32_t id) override { drawn.push_back(id); }
    std::vector<std::int32_t> drawn;
};

class CustomButtonDrawer : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window);
        LButtonCreatePush(&window, 5, "Push", 10, 10, 80, 21);
        button = dynamic_cast<LCocoaButtonImpl*>(LQtWidget(LFindControlView(window.view, 5)));
        // If this fails during SetUp, the test framework skips the test body, so the tests can use
        // the pointer without checking it.
        ASSERT_NE(button, nullptr);
    }

    RecordingWindow window;
    LCocoaButtonImpl* button = nullptr;
};

TEST_F(CustomButtonDrawer, AnAttachedButtonPaintsThroughTheDrawer) {
    RecordingDrawer drawer;
    drawer.SetWindow(&window);
    // Switched on beforehand to show that attaching turns it off: a button drawn by its owner has
    // no border of its own to show on hover.
    button->SetShowsBorderOnlyWhileMouseInside(true);
    drawer.AttachToButton(5);
    EXPECT_TRUE(button->IsCustomDraw());
    EXPECT_FALSE(button->ShowsBorderOnlyWhileMouseInside());
    QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
    button->render(&image);
    // One render may ask for more than one drawing, so only the ids are checked and not how many
    // there are.
    EXPECT_FALSE(drawer.drawn.empty());
    for (std::int32_t id : drawer.drawn) EXPECT_EQ(id, 5);
}

TEST_F(CustomButtonDrawer, AButtonOutlivingItsDrawerPaintsWithoutIt) {
    auto drawer = std::make_unique<RecordingDrawer>();
    drawer->SetWindow(&window);
    drawer->AttachToButton(5);
    drawer.reset();
    // Still drawn by its owner, which has none now: nothing is painted, and
    // (under the sanitizers) nothing calls into the freed drawer.
    EXPECT_TRUE(button->IsCustomDraw());
    QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
    // A colour the button wouldn't paint makes any drawing visible. Each pixel still magenta
    // afterwards is counted, and the count must equal the whole area.
    image.fill(Qt::magenta);
    // The button alone, without the window background behind it.
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int untouched = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) untouched += image.pixelColor(x, y) == QColor(Qt::magenta);
    }
    EXPECT_EQ(untouched, image.width() * image.height());

    // Another drawer takes the button over and paints it.
    RecordingDrawer next;
    next.SetWindow(&window);
    next.AttachToButton(5);
    button->render(&image);
    EXPECT_FALSE(next.drawn.empty());
}

TEST_F(CustomButtonDrawer, NothingHappensWithoutAWindowOrForAnotherControl) {
    RecordingDrawer drawer;
    // The id is valid here, but without a window there is nothing to look it up in, so the button
    // keeps its normal drawing and border.
    drawer.AttachToButton(5);  // no window yet
    drawer.SetBorderOnHover(5, true);
    EXPECT_FALSE(button->IsCustomDraw());
    EXPECT_FALSE(button->ShowsBorderOnlyWhileMouseInside());
    EXPECT_FALSE(drawer.IsMouseOverButton(5));

    drawer.SetWindow(&window);
    drawer.AttachToButton(99);  // no such control
    drawer.SetButtonCommands(99, 1, 2, true);
    EXPECT_FALSE(drawer.IsMouseOverButton(99));
    EXPECT_FALSE(button->IsCustomDraw());

    // Clearing the window returns the drawer to its first state, in which even a valid id no
    // longer reaches the button.
    drawer.ClearWindow();
    drawer.SetBorderOnHover(5, true);
    EXPECT_FALSE(button->ShowsBorderOnlyWhileMouseInside());
}

TEST_F(CustomButtonDrawer, SeparateCommandsForPressAndReleaseAndTheMouseOverTheButton) {
    RecordingDrawer drawer;
    drawer.SetWindow(&window);
    // The first command, 41, belongs to the release and the second, 40, to the press, so they
    // arrive in the reverse of the argument order. The last argument turns on the border shown
    // only on hover.
    drawer.SetButtonCommands(5, 41, 40, true);
    EXPECT_TRUE(button->ShowsBorderOnlyWhileMouseInside());
    window.commands.clear();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 10));
    RunPendingEvents();
    const std::vector<std::int32_t> ids = window.Ids();
    // Further commands may follow, so only the first two are fixed: 40 on the press, then 41 on
    // the release.
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids.front(), 40);
    EXPECT_EQ(ids[1], 41);

    QCursor::setPos(button->mapToGlobal(QPoint(20, 10)));
    // The answer is stored and not checked at once, because only the second move tells whether
    // this platform lets the cursor be placed at all.
    const bool over = drawer.IsMouseOverButton(5);
    QCursor::setPos(button->mapToGlobal(QPoint(-50, -50)));
    EXPECT_FALSE(drawer.IsMouseOverButton(5));
    // Offscreen platforms may not move the cursor; where it did move, it was over the button.
    if (QCursor::pos() == button->mapToGlobal(QPoint(-50, -50))) {
        EXPECT_TRUE(over);
    }
}

}  // namespace
