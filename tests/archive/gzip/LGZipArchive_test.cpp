/*
 * Checks the gzip archive class against files packed by the real gzip tool: listing, whole
 * extraction, failures, overwrite choices, cancelling and opening. The fixture packs a 300000-byte
 * text into a fresh temporary folder, and its tests open archives there and compare the result
 * code, the error text and the bytes left on disk. Recorders stand in for the progress tasks, and
 * scripted answers for the user. The URL opener and the zlib library name are settings outside the
 * archive objects, so a test that replaces one sets it back afterwards.
 */
#include "archive/gzip/LGZipArchive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "archive/gzip/LGZipExtractor.h"
#include "archive/gzip/LZlibLibrary.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// Bytes that compress somewhat, so that the gzip file has a real body.
std::string Text(std::size_t size) {
    std::string text;
    // The factor and the modulus are distinct primes, so the numbers come in a scattered order (0,
    // 7919, 5831, ...) and repeat after 10007 lines. Nothing is random: a test can call the
    // function again with the same size to get the expected contents.
    for (std::size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
    // The loop may run past the size within a line; cutting the last line gives exactly the asked
    // number of bytes.
    text.resize(size);
    return text;
}

LExtractOptions Mode(std::int32_t mode) {
    LExtractOptions options;
    options.overwriteMode = mode;
    return options;
}

class GZipArchive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteFile(temp / "a.b", Text(300000)));
        // With -k the tool keeps a.b beside a.b.gz, so tests have both the plain and the packed
        // file.
        ASSERT_EQ(RunTool({"gzip", "-k", temp / "a.b"}).exitCode, 0);
        MakeFolders(temp / "out");
    }

    // The checks here are EXPECT and not ASSERT because a fatal gtest assertion needs a function
    // that returns void. A failed load therefore shows up with its error text, and the test goes
    // on with the returned archive.
    std::unique_ptr<LGZipArchive> Open(const std::string& path) {
        auto archive = std::make_unique<LGZipArchive>();
        EXPECT_TRUE(archive->ready) << archive->errorText.c_str();
        EXPECT_TRUE(archive->SetArchivePath(path.c_str()));
        return archive;
    }

    ScopedTempDir temp;
    // Lives as long as the test, so the titles of several extractions in one test add up in a
    // single list.
    ProgressTaskRecorder runner;
};

}  // namespace

TEST_F(GZipArchive, ListsOneItemNamedAfterTheArchive) {
    auto archive = Open(temp / "a.b.gz");
    ASSERT_EQ(archive->ReadContents(archive->path.c_str(), nullptr), LArchiveResult::Done);
    ASSERT_NE(archive->items, nullptr);
    EXPECT_EQ(archive->items->next, nullptr);
    EXPECT_STREQ(archive->items->name, "a.b");
    EXPECT_STREQ(archive->items->folder, "");
    struct stat info {};
    ASSERT_EQ(stat((temp / "a.b.gz").c_str(), &info), 0);
    // The size shown for the item is that of the .gz file on disk, not the 300000 bytes it unpacks
    // to, and the packed size stays 0.
    EXPECT_EQ(archive->items->size, static_cast<std::uint64_t>(info.st_size));
    EXPECT_EQ(archive->items->packedSize, 0u);
    EXPECT_TRUE(archive->contentsRead);
    EXPECT_FALSE(archive->IsEditable());
    EXPECT_FALSE(archive->AddFile(nullptr, (temp / "a.b").c_str(), "", nullptr, 0));
    EXPECT_STREQ(archive->errorText, "Gzip archives cannot be changed.");

    // A file that is not gzip is refused, not listed as its own bytes.
    ASSERT_TRUE(WriteFile(temp / "plain.gz", "just text"));
    auto plain = Open(temp / "plain.gz");
    EXPECT_EQ(plain->ReadContents(plain->path.c_str(), nullptr), LArchiveResult::Failed);
    EXPECT_STREQ(plain->errorText, "The file is not in the gzip format.");
    EXPECT_EQ(plain->items, nullptr);
}

TEST_F(GZipArchive, ExtractsWholeStreams) {
    // Two members one after the other read as one file.
    ASSERT_TRUE(WriteFile(temp / "tail", "the tail\n"));
    ASSERT_EQ(RunTool({"gzip", "-k", temp / "tail"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(temp / "two.gz", ReadFile(temp / "a.b.gz") + ReadFile(temp / "tail.gz")));
    // The header written by gzip stores the name a.b, and two.gz starts with that same header. Its
    // expected item is still "two", because the item is named after the archive file and not after
    // the stored name.
    const struct {
        const char* archive;
        const char* item;
        std::string contents;
    } cases[] = {
        {"a.b.gz", "a.b", Text(300000)},
        {"two.gz", "two", Text(300000) + "the tail\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        auto archive = Open(temp / c.archive);
        ASSERT_EQ(archive->ExtractAll(archive->path.c_str(), (temp / "out").c_str(), Mode(kExtractOverwriteAll)),
                  LArchiveResult::Done)
            << archive->errorText.c_str();
        EXPECT_EQ(ReadFile(temp / ("out/" + std::string(c.item))), c.contents);
        struct stat archiveInfo {}, extracted {};
        ASSERT_EQ(stat((temp / c.archive).c_str(), &archiveInfo), 0);
        ASSERT_EQ(stat((temp / ("out/" + std::string(c.item))).c_str(), &extracted), 0);
        // The extracted file takes over the archive's modification time, compared here in whole
        // seconds.
        EXPECT_EQ(extracted.st_mtime, archiveInfo.st_mtime);
    }
    // One title for each pass of the loop: an extraction runs as a single progress task.
    EXPECT_EQ(runner.titles, (std::vector<std::string>{"Extracting", "Extracting"}));
    EXPECT_EQ(FolderEntries(temp / "out"), (std::set<std::string>{"a.b", "two"}));
}

// A cut or damaged stream, a file that is not gzip and a destination that
// cannot be written all fail with a text, leave no partial file and keep the
// file that was there.
TEST_F(GZipArchive, FailuresLeaveNothingBehind) {
    const std::string good = ReadFile(temp / "a.b.gz");
    std::string flipped = good;
    // The middle of the file lies well inside the compressed body, so this one bit harms the data
    // and leaves the header readable.
    flipped[good.size() / 2] ^= 0x40;
    std::string badCheck = good;
    // A gzip file ends with four CRC bytes and four size bytes. Offset size - 6 is the third CRC
    // byte, so the body still unpacks in full and the mismatch shows at the very end.
    badCheck[good.size() - 6] ^= 0x01;  // the stored CRC
    ASSERT_TRUE(WriteFile(temp / "cut.gz", good.substr(0, good.size() / 2)));
    ASSERT_TRUE(WriteFile(temp / "flipped.gz", flipped));
    ASSERT_TRUE(WriteFile(temp / "check.gz", badCheck));
    ASSERT_TRUE(WriteFile(temp / "text.gz", "not compressed"));
    ASSERT_TRUE(WriteFile(temp / "a-file", "a file, not a folder"));
    const struct {
        const char* archive;
        const char* destination;
        const char* text;
    } cases[] = {
        {"cut.gz", "out", "The compressed data ends before its end mark: the file is incomplete."},
        {"flipped.gz", "out", "The compressed data is damaged"},
        {"check.gz", "out", "The compressed data is damaged"},
        {"text.gz", "out", "The file is not in the gzip format."},
        {"a.b.gz", "a-file", "\"a.b\" was not extracted: a file stands where its folder should be."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        // Dropping the three characters of ".gz" gives the item name, as in "cut.gz", where 6 - 3
        // leaves "cut".
        const std::string item = c.archive == std::string("a.b.gz") ? "a.b" : std::string(c.archive, std::strlen(c.archive) - 3);
        // The file must survive although the mode is to overwrite all. A bad CRC is known only
        // after the last byte, so the old file may not be replaced before the whole stream has
        // been checked.
        ASSERT_TRUE(WriteFile(temp / ("out/" + item), "kept"));
        auto archive = Open(temp / c.archive);
        EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), (temp / c.destination).c_str(), Mode(kExtractOverwriteAll)),
                  LArchiveResult::Failed);
        // A substring is enough, since the message may say more than the part listed in the table.
        EXPECT_NE(std::string(archive->errorText.c_str()).find(c.text), std::string::npos) << archive->errorText.c_str();
        EXPECT_EQ(ReadFile(temp / ("out/" + item)), "kept");
    }
    EXPECT_EQ(ReadFile(temp / "a-file"), "a file, not a folder");
    EXPECT_EQ(FolderEntries(temp / "out"), (std::set<std::string>{"cut", "flipped", "check", "text", "a.b"}));
}

TEST_F(GZipArchive, OverwriteModesAndCancel) {
    const struct {
        std::int32_t mode;
        int answer;  // the button of the overwrite question (0: not asked)
        std::string kept;
        LArchiveResult result;
    } cases[] = {
        {kExtractOverwriteNever, 0, "old", LArchiveResult::Done},
        {kExtractOverwriteAll, 0, Text(300000), LArchiveResult::Done},
        {kExtractOverwriteAsk, 1, Text(300000), LArchiveResult::Done},  // "Overwrite File"
        {kExtractOverwriteAsk, 3, "old", LArchiveResult::Done},         // "Skip File"
        {kExtractOverwriteAsk, 2, "old", LArchiveResult::Cancelled},    // "Cancel"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Written again for each row, because the rows that overwrite leave the extracted text
        // behind.
        ASSERT_TRUE(WriteFile(temp / "out/a.b", "old"));
        ScriptedAnswerer answerer;
        // An answer is queued just for the rows that expect a question; the box count below then
        // shows that the other two modes do not ask.
        if (c.answer != 0) answerer.AnswerBox(c.answer);
        auto archive = Open(temp / "a.b.gz");
        EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), (temp / "out").c_str(), Mode(c.mode)), c.result);
        EXPECT_EQ(ReadFile(temp / "out/a.b"), c.kept);
        EXPECT_EQ(answerer.boxes().size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0) {
            EXPECT_EQ(answerer.boxes()[0].headline, "Overwrite File?");
        }
    }

    // A cancel while the data is written leaves neither a partial file nor a
    // temporary one.
    LHeadlessProgress cancelling;
    cancelling.CancelAfterPolls(2);
    // Takes over from the fixture's recorder, so the extraction below runs with the progress that
    // cancels itself.
    ProgressTaskRecorder cancelRunner(cancelling);
    // With the old file gone the folder is empty, and whatever the cancelled extraction left would
    // show up in the listing.
    unlink((temp / "out/a.b").c_str());
    auto archive = Open(temp / "a.b.gz");
    EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), (temp / "out").c_str(), Mode(kExtractOverwriteAll)),
              LArchiveResult::Cancelled);
    EXPECT_EQ(FolderEntries(temp / "out"), std::set<std::string>{});
}

TEST_F(GZipArchive, OpensItsItem) {
    std::vector<std::string> opened;
    // The callback records the target instead of starting a program. It holds a reference to the
    // local list, so the previous opener has to be back in place before this test's variables go
    // away.
    LUrlOpener previous = LSetUrlOpener([&](const char* target, bool) {
        opened.emplace_back(target);
        return true;
    });
    auto archive = Open(temp / "a.b.gz");
    ASSERT_EQ(archive->ReadContents(archive->path.c_str(), nullptr), LArchiveResult::Done);
    EXPECT_EQ(archive->OpenItem(archive->items, nullptr), 0);
    ASSERT_EQ(opened.size(), 1u);
    // Opening first unpacks the item into the archive's working folder and then hands that copy to
    // the opener.
    EXPECT_EQ(opened[0], std::string(archive->workingFolder.c_str()) + "/a.b");
    EXPECT_EQ(ReadFile(opened[0]), Text(300000));
    LSetUrlOpener(previous);

    // An archive named only by its extension never decompresses over itself.
    EXPECT_EQ(LGZipItemName("/x/.gz"), ".gz.out");
    EXPECT_EQ(LGZipItemName("/x/a.b.gz"), "a.b");
}

TEST(ZlibLibrary, LoadFailuresSayWhy) {
    // Two different failures: a library file that does not exist, and one that loads but lacks the
    // zlib functions, as the C library does.
    const struct {
        const char* library;
        const char* text;
    } cases[] = {
        {"/nonexistent/libz.so.1", "Failed to load /nonexistent/libz.so.1."},
        {"libc.so.6", "Unable to load function from: libc.so.6."},
    };
    for (const auto& c : cases) {
        // Has to come before the archive is built, since the constructor already loads the library
        // and sets the two flags checked below.
        LSetZlibLibraryForTesting(c.library);
        LGZipArchive archive;
        EXPECT_FALSE(archive.loaded);
        EXPECT_FALSE(archive.ready);
        EXPECT_STREQ(archive.errorText, c.text);
    }
    // Null selects the usual library again. The archive built next must be ready, which shows that
    // an earlier failure is not remembered.
    LSetZlibLibraryForTesting(nullptr);
    LGZipArchive archive;
    EXPECT_TRUE(archive.ready);
}
