// Entry names as other systems store them (code pages without the UTF-8
// flag, bytes that are no UTF-8 at all, '\' between folders) and archives
// named for another kind than they hold, through the built program's words
// and tessary-bench, each result judged with the peers' tools: `unzip -Z1`,
// `unzip -t`, `bsdtar`, `7zz` and the bytes of the archive.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// Runs the program (or tessary-bench) in the folder without any display.
ToolRun RunWord(const char* program, const std::string& folder, const std::vector<std::string>& arguments) {
    LToolCommand command;
    command.argv = {program};
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
    command.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    command.workingFolder = folder;
    command.timeoutMs = 120000;
    LWaitHandler nobody;
    const LToolResult result = LRunTool(command, nobody);
    ToolRun run;
    if (result.end == LToolEnd::Exited) run.exitCode = result.exitCode;
    run.output = result.output;
    run.errorOutput = result.errorOutput;
    return run;
}

std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.insert(text.substr(start, end - start));
    return lines;
}

std::set<std::string> UnzipNames(const std::string& archive) {
    const ToolRun run = RunTool({"unzip", "-Z1", archive});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    return Lines(run.output);
}

// The names as the archive stores them, byte for byte (`unzip -Z1` would
// convert those of a zip made on MS-DOS).
std::set<std::string> StoredNames(const std::string& archive) {
    const ToolRun run = RunTool({"python3", "-c",
                                 "import sys, zipfile\n"
                                 "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                 "    utf8 = i.flag_bits & 0x800\n"
                                 "    sys.stdout.buffer.write(i.filename.encode('utf-8' if utf8 else 'cp437') + b'\\n')\n",
                                 archive});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    return Lines(run.output);
}

void ExpectUnzipTestsClean(const std::string& archive) {
    const ToolRun run = RunTool({"unzip", "-t", archive});
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
}

std::string Sha256(const std::string& path) {
    const ToolRun run = RunTool({"sha256sum", path});
    EXPECT_EQ(run.exitCode, 0);
    return run.output.substr(0, 64);
}

// The folders are the same, byte for byte and name for name.
void ExpectSameTrees(const std::string& ours, const std::string& peers) {
    const ToolRun diff = RunTool({"diff", "-r", ours, peers});
    EXPECT_EQ(diff.exitCode, 0) << diff.output << diff.errorOutput;
}

// A zip whose entries have exactly these names (bytes, no UTF-8 flag), each
// holding its own name, marked as made on MS-DOS when `dos` is set (whose
// names readers take as code page 437) and on Unix otherwise.
void MakeZipWithNames(const std::string& archive, const std::vector<std::string>& names, bool dos) {
    const char* script =
        "import os, sys, zipfile\n"
        "names = [os.fsencode(n) for n in sys.argv[3:]]\n"
        "marks = [('N%03d' % i).encode().ljust(len(n), b'_') for i, n in enumerate(names)]\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for m, n in zip(marks, names):\n"
        "        info = zipfile.ZipInfo(m.decode())\n"
        "        info.create_system = 0 if sys.argv[2] == 'dos' else 3\n"
        "        if sys.argv[2] != 'dos': info.external_attr = 0o644 << 16\n"
        "        z.writestr(info, n)\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "for m, n in zip(marks, names): data = data.replace(m, n)\n"
        "open(sys.argv[1], 'wb').write(data)\n";
    std::vector<std::string> argv = {"python3", "-c", script, archive, dos ? "dos" : "unix"};
    argv.insert(argv.end(), names.begin(), names.end());
    const ToolRun run = RunTool(argv);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
}

const std::string kCp437 = "caf\x82.txt";                          // "café" in code page 437
const std::string kShiftJis = "\x83\x65\x83\x58\x83\x67.txt";      // "テスト" in Shift-JIS
const std::string kInvalid = "bad\xff\xfe.txt";                    // no code page's text, no UTF-8
const std::string kPlain = "plain.txt";

// Every road writes a stored name's bytes as they are: what bsdtar writes,
// and what unzip writes for a zip made on Unix (unzip reads the names of a
// zip made on MS-DOS as code page 437 and writes them in Latin-1).
TEST(EntryNames, NamesInCodePagesExtractAsStoredByEveryRoad) {
    for (const bool dos : {false, true}) {
        SCOPED_TRACE(dos ? "made on MS-DOS" : "made on Unix");
        ScopedTempDir temp;
        const std::string archive = temp / "legacy.zip";
        MakeZipWithNames(archive, {kCp437, kShiftJis, kInvalid, kPlain}, dos);
        MakeFolders(temp / "bsdtar");
        ASSERT_EQ(RunTool({"bsdtar", "-xf", archive}, temp / "bsdtar").exitCode, 0);
        EXPECT_EQ(TreeBelow(temp / "bsdtar"), (std::set<std::string>{kCp437, kShiftJis, kInvalid, kPlain}));
        if (!dos) {
            // unzip agrees on the code pages' names (and drops the 0xFF byte).
            MakeFolders(temp / "unzip");
            ASSERT_EQ(RunTool({"unzip", "-q", archive}, temp / "unzip").exitCode, 0);
            EXPECT_EQ(TreeBelow(temp / "unzip"), (std::set<std::string>{kCp437, kShiftJis, "bad\xfe.txt", kPlain}));
        }

        const ToolRun listed = RunWord(TESSARY_BENCH, temp.path(), {"list", "legacy.zip"});
        EXPECT_EQ(listed.exitCode, 0) << listed.errorOutput;
        EXPECT_EQ(listed.output, "4\n");

        const ToolRun word = RunWord(TESSARY_PROGRAM, temp.path(), {"UNZIP", "-a", "legacy.zip", "-d", "word", "-o"});
        EXPECT_EQ(word.exitCode, 0) << word.output << word.errorOutput;
        ExpectSameTrees(temp / "word", temp / "bsdtar");

        const ToolRun all = RunWord(TESSARY_BENCH, temp.path(), {"extract", "legacy.zip", "bench"});
        EXPECT_EQ(all.exitCode, 0) << all.errorOutput;
        ExpectSameTrees(temp / "bench", temp / "bsdtar");

        // One entry named in a names file by its stored bytes.
        ASSERT_TRUE(WriteFile(temp / "one.txt", kShiftJis + "\n"));
        const ToolRun one = RunWord(TESSARY_BENCH, temp.path(), {"extract", "legacy.zip", "one", "one.txt"});
        EXPECT_EQ(one.exitCode, 0) << one.errorOutput;
        EXPECT_EQ(TreeBelow(temp / "one"), std::set<std::string>{kShiftJis});
        EXPECT_EQ(ReadFile(temp / ("one/" + kShiftJis)), kShiftJis);

        // Deleting two of them leaves exactly the others, the archive sound.
        ASSERT_TRUE(WriteFile(temp / "two.txt", kCp437 + "\n" + kInvalid + "\n"));
        const ToolRun removed = RunWord(TESSARY_BENCH, temp.path(), {"delete", "legacy.zip", "two.txt"});
        EXPECT_EQ(removed.exitCode, 0) << removed.errorOutput;
        ExpectUnzipTestsClean(archive);
        EXPECT_EQ(StoredNames(archive), (std::set<std::string>{kShiftJis, kPlain}));
    }
}

// The ZIP word stores the files' names as they are, and the peers read them
// back so.
TEST(EntryNames, TheZipWordStoresNamesThatAreNoUtf8AsTheyAre) {
    ScopedTempDir temp;
    MakeFolders(temp / "files");
    for (const std::string& name : {kCp437, kShiftJis, kInvalid, kPlain})
        ASSERT_TRUE(WriteFile(temp / ("files/" + name), name));
    const ToolRun word = RunWord(TESSARY_PROGRAM, temp.path(), {"ZIP", "-a", "made.zip", "-f", "files"});
    ASSERT_EQ(word.exitCode, 0) << word.output << word.errorOutput;
    ExpectUnzipTestsClean(temp / "made.zip");
    std::set<std::string> stored;
    for (const std::string& name : UnzipNames(temp / "made.zip"))
        if (name.back() != '/') stored.insert(name);
    EXPECT_EQ(stored, (std::set<std::string>{"files/" + kCp437, "files/" + kShiftJis, "files/" + kInvalid,
                                             "files/" + kPlain}));
    MakeFolders(temp / "back");
    ASSERT_EQ(RunTool({"bsdtar", "-xf", temp / "made.zip"}, temp / "back").exitCode, 0);
    ExpectSameTrees(temp / "back/files", temp / "files");
}

// Names stored with '\' are read with '/'; looking at the archive never
// writes to it, and a change writes the names with '/'.
TEST(EntryNames, BackslashNamesAreReadAsFoldersAndOpeningNeverWrites) {
    ScopedTempDir temp;
    const std::string archive = temp / "back.zip";
    MakeZipWithNames(archive, {"dir\\file.txt", "dir\\sub\\deep.txt", "keep.txt"}, true);
    const std::string before = Sha256(archive);

    const ToolRun listed = RunWord(TESSARY_BENCH, temp.path(), {"list", "back.zip"});
    EXPECT_EQ(listed.exitCode, 0) << listed.errorOutput;
    EXPECT_EQ(Sha256(archive), before);

    const ToolRun word = RunWord(TESSARY_PROGRAM, temp.path(), {"UNZIP", "-a", "back.zip", "-d", "out", "-o"});
    EXPECT_EQ(word.exitCode, 0) << word.output << word.errorOutput;
    EXPECT_EQ(TreeBelow(temp / "out"),
              (std::set<std::string>{"dir", "dir/file.txt", "dir/sub", "dir/sub/deep.txt", "keep.txt"}));
    EXPECT_EQ(ReadFile(temp / "out/dir/sub/deep.txt"), "dir\\sub\\deep.txt");
    EXPECT_EQ(Sha256(archive), before);

    // A names file names the entry as unzip -Z1 prints it.
    ASSERT_TRUE(WriteFile(temp / "one.txt", "dir\\file.txt\n"));
    const ToolRun one = RunWord(TESSARY_BENCH, temp.path(), {"extract", "back.zip", "one", "one.txt"});
    EXPECT_EQ(one.exitCode, 0) << one.errorOutput;
    EXPECT_EQ(TreeBelow(temp / "one"), (std::set<std::string>{"dir", "dir/file.txt"}));
    EXPECT_EQ(Sha256(archive), before);

    // A change writes the names the listing shows.
    ASSERT_TRUE(WriteFile(temp / "gone.txt", "keep.txt\n"));
    const ToolRun removed = RunWord(TESSARY_BENCH, temp.path(), {"delete", "back.zip", "gone.txt"});
    EXPECT_EQ(removed.exitCode, 0) << removed.errorOutput;
    EXPECT_EQ(UnzipNames(archive), (std::set<std::string>{"dir/file.txt", "dir/sub/deep.txt"}));
    ExpectUnzipTestsClean(archive);
}

// Each line of a names file is one stored name exactly: "/abs.txt" is not
// "abs.txt", and a name that matches nothing stops the command with it.
TEST(EntryNames, NamesFileLinesNameStoredEntriesExactly) {
    ScopedTempDir temp;
    const std::string archive = temp / "abs.zip";
    MakeZipWithNames(archive, {"abs.txt", "/abs.txt", "other.txt"}, false);

    ASSERT_TRUE(WriteFile(temp / "absolute.txt", "/abs.txt\n"));
    const ToolRun one = RunWord(TESSARY_BENCH, temp.path(), {"extract", "abs.zip", "one", "absolute.txt"});
    EXPECT_EQ(one.exitCode, 0) << one.errorOutput;
    EXPECT_EQ(TreeBelow(temp / "one"), std::set<std::string>{"abs.txt"});
    EXPECT_EQ(ReadFile(temp / "one/abs.txt"), "/abs.txt");

    const ToolRun removed = RunWord(TESSARY_BENCH, temp.path(), {"delete", "abs.zip", "absolute.txt"});
    EXPECT_EQ(removed.exitCode, 0) << removed.errorOutput;
    EXPECT_EQ(UnzipNames(archive), (std::set<std::string>{"abs.txt", "other.txt"}));
    ExpectUnzipTestsClean(archive);

    const std::string before = Sha256(archive);
    ASSERT_TRUE(WriteFile(temp / "missing.txt", "other.txt\nmissing.txt\n"));
    for (const char* command : {"delete", "extract"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments = {command, "abs.zip"};
        if (std::string(command) == "extract") arguments.push_back("none");
        arguments.push_back("missing.txt");
        const ToolRun run = RunWord(TESSARY_BENCH, temp.path(), arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errorOutput.find("\"missing.txt\""), std::string::npos) << run.errorOutput;
        EXPECT_FALSE(PathExists(temp / "none"));
        EXPECT_EQ(Sha256(archive), before);
    }
}

// A 7z archive named ".zip" and an xz tarball named ".tgz" open, list and
// extract as what they hold, and a change keeps the kind they are.
TEST(EntryNames, MisnamedArchivesAreReadAsWhatTheyHold) {
    ScopedTempDir temp;
    MakeFolders(temp / "files");
    ASSERT_TRUE(WriteFile(temp / "files/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(temp / "files/b.txt", "beta\n"));
    ASSERT_EQ(RunTool({"7zz", "a", "-t7z", "-bd", "../disguised.zip", "a.txt", "b.txt"}, temp / "files").exitCode, 0);
    ASSERT_EQ(RunTool({"tar", "-cJf", "../disguised.tgz", "a.txt", "b.txt"}, temp / "files").exitCode, 0);
    for (const char* name : {"disguised.zip", "disguised.tgz"}) {
        SCOPED_TRACE(name);
        const std::string archive = temp / name;
        const ToolRun peer = RunTool({"bsdtar", "-tf", archive});
        ASSERT_EQ(Lines(peer.output), (std::set<std::string>{"a.txt", "b.txt"}));
        const ToolRun listed = RunWord(TESSARY_BENCH, temp.path(), {"list", name});
        EXPECT_EQ(listed.exitCode, 0) << listed.errorOutput;
        EXPECT_EQ(listed.output, "2\n");
        const std::string out = std::string("word-") + name;
        const ToolRun word = RunWord(TESSARY_PROGRAM, temp.path(), {"UNZIP", "-a", name, "-d", out, "-o"});
        EXPECT_EQ(word.exitCode, 0) << word.output << word.errorOutput;
        ExpectSameTrees(temp / out, temp / "files");
        const std::string bench = std::string("bench-") + name;
        const ToolRun extracted = RunWord(TESSARY_BENCH, temp.path(), {"extract", name, bench});
        EXPECT_EQ(extracted.exitCode, 0) << extracted.errorOutput;
        ExpectSameTrees(temp / bench, temp / "files");
        // CONVERT makes a zip of it: it is no zip, whatever its name says.
        const std::string converted = std::string("conv-") + name;
        const ToolRun convert = RunWord(TESSARY_PROGRAM, temp.path(), {"CONVERT", "-a", name, "-d", converted});
        EXPECT_EQ(convert.exitCode, 0) << convert.output << convert.errorOutput;
        const std::string zip = temp / (converted + "/disguised.zip");
        EXPECT_EQ(RunTool({"unzip", "-tq", zip}).exitCode, 0) << zip;
        EXPECT_EQ(Lines(RunTool({"unzip", "-Z1", zip}).output), (std::set<std::string>{"a.txt", "b.txt"}));
    }
    // Deleting from the 7z archive named ".zip" writes a 7z archive.
    ASSERT_TRUE(WriteFile(temp / "a-line.txt", "a.txt\n"));
    const ToolRun removed = RunWord(TESSARY_BENCH, temp.path(), {"delete", "disguised.zip", "a-line.txt"});
    EXPECT_EQ(removed.exitCode, 0) << removed.errorOutput;
    const ToolRun technical = RunTool({"7zz", "l", "-slt", "-t7z", temp / "disguised.zip"});
    EXPECT_EQ(technical.exitCode, 0) << technical.output;
    EXPECT_NE(technical.output.find("Type = 7z"), std::string::npos) << technical.output;
    EXPECT_EQ(technical.output.find("Path = a.txt"), std::string::npos) << technical.output;
    EXPECT_NE(technical.output.find("Path = b.txt"), std::string::npos) << technical.output;
    EXPECT_EQ(RunTool({"7zz", "t", "-t7z", temp / "disguised.zip"}).exitCode, 0);
}

// A relative path of exactly `length` bytes made of `letter`: folders of 200
// bytes, then a file name of at most 250 ("….txt").
std::string LongPath(char letter, std::size_t length) {
    std::string path;
    while (length - path.size() > 250) path += std::string(200, letter) + "/";
    return path + std::string(length - path.size() - 4, letter) + ".txt";
}

// Every entry whose path the system can hold extracts, whatever its length
// (names of 100, 200, 250 and 255 bytes, paths of 300, 1,000 and 4,000), by
// the UNZIP word and tessary-bench, as unzip writes them; the one whose name
// (256 bytes) no file system takes is named, and the exit status says so.
TEST(EntryNames, LongPathsExtractAndOnlyANameTooLongIsLeftOut) {
    ScopedTempDir temp;
    const std::string tooLong = std::string(252, 'z') + ".txt";
    const std::vector<std::string> names = {LongPath('a', 100),  LongPath('b', 200),  LongPath('c', 250),
                                            LongPath('d', 255),  LongPath('p', 300),  LongPath('q', 1000),
                                            LongPath('r', 4000), tooLong};
    MakeZipWithNames(temp / "long.zip", names, false);
    EXPECT_EQ(UnzipNames(temp / "long.zip"), std::set<std::string>(names.begin(), names.end()));
    ExpectUnzipTestsClean(temp / "long.zip");
    // unzip runs in the folder: the deepest path stays below the system's limit.
    MakeFolders(temp / "unzip");
    RunTool({"unzip", "-q", "long.zip", "-d", "unzip"}, temp.path());  // fails for the 256-byte name alone
    ASSERT_TRUE(PathExists(temp / ("unzip/" + names[6])));
    ASSERT_FALSE(PathExists(temp / ("unzip/" + tooLong)));

    const ToolRun word = RunWord(TESSARY_PROGRAM, temp.path(), {"UNZIP", "-a", "long.zip", "-d", "word", "-o"});
    EXPECT_NE(word.exitCode, 0) << word.output;
    EXPECT_NE((word.output + word.errorOutput).find("was not extracted: its name is too long"), std::string::npos)
        << word.output << word.errorOutput;
    const ToolRun wordDiff = RunTool({"diff", "-r", "word", "unzip"}, temp.path());
    EXPECT_EQ(wordDiff.exitCode, 0) << wordDiff.output << wordDiff.errorOutput;

    const ToolRun bench = RunWord(TESSARY_BENCH, temp.path(), {"extract", "long.zip", "bench"});
    EXPECT_EQ(bench.exitCode, 1);
    EXPECT_NE(bench.errorOutput.find("its name is too long"), std::string::npos) << bench.errorOutput;
    const ToolRun benchDiff = RunTool({"diff", "-r", "bench", "unzip"}, temp.path());
    EXPECT_EQ(benchDiff.exitCode, 0) << benchDiff.output << benchDiff.errorOutput;
}

// A folder below `base` whose path is exactly `length` bytes long, made of
// folders of at most 200 bytes.
std::string LongFolder(const std::string& base, std::size_t length) {
    std::string path = base;
    while (path.size() < length) {
        const std::size_t room = length - path.size() - 1;  // after the '/'
        const std::size_t part = room <= 200 ? room : room - 200 >= 2 ? 200 : room - 2;
        path += "/" + std::string(part, 'l');
    }
    return path;
}

// The peers' look at an archive of any kind: its names (bsdtar) and its own
// tool's test.
std::set<std::string> PeerNames(const std::string& archive) {
    const ToolRun run = RunTool({"bsdtar", "-tf", archive});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    return Lines(run.output);
}

void ExpectPeerTestsClean(const std::string& archive) {
    const ToolRun run = archive.ends_with(".zip")  ? RunTool({"unzip", "-t", archive})
                        : archive.ends_with(".7z") ? RunTool({"7zz", "t", "-bd", archive})
                                                   : RunTool({"tar", "-tf", archive});
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
}

// The command that makes an archive of these names (run in their folder) with
// the kind's own tool.
std::vector<std::string> MakeCommand(const std::string& archive, const std::vector<std::string>& names) {
    std::vector<std::string> argv = archive.ends_with(".zip") ? std::vector<std::string>{"zip", "-q", archive}
                                    : archive.ends_with(".7z") ? std::vector<std::string>{"7zz", "a", "-bd", archive}
                                                               : std::vector<std::string>{"tar", "-cf", archive};
    argv.insert(argv.end(), names.begin(), names.end());
    return argv;
}

// An archive whose own path is long (315 bytes, and nearly the system's
// 4,095) lists, extracts, converts and changes as any other, by
// tessary-bench and the words: zip, 7z and tar made by their tools.
TEST(EntryNames, ArchivesUnderLongFoldersListExtractAndChange) {
    for (const std::size_t length : {315u, 3990u}) {
        SCOPED_TRACE(length);
        ScopedTempDir temp;
        MakeFolders(temp / "files/sub");
        ASSERT_TRUE(WriteFile(temp / "files/a.txt", "alpha\n"));
        ASSERT_TRUE(WriteFile(temp / "files/sub/b.txt", "beta\n"));
        ASSERT_TRUE(WriteFile(temp / "a-line.txt", "a.txt\n"));
        const std::string folder = LongFolder(temp.path(), length);
        ASSERT_EQ(folder.size(), length);
        MakeFolders(folder);
        ASSERT_TRUE(IsFolder(folder));
        for (const char* kind : {"zip", "7z", "tar"}) {
            SCOPED_TRACE(kind);
            const std::string archive = folder + "/s." + kind;
            ASSERT_EQ(RunTool(MakeCommand(archive, {"a.txt", "sub/b.txt"}), temp / "files").exitCode, 0);
            ASSERT_EQ(PeerNames(archive), (std::set<std::string>{"a.txt", "sub/b.txt"}));

            const ToolRun listed = RunWord(TESSARY_BENCH, temp.path(), {"list", archive});
            EXPECT_EQ(listed.exitCode, 0) << listed.errorOutput;
            EXPECT_EQ(listed.output, "2\n");

            const std::string out = temp / (std::string("word-") + kind);
            const ToolRun word = RunWord(TESSARY_PROGRAM, temp.path(), {"UNZIP", "-a", archive, "-d", out, "-o"});
            EXPECT_EQ(word.exitCode, 0) << word.output << word.errorOutput;
            ExpectSameTrees(out, temp / "files");

            if (std::string(kind) != "zip") {
                // Converted into a folder beside it.
                const std::string converted = folder + "/" + kind;
                const ToolRun convert =
                    RunWord(TESSARY_PROGRAM, temp.path(), {"CONVERT", "-a", archive, "-d", converted});
                EXPECT_EQ(convert.exitCode, 0) << convert.output << convert.errorOutput;
                ExpectUnzipTestsClean(converted + "/s.zip");
                std::set<std::string> files;
                for (const std::string& name : UnzipNames(converted + "/s.zip"))
                    if (!name.ends_with("/")) files.insert(name);
                EXPECT_EQ(files, (std::set<std::string>{"a.txt", "sub/b.txt"}));
            } else {
                // A new zip made beside it.
                const std::string made = folder + "/made.zip";
                const ToolRun zip = RunWord(TESSARY_PROGRAM, temp.path(), {"ZIP", "-a", made, "-f", "files"});
                EXPECT_EQ(zip.exitCode, 0) << zip.output << zip.errorOutput;
                ExpectUnzipTestsClean(made);
                MakeFolders(temp / "back");
                ASSERT_EQ(RunTool({"bsdtar", "-xf", made}, temp / "back").exitCode, 0);
                ExpectSameTrees(temp / "back/files", temp / "files");
            }

            const ToolRun removed = RunWord(TESSARY_BENCH, temp.path(), {"delete", archive, "a-line.txt"});
            EXPECT_EQ(removed.exitCode, 0) << removed.errorOutput;
            ExpectPeerTestsClean(archive);
            const std::set<std::string> left = PeerNames(archive);
            EXPECT_EQ(left.count("a.txt"), 0u);
            EXPECT_EQ(left.count("sub/b.txt"), 1u);
        }
    }
}

// Entries whose stored paths are 300 and 1,000 bytes long are listed, each
// extracts by itself, and each is removed by its name: zip, 7z and tar made
// by their tools.
TEST(EntryNames, LongStoredPathsAreListedExtractedAndRemovedOneByOne) {
    ScopedTempDir temp;
    const std::vector<std::string> names = {LongPath('p', 300), LongPath('q', 1000), "short.txt"};
    for (const std::string& name : names) {
        MakeFolders(temp / ("files/" + name.substr(0, name.rfind('/') + 1)));
        ASSERT_TRUE(WriteFile(temp / ("files/" + name), name));
    }
    for (const char* kind : {"zip", "7z", "tar"}) {
        SCOPED_TRACE(kind);
        const std::string archive = temp / (std::string("long.") + kind);
        ASSERT_EQ(RunTool(MakeCommand(archive, names), temp / "files").exitCode, 0);
        const std::set<std::string> stored = PeerNames(archive);
        ASSERT_EQ(stored.count(names[1]), 1u);

        const ToolRun listed = RunWord(TESSARY_BENCH, temp.path(), {"list", archive});
        EXPECT_EQ(listed.exitCode, 0) << listed.errorOutput;
        EXPECT_EQ(listed.errorOutput, "");
        EXPECT_EQ(listed.output, std::to_string(stored.size()) + "\n");

        for (std::size_t i = 0; i < 2; ++i) {
            const std::string out = temp / (std::string("one-") + kind + std::to_string(i));
            ASSERT_TRUE(WriteFile(temp / "line.txt", names[i] + "\n"));
            const ToolRun one = RunWord(TESSARY_BENCH, temp.path(), {"extract", archive, out, "line.txt"});
            EXPECT_EQ(one.exitCode, 0) << one.errorOutput;
            EXPECT_EQ(ReadFile(out + "/" + names[i]), names[i]);
            EXPECT_FALSE(PathExists(out + "/" + names[1 - i]));
            EXPECT_FALSE(PathExists(out + "/short.txt"));
        }

        ASSERT_TRUE(WriteFile(temp / "line.txt", names[1] + "\n"));
        const ToolRun removed = RunWord(TESSARY_BENCH, temp.path(), {"delete", archive, "line.txt"});
        EXPECT_EQ(removed.exitCode, 0) << removed.errorOutput;
        ExpectPeerTestsClean(archive);
        const std::set<std::string> left = PeerNames(archive);
        EXPECT_EQ(left.count(names[1]), 0u);
        EXPECT_EQ(left.count(names[0]), 1u);
        EXPECT_EQ(left.count("short.txt"), 1u);
    }
}

// Entries of one archive that land on one name: the first is extracted, each
// later one is named as colliding and overwrites nothing, with or without
// "-o", and the exit status says so.
TEST(EntryNames, EntriesLandingOnOneNameNeverOverwriteEachOther) {
    ScopedTempDir temp;
    const std::string archive = temp / "twice.zip";
    // Each entry holds its stored name; "f" is a file before the folder
    // "f/", "g/" a folder before the file "g".
    const char* script =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for n in sys.argv[2:]:\n"
        "        i = zipfile.ZipInfo(n)\n"
        "        i.create_system = 3\n"
        "        i.external_attr = (0o40755 << 16 | 0x10) if n.endswith('/') else 0o644 << 16\n"
        "        z.writestr(i, b'' if n.endswith('/') else n.encode())\n";
    ASSERT_EQ(RunTool({"python3", "-c", script, archive, "abs.txt", "/abs.txt", "x", "./x", "a/b", "a\\b", "f", "f/",
                       "g/", "g"})
                  .exitCode,
              0);
    EXPECT_EQ(UnzipNames(archive).size(), 10u);
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "-o" : "no -o");
        std::vector<std::string> arguments = {"UNZIP", "-a", "twice.zip", "-d", replace ? "replace" : "keep"};
        if (replace) arguments.push_back("-o");
        const ToolRun word = RunWord(TESSARY_PROGRAM, temp.path(), arguments);
        EXPECT_NE(word.exitCode, 0) << word.output << word.errorOutput;
        const std::string said = word.output + word.errorOutput;
        EXPECT_NE(said.find("\"/abs.txt\" was not extracted: its name collides"), std::string::npos) << said;
        EXPECT_NE(said.find("\"./x\""), std::string::npos) << said;
    }
    const ToolRun bench = RunWord(TESSARY_BENCH, temp.path(), {"extract", "twice.zip", "bench"});
    EXPECT_EQ(bench.exitCode, 1);
    EXPECT_NE(bench.errorOutput.find("its name collides"), std::string::npos) << bench.errorOutput;
    EXPECT_EQ(TreeBelow(temp / "bench"), (std::set<std::string>{"a", "a/b", "abs.txt", "f", "g", "x"}));
    EXPECT_EQ(ReadFile(temp / "bench/abs.txt"), "abs.txt");
    EXPECT_EQ(ReadFile(temp / "bench/x"), "x");
    EXPECT_EQ(ReadFile(temp / "bench/a/b"), "a/b");
    EXPECT_EQ(ReadFile(temp / "bench/f"), "f");
    EXPECT_TRUE(IsFolder(temp / "bench/g"));
}

}  // namespace
