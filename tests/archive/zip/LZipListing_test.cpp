/*
 * Lists zip archives with LZipArchive and compares the names with those zipinfo gives, or with
 * fixed lists where the fixture is built by hand. Fixtures come from the zip and 7zz tools, from a
 * writer of stored entries, or from patching the bytes of a finished archive. Most cases then pass
 * a fresh Listing to List, which sets the path, reads the contents and copies the names out, while
 * the archive object stays at hand for its items, flags and error text. The others call
 * LZipArchive directly, for split part lookup, cancelling, entry search and plain answers.
 */
#include "archive/zip/LZipArchive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipVolumes.h"
#include "foundation/files/LFolders.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// A small tree: nested and empty folders, a name with blanks, non-ASCII names.
void MakeTree(const std::string& root) {
    // The root must not exist yet, or mkdir fails. A fatal assertion in a void helper leaves only
    // the helper, so the calling test carries on and shows the damage in its own checks.
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    // Parents stand before their children, because mkdir makes one level at a time: "/sub" has to
    // be there before "/sub/deep".
    for (const char* folder : {"/sub", "/sub/deep", "/empty", "/sub/Ünï cödé"}) {
        ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0);
    }
    ASSERT_TRUE(WriteFile(root + "/with space.txt", "spaces\n"));
    ASSERT_TRUE(WriteFile(root + "/sub/größe.txt", "utf-8\n"));
    ASSERT_TRUE(WriteFile(root + "/sub/deep/x.bin", std::string(3000, 'x')));
    ASSERT_TRUE(WriteFile(root + "/sub/Ünï cödé/a.txt", "a"));
    ASSERT_TRUE(WriteFile(root + "/A.txt", "upper"));
}

// Runs the tool inside the folder, so the archive and source names in argv can be relative and the
// stored entry names carry no temporary path.
void Zip(const std::vector<std::string>& argv, const std::string& folder) {
    ToolRun run = RunTool(argv, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
}

// The result starts as Failed, so a List that stops early at its path assertion cannot pass for a
// successful read.
struct Listing {
    LArchiveResult result = LArchiveResult::Failed;
    std::vector<std::string> names;
    // Kept beside the copied names because the tests walk its item list and read its flags and
    // error text after List has returned.
    LZipArchive archive;
};

// Expects a new Listing. The path is set before the read, and the names are taken whatever the
// result was, so a failed read with no items gives no names.
void List(Listing& listing, const std::string& path) {
    ASSERT_TRUE(listing.archive.SetArchivePath(path.c_str()));
    listing.result = listing.archive.ReadContents(path.c_str(), nullptr);
    listing.names = ListedNames(listing.archive.items);
}

// The names zipinfo lists, less those the listing leaves out on purpose.
std::vector<std::string> ExpectedNames(const std::string& path) {
    // The first test is on a prefix, the second on the whole name: "__MACOSX/._file.txt" and a
    // top-level ".DS_Store" are dropped, while "keep/.DS_Store" stays.
    std::vector<std::string> names;
    for (const std::string& name : ZipinfoNames(path))
        if (name.compare(0, 8, "__MACOSX") != 0 && name != ".DS_Store") names.push_back(name);
    return names;
}

// Every item is in list order after the one before it.
void ExpectSorted(const LArchiveItem* head) {
    // Asks whether the later item precedes the earlier one, so neighbours that compare equal pass.
    // An empty or one-item list passes without a check, which is why callers look for missing
    // names separately.
    for (const LArchiveItem* item = head; item && item->next; item = item->next)
        EXPECT_FALSE(LArchiveItemPrecedes(*item->next, *item)) << item->name.c_str() << " / " << item->next->name.c_str();
}

}  // namespace

// Runs one tree through five ways of packing it. The order is checked on the linked list itself,
// apart from the comparison of names.
TEST(ZipListing, EqualsZipinfoForArchivesOfTheTools) {
    ScopedTempDir dir;
    MakeTree(dir / "tree");
    // Holds 200000 letters and five digits, 200005 bytes in all; only the zip64 case packs it.
    ASSERT_TRUE(WriteFile(dir / "big.bin", std::string(200000, 'q') + std::to_string(12345)));
    const struct {
        const char* name;
        std::vector<std::string> argv;
    } cases[] = {
        {"deflate.zip", {"zip", "-q", "-r", "deflate.zip", "tree"}},
        {"store.zip", {"zip", "-q", "-0", "-r", "store.zip", "tree"}},
        {"zip64.zip", {"zip", "-q", "-fz", "-r", "zip64.zip", "tree", "big.bin"}},
        {"encrypted.zip", {"zip", "-q", "-P", "secret", "-r", "encrypted.zip", "tree"}},
        {"sevenzip.zip", {"7zz", "a", "-tzip", "-bd", "sevenzip.zip", "tree"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Zip(c.argv, dir.path());
        Listing listing;
        List(listing, dir / c.name);
        EXPECT_EQ(listing.result, LArchiveResult::Done);
        EXPECT_EQ(listing.names, ExpectedNames(dir / c.name));
        EXPECT_FALSE(listing.names.empty());
        ExpectSorted(listing.archive.items);
        // The right side is true for one case alone, so this also checks that the four unencrypted
        // archives do not report a password.
        EXPECT_EQ(listing.archive.hasPassword, std::string(c.name) == "encrypted.zip");
        EXPECT_TRUE(listing.archive.editable);
        // The listing tells how many items it made; a failed one none.
        EXPECT_EQ(listing.archive.listedItemCount, listing.names.size());
        // Reuses the archive object that has just listed a filled archive. The count was above
        // zero, so the 0 expected next shows that a failed read clears it.
        EXPECT_EQ(listing.archive.ReadContents((dir / "missing.zip").c_str(), nullptr), LArchiveResult::Failed);
        EXPECT_EQ(listing.archive.listedItemCount, 0u);
    }
}

// A zip64 entry can keep its sizes in an extra field, with only a marker in the 32-bit fields.
// Stored without compression, "hello zip64" takes 5 + 1 + 5 = 11 bytes both packed and unpacked.
TEST(ZipListing, SizesOfZip64EntriesAreTheRealOnes) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "a.txt", "hello zip64"));
    Zip({"zip", "-q", "-fz", "-0", "z.zip", "a.txt"}, dir.path());
    Listing listing;
    List(listing, dir / "z.zip");
    ASSERT_EQ(listing.result, LArchiveResult::Done);
    // Fatal, because the next two lines read through the pointer.
    ASSERT_NE(listing.archive.items, nullptr);
    EXPECT_EQ(listing.archive.items->size, 11u);
    EXPECT_EQ(listing.archive.items->packedSize, 11u);
}

TEST(ZipListing, SplitArchiveIsReadAcrossItsParts) {
    ScopedTempDir dir;
    MakeTree(dir / "tree");
    // The noise sets the number of parts: 64k is 65536 bytes, and 150000 bytes that hardly shrink
    // fill two such parts and run into a third. Text that packs well would leave too few.
    ASSERT_TRUE(WriteFile(dir / "tree/noise.bin", Noise(150000)));
    Zip({"zip", "-q", "-r", "-s", "64k", "split.zip", "tree"}, dir.path());
    ASSERT_TRUE(LFileExists((dir / "split.z02").c_str())) << "the fixture needs three parts";
    Listing listing;
    List(listing, dir / "split.zip");
    EXPECT_EQ(listing.result, LArchiveResult::Done);
    EXPECT_EQ(listing.names, ExpectedNames(dir / "split.zip"));
    EXPECT_TRUE(listing.archive.multiVolume);
    EXPECT_FALSE(listing.archive.editable);
    // Copied into a vector for front, back and size. The order matters: numbered parts first, and
    // the .zip last, as it is the final part and holds the end record.
    std::vector<std::string> volumes;
    for (std::uint64_t i = 0; i < listing.archive.volumeNames.count; ++i)
        volumes.push_back(listing.archive.volumeNames[i]);
    ASSERT_GE(volumes.size(), 3u);
    EXPECT_EQ(volumes.front(), dir / "split.z01");
    EXPECT_EQ(volumes[1], dir / "split.z02");
    EXPECT_EQ(volumes.back(), dir / "split.zip");
    EXPECT_TRUE(LZipArchive::IsSplitZip((dir / "split.zip").c_str()));

    // Without a part the archive cannot be read.
    ASSERT_EQ(unlink((dir / "split.z02").c_str()), 0);
    // A new Listing, so the null items and the error text checked below come from this read and
    // not from the earlier good one.
    Listing missing;
    List(missing, dir / "split.zip");
    EXPECT_EQ(missing.result, LArchiveResult::Failed);
    EXPECT_FALSE(missing.archive.errorText.IsEmpty());
    EXPECT_EQ(missing.archive.items, nullptr);
}

// Pins which name wins when several spell the same part number: the one with the fewest leading
// zeros. For part 3, "a.z3" beats "a.z03", which beats "a.z003". For part 12, "a.z120" does not
// count, being another number, nor does "b.z12", having another base name.
TEST(ZipListing, SplitPartNames) {
    ScopedTempDir dir;
    const struct {
        std::vector<const char*> present;
        unsigned part;
        const char* want;  // null: none found
    } cases[] = {
        {{"a.z3", "a.z03", "a.z003"}, 3, "a.z3"},
        {{"a.z03", "a.z003"}, 3, "a.z03"},
        {{"a.z003"}, 3, "a.z003"},
        {{"a.z12"}, 12, "a.z12"},
        {{"a.z012", "a.z0012"}, 12, "a.z012"},
        {{"a.z120", "b.z12"}, 12, nullptr},
        {{}, 1, nullptr},
    };
    for (const auto& c : cases) {
        // A folder of its own for each case, since a file left from the case before could be found
        // in place of the wanted one.
        ScopedTempDir d;
        for (const char* name : c.present) ASSERT_TRUE(WriteFile(d / name, "x"));
        LShortString found;
        // The base path is passed without an extension; the lookup adds the ".z" and the digits.
        bool ok = LZipArchive::FindSplitPart(found, (d / "a").c_str(), c.part);
        EXPECT_EQ(ok, c.want != nullptr) << c.part;
        if (c.want) {
            EXPECT_EQ(std::string(found.c_str()), d / c.want);
        }
    }
}

// Ten entries go in and seven names come out: the two under "__MACOSX" and the top-level
// ".DS_Store" are left out. Backslashes count as folder separators, so "dir\\" is listed as the
// folder "dir/".
TEST(ZipListing, OddNamesWrittenByOurRecordWriter) {
    ScopedTempDir dir;
    const std::string path = dir / "odd.zip";
    ASSERT_TRUE(WriteStoredZip(path, {{"dir\\sub\\file.txt", "backslashes"},
                                      {"dir\\", ""},
                                      {"__MACOSX/._file.txt", "resource fork"},
                                      {"__MACOSX/", ""},
                                      {".DS_Store", "finder"},
                                      {"keep/.DS_Store", "kept"},
                                      {"name with  spaces .txt", "s"},
                                      {"日本語/ファイル.txt", "utf-8"},
                                      {"readme", "1"},
                                      {"other/README", "2"}}));
    const std::string before = ReadFile(path);
    Listing listing;
    List(listing, path);
    ASSERT_EQ(listing.result, LArchiveResult::Done);
    const std::vector<std::string> want = {"dir/", "dir/sub/file.txt", "keep/.DS_Store", "name with  spaces .txt",
                                           "other/README", "readme", "日本語/ファイル.txt"};
    EXPECT_EQ(listing.names, want);
    // Listing reads '\\' as '/' in memory and never writes to the file.
    EXPECT_EQ(ReadFile(path), before);
    // The repair writes the names with '/' through a replacement file:
    // zipinfo then agrees.
    ASSERT_EQ(LZipArchive::RepairEntryNames(nullptr, path.c_str(), nullptr), LTaskResult::Done);
    // Reads the names through zipinfo, so the repair is judged by another program and not by the
    // code that wrote it.
    EXPECT_EQ(ExpectedNames(path), want);
    // Searches the whole file, so names in the local headers count as well as those in the
    // directory. The entries' contents hold no backslash of their own.
    EXPECT_EQ(ReadFile(path).find('\\'), std::string::npos);
    // Equal names keep the reverse of the archive's order.
    const LArchiveItem* item = listing.archive.items;
    while (item && strcasecmp(item->name.c_str(), "readme") != 0) item = item->next;
    // This list was read before the repair and is still in memory. "readme" was written before
    // "other/README"; the two names are equal when case is ignored, so the later one comes first.
    ASSERT_TRUE(item && item->next);
    EXPECT_STREQ(item->folder.c_str(), "other");
    EXPECT_STREQ(item->next->folder.c_str(), "");
}

// The name holds a backslash, so there is something to convert, yet listing needs no write access:
// the conversion happens in memory.
TEST(ZipListing, ReadOnlyArchiveIsListedWithoutRepair) {
    ScopedTempDir dir;
    const std::string path = dir / "ro.zip";
    ASSERT_TRUE(WriteStoredZip(path, {{"a\\b.txt", "x"}}));
    const std::string before = ReadFile(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    Listing listing;
    List(listing, path);
    EXPECT_EQ(listing.result, LArchiveResult::Done);
    EXPECT_EQ(listing.names, std::vector<std::string>{"a/b.txt"});
    // Root may write read-only files; anyone else must find them unchanged.
    if (geteuid() != 0) {
        EXPECT_EQ(ReadFile(path), before);
    }
}

// The smallest end record has 4 signature bytes and 18 more, 22 in all; the first file has 4 + 20
// = 24, so two bytes follow the record. Both must give Done with a null item list, so null items
// alone do not mean failure.
TEST(ZipListing, EmptyArchives) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "empty24.zip", "PK\5\6" + std::string(20, '\0')));
    ASSERT_TRUE(WriteStoredZip(dir / "empty22.zip", {}));
    for (const char* name : {"empty24.zip", "empty22.zip"}) {
        Listing listing;
        List(listing, dir / name);
        EXPECT_EQ(listing.result, LArchiveResult::Done) << name;
        EXPECT_EQ(listing.archive.items, nullptr) << name;
        EXPECT_TRUE(listing.archive.isEmpty) << name;
        EXPECT_TRUE(ExpectedNames(dir / name).empty()) << name;
    }
}

TEST(ZipListing, ArchivesWithDataInFrontAndSitxBlock) {
    ScopedTempDir dir;
    const std::vector<StoredEntry> entries = {{"a.txt", "A"}, {"f/b.txt", "B"}};
    // The replacements swap 8 bytes for 8, so the block keeps its 128 bytes: "code.zip" fills
    // bytes 2 to 9, and "SITx" ends up in bytes 69 to 72.
    std::string sitx(128, '\0');
    sitx[1] = 0x08;
    sitx.replace(2, 8, "code.zip");
    sitx.replace(65, 8, "????SITx");
    ASSERT_TRUE(WriteStoredZip(dir / "stub.zip", entries, "", std::string(5000, '\x90')));
    ASSERT_TRUE(WriteStoredZip(dir / "sitx.zip", entries, "", sitx));
    const std::vector<std::string> want = {"a.txt", "f/b.txt"};
    Listing stub;
    List(stub, dir / "stub.zip");
    EXPECT_EQ(stub.result, LArchiveResult::Done);
    EXPECT_EQ(stub.names, want);
    Listing withSitx;
    List(withSitx, dir / "sitx.zip");
    EXPECT_EQ(withSitx.result, LArchiveResult::Done);
    EXPECT_EQ(withSitx.names, want);
    // The read succeeds and still sets an error text, here the reason why editing is refused.
    // Callers have to go by the result, not by whether the text is empty.
    EXPECT_FALSE(withSitx.archive.editable);
    EXPECT_STREQ(withSitx.archive.errorText.c_str(),
                 "This Zip archive has an SITx extension and cannot be edited. If you want to add or remove files "
                 "from this archive use \"Convert to standard Zip Archive...\".");
}

// When the end record's directory offset is wrong the records are walked from
// the start of the archive: entries with data descriptors, split parts and
// the SITx block included.
TEST(ZipListing, RecordWalkWhenTheDirectoryOffsetIsWrong) {
    ScopedTempDir dir;
    MakeTree(dir / "tree");
    ASSERT_TRUE(WriteFile(dir / "tree/noise.bin", Noise(150000)));
    ASSERT_TRUE(WriteFile(dir / "stdin.txt", "streamed entry\n"));
    Zip({"zip", "-q", "-r", "plain.zip", "tree"}, dir.path());
    Zip({"zip", "-q", "-P", "pw", "-r", "descriptors.zip", "tree"}, dir.path());
    Zip({"zip", "-q", "-r", "-s", "64k", "split.zip", "tree"}, dir.path());
    std::string sitx(128, '\0');
    sitx[1] = 0x08;
    sitx.replace(2, 8, "code.zip");
    sitx.replace(65, 8, "????SITx");
    ASSERT_TRUE(WriteStoredZip(dir / "sitx.zip", {{"a.txt", "A"}, {"f/", ""}, {"f/b.txt", "B"}}, "", sitx));
    for (const char* name : {"plain.zip", "descriptors.zip", "split.zip", "sitx.zip"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        // Taken before the patch below, because the wanted names must come from a directory that
        // can still be found.
        const std::vector<std::string> want = ExpectedNames(path);
        std::string bytes = ReadFile(path);
        // The directory offset lies 16 bytes into the end record, after the signature (4), two
        // disk numbers (2 + 2), two entry counts (2 + 2) and the directory size (4). The new
        // value, about 2 GB, points far past the end of these files. In the split archive the
        // record is in the .zip part.
        ASSERT_TRUE(PatchFile(path, EndRecordOffset(bytes) + 16, Le32(0x7FFFFFF0)));
        Listing listing;
        List(listing, path);
        EXPECT_EQ(listing.result, LArchiveResult::Done);
        EXPECT_EQ(listing.names, want);
    }
}

// Damages one good archive in many ways. Some kinds must fail; the rest may fail or yield a list,
// but a failure has to leave an error text and no items.
TEST(ZipListing, DamagedArchivesFailCleanly) {
    ScopedTempDir dir;
    MakeTree(dir / "tree");
    Zip({"zip", "-q", "-r", "good.zip", "tree"}, dir.path());
    const std::string good = ReadFile(dir / "good.zip");
    const std::size_t end = EndRecordOffset(good);
    ASSERT_NE(end, std::string::npos);
    // Runs from the first directory record to the end of the file, so the file size less its
    // length gives that record's offset: 1000 bytes with a tail of 300 puts it at 700.
    std::string firstCentral = good.substr(good.find(std::string("PK\1\2", 4)));
    const std::size_t central = good.size() - firstCentral.size();
    // Overwrites as many bytes as it is given in a copy, so the length and the other offsets stay
    // as they were and only the chosen field is wrong.
    auto patched = [&](std::size_t at, const std::string& bytes) {
        std::string copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    const struct {
        const char* what;
        std::string bytes;
        // False does not mean that the read must succeed; it leaves both outcomes open.
        bool mustFail;
    } cases[] = {
        {"empty file", "", true},
        {"not a zip", std::string(5000, 'n'), true},
        // Cut copies are listed from their local headers, and say so.
        {"cut before the end record", good.substr(0, end + 10), false},
        {"cut in the middle", good.substr(0, good.size() / 2), false},
        {"middle cut out", good.substr(0, 200) + good.substr(400), false},
        {"directory size huge", patched(end + 12, Le32(0xFFFFFFF0)), false},
        {"entry count huge", patched(end + 8, Le16(0xFFFF) + Le16(0xFFFF)), false},
        {"directory disk wild", patched(end + 6, Le16(0x7777)), false},
        {"name length huge", patched(central + 28, Le16(0xFFFF)), false},
        {"extra length huge", patched(central + 30, Le16(0xFFF0)), false},
        {"zip64 locator pointing far",
         good.substr(0, end) + "PK\6\7" + Le32(0) + Le32(0xFFFFFFF0) + Le32(0xFFFFFFFF) + Le32(1) + good.substr(end),
         false},
        {"disk count of a huge split", patched(end + 4, Le16(0xFFFF)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFile(dir / "bad.zip", c.bytes));
        Listing listing;
        List(listing, dir / "bad.zip");
        // Rules out Cancelled, which would be wrong here as nothing asked to stop.
        EXPECT_TRUE(listing.result == LArchiveResult::Done || listing.result == LArchiveResult::Failed);
        if (c.mustFail) {
            EXPECT_EQ(listing.result, LArchiveResult::Failed);
        }
        if (listing.result == LArchiveResult::Failed) {
            EXPECT_FALSE(listing.archive.errorText.IsEmpty());
            EXPECT_EQ(listing.archive.items, nullptr);
        }
        // True only when the label starts with "cut ", so "middle cut out" is not held to this
        // message. The text is required even when the result is Done, since the list then covers
        // only what was left.
        if (std::string(c.what).rfind("cut ", 0) == 0) {
            EXPECT_EQ(std::string(listing.archive.errorText.c_str()).rfind("The archive is cut short: ", 0), 0u)
                << listing.archive.errorText.c_str();
        }
    }
}

// Goes from the first directory record through the end record and its comment "note". The masks
// flip the lowest bit, the highest bit and the whole byte: 'P', 0x50, becomes 0x51, 0xD0 and 0xAF.
TEST(ZipListing, EveryFlippedByteOfTheDirectoryIsSurvived) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteStoredZip(dir / "small.zip", {{"a/", ""}, {"a/b.txt", "bee"}, {"c\\d.txt", "dee"}}, "note"));
    const std::string good = ReadFile(dir / "small.zip");
    const std::size_t central = good.find(std::string("PK\1\2", 4));
    for (std::size_t at = central; at < good.size(); ++at) {
        for (unsigned char mask : {0x01, 0x80, 0xFF}) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            ASSERT_TRUE(WriteFile(dir / "flip.zip", bytes));
            LZipDirectory directory;
            // The return value is not looked at, because either answer is allowed; what counts is
            // that the call comes back.
            LZipReadCentralDirectory(directory, (dir / "flip.zip").c_str());
            // The full listing runs for one mask of three, which keeps the number of complete
            // reads to one per byte.
            if (mask != 0xFF) continue;
            Listing listing;
            List(listing, dir / "flip.zip");
            ASSERT_TRUE(listing.result == LArchiveResult::Done || listing.result == LArchiveResult::Failed) << at;
        }
    }
}

// With "1", entries inside a folder whose name starts with a dot disappear, at whatever depth the
// folder is: ".git/config" and "src/.svn/entries" go. A file such as ".hidden.txt" stays, since
// only folders count. "up/../x.txt" goes too, as ".." starts with a dot.
TEST(ZipListing, HiddenFilesSettingDropsHiddenFolders) {
    ScopedTempDir dir;
    const std::string path = dir / "hidden.zip";
    ASSERT_TRUE(WriteStoredZip(path, {{".git/", ""},
                                      {".git/config", "c"},
                                      {"src/.svn/entries", "e"},
                                      {"src/main.c", "m"},
                                      {".hidden.txt", "h"},
                                      {"up/../x.txt", "x"}}));
    const struct {
        const char* setting;
        std::vector<std::string> want;
    } cases[] = {
        {"0", {".git/", ".git/config", ".hidden.txt", "src/.svn/entries", "src/main.c", "up/../x.txt"}},
        {"1", {".hidden.txt", "src/main.c"}},
    };
    for (const auto& c : cases) {
        // Written before the read, which has to pick up the new value each time round the loop.
        ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "HiddenFiles", c.setting));
        Listing listing;
        List(listing, path);
        EXPECT_EQ(listing.names, c.want) << c.setting;
    }
    // Removes the value so that later tests in this process do not inherit it. The comparison
    // above is not fatal, so a mismatch still gets here.
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "HiddenFiles");
}

TEST(ZipListing, CancelLeavesNoItems) {
    ScopedTempDir dir;
    std::vector<StoredEntry> entries;
    for (int i = 0; i < 600; ++i) entries.push_back({std::string("f").append(std::to_string(i)), "x"});
    ASSERT_TRUE(WriteStoredZip(dir / "many.zip", entries));
    // Stops the read at three different polls, with a new progress object and a new archive each
    // time, so no count or item carries over.
    for (int polls : {1, 2, 3}) {
        LHeadlessProgress progress;
        progress.CancelAfterPolls(polls);
        // Built before the read and not passed to it. The single title it holds afterwards shows
        // that the read ran as one task.
        ProgressTaskRecorder runner(progress);
        LZipArchive archive;
        ASSERT_TRUE(archive.SetArchivePath((dir / "many.zip").c_str()));
        EXPECT_EQ(archive.ReadContents((dir / "many.zip").c_str(), nullptr), LArchiveResult::Cancelled) << polls;
        EXPECT_EQ(archive.items, nullptr);
        EXPECT_EQ(runner.titles, std::vector<std::string>{"Reading Contents ..."});
    }
    // The same archive without a cancel gives its 600 items, so the null lists above come from
    // cancelling and not from the fixture.
    LHeadlessProgress progress;
    ProgressTaskRecorder runner(progress);
    LZipArchive archive;
    ASSERT_TRUE(archive.SetArchivePath((dir / "many.zip").c_str()));
    EXPECT_EQ(archive.ReadContents((dir / "many.zip").c_str(), nullptr), LArchiveResult::Done);
    EXPECT_EQ(ListedNames(archive.items).size(), 600u);
    char shown[kLShortStringSize];
    // The temporary folder's path differs from run to run, so the expected text is computed with
    // the shortening function instead of being written out.
    LShortenWithEllipsis(shown, sizeof shown, (dir / "many.zip").c_str(), 50);
    EXPECT_EQ(progress.StatusText(0), shown);
}

TEST(ZipListing, ContainsEntryIgnoresCaseAndSeparators) {
    ScopedTempDir dir;
    const std::string path = dir / "c.zip";
    ASSERT_TRUE(WriteStoredZip(path, {{"Folder\\File.TXT", "x"}, {"top.txt", "y"}}));
    LZipArchive archive;
    ASSERT_TRUE(archive.SetArchivePath(path.c_str()));
    EXPECT_TRUE(archive.ContainsEntry("folder/file.txt"));
    EXPECT_TRUE(archive.ContainsEntry("TOP.TXT"));
    // Only an entry's full name matches. "Folder" occurs just as the leading part of a name and
    // has no entry of its own.
    EXPECT_FALSE(archive.ContainsEntry("folder"));
    LZipDirectory directory;
    ASSERT_TRUE(LZipArchive::ReadCentralDirectory(directory, path.c_str()));
    // The list runs in reverse order of the archive.
    ASSERT_EQ(directory.Count(), 2u);
    // "top.txt" was written last and comes out at index 0, so indexes here cannot be used as
    // positions in the archive.
    EXPECT_EQ(directory.At(0).name, "top.txt");
    // Has to come before GetEntryName, which takes no index and gives the entry this search
    // settled on. That name keeps its stored case, with '/' for the backslash.
    ASSERT_TRUE(archive.FindEntryInDirectory(&directory, "FOLDER/file.txt"));
    LShortString name;
    ASSERT_TRUE(LZipArchive::GetEntryName(directory, name));
    EXPECT_STREQ(name.c_str(), "Folder/File.TXT");
}

// No archive path is set and the file does not exist, so the delete must return false and leave a
// reason. The item lives on the stack and forms a list of one.
TEST(ZipListing, ClassAnswersAndAFailedChangeSaysWhy) {
    LZipArchive archive;
    LArchiveItem item;
    item.name = "a.txt";
    EXPECT_FALSE(archive.DeleteItems(nullptr, "/nonexistent/x.zip", &item));
    EXPECT_FALSE(archive.errorText.IsEmpty());
    EXPECT_STREQ(archive.GetClassName(), "LZipArchive");
    // The level is a digit character, '6' and not the number 6, and this is what a new object
    // answers before it has been set.
    EXPECT_EQ(archive.GetCompressionLevel(), '6');
    archive.SetCompressionLevel('0');
    EXPECT_EQ(archive.GetCompressionLevel(), '0');
    EXPECT_TRUE(archive.SupportsPassword());
    EXPECT_TRUE(archive.IsZipFormat());
}
