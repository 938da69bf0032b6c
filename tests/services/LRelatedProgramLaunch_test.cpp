// Programs started for the user keep running after the program that started
// them has ended, and the start of one of the maker's other programs.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <cctype>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/apps/LApplicationLaunch.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/mail/LEmailMessage.h"
#include "foundation/process/LShellCommandJob.h"
#include "foundation/settings/LSettingsDomain.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "net/mail/LMailApplication.h"
#include "services/LFirstRun.h"
#include "services/LRelatedProgramLaunch.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

// A stand-in program: writes its process id and its arguments, one a line,
// to "<folder>/<name>.pid" (whole, by a rename), then sleeps.
std::string WriteStub(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    const std::string out = folder + "/" + name + ".pid";
    EXPECT_TRUE(WriteFile(path, "#!/bin/sh\n{ echo $$; printf '%s\\n' \"$@\"; } > '" + out + ".part'\nmv '" + out +
                                    ".part' '" + out + "'\nexec sleep 60\n"));
    EXPECT_EQ(chmod(path.c_str(), 0755), 0);
    return path;
}

// Polls the condition until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition, int deadlineMs = 10000) {
    for (int waited = 0; !condition(); waited += 20) {
        if (waited >= deadlineMs) return false;
        usleep(20000);
    }
    return true;
}

// The process's state letter from /proc ('Z' a zombie; 0 gone).
char StateOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

}  // namespace

TEST(ProgramsStartedForTheUser, KeepRunningInASessionOfTheirOwnAfterTheStarterEnds) {
    ScopedTempDir dir;
    const std::string stub = WriteStub(dir.path(), "stub");
    // A desktop opener that runs the browser itself, as $BROWSER does.
    const std::string opener = WriteStub(dir.path(), "xdg-open");
    const std::string mailer = WriteStub(dir.path(), "xdg-email");
    LEmailMessage mail;
    mail.to = "you@example.org";
    mail.subject = "Archive";
    ScopedEnv path("PATH", (dir.path() + ":/usr/bin:/bin").c_str());
    // An installation of a newer version in the install prefix, which the
    // installer keeps and starts in its place.
    const std::string installed = dir.path() + "/installed";
    MakeFolders(installed + "/bin");
    MakeFolders(installed + "/share/tessary");
    const std::string installedProgram = WriteStub(installed, "bin/tessary");
    ASSERT_TRUE(WriteFile(installed + "/share/tessary/version", "99.00\n"));
    struct Row {
        const char* what;
        std::string program;  // the one that writes its pid
        std::function<bool()> start;
    } rows[] = {
        // The one start of the installed copy, the related-programs
        // installer, a localized edition and a second window.
        {"detached start", stub, [&] {
             int error = 0;
             return LStartCommandDetached(LToolCommand{stub, "-installrelated", "1"}, &error);
         }},
        {"start without waiting", stub, [&] {
             return RunShellCommandDetached(nullptr, LToolCommand{stub}, 0, nullptr) == LTaskResult::Done;
         }},
        {"application without the wait flag", stub, [&] {
             LLaunchRequest request;
             request.commandLine = (stub + " a").c_str();
             return LaunchApplicationAndWait(nullptr, request) == LTaskResult::Done;
         }},
        {"a related program", stub, [&] {
             LRelatedLaunchRequest request;
             request.shortName = "stub";
             return LaunchRelatedProgram(nullptr, request) == LTaskResult::Done;
         }},
        {"the installed copy", installedProgram, [&] {
             LSetApplicationsFolderForTesting(installed.c_str());
             if (!InstallIntoApplications() || installed != LApplicationPath()) return false;
             RelaunchInstalledCopy();
             return true;
         }},
        // The browser the opener runs outlives the opener's answer.
        {"a page in the browser", opener, [&] {
             LUrlOpener previous = LSetUrlOpener(nullptr);
             return OpenURL("https://example.test/page");
         }},
        // The mail program that xdg-email runs in the foreground outlives the
        // wait for it, and a cancel of that wait.
        {"the mail program", mailer, [&] {
             LHeadlessProgress progress;
             return SendEmailViaAppleScript(progress, mail, true) == LTaskResult::Done;
         }},
        {"the mail program, its wait cancelled", mailer, [&] {
             LHeadlessProgress progress;
             progress.CancelAfterPolls(1);
             return SendEmailViaAppleScript(progress, mail, true) == LTaskResult::Cancelled;
         }},
    };
    for (const Row& row : rows) {
        const std::string pidFile = row.program + ".pid";
        unlink(pidFile.c_str());
        // The starter is a process of its own that ends right after the start.
        ForkedChild starter([&](int) { return row.start() ? 0 : 1; });
        const ChildEnd end = starter.Reap();
        ASSERT_TRUE(end.exited && end.exitCode == 0) << row.what;
        ASSERT_TRUE(WaitFor([&] { return access(pidFile.c_str(), F_OK) == 0; }, 20000)) << row.what;
        const int pid = std::atoi(ReadFile(pidFile).c_str());
        ASSERT_GT(pid, 0) << row.what;
        const char state = StateOf(pid);
        EXPECT_TRUE(state != 0 && state != 'Z') << row.what << ": the program ended with its starter";
        EXPECT_EQ(getsid(pid), pid) << row.what << ": not in a session of its own";
        EXPECT_EQ(getpgid(pid), pid) << row.what;
        kill(pid, SIGKILL);
        EXPECT_TRUE(WaitFor([&] {
            const char now = StateOf(pid);
            return now == 0 || now == 'Z';
        })) << row.what;
    }
}

TEST(LaunchRelatedProgram, EdgeCases) {
    ScopedTempDir dir;
    WriteStub(dir.path(), "Relstub");
    const std::string spaced = dir / "with blank";
    MakeFolders(spaced);
    WriteStub(spaced, "Spacestub");
    ScopedEnv path("PATH", (dir.path() + ":" + spaced + ":/usr/bin:/bin").c_str());
    EXPECT_EQ(LRelatedProgramCommandLine("/p/prog", ""), "/p/prog") << "no trailing blank";
    EXPECT_EQ(LRelatedProgramCommandLine("/p/prog", "-x \"a b\""), "/p/prog -x \"a b\"");
    EXPECT_EQ(LRelatedProgramCommandLine("/p q/prog", ""), "\"/p q/prog\"");
    struct Case {
        const char* name;
        std::string arguments;
        bool wait;
        LTaskResult answer;
        std::string lines;  // what the program got, after its pid ("" when it did not run)
    } cases[] = {
        {"Notinstalledanywhere", "", false, LTaskResult::Failed, ""},
        {"Relstub", "", false, LTaskResult::Done, "\n\n"},  // no arguments: printf writes one empty line
        {"Relstub", "-show -clear \"/a/b c.jpg\"", false, LTaskResult::Done, "\n-show\n-clear\n/a/b c.jpg\n"},
        {"Spacestub", "x", false, LTaskResult::Done, "\nx\n"},
    };
    for (const Case& c : cases) {
        const std::string pidFile = (std::string(c.name) == "Spacestub" ? spaced : dir.path()) + "/" + c.name + ".pid";
        unlink(pidFile.c_str());
        LHeadlessProgress task;
        LRelatedLaunchRequest request;
        request.shortName = c.name;
        request.arguments = c.arguments;
        request.wait = c.wait;
        EXPECT_EQ(LaunchRelatedProgram(&task, request), c.answer) << c.name;
        if (c.lines.empty()) {
            EXPECT_TRUE(task.Errors().empty()) << "not installed: no message";
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return access(pidFile.c_str(), F_OK) == 0; })) << c.name;
        const std::string text = ReadFile(pidFile);
        const int pid = std::atoi(text.c_str());
        EXPECT_EQ(text.substr(text.find('\n')), c.lines) << c.name;
        kill(pid, SIGKILL);
        // The program's own settings know it was started as a related program.
        std::string domain = "com.orvelsoftware." + std::string(c.name);
        for (char& ch : domain) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::string settings = ReadFile(LSettingsDomain::Folder() + "/" + domain + ".conf");
        EXPECT_NE(settings.find("RelatedProgramsInstalled=1"), std::string::npos) << settings;
    }

    // With the wait flag the task says whom it waits for until the program
    // has quit.
    const std::string quick = dir / "Quickstub";
    ASSERT_TRUE(WriteFile(quick, "#!/bin/sh\nexit 0\n"));
    ASSERT_EQ(chmod(quick.c_str(), 0755), 0);
    LHeadlessProgress task;
    LRelatedLaunchRequest request;
    request.shortName = "Quickstub";
    request.wait = true;
    EXPECT_EQ(LaunchRelatedProgram(&task, request), LTaskResult::Done);
    EXPECT_EQ(task.StatusHistory(0).front(), "Waiting for Quickstub");
    EXPECT_EQ(task.StatusHistory(1).front(), "Tessary will resume when Quickstub has exited.");
}
