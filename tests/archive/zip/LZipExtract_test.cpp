/*
 * Extracts zip archives with LZipArchive and compares what reaches the disk, the result and the
 * error texts with what a correct run must leave. The archives come from zip, 7zz and Python's
 * zipfile, or are put together byte by byte from header helpers. Most tests go through Extract,
 * which lists an archive, extracts it and returns a snapshot of the outcome; the byte-built ones
 * go through ListAndExtractAll, which also counts the bytes written. Several tests change state
 * that the whole process or thread shares (the openat2 switch, the file size limit, the URL
 * opener, the sleep inhibitor, the processor binding) and put it back after the run. The tools
 * named in the commands must be installed, as their output is the reference.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <csignal>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipExtractor.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/time/LDateTime.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"

using namespace tessary::test;

namespace {

// lstat looks at the link itself, so a link whose target is gone still counts, while a path that
// does not exist gives false.
bool IsSymlink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// diff ends with 0 for equal trees, 1 for differences and 2 for trouble such as a missing folder,
// so everything but 0 counts as different. It compares names and contents, not times or
// permissions. Its output is added as a failure here, since the caller sees just the bool.
bool SameTrees(const std::string& a, const std::string& b) {
    ToolRun run = RunTool({"diff", "-r", a, b});
    if (run.exitCode != 0) ADD_FAILURE() << run.output << run.errorOutput;
    return run.exitCode == 0;
}

// A source tree with the names that break shells and option parsers, nested
// and empty folders, data that compresses and data that does not.
void MakeSourceTree(const std::string& root) {
    // The root must exist already, and parents come before children because mkdir makes one level
    // at a time. A failing ASSERT leaves this helper and not the test that called it, so the test
    // goes on and fails at a later check.
    ASSERT_EQ(mkdir((root + "/dir").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((root + "/dir/sub").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((root + "/empty").c_str(), 0777), 0);
    // The 200000 equal letters shrink to almost nothing, while the 300000 bytes of noise keep
    // their size in any archive. That noise is also what makes the split archive of a later test
    // run to several 64 KiB parts. The dollar name would leave a file called "pwned" if it ever
    // reached a shell.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a b.txt", "spaces\n"},
        {"it's \"quoted\".txt", "quotes\n"},
        {"$(touch pwned).txt", "dollar\n"},
        {"-leading dash.txt", "dash\n"},
        {"[x] brackets.txt", "brackets\n"},
        {"caf\xC3\xA9.txt", "utf-8\n"},
        {"dir/seq.txt", std::string(200000, 'z') + "end\n"},
        {"dir/sub/noise.bin", Noise(300000)},
        {"dir/sub/empty.txt", ""},
    };
    for (const auto& [name, data] : files) ASSERT_TRUE(WriteFile(root + "/" + name, data));
}

// A copy of what a run left in the archive object and in the progress recorder, both of which are
// gone when Extract returns. The result starts as Failed, so an outcome that was not filled in
// cannot pass for a success.
struct Extraction {
    LArchiveResult result = LArchiveResult::Failed;
    std::string errorText;
    // The messages sent to the progress display during the run, as opposed to errorText, which is
    // the summary the archive object keeps.
    std::vector<std::string> reported;
    std::string heading;  // status line 0
    bool writeFailed = false;
    bool entryRefused = false;
};

// Opens the archive as the main window does (listing first), gives it the
// password, and extracts every entry or the named ones.
Extraction Extract(const std::string& archivePath, const std::string& destination, std::int32_t mode = 3,
                   const std::string& password = "", const std::vector<std::string>* names = nullptr,
                   int cancelAfterPolls = 0, const std::string& baseFolder = "") {
    // The recorder is not handed to the archive: it picks up the tasks that run while it exists.
    // It therefore has to be created before the listing and outlive the extraction.
    ProgressTaskRecorder runner;
    LZipArchive archive;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(archive.SetArchivePath(archivePath.c_str()));
    EXPECT_EQ(archive.ReadContents(archivePath.c_str(), nullptr), LArchiveResult::Done);
    archive.password.Set(password.c_str());
    // The listing has used up some polls already, so the limit is counted from there. If the
    // listing polled 5 times, a cancelAfterPolls of 1 gives a limit of 6. With 0 the run is not
    // cancelled.
    if (cancelAfterPolls > 0) runner.progress.CancelAfterPolls(runner.progress.PollCount() + cancelAfterPolls);
    LExtractOptions options;
    // As the overwrite tests show, 0 keeps existing files, 1 replaces those older than the entry,
    // 2 asks, and 3 replaces them all.
    options.overwriteMode = mode;
    options.baseFolder.Set(baseFolder.c_str());
    Extraction extraction;
    // A null pointer means the whole archive. An empty vector is something else: it goes to
    // ExtractFiles as an empty selection.
    if (names == nullptr) {
        extraction.result = archive.ExtractAll(archivePath.c_str(), destination.c_str(), options);
    } else {
        LStringList list;
        for (const std::string& name : *names) list.Add(name.c_str());
        extraction.result = archive.ExtractFiles(archivePath.c_str(), destination.c_str(), &list, options);
    }
    // The texts are copied into std::string here, because the pointers from c_str belong to the
    // archive, which ends with this function.
    extraction.errorText = archive.errorText.c_str();
    extraction.reported = runner.progress.Errors();
    extraction.heading = runner.progress.StatusText(0);
    extraction.writeFailed = archive.writeFailed;
    extraction.entryRefused = archive.entryRefused;
    // Exactly two tasks in this order: a second listing, or a password test started by the
    // extraction, would add a title and fail the calling test.
    EXPECT_EQ(runner.titles, (std::vector<std::string>{"Reading Contents ...", "Extracting"}));
    return extraction;
}

// One way of making an archive. The label is used in the names of the archive and of the
// destination folder as well as in messages, so it must be unique and valid as a file name.
struct Maker {
    const char* label;
    std::vector<std::string> argv;  // the archive path is appended, then "."
    // Must be the same password the options in argv contain; empty for an archive that is not
    // encrypted.
    std::string password;
};

// Other tests pick rows by position: 0 as the plain archive, 2 and 4 as the two encrypted with zip
// and 7zz. A new row belongs at the end, or those indexes must change with it.
const std::vector<Maker>& Makers() {
    // The rows cover stored, deflated and bzip2 data, with and without the traditional zip
    // encryption. "-mem=ZipCrypto" requests that encryption from 7zz by name, and "-bso0 -bsp0"
    // keep its messages and progress quiet. The password contains a space, which works because
    // each argument is passed on its own.
    static const std::vector<Maker> makers = {
        {"zip", {"zip", "-qr"}, ""},
        {"zip stored", {"zip", "-qr0"}, ""},
        {"zip -P", {"zip", "-qr", "-P", "pass word"}, "pass word"},
        {"7zz", {"7zz", "a", "-tzip", "-bso0", "-bsp0"}, ""},
        {"7zz ZipCrypto", {"7zz", "a", "-tzip", "-bso0", "-bsp0", "-mem=ZipCrypto", "-ppass word"}, "pass word"},
        {"zip -Z bzip2", {"zip", "-qr", "-Z", "bzip2"}, ""},
        {"zip -Z bzip2 -P", {"zip", "-qr", "-Z", "bzip2", "-P", "pass word"}, "pass word"},
        {"7zz BZip2", {"7zz", "a", "-tzip", "-bso0", "-bsp0", "-mm=BZip2"}, ""},
    };
    return makers;
}

std::string MakeArchive(const Maker& maker, const std::string& source, const std::string& archive) {
    // A copy, since the rows are shared by the tests and must not grow with each call.
    std::vector<std::string> argv = maker.argv;
    argv.push_back(archive);
    argv.push_back(".");
    // The tool runs inside the source folder, so the entry names are relative to it, and the odd
    // file names do not appear on the command line. The archive path must be absolute and lie
    // outside the source, or the archive would be looked for in the wrong place or pack itself.
    ToolRun run = RunTool(argv, source);
    // A failing tool is reported but the path is returned all the same; the test then fails again
    // when it reads the archive.
    EXPECT_EQ(run.exitCode, 0) << maker.label << run.output << run.errorOutput;
    return archive;
}

TEST(LZipExtract, WholeArchivesOfTheRealToolsMatchTheirSource) {
    ScopedTempDir temp;
    const std::string source = temp / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0777), 0);
    MakeSourceTree(source);
    for (const Maker& maker : Makers()) {
        SCOPED_TRACE(maker.label);
        const std::string archive = MakeArchive(maker, source, temp / (std::string(maker.label) + ".zip"));
        const std::string destination = temp / (std::string(maker.label) + " out");  // made by the extraction
        // Mode 3 with the maker's password, which is empty for the plain archives. A password is
        // thus set on the archive in every case, even if to nothing.
        Extraction extraction = Extract(archive, destination, 3, maker.password);
        EXPECT_EQ(extraction.result, LArchiveResult::Done) << extraction.errorText;
        EXPECT_EQ(extraction.errorText, "");
        EXPECT_EQ(extraction.heading, "Extracting ...");
        EXPECT_TRUE(SameTrees(source, destination));
        // If a name were passed through a shell, "$(touch pwned).txt" would run the touch in the
        // current folder. These are the likely places: beside the archives, in the source and in
        // the destination.
        EXPECT_FALSE(PathExists(temp / "pwned") || PathExists(source + "/pwned") || PathExists(destination + "/pwned"));
    }
}

// Entries of rising and falling sizes in one run: the buffers one reader
// keeps for every entry start small and grow, never cutting an entry.
TEST(LZipExtract, EntriesOfEverySizeInOneRunMatchTheirSource) {
    ScopedTempDir temp;
    const std::string source = temp / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0777), 0);
    // The leading digits fix the order of the entries, as the script below adds them sorted by
    // name. Sizes go from a few bytes to 102400, then twice 614400, then back down. The 204800
    // equal letters pack to a tiny fraction of that, so the packed and unpacked sizes of one entry
    // differ widely too.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"1 small.txt", "small\n"},
        {"2 noise 100k.bin", Noise(100 << 10)},
        {"3 noise 600k stored.bin", Noise(600 << 10)},
        {"4 noise 600k deflated.bin", Noise(600 << 10)},
        {"5 text 200k.txt", std::string(200 << 10, 'y')},
        {"6 small.txt", "again\n"},
    };
    for (const auto& [name, data] : files) ASSERT_TRUE(WriteFile(source + "/" + name, data));
    // In this order, each entry deflated but the one named stored.
    const std::string archive = temp / "sizes.zip";
    const ToolRun made = RunTool({"python3", "-c",
                                  "import os, sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    for name in sorted(os.listdir(sys.argv[2])):\n"
                                  "        kind = zipfile.ZIP_STORED if 'stored' in name else zipfile.ZIP_DEFLATED\n"
                                  "        z.write(os.path.join(sys.argv[2], name), name, compress_type=kind)\n",
                                  archive, source},
                                 temp.path());
    ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
    const std::string destination = temp / "out";
    const Extraction extraction = Extract(archive, destination);
    EXPECT_EQ(extraction.result, LArchiveResult::Done) << extraction.errorText;
    EXPECT_TRUE(SameTrees(source, destination));
}

// Covers archives whose bytes do not start or end where a single plain file would: one cut into
// parts, and one with foreign bytes in front.
TEST(LZipExtract, SplitArchiveAndLeadingBytes) {
    ScopedTempDir temp;
    const std::string source = temp / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0777), 0);
    MakeSourceTree(source);
    // The 300000 bytes of noise do not compress, so 64 KiB parts give at least split.z01 to
    // split.z04 and the closing split.zip. The missing-part check below relies on there being a
    // split.z02.
    ASSERT_EQ(RunTool({"zip", "-qr", "-s", "64k", temp / "split.zip", "."}, source).exitCode, 0);
    ASSERT_TRUE(PathExists(temp / "split.z01"));
    Extraction split = Extract(temp / "split.zip", temp / "split out");
    EXPECT_EQ(split.result, LArchiveResult::Done) << split.errorText;
    EXPECT_TRUE(SameTrees(source, temp / "split out"));
    {
        // The combined file lives as long as the archive object.
        ProgressTaskRecorder runner;
        // Held by a pointer so that the object can be destroyed in the middle of the test, which
        // is what should remove the combined file.
        auto zip = std::make_unique<LZipArchive>();
        ASSERT_TRUE(zip->SetArchivePath((temp / "split.zip").c_str()));
        LExtractOptions options;
        // No listing comes first here: setting the path is enough for ExtractAll.
        EXPECT_EQ(zip->ExtractAll((temp / "split.zip").c_str(), (temp / "again").c_str(), options),
                  LArchiveResult::Done);
        ASSERT_TRUE(zip->ownsCombinedTemporaryFile);
        // A copy of the path, because the object that holds it is destroyed before the path is
        // looked at for the last time.
        const std::string combined = zip->combinedTemporaryFile.c_str();
        EXPECT_TRUE(PathExists(combined));
        EXPECT_EQ(zip->ExtractAll((temp / "split.zip").c_str(), (temp / "again").c_str(), options),
                  LArchiveResult::Done);
        // The second run must use the file the first one joined; a new one would have another name
        // and leave the old one to be cleaned up.
        EXPECT_EQ(std::string(zip->combinedTemporaryFile.c_str()), combined);
        zip.reset();
        EXPECT_FALSE(PathExists(combined));
    }
    {
        // A missing part is named in the "Extract Error" box.
        ASSERT_EQ(rename((temp / "split.z02").c_str(), (temp / "moved.z02").c_str()), 0);
        ProgressTaskRecorder runner;
        ScriptedAnswerer answerer;
        // The answer has to be queued before the run, because the box is asked for from within
        // ExtractAll. Button 1 is the OK button, the only one the box has.
        answerer.AnswerBox(1);
        LZipArchive zip;
        ASSERT_TRUE(zip.SetArchivePath((temp / "split.zip").c_str()));
        LExtractOptions options;
        EXPECT_EQ(zip.ExtractAll((temp / "split.zip").c_str(), (temp / "incomplete").c_str(), options),
                  LArchiveResult::Failed);
        // An ASSERT, as the checks after it index the first box.
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].headline, "Extract Error");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "Part 2 of the mulitpart archive is missing. Please place it in the same folder as the primary zip "
                  "file and try again.");
        EXPECT_EQ(answerer.boxes()[0].buttons, std::vector<std::string>{"OK"});
        // The parts are checked before the destination is made, so a run that cannot start leaves
        // no empty folder.
        EXPECT_FALSE(PathExists(temp / "incomplete"));
    }

    // A self-extracting stub in front: the stored offsets do not count it.
    // The archive's path is not ASCII: it is read where it is.
    const std::string stub = temp / "st\xC3\xBC" "b.zip";
    // The literal is cut after \xBC because a hex escape takes every hex digit that follows, and
    // the "b" of the name is one. With 777 bytes in front, the entry that the directory places at
    // offset 0 really begins at 777, and the reader has to find out that shift by itself.
    ASSERT_TRUE(WriteStoredZip(stub, {{"inside.txt", "in\n"}}, "", std::string(777, 'S')));
    Extraction stubbed = Extract(stub, temp / "stub out");
    EXPECT_EQ(stubbed.result, LArchiveResult::Done) << stubbed.errorText;
    EXPECT_EQ(ReadFile(temp / "stub out/inside.txt"), "in\n");
}

// Each part names entries the way a selection in the window does: files, folders with and without
// a closing slash, names that do not exist, and folders known just from the entries below them.
TEST(LZipExtract, SelectedEntriesAndFoldersWithTheirContents) {
    ScopedTempDir temp;
    const std::string source = temp / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0777), 0);
    MakeSourceTree(source);
    const std::string archive = MakeArchive(Makers()[0], source, temp / "a.zip");

    // A folder's name stands for everything below it, so "dir/sub" brings its two files.
    // "dir/seq.txt" lies beside it and must stay out, which the listing of picked/dir shows.
    const std::vector<std::string> names = {"dir/sub", "a b.txt", "$(touch pwned).txt"};
    Extraction picked = Extract(archive, temp / "picked", 3, "", &names);
    EXPECT_EQ(picked.result, LArchiveResult::Done) << picked.errorText;
    EXPECT_EQ(FolderEntries(temp / "picked"), (std::set<std::string>{"$(touch pwned).txt", "a b.txt", "dir"}));
    EXPECT_EQ(FolderEntries(temp / "picked/dir"), std::set<std::string>{"sub"});
    EXPECT_TRUE(SameTrees(source + "/dir/sub", temp / "picked/dir/sub"));
    EXPECT_EQ(ReadFile(temp / "picked/a b.txt"), "spaces\n");

    // With a base folder, what lies below it is extracted relative to it;
    // a selected name outside it is not extracted.
    const std::vector<std::string> inDir = {"dir/sub", "dir/seq.txt", "a b.txt"};
    // The base folder "dir/" is cut from the front of each path: "dir/sub/noise.bin" is written as
    // "sub/noise.bin". "a b.txt" does not lie below it and is passed over without making the run
    // fail, unlike a name the archive does not have.
    Extraction relative = Extract(archive, temp / "relative", 3, "", &inDir, 0, "dir/");
    EXPECT_EQ(relative.result, LArchiveResult::Done) << relative.errorText;
    EXPECT_EQ(FolderEntries(temp / "relative"), (std::set<std::string>{"seq.txt", "sub"}));
    EXPECT_TRUE(SameTrees(source + "/dir/sub", temp / "relative/sub"));

    // A name the archive does not hold fails the run; the others still come.
    const std::vector<std::string> withMissing = {"missing.txt", "dir/sub/"};
    // "dir/sub/" with its closing slash selects the same folder as "dir/sub" did above.
    Extraction missing = Extract(archive, temp / "missing", 3, "", &withMissing);
    EXPECT_EQ(missing.result, LArchiveResult::Failed);
    EXPECT_EQ(missing.errorText, "\"missing.txt\" was not found in the archive.");
    EXPECT_TRUE(SameTrees(source + "/dir/sub", temp / "missing/dir/sub"));

    // Folders that have no entry of their own, chosen with the folder that
    // holds them (as the window names a chosen folder and every folder below
    // it): each is found through the entries below it.
    const std::string implicit = temp / "implicit.zip";
    ASSERT_TRUE(WriteStoredZip(implicit, {{"top/inner/a.txt", "a\n"}, {"top/b.txt", "b\n"}}));
    // "top" covers "top/inner" already, so that folder is selected twice. It must be reported
    // neither as missing nor as a collision with itself.
    const std::vector<std::string> nested = {"top", "top/inner"};
    Extraction both = Extract(implicit, temp / "nested", 3, "", &nested);
    EXPECT_EQ(both.result, LArchiveResult::Done) << both.errorText;
    EXPECT_EQ(both.errorText, "");
    EXPECT_EQ(ReadFile(temp / "nested/top/inner/a.txt"), "a\n");
    EXPECT_EQ(ReadFile(temp / "nested/top/b.txt"), "b\n");
}

// Two entries over two existing files: "old.txt" is older than the archive's
// entries, "new.txt" newer.
class OverwriteTest : public ::testing::Test {
protected:
    // Called by the framework and again by the tests before each of their cases, so it has to
    // bring back the starting state from any earlier outcome. It rewrites the archive, both files
    // and both times.
    void SetUp() override {
        archive_ = temp_ / "dated.zip";
        ASSERT_TRUE(WriteStoredZip(archive_, {{"old.txt", "archive old\n"}, {"new.txt", "archive new\n"}}));
        destination_ = temp_ / "out";
        // The result is not checked because the folder exists from the second call on; the writes
        // below fail if it could not be made.
        mkdir(destination_.c_str(), 0777);
        ASSERT_TRUE(WriteFile(destination_ + "/old.txt", "disk old\n"));
        ASSERT_TRUE(WriteFile(destination_ + "/new.txt", "disk new\n"));
        // The times are set after the contents are written, since writing a file sets its time to
        // now.
        SetModificationTime(destination_ + "/old.txt", olderTime_);
        SetModificationTime(destination_ + "/new.txt", newerTime_);
    }
    std::string Old() const { return ReadFile(destination_ + "/old.txt"); }
    std::string New() const { return ReadFile(destination_ + "/new.txt"); }

    ScopedTempDir temp_;
    std::string archive_;
    std::string destination_;
    // The archive's entries are dated 2025-01-01 12:00:00, so 2020 lies before them and 2030
    // after. The times are local because a zip entry's basic date carries no time zone, and the
    // question shows dates in the same way.
    const std::time_t olderTime_ = LocalTime(2020, 6, 7, 8, 9, 10);
    const std::time_t newerTime_ = LocalTime(2030, 6, 7, 8, 9, 10);
};

TEST_F(OverwriteTest, ModesThatDoNotAsk) {
    // old and fresh are the contents expected in "old.txt" and "new.txt" after the run.
    struct Case {
        std::int32_t mode;
        const char* old;
        const char* fresh;
    };
    // In mode 1, the file of 2020 is older than the entry of 2025 and is replaced, while the file
    // of 2030 is newer and stays. Modes 0 and 3 pay no attention to the dates: nothing is
    // replaced, or both are.
    const Case cases[] = {
        {0, "disk old\n", "disk new\n"},
        {1, "archive old\n", "disk new\n"},
        {3, "archive old\n", "archive new\n"},
    };
    for (const Case& c : cases) {
        // Undoes what the case before has written. The framework has called it once already, so
        // the first round just repeats it.
        SetUp();
        ScriptedAnswerer answerer;  // a question would fail the test
        Extraction extraction = Extract(archive_, destination_, c.mode);
        EXPECT_EQ(extraction.result, LArchiveResult::Done) << c.mode;
        EXPECT_EQ(Old(), c.old) << c.mode;
        EXPECT_EQ(New(), c.fresh) << c.mode;
        // Exactly the two files: whether replaced or kept, no temporary file may remain beside
        // them.
        EXPECT_EQ(FolderEntries(destination_), (std::set<std::string>{"new.txt", "old.txt"}));
    }
}

TEST_F(OverwriteTest, TheQuestionAndItsAnswers) {
    // One press in the question box. Buttons count from 1 in the order shown: 1 overwrites, 2
    // cancels, 3 skips. forAll ticks the check box.
    struct Answer {
        int button;
        bool forAll;
    };
    struct Case {
        const char* label;
        std::vector<Answer> answers;
        LArchiveResult result;
        const char* old;
        const char* fresh;
    };
    // There are two conflicts, met in the archive's order, "old.txt" first. {1, false}, {3, false}
    // thus replaces "old.txt" and keeps "new.txt". With the box ticked, one answer settles both.
    // Cancelling at the first question leaves both files as they were.
    const Case cases[] = {
        {"overwrite, then skip", {{1, false}, {3, false}}, LArchiveResult::Done, "archive old\n", "disk new\n"},
        {"skip, then overwrite", {{3, false}, {1, false}}, LArchiveResult::Done, "disk old\n", "archive new\n"},
        {"overwrite all", {{1, true}}, LArchiveResult::Done, "archive old\n", "archive new\n"},
        {"skip all", {{3, true}}, LArchiveResult::Done, "disk old\n", "disk new\n"},
        {"cancel", {{2, false}}, LArchiveResult::Cancelled, "disk old\n", "disk new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        ScriptedAnswerer answerer;
        for (const Answer& a : c.answers) answerer.AnswerBox(a.button, a.forAll);
        // Mode 2 is the one that asks.
        Extraction extraction = Extract(archive_, destination_, 2);
        EXPECT_EQ(extraction.result, c.result);
        EXPECT_EQ(Old(), c.old);
        EXPECT_EQ(New(), c.fresh);
        // Together with the count below, this proves that exactly the scripted questions were
        // asked: no answer is left over and no box came without one. For "overwrite all" that
        // means one box for two conflicts.
        EXPECT_TRUE(answerer.ScriptDone());
        ASSERT_EQ(answerer.boxes().size(), c.answers.size());
        const AskedMessageBox& box = answerer.boxes()[0];
        EXPECT_EQ(box.headline, "Overwrite File?");
        // Both dates are in the text so that the user can compare them: the first is the one SetUp
        // gave the file on disk, the second that of the entry.
        EXPECT_EQ(box.text,
                  "The file 'old.txt' already exists.  The current file date is 2020-06-07 08:09:10 and the archive "
                  "file date is 2025-01-01 12:00:00.\r\nWould you like to overwrite this file?");
        EXPECT_EQ(box.buttons, (std::vector<std::string>{"Overwrite File", "Cancel", "Skip File"}));
        EXPECT_EQ(box.checkBoxTitle, "Do this for all conflicts");
        EXPECT_EQ(FolderEntries(destination_), (std::set<std::string>{"new.txt", "old.txt"}));
    }
}

TEST(LZipExtract, HostileNamesStayInsideTheDestination) {
    // The same archive must give the same tree and the same text whether paths are opened with the
    // openat2 system call or by walking them one component at a time, as on a kernel without it.
    for (bool openat2 : {true, false}) {
        SCOPED_TRACE(openat2 ? "openat2" : "component walk");
        LSetOpenat2AllowedForTesting(openat2);
        ScopedTempDir temp;
        // The outside folder is a sibling of the destination. A "../" name that got through would
        // land in their common parent, and a link followed outwards would fill this folder, so
        // both are looked at below.
        const std::string outside = temp / "outside";
        const std::string destination = temp / "dest";
        ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
        ASSERT_EQ(mkdir(destination.c_str(), 0777), 0);
        // A link left in the destination by an earlier extraction or by the user.
        ASSERT_EQ(symlink(outside.c_str(), (destination + "/prelink").c_str()), 0);
        const std::string archive = temp / "hostile.zip";
        // For an entry marked as made on Unix (create_system 3), the upper 16 bits of
        // external_attr are the file mode. 0o120777 is the mode of a symbolic link, and the
        // entry's data is then the link's target. The names leave the destination in different
        // ways: by "..", by backslashes, through a link of the archive and through one that was
        // there before.
        const char* script = R"(
import sys, zipfile
def add(z, name, data, mode=0o100644):
    info = zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6))
    info.create_system = 3
    info.external_attr = mode << 16
    z.writestr(info, data)
with zipfile.ZipFile(sys.argv[1], "w") as z:
    add(z, "good.txt", b"good\n")
    add(z, "../evil.txt", b"evil\n")
    add(z, "a/../../evil2.txt", b"evil\n")
    add(z, "..\\evil3.txt", b"evil\n")
    add(z, "/abs.txt", b"abs\n")
    add(z, "link", sys.argv[2].encode(), 0o120777)
    add(z, "inlink", b".", 0o120777)
    add(z, "inlink/through.txt", b"evil\n")
    add(z, "prelink/through2.txt", b"evil\n")
    add(z, "last.txt", b"last\n")
)";
        ASSERT_EQ(RunTool({"python3", "-c", script, archive, outside}).exitCode, 0);

        Extraction extraction = Extract(archive, destination);
        // Put back right after the run and before its outcome is checked, as the switch is shared
        // by the whole process.
        LSetOpenat2AllowedForTesting(true);
        // Entries were left out without the user choosing so: the run failed,
        // and its text names them.
        EXPECT_EQ(extraction.result, LArchiveResult::Failed);
        EXPECT_EQ(FolderEntries(outside), std::set<std::string>{});
        // "../evil.txt" and "a/../../evil2.txt" both resolve to the parent of the destination,
        // which must still hold just what the test put there.
        EXPECT_EQ(FolderEntries(temp.path()), (std::set<std::string>{"dest", "hostile.zip", "outside"}));
        EXPECT_EQ(ReadFile(destination + "/good.txt"), "good\n");
        EXPECT_EQ(ReadFile(destination + "/last.txt"), "last\n");
        EXPECT_EQ(ReadFile(destination + "/abs.txt"), "abs\n");  // a leading '/' only means the top
        EXPECT_FALSE(IsSymlink(destination + "/link"));  // a link leading out is not made
        EXPECT_TRUE(IsSymlink(destination + "/inlink"));  // one that stays inside is, and nothing goes through it
        // The first refused entry is given with its reason, the others by name in the archive's
        // order. The backslash of "..\evil3.txt" has been read as a separator, so the text shows
        // it with a slash.
        EXPECT_EQ(extraction.errorText,
                  "\"../evil.txt\" was not extracted: its path leads out of the destination folder. Also not "
                  "extracted: \"a/../../evil2.txt\", \"../evil3.txt\", \"link\", \"inlink/through.txt\", "
                  "\"prelink/through2.txt\".");
        // Every refused name must also have been sent to the progress display, with its quotes, so
        // that "link" is not found inside the text about another entry such as
        // "inlink/through.txt".
        for (const char* refused : {"../evil.txt", "a/../../evil2.txt", "../evil3.txt", "link", "inlink/through.txt",
                                    "prelink/through2.txt"}) {
            bool reported = false;
            for (const std::string& text : extraction.reported)
                reported = reported || text.find(std::string("\"") + refused + "\"") != std::string::npos;
            EXPECT_TRUE(reported) << refused;
        }
    }
}

// An entry refused its place and a file the disk would not take are told
// apart: each has its flag (the window tries no other engine on either) and
// the text the user reads says which it was.
TEST(LZipExtract, ARefusedEntryAndAFailedWriteAreToldApart) {
    ScopedTempDir temp;
    const std::string outside = temp / "outside";
    const std::string source = temp / "src";
    ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(source.c_str(), 0777), 0);
    const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    info = zipfile.ZipInfo("link")
    info.create_system = 3
    info.external_attr = 0o120777 << 16
    z.writestr(info, sys.argv[2])
    z.writestr("ok.txt", "ok")
)";
    ASSERT_EQ(RunTool({"python3", "-c", script, temp / "link.zip", outside}).exitCode, 0);
    ASSERT_TRUE(WriteFile(source + "/ok.txt", "ok"));
    ASSERT_TRUE(WriteFile(source + "/big.bin", Noise(300000)));
    // "-0" stores the data, and the names are added in the order given, so "ok.txt" is written
    // before the large file meets the limit.
    ASSERT_EQ(RunTool({"zip", "-q0", temp / "big.zip", "ok.txt", "big.bin"}, source).exitCode, 0);

    // Each case sets exactly one of the two flags, so that a refusal is not taken for a disk error
    // or the reverse. With the limit of 100000 bytes, "ok.txt" fits and the 300000 bytes of
    // "big.bin" do not.
    const struct {
        const char* archive;
        rlim_t fileSizeLimit;  // 0: none
        const char* told;
        bool writeFailed;
        bool entryRefused;
    } cases[] = {
        {"link.zip", 0, "\"link\" was not extracted: it is a link that leads out of the destination folder.", false,
         true},
        {"big.zip", 100000, "\"big.bin\" was not extracted: File too large.", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string destination = temp / (std::string(c.archive) + "-out");
        Extraction extraction;
        {
            // No file of the process may grow past the limit, as on a volume
            // that takes no file that large.
            rlimit saved {};
            getrlimit(RLIMIT_FSIZE, &saved);
            // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
            // signal ignored, the write fails with EFBIG instead, whose message is "File too
            // large".
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = saved;
            // Only the soft limit is lowered. The hard one stays as it was, so the old value can
            // be set again without special rights.
            if (c.fileSizeLimit != 0) limit.rlim_cur = c.fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
            // The archives were made before the limit was set, so it affects the extraction alone.
            extraction = Extract(temp / c.archive, destination);
            // Lifted before the checks, as the limit and the signal's handling count for the whole
            // process and would follow the later tests.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        }
        EXPECT_EQ(extraction.result, LArchiveResult::Failed);
        EXPECT_EQ(extraction.errorText, c.told);
        EXPECT_EQ(extraction.writeFailed, c.writeFailed);
        EXPECT_EQ(extraction.entryRefused, c.entryRefused);
        // In "link.zip" this entry comes after the refused one, so its presence shows that the run
        // went on.
        EXPECT_EQ(ReadFile(destination + "/ok.txt"), "ok");
        EXPECT_EQ(FolderEntries(outside), std::set<std::string>{});
    }
}

// Existing data must survive a run that cannot decrypt: a file may be replaced only once its new
// contents are known to be good.
TEST(LZipExtract, WrongPasswordKeepsTheExistingFile) {
    ScopedTempDir temp;
    const std::string source = temp / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0777), 0);
    ASSERT_TRUE(WriteFile(source + "/secret.txt", std::string(50000, 's')));
    // The two rows with the traditional zip encryption, one from zip and one from 7zz.
    for (const Maker& maker : {Makers()[2], Makers()[4]}) {
        SCOPED_TRACE(maker.label);
        const std::string archive = MakeArchive(maker, source, temp / (std::string(maker.label) + ".zip"));
        const std::string destination = temp / (std::string(maker.label) + " out");
        ASSERT_EQ(mkdir(destination.c_str(), 0777), 0);
        const std::string precious = "precious contents\n";
        ASSERT_TRUE(WriteFile(destination + "/secret.txt", precious));

        ProgressTaskRecorder runner;
        // The archive is driven directly and not through Extract, because the same object is used
        // for two failing runs and for the password checks after them.
        LZipArchive zip;
        ASSERT_TRUE(zip.SetArchivePath(archive.c_str()));
        ASSERT_EQ(zip.ReadContents(archive.c_str(), nullptr), LArchiveResult::Done);
        ASSERT_TRUE(zip.HasPassword());
        zip.password.Set("wrong password");
        LExtractOptions options;
        EXPECT_EQ(zip.ExtractAll(archive.c_str(), destination.c_str(), options), LArchiveResult::Failed);
        EXPECT_STREQ(zip.errorText.c_str(), "The password entered is not valid for this archive.");
        EXPECT_STREQ(zip.password.c_str(), "");  // forgotten
        EXPECT_EQ(ReadFile(destination + "/secret.txt"), precious);
        // The name is the same as before, and no temporary file stands beside it.
        EXPECT_EQ(FolderEntries(destination), std::set<std::string>{"secret.txt"});
        // Into an empty folder the wrong password leaves nothing at all.
        const std::string empty = destination + " empty";
        ASSERT_EQ(mkdir(empty.c_str(), 0777), 0);
        // Has to be set again, as the failed run above has emptied it. Without this the second run
        // would have no password instead of a wrong one.
        zip.password.Set("wrong password");
        EXPECT_EQ(zip.ExtractAll(archive.c_str(), empty.c_str(), options), LArchiveResult::Failed);
        EXPECT_STREQ(zip.errorText.c_str(), "The password entered is not valid for this archive.");
        EXPECT_EQ(FolderEntries(empty), std::set<std::string>{});

        // The checks the password prompt makes.
        EXPECT_TRUE(zip.CheckPassword("pass word"));
        EXPECT_FALSE(zip.CheckPassword("wrong password"));
        EXPECT_FALSE(zip.CheckPassword(""));
        EXPECT_TRUE(zip.TestPassword("pass word", nullptr));
        // A capital P alone makes it wrong: for encrypted data the password is compared exactly.
        EXPECT_FALSE(zip.TestPassword("Pass word", nullptr));
        EXPECT_EQ(runner.titles.back(), "Testing password...");
        // CheckStoredPassword takes no argument and judges the password held by the archive, so
        // the right one is set first.
        zip.password.Set("pass word");
        EXPECT_TRUE(zip.CheckStoredPassword());
    }
}

TEST(LZipExtract, PasswordChecksOfAnArchiveWithoutEncryption) {
    ScopedTempDir temp;
    ASSERT_TRUE(WriteStoredZip(temp / "plain.zip", {{"a.txt", "a"}}));
    LZipArchive zip;
    ASSERT_TRUE(zip.SetArchivePath((temp / "plain.zip").c_str()));
    // With nothing encrypted and no password stored, there is nothing a password could contradict,
    // so even an empty one passes. The archive has not been listed by the test either; setting its
    // path is enough.
    EXPECT_TRUE(zip.CheckPassword(""));
    EXPECT_TRUE(zip.CheckPassword("anything"));
    // A stored password rules out any other one (compared ignoring case).
    zip.password.Set("Stored");
    EXPECT_TRUE(zip.CheckPassword("sTORED"));
    EXPECT_FALSE(zip.CheckPassword("other"));
    EXPECT_FALSE(zip.TestPassword("other", nullptr));
}

TEST(LZipExtract, UnreadableEntriesAreReportedAndTheOthersExtracted) {
    ScopedTempDir temp;
    const std::string source = temp / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0777), 0);
    ASSERT_TRUE(WriteFile(source + "/a.txt", std::string(5000, 'a')));
    ASSERT_TRUE(WriteFile(source + "/b.txt", "bbbb\n"));
    // A method this engine does not read: AES encryption (method 99).
    const std::string aes = temp / "aes.zip";
    // Packs "a.txt" alone with AES. The zip call below adds "b.txt" without a password to the same
    // file, which gives an archive where one entry can be read and the other cannot.
    ASSERT_EQ(RunTool({"7zz", "a", "-tzip", "-bso0", "-bsp0", "-mem=AES256", "-ppw", aes, "a.txt"}, source).exitCode, 0);
    ASSERT_EQ(RunTool({"zip", "-q", aes, "b.txt"}, source).exitCode, 0);
    Extraction unsupported = Extract(aes, aes + " out", 3, "pw");
    EXPECT_EQ(unsupported.result, LArchiveResult::Failed);
    EXPECT_EQ(unsupported.errorText, "\"a.txt\" was not extracted: The method used for compression is unsupported.");
    EXPECT_FALSE(PathExists(aes + " out/a.txt"));
    EXPECT_EQ(ReadFile(aes + " out/b.txt"), "bbbb\n");

    // A damaged entry: its stored bytes changed, so its CRC fails, small or
    // large.
    const std::string large = std::string(2 << 20, 'L') + "end";
    // The two originals have 8 bytes and 3 MiB, so the damage is met in an entry that is tiny and
    // in one that is large.
    for (const std::string& original : {std::string("original"), Noise(3 << 20)}) {
        SCOPED_TRACE(original.size());
        const std::string zip = temp / ("damaged " + std::to_string(original.size()) + ".zip");
        const std::string out = zip + " out";
        ASSERT_TRUE(WriteStoredZip(zip, {{"bad.txt", original}, {"good.txt", "fine"}, {"large.bin", large}}));
        // The data is stored as it is, so it can be searched for in the archive's bytes. The
        // offset is that of its middle: for "original" the match plus 4, the second "i".
        const std::size_t at = ReadFile(zip).find(original) + original.size() / 2;
        // The new byte must differ from the old one or nothing would be damaged; the noise may
        // happen to have an X there, and then a Y is written. The length stays the same, so no
        // header or offset is affected.
        ASSERT_TRUE(PatchFile(zip, at, original[original.size() / 2] == 'X' ? "Y" : "X"));
        ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
        // The default mode replaces existing files. This one must stay because its replacement
        // fails the check, which the run has to notice before it gives up the old contents.
        ASSERT_TRUE(WriteFile(out + "/bad.txt", "kept"));
        Extraction damaged = Extract(zip, out);
        EXPECT_EQ(damaged.result, LArchiveResult::Failed);
        EXPECT_EQ(damaged.errorText, "\"bad.txt\" was not extracted: its data in the archive is damaged.");
        EXPECT_EQ(ReadFile(out + "/bad.txt"), "kept");
        EXPECT_EQ(ReadFile(out + "/good.txt"), "fine");
        // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both strings of 2 MiB
        // on a mismatch.
        EXPECT_TRUE(ReadFile(out + "/large.bin") == large);
        EXPECT_EQ(FolderEntries(out), (std::set<std::string>{"bad.txt", "good.txt", "large.bin"}));

        // Where nothing was in the way, the damaged entry leaves nothing
        // behind: no half-written file and no temporary one.
        const std::string fresh = zip + " fresh";
        Extraction again = Extract(zip, fresh);
        EXPECT_EQ(again.result, LArchiveResult::Failed);
        EXPECT_EQ(again.errorText, "\"bad.txt\" was not extracted: its data in the archive is damaged.");
        EXPECT_EQ(FolderEntries(fresh), (std::set<std::string>{"good.txt", "large.bin"}));
        EXPECT_EQ(ReadFile(fresh + "/good.txt"), "fine");
    }
}

TEST(LZipExtract, MissingArchiveOrItem) {
    ScopedTempDir temp;
    LZipArchive archive;
    LExtractOptions options;
    // The path goes straight to ExtractAll without SetArchivePath, and the text ends in the
    // system's message for a file that does not exist.
    EXPECT_EQ(archive.ExtractAll((temp / "missing.zip").c_str(), (temp / "out").c_str(), options),
              LArchiveResult::Failed);
    EXPECT_STREQ(archive.errorText.c_str(), "The archive cannot be opened: No such file or directory.");
    // OpenItem returns 0 on success, so a null item has to give some other number and not crash.
    EXPECT_NE(archive.OpenItem(nullptr, nullptr), 0);
}

TEST(LZipExtract, CancelLeavesExistingFilesAlone) {
    ScopedTempDir temp;
    ASSERT_TRUE(WriteStoredZip(temp / "three.zip", {{"one.txt", "1"}, {"two.txt", "2"}, {"three.txt", "3"}}));
    ASSERT_EQ(mkdir((temp / "out").c_str(), 0777), 0);
    ASSERT_TRUE(WriteFile(temp / "out/two.txt", "mine"));
    // The limit of one poll is counted after the listing, so the cancel comes at the very start of
    // the extraction. Whether "one.txt" was written by then is left open; "two.txt" must keep the
    // user's contents and "three.txt" must not appear.
    Extraction extraction = Extract(temp / "three.zip", temp / "out", 3, "", nullptr, 1);
    EXPECT_EQ(extraction.result, LArchiveResult::Cancelled);
    EXPECT_EQ(ReadFile(temp / "out/two.txt"), "mine");
    EXPECT_FALSE(PathExists(temp / "out/three.txt"));
}

TEST(LZipExtract, OpenItemExtractsIntoTheTemporaryFolderAndOpensIt) {
    ScopedTempDir temp;
    const std::string archive = temp / "docs.zip";
    ASSERT_TRUE(WriteStoredZip(archive, {{"folder/it's $(x).txt", "opened\n"}, {"other.txt", "other"}}));
    std::vector<std::string> opened;
    // Replaces the opener of the whole process by one that just notes the path and reports
    // success, so no program is started. It refers to the local vector, so the former opener has
    // to be back before that vector ends.
    LUrlOpener previous = LSetUrlOpener([&](const char* target, bool) {
        opened.emplace_back(target);
        return true;
    });
    {
        ProgressTaskRecorder runner;
        LZipArchive zip;
        ASSERT_TRUE(zip.SetArchivePath(archive.c_str()));
        ASSERT_EQ(zip.ReadContents(archive.c_str(), nullptr), LArchiveResult::Done);
        // The items form a linked list that ends in null. An item's name is the last part of its
        // path, which is why "folder/" is not part of the comparison.
        LArchiveItem* item = zip.items;
        while (item && std::string(item->name.c_str()) != "it's $(x).txt") item = item->next;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(zip.OpenItem(item, nullptr), 0);
        ASSERT_EQ(opened.size(), 1u);
        // The path is built from the temporary folder, the archive's file name and the entry's
        // path within the archive. The quote, the dollar sign and the brackets must reach the
        // opener unchanged.
        const std::string expected = std::string(zip.temporaryFolder.c_str()) + "/docs.zip/folder/it's $(x).txt";
        EXPECT_EQ(opened[0], expected);
        EXPECT_EQ(ReadFile(expected), "opened\n");
        EXPECT_FALSE(PathExists(std::string(zip.temporaryFolder.c_str()) + "/docs.zip/other.txt"));

        // An item that does not come from the list. It has to fail before the opener is called, so
        // the number of opened paths stays at 1.
        LArchiveItem missing;
        missing.name.Set("not there.txt");
        EXPECT_NE(zip.OpenItem(&missing, nullptr), 0);
        EXPECT_EQ(opened.size(), 1u);

        // ".." would name the parent of the temporary folder. The call still returns true, but
        // nothing above the archive's own folder may be removed, as the next line checks.
        EXPECT_TRUE(zip.CleanUpOpenedItem(".."));
        EXPECT_TRUE(PathExists(zip.temporaryFolder.c_str()));
        EXPECT_TRUE(zip.CleanUpOpenedItem("docs.zip"));
        EXPECT_FALSE(PathExists(std::string(zip.temporaryFolder.c_str()) + "/docs.zip"));
    }
    LSetUrlOpener(previous);
}

// ---- Archives an attacker would craft ----

// Every file and folder below the folder, by its path relative to it (folders
// with a trailing '/'), with the files' data (a large file by its size only,
// so that a failure does not print megabytes).
std::map<std::string, std::string> TreeBelow(const std::string& folder, const std::string& prefix = "") {
    // The result can be compared with a map written out in a test, so one check covers missing,
    // surplus and wrong files.
    std::map<std::string, std::string> tree;
    for (const std::string& name : FolderEntries(folder)) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        // lstat keeps the walk from following links, so a link that points upwards cannot make it
        // run in circles; it is listed like a file.
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            // The closing slash tells an empty folder "x/" from an empty file "x", which would
            // otherwise have the same name and the same empty value.
            tree[prefix + name + "/"] = "";
            // The prefix passed down makes the keys of the inner call complete already, so they
            // are taken over as they are.
            for (const auto& [below, data] : TreeBelow(path, prefix + name + "/")) tree[below] = data;
        } else {
            tree[prefix + name] = info.st_size <= 4096 ? ReadFile(path) : std::to_string(info.st_size) + " bytes";
        }
    }
    return tree;
}

// Each entry's data quotes the next entry's local header in a stored deflate
// block and goes on with the next entry's data, so that every entry unpacks
// to all the entries after it (the construction of CVE-2019-13232).
std::string QuotingBomb(int count, std::size_t kernelSize) {
    std::vector<std::string> data(count), contents(count), headers(count);
    std::vector<HeaderFields> fields(count);
    // Goes from the last entry to the first, because an entry's data contains the next entry's
    // finished header, and that header in turn depends on the next entry's data.
    for (int i = count - 1; i >= 0; --i) {
        if (i == count - 1) {
            // The last entry is the only one that is really compressed. Every entry before it
            // unpacks to this block too: 10 entries over 1 MiB claim more than 10 MiB out of a
            // small file.
            contents[i] = std::string(kernelSize, 'a');
            data[i] = RawDeflate(contents[i]);
        } else {
            const std::string& next = headers[i + 1];
            const auto length = static_cast<std::uint32_t>(next.size());
            // A stored deflate block: a zero byte (not the last block, no compression), the length
            // and its complement as 16-bit little-endian numbers, then the bytes themselves. A
            // header of 39 bytes gives 0x0027 and 0xFFD8. The next entry's blocks follow directly,
            // and the final one of them ends this entry's stream too.
            data[i] = std::string(1, '\0') + Le16(length) + Le16(~length & 0xFFFF) + next + data[i + 1];
            contents[i] = next + contents[i + 1];
        }
        fields[i] = FieldsOf("bomb" + std::to_string(i) + ".txt", data[i], contents[i], 8);
        headers[i] = LocalHeaderBytes(fields[i]);
    }
    // The first entry's data already holds all the later headers and data, so these two pieces are
    // the whole body of the file.
    const std::string bytes = headers[0] + data[0];
    std::string directory;
    std::uint32_t offset = 0;
    for (int i = 0; i < count; ++i) {
        directory += CentralHeaderBytes(fields[i], offset);
        // The next header begins behind this header and the 5 bytes that open the stored block.
        // With headers of 39 bytes the offsets are 0, 44, 88 and so on.
        offset += static_cast<std::uint32_t>(headers[i].size() + 5);
    }
    return bytes + directory +
           EndRecordBytes(count, static_cast<std::uint32_t>(directory.size()), static_cast<std::uint32_t>(bytes.size()));
}

// Many directory entries naming one local header.
std::string SharedHeaderBomb(int count, std::size_t size) {
    const std::string contents(size, '\0');
    // Packed once, however many entries the directory names: 20 entries of 1 MiB cost the file one
    // small stream and 20 directory headers.
    const std::string stored = RawDeflate(contents);
    HeaderFields fields = FieldsOf("shared00.txt", stored, contents, 8);
    const std::string bytes = LocalHeaderBytes(fields) + stored;
    std::string directory;
    for (int i = 0; i < count; ++i) {
        // The number is padded to two digits, so every name is as long as the one in the local
        // header; this holds for up to 100 entries. All of them are given offset 0.
        fields.name = "shared" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt";
        directory += CentralHeaderBytes(fields, 0);
    }
    return bytes + directory +
           EndRecordBytes(count, static_cast<std::uint32_t>(directory.size()), static_cast<std::uint32_t>(bytes.size()));
}

// "big.txt" states 1 KiB and its stored bytes unpack to far more; "ok.txt" is plain.
std::string BeyondStatedSize(std::uint16_t method, const std::string& stored, const std::string& contents) {
    // The fields are derived from the first 1024 bytes of the contents, while the entry carries
    // the whole stored data. The packed data is thus sound, and it is the unpacked size that turns
    // out to be false while reading.
    HeaderFields big = FieldsOf("big.txt", stored, contents.substr(0, 1024), method);
    // The plain entry comes second, so finding it extracted shows that the run continues after the
    // oversized one.
    return CraftedZip({{big, stored}, StoredEntryOf("ok.txt", "ok\n")});
}

// "a.txt"'s local header claims an extra field that runs over its data and
// the next header: only the local header shows that its data overlaps "b.txt".
std::string LocalOverlap() {
    CraftedEntry a = StoredEntryOf("a.txt", std::string(20, 'A'));
    // The 40 bytes are claimed and not written. A reader that believes the header starts 40 bytes
    // late: it passes the 20 bytes of real data, lands inside the header of "b.txt" and would take
    // its 20 bytes from there.
    a.fields.extraLength = 40;
    return CraftedZip({StoredEntryOf("first.txt", "first\n"), a, StoredEntryOf("b.txt", "b\n")});
}

// Overwrites the signature of one central header, counted from 0, so that reading the directory
// stops there. With 5 entries and which at 3, the first three can still be read. which must be
// smaller than the number of headers.
std::string WithCentralHeaderSpoiled(std::string bytes, int which) {
    std::size_t at = bytes.find(std::string("PK\1\2", 4));
    for (int i = 0; i < which; ++i) at = bytes.find(std::string("PK\1\2", 4), at + 1);
    bytes.replace(at, 4, "XXXX");
    return bytes;
}

// The central header (0 the first) says its local header lies at the offset.
std::string WithLocalHeaderOffset(std::string bytes, int which, std::uint32_t offset) {
    std::size_t at = bytes.find(std::string("PK\1\2", 4));
    for (int i = 0; i < which; ++i) at = bytes.find(std::string("PK\1\2", 4), at + 1);
    // The local header's offset stands 42 bytes into a central header, as 4 little-endian bytes.
    // Nothing else changes, so the entry keeps its name and sizes and just points somewhere else.
    bytes.replace(at + 42, 4, Le32(offset));
    return bytes;
}

std::string WithStatedCount(std::string bytes, std::uint32_t count) {
    // Two 16-bit counts stand 8 bytes into the end record: the entries on this disk and the
    // entries in total. Both get the same value, so the record agrees with itself and disagrees
    // with the directory.
    bytes.replace(EndRecordOffset(bytes) + 8, 4, Le16(count) + Le16(count));
    return bytes;
}

// The archive with zip64 end records that state `count` entries in a
// directory of 46 bytes each (the end record's own fields saturated).
std::string WithZip64StatedCount(std::string bytes, std::uint64_t count) {
    const std::size_t end = EndRecordOffset(bytes);
    // The directory stays where it is, so its real offset is read from the old end record, 16
    // bytes in, and carried over to the zip64 record.
    const std::uint32_t directoryOffset = LZipGet32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + end + 16);
    // The 44 is the length of what follows the length field: two versions of 2 bytes, two disk
    // numbers of 4, then four 8-byte numbers (both counts, the directory's size and its offset).
    // For a count of 2^40 the stated size is 50577534877696 bytes, which still fits into 64 bits.
    const std::string record = "PK\6\6" + Le64(44) + Le16(45) + Le16(45) + Le32(0) + Le32(0) + Le64(count) +
                               Le64(count) + Le64(count * 46) + Le64(directoryOffset);
    // The locator gives the offset of the zip64 record, which now begins where the old end record
    // did. The full fields (0xFFFF and 0xFFFFFFFF) in the new end record tell a reader to look
    // there.
    const std::string locator = "PK\6\7" + Le32(0) + Le64(end) + Le32(1);
    return bytes.substr(0, end) + record + locator + "PK\5\6" + Le16(0) + Le16(0) + Le16(0xFFFF) + Le16(0xFFFF) +
           Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) + Le16(0);
}

// The listing and the extraction are kept apart, because several archives can be listed without
// complaint and fail only when their data is read.
struct ListedAndExtracted {
    LArchiveResult listing = LArchiveResult::Failed;
    std::string listingText;
    LArchiveResult result = LArchiveResult::Failed;
    std::string errorText;
    std::uint64_t written = 0;  // bytes handed to write calls while extracting
};

ListedAndExtracted ListAndExtractAll(const std::string& archive, const std::string& destination) {
    ProgressTaskRecorder runner;
    LZipArchive zip;
    ListedAndExtracted outcome;
    EXPECT_TRUE(zip.SetArchivePath(archive.c_str()));
    outcome.listing = zip.ReadContents(archive.c_str(), nullptr);
    // Copied before the extraction starts, since both steps leave their text in the same field of
    // the archive.
    outcome.listingText = zip.errorText.c_str();
    LExtractOptions options;
    // The counter covers the whole process, so the difference is taken tightly around ExtractAll.
    // The bytes the test wrote to build the archive do not count.
    const std::uint64_t before = BytesWrittenByProcess();
    outcome.result = zip.ExtractAll(archive.c_str(), destination.c_str(), options);
    outcome.written = BytesWrittenByProcess() - before;
    outcome.errorText = zip.errorText.c_str();
    return outcome;
}

TEST(LZipExtract, CraftedArchives) {
    constexpr std::size_t MiB = 1 << 20;
    constexpr const char* kOverlap =
        "The archive's entries overlap one another, as in a zip bomb: nothing more is extracted from it.";
    constexpr const char* kUnreadable = "The archive cannot be read: it is damaged or it is not a zip archive.";
    // 304 bytes, more than the 255 a Linux file name may have. The archive can state such a name,
    // but no file can be made under it.
    const std::string longName = std::string(300, 'n') + ".txt";
    const std::vector<CraftedEntry> five = {StoredEntryOf("1.txt", "1"), StoredEntryOf("2.txt", "2"),
                                            StoredEntryOf("3.txt", "3"), StoredEntryOf("4.txt", "4"),
                                            StoredEntryOf("5.txt", "5")};
    CraftedEntry encrypted = StoredEntryOf("secret.txt", Noise(17));
    // Bit 0 of the general purpose flags marks an entry as encrypted. The test gives no password,
    // so the noise that stands for its data is not decrypted.
    encrypted.fields.flags = 1;
    // The rows differ in when the fault can be seen. Overlaps in the directory are found before
    // anything is written, so the tree stays empty; the one in a local header shows after
    // "first.txt" is out. A fault in a single entry leaves the others extracted. Too low a count
    // is mentioned in the text although the result is Done, since all five entries were found.
    const struct {
        const char* label;
        std::string bytes;
        LArchiveResult result;
        std::vector<std::string> named;  // what the error text holds ("" for an empty text)
        std::map<std::string, std::string> extracted;
        // The bombs and the oversized entries would unpack to between 4 and 20 MiB, so a bound of
        // 64 KiB shows that the run stopped early and did not write everything first and delete it
        // later.
        std::uint64_t maxWritten;        // 0: not bounded
        LArchiveResult listing;
        std::string listingText;         // what the listing's text holds ("" for an empty text)
    } cases[] = {
        {"quoting overlap bomb", QuotingBomb(10, MiB), LArchiveResult::Failed, {kOverlap}, {}, 64 * 1024,
         LArchiveResult::Done, ""},
        {"shared local header bomb", SharedHeaderBomb(20, MiB), LArchiveResult::Failed, {kOverlap}, {}, 64 * 1024,
         LArchiveResult::Done, ""},
        {"overlap only the local header shows", LocalOverlap(), LArchiveResult::Failed, {kOverlap},
         {{"first.txt", "first\n"}}, 0, LArchiveResult::Done, ""},
        {"deflate beyond its stated size", BeyondStatedSize(8, RawDeflate(std::string(16 * MiB, 'z')), std::string(16 * MiB, 'z')),
         LArchiveResult::Failed, {"\"big.txt\" was not extracted: its data unpacks to more than the size the archive states."},
         {{"ok.txt", "ok\n"}}, 64 * 1024, LArchiveResult::Done, ""},
        {"bzip2 beyond its stated size", BeyondStatedSize(12, Bzip2(std::string(16 * MiB, 'z')), std::string(16 * MiB, 'z')),
         LArchiveResult::Failed, {"\"big.txt\" was not extracted: its data unpacks"}, {{"ok.txt", "ok\n"}}, 64 * 1024,
         LArchiveResult::Done, ""},
        {"stored beyond its stated size", BeyondStatedSize(0, Noise(4 * MiB), Noise(4 * MiB)), LArchiveResult::Failed,
         {"\"big.txt\" was not extracted: its data unpacks"}, {{"ok.txt", "ok\n"}}, 64 * 1024, LArchiveResult::Done, ""},
        {"offset beyond the archive", WithLocalHeaderOffset(CraftedZip(five), 1, 0x7FFFFFF0), LArchiveResult::Failed,
         {"\"2.txt\" was not extracted: its data in the archive is damaged."},
         {{"1.txt", "1"}, {"3.txt", "3"}, {"4.txt", "4"}, {"5.txt", "5"}}, 0, LArchiveResult::Done, ""},
        {"offset inside another entry", WithLocalHeaderOffset(CraftedZip(five), 1, 10), LArchiveResult::Failed,
         {kOverlap}, {}, 0, LArchiveResult::Done, ""},
        {"damaged directory", WithCentralHeaderSpoiled(CraftedZip(five), 3), LArchiveResult::Failed,
         {"The archive is damaged: its directory states 5 entries, and 3 could be read."},
         {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}}, 0, LArchiveResult::Done,
         "The archive is damaged: its directory states 5 entries, and 3 could be read."},
        {"entry count too low", WithStatedCount(CraftedZip(five), 3), LArchiveResult::Done,
         {"The archive is damaged: its directory states 3 entries, and 5 could be read."},
         {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}, {"4.txt", "4"}, {"5.txt", "5"}}, 0, LArchiveResult::Done,
         "The archive is damaged"},
        // The stated count must not make anyone make room for that many.
        {"zip64 entry count of a trillion", WithZip64StatedCount(CraftedZip(five), 1ull << 40),
         LArchiveResult::Failed, {"The archive is damaged: its directory states 1099511627776 entries, and 5 could be read."},
         {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}, {"4.txt", "4"}, {"5.txt", "5"}}, 0, LArchiveResult::Done,
         "The archive is damaged: its directory states 1099511627776 entries, and 5 could be read."},
        // Listed, but no file system takes the name.
        {"name longer than the limit", CraftedZip({StoredEntryOf(longName, "long"), StoredEntryOf("ok.txt", "ok\n")}),
         LArchiveResult::Failed, {"nnnnnnnn...\" was not extracted: its name is too long."}, {{"ok.txt", "ok\n"}}, 0,
         LArchiveResult::Done, ""},
        {"a file where a folder is needed",
         CraftedZip({StoredEntryOf("x", "file\n"), StoredEntryOf("x/y.txt", "in\n"), StoredEntryOf("z.txt", "z\n")}),
         LArchiveResult::Failed, {"\"x/y.txt\" was not extracted: a file stands where its folder should be."},
         {{"x", "file\n"}, {"z.txt", "z\n"}}, 0, LArchiveResult::Done, ""},
        {"a file and a folder of one name",
         CraftedZip({StoredEntryOf("x", "file\n"), StoredEntryOf("x/", ""), StoredEntryOf("z.txt", "z\n")}),
         LArchiveResult::Failed, {"\"x/\" was not extracted: its name collides with an entry extracted before it."},
         {{"x", "file\n"}, {"z.txt", "z\n"}}, 0, LArchiveResult::Done, ""},
        {"a folder and a file of one name",
         CraftedZip({StoredEntryOf("x/", ""), StoredEntryOf("x", "file\n"), StoredEntryOf("z.txt", "z\n")}),
         LArchiveResult::Failed, {"\"x\" was not extracted: its name collides with an entry extracted before it."},
         {{"x/", ""}, {"z.txt", "z\n"}}, 0, LArchiveResult::Done, ""},
        {"encrypted entry without a password", CraftedZip({encrypted, StoredEntryOf("plain.txt", "plain\n")}),
         LArchiveResult::Failed, {"\"secret.txt\" was not extracted: it is encrypted, and no password was given."},
         {{"plain.txt", "plain\n"}}, 0, LArchiveResult::Done, ""},
        {"garbage with an end record", Noise(4096) + EndRecordBytes(7, 500, 100), LArchiveResult::Failed, {kUnreadable},
         {}, 0, LArchiveResult::Failed, kUnreadable},
        {"garbage", Noise(4096), LArchiveResult::Failed, {kUnreadable}, {}, 0, LArchiveResult::Failed, kUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedTempDir temp;
        const std::string archive = temp / "archive.zip";
        const std::string destination = temp / "out";
        ASSERT_TRUE(WriteFile(archive, c.bytes));
        // Made by the test, so the folder is there even for garbage that gives nothing to extract,
        // and the check of the parent folder can expect the same two names in every case.
        ASSERT_EQ(mkdir(destination.c_str(), 0777), 0);
        const ListedAndExtracted outcome = ListAndExtractAll(archive, destination);
        EXPECT_EQ(outcome.listing, c.listing);
        // Empty needs a comparison of its own: searching for an empty text succeeds in any string
        // and would hide an unexpected message.
        if (c.listingText.empty()) {
            EXPECT_EQ(outcome.listingText, "");
        } else {
            EXPECT_NE(outcome.listingText.find(c.listingText), std::string::npos) << outcome.listingText;
        }
        EXPECT_EQ(outcome.result, c.result);
        for (const std::string& text : c.named)
            EXPECT_NE(outcome.errorText.find(text), std::string::npos) << outcome.errorText;
        EXPECT_EQ(TreeBelow(destination), c.extracted);
        EXPECT_EQ(FolderEntries(temp.path()), (std::set<std::string>{"archive.zip", "out"}));
        if (c.maxWritten > 0) {
            EXPECT_LE(outcome.written, c.maxWritten);
        }
    }
}

// Without a password the plain entries of a real archive still come out;
// the encrypted ones are named.
TEST(LZipExtract, PlainEntriesAfterAnEncryptedOne) {
    ScopedTempDir temp;
    ASSERT_TRUE(WriteFile(temp / "secret.txt", "secret\n"));
    ASSERT_TRUE(WriteFile(temp / "plain.txt", "plain\n"));
    // The encrypted entry is added first and the plain one by a second call, so the plain one can
    // come out only if the run goes on after the refusal.
    ASSERT_EQ(RunTool({"zip", "-q", "-P", "pw", "mixed.zip", "secret.txt"}, temp.path()).exitCode, 0);
    ASSERT_EQ(RunTool({"zip", "-q", "mixed.zip", "plain.txt"}, temp.path()).exitCode, 0);
    Extraction extraction = Extract(temp / "mixed.zip", temp / "out");
    EXPECT_EQ(extraction.result, LArchiveResult::Failed);
    EXPECT_EQ(extraction.errorText, "\"secret.txt\" was not extracted: it is encrypted, and no password was given.");
    // Not even an empty "secret.txt" may be left.
    EXPECT_EQ(FolderEntries(temp / "out"), std::set<std::string>{"plain.txt"});
    EXPECT_EQ(ReadFile(temp / "out/plain.txt"), "plain\n");
}

}  // namespace

// The session refusing to keep the machine awake does not stop an extraction.
TEST(LZipExtract, ARefusedSleepInhibitionDoesNotFailTheExtraction) {
    // An inhibitor that turns down every request and counts the calls it gets.
    struct Refusing final : LSleepInhibitor {
        int asked = 0;
        int released = 0;
        bool Inhibit() override {
            ++asked;
            return false;
        }
        void Release() override { ++released; }
    } refusing;
    LSleepInhibitor* previous = LSetSleepInhibitor(&refusing);
    ScopedTempDir temp;
    ASSERT_TRUE(WriteStoredZip(temp / "a.zip", {{"a.txt", "a\n"}}));
    Extraction done = Extract(temp / "a.zip", temp / "out");
    // Put back before the checks and before the local object ends, since the global pointer would
    // otherwise refer to something that is gone.
    LSetSleepInhibitor(previous);
    EXPECT_EQ(done.result, LArchiveResult::Done) << done.errorText;
    EXPECT_EQ(ReadFile(temp / "out/a.txt"), "a\n");
    // At least once and not exactly once: Extract runs a listing and an extraction, and the test
    // leaves open which of them asks.
    EXPECT_GE(refusing.asked, 1);
    // What was not granted must not be released, and the count of active requests below has to be
    // back at 0 as well.
    EXPECT_EQ(refusing.released, 0);
    EXPECT_EQ(PreventSleepCount(), 0u);
}

namespace {

// Runs the extraction with this thread (and the threads it starts) bound to
// one processor: the entries are then written one after the other.
Extraction ExtractOnOneCore(const std::string& archive, const std::string& destination, int cancelAfterPolls = 0,
                            std::int32_t mode = 3) {
    // The present set is kept so that it can be restored, as the tests that follow in this thread
    // would otherwise stay on one processor.
    cpu_set_t all;
    CPU_ZERO(&all);
    EXPECT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor this thread may use. Processor 0 is not assumed, as a container or
    // a test runner may have excluded it.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    // Threads started from now on inherit this set, which is how the binding reaches the workers
    // of the extraction.
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // The arguments change places here: this helper takes the poll limit before the mode, and
    // Extract the other way round.
    Extraction extraction = Extract(archive, destination, mode, "", nullptr, cancelAfterPolls);
    EXPECT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    return extraction;
}

// The archives of the table below, written by Python's zipfile: before and
// after the entries of the case, 12 files of 30 kB that do not compress
// ("large"), or 156 of a few hundred bytes ("small"), so the run is shared
// among threads either way.
constexpr const char* kCaseArchives = R"(import random, sys, zipfile
case, path, size = sys.argv[1], sys.argv[2], sys.argv[3]
def fillers(z, first, count):
    if size == 'small':
        for n in range(first * 13, (first + count) * 13):
            z.writestr('fill/%02d.txt' % n, ('line %d\n' % n) * random.Random(n).randint(20, 60), zipfile.ZIP_DEFLATED)
        return
    for n in range(first, first + count):
        z.writestr('fill/%02d.txt' % n, random.Random(n).randbytes(30000), zipfile.ZIP_DEFLATED)
def link(z, name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = 0o120777 << 16
    z.writestr(info, target)
with zipfile.ZipFile(path, 'w') as z:
    fillers(z, 0, 12)
    if case == 'many':
        z.writestr('big/stored.bin', bytes(range(256)) * 8192, zipfile.ZIP_STORED)
        z.writestr('big/deflated.txt', b'line of text\n' * 200000, zipfile.ZIP_DEFLATED)
        z.writestr('empty/', b'')
    elif case == 'collide':
        z.writestr('dup.txt', 'first\n')
        z.writestr('./dup.txt', 'second\n')
        z.writestr('file', 'a file\n')
        z.writestr('file/below.txt', 'below a file\n')
        z.writestr('sub/x.txt', 'in a folder\n')
        z.writestr('sub', 'a file over the folder\n')
        z.writestr('fill/03.txt', 'again\n')
    elif case == 'links':
        z.writestr('dir/y.txt', 'y\n')
        link(z, 'in', 'dir')
        z.writestr('in/x.txt', 'through the link\n')
        link(z, 'out', '../outside')
        z.writestr('out/escape.txt', 'outside\n')
    elif case == 'damaged':
        z.writestr('bad.txt', 'DAMAGE' * 5000, zipfile.ZIP_STORED)
        z.writestr('inflated.txt', ''.join('word %d\n' % random.Random(n).randint(0, 999) for n in range(800)),
                   zipfile.ZIP_DEFLATED)
    fillers(z, 12, 12)
if case == 'damaged':
    data = bytearray(open(path, 'rb').read())
    at = data.find(b'DAMAGE') + 15000
    data[at] ^= 0xFF
    with zipfile.ZipFile(path) as z:
        info = z.getinfo('inflated.txt')
    at = info.header_offset + 30 + len(info.filename) + info.compress_size // 2
    data[at] ^= 0xFF
    open(path, 'wb').write(bytes(data))
)";

}  // namespace

// Stored entries of several megabytes, as `zip -0` writes them: the CRC is
// taken from the bytes as they are written, on the threads and on one core.
// A byte changed in the middle of a large entry is found, that entry leaves
// nothing under its name (nor a hidden file), and the rest is what unzip
// extracts.
TEST(LZipExtract, LargeStoredEntriesAreCheckedAsTheyAreWritten) {
    ScopedTempDir temp;
    const std::string source = temp / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((source + "/sub").c_str(), 0777), 0);
    // The readable start serves as a mark: it is searched for in the archive later to find where
    // this entry's data begins. The noise keeps the entry large, and zip is told not to compress
    // in any case.
    const std::string middle = "middle data:" + Noise(5 << 20);
    ASSERT_TRUE(WriteFile(source + "/middle.bin", middle));
    ASSERT_TRUE(WriteFile(source + "/first.bin", "first data:" + Noise(3 << 20)));
    // 17 bytes beyond 2 MiB, so that the data does not end on a round block size and the last
    // piece read is a short one.
    ASSERT_TRUE(WriteFile(source + "/sub/last.bin", "last data:" + Noise((2 << 20) + 17)));
    ASSERT_TRUE(WriteFile(source + "/sub/small.txt", "small\n"));
    const std::string archive = temp / "stored.zip";
    ASSERT_EQ(RunTool({"zip", "-qr0", archive, "first.bin", "middle.bin", "sub"}, source).exitCode, 0);
    // unzip's own test and its output are the reference, so a fault in making the archive is not
    // blamed on the extraction.
    ASSERT_EQ(RunTool({"unzip", "-tq", archive}).exitCode, 0);
    const std::string unzipped = temp / "unzipped";
    ASSERT_EQ(RunTool({"unzip", "-q", archive, "-d", unzipped}).exitCode, 0);

    const Extraction threads = Extract(archive, temp / "threads");
    EXPECT_EQ(threads.result, LArchiveResult::Done) << threads.errorText;
    EXPECT_EQ(RunTool({"diff", "-r", unzipped, temp / "threads"}).exitCode, 0);
    const Extraction one = ExtractOnOneCore(archive, temp / "one");
    EXPECT_EQ(one.result, LArchiveResult::Done) << one.errorText;
    EXPECT_EQ(RunTool({"diff", "-r", unzipped, temp / "one"}).exitCode, 0);

    const std::string damaged = temp / "damaged.zip";
    ASSERT_EQ(RunTool({"cp", archive, damaged}).exitCode, 0);
    // The entry has 5242892 bytes with its mark, so the changed byte lies 2621446 bytes in. By
    // then a good part of it has been written, and the file must still be taken back.
    const std::size_t at = ReadFile(damaged).find("middle data:") + middle.size() / 2;
    ASSERT_TRUE(PatchFile(damaged, at, middle[middle.size() / 2] == 'X' ? "Y" : "X"));
    ASSERT_NE(RunTool({"unzip", "-tq", damaged}).exitCode, 0);  // the peer sees the damage too
    // Taken out of the reference tree, which then holds exactly what a run over the damaged
    // archive should leave.
    ASSERT_EQ(unlink((unzipped + "/middle.bin").c_str()), 0);
    for (const bool oneCore : {false, true}) {
        SCOPED_TRACE(oneCore ? "one core" : "threads");
        const std::string out = temp / (oneCore ? "damaged one" : "damaged threads");
        const Extraction run = oneCore ? ExtractOnOneCore(damaged, out) : Extract(damaged, out);
        EXPECT_EQ(run.result, LArchiveResult::Failed);
        EXPECT_EQ(run.errorText, "\"middle.bin\" was not extracted: its data in the archive is damaged.");
        EXPECT_EQ(FolderEntries(out), (std::set<std::string>{"first.bin", "sub"}));
        EXPECT_EQ(RunTool({"diff", "-r", unzipped, out}).exitCode, 0);
    }
}

// The entries of a large run are written on several threads (small files
// in batches), the names, folders and reports kept in the archive's order
// by one: whatever the archive holds, the run leaves what one thread
// leaves, reports the same, and a file is either whole under its name or
// not there at all.
TEST(LZipExtract, ThreadsLeaveWhatOneThreadLeaves) {
    struct Case {
        const char* label;
        bool likeUnzip;  // unzip leaves the same tree (but for the damaged file)
        LArchiveResult result;
        std::string errorText;
        // A file of the user's at the name of an entry before the run, kept
        // by skipping existing files (overwrite mode 0).
        const char* usersFile = nullptr;
    };
    // In "collide", "./dup.txt" means "dup.txt", "file" stands where a folder is needed, "sub" is
    // a folder already, and "fill/03.txt" repeats a filler. "existing" has no branch in the
    // script, so its archive holds the fillers alone. The empty text for "links" means that no
    // fixed wording is checked there; the two runs are still compared with each other.
    const std::vector<Case> cases = {
        {"many", true, LArchiveResult::Done, ""},
        {"collide", false, LArchiveResult::Failed,
         "\"./dup.txt\" was not extracted: its name collides with an entry extracted before it. Also not extracted: "
         "\"file/below.txt\", \"sub\", \"fill/03.txt\"."},
        {"links", false, LArchiveResult::Failed, ""},
        {"damaged", true, LArchiveResult::Failed,
         "\"bad.txt\" was not extracted: its data in the archive is damaged. Also not extracted: \"inflated.txt\"."},
        {"existing", false, LArchiveResult::Done, "", "fill/05.txt"},
    };
    // One folder for the whole test, because the cancelled runs at the end use the "many" archives
    // and the trees unzip made from them.
    ScopedTempDir temp;
    for (const std::string size : {"large", "small"})
    for (const Case& test : cases) {
        const std::string label = std::string(test.label) + " " + size;
        SCOPED_TRACE(label);
        const std::string archive = temp / (label + ".zip");
        const ToolRun made = RunTool({"python3", "-c", kCaseArchives, test.label, archive, size}, temp.path());
        ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
        // The extra level "in" gives each run a parent of its own. The link "out" points to
        // "../outside", so anything written through it would appear beside "in", where the check
        // below looks.
        const std::string shared = temp / (label + " threads/in");
        const std::string alone = temp / (label + " one/in");
        const std::int32_t mode = test.usersFile ? 0 : 3;
        for (const std::string& destination : {shared, alone})
            if (test.usersFile) {
                MakeFolders(destination + "/fill");
                ASSERT_TRUE(WriteFile(destination + "/" + test.usersFile, "mine\n"));
            }
        const Extraction threads = Extract(archive, shared, mode);
        // Same archive, same mode and same starting files as the run before; the processor binding
        // is the one difference.
        const Extraction one = ExtractOnOneCore(archive, alone, 0, mode);
        EXPECT_EQ(threads.result, test.result) << threads.errorText;
        EXPECT_EQ(one.result, test.result) << one.errorText;
        if (!test.errorText.empty()) {
            EXPECT_EQ(threads.errorText, test.errorText);
        }
        // Texts, reports and trees must agree, including the order of the reports, although the
        // threads may finish their files in a different order.
        EXPECT_EQ(threads.errorText, one.errorText);
        EXPECT_EQ(threads.reported, one.reported);
        EXPECT_TRUE(SameTrees(shared, alone));
        // Nothing was written beside the destination (through a link).
        EXPECT_EQ(FolderEntries(temp / (label + " threads")), std::set<std::string>{"in"});
        // "in" is a link to "dir", so "in/x.txt" written through the link would show up as
        // "dir/x.txt".
        EXPECT_FALSE(PathExists(shared + "/dir/x.txt"));
        if (test.usersFile) {
            EXPECT_EQ(ReadFile(shared + "/" + test.usersFile), "mine\n");
        }
        if (test.likeUnzip) {
            const std::string unzipped = temp / (label + " unzip");
            // The exit code is left alone, as unzip reports an error for the damaged archive while
            // still writing the rest. If it wrote nothing, the comparison below would fail.
            RunTool({"unzip", "-q", "-o", archive, "-d", unzipped});
            unlink((unzipped + "/bad.txt").c_str());  // unzip keeps what it could read
            // The "many" archive has neither of these files; unlink then does nothing, and its
            // result is not looked at.
            unlink((unzipped + "/inflated.txt").c_str());
            EXPECT_TRUE(SameTrees(shared, unzipped));
        }
    }

    // Cancelled half-way: what is there is whole, and nothing hidden is left.
    for (const auto& [size, polls] : {std::pair<std::string, int>{"large", 12}, {"small", 160}}) {
        SCOPED_TRACE(size);
        const std::string cancelled = temp / ("cancelled " + size);
        const Extraction stopped = Extract(temp / ("many " + size + ".zip"), cancelled, 3, "", nullptr, polls);
        EXPECT_EQ(stopped.result, LArchiveResult::Cancelled);
        const std::map<std::string, std::string> left = TreeContents(cancelled);
        const std::map<std::string, std::string> whole = TreeContents(temp / ("many " + size + " unzip"));
        EXPECT_LT(left.size(), whole.size());
        // Every file found must exist in the reference with the same contents. A half-written file
        // fails on its contents, a temporary one on its name.
        for (const auto& [name, contents] : left) {
            const auto match = whole.find(name);
            EXPECT_TRUE(match != whole.end() && match->second == contents) << name;
        }
    }
}

// A disk that runs out of room (or of inodes) part-way through many small
// files stops the run on the threads as on one: it fails with the disk's
// message, and every file left is whole and as unzip writes it, with no
// hidden file beside it. Runs only on the small disk of small_disk_run.sh
// (zip_extract_small_disk).
TEST(LZipExtract, AFullDiskLeavesOnlyWholeFiles) {
    const char* disk = std::getenv("TESSARY_SMALL_DISK");
    if (disk == nullptr) GTEST_SKIP() << "runs on the small disk of zip_extract_small_disk";
    ScopedTempDir temp;
    // The archive and the reference tree are made in the ordinary temporary folder, so that the
    // small disk has to take nothing but the extraction.
    const std::string archive = temp / "many.zip";
    const ToolRun made = RunTool({"python3", "-c", kCaseArchives, "many", archive, "small"}, temp.path());
    ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
    const std::string unzipped = temp / "unzipped";
    ASSERT_EQ(RunTool({"unzip", "-q", archive, "-d", unzipped}).exitCode, 0);
    const std::map<std::string, std::string> whole = TreeContents(unzipped);
    for (const bool oneCore : {false, true}) {
        SCOPED_TRACE(oneCore ? "one core" : "threads");
        const std::string out = std::string(disk) + "/out";
        const Extraction run = oneCore ? ExtractOnOneCore(archive, out) : Extract(archive, out);
        EXPECT_EQ(run.result, LArchiveResult::Failed);
        // rfind with position 0 can match only at the start, so this checks that the text begins
        // with these words and leaves the rest open.
        EXPECT_EQ(run.errorText.rfind("The disk is full", 0), 0u) << run.errorText;
        EXPECT_TRUE(run.writeFailed);
        const std::map<std::string, std::string> left = TreeContents(out);
        EXPECT_LT(left.size(), whole.size());
        // More than 10 files must have come out, or the disk was full from the start and the test
        // would not show what happens part-way.
        EXPECT_GT(left.size(), 10u);
        for (const auto& [name, contents] : left) {
            const auto match = whole.find(name);
            EXPECT_TRUE(match != whole.end() && match->second == contents) << name;
        }
        // Both rounds use the same folder. Without this the second one would start on a disk that
        // is already full.
        ASSERT_EQ(RunTool({"rm", "-rf", out}).exitCode, 0);
    }
}
