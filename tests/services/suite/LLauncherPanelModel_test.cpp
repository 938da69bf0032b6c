// The task list panel's layout, hit tests, hover, tooltips and events.

#include <gtest/gtest.h>

#include "services/suite/LLauncherPanelModel.h"

namespace {

// Group 0 is not installed and group 1 is, so the tests meet both kinds of button. The 8 is the
// unit u and the 17 the text height used in the sums below.
LLauncherPanelModel Panel() {
    LLauncherPanelModel panel(8, 17);
    std::vector<LLauncherGroup> groups(2);
    groups[0].program = LFindSuiteProgram("Audiora");
    groups[0].installed = false;
    groups[1].program = LFindSuiteProgram("Tonewise");
    groups[1].installed = true;
    panel.SetGroups(groups);
    // Texts 20 pixels high; a button is round(1.8 x 17) = 31 high.
    panel.Layout(500, [](const LLauncherGroup&, std::int32_t) { return 20; });
    return panel;
}

}  // namespace

TEST(LauncherPanel, GroupsAndButtonsAtTheUnits) {
    LLauncherPanelModel panel = Panel();
    // u = 8, a = 12, b = 108: texts from 12, 500 - 108 - 12 - 32 = 348 wide.
    EXPECT_EQ(panel.TextLeft(), 12);
    EXPECT_EQ(panel.TextWidth(), 348);
    // Height max(21, 31) + round(0.7 x 17) = 31 + 12 = 43.
    EXPECT_EQ(panel.GroupRect(0).top, 0);
    EXPECT_EQ(panel.GroupRect(0).bottom, 43);
    // With the same text height this group is 43 high too, so it ends at 86 and its button spans
    // 49 to 80.
    EXPECT_EQ(panel.GroupRect(1).top, 43);
    // The button from W - b + a - 4u = 372 to W - 2u = 484, centred.
    EXPECT_EQ(panel.ButtonRect(0).left, 372);
    EXPECT_EQ(panel.ButtonRect(0).right, 484);
    // Half of what the button leaves free: (43 - 31) / 2 = 6, which puts the bottom at 6 + 31 =
    // 37.
    EXPECT_EQ(panel.ButtonRect(0).top, 6);
    EXPECT_EQ(panel.ButtonRect(0).bottom, 37);
    bool onButton = false;
    // x = 400 lies between 372 and 484 and y = 50 between 49 and 80, so this is the second group's
    // button.
    EXPECT_EQ(panel.HitTest(400, 50, &onButton), 1);
    EXPECT_TRUE(onButton);
    EXPECT_EQ(panel.HitTest(100, 10, &onButton), 0);
    EXPECT_FALSE(onButton);
    // 200 is below the last group's end at 86, so no group is hit. The call also shows that the
    // button flag may be left out.
    EXPECT_EQ(panel.HitTest(100, 200), -1);
}

TEST(LauncherPanel, TooltipsChangeOncePerGroupAndPartAndLeavingClearsEverything) {
    LLauncherPanelModel panel = Panel();
    LLauncherFeedback step = panel.MouseMove(400, 10);
    EXPECT_TRUE(step.handCursor);
    EXPECT_EQ(step.tooltip, "Click to install and run Audiora Audio Editor");
    EXPECT_TRUE(panel.IsButtonHovered(0));
    // Inside the same button: no new tooltip, nothing redrawn.
    step = panel.MouseMove(401, 11);
    EXPECT_FALSE(step.tooltipChanged);
    EXPECT_TRUE(step.redraw.empty());
    step = panel.MouseMove(400, 50);
    EXPECT_EQ(step.tooltip, "Click to run Tonewise Audio Converter");
    // The old and the new group are redrawn, nothing else.
    ASSERT_EQ(step.redraw.size(), 2u);
    EXPECT_EQ(step.redraw[0].top, 0);
    EXPECT_EQ(step.redraw[1].top, 43);
    // The group stays the same and just the part changes from button to text, which is enough for
    // another tooltip.
    step = panel.MouseMove(50, 50);
    EXPECT_EQ(step.tooltip, "Click to visit the webpage for Tonewise Audio Converter");
    EXPECT_FALSE(panel.IsButtonHovered(1));
    step = panel.MouseMove(50, 300);
    // Leaving the groups is a change as well: the empty text tells the caller to take the old
    // tooltip away.
    EXPECT_TRUE(step.tooltipChanged);
    EXPECT_EQ(step.tooltip, "");
    EXPECT_FALSE(step.handCursor);
    panel.MouseMove(400, 10);
    // Sets up a hovered and pressed button, so that the exit has both states to clear.
    panel.LeftDown(400, 10);
    step = panel.MouseExit();
    EXPECT_TRUE(step.tooltipChanged);
    EXPECT_FALSE(panel.IsPressed(0));
    EXPECT_FALSE(panel.IsButtonHovered(0));
    EXPECT_EQ(panel.HoveredGroup(), -1);
}

TEST(LauncherPanel, ClicksSendTheirEvents) {
    LLauncherPanelModel panel = Panel();
    panel.MouseMove(50, 10);
    // Text acts at once, on the press, with event 2. A button just becomes pressed, with event 0
    // for nothing to do, and sends event 1 on release.
    LLauncherFeedback step = panel.LeftDown(50, 10);
    EXPECT_EQ(step.event, 2);
    EXPECT_EQ(step.eventGroup, 0);
    panel.MouseMove(400, 50);
    step = panel.LeftDown(400, 50);
    EXPECT_EQ(step.event, 0);
    EXPECT_TRUE(panel.IsPressed(1));
    step = panel.LeftUp(400, 50);
    EXPECT_EQ(step.event, 1);
    EXPECT_EQ(step.eventGroup, 1);
    EXPECT_FALSE(panel.IsPressed(1));
    // A press let go away from the button runs nothing.
    panel.LeftDown(400, 50);
    panel.MouseMove(400, 10);
    // y = 10 is on the first group's button, so the release does hit a button, but not the pressed
    // one, and neither program may run.
    EXPECT_EQ(panel.LeftUp(400, 10).event, 0);
    // The right click on a button asks for the "Launch..." menu.
    EXPECT_TRUE(panel.RightDown(400, 10).launchMenu);
    EXPECT_FALSE(panel.RightDown(50, 10).launchMenu);
}

TEST(LauncherPanel, ButtonColours) {
    struct Case {
        bool installed, hover, pressed;
        LLauncherRgb top, bottom, frame;
        const char* label;
    };
    // Being installed changes the label and the fill but not the frame. Pressing darkens the fill,
    // lightens the frame and adds the inner frame.
    const Case cases[] = {
        {true, false, false, {87, 225, 201}, {72, 187, 167}, {129, 130, 135}, "Run It Now"},
        {false, false, false, {87, 225, 96}, {72, 187, 80}, {129, 130, 135}, "Open App"},
        {false, true, false, {118, 255, 128}, {98, 213, 106}, {129, 130, 135}, "Open App"},
        {false, false, true, {76, 183, 65}, {63, 152, 53}, {209, 209, 209}, "Open App"},
    };
    for (const Case& c : cases) {
        const LLauncherButtonLook look = LLauncherButtonColors(c.installed, c.hover, c.pressed);
        EXPECT_EQ(look.top, c.top) << c.label << c.hover << c.pressed;
        EXPECT_EQ(look.bottom, c.bottom) << c.label << c.hover << c.pressed;
        EXPECT_EQ(look.frame, c.frame);
        EXPECT_EQ(look.innerFrame, c.pressed);
        EXPECT_STREQ(look.label, c.label);
    }
}
