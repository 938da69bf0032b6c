/*
 * Exercises adding, listing, testing and extracting zip entries through a minizip library loaded
 * at run time, and the encryption used with it. Archives made here are checked with unzip, 7-Zip
 * and zipinfo-style listings, and archives made by other tools are read back, so both directions
 * are covered. Tests that touch files work in their own temporary folder. The library choice is
 * shared by the whole process, so the test that changes it must restore it before it ends.
 */
#include "archive/zip/MinizipRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/zip/LZipCrypto.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/MinizipApi.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFolders.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// Text that compresses.
std::string Text(std::size_t size) {
    std::string text;
    while (text.size() < size) text += "The quick brown fox jumps over the lazy dog. ";
    // The loop adds 45 characters at a time and may overshoot: Text(5000) grows to 5040 and is cut
    // back here.
    text.resize(size);
    return text;
}

// The files a round trip carries: empty, small, compressible and not.
const std::vector<std::pair<std::string, std::string>>& Payload() {
    // Built on the first call and then kept, so the bytes written to disk and the bytes compared
    // later come from the same strings.
    static const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.txt", ""}, {"small.txt", "x"}, {"text.txt", Text(300000)}, {"noise.bin", Noise(70000)}};
    return files;
}

// The folder must not exist yet, as mkdir fails otherwise. A failed assertion leaves only this
// helper, not the test that called it.
void MakePayload(const std::string& folder) {
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (const auto& [name, data] : Payload()) ASSERT_TRUE(WriteFile(folder + "/" + name, data));
}

// Maps each entry name to its method number, with +crypt added when encrypted: a deflated,
// encrypted entry gives 8+crypt. An archive that can't be read gives an empty map, and looking up
// a name in it yields an empty string that matches no method.
std::map<std::string, std::string> EntryMethods(const std::string& archive) {
    LZipDirectory directory;
    std::map<std::string, std::string> methods;
    if (!LZipReadCentralDirectory(directory, archive.c_str())) return methods;
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        const LZipDirectoryEntry& e = directory.At(i);
        methods[e.name] = std::to_string(e.Method()) + (e.IsEncrypted() ? "+crypt" : "");
    }
    return methods;
}

}  // namespace

TEST(Minizip, TableLoadsTheSystemLibrary) {
    EXPECT_TRUE(EnsureMinizipApi());
    EXPECT_TRUE(IsMinizipApiLoaded(TheMinizipApi()));
}

TEST(Minizip, MissingOrIncompleteLibraryFailsEveryRoutine) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "a.txt", "a"));
    // The first name can't be opened at all. The second is zlib, which does open but lacks the
    // minizip functions, so loading has to check for the functions and not just for the library.
    for (const char* library : {"libnot-there.so.7", "libz.so.1"}) {
        LSetMinizipLibraryForTesting(library);
        EXPECT_FALSE(EnsureMinizipApi()) << library;
        EXPECT_FALSE(MinizipAddFile((dir / "x.zip").c_str(), "a.txt", dir.path().c_str(), 0, '6', nullptr));
        // With no library, the failed addition must not leave a new archive either.
        EXPECT_FALSE(LFileExists((dir / "x.zip").c_str()));
        std::vector<MinizipListEntry> list;
        EXPECT_FALSE(MinizipListEntries(list, (dir / "x.zip").c_str()));
    }
    // Returns to the default library, and the next line shows that an earlier failed load doesn't
    // stick. The loop uses expectations, not assertions, so this reset is reached even when a
    // check fails.
    LSetMinizipLibraryForTesting(nullptr);
    EXPECT_TRUE(EnsureMinizipApi());
}

TEST(Minizip, EmptyZipFileIsTwentyFourBytesAndNeverReplacesAFile) {
    ScopedTempDir dir;
    ASSERT_TRUE(CreateEmptyZipFile((dir / "e.zip").c_str()));
    // Four signature bytes and 20 zeros make 24. The end record itself takes 22 bytes, so both
    // readers below must find it with two more bytes behind it.
    EXPECT_EQ(ReadFile(dir / "e.zip"), "PK\5\6" + std::string(20, '\0'));
    // Even an empty archive made by the same call counts as an existing file.
    EXPECT_FALSE(CreateEmptyZipFile((dir / "e.zip").c_str()));
    ASSERT_TRUE(WriteFile(dir / "keep.zip", "precious"));
    EXPECT_FALSE(CreateEmptyZipFile((dir / "keep.zip").c_str()));
    EXPECT_EQ(ReadFile(dir / "keep.zip"), "precious");
    LZipDirectory directory;
    EXPECT_TRUE(LZipReadCentralDirectory(directory, (dir / "e.zip").c_str()));
    EXPECT_TRUE(directory.IsEmpty());
    std::vector<MinizipListEntry> list;
    EXPECT_TRUE(MinizipListEntries(list, (dir / "e.zip").c_str()));
    EXPECT_TRUE(list.empty());
}

// Walks one tree through adding, listing and extracting. Files are stored under the added folder's
// name, src/, and that prefix is recreated below the destination on extraction.
TEST(Minizip, AddedFolderTreeListsAndExtractsWhole) {
    ScopedTempDir dir;
    MakePayload(dir / "src");
    ASSERT_EQ(mkdir((dir / "src/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "src/sub/empty").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(dir / "src/sub/deep.txt", "deep"));
    ASSERT_TRUE(WriteFile(dir / "src/.DS_Store", "finder"));
    const std::string archive = dir / "out/a.zip";
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    ASSERT_TRUE(MinizipAddFile(archive.c_str(), "src", dir.path().c_str(), 0, '6', nullptr));
    // Five names are expected: .DS_Store is left out, and neither src/sub/ nor src/sub/empty/ gets
    // an entry because the tree as a whole has files.
    EXPECT_EQ(ZipinfoNames(archive), (std::vector<std::string>{"src/empty.txt", "src/noise.bin", "src/small.txt",
                                                               "src/sub/deep.txt", "src/text.txt"}));
    EXPECT_EQ(RunTool({"unzip", "-tq", archive}).exitCode, 0);
    // An empty tree adds one folder entry; a second addition keeps the first.
    ASSERT_EQ(mkdir((dir / "bare").c_str(), 0755), 0);
    // Nothing below bare is a file, so the whole tree comes down to the entry bare/, and inner
    // isn't listed. With the five earlier entries that makes six.
    ASSERT_EQ(mkdir((dir / "bare/inner").c_str(), 0755), 0);
    ASSERT_TRUE(MinizipAddFileToFolder(archive.c_str(), "bare", dir.path().c_str(), 1, nullptr));
    std::vector<std::string> names = ZipinfoNames(archive);
    EXPECT_EQ(std::count(names.begin(), names.end(), "bare/"), 1);
    EXPECT_EQ(names.size(), 6u);

    std::vector<MinizipListEntry> list;
    ASSERT_TRUE(MinizipListEntries(list, archive.c_str()));
    ASSERT_EQ(list.size(), 6u);
    for (const MinizipListEntry& entry : list) {
        if (std::string(entry.name.c_str()) == "src/text.txt") {
            // The listed size is the unpacked size, although the entry is compressed.
            EXPECT_EQ(entry.size, 300000u);
        }
    }
    const std::string out = dir / "extracted";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    for (const auto& [name, data] : Payload()) {
        int error = 1;
        ASSERT_TRUE(MinizipExtractEntryWithPassword(archive.c_str(), ("src/" + name).c_str(), out.c_str(), nullptr,
                                                    &error))
            << name;
        EXPECT_EQ(error, kMinizipOk);
        EXPECT_EQ(ReadFile(out + "/src/" + name), data) << name;
    }
    struct stat source, extracted;
    ASSERT_EQ(stat((dir / "src/text.txt").c_str(), &source), 0);
    ASSERT_EQ(stat((out + "/src/text.txt").c_str(), &extracted), 0);
    // Zip's DOS timestamps count in steps of two seconds, so the restored time may differ from the
    // source by up to that much.
    EXPECT_LE(std::llabs(static_cast<long long>(source.st_mtime - extracted.st_mtime)), 2);
}

// Method 0 is stored and 8 is deflated. Only the level '0' stores; a character that isn't a digit,
// such as 'x', is accepted and still deflates.
TEST(Minizip, LevelsChooseTheMethod) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "t.txt", Text(5000)));
    const struct {
        char level;
        const char* method;
    } cases[] = {{'0', "0"}, {'1', "8"}, {'9', "8"}, {'x', "8"}};
    for (const auto& c : cases) {
        // A separate archive for each level, such as l0.zip, keeps an earlier entry from being
        // read in place of the new one.
        const std::string archive = dir / (std::string("l") + c.level + ".zip");
        ASSERT_TRUE(MinizipAddFile(archive.c_str(), "t.txt", dir.path().c_str(), 0, c.level, nullptr));
        EXPECT_EQ(EntryMethods(archive)["t.txt"], c.method) << c.level;
        EXPECT_EQ(RunTool({"unzip", "-tq", archive}).exitCode, 0) << c.level;
    }
}

TEST(Minizip, TheArchiveNeverTakesItselfIn) {
    ScopedTempDir dir;
    ASSERT_EQ(mkdir((dir / "box").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(dir / "box/a.txt", "a"));
    const std::string archive = dir / "box/self.zip";
    ASSERT_TRUE(MinizipAddFile(archive.c_str(), "box", dir.path().c_str(), 0, '6', nullptr));
    // The second addition matters because self.zip now exists inside box before the walk begins.
    // The loop checks names only, so it leaves open whether box/a.txt is replaced or listed twice.
    ASSERT_TRUE(MinizipAddFile(archive.c_str(), "box", dir.path().c_str(), 0, '6', nullptr));
    for (const std::string& name : ZipinfoNames(archive)) EXPECT_EQ(name, "box/a.txt");
}

TEST(Minizip, FailedAdditionLeavesTheArchiveUnchanged) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "a.txt", "a"));
    const std::string archive = dir / "a.zip";
    ASSERT_TRUE(MinizipAddFile(archive.c_str(), "a.txt", dir.path().c_str(), 0, '6', nullptr));
    const std::string before = ReadFile(archive);
    EXPECT_FALSE(MinizipAddFile(archive.c_str(), "missing.txt", dir.path().c_str(), 0, '6', nullptr));
    EXPECT_FALSE(MinizipAddFile(archive.c_str(), "../a.txt", dir.path().c_str(), 0, '6', nullptr));
    // Comparing all bytes also catches a rewrite that keeps the same entries.
    EXPECT_EQ(ReadFile(archive), before);
    // When there was no archive before, a failed addition must not create one.
    EXPECT_FALSE(MinizipAddFile((dir / "new.zip").c_str(), "missing.txt", dir.path().c_str(), 0, '6', nullptr));
    EXPECT_FALSE(LFileExists((dir / "new.zip").c_str()));
}

TEST(Minizip, ExtractionFailuresLeaveNothingBehind) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteStoredZip(dir / "s.zip", {{"good.txt", "good data"}, {"bad.txt", "will be damaged"},
                                               {"../escape.txt", "out"}, {"/abs.txt", "abs"}}));
    // Damage one byte of bad.txt's data: its CRC no longer matches.
    std::string bytes = ReadFile(dir / "s.zip");
    // The entry is stored uncompressed, so its text can be found in the raw file. Changing w to W
    // keeps the length, and with it the offsets, so only the checksum is wrong.
    bytes[bytes.find("will be damaged")] = 'W';
    ASSERT_TRUE(WriteFile(dir / "s.zip", bytes));
    const std::string out = dir / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    // The CRC is known to be wrong only once the data has been read. Having a file of that name in
    // place shows that a late failure doesn't overwrite it.
    ASSERT_TRUE(WriteFile(out + "/bad.txt", "the old file"));
    const struct {
        const char* entry;
        int error;
    } cases[] = {
        {"bad.txt", UNZ_CRCERROR},
        {"not-there.txt", UNZ_END_OF_LIST_OF_FILE},
        {"../escape.txt", kMinizipRefusedName},
    };
    // Each failure has its own code: damaged data, a name that isn't in the archive, and a name
    // that climbs out of the destination.
    for (const auto& c : cases) {
        int error = 0;
        EXPECT_FALSE(MinizipExtractEntryWithPassword((dir / "s.zip").c_str(), c.entry, out.c_str(), nullptr, &error))
            << c.entry;
        EXPECT_EQ(error, c.error) << c.entry;
    }
    EXPECT_EQ(ReadFile(out + "/bad.txt"), "the old file");
    // From out, ../escape.txt would resolve to this path.
    EXPECT_FALSE(LFileExists((dir / "escape.txt").c_str()));
    EXPECT_FALSE(LFileExists((out + "/not-there.txt").c_str()));
    // Only the old file is there: no temporary file was left.
    int entries = 0;
    LDirectoryIteratorAll it;
    for (bool more = it.Open(out.c_str(), "*"); more; more = it.Next())
        if (!it.IsDotEntry()) ++entries;
    // The count has to come before the next extraction, which adds abs.txt to the folder.
    EXPECT_EQ(entries, 1);
    // An absolute name lands below the destination.
    ASSERT_TRUE(MinizipExtractEntryWithPassword((dir / "s.zip").c_str(), "/abs.txt", out.c_str(), nullptr));
    EXPECT_EQ(ReadFile(out + "/abs.txt"), "abs");
    EXPECT_TRUE(MinizipTestExtract((dir / "s.zip").c_str(), "good.txt", nullptr));
    // Testing reads the data and checks it as extraction does, so it also fails on the damaged
    // entry.
    EXPECT_FALSE(MinizipTestExtract((dir / "s.zip").c_str(), "bad.txt", nullptr));
}

// What we encrypt, unzip and 7-Zip decrypt; a wrong password they refuse.
TEST(ZipCrypto, OurEncryptedEntriesOpenInUnzipAnd7Zip) {
    // The password mixes non-ASCII letters, a space, quotes and shell syntax, so it works only if
    // its bytes reach the key setup and the tools unchanged.
    ScopedTempDir dir;
    MakePayload(dir / "src");
    // '0' encrypts the raw data and '6' the deflated data, which gives 0+crypt and 8+crypt for
    // every entry, the empty file included.
    for (char level : {'0', '6'}) {
        SCOPED_TRACE(level);
        const std::string archive = dir / (std::string("enc") + level + ".zip");
        ASSERT_TRUE(MinizipAddFile(archive.c_str(), "src", dir.path().c_str(), 0, level, "pässwörd \"$(x)\""));
        for (const auto& [name, method] : EntryMethods(archive))
            EXPECT_EQ(method, std::string(level == '0' ? "0" : "8") + "+crypt") << name;
        EXPECT_EQ(RunTool({"unzip", "-tq", "-P", "pässwörd \"$(x)\"", archive}).exitCode, 0);
        EXPECT_EQ(RunTool({"7zz", "t", "-ppässwörd \"$(x)\"", archive}).exitCode, 0);
        // Refused (82 "incorrect password", or 2 when a wrong password happens
        // to pass an entry's check byte and its data then fails).
        EXPECT_NE(RunTool({"unzip", "-tq", "-P", "wrong", archive}).exitCode, 0);
        EXPECT_NE(RunTool({"7zz", "t", "-pwrong", archive}).exitCode, 0);
        // unzip -p writes the entry to its output, so the decrypted content can be compared
        // exactly, not just passed by a checksum.
        for (const auto& [name, data] : Payload())
            EXPECT_EQ(RunTool({"unzip", "-p", "-P", "pässwörd \"$(x)\"", archive, "src/" + name}).output, data) << name;
    }
}

// What zip, 7-Zip and zipcloak encrypt, we decrypt; a wrong password leaves
// nothing behind.
TEST(ZipCrypto, WeReadWhatTheToolsEncrypt) {
    ScopedTempDir dir;
    MakePayload(dir / "src");
    ASSERT_EQ(RunTool({"zip", "-q", "-r", "-P", "pw1", "zip.zip", "src"}, dir.path()).exitCode, 0);
    // ZipCrypto is named explicitly so that 7-Zip uses the traditional zip encryption.
    ASSERT_EQ(RunTool({"7zz", "a", "-tzip", "-bd", "-mem=ZipCrypto", "-ppw1", "7z.zip", "src"}, dir.path()).exitCode, 0);
    // This archive starts out unencrypted, and zipcloak then encrypts its entries in place.
    ASSERT_EQ(RunTool({"zip", "-q", "-r", "cloak.zip", "src"}, dir.path()).exitCode, 0);
    LToolCommand cloak{"zipcloak", "cloak.zip"};
    cloak.workingFolder = dir.path();
    // zipcloak prompts for its password, so it gets a terminal and an answer to send when the text
    // password: appears.
    cloak.stdinMode = LStdinMode::Terminal;
    cloak.answers = {{"password:", "pw1"}};
    cloak.timeoutMs = 60000;
    LWaitHandler nobody;
    ASSERT_TRUE(LRunTool(cloak, nobody).ExitedWith(0));
    for (const char* archive : {"zip.zip", "7z.zip", "cloak.zip"}) {
        SCOPED_TRACE(archive);
        const std::string path = dir / archive;
        // One output folder per archive, for example out-7z.zip; a file extracted from the
        // previous archive would break the check that a wrong password leaves none.
        const std::string out = dir / (std::string("out-") + archive);
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        for (const auto& [name, data] : Payload()) {
            const std::string entry = "src/" + name;
            int error = 0;
            // A wrong password passes an entry's check byte once in 256 tries;
            // only data can tell then, and an empty entry has none.
            if (!data.empty()) {
                // The wrong password must be tried before the right one, since success puts the
                // file there. The error isn't compared, as the failure may come from the check
                // byte or only later from the data.
                EXPECT_FALSE(MinizipExtractEntryWithPassword(path.c_str(), entry.c_str(), out.c_str(), "wrong", &error));
                EXPECT_FALSE(LFileExists((out + "/" + entry).c_str())) << entry;
                EXPECT_FALSE(MinizipTestExtract(path.c_str(), entry.c_str(), "wrong")) << entry;
            }
            EXPECT_FALSE(MinizipExtractEntryWithPassword(path.c_str(), entry.c_str(), out.c_str(), nullptr, &error));
            // Giving no password for an encrypted entry reports the same code as a wrong one. This
            // holds for the empty entry too, so it stands outside the condition above.
            EXPECT_EQ(error, kMinizipWrongPassword);
            EXPECT_TRUE(MinizipTestExtract(path.c_str(), entry.c_str(), "pw1")) << entry;
            ASSERT_TRUE(MinizipExtractEntryWithPassword(path.c_str(), entry.c_str(), out.c_str(), "pw1", &error))
                << entry << " " << error;
            EXPECT_EQ(ReadFile(out + "/" + entry), data) << entry;
        }
    }
}

// The check byte is the top byte of the CRC, 0xAB here. With flag bit 3 (0x0008) the CRC follows
// the data and isn't known when the header is written, so the high byte of the time, 0x7C, is
// used. Bit 0 only marks encryption and changes nothing.
TEST(ZipCrypto, CheckByteRule) {
    EXPECT_EQ(LZipCryptoCheckByte(0xAB123456u, 0x7C11, 0), 0xAB);
    EXPECT_EQ(LZipCryptoCheckByte(0xAB123456u, 0x7C11, 0x0008), 0x7C);
    EXPECT_EQ(LZipCryptoCheckByte(0xAB123456u, 0x7C11, 0x0001), 0xAB);
    // A header made with a password checks with it, and the stream after it
    // decrypts.
    std::uint8_t header[kZipCryptoHeaderSize];
    LZipCryptoKeys writer("secret");
    // Making the header moves the writer's keys on, and checking it moves the reader's keys on in
    // the same way. Both must be done before any data, or the two key states won't match.
    LZipCryptoMakeHeader(writer, 0x5A, header);
    LZipCryptoKeys right("secret");
    EXPECT_TRUE(LZipCryptoCheckHeader(right, header, 0x5A));
    std::uint8_t data[] = {1, 2, 3, 250};
    writer.Encrypt(data, sizeof data);
    right.Decrypt(data, sizeof data);
    // The keys advance with each plain byte, so the last byte comes out right only if the reader's
    // keys kept in step through the three before it.
    EXPECT_EQ(data[3], 250);
}
