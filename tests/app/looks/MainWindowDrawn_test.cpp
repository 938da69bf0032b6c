// The main window with an archive open and the "Sending Split Archive"
// window, grabbed in the light look and (in the dark-look program) the dark
// one: the drawn header above the folder tree and the large Extract button
// take the look's colours. With TESSARY_GRAB_DIR set, every grab is also
// saved there as a PNG.
#include <QDir>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/MainDialog.h"
#include "foundation/settings/Settings.h"
#include "net/dialogs/EmailPartsDlg.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/qt/LQtViews.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/qt/DialogTestKit.h"
#include "ui/framework/LDarkTheme.h"

namespace tessary::test {
namespace {

#ifdef TESSARY_DARK_LOOK
constexpr bool kDark = true;
#else
constexpr bool kDark = false;
#endif

const bool theLookIsChosen = [] {
    LSetDarkThemeChooser([] { return kDark; });
    return true;
}();

QImage GrabWindow(QWidget* widget, const char* name) {
    RunPendingEvents();
    QImage image = widget->grab().toImage();
    if (const char* folder = std::getenv("TESSARY_GRAB_DIR")) {
        QDir().mkpath(folder);
        image.save(QString("%1/%2-%3.png").arg(folder, name, kDark ? "dark" : "light"));
    }
    return image;
}

class MainWindowDrawnLooks : public MainWindowFixture {};

TEST_F(MainWindowDrawnLooks, TheDrawnButtonsTakeTheLooksColours) {
    ASSERT_EQ(IsDarkTheme(), kDark);
    Start();
    ASSERT_TRUE(Open(MakeArchive("t.zip")));
    window->UpdateControls();
    GrabWindow(Top(), "main-window");
    QWidget* header = LQtWidget(LFindControlView(window->view, kMainTreeHeader));
    ASSERT_NE(header, nullptr);
    const QImage image = header->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const QColor middle = image.pixelColor(static_cast<int>(image.width() / 2), static_cast<int>(image.height() / 2));
    const QColor frame = image.pixelColor(static_cast<int>(image.width() / 2), 0);
    (void)scale;
    if (kDark) {
        EXPECT_GE(middle.red(), 46);
        EXPECT_LE(middle.red(), 66);
        EXPECT_EQ(frame, QColor(92, 92, 92));
    } else {
        EXPECT_EQ(middle, QColor(255, 255, 255));
        EXPECT_EQ(frame, QColor(235, 235, 235));
    }
}

TEST_F(MainWindowDrawnLooks, TheSplitArchiveSendingWindow) {
    ASSERT_EQ(IsDarkTheme(), kDark);
    EmailPartsDlg dialog("s.z01\ns.z02\ns.zip");
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) {
        GrabWindow(LQtWidget(window.view)->window(), "email-parts");
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(dialog.Run(nullptr));
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Sending Split Archive"});
}

}  // namespace
}  // namespace tessary::test
