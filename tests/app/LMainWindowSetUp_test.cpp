// The main window as the program shows it: set up once launching has
// finished, with its menu bar, status bar and placement, and ended by a quit.
#include <QImage>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/MainDialog.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::WaitFor;

namespace {

std::string Read(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kLMainWindowSection, name, "", value);
    return value;
}

void WritePlacement(int x, int y, int width, int height, const char* maximized) {
    SettingsWriteStringCurrentUser(kLMainWindowSection, "X", std::to_string(x).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Y", std::to_string(y).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Width", std::to_string(width).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Height", std::to_string(height).c_str());
    SettingsWriteStringCurrentUser(kLMainWindowSection, "Maximized", maximized);
}

class MainWindowSetUp : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SettingsDeleteKey(kSettingsCurrentUser, kLMainWindowSection);
        LSetApplicationQuitHandler([this] { ++quits; });
    }
    void TearDown() override {
        window.reset();
        LSetApplicationQuitHandler(nullptr);
        WindowTest::TearDown();
    }
    MainDialog& Start() {
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        return *window;
    }
    QWidget* Top() const { return LTopLevelOf(window.get()); }

    std::unique_ptr<MainDialog> window;
    int quits = 0;
};

}  // namespace

TEST_F(MainWindowSetUp, ShowsTitledWindowWithItsMenuBar) {
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    EXPECT_EQ(Top()->windowTitle().toStdString(), "Tessary");
    EXPECT_EQ(LMainWindow::Instance(), &main);
    std::vector<std::string> titles;
    for (int i = 0; i < LMainMenuBarMenuCount(); ++i) {
        char title[260];
        LMainMenuBarMenuTitle(i, title);
        titles.emplace_back(title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Tessary", "Window", "Help"}));
    Top()->grab().save("/tmp/i36shots/main-window.png");
}

TEST_F(MainWindowSetUp, QuitSavesPlacementAndEndsTheProgram) {
    WritePlacement(100, 50, 1200, 700, "0");
    MainDialog& main = Start();
    ASSERT_TRUE(WaitFor([&] { return Top() && Top()->isVisible(); }));
    main.SendCommand(kLCommandQuit);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(Read("X"), "100");
    EXPECT_EQ(Read("Y"), "50");
    EXPECT_EQ(Read("Width"), "1200");
    EXPECT_EQ(Read("Height"), "700");
    EXPECT_EQ(Read("Maximized"), "0");
}
