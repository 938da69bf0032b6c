// The built program as a process: its start-up modes and exit statuses, the
// installation stamp, the open-file limit and the file-creation mask.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/process/LToolProcess.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LWaitHandler.h"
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
        {{"-call_launchctl_script", "/nonexistent/script.sh"}, 0, false},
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

// A launch-agent script that reports what the program's process passed on
// to it: the open-file limits and the file-creation mask.
class LaunchAgentScript : public ::testing::Test {
protected:
    std::string WriteReportingScript(const std::string& name) {
        const std::string script = folder / name;
        EXPECT_TRUE(WriteFile(script, "ulimit -Sn > \"" + report + "\"\nulimit -Hn >> \"" + report +
                                          "\"\numask >> \"" + report + "\"\n"));
        return script;
    }
    ScopedTempDir folder;
    const std::string report = folder / "report";
};

TEST_F(LaunchAgentScript, OpenFileLimitIsRaisedWithinTheHardLimitAndNeverLowered) {
    const std::string script = WriteReportingScript("limits.sh");
    struct Case {
        const char* limits;  // soft:hard before the start
        const char* expected;
    };
    const Case cases[] = {
        {"256:4096", "1024\n4096\n"},
        {"256:512", "512\n512\n"},
        {"2048:4096", "2048\n4096\n"},
        {"1024:1024", "1024\n1024\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limits);
        std::remove(report.c_str());
        ASSERT_EQ(RunProgram({"-call_launchctl_script", script}, {"prlimit", std::string("--nofile=") + c.limits, "--"})
                      .exitCode,
                  0);
        const std::string lines = ReadFile(report);
        EXPECT_EQ(lines.substr(0, lines.rfind('\n', lines.size() - 2) + 1), c.expected);
    }
}

TEST_F(LaunchAgentScript, KeepsTheUsersFileCreationMask) {
    const std::string script = WriteReportingScript("mask.sh");
    ASSERT_EQ(RunProgram({"-call_launchctl_script", script}, {"bash", "-c", "umask 027; exec \"$0\" \"$@\""}).exitCode, 0);
    const std::string lines = ReadFile(report);
    EXPECT_EQ(lines.substr(lines.rfind('\n', lines.size() - 2) + 1), "0027\n");
}

TEST_F(LaunchAgentScript, RunsTheScriptPathAsOneArgumentWithoutAShell) {
    // Quotes, blanks and a command substitution in the name stay part of it.
    const std::string odd = folder / "a b \"$(touch pwned)\" `touch pwned2`;.sh";
    ASSERT_TRUE(WriteFile(odd, "echo ran > \"" + report + "\"\n"));
    ASSERT_EQ(RunProgram({"-call_launchctl_script", odd}, {}).exitCode, 0);
    EXPECT_EQ(ReadFile(report), "ran\n");
    EXPECT_FALSE(PathExists("pwned"));
    EXPECT_FALSE(PathExists(folder / "pwned"));
    EXPECT_FALSE(PathExists(folder / "pwned2"));
}

TEST_F(LaunchAgentScript, PathLongerThanTheLimitIsRefused) {
    // 259 bytes fit; a longer path would have been cut to another one.
    std::string deep = folder.path();
    while (deep.size() < 240) {
        deep += "/dddddddddddddddddddd";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    const std::string tooLong = deep + "/" + std::string(300 - deep.size(), 's');
    ASSERT_TRUE(WriteFile(tooLong, "echo ran > \"" + report + "\"\n"));
    const ProgramRun run = RunProgram({"-call_launchctl_script", tooLong});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(PathExists(report));
    EXPECT_NE(run.errorOutput.find("longer than 259 bytes"), std::string::npos);
}

}  // namespace
