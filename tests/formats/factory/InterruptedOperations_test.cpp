// Changes of an archive killed (SIGKILL) part way, in a real child process
// that runs the engine and its tools: adding, deleting, renaming and setting
// a password through the zip engine, the 7-Zip tool and the tar engine, and
// cutting a zip archive into parts and joining the parts again.
//
// Each operation first runs once to its end, which counts the progress calls
// it makes; pass p of P then kills it at the (p/P)-th of them (pass 0 before
// it got anywhere): the child kills itself there, so that every run stops at
// the same point of the work. After the kill: no tool the child started is still running, and
// the archive (every file the folder held) is the old one byte for byte, with
// nothing beside it but private sibling entries of the program, or the
// operation finished. The next run of the operation beside the archive then
// succeeds and leaves exactly what a run that was never killed leaves.
// TESSARY_INTERRUPT_RUNS sets the passes per operation (3 by default; 50 or
// more for a long local run).

#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

#include "archive/LArchiveBase.h"
#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipSplit.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "formats/tar/LTarArchive.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace {

using namespace tessary::test;

using Entries = std::map<std::string, std::string>;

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

// The child's progress sink: every poll and every report is one byte to the
// test, which so knows how far the operation got. With a kill point, the
// child ends by SIGKILL at that poll or report.
class TickingProgress final : public LWaitable {
public:
    explicit TickingProgress(int output, std::size_t killAt = 0) : output_(output), killAt_(killAt) {}
    bool IsSignalled() override { return Tick(), inner_.IsSignalled(); }
    int WaitForStop(int timeoutMs) override { return Tick(), inner_.WaitForStop(timeoutMs); }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        return Tick(), inner_.WaitForStopOrSignal(signal, timeoutMs);
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override {
        return Tick(), inner_.WaitForStopOrFds(set, timeoutMs);
    }
    void ReportError(const char* text) override { Tick(), inner_.ReportError(text); }
    void SetStatusText(const char* text, int line) override { Tick(), inner_.SetStatusText(text, line); }
    void SetProgress(double fraction) override { Tick(), inner_.SetProgress(fraction); }
    void SetIndeterminate() override { Tick(), inner_.SetIndeterminate(); }
    void SetDeterminate() override { Tick(), inner_.SetDeterminate(); }

private:
    void Tick() {
        ForkedChild::WriteAll(output_, ".");
        if (killAt_ > 0 && ++ticks_ == killAt_) raise(SIGKILL);
    }
    LHeadlessProgress inner_;
    int output_;
    std::size_t killAt_;
    std::size_t ticks_ = 0;
};

// Long data by its size and CRC, so that a failure prints lines, not pages.
Entries Summarized(Entries entries) {
    for (auto& [name, data] : entries)
        if (data.size() > 64)
            data = std::to_string(data.size()) + " bytes, CRC " +
                   std::to_string(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    return entries;
}

// What an archive holds as 7zz sees it: name -> "f:<data>" or "d".
Entries ToolEntries(const std::string& archive, const std::string& password = "") {
    ScopedTempDir out;
    const ToolRun run = RunTool({"7zz", "x", "-y", "-bso0", "-bsp0", "-p" + password, "-o" + out.path(), archive});
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
    return Summarized(TreeContents(out.path()));
}

// The files of the folder's top level with their bytes.
Entries FilesOf(const std::string& folder) {
    Entries files;
    for (const std::string& name : FolderEntries(folder))
        if (!IsFolder(folder + "/" + name)) files[name] = ReadFile(folder + "/" + name);
    return files;
}

// The names in the folder but the program's private sibling entries.
std::set<std::string> Visible(const std::string& folder) {
    std::set<std::string> names;
    for (const std::string& name : FolderEntries(folder))
        if (name.rfind(".tessary-", 0) != 0) names.insert(name);
    return names;
}

LArchiveItem Item(const std::string& name) {
    LArchiveItem item;
    item.name.Set(name.c_str());
    return item;
}

template <typename Engine>
std::unique_ptr<Engine> Opened(const std::string& path) {
    auto archive = std::make_unique<Engine>();
    if (!archive->SetArchivePath(path.c_str()) || archive->ReadContents(path.c_str(), nullptr) != LArchiveResult::Done)
        return nullptr;
    return archive;
}

// The edits every engine offers, on the archive "kept<extension>".
using Edit = std::function<bool(LArchiveBase& archive, LWaitable& progress, const std::string& path,
                                const std::string& folder)>;

bool AddNew(LArchiveBase& archive, LWaitable& progress, const std::string&, const std::string& folder) {
    LStringList sources;
    sources.Add((folder + "/src/new.txt").c_str());
    return archive.AddFiles(&progress, &sources, 0, (folder + "/src").c_str(), "");
}
bool DeleteOne(LArchiveBase& archive, LWaitable& progress, const std::string& path, const std::string&) {
    LArchiveItem item = Item("one.txt");
    return archive.DeleteItems(&progress, path.c_str(), &item);
}
bool RenameOne(LArchiveBase& archive, LWaitable& progress, const std::string& path, const std::string&) {
    LArchiveItem item = Item("one.txt");
    LArchiveItem renamed = Item("renamed.txt");
    return archive.RenameItem(&progress, path.c_str(), &item, &renamed);
}
bool SetPassword(LArchiveBase& archive, LWaitable& progress, const std::string&, const std::string&) {
    return archive.AddPassword(&progress, "sesame") == LArchiveResult::Done;
}

// The engines name an added file differently: the zip and tar engines keep
// the base folder's own name in front, the 7-Zip tool does not.
std::function<Entries(Entries)> AddedAs(const std::string& name) {
    return [name](Entries entries) {
        entries[name] = "f:new data";
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            entries[name.substr(0, slash)] = "d";
        return entries;
    };
}
Entries Deleted(Entries entries) {
    entries.erase("one.txt");
    return entries;
}
Entries Renamed(Entries entries) {
    entries["renamed.txt"] = entries["one.txt"];
    entries.erase("one.txt");
    return entries;
}
Entries Same(Entries entries) { return entries; }

struct Operation {
    std::string label;
    // Makes the archive "kept..." in the folder from the files of folder/src.
    std::function<void(const std::string& folder)> make;
    // The operation (in the child); true when it succeeded.
    std::function<bool(LWaitable& progress, const std::string& folder)> run;
    // What the archive holds once the operation finished, as the tools see it.
    std::function<Entries(const std::string& folder)> result;
    std::function<Entries(Entries)> expected;
};

template <typename Engine>
Operation EngineEdit(const std::string& engine, const std::string& extension, std::vector<std::string> makeArgv,
                     const std::string& edit, Edit change, std::function<Entries(Entries)> expected,
                     std::string password = "") {
    const std::string name = "kept" + extension;
    return {
        engine + " " + edit,
        [=](const std::string& folder) {
            std::vector<std::string> argv = makeArgv;
            argv.insert(argv.end(), {folder + "/" + name, "one.txt", "bulk.bin"});
            ASSERT_EQ(RunTool(argv, folder + "/src").exitCode, 0);
        },
        [=](LWaitable& progress, const std::string& folder) {
            const std::string path = folder + "/" + name;
            std::unique_ptr<Engine> archive = Opened<Engine>(path);
            return archive != nullptr && change(*archive, progress, path, folder);
        },
        [=](const std::string& folder) { return ToolEntries(folder + "/" + name, password); },
        expected,
    };
}

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = [] {
        const std::vector<std::string> zip = {"zip", "-q"};
        const std::vector<std::string> sevenZip = {"7zz", "a", "-bso0", "-bsp0"};
        const std::vector<std::string> tar = {"tar", "-cf"};
        std::vector<Operation> list = {
            EngineEdit<LZipArchive>("zip engine", ".zip", zip, "add", AddNew, AddedAs("src/new.txt")),
            EngineEdit<LZipArchive>("zip engine", ".zip", zip, "delete", DeleteOne, Deleted),
            EngineEdit<LZipArchive>("zip engine", ".zip", zip, "rename", RenameOne, Renamed),
            EngineEdit<LZipArchive>("zip engine", ".zip", zip, "password", SetPassword, Same, "sesame"),
            EngineEdit<L7ZipArchive>("7-Zip tool", ".7z", sevenZip, "add", AddNew, AddedAs("new.txt")),
            EngineEdit<L7ZipArchive>("7-Zip tool", ".7z", sevenZip, "delete", DeleteOne, Deleted),
            EngineEdit<L7ZipArchive>("7-Zip tool", ".7z", sevenZip, "rename", RenameOne, Renamed),
            EngineEdit<L7ZipArchive>("7-Zip tool", ".7z", sevenZip, "password", SetPassword, Same, "sesame"),
            EngineEdit<LTarArchive>("tar engine", ".tar", tar, "add", AddNew, AddedAs("src/new.txt")),
            EngineEdit<LTarArchive>("tar engine", ".tar", tar, "delete", DeleteOne, Deleted),
            EngineEdit<LTarArchive>("tar engine", ".tar", tar, "rename", RenameOne, Renamed),
        };
        // kept.zip cut into parts of 64 KiB: kept.z01, ..., and kept.zip last.
        list.push_back({
            "zip split",
            [](const std::string& folder) {
                ASSERT_EQ(RunTool({"zip", "-q", folder + "/kept.zip", "one.txt", "bulk.bin"}, folder + "/src").exitCode, 0);
            },
            [](LWaitable& progress, const std::string& folder) {
                LShortString error;
                return LZipWriteSplitArchive(&progress, (folder + "/kept.zip").c_str(), folder.c_str(), "kept",
                                             kZipMinimumSplitPartSize, error) == LTaskResult::Done;
            },
            // 7zz reads the parts beside the last one.
            [](const std::string& folder) { return ToolEntries(folder + "/kept.zip"); },
            Same,
        });
        // A split set made by zip joined into the standard archive joined.zip.
        list.push_back({
            "zip convert",
            [](const std::string& folder) {
                ASSERT_EQ(RunTool({"zip", "-q", "-s", "64k", folder + "/kept.zip", "one.txt", "bulk.bin"}, folder + "/src")
                              .exitCode,
                          0);
            },
            [](LWaitable& progress, const std::string& folder) {
                LZipArchive archive;
                LShortString output((folder + "/joined.zip").c_str());
                LShortString error;
                return archive.CombineSplitParts(&progress, (folder + "/kept.zip").c_str(), output, error, true);
            },
            [](const std::string& folder) { return ToolEntries(folder + "/joined.zip"); },
            Same,
        });
        return list;
    }();
    return operations;
}

// The files of the operation's folder: the sources and the archive.
void Prepare(const Operation& operation, const std::string& folder, const std::string& bulk) {
    MakeFolders(folder + "/src");
    ASSERT_TRUE(WriteFile(folder + "/src/one.txt", "one"));
    ASSERT_TRUE(WriteFile(folder + "/src/bulk.bin", bulk));
    ASSERT_TRUE(WriteFile(folder + "/src/new.txt", "new data"));
    operation.make(folder);
}

struct RunEnd {
    bool succeeded = false;
    std::size_t ticks = 0;
};

// Runs the operation in a child to its end.
RunEnd RunToEnd(const Operation& operation, const std::string& folder) {
    ForkedChild child([&](int output) {
        TickingProgress progress(output);
        ProgressTaskRecorder tasks(progress);
        return operation.run(progress, folder) ? 0 : 1;
    });
    const ChildEnd end = child.Reap();
    return {end.exited && end.exitCode == 0, end.output.size()};
}

TEST(InterruptedOperations, KilledChangeLeavesTheOldOrTheNewArchiveAndNoTool) {
    // Data that does not compress, so that the archive is several parts long.
    const std::string bulk = Noise(200 * 1024, 19);
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.label);
        // A run that is not killed: how far it reports, and what it leaves.
        ScopedTempDir clean;
        Prepare(operation, clean.path(), bulk);
        const RunEnd full = RunToEnd(operation, clean.path());
        ASSERT_TRUE(full.succeeded);
        const std::set<std::string> finished = FolderEntries(clean.path());
        const Entries expected = Summarized(operation.expected({{"one.txt", "f:one"}, {"bulk.bin", "f:" + bulk}}));
        EXPECT_EQ(operation.result(clean.path()), expected);

        for (int pass = 0; pass < Passes(); ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            ScopedTempDir temp;
            Prepare(operation, temp.path(), bulk);
            const Entries before = FilesOf(temp.path());
            const std::set<std::string> namesBefore = FolderEntries(temp.path());

            const std::size_t killAfter = full.ticks * static_cast<std::size_t>(pass) / static_cast<std::size_t>(Passes());
            ForkedChild child([&](int output) {
                if (killAfter == 0) raise(SIGKILL);
                TickingProgress progress(output, killAfter);
                ProgressTaskRecorder tasks(progress);
                return operation.run(progress, temp.path()) ? 0 : 1;
            });
            const ChildEnd end = child.Reap();
            EXPECT_TRUE(NoProcessMentions(temp.path())) << "a tool outlived the killed program";
            // A run whose tools answered sooner than in the counted run may
            // end before its kill point: it must then have succeeded.
            if (end.exited) {
                EXPECT_EQ(end.exitCode, 0) << "the operation failed before it was killed";
            }

            // The old archive with only the program's private entries beside
            // it, or the finished one.
            bool unchanged = true;
            for (const auto& [name, bytes] : before) unchanged = unchanged && ReadFile(temp / name) == bytes;
            if (!unchanged || Visible(temp.path()) != namesBefore) {
                EXPECT_EQ(Visible(temp.path()), finished) << "neither the old files nor the finished ones";
                EXPECT_EQ(operation.result(temp.path()), expected)
                    << "the archive is neither the old nor the finished new one";
            }

            // The next run, on the old archive again, removes what the killed
            // one left.
            for (const auto& [name, bytes] : before) ASSERT_TRUE(WriteFile(temp / name, bytes));
            EXPECT_TRUE(RunToEnd(operation, temp.path()).succeeded);
            EXPECT_EQ(FolderEntries(temp.path()), finished) << "the killed run left something behind";
            EXPECT_EQ(operation.result(temp.path()), expected);
        }
    }
}

}  // namespace
