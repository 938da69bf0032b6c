// The command words stopped from outside, as a terminal's Ctrl+C, `kill`
// or a closing session stops them: SIGINT, SIGTERM and SIGHUP end the word
// as its Cancel would (nothing of its output is left, the old archive is as
// it was, one line says so, the status is not 0); SIGKILL leaves the hidden
// work of the run behind, and the next start of the program, or the next
// word that writes into that folder, takes it away, never what a running
// word is working on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

extern char** environ;

using namespace tessary::test;

namespace {

// A run of the program in the background, without any display, its
// standard output and error into files of the test's folder.
class Started {
public:
    // With a home given, the run has that home and the XDG folders below it,
    // as another user's or another session's start would.
    Started(const std::string& folder, const std::vector<std::string>& arguments, const std::string& outputs,
            const std::string& home = std::string())
        : out_(outputs + ".out"), err_(outputs + ".err") {
        std::vector<std::string> argv = {TESSARY_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& argument : argv) args.push_back(argument.data());
        args.push_back(nullptr);
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
                entry.starts_with("QT_QPA_PLATFORM=")) {
                continue;
            }
            if (!home.empty() && (entry.starts_with("HOME=") || entry.starts_with("XDG_"))) continue;
            environment.push_back(entry);
        }
        if (!home.empty()) environment.push_back("HOME=" + home);
        std::vector<char*> env;
        for (std::string& entry : environment) env.push_back(entry.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A group of its own: a signal meant for the test never reaches it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), env.data()) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Started() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0 && !ended_; }
    void Signal(int signal) const { kill(pid_, signal); }
    // Stops the run and every process it started, and waits until the run
    // is stopped; false when it ended first.
    bool Pause() {
        if (ended_) return false;
        kill(-pid_, SIGSTOP);
        int raw = 0;
        pid_t got = -1;
        while ((got = waitpid(pid_, &raw, WUNTRACED)) < 0 && errno == EINTR) {
        }
        if (got == pid_ && WIFSTOPPED(raw)) return true;
        ended_ = true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return false;
    }
    // A tool the run starts moves to a group of its own; a stop that came
    // before it moved stopped it too, and it goes on as well. The tools are
    // found before the run goes on, so that the run works only between this
    // and the next pause, not while /proc is read on a busy machine.
    void Resume() const {
        std::vector<pid_t> tools;
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator("/proc", error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::FILE* file = std::fopen((it->path() / "stat").c_str(), "r");
            if (file == nullptr) continue;
            char line[1024] = {};
            const bool read = std::fgets(line, sizeof line, file) != nullptr;
            std::fclose(file);
            const char* end = read ? std::strrchr(line, ')') : nullptr;
            int parent = 0;
            if (end != nullptr && std::sscanf(end + 1, " %*c %d", &parent) == 1 && parent == pid_) {
                tools.push_back(std::stoi(name));
            }
        }
        kill(-pid_, SIGCONT);
        for (pid_t tool : tools) kill(tool, SIGCONT);
    }
    // The exit status, or 128 and the signal that ended it.
    int End() {
        if (ended_) return status_;
        int raw = 0;
        while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
    }
    // Whether the process ended (reaped) without waiting.
    bool HasEnded() {
        if (ended_) return true;
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
        ended_ = true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return true;
    }
    std::string Output() const { return ReadFile(out_); }
    std::string Errors() const { return ReadFile(err_); }

private:
    std::string out_, err_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

// Every path below the folder with the size of each file ("/" for folders).
std::map<std::string, std::string> Listing(const std::string& folder) {
    std::map<std::string, std::string> listing;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string relative = std::filesystem::relative(it->path(), folder).string();
        struct stat status {};
        if (lstat(it->path().c_str(), &status) != 0) continue;
        listing[relative] = S_ISDIR(status.st_mode) ? "/" : std::to_string(status.st_size);
    }
    return listing;
}

// The bytes in the hidden work files of the program below the folder.
std::uint64_t StagedBytes(const std::string& folder) {
    std::uint64_t bytes = 0;
    for (const auto& [path, size] : Listing(folder)) {
        if (path.find(".tessary-") != std::string::npos && size != "/") bytes += std::stoull(size);
    }
    return bytes;
}

// The bytes of the files below the folder that were not there before.
std::uint64_t NewBytes(const std::string& folder, const std::map<std::string, std::string>& before) {
    std::uint64_t bytes = 0;
    for (const auto& [path, size] : Listing(folder)) {
        if (size != "/" && before.count(path) == 0) bytes += std::stoull(size);
    }
    return bytes;
}

bool HasStaging(const std::string& folder) {
    for (const auto& [path, size] : Listing(folder)) {
        if (path.find(".tessary-") != std::string::npos) return true;
    }
    return false;
}

// Waits until the condition holds, looking only while the run is paused, so
// that the run cannot end between the look and the test's next step however
// the machine schedules the two; true with the run paused (Resume goes on).
bool PauseWhen(Started& run, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!run.Pause()) return false;
        if (condition()) return true;
        run.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

int CountLines(const std::string& text, const std::string& line) {
    int count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "SIGKILL";
    }
}

class InterruptedWords : public ::testing::Test {
protected:
    void SetUp() override {
        // Incompressible, and big enough that every word is still at work
        // when it is stopped.
        MakeFolders(folder / "input");
        ASSERT_TRUE(WriteFile(folder / "input/big.bin", Noise(96u << 20, 5)));
        ASSERT_EQ(RunTool({"zip", "-q0", folder / "input/big.zip", "big.bin"}, folder / "input").exitCode, 0);
        ASSERT_EQ(RunTool({"7zz", "a", "-mx=0", "-bd", folder / "input/big.7z", "big.bin"}, folder / "input").exitCode, 0);
        ASSERT_TRUE(WriteFile(folder / "input/tiny.txt", "tiny\n"));
        ASSERT_EQ(RunTool({"zip", "-q", folder / "input/tiny.zip", "tiny.txt"}, folder / "input").exitCode, 0);
    }
    // A start of the program that works somewhere else.
    void StartElsewhere() {
        const std::string other = folder / ("elsewhere-" + std::to_string(++starts_));
        Started run(folder.path(), {"UNZIP", "-a", folder / "input/tiny.zip", "-d", other}, other);
        EXPECT_EQ(run.End(), 0) << run.Errors();
    }

    ScopedTempDir folder;
    int starts_ = 0;
};

struct Word {
    const char* name;
    std::vector<std::string> arguments;  // run in the word's own folder
    std::function<bool(const std::string& work)> complete;  // the finished output is right
    std::vector<std::string> failing;  // the word asked for the same output, failing before it writes
    // The word's unfinished work lies under hidden names that the next start
    // clears after a kill. (A whole 7z archive extracted into a fresh folder
    // is written by us under such names too; the 7-Zip tool's staging
    // folder, which other 7-Zip extractions use, has a visible name of its
    // own, which nothing clears after a kill yet.)
    bool hiddenWork = true;
};

std::vector<Word> Words(const std::string& input) {
    return {
        {"ZIP -o", {"ZIP", "-a", "old.zip", "-f", input + "/big.bin", "-o"},
         [](const std::string& work) {
             return RunTool({"unzip", "-tq", "old.zip"}, work).exitCode == 0 &&
                    RunTool({"unzip", "-Z1", "old.zip"}, work).output == "big.bin\n";
         },
         {"ZIP", "-a", "old.zip", "-f", input + "/missing.bin", "-o"}},
        {"SPLIT", {"SPLIT", "-a", input + "/big.zip", "-s", "parts.zip", "-z", "8388608"},
         [](const std::string& work) {
             // (The zip tool's join loses stored entries that span parts.)
             return PathExists(work + "/parts.z01") && RunTool({"7zz", "t", "-bd", "parts.zip"}, work).exitCode == 0;
         },
         {"SPLIT", "-a", input + "/big.zip", "-s", "parts.zip", "-z", "100"}},
        {"UNZIP", {"UNZIP", "-a", input + "/big.zip", "-d", "out", "-o"},
         [input](const std::string& work) {
             return RunTool({"cmp", input + "/big.bin", work + "/out/big.bin"}).exitCode == 0;
         },
         {}},
        {"UNZIP of a 7z", {"UNZIP", "-a", input + "/big.7z", "-d", "out", "-o"},
         [input](const std::string& work) {
             return RunTool({"cmp", input + "/big.bin", work + "/out/big.bin"}).exitCode == 0;
         },
         {}},
    };
}

// Each word, stopped by each signal while its output grows: the folder is
// as it was before (after SIGKILL, once the program started again), and a
// run to the end afterwards makes the whole output.
TEST_F(InterruptedWords, ASignalEndsTheWordAndLeavesTheFolderAsItWas) {
    const std::string input = folder / "input";
    const std::vector<Word> words = Words(input);
    for (std::size_t w = 0; w < words.size(); ++w) {
        const Word& word = words[w];
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
            if (signal == SIGKILL && !word.hiddenWork) continue;
            SCOPED_TRACE(std::string(word.name) + " " + SignalName(signal));
            const std::string work =
                folder / (std::string("work-") + std::to_string(signal) + "-" + std::to_string(w));
            MakeFolders(work);
            ASSERT_TRUE(WriteFile(work + "/keep.txt", "the user's\n"));
            ASSERT_EQ(RunTool({"zip", "-q", "old.zip", "keep.txt"}, work).exitCode, 0);
            const std::string oldArchive = ReadFile(work + "/old.zip");
            const auto before = Listing(work);

            Started run(work, word.arguments, work + "-run");
            ASSERT_TRUE(PauseWhen(run, [&] { return NewBytes(work, before) > (4u << 20); }))
                << "the word never got under way or ended before it was stopped: " << run.Errors();
            run.Signal(signal);
            run.Resume();
            const int status = run.End();
            if (signal == SIGKILL) {
                // An extraction too writes each file under a hidden name of
                // its own, never a partial file under the entry's name.
                EXPECT_EQ(status, 128 + SIGKILL);
                EXPECT_TRUE(HasStaging(work)) << "nothing was left for the next start to clear";
                StartElsewhere();
            } else {
                EXPECT_EQ(status, 1) << run.Errors();
                EXPECT_EQ(CountLines(run.Output(), std::string("Interrupted by ") + SignalName(signal) +
                                                       ": the work was stopped.\n"),
                          1)
                    << run.Output();
            }
            EXPECT_EQ(Listing(work), before);
            EXPECT_FALSE(HasStaging(work));
            EXPECT_EQ(ReadFile(work + "/old.zip"), oldArchive);

            if (signal != SIGKILL) continue;
            Started again(work, word.arguments, work + "-again");
            EXPECT_EQ(again.End(), 0) << again.Errors();
            EXPECT_TRUE(word.complete(work));
            EXPECT_FALSE(HasStaging(work));
        }
    }
}

// A word killed in the middle of its work leaves its hidden work behind; the
// next run of a word that writes into that folder takes it away even when
// it is started with another home (so no record of the killed run reaches
// it), and makes the whole output.
TEST_F(InterruptedWords, TheNextWordIntoTheFolderClearsWhatAKilledOneLeftWhateverItsHome) {
    const std::string input = folder / "input";
    int homes = 0;
    auto freshHome = [&] {
        const std::string home = folder / ("home-" + std::to_string(++homes));
        MakeFolders(home);
        return home;
    };
    const std::vector<Word> words = Words(input);
    for (std::size_t w = 0; w < words.size(); ++w) {
        const Word& word = words[w];
        if (!word.hiddenWork) continue;
        SCOPED_TRACE(word.name);
        const std::string work = folder / ("cleared-" + std::to_string(w));
        MakeFolders(work);
        ASSERT_TRUE(WriteFile(work + "/keep.txt", "the user's\n"));
        ASSERT_EQ(RunTool({"zip", "-q", "old.zip", "keep.txt"}, work).exitCode, 0);
        const auto before = Listing(work);
        {
            Started killed(work, word.arguments, work + "-killed", freshHome());
            ASSERT_TRUE(PauseWhen(killed, [&] { return NewBytes(work, before) > (4u << 20); })) << killed.Errors();
            killed.Signal(SIGKILL);
            killed.Resume();
            EXPECT_EQ(killed.End(), 128 + SIGKILL);
        }
        ASSERT_TRUE(HasStaging(work)) << "the killed run left nothing to clear";
        if (!word.failing.empty()) {
            Started failing(work, word.failing, work + "-failing", freshHome());
            EXPECT_EQ(failing.End(), 1) << failing.Errors();
            EXPECT_FALSE(HasStaging(work)) << "a failing run asked for the same output clears it too";
        }
        Started again(work, word.arguments, work + "-again", freshHome());
        EXPECT_EQ(again.End(), 0) << again.Errors();
        EXPECT_TRUE(word.complete(work));
        EXPECT_FALSE(HasStaging(work));
        EXPECT_EQ(ReadFile(work + "/keep.txt"), "the user's\n");
    }
}

// An extraction paused (SIGSTOP) in the middle of a file and a killed one
// write into the same folder; a third, with another home, writes a file
// there too. It takes away the killed run's unfinished file only: the paused
// run goes on and finishes its file.
TEST_F(InterruptedWords, AnExtractionClearsOnlyWhatEndedRunsLeftInItsFolder) {
    const std::string input = folder / "input";
    const std::string work = folder / "together";
    MakeFolders(work + "/out");
    const std::vector<std::string> big = {"UNZIP", "-a", input + "/big.zip", "-d", "out", "-o"};
    Started paused(work, big, work + "-paused");
    ASSERT_TRUE(PauseWhen(paused, [&] { return StagedBytes(work) > (1u << 20); })) << paused.Errors();
    const auto pausedWork = Listing(work);

    Started killed(work, big, work + "-killed");
    const std::uint64_t pausedBytes = StagedBytes(work);
    ASSERT_TRUE(PauseWhen(killed, [&] { return StagedBytes(work) > pausedBytes + (1u << 20); })) << killed.Errors();
    killed.Signal(SIGKILL);
    killed.Resume();
    killed.End();
    std::map<std::string, std::string> remains;
    for (const auto& [path, size] : Listing(work)) {
        if (pausedWork.count(path) == 0) remains[path] = size;
    }
    ASSERT_FALSE(remains.empty());

    MakeFolders(folder / "other-home");
    Started beside(work, {"UNZIP", "-a", input + "/tiny.zip", "-d", "out"}, work + "-beside", folder / "other-home");
    EXPECT_EQ(beside.End(), 0) << beside.Errors();
    EXPECT_EQ(ReadFile(work + "/out/tiny.txt"), "tiny\n");
    for (const auto& [path, size] : remains) EXPECT_FALSE(PathExists(work + "/" + path)) << path;
    for (const auto& [path, size] : pausedWork) EXPECT_TRUE(PathExists(work + "/" + path)) << path;

    paused.Resume();
    EXPECT_EQ(paused.End(), 0) << paused.Errors();
    EXPECT_EQ(RunTool({"cmp", input + "/big.bin", work + "/out/big.bin"}).exitCode, 0);
    EXPECT_FALSE(HasStaging(work));
}

// Beside a word that is stopped (SIGSTOP) with its work half done lie the
// remains of a killed one. Another start and another word in the same
// folder take the remains away; the stopped word's work stays, and once it
// goes on it makes its archive.
TEST_F(InterruptedWords, TheWorkOfARunningWordIsNeverTakenAway) {
    const std::string work = folder / "shared";
    MakeFolders(work);
    Started paused(work, {"ZIP", "-a", "paused.zip", "-f", folder / "input/big.bin"}, work + "-paused");
    ASSERT_TRUE(PauseWhen(paused, [&] { return StagedBytes(work) > (1u << 20); })) << paused.Errors();
    const auto pausedWork = Listing(work);

    Started killed(work, {"ZIP", "-a", "killed.zip", "-f", folder / "input/big.bin"}, work + "-killed");
    const std::uint64_t pausedBytes = StagedBytes(work);
    ASSERT_TRUE(PauseWhen(killed, [&] { return StagedBytes(work) > pausedBytes + (1u << 20); })) << killed.Errors();
    killed.Signal(SIGKILL);
    killed.Resume();
    killed.End();
    std::map<std::string, std::string> remains;
    for (const auto& [path, size] : Listing(work)) {
        if (pausedWork.count(path) == 0) remains[path] = size;
    }
    ASSERT_FALSE(remains.empty());

    StartElsewhere();
    for (const auto& [path, size] : remains) EXPECT_FALSE(PathExists(work + "/" + path)) << path;
    Started beside(work, {"ZIP", "-a", "tiny.zip", "-f", folder / "input/tiny.txt"}, work + "-beside");
    EXPECT_EQ(beside.End(), 0) << beside.Errors();
    for (const auto& [path, size] : pausedWork) EXPECT_TRUE(PathExists(work + "/" + path)) << path;

    paused.Resume();
    EXPECT_EQ(paused.End(), 0) << paused.Errors();
    EXPECT_EQ(RunTool({"unzip", "-tq", "paused.zip"}, work).exitCode, 0);
    EXPECT_FALSE(HasStaging(work));
}

}  // namespace
