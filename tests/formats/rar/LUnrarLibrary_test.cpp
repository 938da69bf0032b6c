// The rar library as the rar class uses it: loaded with dlopen from the
// build tree, driven through its five entry points, on archives written by
// the test generator.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "formats/rar/LRarWideText.h"
#include "formats/rar/LUnrarInterface.h"
#include "tests/formats/rar/RarFixtures.h"
#include "tests/support/TestEnvironment.h"

using tessary::test::FolderEntries;
using tessary::test::PathExists;
using tessary::test::ReadFile;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;
namespace rar = tessary::test::rar;

namespace {

// Drives the rar library through function pointers looked up at run time and checks what it
// reports and what it writes to disk. Unrar() holds the one loaded library for the whole test
// process, and the fixture's SetUp stops a test whose entry points did not resolve. ReadAll then
// makes the full pass: open, read a header, process that entry, repeat until a header read gives a
// code other than success, close. It copies results into a Reading, so the tests compare plain
// values after the archive is closed.
struct Library {
    Library() {
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so it is reached through
        // the dlsym pointers below.
        handle = dlopen(TESSARY_BUILD_ROOT "/lib/tessary/libunrarx64.so", RTLD_LAZY | RTLD_LOCAL);
        // The member initialisers have already run, so after a failed load the pointers are null
        // and Loaded() answers false.
        if (handle == nullptr) return;
        open = reinterpret_cast<RAROpenArchiveExFunction>(dlsym(handle, "RAROpenArchiveEx"));
        close = reinterpret_cast<RARCloseArchiveFunction>(dlsym(handle, "RARCloseArchive"));
        readHeader = reinterpret_cast<RARReadHeaderExFunction>(dlsym(handle, "RARReadHeaderEx"));
        processFile = reinterpret_cast<RARProcessFileWFunction>(dlsym(handle, "RARProcessFileW"));
        setPassword = reinterpret_cast<RARSetPasswordFunction>(dlsym(handle, "RARSetPassword"));
    }
    bool Loaded() const { return open && close && readHeader && processFile && setPassword; }

    // There is no dlclose: the pointers stay valid until the process ends.
    void* handle = nullptr;
    RAROpenArchiveExFunction open = nullptr;
    RARCloseArchiveFunction close = nullptr;
    RARReadHeaderExFunction readHeader = nullptr;
    RARProcessFileWFunction processFile = nullptr;
    RARSetPasswordFunction setPassword = nullptr;
};

Library& Unrar() {
    // Built on the first call and shared from then on, so the library is loaded once however many
    // tests run.
    static Library library;
    return library;
}

std::vector<wchar_t> Wide(const std::string& text) {
    // One element per byte is enough, since a UTF-8 sequence never decodes to more wide characters
    // than it has bytes; the extra one is for the terminator. The 6 bytes of "gr\xC3\xBC\xC3\x9F"
    // need 4 characters plus that zero.
    std::vector<wchar_t> wide(text.size() + 1);
    LRarUtf8ToWide(wide.data(), text, wide.size());
    return wide;
}

struct ListedHeader {
    std::string name;
    unsigned int flags = 0;
    std::uint64_t size = 0;
    std::uint64_t packed = 0;
    unsigned int attributes = 0;
    unsigned int crc = 0;
    int processed = 0;  // what RARProcessFileW answered
};

// The result of one ReadAll pass. The handle is already closed when a test sees it: compare it
// with null, but do not pass it back to the library. After a failed open, entries is empty and end
// is still 0, so check the handle before trusting end.
struct Reading {
    void* handle = nullptr;  // null when the open failed
    unsigned int openResult = 0;
    unsigned int flags = 0;
    std::vector<ListedHeader> entries;
    int end = 0;  // the code that ended the header loop
};

// Opens the archive and reads every header, processing each entry with the
// operation (extracting into destination).
Reading ReadAll(const std::string& path, unsigned int mode, int operation, const std::string& destination = "") {
    Reading run;
    // The open data holds a bare pointer into this buffer, so it has to outlive the open call.
    std::vector<wchar_t> name = Wide(path);
    // The braces zero the fields that are not set here, so the library sees no stray pointers or
    // sizes.
    RAROpenArchiveDataEx open{};
    open.ArcNameW = name.data();
    open.OpenMode = mode;
    run.handle = Unrar().open(&open);
    run.openResult = open.OpenResult;
    run.flags = open.Flags;
    if (run.handle == nullptr) return run;
    std::vector<wchar_t> folder = Wide(destination);
    while (true) {
        // A fresh zeroed header for each round, so nothing of the previous entry can show up in
        // the next one.
        RARHeaderDataEx header{};
        run.end = Unrar().readHeader(run.handle, &header);
        // The normal end of the archive and a real failure both leave here; run.end tells them
        // apart.
        if (run.end != ERAR_SUCCESS) break;
        ListedHeader entry;
        entry.name = LRarWideToUtf8(header.FileNameW);
        entry.flags = header.Flags;
        // Sizes come as two 32-bit halves. The cast comes before the shift, because shifting a
        // 32-bit value by 32 is undefined. A high half of 1 and a low half of 0 give 4294967296.
        entry.size = (static_cast<std::uint64_t>(header.UnpSizeHigh) << 32) | header.UnpSize;
        entry.packed = (static_cast<std::uint64_t>(header.PackSizeHigh) << 32) | header.PackSize;
        entry.attributes = header.FileAttr;
        entry.crc = header.FileCRC;
        // Each header is followed by one process call, which moves the library on to the next
        // entry. Its answer is recorded but does not stop the loop, so a refused entry still lets
        // the tests see the ones after it.
        entry.processed =
            Unrar().processFile(run.handle, operation, destination.empty() ? nullptr : folder.data(), nullptr);
        run.entries.push_back(entry);
    }
    Unrar().close(run.handle);
    return run;
}

// Positions matter to the tests: 1 is the file that gets encrypted, 2 the non-ASCII name, 3 the
// file large enough to split over volumes, and 4 an empty file that comes after it.
std::vector<rar::Entry> SampleEntries() {
    // The b and e after \xBC are written as \x62\x65 because they are hex digits and would
    // otherwise be read as part of the escape before them.
    std::vector<rar::Entry> entries = {{"docs", ""},
                                       {"docs/a.txt", "alpha\n"},
                                       {"docs/\xC3\xBC\x62\x65r/gr\xC3\xBC\xC3\x9F.txt", "utf\n"},
                                       {"big.bin", rar::Noise(7000)},
                                       {"empty.txt", ""}};
    entries[0].folder = true;
    return entries;
}

class UnrarLibrary : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so ReadAll does not call a null
    // pointer.
    void SetUp() override { ASSERT_TRUE(Unrar().Loaded()) << dlerror(); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ / name;
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    ScopedTempDir dir_;
};

TEST_F(UnrarLibrary, ListsAndExtractsBothFormats) {
    for (const bool five : {false, true}) {
        SCOPED_TRACE(five ? "RAR5" : "RAR4");
        const std::string path = Write("x.rar", five ? rar::Rar5Archive(SampleEntries()) : rar::Rar4Archive(SampleEntries()));
        const Reading list = ReadAll(path, RAR_OM_LIST, RAR_EXTRACT);
        ASSERT_NE(list.handle, nullptr);
        EXPECT_EQ(list.end, ERAR_END_ARCHIVE);
        ASSERT_EQ(list.entries.size(), 5u);
        EXPECT_EQ(list.entries[0].flags & RHDF_DIRECTORY, RHDF_DIRECTORY);
        EXPECT_EQ(list.entries[0].attributes & RAR_ATTRIBUTE_FOLDER, RAR_ATTRIBUTE_FOLDER);
        // The name has gone from UTF-8 to the library's wide text and back, and must come out byte
        // for byte.
        EXPECT_EQ(list.entries[2].name, SampleEntries()[2].name);
        EXPECT_EQ(list.entries[3].size, 7000u);
        EXPECT_EQ(list.entries[3].packed, 7000u);
        EXPECT_EQ(list.entries[3].crc, rar::Crc32(SampleEntries()[3].data));
        EXPECT_EQ(list.entries[3].attributes & RAR_ATTRIBUTE_FOLDER, 0u);

        // List mode only moves on: nothing is written.
        EXPECT_FALSE(PathExists(dir_ / "docs"));

        // One folder per format, so files left by the RAR4 pass cannot satisfy the checks of the
        // RAR5 pass.
        const std::string out = dir_ / (five ? "out5" : "out4");
        ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
        const Reading extract = ReadAll(path, RAR_OM_EXTRACT, RAR_EXTRACT, out);
        EXPECT_EQ(extract.end, ERAR_END_ARCHIVE);
        for (const ListedHeader& entry : extract.entries) EXPECT_EQ(entry.processed, ERAR_SUCCESS) << entry.name;
        for (const rar::Entry& entry : SampleEntries()) {
            if (!entry.folder) {
                EXPECT_EQ(ReadFile(out + "/" + entry.name), entry.data) << entry.name;
            }
        }
        EXPECT_TRUE(tessary::test::IsFolder(out + "/docs"));
        struct stat info {};
        ASSERT_EQ(stat((out + "/docs/a.txt").c_str(), &info), 0);
        // 2025-04-12 13:18:02: RAR5 stores it in UTC, RAR4 as an MS-DOS local time.
        std::tm local{};
        // tm_year counts from 1900 and tm_mon from 0, so 125 and 3 mean April 2025.
        local.tm_year = 125;
        local.tm_mon = 3;
        local.tm_mday = 12;
        local.tm_hour = 13;
        local.tm_min = 18;
        // MS-DOS time counts seconds in steps of two: the low five bits of 0x5A8C6A41 are 1, which
        // is second 2.
        local.tm_sec = 2;
        // A negative value lets mktime work out whether daylight saving time applies, so the
        // comparison holds in the machine's own time zone.
        local.tm_isdst = -1;
        EXPECT_EQ(info.st_mtime, five ? 1744463882 : std::mktime(&local));
    }
}

// Stored names that climb out, and a link the destination already holds, are
// never written through.
TEST_F(UnrarLibrary, WritesOnlyBelowTheDestination) {
    // The two folders are siblings, so "../escape.txt" would land in dir_, and anything written
    // through the link would show up in outside.
    const std::string out = dir_ / "out";
    const std::string outside = dir_ / "outside";
    tessary::test::MakeFolders(out);
    tessary::test::MakeFolders(outside);
    ASSERT_EQ(symlink(outside.c_str(), (out + "/linked").c_str()), 0);
    const std::vector<rar::Entry> hostile = {
        {"../escape.txt", "x"}, {"/abs.txt", "abs"}, {"linked/through.txt", "y"}, {"fine.txt", "ok"}};
    const Reading run = ReadAll(Write("h.rar", rar::Rar4Archive(hostile)), RAR_OM_EXTRACT, RAR_EXTRACT, out);
    ASSERT_EQ(run.entries.size(), 4u);
    EXPECT_EQ(run.entries[0].processed, ERAR_ECREATE);
    EXPECT_EQ(run.entries[1].processed, ERAR_SUCCESS);  // the leading '/' is dropped
    EXPECT_EQ(run.entries[2].processed, ERAR_ECREATE);
    EXPECT_EQ(run.entries[3].processed, ERAR_SUCCESS);
    EXPECT_FALSE(PathExists(dir_ / "escape.txt"));
    EXPECT_TRUE(FolderEntries(outside).empty());
    EXPECT_EQ(ReadFile(out + "/abs.txt"), "abs");
    EXPECT_EQ(ReadFile(out + "/fine.txt"), "ok");

    // A stored link leading out is not made; one that stays inside becomes a
    // link, and nothing is written through it.
    std::vector<rar::Entry> linking = {{"to-outside", outside}, {"inside", "."}, {"inside/x.txt", "x"}};
    // The mode's type bits make an entry a symbolic link and its data the target: the first points
    // at the outside folder, the second at its own folder.
    linking[0].mode = 0120777;
    linking[1].mode = 0120777;
    const Reading links = ReadAll(Write("l.rar", rar::Rar4Archive(linking)), RAR_OM_EXTRACT, RAR_EXTRACT, out);
    ASSERT_EQ(links.entries.size(), 3u);
    EXPECT_EQ(links.entries[0].processed, ERAR_ECREATE);
    EXPECT_EQ(links.entries[1].processed, ERAR_SUCCESS);
    // Through the link this path would still end up inside out, yet it is refused: the rule is
    // about passing through a link, not about where it leads.
    EXPECT_EQ(links.entries[2].processed, ERAR_ECREATE);
    // readlink adds no terminator. The zeroed array and the size less one leave a zero after the
    // target.
    char target[256] = {};
    // A negative result means there is no link at this path.
    EXPECT_LT(readlink((out + "/to-outside").c_str(), target, sizeof target - 1), 0);
    ASSERT_GT(readlink((out + "/inside").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), ".");
    EXPECT_TRUE(FolderEntries(outside).empty());

    // A RAR5 hard link is a second name of an entry extracted before.
    std::vector<rar::Entry> twice = {{"first.txt", "same"}, {"second.txt", ""}};
    // The second entry has no data of its own, just the name of the first.
    twice[1].hardLinkTo = "first.txt";
    const Reading hard = ReadAll(Write("h5.rar", rar::Rar5Archive(twice)), RAR_OM_EXTRACT, RAR_EXTRACT, out);
    ASSERT_EQ(hard.entries.size(), 2u);
    EXPECT_EQ(hard.entries[1].processed, ERAR_SUCCESS);
    struct stat first {
    }, second{};
    ASSERT_EQ(stat((out + "/first.txt").c_str(), &first), 0);
    ASSERT_EQ(stat((out + "/second.txt").c_str(), &second), 0);
    // Equal inode numbers show one file with two names; a copy would have its own.
    EXPECT_EQ(first.st_ino, second.st_ino);
}

TEST_F(UnrarLibrary, NeverHandsOutEncryptedData) {
    std::vector<rar::Entry> entries = SampleEntries();
    entries[1].encrypted = true;
    for (const bool five : {false, true}) {
        SCOPED_TRACE(five ? "RAR5" : "RAR4");
        const std::string path = Write("e.rar", five ? rar::Rar5Archive(entries) : rar::Rar4Archive(entries));
        const std::string out = dir_ / (five ? "e5" : "e4");
        tessary::test::MakeFolders(out);
        const Reading run = ReadAll(path, RAR_OM_EXTRACT, RAR_EXTRACT, out);
        ASSERT_EQ(run.entries.size(), 5u);
        EXPECT_EQ(run.entries[1].flags & RHDF_ENCRYPTED, RHDF_ENCRYPTED);
        EXPECT_EQ(run.entries[1].processed, ERAR_UNKNOWN_FORMAT);
        EXPECT_FALSE(PathExists(out + "/docs/a.txt"));
        // The refusal is per entry: big.bin in the same archive still comes out.
        EXPECT_EQ(run.entries[3].flags & RHDF_ENCRYPTED, 0u);
        EXPECT_EQ(run.entries[3].processed, ERAR_SUCCESS);
        // Testing writes nothing, but it has to refuse the encrypted entry with the same code.
        const Reading test = ReadAll(path, RAR_OM_EXTRACT, RAR_TEST);
        EXPECT_EQ(test.entries[1].processed, ERAR_UNKNOWN_FORMAT);
    }
    rar::Options hidden;
    hidden.encryptedHeaders = true;
    for (const std::string& bytes : {rar::Rar4Archive(SampleEntries(), hidden), rar::Rar5Archive(SampleEntries(), hidden)}) {
        const Reading run = ReadAll(Write("h.rar", bytes), RAR_OM_LIST, RAR_SKIP);
        // Opening succeeds and the flag tells the caller why; it is the first header read that
        // fails, so the loop ends with no entries.
        ASSERT_NE(run.handle, nullptr);
        EXPECT_EQ(run.flags & ROADF_ENCHEADERS, ROADF_ENCHEADERS);
        EXPECT_TRUE(run.entries.empty());
        EXPECT_EQ(run.end, ERAR_UNKNOWN_FORMAT);
    }
}

TEST_F(UnrarLibrary, ReadsVolumeSetsOnceAndReportsMissingVolumes) {
    struct Case {
        bool newNumbering;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {true, {"set.part1.rar", "set.part2.rar", "set.part3.rar", "set.part4.rar"}},
        {false, {"old.rar", "old.r00", "old.r01", "old.r02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0]);
        rar::Options options;
        // The 7000 bytes of big.bin split into 2000, 2000, 2000 and 1000, which makes four
        // volumes. The three entries before it sit in the first volume and empty.txt in the last.
        options.volumeDataSize = 2000;
        options.newNumbering = c.newNumbering;
        const std::vector<std::string> volumes = rar::Rar4Volumes(SampleEntries(), options);
        ASSERT_EQ(volumes.size(), c.names.size());
        for (std::size_t i = 0; i < volumes.size(); ++i) Write(c.names[i], volumes[i]);

        const Reading whole = ReadAll(dir_ / c.names[0], RAR_OM_EXTRACT, RAR_TEST);
        EXPECT_EQ(whole.flags & (ROADF_VOLUME | ROADF_FIRSTVOLUME | ROADF_NEWNUMBERING),
                  ROADF_VOLUME | ROADF_FIRSTVOLUME | (c.newNumbering ? ROADF_NEWNUMBERING : 0));
        EXPECT_EQ(whole.end, ERAR_END_ARCHIVE);
        // The set holds eight file blocks, four of them parts of big.bin; the library joins those
        // into one entry. Its packed size is therefore the sum of the parts, and neither split
        // flag remains.
        ASSERT_EQ(whole.entries.size(), 5u);
        EXPECT_EQ(whole.entries[3].packed, 7000u);
        EXPECT_EQ(whole.entries[3].flags & (RHDF_SPLITBEFORE | RHDF_SPLITAFTER), 0u);
        for (const ListedHeader& entry : whole.entries) EXPECT_EQ(entry.processed, ERAR_SUCCESS) << entry.name;

        // Without the last volume the split entry continues into a missing
        // one: it is marked, cannot be extracted, and the listing ends with
        // the volume-open code.
        ASSERT_EQ(rename((dir_ / c.names[3]).c_str(), (dir_ / "moved-away").c_str()), 0);
        const Reading partial = ReadAll(dir_ / c.names[0], RAR_OM_EXTRACT, RAR_TEST);
        EXPECT_EQ(partial.end, ERAR_EOPEN);
        // empty.txt is stored in the volume that was moved away, so four entries are left and
        // big.bin is the last.
        ASSERT_EQ(partial.entries.size(), 4u);
        EXPECT_EQ(partial.entries[3].flags & RHDF_SPLITAFTER, RHDF_SPLITAFTER);
        EXPECT_EQ(partial.entries[3].processed, ERAR_EOPEN);
        const Reading listed = ReadAll(dir_ / c.names[0], RAR_OM_LIST, RAR_EXTRACT);
        EXPECT_EQ(listed.entries.back().processed, ERAR_EOPEN);
        // The volume goes back so that the next pass, which starts at the third one, finds the
        // rest of the set.
        ASSERT_EQ(rename((dir_ / "moved-away").c_str(), (dir_ / c.names[3]).c_str()), 0);

        // Opened at a later volume: the set is read from there on; the entry
        // begun before is marked as continued and is not extracted.
        const Reading later = ReadAll(dir_ / c.names[2], RAR_OM_EXTRACT, RAR_TEST);
        EXPECT_EQ(later.flags & ROADF_FIRSTVOLUME, 0u);
        ASSERT_FALSE(later.entries.empty());
        // The third volume opens with the third part of big.bin.
        EXPECT_EQ(later.entries[0].name, "big.bin");
        EXPECT_EQ(later.entries[0].flags & RHDF_SPLITBEFORE, RHDF_SPLITBEFORE);
        // Which failure code comes back is left open; it just must not be success.
        EXPECT_NE(later.entries[0].processed, ERAR_SUCCESS);
    }
}

TEST_F(UnrarLibrary, FailsCleanlyOnDamage) {
    const std::string whole = rar::Rar4Archive(SampleEntries());
    const std::string out = dir_ / "out";
    tessary::test::MakeFolders(out);
    const Reading cut =
        ReadAll(Write("cut.rar", whole.substr(0, whole.size() - 4000)), RAR_OM_EXTRACT, RAR_EXTRACT, out);
    // Behind big.bin lie 48 bytes, the 41 of the empty.txt block and the 7 of the end block.
    // Cutting 4000 therefore leaves 3048 of its 7000 bytes: its header is whole, its data is
    // short, and empty.txt is gone.
    ASSERT_EQ(cut.entries.size(), 4u);
    EXPECT_EQ(cut.entries[3].processed, ERAR_BAD_DATA);
    // A file whose data ran out must not stay behind half written, while the entries extracted
    // before it remain.
    EXPECT_FALSE(PathExists(out + "/big.bin"));
    EXPECT_TRUE(FolderEntries(out).count("docs") == 1);

    const Reading none = ReadAll(Write("no.rar", "not a rar at all"), RAR_OM_LIST, RAR_SKIP);
    EXPECT_EQ(none.handle, nullptr);
    // Both failed opens give a null handle, so the result code is what separates a file that is no
    // rar from one that cannot be opened. The casts match the unsigned type of openResult.
    EXPECT_EQ(none.openResult, static_cast<unsigned int>(ERAR_BAD_ARCHIVE));
    const Reading missing = ReadAll(dir_ / "missing.rar", RAR_OM_LIST, RAR_SKIP);
    EXPECT_EQ(missing.handle, nullptr);
    EXPECT_EQ(missing.openResult, static_cast<unsigned int>(ERAR_EOPEN));
}

}  // namespace
