// The layout of the "how to send the parts" window ("Sending Split Archive"):
// every control at its place, with its text, and the buttons only when asked.
#include "net/dialogs/EmailPartsDlg.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

class EmailPartsLayout : public WindowTest {};


QWidget* ControlOf(LWindow& window, std::int32_t id) { return LQtWidget(LFindControlView(window.view, id)); }

TEST_F(EmailPartsLayout, PlacesEveryControlFromTheOrigin) {
    LWindow window;
    CreateShown(window, 700, 320);
    EmailPartsDlg::Build(&window, 10, 5, true);
    struct Case {
        std::int32_t id;
        int x, y, width, height;
        const char* text;
    };
    const Case cases[] = {
        {kEmailPartsQuestion, 28, 114, 564, 21, "How do you want to send the archive's parts?"},
        {kEmailPartsTogether, 40, 166, 538, 21, "Send all parts together"},
        {kEmailPartsOnePerPart, 40, 192, 538, 21, "Send one email for every part"},
        {kLCommandOK, 492, 232, 100, 21, "OK"},
        {kLCommandCancel, 378, 232, 100, 21, "Cancel"},
    };
    for (const Case& c : cases) {
        QWidget* control = ControlOf(window, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        const QRect frame = control->geometry();
        // Controls take points, as the window's view has them. Push buttons
        // grow by their bezel around the given rectangle, so their centre is
        // what stays.
        EXPECT_EQ(frame.x() * 2 + frame.width(), c.x * 2 + c.width) << c.id;
        EXPECT_NEAR(frame.y() * 2 + frame.height(), c.y * 2 + c.height, 4) << c.id;
        if (c.id != kLCommandOK && c.id != kLCommandCancel) {
            EXPECT_EQ(frame.topLeft(), QPoint(c.x, c.y)) << c.id;
            EXPECT_EQ(frame.size(), QSize(c.width, c.height)) << c.id;
        }
        char text[kLShortStringSize] = {};
        LControlGetCaption(&window, c.id, text);
        EXPECT_STREQ(text, c.text) << c.id;
    }
    EXPECT_NE(ControlOf(window, kEmailPartsSummary), nullptr);
    EXPECT_NE(ControlOf(window, kEmailPartsGroup), nullptr);
    EXPECT_NE(ControlOf(window, kLCommandHelp), nullptr);
}

TEST_F(EmailPartsLayout, NoButtonsUnlessAsked) {
    LWindow window;
    CreateShown(window, 700, 320);
    EmailPartsDlg::Build(&window, 0, 0, false);
    EXPECT_NE(ControlOf(window, kEmailPartsOnePerPart), nullptr);
    EXPECT_EQ(ControlOf(window, kLCommandOK), nullptr);
    EXPECT_EQ(ControlOf(window, kLCommandHelp), nullptr);
}

}  // namespace
}  // namespace tessary::test
