#include "archive/zip/LZipSplit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/LArchiveBase.h"
#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipSplitRecords.h"
#include "archive/zip/LZipVolumes.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;
namespace fs = std::filesystem;

namespace {

// Central-header bytes inside stored entry data: combining must carry them
// through untouched (they claim disk 1 and an offset of 0x100).
std::string FakeCentralHeader() {
    std::string bytes = std::string("PK\1\2", 4) + std::string(42, '\0');
    bytes.replace(34, 2, Le16(1));
    bytes.replace(42, 4, Le32(0x100));
    return "before" + bytes + "after";
}

// The files of the fixture sets: incompressible entries (big enough to cross
// 64 KB part boundaries), text, a folder, and the fake header in a stored
// entry.
struct SetFiles {
    explicit SetFiles(const std::string& folder, std::vector<std::size_t> noiseSizes = {50000, 50000, 50000})
        : folder(folder) {
        for (std::size_t i = 0; i < noiseSizes.size(); ++i) {
            // Appended, not "n" + ...: GCC 12 warns falsely on prepending to a temporary.
            std::string name = "n";
            name += std::to_string(i);
            name += ".bin";
            files.push_back({name, Noise(noiseSizes[i] + i).substr(i)});
        }
        files.push_back({"trap.bin", FakeCentralHeader()});
        files.push_back({"docs/readme.txt", std::string(30000, 'r')});
        files.push_back({"small.txt", "small"});
        fs::create_directories(folder + "/docs");
        for (const auto& [name, data] : files) WriteFile(folder + "/" + name, data);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names = {"docs/"};
        for (const auto& file : files) names.push_back(file.first);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder;
    std::vector<std::pair<std::string, std::string>> files;
};

// zip the fixture files (".bin" stored) into the archive; extra options first.
void Zip(const SetFiles& set, const std::string& archive, std::vector<std::string> options = {}) {
    std::vector<std::string> argv = {"zip", "-q", "-r", "-n", ".bin"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(archive);
    for (const auto& file : set.files)
        if (file.first.find('/') == std::string::npos) argv.push_back(file.first);
    argv.push_back("docs");
    ASSERT_EQ(RunTool(argv, set.folder).exitCode, 0);
}

// Every entry of the zip file holds what the fixture wrote.
void ExpectSameContents(const SetFiles& set, const std::string& archive) {
    EXPECT_EQ(RunTool({"unzip", "-tq", archive}).exitCode, 0);
    EXPECT_EQ(ZipinfoNames(archive), set.Names());
    for (const auto& [name, data] : set.files)
        EXPECT_TRUE(RunTool({"unzip", "-p", archive, name}).output == data) << name;
}

std::vector<std::string> CachedCombinedFiles() {
    LShortString caches;
    GetCachesFolder(caches);
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(caches.c_str()))
        if (entry.path().extension() == ".tempzip") found.push_back(entry.path().string());
    return found;
}

std::uint64_t FileSize(const std::string& path) { return fs::file_size(path); }

}  // namespace

TEST(ZipSplitParts, PartsAreNumberedWithAtLeastTwoDigitsAndStartEmpty) {
    ScopedTempDir dir;
    struct Case {
        std::uint16_t before;
        const char* name;
    };
    for (Case c : {Case{0, "a.z01"}, Case{9, "a.z10"}, Case{99, "a.z100"}}) {
        ASSERT_TRUE(WriteFile(dir / c.name, "old contents"));
        int fd = -1;
        LShortString path;
        std::uint16_t part = c.before;
        std::uint64_t inPart = 1234;
        ASSERT_TRUE(OpenNextSplitPart(fd, path, dir.path().c_str(), "a", part, inPart)) << c.name;
        EXPECT_EQ(std::string(path.c_str()), dir / c.name);
        EXPECT_EQ(part, c.before + 1);
        EXPECT_EQ(inPart, 0u);
        EXPECT_EQ(FileSize(dir / c.name), 0u);
        EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        close(fd);
    }
    int fd = -1;
    LShortString path;
    std::uint16_t last = 0xFFFF;
    std::uint64_t inPart = 0;
    EXPECT_FALSE(OpenNextSplitPart(fd, path, dir.path().c_str(), "a", last, inPart));
    EXPECT_EQ(fd, -1);
}

TEST(ZipSplitParts, ProgressNamesThePartBeingWritten) {
    LHeadlessProgress progress;
    ReportSplitProgress(&progress, 2, 50, 200, 5);
    EXPECT_EQ(progress.StatusText(1), "Writing part 2 of 5.");
    EXPECT_DOUBLE_EQ(progress.Progress(), 0.25);
    ReportSplitProgress(&progress, 3, 10, 0, 5);  // no total: nothing changes
    EXPECT_EQ(progress.StatusText(1), "Writing part 2 of 5.");
}

// Split sets made by zip and by our own writer (from a plain and from a zip64
// source) combine into one archive that unzip accepts, with every entry
// intact and the central directory where the parts put it. Our sets are also
// checked by other readers: zip joins them back into one file (zip 3.0 cannot
// join an entry that spans three parts, whoever wrote it, so that check uses
// entries smaller than a part), and 7-Zip tests them as they are.
TEST(ZipSplitParts, SetsFromZipAndFromOurWriterCombine) {
    enum class Maker { ZipTool, OurWriter, OurWriterZip64 };
    struct Case {
        Maker maker;
        std::vector<std::size_t> noise;
        std::uint32_t parts;
    };
    const Case cases[] = {
        {Maker::ZipTool, {50000, 50000, 50000}, 3},
        {Maker::ZipTool, {200000}, 4},
        {Maker::OurWriter, {50000, 50000, 50000}, 3},
        {Maker::OurWriter, {200000}, 4},
        {Maker::OurWriterZip64, {50000, 50000, 50000}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.maker) * 10 + static_cast<int>(c.noise.size()));
        ScopedTempDir dir;
        SetFiles set(dir / "files", c.noise);
        std::string archive = dir / "set.zip";
        if (c.maker == Maker::ZipTool) {
            Zip(set, archive, {"-s", "64k"});
        } else {
            std::string plain = dir / "plain.zip";
            Zip(set, plain, c.maker == Maker::OurWriterZip64 ? std::vector<std::string>{"-fz"} : std::vector<std::string>{});
            LHeadlessProgress progress;
            LShortString error;
            ASSERT_EQ(LZipWriteSplitArchive(&progress, plain.c_str(), dir.path().c_str(), "set", 65536, error),
                      LTaskResult::Done)
                << error.c_str();
            EXPECT_EQ(progress.StatusText(0), "Creating Split Zip...");
            EXPECT_EQ(progress.StatusText(1), "Writing part " + std::to_string(c.parts) + " of " + std::to_string(c.parts) + ".");
            for (std::uint32_t n = 1; n < c.parts; ++n) {
                char name[32];
                snprintf(name, sizeof name, "set.z%02u", n);
                EXPECT_EQ(FileSize(dir / name), 65536u) << name;
            }
            EXPECT_LE(FileSize(archive), 65536u);
            EXPECT_EQ(RunTool({"7zz", "t", archive}).exitCode, 0);
            if (c.noise.size() > 1) {
                ASSERT_EQ(RunTool({"zip", "-q", "-s", "0", archive, "--out", dir / "joined.zip"}).exitCode, 0);
                ExpectSameContents(set, dir / "joined.zip");
            }
        }
        std::uint8_t record[kZipEndRecordSize];
        LZipEndInfo split;
        ASSERT_TRUE(LZipReadEndOfCentralDirectory(archive.c_str(), record, &split));
        ASSERT_EQ(split.thisDisk + 1, c.parts);
        std::uint64_t before = 0;
        for (std::uint32_t disk = 1; disk <= split.directoryDisk; ++disk) {
            char name[32];
            snprintf(name, sizeof name, "set.z%02u", disk);
            before += FileSize(dir / name);
        }

        LHeadlessProgress progress;
        LShortString combined, error;
        {
            LZipArchive zip;
            ASSERT_TRUE(zip.CombineSplitParts(&progress, archive.c_str(), combined, error, false)) << error.c_str();
            EXPECT_EQ(std::string(zip.combinedTemporaryFile.c_str()), combined.c_str());
            EXPECT_EQ(CachedCombinedFiles(), std::vector<std::string>{combined.c_str()});
            ExpectSameContents(set, combined.c_str());
            LZipEndInfo joined;
            ASSERT_TRUE(LZipReadEndOfCentralDirectory(combined.c_str(), record, &joined));
            EXPECT_EQ(joined.thisDisk, 0u);
            EXPECT_EQ(joined.directoryDisk, 0u);
            EXPECT_EQ(joined.totalEntries, set.Names().size());
            EXPECT_EQ(joined.directoryOffset, before + split.directoryOffset);
            EXPECT_EQ(joined.zip64, c.maker == Maker::OurWriterZip64);
        }
        EXPECT_FALSE(fs::exists(combined.c_str()));  // removed with its archive object
        EXPECT_EQ(progress.StatusHistory(0), std::vector<std::string>{"Combining..."});
        EXPECT_EQ(progress.StatusHistory(1), (std::vector<std::string>{"Combining split archive into a single file...",
                                                                       "Adjusting file headers..."}));
        EXPECT_DOUBLE_EQ(progress.Progress(), 1.0);
    }
}

// A set that fits one part is still a valid archive on its own.
TEST(ZipSplitParts, OurWriterWithOnePart) {
    ScopedTempDir dir;
    SetFiles set(dir / "files", {1000});
    Zip(set, dir / "plain.zip");
    LShortString error;
    ASSERT_EQ(LZipWriteSplitArchive(nullptr, (dir / "plain.zip").c_str(), dir.path().c_str(), "one", 1 << 20, error),
              LTaskResult::Done);
    EXPECT_FALSE(fs::exists(dir / "one.z01"));
    ExpectSameContents(set, dir / "one.zip");
}

// Two split sets with the same title each combine into a file of their own,
// and a combined file is reused only while its parts stay the same.
TEST(ZipSplitParts, CombinedFilesAreUniqueAndNeverStale) {
    ScopedTempDir dir;
    SetFiles first(dir / "one/files", {150000});
    SetFiles second(dir / "two/files", {90000});
    Zip(first, dir / "one/set.zip", {"-s", "64k"});
    Zip(second, dir / "two/set.zip", {"-s", "64k"});

    LZipArchive a, b;
    LShortString pathA, pathB, error;
    ASSERT_TRUE(a.CombineSplitParts(nullptr, (dir / "one/set.zip").c_str(), pathA, error, false));
    ASSERT_TRUE(b.CombineSplitParts(nullptr, (dir / "two/set.zip").c_str(), pathB, error, false));
    EXPECT_NE(std::string(pathA.c_str()), pathB.c_str());
    ExpectSameContents(first, pathA.c_str());
    ExpectSameContents(second, pathB.c_str());

    // Unchanged parts: the same file, without reading the parts again.
    LHeadlessProgress again;
    LShortString reused;
    ASSERT_TRUE(a.CombineSplitParts(&again, (dir / "one/set.zip").c_str(), reused, error, false));
    EXPECT_EQ(std::string(reused.c_str()), pathA.c_str());
    EXPECT_TRUE(again.StatusHistory(0).empty());

    // The set replaced by another one: combined afresh, the old file gone.
    for (const char* part : {"set.z01", "set.z02", "set.z03", "set.zip"}) fs::remove(dir / (std::string("one/") + part));
    fs::copy(dir / "two", dir / "one", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    LShortString fresh;
    ASSERT_TRUE(a.CombineSplitParts(nullptr, (dir / "one/set.zip").c_str(), fresh, error, false));
    ExpectSameContents(second, fresh.c_str());
    EXPECT_NE(std::string(fresh.c_str()), pathA.c_str());
    EXPECT_FALSE(fs::exists(pathA.c_str()));
}

TEST(ZipSplitParts, CombineFailuresLeaveNothingBehind) {
    ScopedTempDir dir;
    SetFiles set(dir / "files", {150000});
    std::string archive = dir / "set.zip";
    Zip(set, archive, {"-s", "64k"});
    ASSERT_TRUE(fs::exists(dir / "set.z02"));
    Zip(set, dir / "plain.zip");

    struct Case {
        const char* what;
        std::string archive;
        int cancelAfterPolls;
        const char* error;
    };
    const Case cases[] = {
        {"not split", dir / "plain.zip", 0, "Corrupt file."},
        {"cancelled while copying", archive, 1, "Operation canceled."},
        {"cancelled while writing the directory", archive, 2, "Operation canceled."},
    };
    for (const Case& c : cases) {
        LZipArchive zip;
        LHeadlessProgress progress;
        progress.CancelAfterPolls(c.cancelAfterPolls);
        LShortString output, error;
        EXPECT_FALSE(zip.CombineSplitParts(&progress, c.archive.c_str(), output, error, false)) << c.what;
        EXPECT_STREQ(error.c_str(), c.error) << c.what;
        EXPECT_TRUE(CachedCombinedFiles().empty()) << c.what;
    }

    // A missing part is named by its number; a file the caller named is left
    // as it was.
    fs::rename(dir / "set.z02", dir / "elsewhere.z02");
    ASSERT_TRUE(WriteFile(dir / "mine.zip", "mine"));
    LZipArchive zip;
    LShortString output((dir / "mine.zip").c_str()), error;
    EXPECT_FALSE(zip.CombineSplitParts(nullptr, archive.c_str(), output, error, true));
    EXPECT_STREQ(error.c_str(),
                 "Part 2 of the mulitpart archive is missing. Please place it in the same folder as the primary zip "
                 "file and try again.");
    EXPECT_EQ(ReadFile(dir / "mine.zip"), "mine");

    // With the part back, the named file is replaced by the combined archive.
    fs::rename(dir / "elsewhere.z02", dir / "set.z02");
    ASSERT_TRUE(zip.CombineSplitParts(nullptr, archive.c_str(), output, error, true)) << error.c_str();
    EXPECT_EQ(std::string(output.c_str()), dir / "mine.zip");
    ExpectSameContents(set, dir / "mine.zip");
    EXPECT_TRUE(CachedCombinedFiles().empty());
}

TEST(ZipSplitParts, WriterRefusalsAndCancelLeaveNoParts) {
    ScopedTempDir dir;
    SetFiles set(dir / "files");
    std::string plain = dir / "plain.zip";
    Zip(set, plain);
    Zip(set, dir / "split.zip", {"-s", "64k"});
    ASSERT_TRUE(WriteFile(dir / "junk.zip", "not a zip file"));
    ASSERT_TRUE(WriteFile(dir / "out.zip", "previous"));
    // The polls of a whole run, to cancel at the last one.
    LHeadlessProgress counting;
    LShortString countingError;
    ASSERT_EQ(LZipWriteSplitArchive(&counting, plain.c_str(), dir.path().c_str(), "counted", 65536, countingError),
              LTaskResult::Done);
    const int polls = counting.PollCount();

    struct Case {
        const char* what;
        std::string source;
        std::uint64_t partSize;
        int cancelAfterPolls;
        LTaskResult result;
        const char* error;
    };
    const Case cases[] = {
        {"part too small", plain, 1000, 0, LTaskResult::Failed, "The part size must be between 64 KB and 4 GB."},
        {"not a zip", dir / "junk.zip", 65536, 0, LTaskResult::Failed, "Corrupt file."},
        {"split already", dir / "split.zip", 65536, 0, LTaskResult::Failed, "The archive is split into parts already."},
        {"cancelled at the start", plain, 65536, 1, LTaskResult::Cancelled, "Operation canceled."},
        {"cancelled at the end", plain, 65536, polls, LTaskResult::Cancelled, "Operation canceled."},
    };
    for (const Case& c : cases) {
        LHeadlessProgress progress;
        progress.CancelAfterPolls(c.cancelAfterPolls);
        LShortString error;
        EXPECT_EQ(LZipWriteSplitArchive(&progress, c.source.c_str(), dir.path().c_str(), "out", c.partSize, error),
                  c.result)
            << c.what;
        EXPECT_STREQ(error.c_str(), c.error) << c.what;
        EXPECT_FALSE(fs::exists(dir / "out.z01")) << c.what;
        EXPECT_EQ(ReadFile(dir / "out.zip"), "previous") << c.what;
    }
}

// Rebuilt central headers and end records move values that outgrow their
// fields into the zip64 blocks, where readers take them from.
TEST(ZipSplitParts, RebuiltRecordsCarryLargeValuesInZip64Blocks) {
    ScopedTempDir dir;
    SetFiles set(dir / "files", {1000});
    Zip(set, dir / "plain.zip", {"-fz"});
    LZipDirectory directory;
    ASSERT_TRUE(LZipReadCentralDirectory(directory, (dir / "plain.zip").c_str()));
    const LZipDirectoryEntry& entry = directory.At(0);

    struct Case {
        std::uint64_t offset;
        std::uint32_t disk;
        bool offsetField;  // the value fits the header's own field
        bool diskField;
    };
    for (Case c : {Case{100, 2, true, true}, Case{5ull << 30, 0, false, true}, Case{7ull << 30, 70000, false, false}}) {
        std::string bytes;
        ASSERT_TRUE(LZipAppendCentralHeader(bytes, entry, c.offset, c.disk));
        ASSERT_TRUE(WriteFile(dir / "header", bytes));
        int fd = open((dir / "header").c_str(), O_RDONLY | O_CLOEXEC);
        LZipFileSource source(fd);
        std::uint64_t position = 0;
        LZipRecord record;
        ASSERT_TRUE(LZipReadRecord(source, position, record));
        close(fd);
        EXPECT_EQ(position, bytes.size());
        EXPECT_EQ(record.name, entry.name);
        EXPECT_EQ(record.localHeaderOffset, c.offset);
        EXPECT_EQ(record.diskNumber, c.disk);
        EXPECT_EQ(record.compressedSize, entry.compressedSize);
        EXPECT_EQ(record.uncompressedSize, entry.uncompressedSize);
        EXPECT_EQ(LZipGet32(record.fixed + 42) != 0xFFFFFFFFu, c.offsetField);
        EXPECT_EQ(LZipGet16(record.fixed + 34) != 0xFFFF, c.diskField);
    }

    LZipEndFields fields;
    fields.thisDisk = 3;
    fields.directoryDisk = 2;
    fields.entriesOnThisDisk = 70000;
    fields.totalEntries = 80000;
    fields.directorySize = 5ull << 30;
    fields.directoryOffset = 6ull << 30;
    fields.comment = "comment";
    std::string records;
    LZipAppendEndRecords(records, fields);
    EXPECT_EQ(records.size(), LZipEndRecordsSize(fields));
    ASSERT_TRUE(WriteFile(dir / "end", records));
    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo end;
    ASSERT_TRUE(LZipReadEndOfCentralDirectory((dir / "end").c_str(), record, &end));
    EXPECT_TRUE(end.zip64);
    EXPECT_EQ(end.thisDisk, 3u);
    EXPECT_EQ(end.directoryDisk, 2u);
    EXPECT_EQ(end.entriesOnDisk, 70000u);
    EXPECT_EQ(end.totalEntries, 80000u);
    EXPECT_EQ(end.directorySize, 5ull << 30);
    EXPECT_EQ(end.directoryOffset, 6ull << 30);
    EXPECT_EQ(LZipReadArchiveComment((dir / "end").c_str(), end), "comment");
}

// The writer cuts zips of every kind the peers make: deflated and stored
// entries, entries with data descriptors (what zip writes to a pipe: sizes 0
// in the local headers) and encrypted entries. The set has the parts the
// size asks for, never cuts a local or a central header, joins with zip
// into an archive unzip tests fine, and our own join gives the same entries.
TEST(ZipSplitParts, EveryKindOfZipSplitsIntoAWholeSet) {
    struct Case {
        const char* what;
        std::vector<std::string> options;  // for zip; "-" writes to a pipe
        const char* password;
    };
    const Case cases[] = {
        {"deflated", {"-q", "-r"}, ""},
        {"stored", {"-q", "-r", "-0"}, ""},
        {"data descriptors", {"-q", "-r", "-fd"}, ""},
        {"through a pipe", {"-q", "-r", "-"}, ""},
        {"encrypted", {"-q", "-r", "-P", "sesame"}, "sesame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        SetFiles set(dir / "files", {40000, 45000, 50000, 30000});
        const std::string plain = dir / "plain.zip";
        std::vector<std::string> argv = {"zip"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        const bool piped = c.options.back() == "-";
        if (!piped) argv.push_back(plain);
        for (const auto& file : set.files) {
            if (file.first.find('/') == std::string::npos) argv.push_back(file.first);
        }
        argv.push_back("docs");
        const ToolRun made = RunTool(argv, set.folder);
        ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
        if (piped) {
            ASSERT_TRUE(WriteFile(plain, made.output));
        }

        LShortString error;
        ASSERT_EQ(LZipWriteSplitArchive(nullptr, plain.c_str(), dir.path().c_str(), "set", 65536, error),
                  LTaskResult::Done)
            << error.c_str();
        const std::string last = dir / "set.zip";
        std::uint8_t record[kZipEndRecordSize];
        LZipEndInfo end;
        ASSERT_TRUE(LZipReadEndOfCentralDirectory(last.c_str(), record, &end));
        // As many parts as the size asks for; one more only when headers
        // that must stay whole moved on to the next part.
        const std::uint64_t needed = (FileSize(plain) + 4 + 65535) / 65536;
        EXPECT_GE(end.thisDisk + 1u, needed);
        EXPECT_LE(end.thisDisk + 1u, needed + 1);
        for (std::uint32_t n = 1; n <= end.thisDisk; ++n) {
            char name[32];
            snprintf(name, sizeof name, "set.z%02u", n);
            EXPECT_LE(FileSize(dir / name), 65536u) << name;
        }

        // No header lies across a part's end.
        LZipDirectory directory;
        ASSERT_TRUE(LZipReadCentralDirectory(directory, last.c_str()));
        ASSERT_EQ(directory.Count(), set.Names().size());
        LZipVolumeSet parts;
        ASSERT_TRUE(parts.Open(last.c_str(), end.thisDisk));
        for (std::size_t i = 0; i < directory.Count(); ++i) {
            const LZipDirectoryEntry& entry = directory.At(i);
            std::uint64_t start = 0;
            ASSERT_TRUE(parts.DiskStart(entry.diskNumber, start));
            std::uint64_t position = start + entry.localHeaderOffset;
            LZipRecord local;
            ASSERT_TRUE(LZipReadRecord(parts, position, local)) << entry.name;
            std::uint32_t firstDisk = 0, lastDisk = 0;
            std::uint64_t inDisk = 0;
            ASSERT_TRUE(parts.Locate(start + entry.localHeaderOffset, firstDisk, inDisk));
            ASSERT_TRUE(parts.Locate(position - 1, lastDisk, inDisk));
            EXPECT_EQ(firstDisk, lastDisk) << "the local header of " << entry.name << " is cut";
            const std::uint64_t headerEnd = entry.headerPosition + kZipCentralHeaderSize + entry.name.size() +
                                            entry.extra.size() + entry.comment.size();
            ASSERT_TRUE(parts.Locate(entry.headerPosition, firstDisk, inDisk));
            ASSERT_TRUE(parts.Locate(headerEnd - 1, lastDisk, inDisk));
            EXPECT_EQ(firstDisk, lastDisk) << "the central header of " << entry.name << " is cut";
        }

        // The peers join it; our join holds the same entries.
        const ToolRun joined = RunTool({"zip", "-q", "-s", "0", last, "--out", dir / "joined.zip"});
        ASSERT_EQ(joined.exitCode, 0) << joined.output << joined.errorOutput;
        EXPECT_EQ(RunTool({"unzip", "-tq", "-P", c.password, dir / "joined.zip"}).exitCode, 0);
        EXPECT_EQ(RunTool({"7zz", "t", std::string("-p") + c.password, last}).exitCode, 0);
        LZipArchive zip;
        LShortString ours((dir / "ours.zip").c_str());
        ASSERT_TRUE(zip.CombineSplitParts(nullptr, last.c_str(), ours, error, true)) << error.c_str();
        EXPECT_EQ(ZipinfoNames(dir / "ours.zip"), set.Names());
        EXPECT_EQ(ZipinfoNames(dir / "joined.zip"), set.Names());
        for (const auto& [name, data] : set.files)
            EXPECT_TRUE(RunTool({"unzip", "-p", "-P", c.password, dir / "ours.zip", name}).output == data) << name;
    }
}

// The split size reaches the writer whole: a size the records cannot address
// (4 GiB or more) is refused rather than cut to its low 32 bits. The parts a
// split to a name would replace are found by their names.
TEST(ZipSplitParts, SizesAreTakenWholeAndNamesOfOldPartsAreFound) {
    ScopedTempDir dir;
    SetFiles set(dir / "files", {1000});
    Zip(set, dir / "plain.zip");
    LShortString error;
    for (std::uint64_t size : {4096ull << 20, 5000ull << 20, (1ull << 32) + 65536}) {
        EXPECT_EQ(LZipWriteSplitArchive(nullptr, (dir / "plain.zip").c_str(), dir.path().c_str(), "big", size, error),
                  LTaskResult::Failed)
            << size;
        EXPECT_FALSE(fs::exists(dir / "big.zip"));
    }
    EXPECT_EQ(LZipWriteSplitArchive(nullptr, (dir / "plain.zip").c_str(), dir.path().c_str(), "big",
                                    kZipMaximumSplitPartSize, error),
              LTaskResult::Done);

    for (const char* name : {"set.z01", "set.z02", "set.z100", "set.zip", "set.z1", "set.zx1", "Set.z03", "set.z01.txt"})
        ASSERT_TRUE(WriteFile(dir / name, "old"));
    EXPECT_EQ(LZipExistingSplitParts(dir.path().c_str(), "set"),
              (std::vector<std::string>{dir / "set.z01", dir / "set.z02", dir / "set.z100"}));
}

// Sets around the 16-bit entry count: our writer splits them and the
// combined archive keeps the zip64 end records its count needs; the peers'
// testers accept the set and the combined archive. (zip's own "--out -s"
// conversion of such an archive gives a set that neither 7zz nor zip itself
// accepts, so the sets here are ours.)
TEST(ZipSplitParts, SetsAroundTheSixteenBitEntryCountSplitAndCombine) {
    // One run of Python makes the three archives, each in a folder of its own.
    ScopedTempDir dir;
    const std::string script =
        "import os, sys, zipfile\n"
        "for count in (65534, 65535, 65536):\n"
        "    os.makedirs(os.path.join(sys.argv[1], str(count)))\n"
        "    with zipfile.ZipFile(os.path.join(sys.argv[1], str(count), 'plain.zip'), 'w') as z:\n"
        "        for i in range(count):\n"
        "            z.writestr('e/%05d' % i, b'entry %d' % i)\n";
    ASSERT_EQ(RunTool({"python3", "-c", script, dir.path()}).exitCode, 0);
    for (int count : {65534, 65535, 65536}) {
        SCOPED_TRACE(count);
        const std::string folder = dir / std::to_string(count);
        const std::string plain = folder + "/plain.zip";
        const std::string archive = folder + "/set.zip";
        LShortString error;
        ASSERT_EQ(LZipWriteSplitArchive(nullptr, plain.c_str(), folder.c_str(), "set", 1 << 20, error),
                  LTaskResult::Done)
            << error.c_str();
        EXPECT_TRUE(fs::exists(folder + "/set.z01"));
        EXPECT_EQ(RunTool({"7zz", "t", archive}).exitCode, 0);

        LShortString combined;
        LZipArchive zip;
        ASSERT_TRUE(zip.CombineSplitParts(nullptr, archive.c_str(), combined, error, false)) << error.c_str();
        std::uint8_t record[kZipEndRecordSize];
        LZipEndInfo joined;
        ASSERT_TRUE(LZipReadEndOfCentralDirectory(combined.c_str(), record, &joined));
        EXPECT_EQ(joined.totalEntries, static_cast<std::uint64_t>(count));
        EXPECT_EQ(joined.thisDisk, 0u);
        if (count >= 0xFFFF) {
            EXPECT_TRUE(joined.zip64);
        }
        EXPECT_EQ(RunTool({"unzip", "-tq", combined.c_str()}).exitCode, 0);
        EXPECT_EQ(RunTool({"7zz", "t", combined.c_str()}).exitCode, 0);
    }
}
