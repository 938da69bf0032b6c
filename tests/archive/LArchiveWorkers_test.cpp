/*
 * Runs the archive workers for adding, deleting, moving and collecting paths on real files in a
 * temporary folder, without a window. Each test fills a request, passes it to the worker with a
 * progress object, and then compares the result, the status texts and the archive as it is on
 * disk. Scripted answers and a zip class with replaceable steps bring about refusals, failures and
 * cancels at a chosen moment. Lists that a worker leaves in its request belong to the test, which
 * has to free them.
 */
#include "archive/LArchiveWorkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipDirectory.h"
#include "foundation/files/LFolders.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/archive/zip/ZipEditSupport.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// A zip archive whose path-length check and move a test can decide.
class TestZip final : public LZipArchive {
public:
    // A failed check here is an EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow.
    explicit TestZip(const std::string& path) { EXPECT_TRUE(SetArchivePath(path.c_str())); }
    std::set<std::string> tooLong;
    std::function<bool(LWaitable*, const char*, LArchiveItem*, LArchiveItem*)> move;

    // Length plays no part: a name is too long when it is in the set. The entries must match the
    // worker's argument exactly, which is why the tests insert full source paths.
    bool IsItemPathLengthValid(const char*, const char* name) override { return tooLong.count(name) == 0; }
    // An empty function means the real move. A test that sets one and still wants the real move
    // must call LZipArchive::MoveItems by its qualified name, or it would end up here again
    // without end.
    bool MoveItems(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                   LArchiveItem* destination) override {
        return move ? move(progress, archivePath, item, destination)
                    : LZipArchive::MoveItems(progress, archivePath, item, destination);
    }
};

// A missing archive gives an empty list, so a cancelled add may leave no file at all and still
// match an empty expectation.
std::vector<std::string> Names(const std::string& archive) {
    return LFileExists(archive.c_str()) ? ZipinfoNames(archive) : std::vector<std::string>();
}

// Reads the directory from disk at every call, so it sees an entry only once the archive file
// really lists it.
bool HoldsEntry(const std::string& archive, const char* name) {
    LZipDirectory directory;
    return LZipReadCentralDirectory(directory, archive.c_str()) && LZipFindEntry(directory, name);
}

}  // namespace

TEST(AddFilesWorker, PathsTooLongAreToldAndSkipped) {
    ScopedTempDir dir;
    // 104 characters, enough to take the full path past the 95 that the message shows.
    const std::string longName = std::string(100, 'L') + ".txt";
    for (const std::string& name : {std::string("a.txt"), std::string("b.txt"), longName, std::string("m.txt")})
        ASSERT_TRUE(WriteFile(dir / name, name));
    const std::string longPath = dir / longName;
    std::string shownLong = "\"";
    // A long path is shown as its first 95 bytes followed by dots, while the shorter path below
    // appears whole.
    shownLong.append(longPath, 0, 95).append("...\" file");
    std::string shownShort = "\"";
    shownShort.append(dir / "m.txt").append("\" file");
    const std::string question =
        "Not all files will be added to archive because the path will be too long.\r\nWould you like to skip %s, and "
        "continue processing?";
    auto asked = [&](const std::string& description) {
        std::string text = question;
        return text.replace(text.find("%s"), 2, description);
    };
    // When no source can be added there is just an OK box and the result is Cancelled. When some
    // can, the user is asked: one skipped file is named by its path, while two become "2 Files".
    // Answer 1 presses the first button and 2 the second.
    const struct {
        std::vector<std::string> sources;
        std::vector<std::string> tooLong;
        int answer;  // 0: no question expected
        std::string text;
        std::vector<std::string> buttons;
        LTaskResult result;
        std::vector<std::string> added;
    } cases[] = {
        {{longName}, {longName}, 1,
         "The file could not be added to archive because the resulting path will be too long.", {"OK"},
         LTaskResult::Cancelled, {}},
        {{longName, "m.txt"}, {longName, "m.txt"}, 1,
         "Not a single file could be added to archive because the resulting path will be too long.", {"OK"},
         LTaskResult::Cancelled, {}},
        {{"a.txt", longName, "b.txt"}, {longName}, 1, asked(shownLong), {"Continue", "Cancel"}, LTaskResult::Done,
         {"a.txt", "b.txt"}},
        {{"a.txt", longName, "b.txt"}, {longName}, 2, asked(shownLong), {"Continue", "Cancel"},
         LTaskResult::Cancelled, {}},
        {{"a.txt", longName, "m.txt"}, {longName, "m.txt"}, 1, asked("2 Files"), {"Continue", "Cancel"},
         LTaskResult::Done, {"a.txt"}},
        {{"a.txt", "m.txt"}, {"m.txt"}, 1, asked(shownShort), {"Continue", "Cancel"}, LTaskResult::Done, {"a.txt"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // The slash binds tighter than the plus signs, so this is (dir / "x") + number + ".zip".
        // The rising number gives every case an archive of its own.
        const std::string archive = dir / "x" + std::to_string(n++) + ".zip";
        TestZip zip(archive);
        LStringList sources;
        for (const std::string& s : c.sources) sources.Add((dir / s).c_str());
        for (const std::string& s : c.tooLong) zip.tooLong.insert(dir / s);
        ScriptedAnswerer answers;
        // The answer has to be queued before the worker runs, as the box is answered during the
        // call.
        answers.AnswerBox(c.answer);
        LAddFilesRequest request;
        request.sources = &sources;
        request.archive = &zip;
        LHeadlessProgress task;
        EXPECT_EQ(LAddFilesWorker(task, request), c.result);
        EXPECT_EQ(task.StatusText(0), "Archiving ...");
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes()[0].headline, "Destination Path Too Long");
        EXPECT_EQ(answers.boxes()[0].text, c.text);
        EXPECT_EQ(answers.boxes()[0].buttons, c.buttons);
        EXPECT_EQ(Names(archive), c.added);
        LFreeFileScanList(request.folderRecords);
    }
}

TEST(AddFilesWorker, AddsFilesAndFoldersAndReportsOnlyItsOwnItemsOnCancel) {
    ScopedTempDir dir;
    // mkdir makes one level at a time, so each parent stands before its children.
    for (const char* sub : {"src", "src/sub", "src/folder", "src/folder/empty"})
        ASSERT_EQ(mkdir((dir / sub).c_str(), 0755), 0);
    for (const char* file : {"src/a.txt", "src/sub/b.txt", "src/folder/c.txt"}) ASSERT_TRUE(WriteFile(dir / file, file));
    LStringList sources;
    for (const char* source : {"src/a.txt", "src/sub/b.txt", "src/folder"}) sources.Add((dir / source).c_str());

    // The folder record already holds an item of the folder shown.
    auto* old = new LFileScanRecord();
    old->item = new LArchiveItem();
    old->item->name = "old.txt";
    const std::string archive = dir / "x.zip";
    {
        TestZip zip(archive);
        LAddFilesRequest request;
        request.sources = &sources;
        request.archive = &zip;
        request.destinationFolder = "dest";
        request.baseFolder = (dir / "src").c_str();
        // Paths are taken relative to src, so src/sub/b.txt arrives as dest/sub/b.txt instead of
        // directly in dest.
        request.keepRelativePaths = true;
        request.folderRecords = old;
        LHeadlessProgress task;
        EXPECT_EQ(LAddFilesWorker(task, request), LTaskResult::Done);
        // The folder src/folder/empty gets an entry of its own, with a trailing slash, because no
        // file in it could stand for it.
        EXPECT_EQ(Names(archive), (std::vector<std::string>{"dest/a.txt", "dest/folder/c.txt", "dest/folder/empty/",
                                                            "dest/sub/b.txt"}));
        EXPECT_EQ(task.StatusHistory(1)[0], "a... (0.00 MB)");
        std::vector<std::string> recorded;
        for (const LFileScanRecord* r = request.folderRecords; r; r = r->next)
            recorded.push_back(std::string(r->item->folder.c_str()) + "|" + r->item->name.c_str() +
                               (r->item->isFolder ? "/" : ""));
        // There is one new record per source, not per entry: src/folder brings two archive entries
        // but a single folder record.
        EXPECT_EQ(recorded, (std::vector<std::string>{"|old.txt", "dest|a.txt", "dest/sub|b.txt", "dest|folder/"}));
        // A run that finishes reports through the folder records; addedItems is filled by the
        // cancelled run below.
        EXPECT_EQ(request.addedItems, nullptr);
        old = request.folderRecords;
        // The new records are cut off and freed here, which leaves the old one alone for the
        // second run.
        LFileScanRecord* mine = old->next;
        old->next = nullptr;
        LFreeFileScanList(mine);
    }
    // Cancelled once the first source is in: only that item is reported, and
    // taking it out again restores the archive's names.
    const std::vector<std::string> before = Names(archive);
    ASSERT_TRUE(WriteFile(dir / "src/a.txt", "again"));
    TestZip zip(archive);
    LAddFilesRequest request;
    request.sources = &sources;
    request.archive = &zip;
    request.destinationFolder = "second";
    request.folderRecords = old;
    // The condition looks at the archive on disk, so the cancel comes after the first source is
    // stored and before the others are.
    CancelWhen task([&]() { return HoldsEntry(archive, "second/a.txt"); });
    EXPECT_EQ(LAddFilesWorker(task, request), LTaskResult::Cancelled);
    ASSERT_NE(request.addedItems, nullptr);
    EXPECT_STREQ(request.addedItems->folder.c_str(), "second");
    EXPECT_STREQ(request.addedItems->name.c_str(), "a.txt");
    // No second item follows: neither the old record nor a source that was not yet added may
    // appear, since reverting deletes what is listed.
    EXPECT_EQ(request.addedItems->next, nullptr);
    // Reverting gets a fresh progress object, as the first one is already cancelled.
    LHeadlessProgress revert;
    zip.RevertChanges(&revert, archive.c_str(), (dir / "src").c_str(), request.addedItems);
    EXPECT_EQ(Names(archive), before);
    LArchiveItemList::Clear(request.addedItems);
    LFreeFileScanList(request.folderRecords);
}

TEST(AddFolderStructureWorker, LeavesOutExcludedAndIgnoredFilesAtEveryDepth) {
    ScopedTempDir dir;
    const std::string tree = dir / "tree";
    // The empty string makes the tree folder itself and must come first.
    for (const char* sub : {"", "/sub", "/sub/.hid", "/empty", "/empty/inner"})
        ASSERT_EQ(mkdir((tree + sub).c_str(), 0755), 0);
    for (const char* file : {"/a.txt", "/b.jpg", "/sub/c.JPG", "/sub/d.txt", "/sub/.e.txt", "/sub/f.DB",
                             "/sub/.hid/g.txt", "/.DS_Store"})
        ASSERT_TRUE(WriteFile(tree + file, file));
    // The link leads to the parent of the tree, so a scan that followed it would come back to the
    // tree again and again.
    ASSERT_EQ(symlink(dir.path().c_str(), (tree + "/loop").c_str()), 0);
    const std::string archive = dir / "s.zip";
    TestZip zip(archive);
    // The archive being written is never scanned, also not through a link.
    ASSERT_TRUE(zip.EnsureArchiveFile(archive.c_str(), true));
    // The archive lies outside the tree, so this link gives the scan a direct way to reach it.
    ASSERT_EQ(symlink(archive.c_str(), (tree + "/self.zip").c_str()), 0);
    // The add's own scan, with both "Ignore Files" settings on.
    LStringList roots, scanned(16);
    roots.Add(tree.c_str());
    LFileScanRequest scan(archive.c_str());
    scan.paths = &roots;
    // The excluded list below names just jpg, so it is these settings that keep out f.DB and the
    // names that begin with a dot.
    scan.ignore = {true, true};
    scan.files = &scanned;
    LHeadlessProgress task;
    ASSERT_EQ(LScanFiles(task, scan), LTaskResult::Done);
    LStringList excluded;
    // Given without a dot and compared without case: it keeps out both b.jpg and sub/c.JPG.
    excluded.Add("jpg");
    LAddFolderStructureRequest request;
    request.folder = tree.c_str();
    request.targetFolder = "t";
    request.excludedExtensions = &excluded;
    request.scanned = &scanned;
    request.archive = &zip;
    EXPECT_EQ(LAddFolderStructureWorker(task, request), LTaskResult::Done);
    // Folders get entries only when nothing below them is added; the link
    // to a folder is handed on as itself (the zip engine passes it over).
    EXPECT_EQ(Names(archive), (std::vector<std::string>{"t/tree/a.txt", "t/tree/empty/inner/", "t/tree/sub/d.txt"}));
    // This is not the number of entries, although both are three: the archive lists a, d and the
    // folder inner, while the count has the link in place of the folder.
    EXPECT_EQ(request.fileCount, 3u);  // a, d and the link
    // The scan and the worker share one progress object, so the history starts with the text of
    // the scan.
    EXPECT_EQ(task.StatusHistory(0), (std::vector<std::string>{"Scanning Files...", "Building archive ...",
                                                               "Preparing ...", "Archiving ..."}));
}

TEST(DeleteItemsWorker, DeletesAndRefreshesTheTime) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "a.txt", "a"));
    ASSERT_TRUE(WriteFile(dir / "b.txt", "b"));
    const std::string archive = dir / "d.zip";
    ASSERT_EQ(RunTool({"zip", "-q", archive, "a.txt", "b.txt"}, dir.path()).exitCode, 0);
    TestZip zip(archive);
    // Zero is a value that a refreshed time cannot be mistaken for, so the check below shows that
    // the worker set it.
    zip.modificationTime = 0;
    ItemList items;
    items.Add("", "a.txt");
    LDeleteItemsRequest request{&zip, items.head};
    LHeadlessProgress task;
    EXPECT_EQ(LDeleteItemsWorker(task, request), LTaskResult::Done);
    EXPECT_EQ(Names(archive), std::vector<std::string>{"b.txt"});
    EXPECT_NE(zip.modificationTime, 0);
    // The same request is run again: the item list still names a.txt, and deleting an entry that
    // is gone counts as a failure.
    EXPECT_EQ(LDeleteItemsWorker(task, request), LTaskResult::Failed);  // not there any more
}

TEST(BackupAndMoveWorker, FailedOrCancelledMovesPutTheArchiveBack) {
    ScopedTempDir dir;
    ASSERT_EQ(mkdir((dir / "t").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "t/f").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(dir / "t/a.txt", Noise(200000)));
    const std::string archive = dir / "m.zip";
    ASSERT_EQ(RunTool({"zip", "-q", "-r", archive, "."}, dir / "t").exitCode, 0);
    // An unusual mode, so that an archive put back with default permissions would be noticed.
    ASSERT_EQ(chmod(archive.c_str(), 0640), 0);
    // The reference copy is taken before any case runs; the cases compare the archive with it byte
    // by byte.
    ASSERT_EQ(RunTool({"cp", "-p", archive, dir / "before.zip"}).exitCode, 0);

    // The cases share one archive and their order matters. The first two must leave it as it was,
    // and the one that really moves the file comes last.
    const struct {
        const char* what;
        bool corruptAndFail;
        bool cancelAfterMove;
        LTaskResult result;
        bool moved;
    } cases[] = {
        {"move fails after damaging the archive", true, false, LTaskResult::Cancelled, false},
        {"move done, then cancelled", false, true, LTaskResult::Cancelled, false},
        {"move done", false, false, LTaskResult::Done, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestZip zip(archive);
        LHeadlessProgress task;
        zip.move = [&](LWaitable* progress, const char* path, LArchiveItem* item, LArchiveItem* destination) {
            // Damages the file first and then yields false whatever WriteFile returns, so the
            // worker faces a failed move and a broken archive at once.
            if (c.corruptAndFail) return WriteFile(path, "damaged") && false;
            bool done = zip.LZipArchive::MoveItems(progress, path, item, destination);
            // The cancel arrives after the move has succeeded. The worker must look at the
            // progress object as well as at the returned true, and bring the old archive back.
            if (c.cancelAfterMove) task.Cancel();
            return done;
        };
        ItemList item;
        item.Add("", "a.txt");
        ItemList destination;
        destination.Add("", "f", true);
        LBackupAndMoveRequest request;
        request.archivePath = archive.c_str();
        request.archive = &zip;
        request.item = item.head;
        request.destinationFolderItem = destination.head;
        // A failed move is reported as Cancelled too, not as Failed, once the archive has been put
        // back.
        EXPECT_EQ(LBackupAndMoveWorker(task, request), c.result);
        EXPECT_EQ(task.StatusHistory(0).front(), "Preparing Backup Information ...");
        EXPECT_EQ(SameBytes(archive, dir / "before.zip"), !c.moved);
        struct stat st;
        ASSERT_EQ(stat(archive.c_str(), &st), 0);
        // The mask drops the file type bits, which st_mode holds next to the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(FolderNames(zip.temporaryFolder.c_str()), std::vector<std::string>{});  // the backup is gone
        // Nothing else may remain beside the archive, such as a half-written or renamed file.
        EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"before.zip", "m.zip", "t"}));
    }
    EXPECT_EQ(Names(archive), (std::vector<std::string>{"f/", "f/a.txt"}));
}

TEST(CollectPathsWorker, PathsAndTheDirectEntriesOfFolders) {
    ScopedTempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "f/sub").c_str(), 0755), 0);
    // f/sub/deep lies two levels down and must not show up in the result, because only the direct
    // entries of a given folder are collected.
    for (const char* file : {"a.txt", "f/x", "f/sub/deep"}) ASSERT_TRUE(WriteFile(dir / file, file));
    LStringList input;
    for (const char* path : {"a.txt", "f", "missing"}) input.Add((dir / path).c_str());
    LStringList output;
    LCollectPathsRequest request{&input, &output};
    LHeadlessProgress task;
    EXPECT_EQ(LCollectPathsWorker(task, request), LTaskResult::Done);
    std::vector<std::string> got;
    for (std::uint64_t i = 0; i < output.count; ++i) got.push_back(output[i]);
    // The order in which a folder lists its entries is not fixed, so just positions 2 and 3, the
    // two entries of f, are sorted. The rest has to follow the order of the input.
    std::sort(got.begin() + 2, got.begin() + 4);
    // The missing path is handed on like the others, so whoever uses the list must expect paths
    // that do not exist.
    EXPECT_EQ(got, (std::vector<std::string>{dir / "a.txt", dir / "f", dir / "f/sub", dir / "f/x", dir / "missing"}));

    LStringList none;
    LCollectPathsRequest cancelled{&input, &none};
    LHeadlessProgress cancelling;
    // Cancelled before the worker starts, so not even the first path may reach the output.
    cancelling.Cancel();
    EXPECT_EQ(LCollectPathsWorker(cancelling, cancelled), LTaskResult::Cancelled);
    EXPECT_EQ(none.count, 0u);
}
