// The layout tables over a drawn panel move, show and query the panel's
// child elements by id through element messages.
#include "ui/drawn/LDrawPanelLayout.h"

#include <gtest/gtest.h>

#include "tests/ui/drawn/DrawnTestSupport.h"
#include "ui/drawn/LDrawLabel.h"

using tessary::test::Box;
using tessary::test::PanelFixture;

TEST(DrawPanelLayout, ControlItemsPlaceShowAndAskTheChildWithTheirId) {
    PanelFixture fixture(400, 300);
    LDrawPanel* panel = fixture.panel;
    LDrawLabel* first = panel->AddLabel(1, Box(0, 0, 0, 0));
    LDrawLabel* second = panel->AddLabel(2, Box(0, 0, 0, 0));
    LDrawLabel* twin = panel->AddLabel(2, Box(0, 0, 0, 0));  // a later twin is never addressed

    LDrawLayoutTable table(panel);
    table.Begin(panel);
    table.AddRowWithControl(1, 100, 20, 0, 0)->alignX = 0;
    table.AddRowWithControl(2, 50, 30, 100, 0)->alignX = 0;
    table.AddRowWithControl(7, 10, 10, 0, 0);  // no element has this id: nothing happens
    table.Finish();
    table.Measure(kLLayoutNoLevel);
    table.Layout(panel, 10, 5, 300, 200);

    EXPECT_FLOAT_EQ(first->rect.left, 10);
    EXPECT_FLOAT_EQ(first->rect.right, 110);
    EXPECT_FLOAT_EQ(first->Height(), 20);
    EXPECT_FLOAT_EQ(second->rect.left, 10);
    EXPECT_FLOAT_EQ(second->Width(), 100);  // fills its column, as wide as the widest item
    EXPECT_GT(second->rect.top, first->rect.top);
    EXPECT_TRUE(LDrawRectEmpty(twin->rect));

    table.SetVisible(panel, false);
    EXPECT_FALSE(first->visible);
    EXPECT_FALSE(second->visible);
    EXPECT_TRUE(twin->visible);
    EXPECT_FALSE(LGUILayoutHost<LDrawPanel>::IsControlVisible(panel, 1));
    EXPECT_TRUE(LGUILayoutHost<LDrawPanel>::IsControlVisible(panel, 7)) << "no element: the answer stays true";
    LGUILayoutHost<LDrawPanel>::SetControlVisible(panel, 1, true);
    EXPECT_TRUE(LGUILayoutHost<LDrawPanel>::IsControlVisible(panel, 1));
    EXPECT_TRUE(table.IsVisible(panel));

    // The lookup itself: the first match answers, an unknown id gets 0.
    const LDrawRect moved = Box(1, 2, 3, 4);
    EXPECT_EQ(panel->SendMessageToChild(2, LDrawMessage::Pointer(kLDrawSetRect, &moved, sizeof moved)), kLDrawHandled);
    EXPECT_FLOAT_EQ(second->rect.right, 3);
    EXPECT_EQ(panel->SendMessageToChild(99, LDrawMessage::Pointer(kLDrawSetRect, &moved, sizeof moved)), 0);
}
