// Changing archives through the 7-Zip tool, on archives made here with 7zz
// and tar and checked afterwards with the tool's own technical listing and
// test command: adding, replacing, moving, renaming, deleting, passwords; and
// that a failure, a cancel or a killed tool leaves the archive byte for byte
// as it was.

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/sevenzip/SevenZipTestSupport.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using tessary::test::FolderEntries;
using tessary::test::kHostilePassword;
using tessary::test::OpenSevenZip;
using tessary::test::Noise;
using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::ScriptedAnswerer;
using tessary::test::ToolEntry;
using tessary::test::ToolListing;
using tessary::test::ToolRunRecorder;
using tessary::test::WriteFile;

namespace {

using Listing = std::map<std::string, ToolEntry>;

// Runs a preparing command that must succeed. The failure message reads argv[1], so at least two
// words are needed. The assertion leaves only this function; the calling test carries on.
void Tool(const std::vector<std::string>& argv, const std::string& folder) {
    const auto run = RunTool(argv, folder);
    ASSERT_EQ(run.exitCode, 0) << argv[0] << " " << argv[1] << ": " << run.errorOutput << run.output;
}

// A password is always passed, "none" if the caller has none, so that the tool does not stop to
// ask. For an encrypted archive "none" is simply wrong and the result is false.
bool ToolTests(const std::string& archive, const std::string& password = "") {
    return RunTool({"7zz", "t", "-p" + (password.empty() ? "none" : password), archive}).exitCode == 0;
}

// tree/ (a.txt, sub/b.txt, sub/deeper/c.txt, empty/), and src/ with what is
// added: new.txt, photo.jpg, folder/ (x.txt, inner/y.txt).
void MakeSources(const std::string& d) {
    // The paths are relative, as the command runs inside d. Archives made from "tree" with d as
    // the working folder therefore have entries that begin with "tree/".
    Tool({"mkdir", "-p", "tree/sub/deeper", "tree/empty", "src/folder/inner", "src/other"}, d);
    ASSERT_TRUE(WriteFile(d + "/tree/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(d + "/tree/sub/b.txt", "beta\n"));
    ASSERT_TRUE(WriteFile(d + "/tree/sub/deeper/c.txt", "gamma\n"));
    ASSERT_TRUE(WriteFile(d + "/src/new.txt", "new\n"));
    ASSERT_TRUE(WriteFile(d + "/src/photo.jpg", "photo 2\n"));
    ASSERT_TRUE(WriteFile(d + "/src/folder/x.txt", "x\n"));
    ASSERT_TRUE(WriteFile(d + "/src/folder/inner/y.txt", "y\n"));
}

// An item naming an entry by its full name.
LArchiveItem Item(const std::string& full, bool folder = false) {
    LArchiveItem item;
    // "tree/sub/b.txt" has its last slash at 8, which gives the folder "tree/sub" and the name
    // "b.txt". "tree" has no slash and gives an empty folder and the name "tree", the form of an
    // entry at the top.
    const std::size_t slash = full.rfind('/');
    item.folder.Set(std::string_view(full).substr(0, slash == std::string::npos ? 0 : slash));
    item.name.Set(std::string_view(full).substr(slash == std::string::npos ? 0 : slash + 1));
    item.isFolder = folder;
    return item;
}

// Drops sizes and flags, so two listings can be compared by their entries alone, in whatever order
// the tool printed them.
std::set<std::string> Paths(const Listing& listing) {
    std::set<std::string> paths;
    for (const auto& [path, entry] : listing) paths.insert(path);
    return paths;
}

// The names in the folder that this program leaves beside an archive while
// it changes it.
std::set<std::string> LeftBeside(const std::string& folder) {
    // Collects names that begin with ".tessary" or contain ".tmp" anywhere. An empty set after a
    // change means the working files were cleared away, whether the change succeeded or not.
    std::set<std::string> left;
    for (const std::string& name : FolderEntries(folder)) {
        if (name.rfind(".tessary", 0) == 0 || name.find(".tmp") != std::string::npos) left.insert(name);
    }
    return left;
}

int CountRuns(const ToolRunRecorder& recorder, const std::string& command) {
    int count = 0;
    // argv[0] is the tool and argv[1] its command letter, so a run of a single word is skipped.
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& argv : recorder.runs()) count += argv.size() > 1 && argv[1] == command;
    return count;
}

}  // namespace

// Runs one chain of changes on each format, where later steps build on earlier ones: add, delete,
// read the listing, move, rename. Only the final state is compared with an independent listing by
// the tool, so a step that goes wrong shows up there.
TEST(SevenZipEdit, EveryChangeOnEveryWritableFormat) {
    const struct {
        const char* type;
        std::string password;  // the 7z one's names are encrypted too
    } formats[] = {{"7z", ""}, {"tar", ""}, {"wim", ""}, {"zip", ""}, {"7z", kHostilePassword}};
    for (const auto& [type, password] : formats) {
        SCOPED_TRACE(std::string(type) + " " + password);
        ScopedTempDir dir;
        MakeSources(dir.path());
        const std::string archive = dir / (std::string("x.") + type);
        std::vector<std::string> make = {"7zz", "a", std::string("-t") + type, "-snl", archive, "tree"};
        // Inserts behind "7zz" and "a", giving 7zz a -p... -mhe=on -t7z -snl x.7z tree. "-mhe=on"
        // encrypts the headers as well, and so the names.
        if (!password.empty()) make.insert(make.begin() + 2, {"-p" + password, "-mhe=on"});
        Tool(make, dir.path());
        auto zip = OpenSevenZip(archive, password);
        ASSERT_TRUE(zip->IsEditable());
        EXPECT_EQ(zip->SupportsPassword(), std::string(type) == "7z" || std::string(type) == "zip");
        LHeadlessProgress progress;
        // Created after the archive was made with "a" on its real path; that run would otherwise
        // break the check at the end that no change names the archive itself.
        ToolRunRecorder recorder;

        // A file into a folder, a folder tree at the top.
        LArchiveItem added;
        // The last but one argument receives the new entry: its name, the folder it went to and
        // its size, 4 bytes for "new\n". The folder added next passes null there and an empty
        // destination, which stands for the top of the archive.
        ASSERT_TRUE(zip->AddFile(&progress, (dir / "src/new.txt").c_str(), "tree/sub", &added, 0))
            << zip->errorText.c_str();
        EXPECT_STREQ(added.name.c_str(), "new.txt");
        EXPECT_STREQ(added.folder.c_str(), "tree/sub");
        EXPECT_EQ(added.size, 4u);
        ASSERT_TRUE(zip->AddFile(&progress, (dir / "src/folder").c_str(), "", nullptr, 0)) << zip->errorText.c_str();
        // Two items deleted in one run, one of them a folder with its contents.
        LArchiveItem deleted = Item("tree/a.txt");
        LArchiveItem deletedFolder = Item("tree/sub/deeper", true);
        // Items to delete form a chain through next. Both must go in a single "d" run, which the
        // count below checks.
        deleted.next = &deletedFolder;
        ASSERT_TRUE(zip->DeleteItems(&progress, archive.c_str(), &deleted)) << zip->errorText.c_str();
        // Both items live on the stack and deletedFolder is destroyed first, so the link is cut
        // before it could point at a dead object.
        deleted.next = nullptr;
        EXPECT_EQ(CountRuns(recorder, "d"), 1);

        // Moving and renaming work on the listing the main window shows.
        ASSERT_EQ(zip->ReadContents(archive.c_str(), nullptr), LArchiveResult::Done);
        LArchiveItem file = Item("tree/sub/b.txt");
        LArchiveItem into = Item("folder/inner", true);
        // tree/sub/b.txt becomes folder/inner/b.txt here, and renaming "folder" must carry it on
        // to renamed/inner/b.txt. The test does not read the contents again in between, so the
        // rename has to know about the move by itself.
        ASSERT_TRUE(zip->MoveItems(&progress, archive.c_str(), &file, &into)) << zip->errorText.c_str();
        LArchiveItem folder = Item("folder", true);
        LArchiveItem renamed;
        renamed.name.Set("renamed");
        ASSERT_TRUE(zip->RenameItem(&progress, archive.c_str(), &folder, &renamed)) << zip->errorText.c_str();

        // What remains of the tree after the chain: tree/a.txt and tree/sub/deeper were deleted
        // and tree/sub/b.txt was moved away. The empty folder must survive although it holds no
        // file.
        const std::set<std::string> expected = {"tree",
                                                "tree/empty",
                                                "tree/sub",
                                                "tree/sub/new.txt",
                                                "renamed",
                                                "renamed/x.txt",
                                                "renamed/inner",
                                                "renamed/inner/y.txt",
                                                "renamed/inner/b.txt"};
        const Listing listed = ToolListing(archive, password);
        EXPECT_EQ(Paths(listed), expected);
        // Folders have no data to encrypt, so only files are expected to carry the flag, and only
        // if the archive has a password.
        for (const auto& [path, entry] : listed) EXPECT_EQ(entry.encrypted, !entry.folder && !password.empty()) << path;
        // Encrypted names stay encrypted.
        EXPECT_EQ(ToolListing(archive).empty(), !password.empty());
        EXPECT_TRUE(ToolTests(archive, password));
        RunTool({"7zz", "x", "-y", "-p" + (password.empty() ? "none" : password), "-o" + dir / "out", archive});
        EXPECT_EQ(ReadFile(dir / "out/renamed/inner/b.txt"), "beta\n");
        EXPECT_EQ(ReadFile(dir / "out/renamed/inner/y.txt"), "y\n");
        EXPECT_EQ(ReadFile(dir / "out/tree/sub/new.txt"), "new\n");
        // No change had the tool work on the archive itself, and nothing is
        // left beside it.
        for (const auto& argv : recorder.runs()) {
            // Only commands that change an archive matter here. Listing, testing and extracting
            // may name the real archive, as they leave it unchanged.
            if (argv[1] != "a" && argv[1] != "u" && argv[1] != "d" && argv[1] != "rn") continue;
            EXPECT_EQ(std::find(argv.begin(), argv.end(), archive), argv.end()) << argv[1];
        }
        EXPECT_TRUE(LeftBeside(dir.path()).empty());
    }
}

// The new file is named "PHOTO.jpg" and the entry "photo.jpg", so the question comes up only if
// names are compared without regard to case.
TEST(SevenZipEdit, AnAddedNameThatIsTakenAsksToReplaceCancelOrKeepBoth) {
    ScopedTempDir dir;
    MakeSources(dir.path());
    Tool({"mkdir", "-p", "pics"}, dir.path());
    ASSERT_TRUE(WriteFile(dir / "pics/photo.jpg", "photo 1\n"));
    // Takes the first copy name as well. Keeping both files must then pass over "PHOTO -
    // Copy.jpg", which differs from this entry only in case, and arrives at "PHOTO - Copy - Copy
    // (2).jpg".
    ASSERT_TRUE(WriteFile(dir / "pics/photo - Copy.jpg", "older copy\n"));
    const std::string archive = dir / "p.7z";
    Tool({"7zz", "a", archive, "pics"}, dir.path());
    const std::string original = ReadFile(archive);
    const std::string added = dir / "src/PHOTO.jpg";
    ASSERT_EQ(rename((dir / "src/photo.jpg").c_str(), added.c_str()), 0);

    struct Case {
        // Counts the buttons from 1 in the order checked below: 1 replaces, 2 cancels and 3 keeps
        // both files.
        int answer;
        bool result;
        std::map<std::string, std::string> contents;  // what the archive's pics/ holds afterwards
        const char* command;                          // the tool's command of the add, if it ran
    } cases[] = {
        {2, false, {{"photo.jpg", "photo 1\n"}, {"photo - Copy.jpg", "older copy\n"}}, nullptr},
        // The entry is replaced under the name it has.
        {1, true, {{"photo.jpg", "photo 2\n"}, {"photo - Copy.jpg", "older copy\n"}}, "a"},
        {3,
         true,
         {{"photo.jpg", "photo 1\n"}, {"photo - Copy.jpg", "older copy\n"}, {"PHOTO - Copy - Copy (2).jpg", "photo 2\n"}},
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Puts the first state back, so that no case sees the entries added by the one before. It
        // has to happen before the archive is opened.
        ASSERT_TRUE(WriteFile(archive, original));
        auto zip = OpenSevenZip(archive);
        ScriptedAnswerer answerer;
        // The answer is prepared before AddFile, which asks its question during the call.
        answerer.AnswerBox(c.answer);
        ToolRunRecorder recorder;
        LHeadlessProgress progress;
        EXPECT_EQ(zip->AddFile(&progress, added.c_str(), "pics", nullptr, 0), c.result) << zip->errorText.c_str();
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].headline, "Adding file to archive");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "The file \"PHOTO.jpg\" already exists in archive.\r\nWould you like to replace this file?");
        EXPECT_EQ(answerer.boxes()[0].buttons,
                  (std::vector<std::string>{"Replace", "Cancel", "Add, but keep both files"}));
        if (c.command == nullptr) {
            // A cancel must end the add before the tool is started at all, not merely undo it.
            EXPECT_TRUE(recorder.runs().empty());
            EXPECT_EQ(ReadFile(archive), original);
        } else {
            ASSERT_EQ(recorder.runs().size(), 1u);
            EXPECT_EQ(recorder.runs()[0][1], c.command);
        }
        const std::string out = dir / "out";
        // Without this, files extracted for the previous case would still lie in the folder and
        // count as contents of this archive.
        RunTool({"rm", "-rf", out});
        RunTool({"7zz", "x", "-y", "-o" + out, archive});
        std::map<std::string, std::string> contents;
        for (const std::string& name : FolderEntries(out + "/pics")) contents[name] = ReadFile(out + "/pics/" + name);
        EXPECT_EQ(contents, c.contents);
    }
}

// The sources test how entry names are formed: a name is the source's path below the base folder,
// put behind the destination. src/folder/x.txt with the base src and the destination "tree/in"
// becomes tree/in/folder/x.txt.
TEST(SevenZipEdit, AddFilesTakesEverySourceInOneRun) {
    ScopedTempDir dir;
    MakeSources(dir.path());
    // On a command line "@list.txt" would be read as a list file. It must end up as an ordinary
    // entry.
    ASSERT_TRUE(WriteFile(dir / "src/@list.txt", "not a list\n"));
    ASSERT_TRUE(WriteFile(dir / "src/naïve résumé.txt", "utf-8\n"));
    Tool({"mkdir", "-p", "elsewhere"}, dir.path());
    ASSERT_TRUE(WriteFile(dir / "elsewhere/new.txt", "another new\n"));
    Tool({"mkdir", "-p", "src/emptyfolder"}, dir.path());
    // The link must be stored as a link. Were it followed, the entry would hold the contents of
    // the file it points to.
    ASSERT_EQ(symlink("/usr/lib/os-release", (dir / "src/link").c_str()), 0);
    const std::string archive = dir / "x.7z";
    Tool({"7zz", "a", archive, "tree"}, dir.path());
    auto zip = OpenSevenZip(archive);

    LStringList sources(16);
    for (const char* name : {"src/new.txt", "src/@list.txt", "src/naïve résumé.txt", "src/emptyfolder",
                             "src/folder", "src/folder/x.txt", "src/link"}) {
        sources.Add((dir / name).c_str());
    }
    // Outside the base folder: the file name, and a copy name for a second
    // source of the same name.
    sources.Add((dir / "elsewhere/new.txt").c_str());
    ToolRunRecorder recorder;
    LHeadlessProgress progress;
    ASSERT_TRUE(zip->AddFilesWithRename(&progress, &sources, 0, (dir / "src").c_str(), "tree/in"))
        << zip->errorText.c_str();
    // Eight sources, including one from outside the base folder that needs a new name, still take
    // only one run of the tool.
    EXPECT_EQ(CountRuns(recorder, "a"), 1);
    EXPECT_EQ(progress.StatusHistory(0).front(), "Preparing ...");
    EXPECT_EQ(progress.StatusText(0), "Compressing");

    const Listing listed = ToolListing(archive);
    for (const char* path : {"tree/in/new.txt", "tree/in/@list.txt", "tree/in/naïve résumé.txt",
                             "tree/in/emptyfolder", "tree/in/folder", "tree/in/folder/x.txt", "tree/in/link",
                             "tree/in/new - Copy.txt"}) {
        EXPECT_EQ(listed.count(path), 1u) << path;
    }
    // A folder source is the folder itself: its contents come as sources.
    EXPECT_EQ(listed.count("tree/in/folder/inner"), 0u);
    EXPECT_TRUE(listed.at("tree/in/emptyfolder").folder);
    // A stored link's data is its target path, here 19 bytes. The extraction below confirms that
    // the data is that very path.
    EXPECT_EQ(listed.at("tree/in/link").size, std::string("/usr/lib/os-release").size());
    // "-so" writes the entry to standard output. The text shows that the copy name went to the
    // file from "elsewhere" and not to src/new.txt.
    EXPECT_EQ(RunTool({"7zz", "x", "-so", archive, "tree/in/new - Copy.txt"}).output, "another new\n");
    EXPECT_EQ(RunTool({"7zz", "x", "-so", archive, "tree/in/link"}).output, "/usr/lib/os-release");
    EXPECT_TRUE(ToolTests(archive));
}

TEST(SevenZipEdit, AddFilesRefusesWhatItCannotDo) {
    ScopedTempDir dir;
    MakeSources(dir.path());
    // A folder that holds only another folder: it is not empty on disk, but has no file at any
    // depth.
    Tool({"mkdir", "-p", "hollow/inner"}, dir.path());
    const std::string archive = dir / "x.7z";
    Tool({"7zz", "a", archive, "tree"}, dir.path());
    const std::string original = ReadFile(archive);
    // The contents are still those of a 7z archive, so the refusal below can only come from the
    // name's extension.
    Tool({"cp", archive, dir / "x.cab"}, dir.path());
    auto zip = OpenSevenZip(archive);
    ToolRunRecorder recorder;
    LStringList sources(4);
    sources.Add((dir / "src/new.txt").c_str());

    // A format the tool cannot write: nothing runs.
    L7ZipArchive cab;
    ASSERT_TRUE(cab.SetArchivePath((dir / "x.cab").c_str()));
    EXPECT_FALSE(cab.AddFiles(nullptr, &sources, 0, (dir / "src").c_str(), ""));
    EXPECT_STREQ(cab.errorText.c_str(), "CAB archives cannot be changed.");
    EXPECT_FALSE(cab.AddFile(nullptr, (dir / "src/new.txt").c_str(), "", nullptr, 0));
    EXPECT_FALSE(cab.DeleteItems(nullptr, "", nullptr));
    EXPECT_EQ(cab.AddPassword(nullptr, "pw"), LArchiveResult::Failed);
    EXPECT_TRUE(recorder.runs().empty());
    {
        // A base folder without a single file.
        ScriptedAnswerer answerer;
        answerer.AnswerBox(1);
        // The source list still holds src/new.txt. The question of whether there is anything to
        // add is decided by the base folder, not by the list.
        EXPECT_FALSE(zip->AddFiles(nullptr, &sources, 0, (dir / "hollow").c_str(), ""));
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].headline, "Empty Folder");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "The folder that you are trying to add is empty. It must contain at least one file in order to "
                  "be added.");
    }
    // The archive into itself.
    LHeadlessProgress progress;
    // The list now holds src/new.txt and the archive. One source that is the archive itself
    // refuses the whole call, so new.txt is not added either.
    sources.Add(archive.c_str());
    EXPECT_FALSE(zip->AddFiles(&progress, &sources, 0, dir.path().c_str(), ""));
    EXPECT_FALSE(zip->AddFile(&progress, archive.c_str(), "tree", nullptr, 0));
    // One message for each of the two calls, sent to the progress object. The earlier refusals ran
    // with a null progress and leave nothing here.
    EXPECT_EQ(progress.Errors(),
              (std::vector<std::string>{"You cannot add an archive to itself", "You cannot add an archive to itself"}));
    EXPECT_TRUE(recorder.runs().empty());
    EXPECT_EQ(ReadFile(archive), original);
}

TEST(SevenZipEdit, ATgzTakesNewFilesAndKeepsWhatItHeld) {
    ScopedTempDir dir;
    MakeSources(dir.path());
    Tool({"tar", "czf", "old.tgz", "tree"}, dir.path());
    LStringList sources(4);
    sources.Add((dir / "src/new.txt").c_str());
    sources.Add((dir / "src/folder").c_str());
    sources.Add((dir / "src/folder/x.txt").c_str());
    // The first archive exists and must keep its entries; the second does not exist yet and is
    // created by the first add.
    for (const char* name : {"old.tgz", "fresh.tgz"}) {
        SCOPED_TRACE(name);
        L7ZipArchive tgz;
        ASSERT_TRUE(tgz.SetArchivePath((dir / name).c_str()));
        // A tgz does not count as editable, yet both ways of adding files work on it. IsEditable
        // is therefore not the answer to whether files can be added.
        EXPECT_FALSE(tgz.IsEditable());
        ASSERT_TRUE(tgz.AddFiles(nullptr, &sources, 0, (dir / "src").c_str(), "")) << tgz.errorText.c_str();
        ASSERT_TRUE(tgz.AddFile(nullptr, (dir / "src/photo.jpg").c_str(), "tree", nullptr, 0))
            << tgz.errorText.c_str();
        const std::string listed = RunTool({"tar", "tzf", dir / name}).output;
        std::set<std::string> names;
        // Cuts the output into lines; tar ends each name with a line break, so nothing is lost
        // after the last one. Folders are printed as "tree/sub/" and lose their slash to match the
        // expected names.
        for (std::size_t start = 0, end; (end = listed.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = listed.substr(start, end - start);
            if (!line.empty() && line.back() == '/') line.pop_back();
            names.insert(line);
        }
        // "folder/inner" is absent because the folder source stands for itself alone. For the new
        // archive there is no "tree" entry either: adding tree/photo.jpg does not create one for
        // its folder.
        std::set<std::string> expected = {"new.txt", "folder", "folder/x.txt", "tree/photo.jpg"};
        if (std::string(name) == "old.tgz") {
            expected.insert({"tree", "tree/a.txt", "tree/sub", "tree/sub/b.txt", "tree/sub/deeper",
                             "tree/sub/deeper/c.txt", "tree/empty"});
        }
        EXPECT_EQ(names, expected);
    }
}

TEST(SevenZipEdit, MovesAndRenamesThatWouldLoseOrDoubleEntriesAreRefused) {
    ScopedTempDir dir;
    MakeSources(dir.path());
    Tool({"mkdir", "-p", "tree/other/sub"}, dir.path());
    ASSERT_TRUE(WriteFile(dir / "tree/other/sub/z.txt", "z\n"));
    // Shares the beginning "tree/sub" with the folder. Code that compared paths by prefix without
    // the slash would treat this file as part of that folder.
    ASSERT_TRUE(WriteFile(dir / "tree/suba.txt", "prefix\n"));
    const std::string archive = dir / "x.7z";
    Tool({"7zz", "a", archive, "tree"}, dir.path());
    const std::string original = ReadFile(archive);
    auto zip = OpenSevenZip(archive);
    LHeadlessProgress progress;

    // The refusals cover a new name already taken by a file, a folder moved below itself, a name
    // taken by a folder, a name with a slash, and an item that does not exist.
    const struct Case {
        const char* item;
        bool folder;
        const char* destination;  // a folder to move into, or with rename set the new name
        bool rename;
        const char* error;
    } refused[] = {
        {"tree/a.txt", false, "suba.txt", true, "The item \"tree/suba.txt\" cannot be moved there"},
        {"tree/sub", true, "tree/sub/deeper", false, "The folder \"tree/sub\" cannot be moved into itself."},
        {"tree/a.txt", false, "sub", true, "The item \"tree/sub\" cannot be moved there"},
        {"tree/sub/b.txt", false, "a/b", true, "\"a/b\" cannot be used as a name inside the archive."},
        {"tree/missing.txt", false, "tree/sub", false, "The item \"tree/missing.txt\" is not in the archive."},
    };
    ToolRunRecorder recorder;
    for (const Case& c : refused) {
        SCOPED_TRACE(c.item);
        LArchiveItem item = Item(c.item, c.folder);
        LArchiveItem other = Item(c.destination, !c.rename);
        // Item() splits at the last slash, so "a/b" would arrive as the name "b" in the folder "a"
        // and be a valid name. Setting the name again hands the slash to RenameItem.
        if (c.rename) other.name.Set(c.destination);
        const bool done = c.rename ? zip->RenameItem(&progress, archive.c_str(), &item, &other)
                                   : zip->MoveItems(&progress, archive.c_str(), &item, &other);
        EXPECT_FALSE(done);
        EXPECT_NE(std::string(zip->errorText.c_str()).find(c.error), std::string::npos) << zip->errorText.c_str();
    }
    // The refusals are decided from the listing, before the tool is started, so there is nothing
    // to undo.
    EXPECT_TRUE(recorder.runs().empty());
    EXPECT_EQ(ReadFile(archive), original);

    // A folder joins a folder of its name; "suba.txt" is no part of "sub".
    LArchiveItem sub = Item("tree/other/sub", true);
    LArchiveItem top = Item("tree", true);
    ASSERT_TRUE(zip->MoveItems(&progress, archive.c_str(), &sub, &top)) << zip->errorText.c_str();
    const Listing listed = ToolListing(archive);
    EXPECT_EQ(Paths(listed), (std::set<std::string>{"tree", "tree/a.txt", "tree/empty", "tree/other", "tree/sub",
                                                     "tree/sub/b.txt", "tree/sub/deeper", "tree/sub/deeper/c.txt",
                                                     "tree/sub/z.txt", "tree/suba.txt"}));
    EXPECT_TRUE(ToolTests(archive));
}

// Adds a password and takes it off again, and expects the second listing to equal the first.
// Links, empty folders and sizes must therefore survive both changes.
TEST(SevenZipEdit, PasswordsAreAddedAndRemovedForEveryEntry) {
    for (const char* type : {"7z", "zip"}) {
        SCOPED_TRACE(type);
        ScopedTempDir dir;
        MakeSources(dir.path());
        ASSERT_TRUE(WriteFile(dir / "tree/plain text.txt", "findable plain text\n"));
        ASSERT_EQ(symlink("/usr/lib/os-release", (dir / "tree/abs-link").c_str()), 0);
        ASSERT_EQ(symlink("sub/b.txt", (dir / "tree/rel-link").c_str()), 0);
        const std::string archive = dir / (std::string("x.") + type);
        // "-mx0" stores the data uncompressed, so the plain sentence lies readable in the archive
        // file until it is encrypted. "-snl" stores the two links as links.
        Tool({"7zz", "a", "-snl", std::string("-t") + type, "-mx0", archive, "tree"}, dir.path());
        const Listing before = ToolListing(archive);
        std::vector<std::vector<std::string>> runs;  // the program's own runs
        // The recorder lives only as long as the call. The test's own runs of the tool do put the
        // password on the command line and must not land in runs.
        auto recorded = [&](auto call) {
            ToolRunRecorder recorder;
            const auto result = call();
            runs.insert(runs.end(), recorder.runs().begin(), recorder.runs().end());
            return result;
        };
        LHeadlessProgress progress;
        auto zip = OpenSevenZip(archive);
        ASSERT_TRUE(zip->SupportsPassword());

        ASSERT_EQ(recorded([&] { return zip->AddPassword(&progress, kHostilePassword.c_str()); }), LArchiveResult::Done)
            << zip->errorText.c_str();
        EXPECT_TRUE(zip->HasPassword());
        // The object remembers the new password, so that later work on the archive does not have
        // to ask for it.
        EXPECT_STREQ(zip->password.c_str(), kHostilePassword.c_str());
        Listing encrypted = ToolListing(archive, kHostilePassword);
        EXPECT_EQ(Paths(encrypted), Paths(before));
        for (const auto& [path, entry] : encrypted) {
            EXPECT_TRUE(entry.folder || entry.encrypted) << path;
            EXPECT_EQ(entry.size, before.at(path).size) << path;
        }
        EXPECT_EQ(ReadFile(archive).find("findable plain text"), std::string::npos);
        EXPECT_TRUE(ToolTests(archive, kHostilePassword));
        EXPECT_FALSE(ToolTests(archive, "wrong"));
        // 7z archives hide their names too.
        EXPECT_EQ(ToolListing(archive).empty(), std::string(type) == "7z");

        ASSERT_EQ(recorded([&] { return zip->RemovePassword(&progress, kHostilePassword.c_str()); }), LArchiveResult::Done)
            << zip->errorText.c_str();
        EXPECT_FALSE(zip->HasPassword());
        const Listing plain = ToolListing(archive);
        // Compares the full entries and not just the paths, so any recorded property that the
        // round trip changed is a failure.
        EXPECT_EQ(plain, before);
        EXPECT_EQ(RunTool({"7zz", "x", "-so", archive, "tree/abs-link"}).output, "/usr/lib/os-release");
        EXPECT_EQ(RunTool({"7zz", "x", "-so", archive, "tree/rel-link"}).output, "sub/b.txt");

        // The password never was on a command line; the plain contents were
        // in a private folder that is gone.
        ASSERT_FALSE(runs.empty());
        for (const auto& argv : runs) {
            for (const std::string& word : argv) EXPECT_EQ(word.find("pa ss"), std::string::npos) << word;
        }
        std::set<std::string> kept = FolderEntries(zip->temporaryFolder.c_str());
        // One file named after the archive's title and type may stay in the temporary folder;
        // taking it out of the set has no effect if it is not there. Anything else would be left
        // over from unpacking.
        kept.erase(std::string(zip->title.c_str()) + "." + type);
        // The message is evaluated only when the check fails, which is when the set has a first
        // element to read.
        EXPECT_TRUE(kept.empty()) << *kept.begin();
        EXPECT_TRUE(LeftBeside(dir.path()).empty());
    }
}

TEST(SevenZipEdit, APasswordChangeThatCannotBeDoneLeavesTheArchive) {
    ScopedTempDir dir;
    MakeSources(dir.path());
    const std::string archive = dir / "x.7z";
    // Only "-p" is given and not "-mhe=on", so the names stay readable and the archive can be
    // opened without its password.
    Tool({"7zz", "a", "-p" + kHostilePassword, archive, "tree"}, dir.path());
    const std::string original = ReadFile(archive);
    auto zip = OpenSevenZip(archive);
    LHeadlessProgress progress;
    // The current password is wrong; then none is known.
    EXPECT_EQ(zip->RemovePassword(&progress, "wrong"), LArchiveResult::Failed);
    EXPECT_NE(std::string(zip->errorText.c_str()).find("The password entered is not valid for this archive."), std::string::npos)
        << zip->errorText.c_str();
    // Adding a password means packing the contents anew, which needs the current password to
    // unpack them. An archive that is already encrypted by an unknown one therefore fails.
    EXPECT_EQ(zip->AddPassword(&progress, "new"), LArchiveResult::Failed);
    EXPECT_EQ(zip->AddPassword(&progress, ""), LArchiveResult::Failed);
    // A cancel while the contents are unpacked.
    LHeadlessProgress cancelling;
    cancelling.CancelAfterPolls(1);
    // A cancel is reported as its own result, apart from Failed, and the right password makes sure
    // that nothing else stops the change.
    EXPECT_EQ(zip->RemovePassword(&cancelling, kHostilePassword.c_str()), LArchiveResult::Cancelled);
    EXPECT_STREQ(zip->errorText.c_str(), "Encryption Canceled");
    EXPECT_EQ(ReadFile(archive), original);
    // The contents are unpacked in the clear on the way, so no failure or cancel may leave them in
    // the temporary folder.
    EXPECT_TRUE(FolderEntries(zip->temporaryFolder.c_str()).empty());
    EXPECT_TRUE(LeftBeside(dir.path()).empty());
    // Entries whose names climb out of a folder are never made anew.
    Tool({"7zz", "a", "-snl", dir / "up.7z", "tree"}, dir.path());
    // The tool itself writes the climbing name, turning tree/a.txt into ../a.txt. Unpacked by that
    // name, the file would land outside the folder meant for it.
    Tool({"7zz", "rn", dir / "up.7z", "tree/a.txt", "../a.txt"}, dir.path());
    const std::string climbing = ReadFile(dir / "up.7z");
    auto up = OpenSevenZip(dir / "up.7z");
    EXPECT_EQ(up->AddPassword(&progress, "pw"), LArchiveResult::Failed);
    // The message has to quote the entry, so that the user can tell which one prevented the
    // change.
    EXPECT_NE(std::string(up->errorText.c_str()).find("\"../a.txt\""), std::string::npos) << up->errorText.c_str();
    EXPECT_EQ(ReadFile(dir / "up.7z"), climbing);
}

TEST(SevenZipEdit, AFailedCancelledOrKilledChangeLeavesTheArchiveByteIdentical) {
    ScopedTempDir dir;
    MakeSources(dir.path());
    // Noise takes the tool a while: it is still at work when the cancel or
    // the kill comes.
    ASSERT_TRUE(WriteFile(dir / "src/big.bin", Noise(24 << 20, 9)));
    const std::string archive = dir / "x.7z";
    Tool({"7zz", "a", archive, "tree"}, dir.path());
    const std::string original = ReadFile(archive);
    struct stat before;
    // Keeps the inode number. Equal bytes alone would not show whether the archive was replaced by
    // an identical copy.
    ASSERT_EQ(stat(archive.c_str(), &before), 0);

    enum class Stop { Cancel, Kill };
    for (Stop stop : {Stop::Cancel, Stop::Kill}) {
        SCOPED_TRACE(stop == Stop::Cancel ? "cancel" : "kill");
        auto zip = OpenSevenZip(archive);
        LHeadlessProgress progress;
        ToolRunRecorder recorder;
        std::atomic<bool> sawWork{false};
        // AddFile blocks the test's thread until it is done, so a second thread has to watch the
        // folder and stop the tool in the middle of its work.
        std::thread watcher([&] {
            // Stops the tool once it writes its new archive beside ours.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // The deadline keeps a run in which the tool's file never appears from hanging. The
            // loop then ends with sawWork still false, which is asserted after the join.
            while (!sawWork && std::chrono::steady_clock::now() < deadline) {
                for (const std::string& name : FolderEntries(dir.path())) {
                    // The tool writes inside a folder whose name begins with ".tessary", next to
                    // the archive. A ".tmp" name in there shows that it has begun its output.
                    if (name.rfind(".tessary", 0) != 0) continue;
                    for (const std::string& inner : FolderEntries(dir / name)) {
                        if (inner.find(".tmp") != std::string::npos) sawWork = true;
                    }
                }
                std::this_thread::yield();
            }
            if (stop == Stop::Cancel) {
                progress.Cancel();
                return;
            }
            // The tool is the one child of this process named 7zz.
            if (DIR* proc = opendir("/proc")) {
                while (const dirent* entry = readdir(proc)) {
                    // Processes are the folders of /proc with numeric names; the rest, such as
                    // "self", is skipped.
                    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
                    const std::string stat = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
                    // The line reads like "4711 (7zz) S 4200 ...". The command name may itself
                    // contain blanks or brackets, so the fields are read from behind the last ')':
                    // the state 'S', then the parent 4200.
                    const std::size_t close = stat.rfind(')');
                    if (close == std::string::npos || stat.find("(7zz)") == std::string::npos) continue;
                    int parent = 0;
                    char state = 0;
                    // Only a child of this very process is killed. Another 7zz on the machine, say
                    // from tests running in parallel, is left alone.
                    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid()) {
                        kill(std::atoi(entry->d_name), SIGKILL);
                    }
                }
                closedir(proc);
            }
        });
        const bool added = zip->AddFile(&progress, (dir / "src/big.bin").c_str(), "tree", nullptr, 0);
        // Must come before any assertion that can leave the loop: destroying a thread that was not
        // joined ends the program, and the watcher uses local variables by reference.
        watcher.join();
        ASSERT_TRUE(sawWork);
        EXPECT_FALSE(added);
        if (stop == Stop::Kill) {
            EXPECT_FALSE(zip->errorText.IsEmpty());
        } else {
            EXPECT_EQ(progress.StatusHistory(0).back(), "Canceling ...");
        }
        // Nothing was taken back: no second run deleted anything.
        EXPECT_EQ(CountRuns(recorder, "d"), 0);
        EXPECT_EQ(ReadFile(archive), original);
        struct stat after;
        ASSERT_EQ(stat(archive.c_str(), &after), 0);
        // The same inode means that the archive file was never swapped for another, not even for
        // one with equal contents.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(LeftBeside(dir.path()).empty());
        int status = 0;
        // waitpid returns -1 when the process has no children left. A tool still running would
        // give 0, and one that ended without being waited for would give its process id.
        EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    }

    // Tools that fail: on a cut archive, and on one damaged in its data.
    std::string damaged = original;
    // XOR with a nonzero value always changes the byte. At a third of the file it hits packed
    // data, so adding a password, which has to unpack it, must fail.
    damaged[damaged.size() / 3] ^= 0x5a;
    ASSERT_TRUE(WriteFile(dir / "bad.7z", damaged));
    L7ZipArchive bad;
    ASSERT_TRUE(bad.SetArchivePath((dir / "bad.7z").c_str()));
    EXPECT_EQ(bad.AddPassword(nullptr, "pw"), LArchiveResult::Failed);
    EXPECT_EQ(ReadFile(dir / "bad.7z"), damaged);
    // A 7z archive keeps its directory at the end, so losing the last 30 bytes makes it impossible
    // to open, whereas the damage above left the directory whole.
    ASSERT_TRUE(WriteFile(dir / "bad.7z", original.substr(0, original.size() - 30)));
    const std::string cut = ReadFile(dir / "bad.7z");
    LArchiveItem item = Item("tree/a.txt");
    EXPECT_FALSE(bad.DeleteItems(nullptr, "", &item));
    EXPECT_FALSE(bad.errorText.IsEmpty());
    EXPECT_FALSE(bad.AddFile(nullptr, (dir / "src/new.txt").c_str(), "tree", nullptr, 1));
    EXPECT_FALSE(bad.errorText.IsEmpty());
    EXPECT_EQ(ReadFile(dir / "bad.7z"), cut);
    EXPECT_TRUE(LeftBeside(dir.path()).empty());
}

TEST(SevenZipEdit, AnOpenedItemThatChangedGoesBackIntoTheArchive) {
    ScopedTempDir dir;
    MakeSources(dir.path());
    const std::string archive = dir / "x.7z";
    Tool({"7zz", "a", archive, "tree"}, dir.path());
    auto zip = OpenSevenZip(archive);
    ASSERT_TRUE(zip->PrepareWorkingFolder());
    // The path below the working folder mirrors the entry's path in the archive, and that is how
    // the changed copy finds its way back to tree/sub/b.txt.
    const std::string copy = std::string(zip->workingFolder.c_str()) + "/tree/sub/b.txt";
    tessary::test::MakeFolders(std::string(zip->workingFolder.c_str()) + "/tree/sub");
    ASSERT_TRUE(WriteFile(copy, "beta, edited\n"));
    ASSERT_TRUE(zip->AddStagedFile(copy.c_str(), zip->workingFolder.c_str(), nullptr)) << zip->errorText.c_str();
    RunTool({"7zz", "x", "-y", "-o" + dir / "out", archive});
    EXPECT_EQ(ReadFile(dir / "out/tree/sub/b.txt"), "beta, edited\n");
    // The tree has seven entries: tree, a.txt, sub, b.txt, deeper, c.txt and empty. The count is
    // unchanged, so the edited file replaced its entry and was not added as another one.
    EXPECT_EQ(ToolListing(archive).size(), 7u);
    // Only what lies in the working folder.
    EXPECT_FALSE(zip->AddStagedFile((dir / "src/new.txt").c_str(), zip->workingFolder.c_str(), nullptr));
}

// The paths need not exist, as the answers come from the name and the listing's flag alone. Both
// have to agree: "/a/x.zip" without the flag is not editable, and neither is "/a/x.cab" with it.
TEST(SevenZipEdit, CapabilitiesAnswerForWhatWorks) {
    const struct {
        const char* path;
        bool editable;  // the listing's flag
        bool isEditable;
        // Stricter than isEditable: tar and wim archives can be changed but take no password. The
        // upper-case paths show that the extension's case does not matter.
        bool supportsPassword;
    } cases[] = {
        {"/a/x.7z", true, true, true},    {"/a/x.TAR", true, true, false}, {"/a/x.wim", true, true, false},
        {"/a/x.ZIP", true, true, true},   {"/a/x.zip", false, false, false}, {"/a/x.7z", false, false, false},
        {"/a/x.tgz", true, false, false}, {"/a/x.cab", true, false, false}, {"/a/x.7z.001", true, false, false},
        {"/a/x.deb", true, false, false},
    };
    for (const auto& c : cases) {
        L7ZipArchive archive;
        ASSERT_TRUE(archive.SetArchivePath(c.path));
        // Set by hand in place of a listing, which would otherwise have to be read from a real
        // archive.
        archive.editable = c.editable;
        EXPECT_EQ(archive.IsEditable(), c.isEditable) << c.path << " " << c.editable;
        EXPECT_EQ(archive.SupportsPassword(), c.supportsPassword) << c.path << " " << c.editable;
    }
}
