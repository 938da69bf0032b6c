#include "archive/zip/LZipPasswords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipCrypto.h"
#include "archive/zip/LZipDirectory.h"
#include "foundation/components/LComponents.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;
namespace fs = std::filesystem;

namespace {

// Quotes, a command substitution, blanks and a non-ASCII letter: it must
// reach zipcloak exactly as typed, and no shell may ever see it.
const std::string kPassword = "p\"$(touch x) 'w\xC3\xBC";

// An archive with a file, a folder and a file inside it, made by zip.
std::string MakeArchive(const ScopedTempDir& dir, const std::string& bigData = std::string()) {
    fs::create_directories(dir / "files/folder");
    WriteFile(dir / "files/a.txt", "first file");
    WriteFile(dir / "files/folder/b.txt", bigData.empty() ? std::string("second file") : bigData);
    std::string archive = dir / "work/archive.zip";
    fs::create_directories(dir / "work");
    RunTool({"zip", "-q", "-r", "-0", archive, "a.txt", "folder"}, dir / "files");
    return archive;
}

std::vector<bool> EncryptedFlags(const std::string& archive) {
    LZipDirectory directory;
    std::vector<bool> flags;
    if (LZipReadCentralDirectory(directory, archive.c_str()))
        for (std::size_t i = 0; i < directory.Count(); ++i) flags.push_back(directory.At(i).IsEncrypted());
    return flags;
}

// The archive is the only entry of its folder: no staging folder or
// temporary file was left beside it.
bool AloneInFolder(const std::string& archive) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(archive).parent_path())) names.push_back(entry.path());
    return names == std::vector<std::string>{archive};
}

// No zipcloak argument vector holds the password (checked without printing
// it; the test's own unzip runs pass it with -P).
bool PasswordNeverInArgv(const ToolRunRecorder& recorder) {
    for (const auto& argv : recorder.runs())
        for (const std::string& argument : argv)
            if (argv[0] == "/usr/bin/zipcloak")
                if (argument.find(kPassword) != std::string::npos) return false;
    return true;
}

// A stored entry encrypted by hand with zip's traditional encryption, so a
// test can choose passwords that pass its check byte.
struct SealedEntry {
    std::string name;
    std::string plain;
    std::string data;  // the 12-byte header, then the encrypted plain text
    std::uint8_t check = 0;

    SealedEntry(std::string entryName, std::string text, const char* password)
        : name(std::move(entryName)), plain(std::move(text)) {
        auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size())));
        check = LZipCryptoCheckByte(crc, 0x6000, kZipFlagEncrypted);
        LZipCryptoKeys keys(password);
        std::uint8_t header[kZipCryptoHeaderSize];
        LZipCryptoMakeHeader(keys, check, header);
        std::string body = plain;
        keys.Encrypt(reinterpret_cast<std::uint8_t*>(body.data()), body.size());
        data = std::string(reinterpret_cast<const char*>(header), sizeof header) + body;
    }
    // The password gets past the check byte (the real one always does).
    bool Admits(const char* password) const {
        std::uint8_t header[kZipCryptoHeaderSize];
        std::memcpy(header, data.data(), sizeof header);
        LZipCryptoKeys keys(password);
        return LZipCryptoCheckHeader(keys, header, check);
    }
};

// Writes the sealed entries, with the CRCs and sizes of their plain texts.
void WriteSealedZip(const std::string& path, const std::vector<SealedEntry>& sealed) {
    std::vector<StoredEntry> entries;
    for (const SealedEntry& e : sealed) entries.push_back({e.name, e.data, kZipFlagEncrypted});
    ASSERT_TRUE(WriteStoredZip(path, entries));
    LZipDirectory directory;
    ASSERT_TRUE(LZipReadCentralDirectory(directory, path.c_str()));
    std::string bytes = ReadFile(path);
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        const LZipDirectoryEntry& entry = directory.At(i);
        for (const SealedEntry& e : sealed) {
            if (e.name != entry.name) continue;
            std::string crc = Le32(static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(e.plain.data()), static_cast<uInt>(e.plain.size()))));
            std::string size = Le32(static_cast<std::uint32_t>(e.plain.size()));
            bytes.replace(entry.localHeaderOffset + 14, 4, crc);
            bytes.replace(entry.localHeaderOffset + 22, 4, size);
            bytes.replace(entry.headerPosition + 16, 4, crc);
            bytes.replace(entry.headerPosition + 24, 4, size);
        }
    }
    ASSERT_TRUE(WriteFile(path, bytes));
}

// The archive object of a zip file, its path set and nothing asked yet.
struct ZipAtPath {
    explicit ZipAtPath(const std::string& archive) { zip.SetArchivePath(archive.c_str()); }
    LZipArchive zip;
};

}  // namespace

TEST(ZipPasswords, TimeBudgetGrowsOnlyForLargeArchives) {
    ScopedTempDir dir;
    struct Case {
        std::int64_t size;  // -1: no file
        std::int64_t budget;
    };
    for (Case c : {Case{-1, 60000}, Case{10, 60000}, Case{300004999, 60000}, Case{300005000, 60001},
                   Case{1000000000, 200000}}) {
        std::string path = dir / ("f" + std::to_string(c.size));
        if (c.size >= 0) {
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(ftruncate(fd, c.size), 0);  // sparse: no disk space used
            close(fd);
        }
        EXPECT_EQ(ZipcloakTimeBudget(path.c_str()), c.budget) << c.size;
    }
}

TEST(ZipPasswords, CommandKeepsThePasswordForTheTerminal) {
    LToolCommand add = LZipcloakCommand("/usr/bin/zipcloak", "/x/.stage", "/x/a.zip", "pw", false);
    EXPECT_EQ(add.argv, (std::vector<std::string>{"/usr/bin/zipcloak", "-b", "/x/.stage", "/x/a.zip"}));
    EXPECT_EQ(add.stdinMode, LStdinMode::Terminal);
    ASSERT_EQ(add.answers.size(), 2u);
    EXPECT_EQ(add.answers[0].prompt, "Enter password:");
    EXPECT_EQ(add.answers[1].prompt, "Verify password:");
    LToolCommand remove = LZipcloakCommand("/usr/bin/zipcloak", "stage", "-a.zip", "pw", true);
    EXPECT_EQ(remove.argv, (std::vector<std::string>{"/usr/bin/zipcloak", "-d", "-b", "stage", "./-a.zip"}));
}

TEST(ZipPasswords, OutputIsJudgedByPhraseAndExitStatus) {
    struct Case {
        bool decrypt;
        LToolEnd end;
        int exitCode;
        const char* output;
        LZipcloakVerdict verdict;
        const char* error;
    };
    // Runs the tool cannot be made to show.
    const Case cases[] = {
        {false, LToolEnd::Exited, 0, "Enter password: \nVerify password: \n", LZipcloakVerdict::Failed,
         "The password could not be added to the archive."},
        {false, LToolEnd::Exited, 2, "encrypting: a.txt\n", LZipcloakVerdict::Failed,
         "The password could not be added to the archive. (zipcloak exit status 2)"},
        {false, LToolEnd::Signalled, -1, "encrypting: a.txt\n", LZipcloakVerdict::Failed,
         "The password could not be added to the archive."},
        {true, LToolEnd::Exited, 0, "", LZipcloakVerdict::Failed,
         "The password could not be removed from the archive."},
    };
    for (const Case& c : cases) {
        LToolResult result;
        result.end = c.end;
        result.exitCode = c.exitCode;
        result.output = c.output;
        LShortString error;
        EXPECT_EQ(LZipcloakJudge(result, c.decrypt, error), c.verdict) << c.output;
        EXPECT_STREQ(error.c_str(), c.error) << c.output;
    }
    // What zipcloak said on its terminal (recorded by
    // scripts/record-tool-outputs.sh).
    const struct {
        const char* run;
        bool decrypt;
        LZipcloakVerdict verdict;
        const char* error;
    } recorded[] = {
        {"zipcloak-encrypt", false, LZipcloakVerdict::Done, ""},
        {"zipcloak-encrypt-again", false, LZipcloakVerdict::Failed,
         "zipcloak error: Nothing to do! (all files encrypted already)"},
        {"zipcloak-junk", false, LZipcloakVerdict::Failed, "zipcloak error: Zip file structure invalid (junk.zip)"},
        {"zipcloak-decrypt", true, LZipcloakVerdict::Done, ""},
        {"zipcloak-decrypt-wrong-password", true, LZipcloakVerdict::WrongPassword,
         "The password entered is not valid for this archive."},
        {"zipcloak-decrypt-unencrypted", true, LZipcloakVerdict::Failed,
         "zipcloak error: Nothing to do! (no encrypted files)"},
    };
    for (const auto& r : recorded) {
        SCOPED_TRACE(r.run);
        LShortString error;
        EXPECT_EQ(LZipcloakJudge(RecordedToolRun(std::string("archive/zip/data/") + r.run), r.decrypt, error),
                  r.verdict);
        EXPECT_STREQ(error.c_str(), r.error);
    }
}

// Encrypting, then decrypting with a wrong and with the right password, all
// through the real tool on its terminal.
TEST(ZipPasswords, EncryptAndDecryptThroughZipcloak) {
    ScopedTempDir dir;
    std::string archive = MakeArchive(dir);
    chmod(archive.c_str(), 0640);
    ToolRunRecorder recorder;
    ZipAtPath open(archive);
    LZipArchive& zip = open.zip;

    LHeadlessProgress progress;
    ASSERT_EQ(zip.AddPassword(&progress, kPassword.c_str()), LArchiveResult::Done) << zip.errorText.c_str();
    EXPECT_TRUE(zip.hasPassword);
    EXPECT_EQ(EncryptedFlags(archive), std::vector<bool>(3, true));
    EXPECT_EQ(RunTool({"unzip", "-P", kPassword, "-tq", archive}).exitCode, 0);
    EXPECT_NE(RunTool({"unzip", "-P", "not it", "-tq", archive}).exitCode, 0);
    EXPECT_EQ(fs::status(archive).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(AloneInFolder(archive));

    // A second encryption has nothing to do: a failure, the archive unchanged.
    std::string encrypted = ReadFile(archive);
    EXPECT_EQ(zip.AddPasswordSilently(kPassword.c_str()), LArchiveResult::Failed);
    EXPECT_STREQ(zip.errorText.c_str(), "zipcloak error: Nothing to do! (all files encrypted already)");
    EXPECT_TRUE(ReadFile(archive) == encrypted);

    // A wrong password: zipcloak only copies the entries and exits 0, which
    // is a failure here, and the archive stays as it was.
    EXPECT_EQ(zip.RemovePassword(&progress, "not it"), LArchiveResult::Failed);
    EXPECT_STREQ(zip.errorText.c_str(), "The password entered is not valid for this archive.");
    EXPECT_TRUE(zip.hasPassword);
    EXPECT_TRUE(ReadFile(archive) == encrypted);
    EXPECT_TRUE(AloneInFolder(archive));

    ASSERT_EQ(zip.RemovePasswordSilently(kPassword.c_str()), LArchiveResult::Done) << zip.errorText.c_str();
    EXPECT_FALSE(zip.hasPassword);
    EXPECT_EQ(EncryptedFlags(archive), std::vector<bool>(3, false));
    EXPECT_EQ(RunTool({"unzip", "-tq", archive}).exitCode, 0);
    EXPECT_EQ(RunTool({"unzip", "-p", archive, "folder/b.txt"}).output, "second file");
    EXPECT_TRUE(AloneInFolder(archive));

    for (const auto& argv : recorder.runs()) {
        if (argv[0] != "/usr/bin/zipcloak") continue;
        EXPECT_EQ(argv[argv.size() - 3], "-b");  // zipcloak's temporary file goes into the staging folder
        EXPECT_NE(argv.back(), archive);       // it works on a copy
    }
    EXPECT_TRUE(PasswordNeverInArgv(recorder));
    EXPECT_TRUE(NoChildLeft());
}

// zipcloak checks a password only against one byte of each entry, which a
// wrong password passes once in 256 tries, and then "decrypts" the entry into
// garbage and reports success. Such passwords are refused, and the archive
// stays as it was: found by a real test of the first entry before zipcloak
// runs, or, when another entry has another password, by reading the
// decrypted copy before it replaces the archive.
TEST(ZipPasswords, WrongPasswordsThatPassTheCheckByteNeverReachTheArchive) {
    for (bool mixed : {false, true}) {
        SCOPED_TRACE(mixed);
        ScopedTempDir dir;
        fs::create_directories(dir / "work");
        std::string archive = dir / "work/sealed.zip";
        std::vector<SealedEntry> sealed = {SealedEntry("a.txt", "alpha text", "pw")};
        std::string wrong;
        for (int n = 0; n < 1000000 && wrong.empty(); ++n) {
            if (!mixed) {
                std::string candidate = "wrong" + std::to_string(n);
                if (sealed[0].Admits(candidate.c_str())) wrong = candidate;
            } else {
                SealedEntry other("b.txt", "beta text that another password protects", ("other" + std::to_string(n)).c_str());
                if (other.Admits("pw")) {
                    sealed.push_back(other);
                    wrong = "pw";
                }
            }
        }
        ASSERT_FALSE(wrong.empty());
        WriteSealedZip(archive, sealed);
        ASSERT_EQ(RunTool({"unzip", "-P", "pw", "-p", archive, "a.txt"}).output, "alpha text");
        ASSERT_EQ(RunTool({"unzip", "-P", "pw", "-tq", archive, "a.txt"}).exitCode, 0);
        std::string expected = dir / "expected.zip";
        fs::copy_file(archive, expected);

        ZipAtPath open(archive);
        open.zip.hasPassword = true;
        LHeadlessProgress progress;
        EXPECT_EQ(open.zip.RemovePassword(&progress, wrong.c_str()), LArchiveResult::Failed);
        EXPECT_STREQ(open.zip.errorText.c_str(), "The password entered is not valid for this archive.");
        EXPECT_TRUE(open.zip.hasPassword);
        EXPECT_EQ(RunTool({"cmp", "-s", archive, expected}).exitCode, 0);
        EXPECT_TRUE(AloneInFolder(archive));
    }
}

// Passwords zipcloak cannot take whole are refused before it runs.
TEST(ZipPasswords, UnusablePasswordsAreRefusedBeforeTheToolRuns) {
    ScopedTempDir dir;
    std::string archive = MakeArchive(dir);
    std::string before = ReadFile(archive);
    struct Case {
        std::string password;
        const char* error;
    };
    const Case cases[] = {
        {"", "Please enter a password"},
        {std::string(81, 'x'), "The password is too long: zip encryption takes at most 80 bytes."},
        {"tab\there", "The password cannot contain control characters."},
        {"del\x7f", "The password cannot contain control characters."},
    };
    ToolRunRecorder recorder;
    for (const Case& c : cases) {
        ZipAtPath open(archive);
        EXPECT_EQ(open.zip.AddPassword(nullptr, c.password.c_str()), LArchiveResult::Failed);
        EXPECT_STREQ(open.zip.errorText.c_str(), c.error);
        EXPECT_FALSE(open.zip.hasPassword);
    }
    EXPECT_TRUE(recorder.runs().empty());
    EXPECT_TRUE(ReadFile(archive) == before);

    // The longest password zipcloak reads still works.
    ZipAtPath open(archive);
    std::string longest(kZipcloakPasswordLimit, 'y');
    ASSERT_EQ(open.zip.AddPassword(nullptr, longest.c_str()), LArchiveResult::Done) << open.zip.errorText.c_str();
    EXPECT_EQ(RunTool({"unzip", "-P", longest, "-tq", archive}).exitCode, 0);
}

TEST(ZipPasswords, MissingToolIsReportedWithItsPackage) {
    ScopedTempDir dir, emptyRoot;
    std::string archive = MakeArchive(dir);
    LSetComponentRootForTesting(emptyRoot.path().c_str());
    ZipAtPath open(archive);
    LArchiveResult result = open.zip.AddPassword(nullptr, "pw");
    LSetComponentRootForTesting(nullptr);
    EXPECT_EQ(result, LArchiveResult::Failed);
    EXPECT_NE(std::string(open.zip.errorText.c_str()).find("zip"), std::string::npos) << open.zip.errorText.c_str();
    EXPECT_EQ(EncryptedFlags(archive), std::vector<bool>(3, false));
}

// A cancel while zipcloak works on a larger archive ends the tool at once:
// the answer is cancelled, the archive is byte for byte as it was, and no
// child process or temporary file is left.
TEST(ZipPasswords, CancelEndsTheToolAndKeepsTheArchive) {
    ScopedTempDir dir;
    std::string block = Noise(1 << 20), big;
    for (int i = 0; i < 40; ++i) big += block;  // stored: zipcloak needs a while for it
    std::string archive = MakeArchive(dir, big);
    std::string expected = dir / "expected.zip";
    for (bool decrypt : {false, true}) {
        if (decrypt) {
            ZipAtPath encrypt(archive);
            ASSERT_EQ(encrypt.zip.AddPassword(nullptr, "pw"), LArchiveResult::Done);
        }
        fs::copy_file(archive, expected, fs::copy_options::overwrite_existing);
        ZipAtPath open(archive);
        open.zip.hasPassword = decrypt;
        LHeadlessProgress progress;
        progress.CancelAfterPolls(3);
        EXPECT_EQ(decrypt ? open.zip.RemovePassword(&progress, "pw") : open.zip.AddPassword(&progress, "pw"),
                  LArchiveResult::Cancelled);
        EXPECT_EQ(progress.StatusText(0), "Canceling ...");
        EXPECT_EQ(open.zip.hasPassword, decrypt);
        EXPECT_EQ(RunTool({"cmp", "-s", archive, expected}).exitCode, 0);
        EXPECT_TRUE(NoChildLeft());
        EXPECT_TRUE(AloneInFolder(archive));
    }
}
