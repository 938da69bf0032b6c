// Embedded windows inside a real owner window: creation and registration,
// the first showing, help routed to the owner, client sizes, redraw of
// subviews and the layout that makes room for a scroller.
#include "ui/framework/LEmbeddedWindow.h"

#include <QWidget>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::WaitFor;

namespace {

// Counts the calls it receives. Its one control has id 5, which the tests use to find it and to
// count redraws.
class Page : public LEmbeddedWindow {
public:
    void OnInitDialog() override {
        ++inits;
        LTextStaticCreateForLayout(this, 5, "A long list of settings", LTextStaticFormat{});
    }
    void OnWindowReady() override { ++readies; }
    void UpdateControls() override { ++updates; }
    // Only counts, so RedrawSubviews can be measured by the number of views it visits.
    void RedrawView(LNativeView*) override { ++redrawn; }
    int inits = 0, readies = 0, updates = 0, redrawn = 0;
};

class EmbeddedWindow : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The owner must exist and be shown first, as the pages are created inside its view.
        CreateShown(owner, 500, 400);
    }
    RecordingWindow owner;
};

}  // namespace

TEST_F(EmbeddedWindow, CreatedInsideItsOwnerAndRoutedToIt) {
    Page page;
    ASSERT_TRUE(page.CreateAndShow(&owner));
    EXPECT_EQ(page.inits, 1);
    EXPECT_TRUE(page.created);
    // A lower bound, since the controls may be updated more than once while the page is created
    // and shown.
    EXPECT_GE(page.updates, 1);
    EXPECT_EQ(LWindowGetOwner(&page), &owner);
    EXPECT_EQ(page.ownerWindow, &owner);
    EXPECT_EQ(LQtWidget(page.view)->parentWidget(), LQtWidget(owner.view));
    // The ready call may arrive after CreateAndShow has returned, so it is waited for.
    EXPECT_TRUE(WaitFor([&] { return page.readies == 1; }));

    page.OnHelp();
    EXPECT_TRUE(WaitFor([&] {
        // The ids are kept in a local so that both iterators come from the same container.
        const auto ids = owner.Ids();
        return std::find(ids.begin(), ids.end(), kLCommandHelp) != ids.end();
    }));

    LEmbeddedWindowSetSize(&page, 200, 100);
    std::int32_t width = 0, height = 0;
    page.GetClientSize(&width, &height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);

    page.RedrawSubviews(page.view);
    EXPECT_EQ(page.redrawn, 1);  // its one control
    EXPECT_FALSE(page.Create(nullptr));
}

TEST_F(EmbeddedWindow, ContentTallerThanItsAreaLeavesRoomForTheScroller) {
    Page page;
    // Set before creation, which is when the scroll view is made.
    page.verticalScrolling = true;
    ASSERT_TRUE(page.CreateAndShow(&owner));
    ASSERT_NE(page.scrollView.scrollView, nullptr);
    LEmbeddedWindowSetRect(&page, 0, 0, 300, 200);
    // At 1000 high in an area of 200, the control forces scrolling.
    LDialog::AddControlItem(&page.layoutRoot, 5, 100, 1000, 100, 0);
    const std::int32_t visibleWidth = page.scrollView.GetVisibleWidth();
    ASSERT_GT(visibleWidth, 0);
    page.Layout(0, 0, visibleWidth, page.scrollView.GetVisibleHeight());
    const QWidget* control = LQtWidget(LWindowGetControlView(&page, 5));
    ASSERT_NE(control, nullptr);
    // The page is laid out at the full visible width, and the layout itself takes off the
    // scroller's share.
    EXPECT_EQ(control->width(), visibleWidth - page.GetScrollerWidth());
    std::int32_t width = 0, height = 0;
    LWindowGetSize(&page, &width, &height);
    EXPECT_GE(height, 1000);
}
