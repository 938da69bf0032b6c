/*
 * Runs the changes LZipArchive can make (delete, move, rename, add, revert) on archives in
 * temporary folders and judges the result from outside, with zipinfo, unzip and a direct read of
 * the central directory. Many tests take the same path: build an archive, note its entries and the
 * names around it, change it, then compare with a map put through the same change. Refused, failed
 * and cancelled changes are held against bytes saved beforehand. Where a change asks the user, the
 * answers must be scripted before the call.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <zlib.h>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipEndRecord.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/archive/zip/ZipEditSupport.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// The archives the edits run on: made by zip (also forced to zip64, also
// encrypted, also behind a self-extractor stub), by 7-Zip, and by our own
// record writer.
struct Flavour {
    const char* name;
    std::vector<std::string> argv;  // run in the folder holding "tree"; empty: our writer
    // Empty means the archive is not encrypted. The same value is handed to the readers that check
    // the result, so an encrypted flavour is read back with its own password.
    const char* password = "";
};

// The order matters: several tests take Flavours()[0] and expect the name "zip.zip" in their
// folder listings. The output paths start with "../" because the tools run inside "tree", which
// keeps the archive out of the tree it packs. The last flavour writes "sfx-inner.zip", which
// MakeArchive turns into "sfx.zip".
const std::vector<Flavour>& Flavours() {
    static const std::vector<Flavour> flavours = {
        {"zip.zip", {"zip", "-q", "-r", "-y", "../zip.zip", "."}},
        {"zip64.zip", {"zip", "-q", "-fz", "-r", "../zip64.zip", "."}},
        {"crypt.zip", {"zip", "-q", "-P", "s3cret", "-r", "../crypt.zip", "."}, "s3cret"},
        {"7z.zip", {"7zz", "a", "-tzip", "-bd", "-bso0", "../7z.zip", "."}},
        {"writer.zip", {}},
        {"sfx.zip", {"zip", "-q", "-r", "../sfx-inner.zip", "."}},
    };
    return flavours;
}

// Makes the flavour's archive of the hostile tree in the folder; answers its path.
std::string MakeArchive(const ScopedTempDir& dir, const Flavour& flavour) {
    // A tree that is already there is used again, so a second archive in the same folder would
    // hold the same files.
    if (!LFolderExists((dir / "tree").c_str())) MakeHostileTree(dir / "tree");
    const std::string path = dir / flavour.name;
    if (flavour.argv.empty()) {
        // Folders are entries whose name ends in '/' and whose data is empty. The file names below
        // are those the tests delete, move and look for, such as top.txt and docs/sub/deep.txt, so
        // they must stay in step with them.
        std::vector<StoredEntry> entries = {{"docs/", ""}, {"docs/sub/", ""}, {"keep/", ""}};
        for (const std::string& file : {std::string("docs/sub/deep.txt"), std::string("keep/x.txt"),
                                        std::string("top.txt")})
            entries.push_back({file, "data of " + file});
        for (const std::string& name : HostileNames()) entries.push_back({"docs/" + name, "data of docs/" + name});
        EXPECT_TRUE(WriteStoredZip(path, entries));
        return path;
    }
    ToolRun run = RunTool(flavour.argv, dir / "tree");
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
    if (std::string(flavour.name) == "sfx.zip") {
        // A stub in front, the offsets adjusted to it.
        EXPECT_TRUE(WriteFile(path, std::string(3000, '\x90') + ReadFile(dir / "sfx-inner.zip")));
        // Putting 3000 bytes in front leaves the stored offsets 3000 too small. "zip -A" rewrites
        // them to count from the start of the file, which the later check on directoryOffset
        // builds on.
        EXPECT_EQ(RunTool({"zip", "-q", "-A", path}).exitCode, 0);
        unlink((dir / "sfx-inner.zip").c_str());
    }
    return path;
}

// The names the archive should hold: every file of the tree and, for
// archives whose tool stores them, the folders.
std::set<std::string> NamesOf(const std::string& archive) {
    // The set folds a name that is stored twice into one. Tests that must notice duplicates count
    // the list from ZipinfoNames instead.
    std::vector<std::string> names = ZipinfoNames(archive);
    return std::set<std::string>(names.begin(), names.end());
}

// Binds an LZipArchive to a path and, if one is given, a password. A path that is refused is
// reported as a test failure here, but the test goes on with the object.
struct OpenZip {
    LZipArchive archive;
    explicit OpenZip(const std::string& path, const char* password = "") {
        EXPECT_TRUE(archive.SetArchivePath(path.c_str()));
        // An empty password leaves hasPassword untouched, so the flavours without encryption can
        // pass their "" straight through.
        if (*password) {
            archive.hasPassword = true;
            archive.password = password;
        }
    }
};

// Renames the item (folder, name) to `to`, or moves it into the folder `to`
// ("" the root), as the main window asks for it.
bool MoveOrRename(LZipArchive& zip, LWaitable& progress, const std::string& path, bool rename,
                  const std::string& folder, const std::string& name, bool isFolder, const std::string& to) {
    ItemList item;
    item.Add(folder, name, isFolder);
    // The target list means two things: for a rename it holds the old folder with the new name,
    // for a move a single folder item whose name is the whole destination path, "docs/sub" for
    // example.
    ItemList target;
    if (rename) {
        target.Add(folder, to);
        return zip.RenameItem(&progress, path.c_str(), item.head, target.head);
    }
    target.Add("", to, true);
    // A move to the root is asked for with a null target, not with an item whose name is empty.
    return zip.MoveItems(&progress, path.c_str(), item.head, to.empty() ? nullptr : target.head);
}

// Works out what the archive should hold after a move or rename, without looking at the archive.
// Both paths are full ones: from "docs" to "-papers" turns "docs/sub/deep.txt" into "-papers" plus
// "/sub/deep.txt".
std::map<std::string, std::string> Renamed(const std::map<std::string, std::string>& entries, const std::string& from,
                                           const std::string& to) {
    std::map<std::string, std::string> out;
    for (const auto& [name, data] : entries) {
        // The '/' in the comparison keeps a neighbour such as "docs2/x" from matching "docs". It
        // also catches the folder's own entry "docs/", whose remainder is just "/".
        if (name == from || name.compare(0, from.size() + 1, from + "/") == 0)
            out[to + name.substr(from.size())] = data;
        else
            out[name] = data;
    }
    return out;
}

// What the change answers when no file may grow beyond the limit (a disk
// that fills up).
template <typename Change>
bool WithFileSizeLimit(std::size_t limit, Change change) {
    struct rlimit old;
    // If the limit cannot be read the answer is true without running the change. The callers
    // expect false, so they fail visibly and do not pass without having tested anything.
    if (getrlimit(RLIMIT_FSIZE, &old) != 0) return true;
    struct rlimit low = old;
    // Lowering just the soft limit lets the process raise it again afterwards; a lowered hard
    // limit could not be taken back without privileges.
    low.rlim_cur = limit;
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. Ignored, the
    // write fails with EFBIG and the code under test gets an error to handle. The limit and the
    // ignored signal also pass to tools started meanwhile.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &low) != 0) return true;
    const bool ok = change();
    // The limit holds for the whole process, so it has to be lifted before the caller reads or
    // writes files of its own again.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    return ok;
}

}  // namespace

// One call gets a list that mixes single files with a folder. Besides the entries that remain, the
// test checks that no temporary copy is left in the archive's folder.
TEST(ZipEdit, DeleteTakesOutEveryNamedItemInOneCopy) {
    for (const Flavour& flavour : Flavours()) {
        SCOPED_TRACE(flavour.name);
        ScopedTempDir dir;
        const std::string path = MakeArchive(dir, flavour);
        // Taken after the archive is made, so it includes the archive and the tree; it can then be
        // compared as a whole after the delete.
        const std::vector<std::string> around = FolderNames(dir.path());
        std::map<std::string, std::string> expected = ReadEntries(path, flavour.password);
        ItemList items;
        for (const std::string& name : HostileNames()) {
            items.Add("docs", name);
            expected.erase("docs/" + name);
        }
        items.Add("docs", "sub", true).Add("", "top.txt");
        // Selecting the folder "sub" also takes what lies below it, while "docs/" itself was not
        // selected and stays. Erasing a key the map does not have does nothing, so a flavour that
        // stores no folder entries needs no case of its own.
        for (const char* gone : {"docs/sub/", "docs/sub/deep.txt", "top.txt"}) expected.erase(gone);

        OpenZip zip(path);
        LHeadlessProgress progress;
        ASSERT_TRUE(zip.archive.DeleteItems(&progress, path.c_str(), items.head)) << zip.archive.errorText.c_str();
        EXPECT_EQ(progress.StatusText(0), "Deleting ...");
        EXPECT_EQ(ReadEntries(path, flavour.password), expected);
        EXPECT_TRUE(UnzipTestsOk(path, flavour.password));
        EXPECT_EQ(FolderNames(dir.path()), around);  // nothing left beside the archive
        EXPECT_FALSE(LFileExists((dir / "tree/pwned").c_str()));
        EXPECT_FALSE(LFileExists("pwned"));
    }
}

TEST(ZipEdit, DeleteOfNamesNotInTheArchiveChangesNothing) {
    ScopedTempDir dir;
    const std::string path = MakeArchive(dir, Flavours()[0]);
    const std::string before = ReadFile(path);
    ItemList items;
    // Two ways to miss: a file that is absent from an existing folder, and a folder of which
    // nothing exists.
    items.Add("docs", "not-there.txt").Add("nowhere", "", true);
    OpenZip zip(path);
    LHeadlessProgress progress;
    EXPECT_FALSE(zip.archive.DeleteItems(&progress, path.c_str(), items.head));
    // The wording is left open here; the rule is that a refusal comes with some message.
    EXPECT_STRNE(zip.archive.errorText.c_str(), "");
    EXPECT_EQ(ReadFile(path), before);
}

// A delete cancelled while the copy is written leaves the archive as it was,
// and nothing beside it.
TEST(ZipEdit, CancelledDeleteLeavesTheArchiveAsItWas) {
    ScopedTempDir dir;
    ASSERT_EQ(mkdir((dir / "big").c_str(), 0755), 0);
    for (const char* name : {"big/a.bin", "big/b.bin", "big/c.bin"}) {
        ASSERT_TRUE(WriteFile(dir / name, "x"));
        // Each file grows to 40 << 20 = 41,943,040 zero bytes without that much being written.
        // Stored with -0, the three make an archive of about 120 MiB, large enough for the copy to
        // poll for a cancel while it runs.
        ASSERT_EQ(truncate((dir / name).c_str(), 40 << 20), 0);
    }
    ASSERT_TRUE(WriteFile(dir / "big/small.txt", "small"));
    // The archive gets a folder to itself, so that any leftover of the cancelled copy shows in the
    // listing at the end.
    ASSERT_EQ(mkdir((dir / "work").c_str(), 0755), 0);
    ASSERT_EQ(RunTool({"zip", "-q", "-0", "-r", "../work/big.zip", "."}, dir / "big").exitCode, 0);
    const std::string path = dir / "work/big.zip";
    ASSERT_EQ(RunTool({"cp", path, dir / "before.zip"}).exitCode, 0);
    // Before the first entry, and after tens of megabytes of entries.
    for (int polls : {1, 2}) {
        SCOPED_TRACE(polls);
        LHeadlessProgress progress;
        progress.CancelAfterPolls(polls);
        ItemList items;
        items.Add("", "small.txt");
        OpenZip zip(path);
        EXPECT_FALSE(zip.archive.DeleteItems(&progress, path.c_str(), items.head));
        // Equal counts mean that the delete stopped at the poll that answered "cancel" and did not
        // ask again.
        EXPECT_EQ(progress.PollCount(), polls);
        EXPECT_TRUE(SameBytes(path, dir / "before.zip"));
        EXPECT_EQ(FolderNames(dir / "work"), std::vector<std::string>{"big.zip"});
    }
}

// A delete takes out exactly the entries the selected items name, never one
// whose name a tool would read alike: the item is the one the listing made
// of the entry ("/abs.txt" is "abs.txt" in folder "/", a name with '\' that
// reads as another entry's keeps its '\').
TEST(ZipEdit, DeleteTakesOutExactlyTheSelectedEntry) {
    // The names come in groups that a tool could fold into one, such as "x.txt" and "./x.txt", or
    // "a/b.txt" and "a\b.txt". Others, like "/only.txt" and "c\d.txt", have no such twin, so both
    // situations are covered.
    const std::vector<std::string> stored = {
        "abs.txt",   "/abs.txt",     "x.txt",   "./x.txt",  "a/b.txt",   "a\\b.txt", "#U00fc.txt",
        "\xc3\xbc.txt", "/only.txt", "./lonely.txt", "c\\d.txt", "-x[1].txt", "x1.txt"};
    const struct {
        const char* folder;
        const char* name;
        bool isFolder;
        std::set<std::string> gone;  // stored names
    } cases[] = {
        {"", "abs.txt", false, {"abs.txt"}},
        {"/", "abs.txt", false, {"/abs.txt"}},
        {"", "x.txt", false, {"x.txt"}},
        {".", "x.txt", false, {"./x.txt"}},
        {"a", "b.txt", false, {"a/b.txt"}},
        {"", "a\\b.txt", false, {"a\\b.txt"}},
        {"", "#U00fc.txt", false, {"#U00fc.txt"}},
        {"", "\xc3\xbc.txt", false, {"\xc3\xbc.txt"}},
        {"/", "only.txt", false, {"/only.txt"}},
        {".", "lonely.txt", false, {"./lonely.txt"}},
        {"c", "d.txt", false, {"c\\d.txt"}},
        {"", "-x[1].txt", false, {"-x[1].txt"}},
        {"a", "", true, {"a/b.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " | " + c.name);
        ScopedTempDir dir;
        const std::string path = dir / "names.zip";
        std::vector<StoredEntry> entries;
        for (const std::string& name : stored) entries.push_back({name, "data of " + name});
        // Index 7 is the name written with the bytes C3 BC. The flag marks it as UTF-8, so
        // inserting a name before it in the list means changing this index too.
        entries[7].flags = kZipFlagUtf8;
        ASSERT_TRUE(WriteStoredZip(path, entries));
        OpenZip zip(path);
        ASSERT_EQ(zip.archive.ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
        // First makes sure that the item about to be deleted is one the listing really produces;
        // otherwise the case would test an item no user could select.
        bool listed = false;
        for (const LArchiveItem* item = zip.archive.items; item != nullptr; item = item->next)
            listed = listed || (std::string(item->folder.c_str()) == c.folder && std::string(item->name.c_str()) == c.name &&
                                item->isFolder == c.isFolder);
        // Folder "a" is exempt because it has no entry of its own in the archive; it exists
        // through "a/b.txt" alone.
        EXPECT_TRUE(listed || c.isFolder);

        ItemList items;
        items.Add(c.folder, c.name, c.isFolder);
        LHeadlessProgress progress;
        ASSERT_TRUE(zip.archive.DeleteItems(&progress, path.c_str(), items.head)) << zip.archive.errorText.c_str();
        std::set<std::string> expected;
        // Any change writes "c\d.txt" as "c/d.txt", since no other entry has that name. "a\b.txt"
        // is expected unchanged, even in the cases that delete "a/b.txt".
        for (const std::string& name : stored)
            if (!c.gone.count(name)) expected.insert(name == "c\\d.txt" ? "c/d.txt" : name);  // repaired by the change
        // The names are taken from the central directory itself, because a listing tool might show
        // two different stored names alike.
        LZipDirectory directory;
        ASSERT_TRUE(LZipReadCentralDirectory(directory, path.c_str()));
        std::set<std::string> left;
        for (std::size_t i = 0; i < directory.Count(); ++i) left.insert(directory.At(i).name);
        EXPECT_EQ(left, expected);
    }
}

// A copy keeps only what it can read: an archive whose entries overlap or
// whose directory lost entries is not changed.
TEST(ZipEdit, DamagedArchivesAreNotChanged) {
    ScopedTempDir dir;
    ScopedTempDir source;
    ASSERT_TRUE(WriteFile(source / "new.txt", "new"));
    const std::string path = dir / "damaged.zip";
    ASSERT_TRUE(WriteStoredZip(path, {{"a.txt", "aaaa"}, {"b.txt", "bbbb"}, {"c.txt", "cccc"}}));
    const std::string good = ReadFile(path);
    // The inner search finds the first central header, the outer one starts a byte after it and so
    // lands on the second, the one of b.txt.
    const std::size_t secondCentral = good.find(std::string("PK\1\2", 4), good.find(std::string("PK\1\2", 4)) + 1);
    std::string overlapping = good;
    // Byte 42 of a central header holds the offset of the entry's local header. Zero is where
    // a.txt starts, so two entries now claim the same bytes.
    overlapping.replace(secondCentral + 42, 4, Le32(0));  // b.txt's local header is a.txt's
    std::string lost = good;
    // Without its signature the second header ends the reading of the directory. The end record
    // still states 3 entries, but a.txt is the single one read, which gives the numbers in the
    // expected message.
    lost.replace(secondCentral, 4, "XXXX");
    const struct {
        const char* label;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"overlapping entries", overlapping, "The archive is damaged: its entries overlap one another."},
        {"entries lost from the directory", lost,
         "The archive is damaged: its directory states 3 entries, and 1 could be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(WriteFile(path, c.bytes));
        OpenZip zip(path);
        LHeadlessProgress progress;
        ItemList items;
        // The item c.txt is not the damaged entry, and in the second case it cannot even be read
        // from the directory. The expected message is still the one about the damage, not one
        // about a missing item.
        items.Add("", "c.txt");
        EXPECT_FALSE(zip.archive.DeleteItems(&progress, path.c_str(), items.head));
        EXPECT_STREQ(zip.archive.errorText.c_str(), c.text);
        ItemList target;
        target.Add("", "d.txt");
        EXPECT_FALSE(zip.archive.RenameItem(&progress, path.c_str(), items.head, target.head));
        EXPECT_STREQ(zip.archive.errorText.c_str(), c.text);
        // An addition would keep only the entries that could be read.
        LStringList sources;
        sources.Add((source / "new.txt").c_str());
        EXPECT_FALSE(zip.archive.AddFiles(&progress, &sources, 0, (source / "x").c_str(), ""));
        EXPECT_STREQ(zip.archive.errorText.c_str(), c.text);
        EXPECT_TRUE(ReadFile(path) == c.bytes);
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"damaged.zip"});
    }
}

TEST(ZipEdit, MovesAndRenamesKeepEveryEntryAsStored) {
    // The steps build on one another and run in this order on one archive. "docs/sub" has to reach
    // "keep" before "docs" becomes "-papers", top.txt needs "-papers" to exist, and the last step
    // brings "sub" back out of "keep" to the root.
    const struct {
        bool rename;
        std::string from;  // folder / name of the item
        std::string name;
        bool isFolder;
        std::string to;  // destination folder (move) or new name (rename)
        // The full path the item should have afterwards, from which Renamed works out the expected
        // entries.
        std::string result;
    } steps[] = {
        {true, "docs", "-x[1].txt", false, "$(y) 'n\"ew [2].txt", "docs/$(y) 'n\"ew [2].txt"},
        {true, "docs", " lead.txt", false, "\xc3\xa9t\xc3\xa9.txt", "docs/\xc3\xa9t\xc3\xa9.txt"},
        {false, "docs", "sub", true, "keep", "keep/sub"},
        {true, "", "docs", true, "-papers", "-papers"},
        {false, "", "top.txt", false, "-papers", "-papers/top.txt"},
        {false, "keep", "sub", true, "", "sub"},
    };
    for (const Flavour& flavour : Flavours()) {
        SCOPED_TRACE(flavour.name);
        ScopedTempDir dir;
        const std::string path = MakeArchive(dir, flavour);
        const std::vector<std::string> around = FolderNames(dir.path());
        std::map<std::string, std::string> expected = ReadEntries(path, flavour.password);
        OpenZip zip(path);  // no password: entries are copied as they are
        for (const auto& step : steps) {
            SCOPED_TRACE(step.from + "/" + step.name);
            LHeadlessProgress progress;
            ASSERT_TRUE(MoveOrRename(zip.archive, progress, path, step.rename, step.from, step.name, step.isFolder,
                                     step.to))
                << zip.archive.errorText.c_str();
            EXPECT_EQ(progress.StatusText(0), step.rename ? "Renaming" : "Moving ...");
            // An item at the root has an empty folder, and joining it with '/' would give "/docs",
            // which matches no entry. The third step passes "docs/sub" and "keep/sub", so
            // "docs/sub/deep.txt" is expected as "keep/sub/deep.txt".
            expected = Renamed(expected, step.from.empty() ? step.name : step.from + "/" + step.name, step.result);
            // The change ran without the password, the check reads with it: encrypted data must
            // have come through unaltered.
            EXPECT_EQ(ReadEntries(path, flavour.password), expected);
            EXPECT_TRUE(UnzipTestsOk(path, flavour.password));
        }
        EXPECT_EQ(FolderNames(dir.path()), around);
    }
}

// Central headers that keep their offsets in zip64 fields (as writers may
// do for any entry) get those fields written anew; an Info-ZIP Unicode path
// field, which would still name the old name, goes with a rename.
TEST(ZipEdit, RenameWritesZip64OffsetsAnewAndDropsTheOldUnicodePath) {
    ScopedTempDir dir;
    const std::string path = dir / "z.zip";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.txt", "alpha"}, {"dir/b.txt", "bravo"}, {"c.txt", std::string(1000, 'c')}};
    {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // Where each local header starts, counted along while writing. For a.txt that is 0; header
        // 30, name 5, extra field 14 and data 5 bytes put the next one at 54.
        std::vector<std::uint32_t> offsets;
        std::uint32_t at = 0;
        // Builds the Info-ZIP Unicode path field: id, length, version 1, the CRC-32 of the
        // header's name, then the name. The length counts version and CRC as 5 bytes, so "a.txt"
        // gives 10. Readers compare the CRC with the header's name, so it has to be right for the
        // field to count.
        auto unicodePath = [](const std::string& name) {
            return Le16(0x7075) + Le16(static_cast<std::uint32_t>(5 + name.size())) + std::string(1, '\1') +
                   Le32(static_cast<std::uint32_t>(
                       crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())))) +
                   name;
        };
        for (const auto& [name, data] : files) {
            LZipRecord local;
            std::uint32_t crc = static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
            LZipPut16(local.fixed + 4, 45);
            LZipPut32(local.fixed + 14, crc);
            // Both sizes are the same because the data is written as it is, without compression.
            // The positions into fixed are those of the zip format, counted from the signature.
            LZipPut32(local.fixed + 18, static_cast<std::uint32_t>(data.size()));
            LZipPut32(local.fixed + 22, static_cast<std::uint32_t>(data.size()));
            local.name = name;
            local.extra = unicodePath(name);
            LZipPut16(local.fixed + 26, static_cast<std::uint32_t>(name.size()));
            LZipPut16(local.fixed + 28, static_cast<std::uint32_t>(local.extra.size()));
            offsets.push_back(at);
            ASSERT_TRUE(LZipWriteRecord(fd, local, kZipLocalHeaderSignature));
            ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
            at += static_cast<std::uint32_t>(kZipLocalHeaderSize + name.size() + local.extra.size() + data.size());
        }
        // From here on the counter runs over the central headers; the start is kept because the
        // end record needs both the directory's offset and its size.
        const std::uint32_t directoryStart = at;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const auto& [name, data] = files[i];
            LZipRecord central;
            LZipPut16(central.fixed + 4, 0x0314);
            LZipPut16(central.fixed + 6, 45);
            LZipPut32(central.fixed + 16, static_cast<std::uint32_t>(crc32(
                                              0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()))));
            LZipPut32(central.fixed + 20, static_cast<std::uint32_t>(data.size()));
            LZipPut32(central.fixed + 24, static_cast<std::uint32_t>(data.size()));
            // The upper half, 0x81A4, is octal 100644: a regular file with mode rw-r--r--.
            LZipPut32(central.fixed + 38, 0x81A40000u);
            // All ones in the 32-bit offset tells a reader to look in the zip64 extra field for
            // the real one.
            LZipPut32(central.fixed + 42, 0xFFFFFFFFu);
            central.name = name;
            // Field 1 with 8 bytes of data: the offset as 64 bits, low half first. The sizes are
            // not listed because their 32-bit fields hold real values, and a zip64 field carries
            // just those values that were replaced by all ones.
            central.extra = Le16(1) + Le16(8) + Le32(offsets[i]) + Le32(0) + unicodePath(name);
            LZipPut16(central.fixed + 28, static_cast<std::uint32_t>(name.size()));
            LZipPut16(central.fixed + 30, static_cast<std::uint32_t>(central.extra.size()));
            ASSERT_TRUE(LZipWriteRecord(fd, central, kZipCentralHeaderSignature));
            at += static_cast<std::uint32_t>(kZipCentralHeaderSize + name.size() + central.extra.size());
        }
        LZipRecord end;
        LZipPut16(end.fixed + 8, static_cast<std::uint32_t>(files.size()));
        LZipPut16(end.fixed + 10, static_cast<std::uint32_t>(files.size()));
        // Works because the counter was moved on past every central header as it was written.
        LZipPut32(end.fixed + 12, at - directoryStart);
        LZipPut32(end.fixed + 16, directoryStart);
        end.comment = "the comment";
        LZipPut16(end.fixed + 20, static_cast<std::uint32_t>(end.comment.size()));
        ASSERT_TRUE(LZipWriteRecord(fd, end, kZipEndRecordSignature));
        ASSERT_EQ(close(fd), 0);
    }
    // The archive was put together by hand, so it is tested before the change; a mistake in the
    // code above would otherwise look like a fault of the rename.
    ASSERT_TRUE(UnzipTestsOk(path));
    OpenZip zip(path);
    ItemList item;
    item.Add("", "a.txt");
    ItemList target;
    // The new name is longer than the old one, so the entries behind it move and their zip64
    // offsets have to be worked out again.
    target.Add("", "a much longer name.txt");
    LHeadlessProgress progress;
    ASSERT_TRUE(zip.archive.RenameItem(&progress, path.c_str(), item.head, target.head)) << zip.archive.errorText.c_str();
    EXPECT_TRUE(UnzipTestsOk(path));
    const std::map<std::string, std::string> want = {
        {"a much longer name.txt", "alpha"}, {"dir/b.txt", "bravo"}, {"c.txt", std::string(1000, 'c')}};
    EXPECT_EQ(ReadEntries(path), want);
    LZipDirectory directory;
    ASSERT_TRUE(LZipReadCentralDirectory(directory, path.c_str()));
    ASSERT_EQ(directory.Count(), 3u);
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        const LZipDirectoryEntry& entry = directory.At(i);
        EXPECT_EQ(LZipGet32(entry.header + 42), 0xFFFFFFFFu) << entry.name;
        // The bytes 75 70 are the id 0x7075 in little-endian order. The two sides must agree: the
        // field is gone from the renamed entry and still present in the other two.
        EXPECT_EQ(entry.extra.find(std::string("\x75\x70", 2)) == std::string::npos,
                  entry.name == "a much longer name.txt")
            << entry.name;
    }
    EXPECT_NE(ReadFile(path).find("the comment"), std::string::npos);
}

// An entry made on MS-DOS renamed to a name that is not ASCII: Debian's unzip
// shows the new name as written, and the entry keeps a plain file's mode.
TEST(ZipEdit, ARenamedDosEntryKeepsItsNewNameReadable) {
    ScopedTempDir dir;
    const std::string path = dir / "dos.zip";
    // create_system 0 marks the entries as made on MS-DOS, where the attributes hold flags and no
    // Unix mode. 0x20 is the archive bit, 0x21 adds read-only.
    ASSERT_EQ(RunTool({"python3", "-c",
                       "import sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    for name, attributes in (('a.txt', 0x20), ('ro.txt', 0x21)):\n"
                       "        info = zipfile.ZipInfo(name)\n"
                       "        info.create_system = 0\n"
                       "        info.external_attr = attributes\n"
                       "        z.writestr(info, name)\n",
                       path})
                  .exitCode,
              0);
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"a.txt", "\xC3\xA9t\xC3\xA9.txt"},
                                                                                  {"ro.txt", "r\xC3\xB8.txt"}}) {
        OpenZip zip(path);
        ItemList item;
        item.Add("", from.c_str());
        ItemList target;
        target.Add("", to.c_str());
        LHeadlessProgress progress;
        ASSERT_TRUE(zip.archive.RenameItem(&progress, path.c_str(), item.head, target.head))
            << zip.archive.errorText.c_str();
    }
    EXPECT_TRUE(UnzipTestsOk(path));
    // The UTF-8 locale lets unzip print the names as they are, so the output can be compared byte
    // for byte.
    const ToolRun names = RunTool({"env", "LC_ALL=C.UTF-8", "unzip", "-Z1", path});
    EXPECT_EQ(names.output, "\xC3\xA9t\xC3\xA9.txt\nr\xC3\xB8.txt\n");
    const ToolRun listing = RunTool({"env", "LC_ALL=C.UTF-8", "zipinfo", path});
    // The renamed entries are now listed as made on Unix, so they need a Unix mode: the plain file
    // shows rw-r--r--, and the read-only flag of the other has become r--r--r--.
    EXPECT_NE(listing.output.find("-rw-r--r--  2.0 unx"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("-r--r--r--  2.0 unx"), std::string::npos) << listing.output;
}

TEST(ZipEdit, MovesThatCannotBeDoneChangeNothing) {
    ScopedTempDir dir;
    for (const char* sub : {"/t", "/t/docs", "/t/docs/sub", "/t/keep"}) ASSERT_EQ(mkdir((dir.path() + sub).c_str(), 0755), 0);
    for (const char* file : {"t/top.txt", "t/extra.txt", "t/keep/top.txt", "t/docs/sub/deep.txt"})
        ASSERT_TRUE(WriteFile(dir / file, file));
    const std::string path = dir / "m.zip";
    ASSERT_EQ(RunTool({"zip", "-q", "-r", path, "."}, dir / "t").exitCode, 0);
    const std::string before = ReadFile(path);
    // The collisions cover a file meeting a file, a file meeting a folder and a folder meeting a
    // file. As in MoveOrRename, "to" is a whole path for a move but a bare name for a rename,
    // which is why "a/b" and ".." are refused there.
    const struct {
        bool rename;
        std::string folder, name;
        bool isFolder;
        std::string to;
        const char* error;
    } cases[] = {
        {false, "", "top.txt", false, "keep",
         "The item \"keep/top.txt\" cannot be moved there: an item of that name exists already."},
        {true, "", "top.txt", false, "extra.txt",
         "The item \"extra.txt\" cannot be moved there: an item of that name exists already."},
        {true, "", "top.txt", false, "docs",
         "The item \"docs\" cannot be moved there: an item of that name exists already."},
        {true, "", "docs", true, "extra.txt",
         "The item \"extra.txt\" cannot be moved there: an item of that name exists already."},
        {false, "", "docs", true, "docs/sub", "The folder \"docs\" cannot be moved into itself."},
        {true, "", "top.txt", false, "..", "\"..\" cannot be used as a name inside the archive."},
        {true, "", "top.txt", false, "a/b", "\"a/b\" cannot be used as a name inside the archive."},
        {false, "", "missing.txt", false, "keep", "The item \"missing.txt\" is not in the archive."},
    };
    // One object serves all the cases, so the message of each refusal has to take the place of the
    // one before.
    OpenZip zip(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.to);
        LHeadlessProgress progress;
        EXPECT_FALSE(MoveOrRename(zip.archive, progress, path, c.rename, c.folder, c.name, c.isFolder, c.to));
        EXPECT_STREQ(zip.archive.errorText.c_str(), c.error);
        EXPECT_TRUE(ReadFile(path) == before);
    }
}

// The new archive cannot be written whole (the file-size limit stands in for
// a full disk), or the move is cancelled: the archive stays byte for byte.
TEST(ZipEdit, FailedOrCancelledMoveLeavesTheArchiveByteIdentical) {
    ScopedTempDir dir;
    ASSERT_EQ(mkdir((dir / "tree").c_str(), 0755), 0);
    // 3 MiB of noise hardly compress, so the archive stays near that size and a limit of half of
    // it is reached in the middle of the copy.
    ASSERT_TRUE(WriteFile(dir / "tree/noise.bin", Noise(3 << 20)));
    ASSERT_TRUE(WriteFile(dir / "tree/a.txt", "a"));
    const std::string path = dir / "n.zip";
    ASSERT_EQ(RunTool({"zip", "-q", "-r", path, "."}, dir / "tree").exitCode, 0);
    const std::string before = ReadFile(path);
    ItemList item;
    item.Add("", "a.txt");
    ItemList target;
    target.Add("", "b.txt");
    OpenZip zip(path);
    {
        LHeadlessProgress progress;
        EXPECT_FALSE(WithFileSizeLimit(before.size() / 2, [&] {
            return zip.archive.RenameItem(&progress, path.c_str(), item.head, target.head);
        }));
        EXPECT_STRNE(zip.archive.errorText.c_str(), "");
    }
    EXPECT_TRUE(ReadFile(path) == before);
    // Cancels at the first and then at the second poll, to stop the rename at two different
    // points. The object has already been through a failed write and is used again as it is.
    for (int polls = 1; polls <= 2; ++polls) {
        LHeadlessProgress progress;
        progress.CancelAfterPolls(polls);
        EXPECT_FALSE(zip.archive.RenameItem(&progress, path.c_str(), item.head, target.head));
        EXPECT_TRUE(ReadFile(path) == before);
    }
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"n.zip", "tree"}));
}

// Follows one addition in which four of five files meet an existing name, through all three
// answers, and then a second one that answers for all conflicts at once.
TEST(ZipEdit, AddFilesAsksAboutEachConflict) {
    ScopedTempDir dir;
    ASSERT_EQ(mkdir((dir / "old").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "old/docs").c_str(), 0755), 0);
    // "B.txt" will meet a source called "b.txt": names that differ in case alone count as a
    // conflict.
    const std::vector<std::string> conflicting = {"a.txt", "B.txt", "c.txt", "$(x) [1].txt"};
    for (const std::string& name : conflicting) ASSERT_TRUE(WriteFile(dir / "old/docs/" + name, "old " + name));
    const std::string path = dir / "a.zip";
    ASSERT_EQ(RunTool({"zip", "-q", "-r", path, "docs"}, dir / "old").exitCode, 0);

    ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "src/docs").c_str(), 0755), 0);
    LStringList sources;
    for (const std::string& name : {std::string("a.txt"), std::string("b.txt"), std::string("c.txt"),
                                    std::string("$(x) [1].txt"), std::string("-new.txt")}) {
        ASSERT_TRUE(WriteFile(dir / "src/docs/" + name, "new " + name));
        sources.Add((dir / "src/docs/" + name).c_str());
    }
    // c.txt is the file that goes in under another name, so its inode and time would show if the
    // file on disk had been renamed or written for that.
    struct stat sourceBefore;
    ASSERT_EQ(stat((dir / "src/docs/c.txt").c_str(), &sourceBefore), 0);

    // The answers are used in the order of the sources. The fifth file, "-new.txt", has no
    // counterpart in the archive and so must not raise a question; four boxes in all.
    ScriptedAnswerer answers;
    answers.AnswerBox(1);  // a.txt: Replace
    answers.AnswerBox(2);  // b.txt (the archive has B.txt): Skip
    answers.AnswerBox(3);  // c.txt: Add, but keep both files
    answers.AnswerBox(3);  // $(x) [1].txt: the same
    OpenZip zip(path);
    LHeadlessProgress progress;
    // Entry names are formed relative to the parent of the fourth argument: with ".../src/docs"
    // the files become "docs/a.txt" and so on. Other tests pass ".../src/x", where no x exists, to
    // get names without a folder.
    ASSERT_TRUE(zip.archive.AddFiles(&progress, &sources, 0, (dir / "src/docs").c_str(), ""))
        << zip.archive.errorText.c_str();
    EXPECT_TRUE(answers.ScriptDone());
    ASSERT_EQ(answers.boxes().size(), 4u);
    const AskedMessageBox& box = answers.boxes()[0];
    EXPECT_EQ(box.headline, "Adding file to archive");
    EXPECT_EQ(box.text, "The file \"a.txt\" already exists in archive.\r\nWould you like to replace this file?");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Replace", "Skip", "Add, but keep both files"}));
    EXPECT_EQ(box.checkBoxTitle, "Do this for all conflicts");
    EXPECT_EQ(answers.boxes()[1].text,
              "The file \"b.txt\" already exists in archive.\r\nWould you like to replace this file?");

    const std::map<std::string, std::string> want = {
        {"docs/", ""},
        {"docs/a.txt", "new a.txt"},
        {"docs/B.txt", "old B.txt"},
        {"docs/c.txt", "old c.txt"},
        {"docs/c - Copy.txt", "new c.txt"},
        {"docs/$(x) [1].txt", "old $(x) [1].txt"},
        {"docs/$(x) [1] - Copy.txt", "new $(x) [1].txt"},
        {"docs/-new.txt", "new -new.txt"},
    };
    EXPECT_EQ(ReadEntries(path), want);
    // The map from ReadEntries holds a name once at most, so a duplicate would go unseen there;
    // the plain list of names shows it.
    EXPECT_EQ(ZipinfoNames(path).size(), want.size());  // no name twice
    EXPECT_TRUE(UnzipTestsOk(path));

    // The user's files stay where and as they were.
    EXPECT_EQ(FolderNames(dir / "src/docs"),
              (std::vector<std::string>{"$(x) [1].txt", "-new.txt", "a.txt", "b.txt", "c.txt"}));
    struct stat sourceAfter;
    ASSERT_EQ(stat((dir / "src/docs/c.txt").c_str(), &sourceAfter), 0);
    EXPECT_EQ(sourceAfter.st_ino, sourceBefore.st_ino);
    EXPECT_EQ(sourceAfter.st_mtime, sourceBefore.st_mtime);
    EXPECT_EQ(ReadFile(dir / "src/docs/c.txt"), "new c.txt");

    // Once more with "keep both" for all: the next copy name, one question.
    LStringList again;
    again.Add((dir / "src/docs/c.txt").c_str());
    again.Add((dir / "src/docs/a.txt").c_str());
    // The second argument ticks "Do this for all conflicts", so this one answer covers both files
    // and the total of boxes rises from 4 to 5.
    answers.AnswerBox(3, true);
    ASSERT_TRUE(zip.archive.AddFiles(&progress, &again, 0, (dir / "src/docs").c_str(), ""));
    EXPECT_EQ(answers.boxes().size(), 5u);
    std::map<std::string, std::string> after = ReadEntries(path);
    // "c - Copy.txt" was taken by the first addition, so the number 2 comes in. a.txt had been
    // replaced then and has no copy yet, so its first copy name is still free.
    EXPECT_EQ(after["docs/c - Copy (2).txt"], "new c.txt");
    EXPECT_EQ(after["docs/a - Copy.txt"], "new a.txt");
    EXPECT_EQ(after.size(), want.size() + 2);
}

TEST(ZipEdit, CancelledAddLeavesTheArchiveByteIdentical) {
    ScopedTempDir dir;
    const std::string path = MakeArchive(dir, Flavours()[0]);
    const std::string before = ReadFile(path);
    ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
    LStringList sources;
    for (int i = 0; i < 4; ++i) {
        std::string file = dir / ("src/f" + std::to_string(i) + ".bin");
        // Two files of 5 MiB and two tiny ones: the large ones give the addition room to poll
        // while inside a file, the small ones between files.
        ASSERT_TRUE(WriteFile(file, i < 2 ? Noise(5 << 20) : "small"));
        sources.Add(file.c_str());
    }
    int cancelled = 0;
    // Each round lets the addition get one poll further before it is cancelled, until a round has
    // too few polls left to be stopped and succeeds. The archive stays unchanged up to then, so
    // each round starts from the same bytes; the bound of 100 ends a loop that would never
    // succeed.
    for (int polls = 1;; ++polls) {
        ASSERT_LT(polls, 100);
        OpenZip zip(path);
        zip.archive.SetCompressionLevel('0');
        LHeadlessProgress progress;
        progress.CancelAfterPolls(polls);
        if (zip.archive.AddFiles(&progress, &sources, 0, (dir / "src/x").c_str(), "in")) break;
        ++cancelled;
        EXPECT_TRUE(ReadFile(path) == before) << polls;
    }
    EXPECT_GE(cancelled, 5);  // before, between and inside the files
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"src", "tree", "zip.zip"}));
    std::map<std::string, std::string> entries = ReadEntries(path);
    EXPECT_EQ(entries["in/f1.bin"], Noise(5 << 20));
    EXPECT_EQ(entries["in/f3.bin"], "small");
}

// How often the bytes occur in the text.
std::size_t Occurrences(const std::string& text, const std::string& bytes) {
    std::size_t count = 0;
    // The search goes on one byte after each hit, so overlapping hits count too: "aa" occurs twice
    // in "aaa".
    for (std::size_t at = text.find(bytes); at != std::string::npos; at = text.find(bytes, at + 1)) ++count;
    return count;
}

// An addition keeps every entry and the archive's comment, and the archive
// holds one directory: the kept entries' headers and the new ones', nothing
// of the old directory left behind. Replacing an entry takes the copy path
// that leaves entries out, a plain addition the one that keeps them where
// they lie; a failed write leaves the archive as it was.
TEST(ZipEdit, AddWritesOneDirectoryAndKeepsEveryFlavourWhole) {
    for (const Flavour& flavour : Flavours()) {
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(flavour.name) + (replacing ? " replacing" : " adding"));
            ScopedTempDir dir;
            const std::string path = MakeArchive(dir, flavour);
            // The path is handed to bash as $0 and not put into the command text, so the shell
            // does not interpret characters in it. The comment goes in before the entries and
            // bytes are recorded, as it belongs to the state to be kept.
            ASSERT_EQ(RunTool({"bash", "-c", "echo 'the comment' | zip -q -z \"$0\"", path}).exitCode, 0);
            std::map<std::string, std::string> want = ReadEntries(path, flavour.password);
            ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
            ASSERT_TRUE(WriteFile(dir / "src/top.txt", "new top"));
            ASSERT_TRUE(WriteFile(dir / "src/new one.txt", std::string(70000, 'n')));
            LStringList sources;
            sources.Add((dir / (replacing ? "src/top.txt" : "src/new one.txt")).c_str());
            if (replacing) sources.Add((dir / "src/new one.txt").c_str());
            ScriptedAnswerer answers;
            // The failed attempt below asks about top.txt as well and uses up this answer, which
            // is why another is scripted before the second attempt.
            if (replacing) answers.AnswerBox(1);  // top.txt: Replace
            const std::string before = ReadFile(path);
            std::uint8_t record[kZipEndRecordSize];
            LZipEndInfo end;
            // Read before the change, because the last check needs to know where the old directory
            // began.
            ASSERT_TRUE(LZipReadEndOfCentralDirectory(path.c_str(), record, &end));
            {
                OpenZip zip(path, flavour.password);
                LHeadlessProgress progress;
                // The limit is half the archive's present size, so whatever has to be written near
                // or beyond its end fails.
                EXPECT_FALSE(WithFileSizeLimit(before.size() / 2, [&] {
                    return zip.archive.AddFiles(&progress, &sources, 0, (dir / "src/x").c_str(), "");
                }));
                EXPECT_TRUE(ReadFile(path) == before);
            }
            if (replacing) answers.AnswerBox(1);
            OpenZip zip(path, flavour.password);
            LHeadlessProgress progress;
            ASSERT_TRUE(zip.archive.AddFiles(&progress, &sources, 0, (dir / "src/x").c_str(), ""))
                << zip.archive.errorText.c_str();
            EXPECT_TRUE(answers.ScriptDone());

            want["new one.txt"] = std::string(70000, 'n');
            if (replacing) want["top.txt"] = "new top";
            EXPECT_TRUE(UnzipTestsOk(path, flavour.password));
            EXPECT_TRUE(ReadEntries(path, flavour.password) == want);
            const std::string after = ReadFile(path);
            // Each entry has one central header, so the signature must occur once per entry. Bytes
            // of the old directory left in the file would raise the count, even where a reader
            // would pass over them.
            EXPECT_EQ(Occurrences(after, std::string("PK\1\2", 4)), want.size());
            EXPECT_EQ(Occurrences(after, std::string("PK\5\6", 4)), 1u);
            EXPECT_EQ(RunTool({"unzip", "-z", path}).output.find("the comment") != std::string::npos, true);
            const ToolRun zipinfo = RunTool({"zipinfo", "-v", path});
            EXPECT_EQ(zipinfo.exitCode, 0) << zipinfo.output;
            EXPECT_EQ(zipinfo.output.find("warning"), std::string::npos) << zipinfo.output;
            if (!replacing) {
                // The entries were kept where they lay.
                EXPECT_TRUE(after.compare(0, end.directoryOffset, before, 0, end.directoryOffset) == 0);
            }
        }
    }
}

// Unlike AddFiles, this call asks nothing when the name is taken: it picks a copy name by itself
// and reports it through the item.
TEST(ZipEdit, AddFileTakesACopyNameAndFillsTheItem) {
    for (const char* password : {"", "pw"}) {
        SCOPED_TRACE(password);
        ScopedTempDir dir;
        ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
        ASSERT_TRUE(WriteFile(dir / "src/a.txt", std::string(5000, 'a')));
        const std::string path = dir / "x.zip";
        ASSERT_EQ(RunTool({"zip", "-q", path, "src/a.txt"}, dir.path()).exitCode, 0);
        OpenZip zip(path, password);
        // The same file is added twice. The first round finds "a.txt" taken, the second finds "a -
        // Copy.txt" taken as well.
        for (const char* want : {"src/a - Copy.txt", "src/a - Copy (2).txt"}) {
            LArchiveItem item;
            LHeadlessProgress progress;
            ASSERT_TRUE(zip.archive.AddFile(&progress, (dir / "src/a.txt").c_str(), "src", &item, 0));
            EXPECT_EQ(std::string(item.folder.c_str()) + "/" + item.name.c_str(), want);
            EXPECT_FALSE(item.isFolder);
            EXPECT_EQ(item.size, 5000u);
            // The packed size depends on compression and encryption, so it is held to a range:
            // more than nothing, and no more than the 5000 bytes of the source.
            EXPECT_GT(item.packedSize, 0u);
            EXPECT_LE(item.packedSize, 5000u);
            struct stat st;
            ASSERT_EQ(stat((dir / "src/a.txt").c_str(), &st), 0);
            EXPECT_EQ(item.time, st.st_mtime);
        }
        EXPECT_TRUE(UnzipTestsOk(path, password));
        std::map<std::string, std::string> entries = ReadEntries(path, password);
        EXPECT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries["src/a - Copy (2).txt"], std::string(5000, 'a'));
        LZipDirectory directory;
        ASSERT_TRUE(LZipReadCentralDirectory(directory, path.c_str()));
        ASSERT_TRUE(LZipFindEntry(directory, "src/a - Copy.txt"));
        // LZipFindEntry has made the entry the current one. It must be encrypted exactly when a
        // password was set; the entry that zip had stored before stays readable either way.
        EXPECT_EQ(directory.Current()->IsEncrypted(), *password != 0);
    }
}

// The stored date of an added file is its local time; a file older than the
// form's first day (1980-01-01) is dated that day, not some day the fields
// wrap around to.
TEST(ZipEdit, AddedFilesOlderThanTheDateFormAreDatedItsFirstDay) {
    ScopedTempDir dir;
    ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
    const struct {
        // The first group is the local time given to the file, the second what the archive should
        // state. For a date before 1980 the hour falls to 0 as well: 1979-12-31 23:00 becomes
        // 1980-01-01 00:00.
        const char* name;
        int year, month, day, hour;
        int storedYear, storedMonth, storedDay, storedHour;
    } cases[] = {
        {"epoch.txt", 1970, 1, 2, 12, 1980, 1, 1, 0},
        {"eve.txt", 1979, 12, 31, 23, 1980, 1, 1, 0},
        {"first.txt", 1980, 1, 1, 12, 1980, 1, 1, 12},
        {"later.txt", 2024, 5, 6, 7, 2024, 5, 6, 7},
    };
    LStringList sources;
    for (const auto& c : cases) {
        const std::string file = dir / ("src/" + std::string(c.name));
        ASSERT_TRUE(WriteFile(file, c.name));
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        // Leaves it to mktime to find out whether summer time applies, so the hour means local
        // time in any time zone.
        local.tm_isdst = -1;
        // The first element is the access time, set to now; the second is the modification time,
        // the one the archive stores.
        const timespec times[2] = {{0, UTIME_NOW}, {std::mktime(&local), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        sources.Add(file.c_str());
    }
    const std::string path = dir / "dated.zip";
    ASSERT_TRUE(WriteStoredZip(path, {{"kept.txt", "kept"}}));
    {
        OpenZip zip(path);
        LHeadlessProgress progress;
        ASSERT_TRUE(zip.archive.AddFiles(&progress, &sources, 0, (dir / "src/x").c_str(), ""))
            << zip.archive.errorText.c_str();
    }
    EXPECT_TRUE(UnzipTestsOk(path));
    LZipDirectory directory;
    ASSERT_TRUE(LZipReadCentralDirectory(directory, path.c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LZipFindEntry(directory, c.name));
        // The date packs the years since 1980, the month and the day into 7, 4 and 5 bits:
        // 2024-05-06 is 44 << 9 | 5 << 5 | 6 = 22694. For 1970 the year would be -10, which in 7
        // bits reads as 118, the year 2098.
        const std::uint16_t date = directory.Current()->DosDate();
        const std::uint16_t time = directory.Current()->DosTime();
        EXPECT_EQ(1980 + (date >> 9), c.storedYear);
        EXPECT_EQ((date >> 5) & 0x0F, c.storedMonth);
        EXPECT_EQ(date & 0x1F, c.storedDay);
        EXPECT_EQ(time >> 11, c.storedHour);
        EXPECT_EQ((time >> 5) & 0x3F, 0);
    }
}

TEST(ZipEdit, AddFolderEntryAddsTheTreeBelowTheTarget) {
    ScopedTempDir dir;
    const std::string tree = dir / "f";
    // The empty name comes first because it makes the tree folder itself, in which the others are
    // made.
    for (const char* sub : {"", "/empty", "/sub", "/sub/inner-empty"}) ASSERT_EQ(mkdir((tree + sub).c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(tree + "/a.txt", "a"));
    ASSERT_TRUE(WriteFile(tree + "/sub/-b [1].txt", "b"));
    ASSERT_TRUE(WriteFile(tree + "/.DS_Store", "mac"));
    ASSERT_TRUE(WriteFile(dir / "outside.txt", "outside"));
    // One link leads to a file, the other to the folder that holds the tree. The expected entries
    // show the first stored with the content of its target and nothing of the second, which would
    // otherwise lead round in a circle.
    ASSERT_EQ(symlink((dir / "outside.txt").c_str(), (tree + "/link.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir.path().c_str(), (tree + "/loop").c_str()), 0);
    const std::string path = tree + "/self.zip";  // the archive inside the tree it takes in
    OpenZip zip(path);
    ASSERT_TRUE(zip.archive.EnsureArchiveFile(path.c_str(), true));
    LHeadlessProgress progress;
    ASSERT_TRUE(zip.archive.AddFolderEntry("f", dir.path().c_str(), &progress, "in/$(x)"))
        << zip.archive.errorText.c_str();
    // A folder gets an entry of its own when it is empty; "sub" is implied by its files.
    // ".DS_Store" and the archive itself are missing on purpose.
    const std::map<std::string, std::string> want = {
        {"in/$(x)/f/a.txt", "a"},          {"in/$(x)/f/empty/", ""},
        {"in/$(x)/f/link.txt", "outside"}, {"in/$(x)/f/sub/-b [1].txt", "b"},
        {"in/$(x)/f/sub/inner-empty/", ""},
    };
    EXPECT_EQ(ReadEntries(path), want);
    EXPECT_TRUE(UnzipTestsOk(path));
    // Again: the same names are replaced, not added twice.
    ASSERT_TRUE(WriteFile(tree + "/a.txt", "a again"));
    ASSERT_TRUE(zip.archive.AddFolderEntry("f", dir.path().c_str(), &progress, "in/$(x)"));
    EXPECT_EQ(ReadEntries(path)["in/$(x)/f/a.txt"], "a again");
    // Counts the stored names, since the map would hide an entry that had been added a second
    // time.
    EXPECT_EQ(ZipinfoNames(path).size(), want.size());
}

TEST(ZipEdit, AddFolderWithZipToolMakesJustTheFolder) {
    ScopedTempDir dir;
    const std::string path = MakeArchive(dir, Flavours()[0]);
    const std::set<std::string> before = NamesOf(path);
    OpenZip zip(path);
    ASSERT_TRUE(zip.archive.PrepareWorkingFolder());
    // The working folder already holds a "docs" with a file in it. The expected names show that
    // this file must not get into the archive along with the new folder.
    ASSERT_EQ(mkdir((std::string(zip.archive.workingFolder.c_str()) + "/docs").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(std::string(zip.archive.workingFolder.c_str()) + "/docs/stale.txt", "stale"));
    ItemList folder;
    // The leading '-' would be read as an option and "$(y)" as a command if the name reached a
    // tool or a shell unprotected.
    folder.Add("docs", "-$(y) [1]", true);
    ASSERT_TRUE(zip.archive.AddFolderWithZipTool(nullptr, folder.head)) << zip.archive.errorText.c_str();
    std::set<std::string> want = before;
    want.insert("docs/-$(y) [1]/");
    EXPECT_EQ(NamesOf(path), want);
    EXPECT_TRUE(UnzipTestsOk(path));
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"tree", "zip.zip"}));
    // Only the working folder is left in the temporary folder.
    EXPECT_EQ(FolderNames(zip.archive.temporaryFolder.c_str()), std::vector<std::string>{"zip.zip"});
    ItemList bad;
    // A name that climbs out of its folder with ".." has to be refused.
    bad.Add("docs", "../up", true);
    EXPECT_FALSE(zip.archive.AddFolderWithZipTool(nullptr, bad.head));
}

TEST(ZipEdit, RevertTakesTheAddedItemsOutAgain) {
    ScopedTempDir dir;
    const std::string path = MakeArchive(dir, Flavours()[0]);
    ItemList added;
    // Covers a file at the root, a file in a folder and a whole folder, whose removal must also
    // take "docs/sub/deep.txt".
    added.Add("", "top.txt").Add("docs", "-x[1].txt").Add("docs", "sub", true);
    OpenZip zip(path);
    LHeadlessProgress progress;
    zip.archive.RevertChanges(&progress, path.c_str(), dir.path().c_str(), added.head);
    EXPECT_EQ(progress.StatusText(0), "Reverting ...");
    std::set<std::string> names = NamesOf(path);
    for (const char* gone : {"top.txt", "docs/-x[1].txt", "docs/sub/", "docs/sub/deep.txt"})
        EXPECT_EQ(names.count(gone), 0u) << gone;
    // Lies in the same folder as the removed items but was not on the list, so it has to stay.
    EXPECT_EQ(names.count("docs/ lead.txt"), 1u);
    EXPECT_TRUE(UnzipTestsOk(path));
}

// Archives are changed where they lie, whatever their paths hold: nothing is
// moved into the caches folder or given an ASCII name for the tools.
TEST(ZipEdit, ArchivesWithAnyPathAreChangedWhereTheyLie) {
    ScopedTempDir dir;
    const std::string path = MakeArchive(dir, Flavours()[0]);
    const std::string odd = dir / "-\xc3\xa9t\xc3\xa9 [1] $(touch x) 'q\".zip";
    ASSERT_EQ(rename(path.c_str(), odd.c_str()), 0);
    ASSERT_TRUE(WriteFile(dir / "new.txt", "new"));
    LShortString caches;
    ASSERT_TRUE(GetCachesFolder(caches));
    OpenZip zip(odd);
    // The caches folder is shared with whatever else runs, so it is compared with its state before
    // the changes and not expected to be empty.
    const std::vector<std::string> cachesBefore = FolderNames(caches.c_str());
    LHeadlessProgress progress;
    ItemList gone;
    gone.Add("", "top.txt");
    EXPECT_TRUE(zip.archive.DeleteItems(&progress, odd.c_str(), gone.head));
    ItemList item;
    item.Add("keep", "x.txt");
    ItemList target;
    target.Add("", "moved.txt");
    EXPECT_TRUE(zip.archive.RenameItem(&progress, odd.c_str(), item.head, target.head));
    LArchiveItem added;
    EXPECT_TRUE(zip.archive.AddFile(&progress, (dir / "new.txt").c_str(), "", &added, 0));
    std::set<std::string> names = NamesOf(odd);
    EXPECT_EQ(names.count("top.txt"), 0u);
    // The rename gave just a new name, so the file stays in "keep"; a delete, a rename and an
    // addition have now all gone through the odd path.
    EXPECT_EQ(names.count("keep/moved.txt"), 1u);
    EXPECT_EQ(names.count("new.txt"), 1u);
    EXPECT_TRUE(UnzipTestsOk(odd));
    EXPECT_EQ(FolderNames(caches.c_str()), cachesBefore);
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"-\xc3\xa9t\xc3\xa9 [1] $(touch x) 'q\".zip",
                                                                 "new.txt", "tree"}));
}

TEST(ZipEdit, EnsureArchiveFileMakesAnEmptyArchiveOrSaysWhyNot) {
    ScopedTempDir dir;
    LZipArchive zip;
    const std::string fresh = dir / "new $(x).zip";
    EXPECT_TRUE(zip.EnsureArchiveFile(fresh.c_str(), false));
    EXPECT_EQ(ReadFile(fresh), std::string("PK\5\6", 4) + std::string(20, '\0'));
    // Asking again for an archive that exists succeeds too.
    EXPECT_TRUE(zip.EnsureArchiveFile(fresh.c_str(), false));

    const std::string missing = dir / "no/such/folder/x.zip";
    // With true as second argument the failure is returned without a question. The answerer is set
    // up after this call, and the single box counted below belongs to the next one.
    EXPECT_FALSE(zip.EnsureArchiveFile(missing.c_str(), true));
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    EXPECT_FALSE(zip.EnsureArchiveFile(missing.c_str(), false));
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Access Denied");
    // The message names the folder that would hold the archive, not the archive's own path.
    EXPECT_EQ(answers.boxes()[0].text, "You do not have permission to write and create a Zip Archive in the default "
                                       "folder:  " +
                                           dir / "no/such/folder" +
                                           " \r\nPlease create the archive in a different folder, or change the "
                                           "permission for this folder.");
    EXPECT_EQ(answers.boxes()[0].buttons, std::vector<std::string>{"OK"});
}
