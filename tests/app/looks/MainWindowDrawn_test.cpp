// The main window with an archive open and the "Sending Split Archive"
// window, grabbed in the light look and (in the dark-look program) the dark
// one: the drawn header above the folder tree and the large Extract button
// take the look's colours.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/window/MainDialog.h"
#include "foundation/settings/Settings.h"
#include "net/dialogs/EmailPartsDlg.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/qt/LQtViews.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/LookTestKit.h"
#include "ui/framework/LDarkTheme.h"

namespace tessary::test {
namespace {

class MainWindowDrawnLooks : public MainWindowFixture {};

TEST_F(MainWindowDrawnLooks, TheDrawnButtonsTakeTheLooksColours) {
    ASSERT_EQ(IsDarkTheme(), kDarkLook);
    Start();
    ASSERT_TRUE(Open(MakeArchive("t.zip")));
    window->UpdateControls();
    GrabLook(Top(), "main-window");
    QWidget* header = LQtWidget(LFindControlView(window->view, kMainTreeHeader));
    ASSERT_NE(header, nullptr);
    const QImage image = header->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const QColor middle = image.pixelColor(static_cast<int>(image.width() / 2), static_cast<int>(image.height() / 2));
    const QColor frame = image.pixelColor(static_cast<int>(image.width() / 2), 0);
    (void)scale;
    if (kDarkLook) {
        EXPECT_GE(middle.red(), 46);
        EXPECT_LE(middle.red(), 66);
        EXPECT_EQ(frame, QColor(92, 92, 92));
    } else {
        EXPECT_EQ(middle, QColor(255, 255, 255));
        EXPECT_EQ(frame, QColor(235, 235, 235));
    }
}

TEST_F(MainWindowDrawnLooks, TheSplitArchiveSendingWindow) {
    ASSERT_EQ(IsDarkTheme(), kDarkLook);
    EmailPartsDlg dialog("s.z01\ns.z02\ns.zip");
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) {
        GrabLook(LQtWidget(window.view)->window(), "email-parts");
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(dialog.Run(nullptr));
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Sending Split Archive"});
}

}  // namespace
}  // namespace tessary::test
