// A disk that fills up during extraction and during a rewrite of the
// archive. The operation runs in a child process with a mount namespace of
// its own (inside a user namespace, so no privilege is needed) where a small
// tmpfs is mounted on the folder it writes to: writes past its size fail with
// ENOSPC, for the engine and for every tool it starts. The mount ends with the
// child, so the child itself reports what the folder held afterwards. Each
// engine must report the failure, keep the archive byte for byte, keep what
// it extracted before the disk filled, name the file that failed, and leave
// no partial file under the destination name nor a temporary file beside the
// archive. Where user namespaces are not allowed the test is skipped.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "archive/LArchiveBase.h"
#include "archive/zip/LZipArchive.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "formats/tar/LTarArchive.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace {

using tessary::test::FolderEntries;
using tessary::test::Noise;
using tessary::test::ForkedChild;
using tessary::test::ProgressTaskRecorder;
using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

bool WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// In the child: a user and mount namespace of its own, and a tmpfs of 256 KiB
// on the folder.
bool MountSmallDisk(const std::string& folder) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteText("/proc/self/setgroups", "deny");
    if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return false;
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("tessary-full", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
}

struct Report {
    bool mounted = false;
    bool succeeded = false;
    std::string errorText;
    std::set<std::string> disk;  // what the small disk held afterwards
    bool archiveKept = false;    // the archive on the small disk is byte for byte the original
};

// Runs work in a child over the small disk mounted on the folder. prepare
// fills the disk first (in the child, the disk being its own); work answers
// success and fills the error text.
Report RunWithFullDisk(const std::string& folder, const std::function<void()>& prepare,
                       const std::function<bool(std::string& errorText)>& work,
                       const std::string& archiveOnDisk = "", const std::string& original = "") {
    ForkedChild child([&](int output) {
        if (!MountSmallDisk(folder)) return 3;
        prepare();
        std::string errorText;
        const bool ok = work(errorText);
        std::string text = std::string(ok ? "1" : "0") + (archiveOnDisk.empty() || ReadFile(archiveOnDisk) == original ? "1" : "0");
        for (const std::string& name : FolderEntries(folder)) text += name + '/';
        ForkedChild::WriteAll(output, text + '\n' + errorText);
        return 0;
    });
    const tessary::test::ChildEnd end = child.Reap();
    Report report;
    if (!end.exited || end.exitCode != 0 || end.output.size() < 3) return report;
    report.mounted = true;
    report.succeeded = end.output[0] == '1';
    report.archiveKept = end.output[1] == '1';
    const std::size_t lineEnd = end.output.find('\n');
    std::string names = end.output.substr(2, lineEnd - 2);
    for (std::size_t at = 0, slash; (slash = names.find('/', at)) != std::string::npos; at = slash + 1)
        report.disk.insert(names.substr(at, slash - at));
    report.errorText = end.output.substr(lineEnd + 1);
    return report;
}

struct EngineAndTool {
    const char* label;
    const char* extension;
    std::vector<std::string> makeArchive;  // the archive path, then the names, are appended
    std::function<std::unique_ptr<LArchiveBase>()> make;
};

const std::vector<EngineAndTool>& EnginesAndTools() {
    static const std::vector<EngineAndTool> engines = {
        {"zip engine", ".zip", {"zip", "-q", "-0"}, [] { return std::make_unique<LZipArchive>(); }},
        {"tar engine", ".tar", {"tar", "-cf"}, [] { return std::make_unique<LTarArchive>(); }},
        {"7-Zip tool", ".7z", {"7zz", "a", "-bso0", "-bsp0", "-mx=0"}, [] { return std::make_unique<L7ZipArchive>(); }},
    };
    return engines;
}

// The error text of the run: the archive's own, else the first reported.
std::string ErrorOf(LArchiveBase& archive, LHeadlessProgress& progress) {
    std::string text = archive.errorText.c_str();
    if (text.empty() && !progress.Errors().empty()) text = progress.Errors().front();
    return text;
}

TEST(FullDisk, ExtractionFailsCleanlyAndLeavesNoPartialFile) {
    // Data that does not compress: it stays bigger than the disk inside the archive.
    const std::string big = Noise(1 << 20, 19);
    for (const EngineAndTool& engine : EnginesAndTools()) {
        SCOPED_TRACE(engine.label);
        ScopedTempDir temp;
        tessary::test::MakeFolders(temp / "src");
        tessary::test::MakeFolders(temp / "out");
        // In this order in every archive (the 7-Zip tool sorts by name).
        ASSERT_TRUE(WriteFile(temp / "src/small.txt", "small\n"));
        ASSERT_TRUE(WriteFile(temp / "src/z-big.bin", big));
        const std::string archivePath = temp / (std::string("case") + engine.extension);
        std::vector<std::string> argv = engine.makeArchive;
        argv.insert(argv.end(), {archivePath, "small.txt", "z-big.bin"});
        ASSERT_EQ(RunTool(argv, temp / "src").exitCode, 0);
        const std::string before = ReadFile(archivePath);

        const Report report = RunWithFullDisk(temp / "out", [] {}, [&](std::string& errorText) {
            ProgressTaskRecorder runner;
            std::unique_ptr<LArchiveBase> archive = engine.make();
            if (!archive->SetArchivePath(archivePath.c_str()) ||
                archive->ReadContents(archivePath.c_str(), nullptr) != LArchiveResult::Done) {
                errorText = "not listed";
                return true;  // shown by the test as a wrong success
            }
            LExtractOptions options;
            const LArchiveResult result = archive->ExtractAll(archivePath.c_str(), (temp / "out").c_str(), options);
            errorText = ErrorOf(*archive, runner.progress);
            return result == LArchiveResult::Done;
        });
        if (!report.mounted) GTEST_SKIP() << "no small disk: user and mount namespaces are not allowed here";
        EXPECT_FALSE(report.succeeded) << report.errorText;
        EXPECT_FALSE(report.errorText.empty()) << "no reason given";
        EXPECT_EQ(ReadFile(archivePath), before) << "the archive changed";
        EXPECT_EQ(FolderEntries(temp.path()), (std::set<std::string>{"case" + std::string(engine.extension), "out", "src"}));
        EXPECT_EQ(report.disk.count("z-big.bin"), 0u) << "a partial file was left";
        // What was written before the disk filled stays, and the text names
        // the file that did not fit.
        EXPECT_EQ(report.disk.count("small.txt"), 1u) << "the file written before was not kept";
        EXPECT_NE(report.errorText.find("z-big.bin"), std::string::npos) << report.errorText;
    }
}

// A zip of many entries is written on several threads: the disk fills in
// the middle, and still every file before the one that failed is kept, and
// nothing partial or hidden is left.
TEST(FullDisk, ManyEntriesOnSeveralThreads) {
    ScopedTempDir temp;
    tessary::test::MakeFolders(temp / "src");
    tessary::test::MakeFolders(temp / "out");
    std::vector<std::string> argv = {"zip", "-q", "-0", temp / "many.zip"};
    std::set<std::string> before;
    for (int n = 0; n < 40; ++n) {
        // 0-19 first, then the big file, then 21-39 (zip keeps the order given).
        const std::string name = n == 20 ? "m-big.bin" : "m-" + std::to_string(100 + n) + ".txt";
        ASSERT_TRUE(WriteFile(temp / ("src/" + name), n == 20 ? Noise(1 << 20, 19) : std::string(500, 'a' + n % 26)));
        argv.push_back(name);
        if (n < 20) before.insert(name);
    }
    ASSERT_EQ(RunTool(argv, temp / "src").exitCode, 0);
    const std::string archivePath = temp / "many.zip";
    const Report report = RunWithFullDisk(temp / "out", [] {}, [&](std::string& errorText) {
        ProgressTaskRecorder runner;
        LZipArchive archive;
        if (!archive.SetArchivePath(archivePath.c_str()) ||
            archive.ReadContents(archivePath.c_str(), nullptr) != LArchiveResult::Done) {
            errorText = "not listed";
            return true;
        }
        LExtractOptions options;
        const LArchiveResult result = archive.ExtractAll(archivePath.c_str(), (temp / "out").c_str(), options);
        errorText = ErrorOf(archive, runner.progress);
        return result == LArchiveResult::Done;
    });
    if (!report.mounted) GTEST_SKIP() << "no small disk: user and mount namespaces are not allowed here";
    EXPECT_FALSE(report.succeeded) << report.errorText;
    EXPECT_NE(report.errorText.find("m-big.bin"), std::string::npos) << report.errorText;
    EXPECT_EQ(report.disk.count("m-big.bin"), 0u) << "a partial file was left";
    for (const std::string& name : before) EXPECT_EQ(report.disk.count(name), 1u) << name;
    for (const std::string& name : report.disk) EXPECT_NE(name[0], '.') << "a hidden file was left: " << name;
}

TEST(FullDisk, RewriteFailsCleanlyAndKeepsTheArchive) {
    const std::string big = Noise(1 << 20, 19);
    for (const EngineAndTool& engine : EnginesAndTools()) {
        SCOPED_TRACE(engine.label);
        ScopedTempDir temp;
        tessary::test::MakeFolders(temp / "src");
        tessary::test::MakeFolders(temp / "box");
        ASSERT_TRUE(WriteFile(temp / "src/small.txt", "small\n"));
        ASSERT_TRUE(WriteFile(temp / "src/big.bin", big));
        const std::string name = std::string("case") + engine.extension;
        std::vector<std::string> argv = engine.makeArchive;
        argv.insert(argv.end(), {temp / name, "small.txt"});
        ASSERT_EQ(RunTool(argv, temp / "src").exitCode, 0);
        const std::string before = ReadFile(temp / name);
        const std::string archivePath = temp / ("box/" + name);

        const Report report = RunWithFullDisk(
            temp / "box", [&] { WriteFile(archivePath, before); },
            [&](std::string& errorText) {
                ProgressTaskRecorder runner;
                std::unique_ptr<LArchiveBase> archive = engine.make();
                if (!archive->SetArchivePath(archivePath.c_str()) ||
                    archive->ReadContents(archivePath.c_str(), nullptr) != LArchiveResult::Done) {
                    errorText = "not listed";
                    return true;
                }
                LStringList sources;
                sources.Add((temp / "src/big.bin").c_str());
                const bool ok = archive->AddFiles(&runner.progress, &sources, 0, (temp / "src").c_str(), "");
                errorText = ErrorOf(*archive, runner.progress);
                return ok;
            },
            archivePath, before);
        if (!report.mounted) GTEST_SKIP() << "no small disk: user and mount namespaces are not allowed here";
        EXPECT_FALSE(report.succeeded) << report.errorText;
        EXPECT_FALSE(report.errorText.empty()) << "no reason given";
        EXPECT_TRUE(report.archiveKept) << "the archive changed";
        EXPECT_EQ(report.disk, std::set<std::string>{name}) << "a temporary file was left beside the archive";
    }
}

}  // namespace
