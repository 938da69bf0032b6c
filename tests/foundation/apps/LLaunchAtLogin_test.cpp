/*
 * Checks switching launch at login on and off through an autostart desktop entry in the user's
 * configuration folder. Enabling writes the entry and clears the DisableLaunchAtLogin setting;
 * removing deletes the entry and sets it to "1". An entry counts as valid only if it is switched
 * on and starts the running program, so the expected command is built from the test's own
 * executable path.
 */
#include "foundation/apps/LLaunchAtLogin.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LBundle.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LDesktopEntry.h"
#include "tests/foundation/system/SystemTestSupport.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// A missing value and a failed read both come back as "(none)", so a test can compare one string
// in either case.
std::string DisableSetting() {
    char value[kSettingsTextSize];
    return SettingsReadStringCurrentUser("Settings", "DisableLaunchAtLogin", "(none)", value) ? value : "(none)";
}

std::string AgentPath() {
    LShortString path;
    // EXPECT is used because a fatal assertion cannot return from a function that yields a value.
    EXPECT_TRUE(LGetLaunchAgentPath(path));
    return path.text;
}

}  // namespace

TEST(LaunchAtLogin, EnableWritesAnAutostartEntryAndRemoveRemembersTheChoice) {
    const std::string path = AgentPath();
    EXPECT_EQ(path, TestHome() + "/config/autostart/com.orvelsoftware.tessary.desktop");
    EXPECT_FALSE(LIsLaunchAtLoginEnabled());

    // Starts from a recorded "off" choice, so that the next check proves that enabling clears it.
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "DisableLaunchAtLogin", "1"));
    ASSERT_TRUE(LEnableLaunchAtLogin());
    EXPECT_EQ(DisableSetting(), "(none)");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions to be compared exactly.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(stat((TestHome() + "/config/autostart").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(LIsLaunchAtLoginEnabled());

    LShortString program;
    ASSERT_TRUE(LGetExecutablePath(program));
    LDesktopEntry entry;
    ASSERT_TRUE(entry.Load(path.c_str()));
    EXPECT_STREQ(entry.Get("Type"), "Application");
    EXPECT_STREQ(entry.Get("Name"), "Tessary");

    EXPECT_TRUE(LRemoveLaunchAtLogin());
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(DisableSetting(), "1");
    EXPECT_FALSE(LIsLaunchAtLoginEnabled());

    // Removing what is already gone still records the choice.
    ASSERT_TRUE(SettingsDeleteValue(kSettingsCurrentUser, "Settings", "DisableLaunchAtLogin"));
    EXPECT_TRUE(LRemoveLaunchAtLogin());
    EXPECT_EQ(DisableSetting(), "1");
}

TEST(LaunchAtLogin, ValidOnlyForThisProgramAndWhenSwitchedOn) {
    LShortString program;
    ASSERT_TRUE(LGetExecutablePath(program));
    // Two layers in this order: the path is quoted as a command argument first, and the result is
    // then escaped as a desktop entry value.
    const std::string exec = "Exec=" + LDesktopEntry::EscapeValue(LDesktopEntry::QuoteExecArgument(program.text));
    // Each text differs from a valid entry in one respect. The five-character prefix of the path
    // catches a comparison that stops at the shorter string.
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"this program", "[Desktop Entry]\nType=Application\n" + exec + "\n", true},
        {"with arguments", "[Desktop Entry]\nType=Application\n" + exec + " --hidden %U\n", true},
        {"another program", "[Desktop Entry]\nType=Application\nExec=/usr/bin/true\n", false},
        {"a prefix of the path", "[Desktop Entry]\nType=Application\nExec=" + std::string(program.text).substr(0, 5) + "\n", false},
        {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n" + exec + "\n", false},
        {"switched off", "[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=false\n" + exec + "\n", false},
        {"not an application", "[Desktop Entry]\nType=Link\n" + exec + "\n", false},
        {"no command", "[Desktop Entry]\nType=Application\n", false},
        {"another group", "[Other]\nType=Application\n" + exec + "\n", false},
    };
    ScopedTempDir dir;
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFile(dir / "entry.desktop", c.text));
        EXPECT_EQ(LIsLaunchAgentValid((dir / "entry.desktop").c_str()), c.valid) << c.what;
    }
    // A file that does not exist is simply not valid.
    EXPECT_FALSE(LIsLaunchAgentValid((dir / "missing.desktop").c_str()));
}

TEST(LaunchAtLogin, NeverWritesThroughALinkAtTheEntryName) {
    ScopedTempDir dir;
    ScopedEnv env;
    // Moves the configuration folder into the temporary one, so the entry's path becomes the link
    // made below.
    env.Set("XDG_CONFIG_HOME", dir.path().c_str());
    MakeFolders(dir / "autostart");
    ASSERT_TRUE(WriteFile(dir / "victim", "keep"));
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "autostart/com.orvelsoftware.tessary.desktop").c_str()), 0);
    // Enabling has to fail here: following the link would overwrite the file it points to.
    EXPECT_FALSE(LEnableLaunchAtLogin());
    EXPECT_EQ(ReadFile(dir / "victim"), "keep");
}
