// Extracting a whole 7z archive from the tool's decoded stream: archives made
// by 7zz here, each extraction judged against `7zz x` of the same archive
// (diff -r, times to the nanosecond, modes) and against the staging road
// (the same result, message and files for a damaged archive), which road is
// taken when, and a cancel half-way.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using tessary::test::Noise;
using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::ToolRunRecorder;
using tessary::test::WriteFile;

namespace {

// Mode, size and modification time (ns) of every entry below the folder.
std::map<std::string, std::string> Metadata(const std::string& folder) {
    // Keyed by path below the folder, so two trees can be compared as whole maps: a missing or
    // additional entry shows up as well as a differing one.
    std::map<std::string, std::string> found;
    for (const std::string& path : tessary::test::TreeBelow(folder)) {
        struct stat info {};
        // lstat describes a symbolic link itself and not what it points to.
        if (lstat((folder + "/" + path).c_str(), &info) != 0) continue;
        char text[96];
        // A folder's own size depends on the file system and its history, so it is written as 0.
        // The mode is printed whole, file type included, and the nanoseconds are padded to nine
        // digits: the six-byte top/a.txt with mode 0755 begins "100755 6 " and ends ".123456789".
        std::snprintf(text, sizeof text, "%o %lld %lld.%09ld", static_cast<unsigned>(info.st_mode),
                      static_cast<long long>(S_ISDIR(info.st_mode) ? 0 : info.st_size),
                      static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec);
        found[path] = text;
    }
    return found;
}

// diff ends with 0 when it finds no difference, and with another code for a difference or a folder
// that is not there. It compares names and contents but not modes or times, which is what Metadata
// adds.
bool Same(const std::string& a, const std::string& b) { return RunTool({"diff", "-r", a, b}).exitCode == 0; }

// Overwriting is agreed to beforehand, so files already in the destination raise no question. The
// flag forces the road through a temporary folder, which lets a test run both roads on one
// archive.
LExtractOptions AllOptions(bool throughStaging = false) {
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    options.throughTemporaryFolder = throughStaging ? 1 : 0;
    return options;
}

// Whether a run of the recorder decoded to standard output (the streamed road).
bool Streamed(const ToolRunRecorder& recorder) {
    // The size is checked before index 2 is read, since a recorded command may be shorter. One
    // matching run is enough, whatever else the archive class ran beside it.
    for (const auto& argv : recorder.runs()) {
        if (argv.size() > 2 && argv[1] == "e" && argv[2] == "-so") return true;
    }
    return false;
}

// A source tree with what the streamed road must reproduce: nested and empty
// folders, empty files, modes, times below the second, a file larger than
// what is gathered whole in memory, names with spaces and non-ASCII letters.
void MakeSource(const std::string& root) {
    // The ASSERT macros leave the function with a plain return, so a helper that uses them has to
    // return void.
    ASSERT_EQ(RunTool({"mkdir", "-p", root + "/top/deep/er", root + "/top/empty dir", root + "/other",
                       root + "/private"})
                  .exitCode,
              0);
    ASSERT_TRUE(WriteFile(root + "/top/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(root + "/top/deep/er/é b.txt", Noise(70000, 3)));
    ASSERT_TRUE(WriteFile(root + "/top/deep/zero", ""));
    // 5 << 20 is 5242880 bytes, the large file among the small ones.
    ASSERT_TRUE(WriteFile(root + "/other/big.bin", Noise(5 << 20, 9)));
    ASSERT_TRUE(WriteFile(root + "/private/key", "secret\n"));
    // Sizes go from 1 to 17 bytes and start again: f0 holds just the line break, f16 has 16
    // letters before it, and f17 is back to 1 byte. Neighbours in a solid block thus differ in
    // length, and a split at the wrong place in the stream would show in the contents.
    for (int n = 0; n < 300; ++n)
        ASSERT_TRUE(WriteFile(root + "/top/deep/f" + std::to_string(n), std::string(n % 17, 'x') + "\n"));
    ASSERT_EQ(chmod((root + "/private/key").c_str(), 0600), 0);
    ASSERT_EQ(chmod((root + "/private").c_str(), 0700), 0);
    ASSERT_EQ(chmod((root + "/top/a.txt").c_str(), 0755), 0);
    // The times are set last. Creating a file in top/deep changes that folder's own time, so
    // setting it before the 300 files were written would lose it.
    ASSERT_EQ(RunTool({"touch", "-d", "2021-03-04 05:06:07.123456789", root + "/top/a.txt", root + "/top/deep",
                       root + "/top/empty dir"})
                  .exitCode,
              0);
}

}  // namespace

// The tool's own extraction is the reference, and contents, modes and times must agree with it.
// The rows vary how the files are grouped and packed, because that decides how they follow each
// other in the decoded data.
TEST(SevenZipStreamedExtraction, PlainArchivesExtractAsTheToolExtractsThem) {
    ScopedTempDir dir;
    MakeSource(dir / "src");
    const struct Case {
        const char* name;
        std::vector<std::string> switches;
    } cases[] = {
        {"solid", {}},
        {"not solid", {"-ms=off"}},
        {"solid blocks of a few files", {"-ms=20f"}},
        {"stored", {"-mx0"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number goes up here, after the archive is named, so a0.7z is extracted into tool1
        // and ours1.
        const std::string archivePath = dir / ("a" + std::to_string(n++) + ".7z");
        std::vector<std::string> argv = {"7zz", "a", "-bso0", "-bsp0"};
        argv.insert(argv.end(), c.switches.begin(), c.switches.end());
        // The names are relative to the source folder in which the tool is run, so the archive's
        // paths begin with "top", "other" and "private".
        argv.insert(argv.end(), {archivePath, "top", "other", "private"});
        ASSERT_EQ(RunTool(argv, dir / "src").exitCode, 0);
        const std::string tool = dir / ("tool" + std::to_string(n));
        ASSERT_EQ(RunTool({"7zz", "x", "-y", "-bso0", "-bsp0", "-o" + tool, archivePath}).exitCode, 0);

        L7ZipArchive archive;
        ASSERT_TRUE(archive.SetArchivePath(archivePath.c_str()));
        const std::string ours = dir / ("ours" + std::to_string(n));
        // Made after the reference runs above, so that what it records comes from ExtractAll.
        ToolRunRecorder recorder;
        // The contents have not been read beforehand here, so ExtractAll has to manage from the
        // path alone.
        ASSERT_EQ(archive.ExtractAll(archivePath.c_str(), ours.c_str(), AllOptions()), LArchiveResult::Done)
            << archive.errorText.c_str();
        // Without this the comparison below could pass through the staging road and prove nothing
        // about streaming.
        EXPECT_TRUE(Streamed(recorder));
        EXPECT_TRUE(Same(tool, ours));
        EXPECT_EQ(Metadata(ours), Metadata(tool));
    }
}

// Each row but the first has one thing that must rule streaming out: a folder in the way,
// encryption, a symbolic link, a path that climbs out, or a name that is not UTF-8. The extraction
// must still end as Done by the other road.
TEST(SevenZipStreamedExtraction, OnlyPlainWholeExtractionsIntoFreePlacesAreStreamed) {
    ScopedTempDir dir;
    ASSERT_EQ(RunTool({"mkdir", "-p", dir / "src/tree/sub"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(dir / "src/tree/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(dir / "src/tree/sub/b.txt", "beta\n"));
    ASSERT_EQ(RunTool({"7zz", "a", "-bso0", "plain.7z", "tree"}, dir / "src").exitCode, 0);
    ASSERT_EQ(RunTool({"7zz", "a", "-bso0", "-pSECRET", "locked.7z", "tree"}, dir / "src").exitCode, 0);
    // The link is made after plain.7z and locked.7z are packed from the same tree, so it cannot be
    // the reason for how those two are extracted. With -snl it is stored as a link and not as a
    // copy of a.txt.
    ASSERT_EQ(RunTool({"ln", "-s", "a.txt", dir / "src/tree/link"}).exitCode, 0);
    ASSERT_EQ(RunTool({"7zz", "a", "-bso0", "-snl", "link.7z", "tree"}, dir / "src").exitCode, 0);
    // A name that leads out, stored by a list file with full paths.
    ASSERT_TRUE(WriteFile(dir / "src/list.txt", "tree/a.txt\n../outside.txt\n"));
    // The list is read from src, so "../outside.txt" is this file. Extracted below an out folder,
    // which also lies directly in the test's folder, the stored name would lead to this same path
    // again.
    ASSERT_TRUE(WriteFile(dir / "outside.txt", "outside\n"));
    // -spf keeps the paths as they were given; the climbing name has to reach the archive with its
    // "..".
    ASSERT_EQ(RunTool({"7zz", "a", "-bso0", "-spf", "climb.7z", "@list.txt"}, dir / "src").exitCode, 0);
    // A name that is not UTF-8 (Latin-1 "café"): the file must get its bytes.
    const std::string latinName = "tree/caf\xe9";
    // This tree has its own parent folder, so the odd name does not get into the other archives.
    // The tool runs in src/latin, and "../latin.7z" puts the archive in src beside the rest.
    ASSERT_EQ(RunTool({"mkdir", "-p", dir / "src/latin/tree"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(dir / "src/latin/tree/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(dir / ("src/latin/" + latinName), "latin\n"));
    ASSERT_EQ(RunTool({"7zz", "a", "-bso0", "../latin.7z", "tree"}, dir / "src/latin").exitCode, 0);

    const struct Case {
        const char* archive;
        const char* password;
        bool existingTree;  // the destination holds "tree" already
        bool streamed;
        LArchiveResult result;
    } cases[] = {
        {"plain.7z", "", false, true, LArchiveResult::Done},
        {"plain.7z", "", true, false, LArchiveResult::Done},
        {"locked.7z", "SECRET", false, false, LArchiveResult::Done},
        {"link.7z", "", false, false, LArchiveResult::Done},
        {"climb.7z", "", false, false, LArchiveResult::Done},  // "Skip" at the question
        {"latin.7z", "", false, false, LArchiveResult::Done},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + (c.existingTree ? ", tree there" : ""));
        const std::string archivePath = dir / (std::string("src/") + c.archive);
        L7ZipArchive archive;
        ASSERT_TRUE(archive.SetArchivePath(archivePath.c_str()));
        archive.password.Set(c.password);
        ASSERT_EQ(archive.ReadContents(archivePath.c_str(), nullptr), LArchiveResult::Done);
        const std::string out = dir / ("out" + std::to_string(n++));
        ASSERT_EQ(RunTool({"mkdir", "-p", out}).exitCode, 0);
        // The user's a.txt has other contents than the archive's. As overwriting is allowed, the
        // check for "alpha\n" below also proves that the file was replaced when the staging road
        // was taken.
        if (c.existingTree) {
            ASSERT_EQ(RunTool({"mkdir", "-p", out + "/tree"}).exitCode, 0);
            ASSERT_TRUE(WriteFile(out + "/tree/a.txt", "user's own\n"));
        }
        tessary::test::ScriptedAnswerer answerer;
        // The answer is prepared in each row, but the count of boxes below shows that it is used
        // for climb.7z alone.
        answerer.AnswerBox(3);
        ToolRunRecorder recorder;
        EXPECT_EQ(archive.ExtractAll(archivePath.c_str(), out.c_str(), AllOptions()), c.result)
            << archive.errorText.c_str();
        EXPECT_EQ(Streamed(recorder), c.streamed);
        // Only the name that leads out is asked about.
        EXPECT_EQ(answerer.boxes().size(), std::string(c.archive) == "climb.7z" ? 1u : 0u);
        EXPECT_EQ(ReadFile(out + "/tree/a.txt"), "alpha\n");
        EXPECT_EQ(ReadFile(dir / "outside.txt"), "outside\n");
        // The skipped entry must not turn up inside the destination either, under its name without
        // the "..".
        EXPECT_FALSE(std::filesystem::exists(out + "/outside.txt"));
        if (std::string(c.archive) == "latin.7z") {
            // Looked up by the raw byte 0xE9. The count of 2, a.txt and this file, rules out a
            // second copy under a converted name.
            EXPECT_EQ(ReadFile(out + "/" + latinName), "latin\n");
            EXPECT_EQ(tessary::test::TreeBelow(out + "/tree").size(), 2u);
        }
    }
}

// Both roads extract the same damaged archive, and result, message and remaining files must be
// equal. The two rows differ in reach: in a solid block damage can affect the files after it,
// while stored files are decoded independently.
TEST(SevenZipStreamedExtraction, DamagedDataFailsAsTheStagingRoadFailsAndLeavesNothingPartial) {
    ScopedTempDir dir;
    ASSERT_EQ(RunTool({"mkdir", "-p", dir / "src/d"}).exitCode, 0);
    // 40 files of 3000 bytes of noise make 120000 bytes that hardly shrink, which keeps the
    // archive above the size the damage below relies on.
    for (int n = 0; n < 40; ++n)
        ASSERT_TRUE(WriteFile(dir / ("src/d/file" + std::to_string(n) + ".bin"), Noise(3000, 100 + n)));
    const struct Case {
        const char* name;
        std::vector<std::string> switches;
    } cases[] = {
        {"solid", {}},
        {"stored", {"-mx0", "-ms=off"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archivePath = dir / ("damaged" + std::to_string(n++) + ".7z");
        std::vector<std::string> argv = {"7zz", "a", "-bso0"};
        argv.insert(argv.end(), c.switches.begin(), c.switches.end());
        argv.insert(argv.end(), {archivePath, "d"});
        ASSERT_EQ(RunTool(argv, dir / "src").exitCode, 0);
        // Bytes flipped in the middle of the packed data.
        std::string bytes = ReadFile(archivePath);
        ASSERT_GT(bytes.size(), 60000u);
        // Inverting the bits changes each byte for certain, whereas writing a fixed value might
        // hit one that was already there. In the stored archive, offset 50000 is 49968 bytes past
        // the 32-byte start header, so 1968 bytes into the 17th file, and the 16 bytes stay within
        // that file.
        for (std::size_t i = 50000; i < 50016; ++i) bytes[i] = static_cast<char>(~bytes[i]);
        ASSERT_TRUE(WriteFile(archivePath, bytes));

        std::string texts[2];
        LArchiveResult results[2];
        // Road 0 streams and road 1 goes through the staging folder. Each gets a new archive
        // object, so no error text is carried over, and its own destination: out1-0 and out1-1 for
        // the first row.
        for (int road = 0; road < 2; ++road) {
            L7ZipArchive archive;
            ASSERT_TRUE(archive.SetArchivePath(archivePath.c_str()));
            ToolRunRecorder recorder;
            const std::string out = dir / ("out" + std::to_string(n) + "-" + std::to_string(road));
            results[road] = archive.ExtractAll(archivePath.c_str(), out.c_str(), AllOptions(road == 1));
            texts[road] = archive.errorText.c_str();
            EXPECT_EQ(Streamed(recorder), road == 0);
            // Whatever is there is whole: the source's file of its name.
            for (const std::string& path : tessary::test::TreeBelow(out)) {
                // "d" is the folder itself and has no contents to compare.
                if (path == "d") continue;
                EXPECT_EQ(ReadFile(out + "/" + path), ReadFile(dir / ("src/" + path))) << path;
            }
        }
        // Checked by itself first, because two roads that both wrongly succeeded would also be
        // equal.
        EXPECT_EQ(results[0], LArchiveResult::Failed);
        EXPECT_EQ(results[0], results[1]);
        // The destinations have different names, so equal texts also mean that the message does
        // not mention the destination.
        EXPECT_EQ(texts[0], texts[1]);
        EXPECT_NE(texts[0].find("was not extracted"), std::string::npos) << texts[0];
        // This needs both folders to exist, even if few files were left in them.
        EXPECT_TRUE(Same(dir / ("out" + std::to_string(n) + "-0"), dir / ("out" + std::to_string(n) + "-1")));
    }
}

// The cancel must come while the tool is still running and after a file has been made. A thread
// watches for the first small file, and the large one keeps the tool busy for 24 << 20 = 25165824
// bytes more. Were the extraction over before the cancel, the result would be Done and the test
// would fail.
TEST(SevenZipStreamedExtraction, ACancelHalfWayTakesAwayWhatTheRunMade) {
    ScopedTempDir dir;
    ASSERT_EQ(RunTool({"mkdir", "-p", dir / "src/first", dir / "src/second"}).exitCode, 0);
    for (int n = 0; n < 50; ++n) ASSERT_TRUE(WriteFile(dir / ("src/first/f" + std::to_string(n)), "small\n"));
    ASSERT_TRUE(WriteFile(dir / "src/second/slow.bin", Noise(24 << 20, 7)));
    // PPMd decodes slowly: the small files are made while the tool still
    // decodes the large one.
    ASSERT_EQ(RunTool({"7zz", "a", "-bso0", "-m0=PPMd", "-mx1", "slow.7z", "first", "second"}, dir / "src").exitCode,
              0);
    const std::string archivePath = dir / "src/slow.7z";
    const std::string destination = dir / "out";
    ASSERT_EQ(RunTool({"mkdir", destination}).exitCode, 0);
    // The destination exists beforehand and holds a file of the user's, so removing the whole
    // folder on a cancel would be noticed.
    ASSERT_TRUE(WriteFile(destination + "/mine.txt", "keep me\n"));

    L7ZipArchive archive;
    ASSERT_TRUE(archive.SetArchivePath(archivePath.c_str()));
    LHeadlessProgress progress;
    tessary::test::ProgressTaskRecorder runner(progress);
    int owner = 0;
    archive.owner = &owner;
    std::atomic<bool> sawFile{false};
    // ExtractAll blocks this thread, so the watching and the cancel need another one. Nothing
    // between here and the join may leave the test: destroying a thread that was not joined ends
    // the program.
    std::thread watcher([&] {
        // Cancels once a file of the archive stands under its own name.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The deadline ends the loop even if the file never appears. The run is then cancelled all
        // the same, and the test stops at the check of sawFile and does not hang.
        while (!sawFile && std::chrono::steady_clock::now() < deadline) {
            sawFile = std::filesystem::exists(destination + "/first/f0");
            std::this_thread::yield();
        }
        progress.Cancel();
    });
    ToolRunRecorder recorder;
    const LArchiveResult result = archive.ExtractAll(archivePath.c_str(), destination.c_str(), AllOptions());
    watcher.join();
    ASSERT_TRUE(sawFile);
    EXPECT_TRUE(Streamed(recorder));
    EXPECT_EQ(result, LArchiveResult::Cancelled);
    EXPECT_EQ(progress.StatusHistory(0).back(), "Canceling ...");
    int status = 0;
    // -1 means that this process has no child left. 0 would mean a tool still running, and a
    // process id one that had ended without being waited for.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    // The comparison covers the whole tree, so the folder "first" must be gone along with its
    // files.
    EXPECT_EQ(tessary::test::TreeBelow(destination), std::set<std::string>{"mine.txt"});
    EXPECT_EQ(ReadFile(destination + "/mine.txt"), "keep me\n");
}
