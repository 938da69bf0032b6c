/*
 * Drives drawn buttons with mouse and key events on a panel with a fake host, then checks the
 * commands the host recorded, the button's state and painted pixels. A click goes through the
 * panel as move, press and release, and the button under it answers with its id and code 0. For
 * colours the panel is painted onto a canvas, which is finished before its pixels are read.
 */
#include "ui/drawn/LDrawButton.h"

#include <gtest/gtest.h>

#include "foundation/text/LFourCC.h"
#include "tests/graphics/PaintTestSupport.h"
#include "tests/ui/drawn/DrawnTestSupport.h"
#include "ui/drawn/LDrawSeparator.h"

using tessary::test::Box;
using tessary::test::Canvas;
using tessary::test::PanelFixture;

namespace {

using Commands = std::vector<std::pair<int, int>>;

struct ButtonFixture : PanelFixture {
    ButtonFixture() { button = panel->AddButton(21, Box(50, 50, 150, 80)); }
    LDrawButton* button = nullptr;
};

}  // namespace

TEST(DrawButton, AClickNotifiesAndGivesTheFocus) {
    ButtonFixture f;
    f.Click(100, 60);
    EXPECT_EQ(f.host.commands, (Commands{{21, 0}}));
    EXPECT_EQ(f.panel->focusHandle, f.button->handle);
    EXPECT_FALSE(f.host.captured);

    // A double click notifies for the first release and for the double click.
    f.host.commands.clear();
    // The pointer is still over the button from the click above, so no move is needed. The second
    // press comes as the double-click event alone, and the four events must give two commands.
    f.panel->OnHostLButtonDown(100, 60);
    f.panel->OnHostLButtonUp(100, 60);
    f.panel->OnHostLButtonDblClk(100, 60);
    f.panel->OnHostLButtonUp(100, 60);
    EXPECT_EQ(f.host.commands, (Commands{{21, 0}, {21, 0}}));
    EXPECT_FALSE(f.host.captured);
}

TEST(DrawButton, DraggingOutAndBackDoesNotClick) {
    ButtonFixture f;
    f.Move(100, 60);
    f.panel->OnHostLButtonDown(100, 60);
    EXPECT_TRUE(f.host.captured);
    f.Move(158, 60);  // within the tolerance of ScaleX(1) = 8 pixels
    EXPECT_TRUE(f.button->pressed);
    // The right edge is 150, so 158 is the last column within the tolerance and 159 drops the
    // pressed state. Moving back does not revive the click: the release at 100 sends nothing.
    f.Move(159, 60);
    EXPECT_FALSE(f.button->pressed);
    f.Move(100, 60);
    f.panel->OnHostLButtonUp(100, 60);
    EXPECT_TRUE(f.host.commands.empty());
    EXPECT_FALSE(f.host.captured);
}

TEST(DrawButton, ReturnClicksTheFocusedButton) {
    ButtonFixture f;
    f.button->SetFocus(f.button->handle, true);
    EXPECT_TRUE(f.Key(0x24000000));
    EXPECT_EQ(f.host.commands, (Commands{{21, 0}}));
    EXPECT_FALSE(f.Key(0x24020000));  // Shift-Return is another key
    EXPECT_FALSE(f.Key(0x31000020));
    EXPECT_EQ(f.host.commands.size(), 1u);
}

TEST(DrawButton, TheDefaultButtonSendsOkInTheAccentColours) {
    PanelFixture f(200, 60);
    LDrawButton* ok = f.panel->AddDefaultButton("Send");
    EXPECT_EQ(ok->id, std::int32_t(LFourCC("ok  ")));
    EXPECT_STREQ(ok->text.text, "Send");
    // AddDefaultButton takes no rectangle, so the button needs one before a click can hit it.
    tessary::test::Place(ok, Box(10, 10, 110, 40));
    f.Click(60, 25);
    EXPECT_EQ(f.host.commands, (Commands{{std::int32_t(LFourCC("ok  ")), 0}}));

    f.Move(190, 50);  // away: the plain face
    Canvas canvas(200, 60);
    f.panel->OnHostPaint(canvas.context);
    canvas.Finish();
    EXPECT_EQ(QColor(canvas.image.pixel(14, 13)), QColor(67, 112, 203));
    EXPECT_EQ(QColor(canvas.image.pixel(10, 25)), QColor(67, 112, 203));  // the border in the face colour
}

TEST(DrawButton, LatchedButtonsDrawPressedAndSeparatorsDrawTheirLine) {
    PanelFixture f(200, 60);
    LDrawButton* button = f.panel->AddButton(2, Box(10, 10, 110, 40));
    button->Send(kLDrawSetLatched, 1);
    std::uint8_t latched = 0;
    button->SendPointer(kLDrawGetLatched, &latched, 1);
    EXPECT_EQ(latched, 1);
    LDrawSeparator* separator = f.panel->AddSeparator(3, Box(120, 10, 190, 30));
    // The line starts at 120 + 10 = 130, so x = 150 lies on it and x = 125 does not.
    separator->insetLeft = 10;
    // Each component is 16 bits with the level in the high byte, so 0xFF00 paints as 255.
    const std::uint16_t red[3] = {0xFF00, 0, 0};
    separator->SendPointer(kLDrawSetLineColour, red, sizeof red);
    Canvas canvas(200, 60);
    f.panel->OnHostPaint(canvas.context);
    canvas.Finish();
    EXPECT_EQ(QColor(canvas.image.pixel(14, 13)), QColor(201, 229, 252));
    EXPECT_EQ(QColor(canvas.image.pixel(150, 20)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(canvas.image.pixel(125, 20)), QColor(255, 255, 255));  // inside the left inset
}
