/*
 * Drives a scroll view of labels through a test panel and checks its bars, offsets, notifications,
 * EnsureVisible and clean-up. The fixture's Content swaps the labels for a single one of the
 * wanted size and then calls UpdateScrollBars, after which the tests read the view's fields.
 * Offsets are zero or negative: the lowest one is the visible size minus the content size, and
 * content moves up as the offset falls.
 */
#include "ui/drawn/LDrawScrollView.h"

#include <gtest/gtest.h>

#include "tests/ui/drawn/DrawnTestSupport.h"
#include "ui/drawn/LDrawLabel.h"
#include "ui/drawn/LDrawRegistry.h"
#include "ui/drawn/LDrawScrollBar.h"

using tessary::test::Box;
using tessary::test::PanelFixture;

namespace {

// A scroll view whose content is its children (a view of 200 x 100 at
// (20, 20); bars of ScaleX(3) = 24 pixels).
class ChildView : public LDrawScrollView {
public:
    using LDrawScrollView::LDrawScrollView;
    void OnCreate() override {
        CreateStep();
        CreateScrollBars();
    }
    // Calls the container's Clear by its qualified name, because the scroll view's own Clear also
    // destroys the bars, which Content still needs.
    void RemoveChildren() { LDrawContainer::Clear(); }
    LDrawLabel* AddChild(std::int32_t childId, const LDrawRect& r) {
        auto* child = new LDrawLabel(this, childId);
        child->rect = r;
        AppendChild(child);
        registry->Register(child);
        child->OnCreate();
        return child;
    }
};

struct ViewFixture : PanelFixture {
    ViewFixture() { view = panel->Adopt(new ChildView(panel, 500, Box(20, 20, 220, 120)), Box(20, 20, 220, 120)); }
    void Content(float width, float height) {
        view->RemoveChildren();
        view->AddChild(1, Box(0, 0, width, height));
        view->UpdateScrollBars();
    }
    ChildView* view = nullptr;
};

}  // namespace

TEST(DrawScrollView, ShowsTheBarsTheContentNeeds) {
    // Each bar takes 24 pixels from the other direction. At 200 x 101 the vertical bar leaves a
    // width of 176, so 200 no longer fits and both bars show, while 170 still fits. At 201 x 50
    // the 76 pixels left above the horizontal bar are enough.
    struct Case {
        float width, height;
        bool vertical, horizontal;
    } cases[] = {
        {200, 100, false, false},  // exactly the size
        {200, 101, true, true},    // one pixel taller: the vertical bar narrows the width
        {170, 101, true, false},
        {201, 50, false, true},
        {201, 90, true, true},     // the horizontal bar leaves 76 pixels of height
    };
    for (const Case& c : cases) {
        ViewFixture f;
        f.Content(c.width, c.height);
        EXPECT_EQ(f.view->verticalBarShown, c.vertical) << c.width << "x" << c.height;
        EXPECT_EQ(f.view->horizontalBarShown, c.horizontal) << c.width << "x" << c.height;
        EXPECT_EQ(f.view->verticalBar->visible, c.vertical);
        EXPECT_EQ(f.view->corner->visible, c.vertical && c.horizontal);
    }
}

TEST(DrawScrollView, OffsetsStayInRangeAndComeBackWhenTheContentShrinks) {
    ViewFixture f;
    f.Content(150, 400);
    // The parameter is an unsigned 64-bit value, so a negative offset is sign-extended first. The
    // range here is 100 - 400 = -300 up to 0.
    f.view->Send(kLDrawSetVerticalOffset, std::uint64_t(std::int64_t(-1000)));
    EXPECT_EQ(f.view->verticalOffset, -300);
    f.view->Send(kLDrawSetVerticalOffset, 50);
    EXPECT_EQ(f.view->verticalOffset, 0);
    f.view->Send(kLDrawSetVerticalOffset, std::uint64_t(std::int64_t(-120)));
    std::int32_t offset = 0;
    f.view->SendPointer(kLDrawGetVerticalOffset, &offset, sizeof offset);
    EXPECT_EQ(offset, -120);
    // Children are placed in scrolled coordinates.
    LDrawElement* child = f.view->children;
    EXPECT_EQ(child->GetHostRect().top, 20 - 120);

    f.Content(150, 80);
    EXPECT_EQ(f.view->verticalOffset, 0);
    EXPECT_FALSE(f.view->verticalBarShown);
}

TEST(DrawScrollView, BarNotificationsScrollAndOtherNotificationsPassThrough) {
    ViewFixture f;
    f.Content(150, 400);
    // The down arrow of the vertical bar: one line step at once.
    LDrawScrollBar* bar = f.view->verticalBar;
    // The bar's rectangle is relative to the view, so the view's origin of 20 is added to get
    // panel coordinates.
    const int x = 20 + int(bar->rect.left) + 10;
    const int y = 20 + int(bar->rect.bottom) - 5;
    f.Move(x, y);
    f.panel->OnHostLButtonDown(x, y);
    f.panel->OnHostLButtonUp(x, y);
    EXPECT_EQ(f.view->verticalOffset, -20);
    std::int32_t last[2] = {};
    f.view->SendPointer(kLDrawGetLastScroll, last, sizeof last);
    EXPECT_EQ(last[0], 1);
    EXPECT_EQ(last[1], 501);
    EXPECT_EQ(f.host.commands.back(), (std::pair<int, int>{500, 1}));

    // A child's notification keeps its own id and code, and the last-scroll record falls back to
    // 0, so a receiver can tell it from a scroll.
    f.view->children->Notify(9);
    EXPECT_EQ(f.host.commands.back(), (std::pair<int, int>{1, 9}));
    f.view->SendPointer(kLDrawGetLastScroll, last, sizeof last);
    EXPECT_EQ(last[0], 0);
}

TEST(DrawScrollView, EnsureVisibleScrollsAChildIntoView) {
    ViewFixture f;
    f.Content(150, 100);
    f.view->AddChild(2, Box(0, 300, 100, 330));
    f.view->UpdateScrollBars();
    ASSERT_TRUE(f.view->verticalBarShown);
    f.view->EnsureVisible(2, 0);
    const LDrawRect client = f.view->ClientRect();
    // 300 + 30 is the child's bottom edge in the content; the offset and the view's top of 20 turn
    // it into a panel coordinate.
    EXPECT_LE(300 + f.view->verticalOffset + 20 + 30, client.bottom);
    EXPECT_LT(f.view->verticalOffset, 0);
}

TEST(DrawScrollView, ClearingDestroysTheBarsAndTheChildren) {
    ViewFixture f;
    f.Content(150, 400);
    // The handle is saved first because Clear nulls the pointer. Looking up a handle that is gone
    // gives the shared null element, not nullptr.
    const std::uint64_t bar = f.view->verticalBarHandle;
    ASSERT_EQ(f.registry.Lookup(bar), f.view->verticalBar);
    f.view->Clear();
    EXPECT_EQ(f.view->verticalBar, nullptr);
    EXPECT_EQ(f.view->children, nullptr);
    EXPECT_EQ(f.registry.Lookup(bar), LDrawNullElement());
}
