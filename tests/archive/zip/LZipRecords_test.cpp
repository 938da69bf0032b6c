/*
 * Checks the reading, writing, skipping and searching of zip records against byte strings whose
 * lengths are chosen so that the expected offsets can be worked out by hand. Searches and bounds
 * checks run on BytesSource, which serves a string by offset and keeps no position. The write and
 * read-back test uses a real descriptor, so its steps share one file position and depend on their
 * order. Table-driven tests stream the row's description into each expectation, which names the
 * row that failed.
 */
#include "archive/zip/LZipRecords.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstring>
#include <string>
#include <unistd.h>

#include "archive/zip/LZipEndRecord.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// A source over bytes in memory.
class BytesSource final : public LZipSource {
public:
    explicit BytesSource(std::string bytes) : bytes_(std::move(bytes)) {}
    // Gives a short count at the end of the data and 0 at or past it, which is how the readers
    // under test meet cut input. The offset check must come first: without it the subtraction
    // below would wrap for an offset past the end. With 3 bytes, offset 1 and count 4, it copies
    // 2.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
        if (offset >= bytes_.size()) return 0;
        std::size_t n = std::min<std::size_t>(count, bytes_.size() - offset);
        std::memcpy(buffer, bytes_.data() + offset, n);
        return n;
    }
    std::uint64_t Size() const override { return bytes_.size(); }

private:
    // An owned copy, because tests build sources from temporaries such as prefix + end.
    std::string bytes_;
};

// Builds one extra-field block: id 1, the data length, then each value as eight little-endian
// bytes, low half first. 5000000000 is 0x12A05F200, so it becomes 0x2A05F200 followed by 1, in a
// block of 4 + 8 bytes. The length is taken from the data, so rows that need a false or cut header
// spell their bytes out instead.
std::string Zip64Block(std::initializer_list<std::uint64_t> values, std::size_t extraBytes = 0) {
    std::string data;
    for (std::uint64_t v : values) data += Le32(static_cast<std::uint32_t>(v)) + Le32(static_cast<std::uint32_t>(v >> 32));
    data.append(extraBytes, '\0');
    return Le16(1) + Le16(static_cast<std::uint32_t>(data.size())) + data;
}

}  // namespace

TEST(ZipRecords, Zip64ExtraTakesOnlyTheSaturatedFieldsInOrder) {
    // A block with another id, 4 + 5 bytes long. The reader has to step over it by its stated
    // length to reach a zip64 block behind it.
    const std::string otherBlock = Le16(0x5455) + Le16(5) + std::string(5, 'x');
    const struct {
        const char* what;
        std::string extra;
        // Which fields count as saturated. The block holds values for these alone, so its first
        // value belongs to the first flag set, as in the row where a lone value is the offset.
        bool uncompressed, compressed, offset;
        std::uint64_t wantUncompressed, wantCompressed, wantOffset;
    } cases[] = {
        {"both sizes", Zip64Block({5000000000ull, 4000000000ull}), true, true, false, 5000000000ull, 4000000000ull, 7},
        {"uncompressed only (central header of zip -fz)", Zip64Block({6000000000ull}), true, false, false,
         6000000000ull, 2, 7},
        {"offset only", Zip64Block({9000000000ull}), false, false, true, 1, 2, 9000000000ull},
        {"after another block", otherBlock + Zip64Block({10, 20, 30}), true, true, true, 10, 20, 30},
        {"block shorter than needed", Zip64Block({11}), true, true, false, 11, 2, 7},
        {"block claiming more than the field holds", Le16(1) + Le16(16) + std::string(8, '\1'), true, true, false, 1,
         2, 7},
        {"no block", otherBlock, true, true, true, 1, 2, 7},
        {"cut block header", std::string("\1\0\x10", 3), true, true, true, 1, 2, 7},
    };
    for (const auto& c : cases) {
        LZip64Values v;
        // Starting values that differ from each other, so a field that was not replaced can be
        // told from one that was. In the row with the single value 11 and both sizes wanted, the
        // uncompressed size becomes 11 and the compressed size stays 2.
        v.uncompressedSize = 1;
        v.compressedSize = 2;
        v.localHeaderOffset = 7;
        LZipApplyZip64Extra(v, reinterpret_cast<const std::uint8_t*>(c.extra.data()), c.extra.size(), c.uncompressed,
                            c.compressed, c.offset, false);
        EXPECT_EQ(v.uncompressedSize, c.wantUncompressed) << c.what;
        EXPECT_EQ(v.compressedSize, c.wantCompressed) << c.what;
        EXPECT_EQ(v.localHeaderOffset, c.wantOffset) << c.what;
    }
}

TEST(ZipRecords, LocalHeaderWithSaturatedSizesReportsTheZip64Sizes) {
    LZipRecord record;
    record.signature = kZipLocalHeaderSignature;
    // The header has the compressed size at 18 and the uncompressed size at 22, but the zip64
    // block lists the uncompressed size first. Two different values in the block would show a
    // swap.
    LZipPut32(record.fixed + 18, 0xFFFFFFFFu);
    LZipPut32(record.fixed + 22, 0xFFFFFFFFu);
    record.extra = Zip64Block({5368709120ull, 5000000000ull});
    record.ComputeEffectiveSizes();
    EXPECT_EQ(record.uncompressedSize, 5368709120ull);
    EXPECT_EQ(record.compressedSize, 5000000000ull);
}

TEST(ZipRecords, WrittenRecordsReadBackAndSkip) {
    ScopedTempDir dir;
    const std::string path = dir / "records.bin";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    LZipRecord central;
    // Lengths of the name, extra field and comment. They are set by hand, and the extra length is
    // deliberately larger than the text given below.
    LZipPut16(central.fixed + 28, 5);
    LZipPut16(central.fixed + 30, 4);
    LZipPut16(central.fixed + 32, 3);
    central.name = "a.txt";
    central.extra = "EX";  // shorter than its stated length: padded with zero bytes
    central.comment = "cmt";
    ASSERT_TRUE(LZipWriteRecord(fd, central, kZipCentralHeaderSignature));
    LZipRecord end;
    LZipPut16(end.fixed + 20, 2);
    end.comment = "hi";
    ASSERT_TRUE(LZipWriteRecord(fd, end, kZipEndRecordSignature));
    // A signature of no known record is refused. The last read of this test relies on the file
    // ending right after the end record.
    EXPECT_FALSE(LZipWriteRecord(fd, end, 0x12345678));

    // Writing left the position at the end of the file. From here on, a final argument of true
    // means the position is put back after the read, which the lseek checks confirm.
    lseek(fd, 0, SEEK_SET);
    std::uint32_t signature = 0;
    ASSERT_TRUE(LZipPeekUInt32(fd, signature, true));
    EXPECT_EQ(signature, kZipCentralHeaderSignature);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
    LZipRecord read;
    ASSERT_TRUE(LZipReadRecord(fd, read, true));
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
    EXPECT_EQ(read.name, "a.txt");
    EXPECT_EQ(read.extra, std::string("EX\0\0", 4));
    EXPECT_EQ(read.comment, "cmt");
    // Moves by the lengths held in the record just read, so the position must still be at that
    // record's start. It lands on 58, where the end record begins.
    ASSERT_TRUE(LZipSkipRecord(fd, read));
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 46 + 5 + 4 + 3);
    ASSERT_TRUE(LZipReadRecord(fd, read, false));
    EXPECT_EQ(read.signature, kZipEndRecordSignature);
    EXPECT_EQ(read.comment, "hi");
    EXPECT_FALSE(LZipReadRecord(fd, read, false));  // end of file
    close(fd);
}

// The fixed part is complete, 4 + 24 + 2 + 16 = 46 bytes, but only 5 of the 200 stated name bytes
// follow. A failed read must leave the offset where it was. The second source is shorter than a
// signature.
TEST(ZipRecords, CutRecordsAreNotRead) {
    // A central header whose stated name runs past the end of the data.
    std::string bytes = "PK\1\2" + std::string(24, '\0') + Le16(200) + std::string(16, '\0') + "short";
    BytesSource source(bytes);
    std::uint64_t at = 0;
    LZipRecord record;
    EXPECT_FALSE(LZipReadRecord(source, at, record));
    EXPECT_EQ(at, 0u);
    BytesSource tiny("PK\1");
    EXPECT_FALSE(LZipReadRecord(tiny, at, record));
}

TEST(ZipRecords, EndRecordFoundAcrossEveryBlockBoundary) {
    // Comments of these lengths put the end record across the boundary of the
    // last 8 KiB block; lengths around them put it just inside either block.
    for (std::size_t commentLength : {0u, 100u, 8169u, 8170u, 8171u, 8180u, 8191u, 8192u, 8193u, 16363u, 16370u}) {
        std::string prefix(20000, 'x');
        // The record takes 22 bytes before its comment. With 8170 comment bytes it starts exactly
        // 8192 from the end, with 8171 one byte earlier, so its signature is split between blocks.
        // With 8192 the comment fills the last block and the record ends at the boundary. 16363
        // does the same as 8171 one block further back.
        std::string end = "PK\5\6" + std::string(16, '\0') + Le16(static_cast<std::uint32_t>(commentLength)) +
                          std::string(commentLength, 'c');
        BytesSource source(prefix + end);
        EXPECT_EQ(LZipFindEndRecord(source), static_cast<std::int64_t>(prefix.size())) << commentLength;
    }
}

TEST(ZipRecords, EndRecordSearchLimits) {
    const struct {
        const char* what;
        std::string bytes;
        // Offset of the record found, or -1 for none. Of two complete records the later one wins,
        // at 22, and a signature with fewer than 22 bytes left from its start does not count.
        std::int64_t want;
    } cases[] = {
        {"exactly the record", "PK\5\6" + std::string(18, '\0'), 0},
        {"shorter than a record", "PK\5\6" + std::string(17, '\0'), -1},
        {"empty", "", -1},
        {"no record", std::string(30000, 'z'), -1},
        {"the last of two", "PK\5\6" + std::string(18, '\0') + "PK\5\6" + std::string(18, '\0'), 22},
        {"signature too near the end", std::string(50, 'z') + "PK\5\6" + std::string(10, '\0'), -1},
    };
    for (const auto& c : cases) {
        BytesSource source(c.bytes);
        EXPECT_EQ(LZipFindEndRecord(source), c.want) << c.what;
    }
}

TEST(ZipRecords, ForwardScanAcceptsOnlyPlausibleRecords) {
    const std::string local = "PK\3\4" + Le16(20) + Le16(8) + Le16(8);  // version 20, flags, method 8
    const std::string data(70000, 'd');                                  // longer than one scan window
    const struct {
        const char* what;
        std::string bytes;
        bool found;
        // Where the next record starts, after any data descriptor: 4 + 12 bytes past the data for
        // the signed one, 12 for the unsigned one. The latter has no signature of its own, and its
        // sizes equal the 70000 bytes scanned before it.
        std::uint64_t at;
    } cases[] = {
        {"local header after the data", data + local + std::string(30, '\0'), true, data.size()},
        {"signed descriptor before a central header",
         data + "PK\7\x08" + std::string(12, '\0') + "PK\1\2" + std::string(50, '\0'), true, data.size() + 16},
        {"unsigned descriptor whose size matches",
         data + Le32(0) + Le32(static_cast<std::uint32_t>(data.size())) + Le32(static_cast<std::uint32_t>(data.size())) +
             "PK\5\6" + std::string(18, '\0'),
         true, data.size() + 12},
        {"implausible version", data + "PK\3\4" + Le16(99) + Le16(0) + Le16(8) + std::string(30, '\0'), false, 0},
        {"implausible method", data + "PK\3\4" + Le16(20) + Le16(0) + Le16(77) + std::string(30, '\0'), false, 0},
        {"signature cut by the end", data + "PK\3", false, 0},
    };
    for (const auto& c : cases) {
        BytesSource source(c.bytes);
        // Both input and result: the scan starts here and leaves the offset of the record found,
        // or the source's size when there is none.
        std::uint64_t position = 0;
        bool found = FindNextZipSignature(source, position);
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(position, c.found ? c.at : c.bytes.size()) << c.what;
    }
}

TEST(ZipRecords, EndOfCentralDirectoryOfFiles) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteStoredZip(dir / "a.zip", {{"a.txt", "hello"}}));
    ASSERT_TRUE(WriteFile(dir / "short.zip", "PK\5\6" + std::string(17, '\0')));
    std::uint8_t record[kZipEndRecordSize];
    // A fill pattern that shows whether a failed call wrote to the caller's buffer. The short file
    // is 21 bytes, one less than an end record.
    std::memset(record, 0xAB, sizeof record);
    EXPECT_FALSE(LZipReadEndOfCentralDirectory((dir / "short.zip").c_str(), record));
    EXPECT_FALSE(LZipReadEndOfCentralDirectory((dir / "missing.zip").c_str(), record));
    EXPECT_FALSE(LZipReadEndOfCentralDirectory(dir.path().c_str(), record));  // a folder
    EXPECT_EQ(record[0], 0xAB);                                               // left untouched
    LZipEndInfo info;
    ASSERT_TRUE(LZipReadEndOfCentralDirectory((dir / "a.zip").c_str(), record, &info));
    EXPECT_EQ(LZipGet32(record), kZipEndRecordSignature);
    EXPECT_EQ(info.totalEntries, 1u);
    EXPECT_EQ(info.directoryOffset, 40u);  // 30 + "a.txt" + "hello"
    EXPECT_FALSE(LZipIsSplitArchive((dir / "a.zip").c_str()));
}
