#pragma once
// Helpers of the tests that change zip archives: a tree of files with hostile
// names, archives of it made by the real tools, and what an archive holds as
// the tools see it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "archive/LArchiveItem.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

// Names that a shell, a wildcard matcher or an option parser would take
// apart; "$(touch pwned)" would leave a file named "pwned".
inline const std::vector<std::string>& HostileNames() {
    static const std::vector<std::string> names = {
        " lead.txt", "sp ace.txt", "q'uo\"te.txt", "$(touch pwned).txt", "-x[1].txt", "back`id`.txt",
        "a*b?.txt",  "\xc3\xbcn\xc3\xaf.txt"};
    return names;
}

// folder/docs/<hostile names>, folder/docs/sub/deep.txt, folder/keep/x.txt,
// folder/top.txt; every file holds "data of " and its name.
inline void MakeHostileTree(const std::string& folder) {
    for (const char* sub : {"", "/docs", "/docs/sub", "/keep"}) ASSERT_EQ(mkdir((folder + sub).c_str(), 0755), 0);
    std::vector<std::string> files = {"docs/sub/deep.txt", "keep/x.txt", "top.txt"};
    for (const std::string& name : HostileNames()) files.push_back("docs/" + name);
    for (const std::string& file : files) ASSERT_TRUE(WriteFile(folder + "/" + file, "data of " + file));
}

// Every entry of the archive as unzip sees it: name -> data (folder entries
// end in '/' and have none), unpacked with the password when one is given.
inline std::map<std::string, std::string> ReadEntries(const std::string& archive, const std::string& password = "") {
    std::map<std::string, std::string> entries;
    ScopedTempDir out;
    std::vector<std::string> argv = {"unzip", "-q"};
    if (!password.empty()) argv.insert(argv.end(), {"-P", password});
    argv.insert(argv.end(), {archive, "-d", out.path()});
    ToolRun run = RunTool(argv);
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
    for (const std::string& name : SplitLines(RunTool({"unzip", "-Z1", archive}).output)) {
        if (name == "Empty zipfile.") continue;
        entries[name] = name.back() == '/' ? std::string() : ReadFile(out / name);
    }
    return entries;
}

// unzip's own test of every entry.
inline bool UnzipTestsOk(const std::string& archive, const std::string& password = "") {
    std::vector<std::string> argv = {"unzip", "-tq"};
    if (!password.empty()) argv.insert(argv.end(), {"-P", password});
    argv.push_back(archive);
    ToolRun run = RunTool(argv);
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
    return run.exitCode == 0;
}

// The names in a folder, sorted ("." and ".." left out).
inline std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    LDirectoryIteratorAll it;
    for (bool more = it.Open(folder.c_str(), "*"); more; more = it.Next())
        if (!it.IsDotEntry()) names.push_back(it.Name());
    std::sort(names.begin(), names.end());
    return names;
}

// A list of items (folder, name, is-folder) as the main window hands them
// over; the head owns the list.
struct ItemList {
    LArchiveItem* head = nullptr;
    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() { LArchiveItemList::Clear(head); }
    ItemList& Add(const std::string& folder, const std::string& name, bool isFolder = false) {
        auto* item = new LArchiveItem();
        item->folder.Set(std::string_view(folder));
        item->name.Set(std::string_view(name));
        item->isFolder = isFolder;
        LArchiveItem** tail = &head;
        while (*tail) tail = &(*tail)->next;
        *tail = item;
        return *this;
    }
};

// The progress sink of a test that cancels the moment a condition holds
// while a tool runs: every wait is cut into short slices and the condition
// is asked between them.
class CancelWhen final : public LWaitable {
public:
    explicit CancelWhen(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool fired = false;
    LHeadlessProgress sink;

    bool IsSignalled() override { return Check() || sink.IsSignalled(); }
    int WaitForStop(int timeoutMs) override { return Sliced(timeoutMs, [&](int ms) { return sink.WaitForStop(ms); }); }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        return Sliced(timeoutMs, [&](int ms) { return sink.WaitForStopOrSignal(signal, ms); });
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override {
        return Sliced(timeoutMs, [&](int ms) { return sink.WaitForStopOrFds(set, ms); });
    }
    int WaitForStopForever() override { return WaitForStop(-1); }
    int WaitForStopOrSignalForever(const LSignalObject& signal) override { return WaitForStopOrSignal(signal, -1); }
    int WaitForStopOrFdsForever(LPollSet* set) override { return WaitForStopOrFds(set, -1); }
    void ReportError(const char* text) override { sink.ReportError(text); }
    void SetStatusText(const char* text, int line) override { sink.SetStatusText(text, line); }
    void SetProgress(double fraction) override { sink.SetProgress(fraction); }
    void SetIndeterminate() override { sink.SetIndeterminate(); }
    void SetDeterminate() override { sink.SetDeterminate(); }

private:
    bool Check() {
        if (!fired && condition_()) {
            fired = true;
            sink.Cancel();
        }
        return fired;
    }
    template <typename Wait>
    int Sliced(int timeoutMs, Wait wait) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 120000 : timeoutMs);
        for (;;) {
            if (Check()) return 1;
            int answer = wait(1);
            if (answer != 2) return answer;
            if (std::chrono::steady_clock::now() >= deadline) return 2;
        }
    }

    std::function<bool()> condition_;
};

}  // namespace tessary::test
