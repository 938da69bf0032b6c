/*
 * Checks LTarArchive by comparing its results with those of the tar tools. The suite builds a set
 * of archives once in a shared folder, while each test gets its own temporary folder for output
 * and for copies it changes. A test normally opens an archive through the fixture, which sets the
 * path and reads the contents, and then extracts or changes it. Results are judged by the tree on
 * disk, by errorText and by what an external tool lists. Questions to the user are answered from a
 * script that must be queued before the call that asks, and progress is recorded or cancelled at a
 * chosen point.
 */
#include "formats/tar/LTarArchive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/factory/LArchiveFactory.h"
#include "formats/tar/LTarListing.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LPath.h"
#include "foundation/process/LToolCommand.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/tar/TarTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestData.h"

using namespace tessary::test;

namespace {

std::string Text(const LShortString& text) { return text.c_str(); }
std::string Text(const LString& text) { return std::string(text.view()); }

// Sets the overwrite mode alone; the other options keep the defaults that LExtractOptions gives
// them.
LExtractOptions Mode(std::int32_t mode) {
    LExtractOptions options;
    options.overwriteMode = mode;
    return options;
}

// The full names of the listed items.
std::set<std::string> Listed(const LArchiveItem* items) {
    std::set<std::string> names;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        // An item at the top level has an empty folder and is listed by its bare name, so no name
        // starts with a stray '/'. Folder "tree" with name "zero" gives "tree/zero".
        names.insert(item->folder.IsEmpty() ? std::string(item->name.c_str())
                                            : std::string(item->folder.c_str()) + "/" + item->name.c_str());
    }
    return names;
}

// What a tool lists, without the trailing '/' of folders.
std::set<std::string> ToolListing(const std::vector<std::string>& argv) {
    const ToolRun run = RunTool(argv);
    // A failing tool marks the test as failed but does not stop it, since a function that returns
    // a value cannot use the ASSERT macros.
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    std::set<std::string> names;
    // The line is taken by value because it is shortened: "tree/empty/" becomes "tree/empty", the
    // form in which the archive's items name folders. A line that is just "/" stays whole.
    for (std::string line : Lines(run.output)) {
        while (line.size() > 1 && line.back() == '/') line.pop_back();
        names.insert(line);
    }
    return names;
}

bool SameTree(const std::string& a, const std::string& b) {
    // With --no-dereference links are compared by their targets rather than followed. diff looks
    // at names and contents, not at permissions or shared inodes, so tests that care about those
    // check them separately.
    const ToolRun run = RunTool({"diff", "-r", "--no-dereference", a, b});
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
    return run.exitCode == 0;
}

bool SameFile(const std::string& a, const std::string& b) { return RunTool({"cmp", a, b}).exitCode == 0; }

// Every name below the folder, hidden temporary files included.
std::set<std::string> TreeOf(const std::string& folder) { return tessary::test::TreeBelow(folder); }

// Cancels the progress when the n-th tool run starts (0: never).
class CancelAtToolStart final : public LToolRunObserver {
public:
    CancelAtToolStart(LHeadlessProgress& progress, int n)
        : progress_(progress), n_(n), previous_(LSetToolRunObserver(this)) {}
    // Puts back the observer that was active before, so one declared in an inner scope leaves the
    // outer one in force.
    ~CancelAtToolStart() override { LSetToolRunObserver(previous_); }
    void OnToolStart(const LToolCommand&) override {
        // The count is raised before it is compared, so the first run is number 1 and an n of 0
        // never matches. Counting goes on after the cancel, which lets a test see whether a
        // further tool was started.
        if (++started == n_) progress_.Cancel();
    }
    int started = 0;

private:
    LHeadlessProgress& progress_;
    int n_;
    // Declared last on purpose: members are initialised in this order, and this one's initialiser
    // registers the object. By then the counter, the progress and n already hold their values.
    LToolRunObserver* previous_;
};

class TarArchive : public ::testing::Test {
protected:
    // Runs once for the suite. The tests share these archives, so one that changes an archive must
    // work on a copy in its own folder.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<ScopedTempDir>();
        MakeFolders(At("full"));
        MakeSourceTree(At("full"), true);
        ASSERT_TRUE(WriteFile(At("full/tree/run.sh"), "#!/bin/sh\necho run\n"));
        // chmod is not subject to the umask, so the mode is exactly 0750. That is not a mode a
        // newly created file usually gets, so finding it after extraction shows that it came from
        // the archive.
        ASSERT_EQ(chmod(At("full/tree/run.sh").c_str(), 0750), 0);
        MakeFolders(At("short"));
        MakeSourceTree(At("short"), false);
        Tar({"czf", At("gnu.tgz"), "--format=gnu", "tree"}, At("full"));
        Tar({"czf", At("pax.tar.gz"), "--format=pax", "tree"}, At("full"));
        // Packed from the shorter tree because a ustar header holds a path of at most 255 bytes,
        // and the full tree has one of 5 + 120 + 1 + 120 + 1 + 40 = 287. This tree has no run.sh
        // either.
        Tar({"czf", At("ustar.tgz"), "--format=ustar", "tree"}, At("short"));
        Tar({"cf", At("plain.tar"), "--format=gnu", "tree"}, At("full"));
    }
    static void TearDownTestSuite() { dir_.reset(); }
    // Dereferences the shared folder, so it may be called only between the suite's setup and
    // teardown.
    static std::string At(const std::string& name) { return *dir_ / name; }

    // The archive as the main window opens it: the factory's class, listed.
    std::unique_ptr<LTarArchive> Open(const std::string& path) {
        LShortString extension;
        PathGetExtension(extension, path.c_str());
        // A ".tar" path gets the class directly, the others go through the factory by extension.
        // The length test comes first because size() is unsigned: for a path under four characters
        // the subtraction would wrap around. If the factory returns another class, the cast yields
        // null.
        std::unique_ptr<LTarArchive> archive(
            path.size() > 4 && path.compare(path.size() - 4, 4, ".tar") == 0
                ? new LTarArchive()
                : dynamic_cast<LTarArchive*>(CreateArchiveForExtension(extension.c_str(), path.c_str())));
        EXPECT_NE(archive, nullptr);
        // The expectation above only records the failure, so the null pointer has to be returned
        // here before the next line uses it.
        if (!archive) return archive;
        EXPECT_TRUE(archive->ready) << archive->errorText.c_str();
        // The path is set before the contents are read; callers later pass archive->path back to
        // the extracting and changing methods.
        EXPECT_TRUE(archive->SetArchivePath(path.c_str()));
        EXPECT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
        return archive;
    }

    // Records the titles and errors of the progress tasks. Like temp it is a plain member, and the
    // test framework builds a new fixture object for each test, so nothing carries over between
    // tests.
    ProgressTaskRecorder runner;
    ScopedTempDir temp;
    // Static because the suite's setup and teardown run without a fixture object.
    static std::unique_ptr<ScopedTempDir> dir_;
};

std::unique_ptr<ScopedTempDir> TarArchive::dir_;

}  // namespace

TEST_F(TarArchive, ListsWhatBsdtarLists) {
    for (const char* name : {"gnu.tgz", "pax.tar.gz", "ustar.tgz", "plain.tar"}) {
        SCOPED_TRACE(name);
        auto archive = Open(At(name));
        const std::set<std::string> expected = ToolListing({"bsdtar", "-tf", At(name)});
        EXPECT_EQ(Listed(archive->items), expected);
        // The expected names form a set, so equal counts show that folders are counted as entries
        // and that none is counted twice.
        EXPECT_EQ(archive->entryCount, expected.size());
        EXPECT_FALSE(archive->isEmpty);
        // The flag follows the ".tgz" ending, not the compression: "pax.tar.gz" is gzip data too,
        // yet it is expected to be false.
        EXPECT_EQ(archive->isTgz, std::string(name).find(".tgz") != std::string::npos);
    }
    EXPECT_EQ(runner.titles.front(), "Reading Contents ...");
}

// Extracting everything gives what GNU tar gives: names over 100 and 255
// bytes, UTF-8 names, empty folders, links as links, permissions.
TEST_F(TarArchive, ExtractAllGivesWhatTarGives) {
    for (const char* name : {"gnu.tgz", "pax.tar.gz", "ustar.tgz", "plain.tar"}) {
        SCOPED_TRACE(name);
        auto archive = Open(At(name));
        // This folder is not created beforehand, so ExtractAll has to make its destination. The
        // one for tar is made first because tar runs inside it.
        const std::string ours = temp / (std::string(name) + ".ours");
        const std::string theirs = temp / (std::string(name) + ".tar-x");
        MakeFolders(theirs);
        Tar({"xf", At(name)}, theirs);
        ASSERT_EQ(archive->ExtractAll(archive->path.c_str(), ours.c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Done)
            << archive->errorText.c_str();
        EXPECT_TRUE(SameTree(ours, theirs));
        EXPECT_STREQ(archive->errorText, "");
        struct stat link {}, plain {}, hard {};
        ASSERT_EQ(lstat((ours + "/tree/link").c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
        ASSERT_EQ(lstat((ours + "/tree/plain.txt").c_str(), &plain), 0);
        ASSERT_EQ(lstat((ours + "/tree/hard").c_str(), &hard), 0);
        // Equal inode numbers prove one file with two names. Two separate copies with the same
        // bytes would pass the tree comparison above.
        EXPECT_EQ(plain.st_ino, hard.st_ino);
        if (std::string(name) != "ustar.tgz") {
            struct stat script {};
            ASSERT_EQ(stat((ours + "/tree/run.sh").c_str(), &script), 0);
            // The mask drops the file type bits that st_mode also carries, leaving the
            // permissions.
            EXPECT_EQ(script.st_mode & 0777, 0750u);
        }
    }
}

TEST_F(TarArchive, ExtractsTheChosenItems) {
    auto archive = Open(At("gnu.tgz"));
    const std::string folder = "tree/" + Component('d', 90);
    // GNU tar stores the second name of the linked file as a hard link to the first.
    const bool plainIsLink = RunTool({"tar", "tvzf", At("gnu.tgz")}).output.find("tree/plain.txt link to") !=
                             std::string::npos;
    // Which of the two names is stored as the link depends on the order in which tar met them in
    // the folder. From here on "link" is the name stored as a hard link and "file" the one that
    // carries the data.
    const std::string link = plainIsLink ? "tree/plain.txt" : "tree/hard";
    const std::string file = plainIsLink ? "tree/hard" : "tree/plain.txt";
    const struct {
        std::vector<std::string> names;
        // The complete tree expected below the destination, including parent folders such as
        // "tree" that were not asked for by name.
        std::set<std::string> extracted;
        // The expected start of errorText. An empty string is a prefix of any text, so it puts no
        // condition on the message.
        std::string problem;
        std::string baseFolder = "";
    } cases[] = {
        // Names are compared without regard to case.
        {{"TREE/ZERO", "Tree/Plain.txt", "tree/hard"}, {"tree", "tree/zero", "tree/plain.txt", "tree/hard"}, ""},
        {{folder, "tree/empty"}, {"tree", folder, folder + "/" + Component('f', 60), "tree/empty"}, ""},
        // A hard link whose file is not extracted is refused by name.
        {{link, "tree/zero"}, {"tree", "tree/zero"}, "\"" + link + "\" was not extracted: it is a hard link"},
        // Below a base folder names land relative to it, a hard link's file
        // too.
        {{"tree/zero", file, link, "tree/empty"}, {"zero", file.substr(5), link.substr(5), "empty"}, "", "tree/"},
    };
    // Numbers the output folders in the order of the cases. The inode checks after the loop rely
    // on it: out0 belongs to the first case and out3 to the one with a base folder.
    int n = 0;
    for (const auto& c : cases) {
        const std::string out = temp / ("out" + std::to_string(n++));
        LStringList names(8);
        for (const std::string& name : c.names) names.Add(name.c_str());
        LExtractOptions options = Mode(kExtractOverwriteAll);
        options.baseFolder.Set(c.baseFolder.c_str());
        // The result is Done even for the case whose hard link is refused: a skipped entry is
        // reported in errorText and does not fail the run.
        ASSERT_EQ(archive->ExtractFiles(archive->path.c_str(), out.c_str(), &names, options), LArchiveResult::Done);
        EXPECT_EQ(TreeOf(out), c.extracted);
        EXPECT_EQ(Text(archive->errorText).rfind(c.problem, 0), 0u) << archive->errorText.c_str();
    }
    struct stat first {}, second {};
    // Only the first and the last case extract both names of the linked file, so these two are
    // checked for a shared inode.
    ASSERT_EQ(lstat((temp / ("out0/" + file)).c_str(), &first), 0);
    ASSERT_EQ(lstat((temp / ("out0/" + link)).c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);
    // substr(5) drops "tree/", so "tree/hard" is looked up as "hard", directly in the destination.
    ASSERT_EQ(lstat((temp / ("out3/" + file.substr(5))).c_str(), &first), 0);
    ASSERT_EQ(lstat((temp / ("out3/" + link.substr(5))).c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);
}

// A hostile archive made by GNU tar: names that climb out, an absolute name,
// a link to the outside with an entry behind it, a hard link to a file
// outside. Nothing is written outside the destination, the suspicious-path
// question changes nothing, and the harmless entries still extract.
TEST_F(TarArchive, HostileEntriesNeverLeaveTheDestination) {
    // A sibling of the destination "out", so that the entry "../outside/secret" points exactly at
    // the file written here.
    const std::string outside = temp / "outside";
    MakeFolders(outside);
    ASSERT_TRUE(WriteFile(outside + "/secret", "secret"));
    const std::string source = temp / "src";
    MakeFolders(source);
    for (const char* name : {"ok.txt", "evil", "abs", "through", "copy"}) {
        ASSERT_TRUE(WriteFile(source + "/" + name, std::string("from ") + name));
    }
    // tar stores "copy" first and then "hardlink" as a link to it. As "copy" is renamed on the way
    // in, the link's target becomes "../outside/secret" as well.
    ASSERT_EQ(link((source + "/copy").c_str(), (source + "/hardlink").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (source + "/link").c_str()), 0);
    // -P keeps names with a leading "/" or ".." as they are, which tar would otherwise strip. The
    // argument order fixes the order of entries: "link" has to come before "through", which is
    // stored as "link/through", and "copy" before "hardlink".
    Tar({"cf", temp / "hostile.tar", "-P", "--format=gnu",
         "--transform=s,^evil$,../evil,;s,^abs$,/abs/x,;s,^through$,link/through,;s,^copy$,../outside/secret,",
         "ok.txt", "evil", "abs", "link", "through", "copy", "hardlink"},
        source);

    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);  // "Extract" for "../evil": still refused
    answerer.AnswerBox(1);  // the same for "../outside/secret"
    auto archive = Open(temp / "hostile.tar");
    const std::string out = temp / "out";
    ASSERT_EQ(archive->ExtractAll(archive->path.c_str(), out.c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Done);
    // The link to the outside is not made, so the entry behind it lands in
    // a folder of that name, inside.
    EXPECT_EQ(TreeOf(out), (std::set<std::string>{"ok.txt", "abs", "abs/x", "link", "link/through"}));
    // The absolute name is not refused: it loses its leading "/" and lands inside the destination
    // as "abs/x".
    EXPECT_EQ(ReadFile(out + "/abs/x"), "from abs");
    char target[256] = {};
    // readlink fails on anything that is not a symbolic link, so a negative result shows that
    // "link" is a real folder.
    EXPECT_LT(readlink((out + "/link").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(TreeOf(outside), std::set<std::string>{"secret"});
    EXPECT_EQ(ReadFile(outside + "/secret"), "secret");
    // Extracted literally, "../evil" would land next to "out", directly in the temporary folder.
    // The source file is listed there as "src/evil" and does not match.
    EXPECT_EQ(TreeOf(temp.path()).count("evil"), 0u);
    // Only the two names that climb out raise the question. The absolute name and both links are
    // handled without asking.
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Suspicious Path");
    EXPECT_TRUE(answerer.ScriptDone());
    // errorText keeps the first problem, while the progress collects all four in archive order:
    // "../evil", "link", "../outside/secret" and "hardlink".
    EXPECT_EQ(Text(archive->errorText), "\"../evil\" was not extracted: its path leads out of the destination folder.");
    const std::vector<std::string> reported = runner.progress.Errors();
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_NE(reported[1].find("\"link\" was not extracted: it is a link that leads out of the destination folder."),
              std::string::npos);
    EXPECT_NE(reported[2].find("\"../outside/secret\""), std::string::npos);
    EXPECT_NE(reported[3].find("\"hardlink\" was not extracted: it is a hard link"), std::string::npos);
}

// A cut archive fails with a text: what came before it stays extracted, the
// cut entry leaves nothing behind, a file it would have replaced is kept.
TEST_F(TarArchive, DamagedArchivesFailWithoutPartialFiles) {
    const std::string source = temp / "src";
    MakeFolders(source);
    ASSERT_TRUE(WriteFile(source + "/first", "first"));
    // Large enough that a plain tar's reader copies most of it in the kernel.
    const std::string second = Noise(3u << 20, 5);
    ASSERT_TRUE(WriteFile(source + "/second", second));
    Tar({"cf", temp / "whole.tar", "--format=gnu", "first", "second"}, source);
    const std::string whole = ReadFile(temp / "whole.tar");
    auto intact = Open(temp / "whole.tar");
    ASSERT_EQ(intact->ExtractAll(intact->path.c_str(), (temp / "whole").c_str(), Mode(kExtractOverwriteAll)),
              LArchiveResult::Done);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(ReadFile(temp / "whole/second") == second);
    // The cut falls inside the data of "second": 512 bytes of header and 512 of data for "first",
    // 512 of header for "second", then 2 of its 3 MiB.
    ASSERT_TRUE(WriteFile(temp / "cut.tar", whole.substr(0, 1024 + 512 + (2u << 20))));
    ASSERT_TRUE(WriteFile(temp / "cut.tar.gz", whole.substr(0, 1024 + 512 + (2u << 20))));
    // The tar is cut before it is compressed, so the gzip stream itself is complete and only the
    // tar inside ends early. gzip appends its suffix, giving "cut.tar.gz.gz", which is then
    // renamed to the ending under test.
    ASSERT_EQ(RunTool({"gzip", "-f", temp / "cut.tar.gz"}).exitCode, 0);
    ASSERT_EQ(rename((temp / "cut.tar.gz.gz").c_str(), (temp / "cut.tgz").c_str()), 0);

    for (const char* name : {"cut.tar", "cut.tgz"}) {
        SCOPED_TRACE(name);
        // Built directly because the fixture's Open expects the reading to succeed.
        auto archive = std::make_unique<LTarArchive>();
        ASSERT_TRUE(archive->SetArchivePath((temp / name).c_str()));
        EXPECT_EQ(archive->ReadContents(archive->path.c_str(), nullptr), LArchiveResult::Failed);
        EXPECT_EQ(Text(archive->errorText), "The archive is damaged: it ends inside the entry \"second\".");
        const std::string out = temp / (std::string(name) + ".out");
        MakeFolders(out);
        ASSERT_TRUE(WriteFile(out + "/second", "kept"));
        // Extraction is tried although the reading failed, and it must find the damage itself.
        // "first" is complete and stays, while "second" must keep its old content even in
        // overwrite-all mode.
        EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), out.c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Failed);
        EXPECT_EQ(Text(archive->errorText), "The archive is damaged: it ends inside the entry \"second\".");
        EXPECT_EQ(TreeOf(out), (std::set<std::string>{"first", "second"}));
        EXPECT_EQ(ReadFile(out + "/second"), "kept");
    }

    // A file of no bytes is no archive; one of zero blocks is an empty one.
    ASSERT_TRUE(WriteFile(temp / "nothing.tgz", ""));
    // 10240 bytes are 20 blocks of 512. A tar ends with zero blocks, so this is a valid archive
    // without entries.
    ASSERT_TRUE(WriteFile(temp / "empty.tar", std::string(10240, '\0')));
    ASSERT_EQ(RunTool({"gzip", "-k", temp / "empty.tar"}).exitCode, 0);
    auto nothing = std::make_unique<LTarArchive>();
    ASSERT_TRUE(nothing->SetArchivePath((temp / "nothing.tgz").c_str()));
    EXPECT_EQ(nothing->ReadContents(nothing->path.c_str(), nullptr), LArchiveResult::Failed);
    auto empty = Open(temp / "empty.tar.gz");
    EXPECT_TRUE(empty->isEmpty);
    EXPECT_TRUE(empty->IsNewArchive());
}

TEST_F(TarArchive, OverwriteQuestionAndCancel) {
    auto archive = Open(At("gnu.tgz"));
    const std::string out = temp / "out";
    MakeFolders(out + "/tree");
    ASSERT_TRUE(WriteFile(out + "/tree/plain.txt", "mine"));
    ASSERT_TRUE(WriteFile(out + "/tree/zero", "mine too"));
    {
        ScriptedAnswerer answerer;
        answerer.AnswerBox(3);        // "Skip File" for tree/plain.txt ...
        answerer.AnswerBox(1, true);  // ... "Overwrite File" for the next, and for all later conflicts
        ASSERT_EQ(archive->ExtractAll(archive->path.c_str(), out.c_str(), Mode(kExtractOverwriteAsk)), LArchiveResult::Done);
        EXPECT_TRUE(answerer.ScriptDone());
        EXPECT_EQ(answerer.boxes()[0].headline, "Overwrite File?");
    }
    // The order of entries depends on the folder order tar saw, so either file may have been the
    // one skipped. The check therefore asks only that exactly one of the two old texts survives.
    std::set<std::string> kept = {ReadFile(out + "/tree/plain.txt"), ReadFile(out + "/tree/zero")};
    EXPECT_EQ(kept.count("mine") + kept.count("mine too"), 1u);

    // A cancel between entries keeps what was extracted; one inside a large
    // entry's data leaves none of it. No temporary file is left either way.
    const std::string source = temp / "src";
    MakeFolders(source + "/small");
    ASSERT_TRUE(WriteFile(source + "/big", std::string(40u << 20, 'b')));
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(WriteFile(source + "/small/" + std::to_string(i), "small"));
    // "small" is named before "big", so the hundred small files come first and the poll count
    // decides which part of the archive the cancel hits.
    Tar({"czf", temp / "many.tgz", "small", "big"}, source);
    auto many = Open(temp / "many.tgz");
    for (int polls : {3, 6}) {
        SCOPED_TRACE(polls);
        LHeadlessProgress cancelling;
        cancelling.CancelAfterPolls(polls);
        // ExtractAll takes no progress argument, so the cancelling progress reaches it through
        // this recorder, which is in force for one round of the loop.
        ProgressTaskRecorder cancelRunner(cancelling);
        const std::string second = temp / ("cancelled" + std::to_string(polls));
        EXPECT_EQ(many->ExtractAll(many->path.c_str(), second.c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Cancelled);
        const std::set<std::string> partial = TreeOf(second);
        EXPECT_EQ(partial.count("small"), 1u);
        EXPECT_EQ(partial.count("big"), 0u);
        for (const std::string& path : partial) EXPECT_EQ(path.find("/."), std::string::npos) << path;
        // Cut off after 64 entries, or inside the big file after every small one.
        EXPECT_EQ(partial.size() < 101u, polls == 3);
    }
}

TEST_F(TarArchive, PropertiesAndOpening) {
    auto archive = Open(At("gnu.tgz"));
    LString text;
    // Names a link, whose properties give a size of 0 and the stored target instead of the
    // target's own size.
    ASSERT_TRUE(archive->GetItemPropertiesText("tree/link", text));
    EXPECT_EQ(text.view().rfind("File Name:  link\r\nRelative Path:  tree/\r\n\nFile Size:  0 Bytes\r\n", 0), 0u)
        << text.c_str();
    EXPECT_NE(text.view().find("Linked File:  plain.txt"), std::string::npos);
    // The trailing "/" is accepted for a folder, and the text shows the name without it.
    ASSERT_TRUE(archive->GetItemPropertiesText("tree/empty/", text));
    EXPECT_EQ(Text(text), "Folder:  tree/empty\r\nSub Files:  0\r\nUncompressed Size:  0\r\n");
    // An unknown name is not a failure: the call still returns true and the text says that nothing
    // was found.
    ASSERT_TRUE(archive->GetItemPropertiesText("tree/none", text));
    EXPECT_EQ(Text(text), "The file was not found or no properties are available.\r\n");

    std::vector<std::string> opened;
    // Takes the place of the system's opener: it records the target and reports success, so no
    // program is started and the extracted file can be read below.
    LUrlOpener previous = LSetUrlOpener([&](const char* target, bool) {
        opened.emplace_back(target);
        return true;
    });
    const LArchiveItem* item = archive->items;
    while (item != nullptr && std::string(item->name.c_str()) != "Grüße – ☃.txt") item = item->next;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(archive->OpenItem(const_cast<LArchiveItem*>(item), nullptr), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(ReadFile(opened[0]), "utf-8\n");
    LSetUrlOpener(previous);
}

// Every change rebuilds the archive beside it and puts it in place only when
// complete: the result is a tar in gzip again with the change and every other
// entry as it was, the archive keeps its mode, and nothing is left beside it.
TEST_F(TarArchive, ChangesRebuildTheArchive) {
    const std::string added = temp / "added.txt";
    ASSERT_TRUE(WriteFile(added, "added\n"));
    const std::set<std::string> original = ToolListing({"tar", "tzf", At("gnu.tgz")});
    const std::string folder = "tree/" + Component('d', 90);
    const struct {
        const char* what;
        std::function<bool(LTarArchive&, LArchiveItem*)> change;
        // Names that must vanish from the tool's listing and names that must appear in it. The
        // rest of the listing has to stay as it was.
        std::set<std::string> gone, come;
    } cases[] = {
        {"add", [&](LTarArchive& a, LArchiveItem*) { return a.AddFile(nullptr, added.c_str(), "tree/empty", nullptr, 0); },
         {}, {"tree/empty/added.txt"}},
        {"rename",
         [](LTarArchive& a, LArchiveItem* items) {
             LArchiveItem item, renamed;
             item.folder.Set("tree");
             item.name.Set("zero");
             // Only the name is set: a rename keeps the item in its folder, so "tree/zero" becomes
             // "tree/nothing".
             renamed.name.Set("nothing");
             (void)items;
             return a.RenameItem(nullptr, a.path.c_str(), &item, &renamed);
         },
         {"tree/zero"}, {"tree/nothing"}},
        {"move",
         [](LTarArchive& a, LArchiveItem*) {
             LArchiveItem item, destination;
             item.folder.Set("tree");
             item.name.Set("zero");
             // The destination is itself described as an item, the folder "empty" inside "tree".
             // The moved item keeps its own name and becomes "tree/empty/zero".
             destination.folder.Set("tree");
             destination.name.Set("empty");
             destination.isFolder = true;
             return a.MoveItems(nullptr, a.path.c_str(), &item, &destination);
         },
         {"tree/zero"}, {"tree/empty/zero"}},
        {"delete",
         [&](LTarArchive& a, LArchiveItem*) {
             // Names just the folder; the file stored below it has to go too, which is why both
             // are listed as gone.
             LArchiveItem item;
             item.folder.Set("tree");
             item.name.Set(Component('d', 90).c_str());
             item.isFolder = true;
             return a.DeleteItems(nullptr, a.path.c_str(), &item);
         },
         {folder, folder + "/" + Component('f', 60)}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder per case, so that anything left beside the archive shows up in the folder's
        // listing.
        const std::string folderOf = temp / ("case" + std::to_string(n++));
        MakeFolders(folderOf);
        const std::string path = folderOf + "/x.tgz";
        ASSERT_EQ(RunTool({"cp", At("gnu.tgz"), path}).exitCode, 0);
        // A mode set by hand, so that the later check can tell a mode carried over from one a new
        // file gets by default.
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        auto archive = Open(path);
        ASSERT_TRUE(c.change(*archive, archive->items)) << archive->errorText.c_str();
        std::set<std::string> expected;
        for (const std::string& name : original) {
            if (c.gone.count(name) == 0) expected.insert(name);
        }
        expected.insert(c.come.begin(), c.come.end());
        EXPECT_EQ(ToolListing({"tar", "tzf", path}), expected);
        // A gzip stream begins with the bytes 1F 8B. tar detects compression by itself when it
        // reads a file, so its listing alone would not prove that the result is still compressed.
        EXPECT_EQ(ReadFile(path).substr(0, 2), "\x1F\x8B");
        EXPECT_EQ(ModeOf(path), 0640u);
        // Has to run before the next lines, which create "out" in the same folder.
        EXPECT_EQ(FolderEntries(folderOf), std::set<std::string>{"x.tgz"});
        // The untouched entries are the same, byte for byte.
        const std::string out = folderOf + "/out";
        MakeFolders(out);
        Tar({"xzf", path}, out);
        EXPECT_EQ(ReadFile(out + "/tree/Grüße – ☃.txt"), "utf-8\n");
        // This path is 287 bytes long, so the rebuilt tar must again use a format that can store
        // names over 255 bytes.
        EXPECT_EQ(ReadFile(out + "/tree/" + Component('a', 120) + "/" + Component('b', 120) + "/" + Component('c', 40)),
                  "over 255\n");
        struct stat link {};
        ASSERT_EQ(lstat((out + "/tree/link").c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
    }
}

// A change that fails or is cancelled leaves the archive byte for byte as it
// was, and nothing beside it.
TEST_F(TarArchive, FailedChangesLeaveTheArchiveAlone) {
    const std::string folder = temp / "archive";
    MakeFolders(folder);
    const std::string path = folder + "/x.tgz";
    ASSERT_EQ(RunTool({"cp", At("gnu.tgz"), path}).exitCode, 0);
    const std::string source = temp / "new.txt";
    ASSERT_TRUE(WriteFile(source, "new"));
    auto archive = Open(path);

    EXPECT_FALSE(archive->AddFile(nullptr, path.c_str(), "", nullptr, 0));
    EXPECT_EQ(Text(archive->errorText), "You cannot add an archive to itself");

    // Cancelled while the entries are unpacked, while the tool packs them,
    // and while it compresses the new tar.
    for (int cancelAt : {0, 1, 2}) {
        LHeadlessProgress cancelling;
        // For 0 the observer never cancels; the poll count does, and the check below that no tool
        // was started proves the cancel came during unpacking.
        if (cancelAt == 0) cancelling.CancelAfterPolls(3);
        CancelAtToolStart observer(cancelling, cancelAt);
        EXPECT_FALSE(archive->AddFile(&cancelling, source.c_str(), "", nullptr, 0)) << cancelAt;
        // With 1 and 2 the count must stop at the run that was cancelled, so no further tool is
        // started after a cancel.
        EXPECT_EQ(observer.started, cancelAt) << cancelAt;
    }

    ScopedTempDir noTools;
    // Points the component lookup at an empty folder, so the packing tool cannot be found. Passing
    // nullptr below restores the normal lookup, and the same archive object must then be editable
    // again.
    LSetComponentRootForTesting(noTools.path().c_str());
    EXPECT_FALSE(archive->IsEditable());
    EXPECT_FALSE(archive->AddFile(nullptr, source.c_str(), "", nullptr, 0));
    EXPECT_NE(Text(archive->errorText).find("7zip"), std::string::npos) << archive->errorText.c_str();
    LSetComponentRootForTesting(nullptr);
    EXPECT_TRUE(archive->IsEditable());

    {
        ScriptedAnswerer answerer;
        answerer.AnswerBox(1);
        const std::string empty = temp / "empty.txt";
        ASSERT_TRUE(WriteFile(empty, ""));
        LStringList sources(2);
        sources.Add(empty.c_str());
        EXPECT_FALSE(archive->AddFiles(nullptr, &sources, 0, empty.c_str(), ""));
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].headline, "Empty Folder");
    }
    // One comparison covers the failures so far: the self-add, the three cancels, the absent tool
    // and the empty source. The folder is listed here as well, before "climbing.tgz" is created in
    // it.
    EXPECT_TRUE(SameFile(path, At("gnu.tgz")));
    EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"x.tgz"});

    // An archive whose entries cannot all be extracted as they are is not
    // rebuilt: they would be lost. A delete unpacks nothing: they stay as
    // they are stored.
    const std::string src = temp / "src";
    MakeFolders(src);
    ASSERT_TRUE(WriteFile(src + "/a", "a"));
    ASSERT_TRUE(WriteFile(src + "/b", "b"));
    Tar({"czf", folder + "/climbing.tgz", "-P", "--transform=s,^a$,../a,", "a", "b"}, src);
    const std::string before = ReadFile(folder + "/climbing.tgz");
    auto climbing = Open(folder + "/climbing.tgz");
    LArchiveItem item;
    // The folder is left empty because "b" lies at the top level of the archive.
    item.name.Set("b");
    LArchiveItem renamed;
    renamed.name.Set("c");
    // "b" itself is harmless. The rename fails because a rebuild first unpacks the entries, and
    // "../a" is refused there; the message joins that reason to its own opening words.
    EXPECT_FALSE(climbing->RenameItem(nullptr, climbing->path.c_str(), &item, &renamed));
    EXPECT_EQ(Text(climbing->errorText),
              "The archive cannot be changed: \"../a\" was not extracted: its path leads out of the destination "
              "folder.");
    EXPECT_EQ(ReadFile(folder + "/climbing.tgz"), before);
    // The delete comes after the comparison with the saved bytes because it does change the
    // archive. "../a" must remain under its stored name, and --absolute-names below keeps tar from
    // altering it.
    EXPECT_TRUE(climbing->DeleteItems(nullptr, climbing->path.c_str(), &item)) << climbing->errorText.c_str();
    EXPECT_EQ(RunTool({"tar", "--absolute-names", "-tzf", folder + "/climbing.tgz"}).output, "../a\n");
}
