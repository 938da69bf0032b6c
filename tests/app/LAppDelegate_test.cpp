// The application delegate around the event loop: a first-run step that ends
// the launch leaves no window; documents on the command line wait for the
// ready window; a quit signal closes it; the exit-time steps run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/LAppDelegate.h"
#include "app/window/MainDialog.h"
#include "foundation/apps/LLaunchAtLogin.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "services/core/LProductServices.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::WaitFor;

namespace {

class RecordingServices final : public LProductServices {
public:
    bool RunFirstRunInstallStep() override { return firstRunGoesOn; }
    void AddApplicationToDock() override { ++dockAdds; }
    bool firstRunGoesOn = true;
    int dockAdds = 0;
};

class AppDelegate : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        previous = LSetProductServices(&services);
        LSetApplicationQuitHandler([this] { ++quits; });
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    }
    void TearDown() override {
        LSetApplicationQuitHandler(nullptr);
        LSetProductServices(previous);
        LFilterProgramArguments(0, nullptr);
        WindowTest::TearDown();
    }
    RecordingServices services;
    LProductServices* previous = nullptr;
    int quits = 0;
};

TEST_F(AppDelegate, AFirstRunStepThatEndsTheLaunchMakesNoWindow) {
    services.firstRunGoesOn = false;
    LAppDelegate delegate;
    delegate.ApplicationWillFinishLaunching();
    EXPECT_EQ(delegate.Application(), nullptr);
    EXPECT_EQ(quits, 1);
    delegate.ApplicationDidFinishLaunching();  // nothing to set up
    EXPECT_EQ(delegate.Application(), nullptr);
    EXPECT_TRUE(delegate.ApplicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(AppDelegate, CommandLineDocumentsWaitForTheReadyWindowAndASignalQuits) {
    char program[] = "/usr/bin/tessary";
    char document[] = "/data/archive.zip";
    char* argv[] = {program, document, nullptr};
    LFilterProgramArguments(2, argv);

    LAppDelegate delegate;
    delegate.ApplicationWillFinishLaunching();
    ASSERT_NE(delegate.Application(), nullptr);
    delegate.ApplicationDidFinishLaunching();
    MainDialog& window = *delegate.Application();
    // The document became an open-documents event; the command line keeps
    // only the program.
    EXPECT_EQ(LProgramArgumentCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return !window.documentsPending && window.shown; }));
    EXPECT_FALSE(delegate.ApplicationShouldTerminateAfterLastWindowClosed());

    // SIGTERM from the session: the window's quit, with a reason.
    delegate.ApplicationTerminationSignal(true);
    EXPECT_TRUE(window.shutDown);
    EXPECT_TRUE(window.quitBySystem);
    EXPECT_EQ(quits, 1);
}

TEST_F(AppDelegate, ExitStepsAddToTheDesktopAndRemoveTheAutostartEntry) {
    SettingsWriteStringCurrentUser("Settings", "ContinueInstallAtExit", "1");
    ASSERT_TRUE(LEnableLaunchAtLogin());
    SettingsWriteStringCurrentUser("Settings", "DisableLaunchAtLogin", "1");

    LAppDelegate delegate;
    delegate.ApplicationWillFinishLaunching();
    delegate.ApplicationWillTerminate();
    EXPECT_EQ(delegate.Application(), nullptr);
    EXPECT_EQ(services.dockAdds, 1);
    char value[kSettingsTextSize];
    SettingsReadStringCurrentUser("Settings", "ContinueInstallAtExit", "", value);
    EXPECT_STREQ(value, "0");
    LShortString entry;
    ASSERT_TRUE(LGetLaunchAgentPath(entry));
    EXPECT_FALSE(tessary::test::PathExists(entry.text));

    // Nothing is due any more at the next end.
    LAppDelegate next;
    next.ApplicationWillTerminate();
    EXPECT_EQ(services.dockAdds, 1);
}

}  // namespace
