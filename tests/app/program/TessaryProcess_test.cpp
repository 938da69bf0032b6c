// The built program as a process: its start-up modes and exit statuses, the
// installation stamp, and what its start-up does to the open-file limit and
// the file-creation mask.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "app/headless/LProcessEntry.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string errorOutput;
};

// Runs the program (after `prefix`, such as a limit setter) with the
// arguments and no display at all, so that only the modes can answer.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& prefix = {}) {
    LToolCommand command;
    command.argv = prefix;
    command.argv.push_back(TESSARY_PROGRAM);
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
    command.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    command.timeoutMs = 60000;
    LWaitHandler nobody;
    const LToolResult result = LRunTool(command, nobody);
    ProgramRun run;
    if (result.end == LToolEnd::Exited) run.exitCode = result.exitCode;
    run.errorOutput = result.errorOutput;
    return run;
}

constexpr const char* kNoDisplay = "needs a graphical display";

TEST(TessaryProcess, ModesAnswerTheirExitStatusBeforeAnyWindow) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        bool normalStart;  // reached the application, which has no display here
    };
    const Case cases[] = {
        {{"-elevated", "x"}, 1, false},
        {{"-elevated"}, 1, true},  // alone it is no mode: a normal start
        {{"-exe", "Nope"}, 1, false},
        {{"-exe"}, 1, true},
        {{"-installrelated"}, 0, false},  // no selection: nothing to install
        {{"-installrelated", "0"}, 0, false},
        {{"-installrelated", "zz"}, 0, false},
        {{"-installrelatedX", "1f"}, 0, false},
        {{"-psn_0_123", "-installrelated"}, 0, false},  // a launcher's serial number is dropped
        {{"-psn_0_123"}, 1, true},
        {{"-installer"}, 1, true},  // marks the start, then starts the application
        {{"-crashhandler"}, 0, false},
        {{"-crashhandler", "x"}, 1, true},
        {{"-call_launchctl_script", "/nonexistent/script.sh"}, 1, false},  // refused
        {{}, 1, true},
        {{"/some/archive.zip"}, 1, true},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& argument : c.arguments) label += argument + " ";
        SCOPED_TRACE(label);
        const ProgramRun run = RunProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errorOutput.find(kNoDisplay) != std::string::npos, c.normalStart) << run.errorOutput;
    }
}

TEST(TessaryProcess, InstallationStampSurvivesOnlyForItsVersion) {
    struct Case {
        const char* installedBy;  // null: absent
        const char* version;
        const char* expectedBy;  // null: removed
        const char* expectedVersion;
    };
    const Case cases[] = {
        {"store", nullptr, "store", "12.00"},
        {"store", "", "store", "12.00"},
        {"store", "12.00", "store", "12.00"},
        {"store", "11.00", nullptr, nullptr},
        {"store", "12.00 ", nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installedBy ? c.installedBy : "(none)") + " / " + (c.version ? c.version : "(none)"));
        SettingsDeleteKey(kSettingsCurrentUser, "Software");
        if (c.installedBy) SettingsWriteStringCurrentUser("Software", "InstalledBy", c.installedBy);
        if (c.version) SettingsWriteStringCurrentUser("Software", "InstalledByVersion", c.version);
        SettingsWriteStringCurrentUser("Software", "__InstalledBy", "enciphered");

        ASSERT_EQ(RunProgram({"-elevated", "x"}).exitCode, 1);

        char value[kSettingsTextSize];
        EXPECT_EQ(SettingsReadStringCurrentUser("Software", "InstalledBy", "", value), c.expectedBy != nullptr);
        if (c.expectedBy) {
            EXPECT_STREQ(value, c.expectedBy);
        }
        EXPECT_EQ(SettingsReadStringCurrentUser("Software", "InstalledByVersion", "", value), c.expectedVersion != nullptr);
        if (c.expectedVersion) {
            EXPECT_STREQ(value, c.expectedVersion);
        }
        // A removed stamp takes its enciphered twin with it.
        const bool removed = c.version && c.version[0] && std::string(c.version) != "12.00";
        EXPECT_EQ(SettingsReadStringCurrentUser("Software", "__InstalledBy", "", value), !removed);
    }
    SettingsDeleteKey(kSettingsCurrentUser, "Software");
}

TEST(TessaryProcess, CommandWordRunsWithoutADisplayAndEndsByItself) {
    LToolCommand command{TESSARY_PROGRAM, "unzip", "-a", "/nonexistent/x.zip", "-d", "/nonexistent/out"};
    command.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    command.timeoutMs = 60000;
    LWaitHandler waits;
    const LToolResult result = LRunTool(command, waits);
    EXPECT_TRUE(result.ExitedWith(1)) << static_cast<int>(result.end) << " " << result.errorOutput;
    EXPECT_EQ(result.errorOutput.find(kNoDisplay), std::string::npos);
    EXPECT_EQ(result.output, "Failed to extract /nonexistent/x.zip.\n");
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/out"));
}

// What the start-up leaves a process with, seen in a child made for it:
// the open-file limit raised within the hard limit and never lowered, and
// the user's file-creation mask.
TEST(TessaryProcess, StartUpRaisesTheOpenFileLimitAndKeepsTheUsersMask) {
    struct Case {
        rlim_t soft, hard;  // before the start
        const char* expected;  // soft, hard, mask after it
    };
    const Case cases[] = {
        {256, 4096, "1024 4096 27"},
        {256, 512, "512 512 27"},
        {2048, 4096, "2048 4096 27"},
        {1024, 1024, "1024 1024 27"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ForkedChild child([&](int output) {
            const rlimit limit{c.soft, c.hard};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
            umask(027);
            char program[] = "tessary";
            char* arguments[] = {program, nullptr};
            InitProcessEnvironment(1, arguments);
            rlimit after{};
            getrlimit(RLIMIT_NOFILE, &after);
            const mode_t mask = umask(0);
            ForkedChild::WriteAll(output, std::to_string(after.rlim_cur) + " " + std::to_string(after.rlim_max) + " " +
                                              std::to_string(mask >> 3 & 7) + std::to_string(mask & 7));
            return 0;
        });
        const ChildEnd end = child.Reap();
        ASSERT_TRUE(end.exited && end.exitCode == 0) << end.exitCode;
        EXPECT_EQ(end.output, c.expected);
    }
}

// A display named but gone (a stale DISPLAY, a server that ended) is said
// in words and ends the start with status 1, as a display not named at all
// does: the toolkit's abort is no crash, and no crash report is written. A
// window system that cannot be started for another reason is named with the
// toolkit's own words.
TEST(TessaryProcess, AWindowSystemThatCannotBeReachedIsSaidWithoutACrash) {
    struct Case {
        const char* platform;
        const char* said;
    };
    const Case cases[] = {
        // No X server answers at this display's socket.
        {"", "needs a graphical display, but the display \":64999\" cannot be reached."},
        {"nosuchplatform", "its window system cannot be started: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        ScopedTempDir state;
        LToolCommand command{TESSARY_PROGRAM};
        command.environment = {{"DISPLAY", ":64999"},        {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", c.platform},
                               {"XDG_SESSION_TYPE", ""},     {"XDG_STATE_HOME", state.path()}};
        command.timeoutMs = 60000;
        LWaitHandler nobody;
        const LToolResult result = LRunTool(command, nobody);
        EXPECT_TRUE(result.ExitedWith(1)) << static_cast<int>(result.end) << " " << result.errorOutput;
        EXPECT_NE(result.errorOutput.find(c.said), std::string::npos) << result.errorOutput;
        const std::string reports = state / "tessary/CrashReports";
        EXPECT_TRUE(!PathExists(reports) || std::filesystem::is_empty(reports)) << "a crash report was written";
    }
}

// The old script start runs nothing, whatever the script and its name.
TEST(TessaryProcess, TheScriptStartIsRefusedAndRunsNothing) {
    ScopedTempDir folder;
    const std::string report = folder / "report";
    for (const std::string& name : {std::string("plain.sh"), std::string("a b \"$(touch pwned)\" `touch pwned2`;.sh")}) {
        SCOPED_TRACE(name);
        const std::string script = folder / name;
        ASSERT_TRUE(WriteFile(script, "echo ran > \"" + report + "\"\n"));
        chmod(script.c_str(), 0755);
        const ProgramRun run = RunProgram({"-call_launchctl_script", script});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errorOutput.find(kNoDisplay), std::string::npos) << "it started the application";
        EXPECT_NE(run.errorOutput.find("nothing was run"), std::string::npos) << run.errorOutput;
        EXPECT_FALSE(PathExists(report));
        EXPECT_FALSE(PathExists(folder / "pwned"));
        EXPECT_FALSE(PathExists(folder / "pwned2"));
    }
}

}  // namespace
