/*
 * Checks how programs are found, installed or running, and how an item is shown in the file
 * manager. Installed programs are looked up in desktop entries and program folders that the tests
 * build in a temporary folder and select through environment variables. Running ones are looked up
 * in a made-up process tree whose root is passed to the calls, with one test using the real list.
 * For showing items, a callback or an observer records what would be opened.
 */
#include "foundation/system/LApplications.h"

#include <gtest/gtest.h>

#include <mutex>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LBundle.h"
#include "foundation/files/LProcFiles.h"
#include "foundation/process/LToolCommand.h"
#include "foundation/threads/LSignalObject.h"
#include "tests/foundation/system/SystemTestSupport.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

void WriteProgram(const std::string& path) {
    MakeFolders(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(WriteFile(path, "#!/bin/sh\nexit 0\n"));
    // The lookup passes over programs that cannot be run, so the execute bits are part of the
    // setup.
    chmod(path.c_str(), 0755);
}

void WriteDesktopEntry(const std::string& folder, const std::string& file, const std::string& body) {
    MakeFolders(folder);
    ASSERT_TRUE(WriteFile(folder + "/" + file, "[Desktop Entry]\nType=Application\n" + body));
}

bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    // poll returns the number of ready descriptors, so a timeout (0) and an error (-1) both give
    // false.
    return poll(&p, 1, timeoutMs) == 1;
}

}  // namespace

TEST(LFindInstalledApplication, DesktopEntriesFirstThenPath) {
    ScopedTempDir dir;
    // The order of the search is user, system1, system2 and then the program folder.
    const std::string user = dir / "user", system1 = dir / "sys1", system2 = dir / "sys2", bin = dir / "bin";
    WriteProgram(dir / "progs/user-burner");
    WriteProgram(dir / "progs/system-burner");
    WriteProgram(bin + "/converter");
    WriteProgram(bin + "/from-path-entry");
    WriteProgram(bin + "/Viewer");
    // Folders usually carry execute bits as well, so checking those alone would take this one for
    // a program.
    MakeFolders(dir / "progs/not-runnable");
    // The user's entry wins over the system's; entries without a runnable
    // program, hidden ones and ones of another name are passed over.
    WriteDesktopEntry(user + "/applications", "a.desktop", "Name=Tessary Burner\nExec=\"" + (dir / "progs/user-burner") + "\" %F\n");
    WriteDesktopEntry(system1 + "/applications", "a.desktop", "Name=Tessary Burner\nExec=" + (dir / "progs/system-burner") + "\n");
    WriteDesktopEntry(user + "/applications", "b.desktop", "Name=Missing\nExec=" + (dir / "progs/gone") + "\n");
    WriteDesktopEntry(user + "/applications", "c.desktop", "Name=Folder\nExec=" + (dir / "progs/not-runnable") + "\n");
    WriteDesktopEntry(user + "/applications", "d.desktop", "Name=Hidden\nHidden=true\nExec=" + (dir / "progs/user-burner") + "\n");
    // The user's entry of this name points to a program that does not exist, so the search has to
    // go on to this one.
    WriteDesktopEntry(system2 + "/applications", "e.desktop", "Name=Missing\nExec=" + (dir / "progs/system-burner") + "\n");
    // A bare program name is looked up in PATH and its arguments are dropped. The next entry has a
    // slash but no absolute path and is not accepted.
    WriteDesktopEntry(system2 + "/applications", "f.desktop", "Name=Path Entry\nExec=from-path-entry --new-window\n");
    WriteDesktopEntry(system2 + "/applications", "g.desktop", "Name=Relative\nExec=progs/user-burner\n");

    ScopedEnv env;
    // The relative folder in the list and the slash at its end must not disturb the search.
    env.Set("XDG_DATA_HOME", user.c_str()).Set("XDG_DATA_DIRS", (system1 + ":relative:" + system2 + "/").c_str());
    env.Set("PATH", ("relative:" + bin).c_str());
    // The ".app" ending is optional and removed before the search, so ".app" alone leaves no name.
    // "../bin/converter" would reach an existing program from the bin folder, yet a name with a
    // path in it finds nothing.
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Tessary Burner.app", dir / "progs/user-burner"},
        {"Tessary Burner", dir / "progs/user-burner"},
        {"Missing.app", dir / "progs/system-burner"},
        {"Path Entry", bin + "/from-path-entry"},
        {"converter.app", bin + "/converter"},
        {"Viewer", bin + "/Viewer"},
        {"Folder", ""},
        {"Hidden", ""},
        {"Relative", ""},
        {"Nothing", ""},
        {".app", ""},
        {"../bin/converter", ""},
    };
    for (const auto& c : cases) {
        // The old text in the buffer shows that a failed search empties it.
        char out[kLShortStringSize] = "old";
        EXPECT_EQ(LFindInstalledApplication(out, sizeof out, c.name), !c.expected.empty()) << c.name;
        EXPECT_EQ(std::string(out), c.expected) << c.name;
    }
}

TEST(LFindRunningProcess, MatchesTheExecutableOrItsFolder) {
    ScopedTempDir root;
    // "self" leads to the same program as process 100 but is not a process number, so the expected
    // answer is 100.
    AddFakeProcess(root.path(), "self", "/opt/a/bin/a");
    AddFakeProcess(root.path(), "100", "/opt/a/bin/a");
    AddFakeProcess(root.path(), "200", "/usr/bin/b");
    AddFakeProcess(root.path(), "300", "/opt/ab/bin/ab");
    MakeFolders(root / "proc/400");  // a process whose executable cannot be read
    // A path matches the executable itself or a folder above it, by whole path elements: "/opt/a"
    // finds /opt/a/bin/a but not /opt/ab/bin/ab, and "/opt/a/bi" finds nothing.
    struct Case {
        const char* path;
        pid_t pid;
    } cases[] = {{"/opt/a", 100}, {"/opt/a/", 100}, {"/opt/a/bin/a", 100}, {"/usr/bin/b", 200},
                 {"/opt/ab", 300}, {"/opt/a/bi", 0},  {"/usr/bin", 200},     {"", 0}};
    for (const auto& c : cases) {
        // Starting from -1 shows that a failed search sets the number to 0.
        pid_t pid = -1;
        EXPECT_EQ(LFindRunningProcessByBundlePath(nullptr, &pid, c.path, root.path().c_str()), c.pid != 0) << c.path;
        EXPECT_EQ(pid, c.pid) << c.path;
    }

    // Stands in for a finder that is asked ahead of the process list. It stores 77 even when it
    // answers false, to show that the number counts only together with a true answer.
    struct Finder : LProcessFinder {
        bool answer;
        bool FindProcess(pid_t* pid, const char*) override {
            *pid = 77;
            return answer;
        }
    };
    Finder knows;
    knows.answer = true;
    pid_t pid = 0;
    // No process in the made-up tree lies below /elsewhere, so 77 can come from the finder alone.
    EXPECT_TRUE(LFindRunningProcessByBundlePath(&knows, &pid, "/elsewhere", root.path().c_str()));
    EXPECT_EQ(pid, 77);
    Finder doesNotKnow;
    doesNotKnow.answer = false;
    // After a false answer the process list is searched, and its 200 replaces the finder's 77.
    EXPECT_TRUE(LFindRunningProcessByBundlePath(&doesNotKnow, &pid, "/usr/bin/b", root.path().c_str()));
    EXPECT_EQ(pid, 200);
    EXPECT_FALSE(LFindRunningProcessByBundlePath(&doesNotKnow, &pid, "/elsewhere", root.path().c_str()));
    EXPECT_EQ(pid, 0);
}

TEST(LFindRunningProcess, FindsThisProgramInTheRealProcessList) {
    LShortString self;
    ASSERT_TRUE(LGetExecutablePath(self));
    pid_t pid = 0;
    ASSERT_TRUE(LFindRunningProcessByBundlePath(nullptr, &pid, self.text));
    std::string executable;
    ASSERT_TRUE(LReadProcLink(nullptr, (std::to_string(pid) + "/exe").c_str(), &executable));
    // The executables are compared, not the process numbers, since a second process may be running
    // the same program.
    EXPECT_EQ(executable, self.text);
}

TEST(LWaitApplicationToLaunch, SignalsWhenANewProcessAppears) {
    ScopedTempDir root;
    AddFakeProcess(root.path(), "100", "/opt/app/bin/app");  // already running
    LSignalObject launched;
    {
        // Process 100 exists before the watcher does and 150 runs another program. 200 is the
        // start it waits for.
        LWaitApplicationToLaunch watcher("/opt/app", launched, root.path().c_str());
        AddFakeProcess(root.path(), "150", "/usr/bin/other");
        AddFakeProcess(root.path(), "200", "/opt/app/bin/app");
        // The wait stands inside the block because the watcher has to be alive until the signal
        // arrives.
        EXPECT_TRUE(WaitReadable(launched.ReadFd(), 10000));
    }
    // A watcher that goes away before anything starts ends quietly.
    LSignalObject never;
    { LWaitApplicationToLaunch watcher("/opt/none", never, root.path().c_str()); }
    // Ending the watcher must not be mistaken for a launch.
    EXPECT_FALSE(never.IsSet());
}

TEST(LRevealInFinder, HandsTheItemToTheRevealer) {
    ScopedTempDir dir;
    MakeFolders(dir / "full/a-folder");
    symlink("/etc/passwd", (dir / "full/b-link").c_str());
    // d-file is written before c-file, so the expected c-file is found by name and not by age. The
    // folder and the link sort ahead of it but are not regular files.
    WriteFile(dir / "full/d-file", "d");
    WriteFile(dir / "full/c-file", "c");
    MakeFolders(dir / "only-folders/sub");
    MakeFolders(dir / "empty");
    WriteFile(dir / "file.txt", "x");
    // A folder stands for its first regular file. Without one the folder itself is the item, and a
    // file or a missing path is handed on unchanged.
    struct Case {
        std::string path, item;
    } cases[] = {
        {dir / "full", dir / "full/c-file"},
        {dir / "full/", dir / "full/c-file"},
        {dir / "only-folders", dir / "only-folders"},
        {dir / "empty", dir / "empty"},
        {dir / "file.txt", dir / "file.txt"},
        {dir / "missing", dir / "missing"},
    };
    std::vector<std::string> revealed;
    LSetFileRevealer([&](const char* item) {
        revealed.push_back(item);
        return true;
    });
    for (const auto& c : cases) {
        revealed.clear();
        EXPECT_TRUE(LRevealInFinder(c.path.c_str()));
        EXPECT_EQ(revealed, std::vector<std::string>{c.item}) << c.path;
    }
    revealed.clear();
    // An empty path is refused before the revealer is called.
    EXPECT_FALSE(LRevealInFinder(""));
    EXPECT_TRUE(revealed.empty());
    // The callback refers to the local vector, so it has to be removed before the test ends. The
    // later test also needs the state without a revealer.
    LSetFileRevealer(nullptr);
}

namespace {

// Records the commands the runner starts, from whichever thread starts them.
class OpenerRecorder final : public LToolRunObserver {
public:
    // Keeps the observer that was set before, which the destructor puts back.
    OpenerRecorder() : previous_(LSetToolRunObserver(this)) {}
    ~OpenerRecorder() override { LSetToolRunObserver(previous_); }
    void OnToolStart(const LToolCommand& command) override {
        std::lock_guard<std::mutex> guard(lock_);
        runs_.push_back(command.argv);
        // Signalled after the command is stored, so whoever wakes up finds an entry to read.
        started_.Signal();
    }
    // The first command, waited for up to ten seconds.
    std::vector<std::string> First() {
        // An empty list on timeout keeps front() away from an empty vector and fails the caller's
        // comparison.
        if (!WaitReadable(started_.ReadFd(), 10000)) return {};
        std::lock_guard<std::mutex> guard(lock_);
        return runs_.front();
    }

private:
    LToolRunObserver* previous_;
    std::mutex lock_;
    std::vector<std::vector<std::string>> runs_;
    LSignalObject started_;
};

}  // namespace

TEST(LRevealInFinder, WithoutADesktopLayerOpensTheFolder) {
    ScopedTempDir dir;
    WriteProgram(dir / "bin/xdg-open");  // a stand-in that does nothing
    MakeFolders(dir / "docs/sub");
    WriteFile(dir / "docs/sub/a.txt", "a");
    ScopedEnv env;
    env.Set("PATH", (dir / "bin").c_str());
    struct Case {
        std::string path, opened;
    } cases[] = {
        {dir / "docs/sub", dir / "docs/sub"},         // its file is the item: its folder opens
        {dir / "docs", dir / "docs"},                 // no file inside: the folder itself
        {dir / "docs/sub/a.txt", dir / "docs/sub"},
    };
    for (const auto& c : cases) {
        // A new recorder per case is needed because First returns the earliest command it has
        // seen, which would otherwise be the one from the first case.
        OpenerRecorder recorder;
        EXPECT_TRUE(LRevealInFinder(c.path.c_str()));
        EXPECT_EQ(recorder.First(), (std::vector<std::string>{"xdg-open", c.opened})) << c.path;
    }
}
