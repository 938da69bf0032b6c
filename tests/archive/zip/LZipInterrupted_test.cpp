// Edits of a zip archive killed (SIGKILL) part way, in a real child process
// that runs the engine and its tools: afterwards the archive is the old one
// byte for byte or the finished new one, and no tool the child started is
// left running. Each operation is killed at a different point of its run on
// every pass: before its tool starts, and after the test saw the tool
// running once, twice, ... TESSARY_INTERRUPT_RUNS sets the passes per
// operation (3 by default; 50 or more for a long local run).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "archive/zip/LZipArchive.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/archive/zip/ZipEditSupport.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace {

using namespace tessary::test;

int Passes() {
    const char* text = std::getenv("TESSARY_INTERRUPT_RUNS");
    const int passes = text != nullptr ? std::atoi(text) : 0;
    return passes > 0 ? passes : 3;
}

// A process's command line; "" once it is gone (reading a process that
// ends meanwhile fails with ESRCH, which the stream library throws for).
std::string CommandLineOf(const std::string& pid) {
    std::string line;
    const int fd = open(("/proc/" + pid + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return line;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) line.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return line;
}

// Processes other than this one whose command line mentions the text.
int ProcessesMentioning(const std::string& text) {
    int count = 0;
    LDirectoryIteratorAll it;
    for (bool more = it.Open("/proc", "*"); more; more = it.Next()) {
        const std::string name = it.Name();
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == getpid()) continue;
        std::string line = CommandLineOf(name);
        for (char& c : line)
            if (c == '\0') c = ' ';
        if (line.find(text) != std::string::npos) ++count;
    }
    return count;
}

// Waits, up to the deadline, for no process to mention the text.
bool NoProcessMentions(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ProcessesMentioning(text) > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

struct Operation {
    const char* label;
    std::function<bool(LZipArchive& zip, LWaitable& progress, const std::string& path, const std::string& folder)> run;
    std::string password;  // of the finished archive
    std::map<std::string, std::string> (*expected)(std::map<std::string, std::string> entries);
};

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"add", [](LZipArchive& zip, LWaitable& progress, const std::string&, const std::string& folder) {
             LStringList sources;
             sources.Add((folder + "/add/new.txt").c_str());
             return zip.AddFiles(&progress, &sources, 0, (folder + "/add").c_str(), "");
         }, "", [](std::map<std::string, std::string> entries) {
             entries["add/new.txt"] = "new data";
             return entries;
         }},
        {"delete", [](LZipArchive& zip, LWaitable& progress, const std::string& path, const std::string&) {
             ItemList items;
             items.Add("", "one.txt");
             return zip.DeleteItems(&progress, path.c_str(), items.head);
         }, "", [](std::map<std::string, std::string> entries) {
             entries.erase("one.txt");
             return entries;
         }},
        {"rename", [](LZipArchive& zip, LWaitable& progress, const std::string& path, const std::string&) {
             ItemList item;
             item.Add("", "one.txt");
             ItemList target;
             target.Add("", "renamed.txt");
             return zip.RenameItem(&progress, path.c_str(), item.head, target.head);
         }, "", [](std::map<std::string, std::string> entries) {
             entries["renamed.txt"] = entries["one.txt"];
             entries.erase("one.txt");
             return entries;
         }},
        {"password", [](LZipArchive& zip, LWaitable& progress, const std::string&, const std::string&) {
             return zip.AddPassword(&progress, "sesame") == LArchiveResult::Done;
         }, "sesame", [](std::map<std::string, std::string> entries) { return entries; }},
    };
    return operations;
}

TEST(LZipInterrupted, KilledEditLeavesTheOldOrTheNewArchiveAndNoTool) {
    std::string bulk;
    for (int i = 0; i < 20000; ++i) bulk += "line " + std::to_string(i * 7919 % 10007) + "\n";
    for (const Operation& operation : Operations()) {
        for (int pass = 0; pass < Passes(); ++pass) {
            SCOPED_TRACE(std::string(operation.label) + ", pass " + std::to_string(pass));
            ScopedTempDir temp;
            ASSERT_TRUE(WriteFile(temp / "one.txt", "one"));
            ASSERT_TRUE(WriteFile(temp / "bulk.txt", bulk));
            MakeFolders(temp / "add");
            ASSERT_TRUE(WriteFile(temp / "add/new.txt", "new data"));
            const std::string path = temp / "kept.zip";
            ASSERT_EQ(RunTool({"zip", "-q", path, "one.txt", "bulk.txt"}, temp.path()).exitCode, 0);
            const std::string before = ReadFile(path);
            const std::map<std::string, std::string> old = ReadEntries(path);

            ForkedChild child([&](int output) {
                LZipArchive zip;
                if (!zip.SetArchivePath(path.c_str())) return 2;
                LHeadlessProgress progress;
                ForkedChild::WriteAll(output, "s");
                return operation.run(zip, progress, path, temp.path()) ? 0 : 1;
            });
            ASSERT_TRUE(child.ReadByte()) << "the child did not start";
            // Pass 0 kills at once; later passes after seeing the tool
            // running that many times (or when the child ended first).
            for (int seen = 0; seen < pass;) {
                if (ProcessesMentioning(temp.path()) > 0) ++seen;
                siginfo_t ended{};
                if (waitid(P_PID, static_cast<id_t>(child.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                    ended.si_pid != 0) {
                    break;
                }
            }
            child.Kill();
            const ChildEnd end = child.Reap();
            EXPECT_TRUE(NoProcessMentions(temp.path())) << "a tool outlived the killed program";

            const std::string after = ReadFile(path);
            if (after != before) {
                EXPECT_EQ(ReadEntries(path, operation.password), operation.expected(old))
                    << "the archive is neither the old nor the finished new one";
            }
            if (end.exited) {
                EXPECT_EQ(end.exitCode, 0) << "the operation failed before it was killed";
            }
        }
    }
}

}  // namespace
