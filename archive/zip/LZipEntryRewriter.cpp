/*
 * Makes an edited copy of a zip archive without unpacking any data, and can put that copy in the
 * archive's place. The edits and the directory become a list of LZipCopyEntry, which Copier::Run
 * works through in file order: local entries, added entries, central headers, end records. Copying
 * an entry records its newOffset, which its central header then needs, so the two passes cannot
 * trade places. Replace wraps the whole copy and commits the new file once it is complete and not
 * cancelled.
 */
#include "archive/zip/LZipEntryRewriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZip64Fields.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipEntrySpans.h"
#include "archive/zip/LZipNameRepair.h"
#include "archive/zip/LZipNewEntries.h"
#include "archive/zip/LZipOutput.h"
#include "archive/zip/LZipRecords.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileRange.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/threads/LWaitable.h"

namespace {

// A central header made on MS-DOS whose new name is flagged UTF-8 is marked as
// made on Unix, with a mode from its DOS attributes: Debian's unzip reads the
// names of DOS-made entries as code page 437 whatever the flag says.
void MarkRenamedDosEntryAsUnix(std::uint8_t* header) {
    const std::uint16_t madeBy = LZipGet16(header + 4);
    // The high byte is the host system, 0 for MS-DOS. The UTF-8 flag is read from the header
    // itself, so the new name's flags must be stored before this is called.
    if ((madeBy >> 8) != 0 || (LZipGet16(header + 8) & kZipFlagUtf8) == 0) return;
    const std::uint32_t attributes = LZipGet32(header + 38);
    // A nonzero upper half already holds a Unix mode and is kept.
    if ((attributes >> 16) == 0) LZipPut32(header + 38, LZipUnixAttributesFromDos(attributes));
    // The low byte, the version of the format, stays as it was.
    LZipPut16(header + 4, static_cast<std::uint16_t>((kZipHostUnix << 8) | (madeBy & 0xFF)));
}

constexpr std::uint16_t kSaturated16 = 0xFFFF;
constexpr std::uint16_t kUnicodePathExtraId = 0x7075;
// Cancel is polled every this many entries or bytes copied.
constexpr std::size_t kPollEntries = 256;
// 64 MiB; also the piece size in which an unchanged archive is copied.
constexpr std::uint64_t kPollBytes = 64ull << 20;
// Data up to this size goes through the output buffer; larger data is
// copied file to file.
constexpr std::uint64_t kBufferedCopyLimit = 256 * 1024;

// Sequential reads of the input through a window of a megabyte: the
// headers and data of small entries come out of it, so that copying an
// archive of many small entries takes few system calls.
class InputWindow {
public:
    // The descriptor is borrowed: the window reads from it but does not close it.
    InputWindow(int fd, std::uint64_t size)
        : fd_(fd), size_(size), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kWindowSize)) {}

    // The bytes [offset, offset + length) (length at most the window's
    // size); null when the file ends before them or cannot be read.
    const std::uint8_t* Get(std::uint64_t offset, std::size_t length) {
        // Written with subtractions so that a huge offset cannot overflow. With start_ 1000 and
        // fill_ 500, 300 bytes at 1200 are served from the buffer; 301 bytes there cause a new
        // read starting at 1200. A returned pointer holds until the next call that refills the
        // window.
        if (offset >= start_ && offset - start_ <= fill_ && length <= fill_ - (offset - start_))
            return buffer_.get() + (offset - start_);
        // A length of 0 passes even at the very end of the file, so an empty extra field gives a
        // pointer and not null.
        if (length > kWindowSize || offset > size_ || length > size_ - offset) return nullptr;
        start_ = offset;
        fill_ = 0;
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, size_ - offset));
        // pread may deliver less than asked, so it is repeated until the window is full, the file
        // ends or an error comes.
        while (fill_ < wanted) {
            ssize_t n = pread(fd_, buffer_.get() + fill_, wanted - fill_, static_cast<off_t>(offset + fill_));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            fill_ += static_cast<std::size_t>(n);
        }
        // A read cut short still counts when the requested bytes arrived.
        return fill_ >= length ? buffer_.get() : nullptr;
    }

private:
    // Room for the largest header with its name, extra field and comment.
    static constexpr std::size_t kWindowSize = 1 << 20;
    int fd_;
    std::uint64_t size_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint64_t start_ = 0;
    std::size_t fill_ = 0;
};

// The extra field without the blocks of the id (a malformed tail is kept).
std::string WithoutExtraBlocks(const std::string& extra, std::uint16_t id) {
    // Each block is a 2-byte id, a 2-byte size and that many bytes of data. For a 25-byte field
    // with a block of size 5 and then one of size 12 with the id, the first 9 bytes are kept, the
    // next 16 skipped, and at ends on 25.
    std::string kept;
    std::size_t at = 0;
    while (extra.size() - at >= 4) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(extra.data() + at);
        std::size_t size = LZipGet16(p + 2);
        // The size runs past the field, so nothing from here on can be split into blocks.
        if (size > extra.size() - at - 4) break;
        if (LZipGet16(p) != id) kept.append(extra, at, 4 + size);
        at += 4 + size;
    }
    // at never passes the end of the field; when it equals the size, this appends nothing.
    kept.append(extra, at, std::string::npos);
    return kept;
}

// A central header as stored, in the copy's input.
struct StoredCentralHeader {
    std::uint8_t fixed[kZipCentralHeaderSize];
    // The three views point into the directory window and hold until its next refill; the fixed
    // part is a copy of its own, which may be patched.
    std::string_view name;
    std::string_view extra;
    std::string_view comment;
};

// Holds the state of one copy from one archive. Run sets source_, the two windows and end_ first,
// since the other methods rely on them.
class Copier {
public:
    Copier(int in, int out, LWaitable* progress, LZipNewEntries* added)
        : in_(in), out_(out), progress_(progress), added_(added) {}

    LTaskResult Run(std::vector<LZipCopyEntry>& entries);
    std::string refusal;  // why the archive cannot be copied this way ("" for a read or write failure)

private:
    // Without a progress object nothing can cancel the copy.
    bool Poll() { return progress_ != nullptr && progress_->IsSignalled(); }
    // Checks that the entry's local header is there and leaves its data
    // whole; its data start in dataStart.
    bool CheckLocalEntry(const LZipCopyEntry& entry, std::uint64_t spanEnd, std::uint64_t& dataStart);
    bool CopyLocalEntry(LZipCopyEntry& entry, std::uint64_t spanEnd);
    // Every entry kept where it lies: the entries go over in one range,
    // checked first.
    LTaskResult CopyUnchangedEntries(std::vector<LZipCopyEntry>& entries, const LZipEntrySpans& spans);
    // The kept entries one by one (dropped ones left out, renamed ones with
    // their new names).
    LTaskResult CopyEntries(std::vector<LZipCopyEntry>& entries, const LZipEntrySpans& spans);
    void ShowProgress(std::uint64_t at);
    // Whether the directory is the kept entries' headers one after the
    // other, so that it can go over as it is.
    bool DirectoryCopiesWhole(const std::vector<LZipCopyEntry>& entries) const;
    // The bytes [offset, offset + length) of the input into the output.
    bool CopyRange(std::uint64_t offset, std::uint64_t length);
    bool ReadCentralHeader(const LZipCopyEntry& entry, StoredCentralHeader& header);
    bool WriteCentralHeader(const LZipCopyEntry& entry);
    bool WriteEndRecords(std::uint64_t directoryStart, std::uint64_t count);

    // Borrowed: LZipCopyArchiveEntries opens and closes it.
    int in_;
    LZipOutput out_;
    LWaitable* progress_;
    LZipNewEntries* added_;
    // Points at a local of Run, so it can be used only while Run is working.
    LZipFileSource* source_ = nullptr;
    std::unique_ptr<InputWindow> entries_;    // over the entries' local headers and data
    std::unique_ptr<InputWindow> directory_;  // over the central directory
    // The input's end record; its directoryOffset is also the measure of progress.
    LZipEndInfo end_;
};

// The limit for buffered copies lies below the window's size, so Get can hold any length that
// reaches it.
bool Copier::CopyRange(std::uint64_t offset, std::uint64_t length) {
    if (length > kBufferedCopyLimit) return out_.AppendFrom(in_, offset, length);
    const std::uint8_t* bytes = entries_->Get(offset, static_cast<std::size_t>(length));
    return bytes != nullptr && out_.Append(bytes, static_cast<std::size_t>(length));
}

bool Copier::CheckLocalEntry(const LZipCopyEntry& entry, std::uint64_t spanEnd, std::uint64_t& dataStart) {
    const std::uint64_t offset = entry.localHeaderOffset;
    const std::uint8_t* header = entries_->Get(offset, kZipLocalHeaderSize);
    if (header == nullptr || LZipGet32(header) != kZipLocalHeaderSignature) return false;
    // The lengths come from the local header, as they may differ from those in the directory. An
    // entry at 1000 with a 10-byte name and 20 bytes of extra field has its data at 1000 + 30 + 10
    // + 20 = 1060; with 500 compressed bytes its span must reach at least 1560.
    dataStart = offset + kZipLocalHeaderSize + LZipGet16(header + 26) + LZipGet16(header + 28);
    // The local name and extra field must leave the data whole before the
    // next entry: otherwise the entry would carry bytes of another.
    if (dataStart > spanEnd || spanEnd - dataStart < entry.compressedSize) {
        refusal = kZipOverlappingEntriesText;
        return false;
    }
    return true;
}

bool Copier::CopyLocalEntry(LZipCopyEntry& entry, std::uint64_t spanEnd) {
    const std::uint64_t offset = entry.localHeaderOffset;
    std::uint64_t dataStart = 0;
    if (!CheckLocalEntry(entry, spanEnd, dataStart)) return false;
    // Taken before anything of the entry is written, so it is the position of the new local
    // header.
    entry.newOffset = out_.Position();
    // The span goes over up to its end and not just to the end of the compressed data, so a data
    // descriptor behind the data comes along.
    if (entry.newName == nullptr) return CopyRange(offset, spanEnd - offset);
    std::uint8_t fixed[kZipLocalHeaderSize];
    // CheckLocalEntry has just fetched this header, so it is still in the window and cannot be
    // null. It is copied because the next Get may refill the buffer.
    std::memcpy(fixed, entries_->Get(offset, kZipLocalHeaderSize), sizeof fixed);
    const std::size_t nameLength = LZipGet16(fixed + 26);
    const std::size_t extraLength = LZipGet16(fixed + 28);

    const std::uint8_t* extraBytes = entries_->Get(offset + kZipLocalHeaderSize + nameLength, extraLength);
    if (extraBytes == nullptr) return false;
    // The Unicode path block repeats the old name, which would contradict the new one. The string
    // also takes the bytes out of the window before the stored name is fetched.
    std::string extra = WithoutExtraBlocks(std::string(reinterpret_cast<const char*>(extraBytes), extraLength),
                                           kUnicodePathExtraId);
    const std::string& name = *entry.newName;
    const std::uint8_t* storedName = entries_->Get(offset + kZipLocalHeaderSize, nameLength);
    if (storedName == nullptr) return false;
    // A repaired name ('/' for '\') is the same text: its flags stay.
    if (!LZipIsNameRepair(std::string_view(reinterpret_cast<const char*>(storedName), nameLength), name))
        LZipPut16(fixed + 6, LZipFlagsForName(LZipGet16(fixed + 6), name));
    LZipPut16(fixed + 26, static_cast<std::uint32_t>(name.size()));
    LZipPut16(fixed + 28, static_cast<std::uint32_t>(extra.size()));
    // The data moves by the change in name and extra length, which is why it is copied from
    // dataStart instead of with the header.
    return out_.Append(fixed, sizeof fixed) && out_.Append(name) && out_.Append(extra) &&
           CopyRange(dataStart, spanEnd - dataStart);
}

bool Copier::ReadCentralHeader(const LZipCopyEntry& entry, StoredCentralHeader& header) {
    // A well-formed header has at most 46 + 3 * 65535 = 196651 bytes and so fits the window of
    // 1048576.
    const std::uint8_t* raw = directory_->Get(entry.centralHeaderAt, entry.centralHeaderLength);
    if (raw == nullptr || entry.centralHeaderLength < kZipCentralHeaderSize ||
        LZipGet32(raw) != kZipCentralHeaderSignature)
        return false;
    std::memcpy(header.fixed, raw, kZipCentralHeaderSize);
    const std::size_t nameLength = LZipGet16(raw + 28);
    const std::size_t extraLength = LZipGet16(raw + 30);
    const std::size_t commentLength = LZipGet16(raw + 32);
    // The entry list may come from an earlier reading of the directory. If the lengths no longer
    // add up to the one noted then, the header is not the one that was meant, and the copy fails.
    if (kZipCentralHeaderSize + nameLength + extraLength + commentLength != entry.centralHeaderLength) return false;
    const char* variable = reinterpret_cast<const char*>(raw + kZipCentralHeaderSize);
    header.name = std::string_view(variable, nameLength);
    header.extra = std::string_view(variable + nameLength, extraLength);
    header.comment = std::string_view(variable + nameLength + extraLength, commentLength);
    return true;
}

bool Copier::WriteCentralHeader(const LZipCopyEntry& entry) {
    StoredCentralHeader stored;
    if (!ReadCentralHeader(entry, stored)) return false;
    std::uint8_t* header = stored.fixed;
    // Most entries keep their name and fit a 32-bit offset: their header goes
    // out as it was, with the new offset.
    if (entry.newName == nullptr && entry.newOffset < kZipSaturated32 && LZipGet32(header + 42) != kZipSaturated32) {
        // A saturated old offset does not come this way: its real value sits in the zip64 block,
        // which has to be rewritten too.
        LZipPut32(header + 42, static_cast<std::uint32_t>(entry.newOffset));
        return out_.Append(header, kZipCentralHeaderSize) && out_.Append(stored.name.data(), stored.name.size()) &&
               out_.Append(stored.extra.data(), stored.extra.size()) &&
               out_.Append(stored.comment.data(), stored.comment.size());
    }
    std::string name = entry.newName ? *entry.newName : std::string(stored.name);
    std::string extra = entry.newName ? WithoutExtraBlocks(std::string(stored.extra), kUnicodePathExtraId)
                                      : std::string(stored.extra);
    // Compared with the name in the central header, as CopyLocalEntry does with the local one,
    // since the two may be stored differently.
    if (entry.newName && !LZipIsNameRepair(stored.name, name)) {
        LZipPut16(header + 8, LZipFlagsForName(LZipGet16(header + 8), name));
        // Has to follow the flags, since it tests the UTF-8 flag just set.
        MarkRenamedDosEntryAsUnix(header);
    }

    // A saturated field means that its value is in the zip64 block. All four are noted before the
    // offset field is overwritten below.
    const bool uncompressedSaturated = LZipGet32(header + 24) == kZipSaturated32;
    const bool compressedSaturated = LZipGet32(header + 20) == kZipSaturated32;
    const bool offsetWasSaturated = LZipGet32(header + 42) == kZipSaturated32;
    const bool diskSaturated = LZipGet16(header + 34) == kSaturated16;
    // An offset that was saturated stays in the zip64 block, even when the new one would fit 32
    // bits.
    const bool offsetSaturated = offsetWasSaturated || entry.newOffset >= kZipSaturated32;
    if (offsetSaturated) {
        // The zip64 block is written anew with the new offset, the other
        // values as they were.
        LZip64Values values;
        values.compressedSize = LZipGet32(header + 20);
        values.uncompressedSize = LZipGet32(header + 24);
        values.diskNumber = LZipGet16(header + 34);
        values.localHeaderOffset = LZipGet32(header + 42);
        // The offset read here is not used again: the block gets entry.newOffset.
        LZipApplyZip64Extra(values, reinterpret_cast<const std::uint8_t*>(stored.extra.data()), stored.extra.size(),
                            uncompressedSaturated, compressedSaturated, offsetWasSaturated, diskSaturated);
        std::string block;
        auto put64 = [&block](std::uint64_t value) {
            std::uint8_t bytes[8];
            LZipPut64(bytes, value);
            block.append(reinterpret_cast<const char*>(bytes), 8);
        };
        // The values carry no tags: a reader takes them in this fixed order and expects just those
        // whose header fields are saturated. If that is the offset alone, the block holds 8 bytes,
        // 12 with its head.
        if (uncompressedSaturated) put64(values.uncompressedSize);
        if (compressedSaturated) put64(values.compressedSize);
        put64(entry.newOffset);
        if (diskSaturated) {
            std::uint8_t bytes[4];
            LZipPut32(bytes, values.diskNumber);
            block.append(reinterpret_cast<const char*>(bytes), 4);
        }
        std::uint8_t head[4];
        LZipPut16(head, kZip64ExtraId);
        LZipPut16(head + 2, static_cast<std::uint32_t>(block.size()));
        // The old zip64 block is taken out first, so that the header does not end up with two.
        extra = std::string(reinterpret_cast<const char*>(head), 4) + block + WithoutExtraBlocks(extra, kZip64ExtraId);
        LZipPut32(header + 42, kZipSaturated32);
        // A higher version needed is left as it is.
        if (LZipGet16(header + 6) < kZip64Version) LZipPut16(header + 6, kZip64Version);
    } else {
        // A zip64 block that holds just sizes needs no change here, as the offset is not part of
        // it.
        LZipPut32(header + 42, static_cast<std::uint32_t>(entry.newOffset));
    }
    // Both lengths are stored in 16 bits. A longer name or extra field fails the whole copy, and
    // the archive is then not replaced.
    if (name.size() > 0xFFFF || extra.size() > 0xFFFF) return false;
    LZipPut16(header + 28, static_cast<std::uint32_t>(name.size()));
    LZipPut16(header + 30, static_cast<std::uint32_t>(extra.size()));
    return out_.Append(header, kZipCentralHeaderSize) && out_.Append(name) && out_.Append(extra) &&
           out_.Append(stored.comment.data(), stored.comment.size());
}

// Must be called right after the last central header: the directory's size is the distance from
// directoryStart to the current position.
bool Copier::WriteEndRecords(std::uint64_t directoryStart, std::uint64_t count) {
    const std::uint64_t directorySize = out_.Position() - directoryStart;
    std::uint8_t oldEnd[kZipEndRecordSize];
    if (source_->ReadAt(end_.recordOffset, oldEnd, sizeof oldEnd) != sizeof oldEnd) return false;
    std::string comment(LZipGet16(oldEnd + 20), '\0');
    // Shrinks the comment to the bytes actually read, so that the length stored below agrees with
    // what is written when the file ends early.
    comment.resize(source_->ReadAt(end_.recordOffset + kZipEndRecordSize, comment.data(), comment.size()));

    // The value 0xFFFF itself means "see the zip64 record", so 65534 entries still fit the plain
    // record and 65535 do not. An archive that had a zip64 record keeps one.
    const bool zip64 = end_.zip64 || count >= kSaturated16 || directorySize >= kZipSaturated32 ||
                       directoryStart >= kZipSaturated32;
    if (zip64) {
        std::uint8_t record[kZip64EndRecordSize] = {};
        std::uint16_t madeBy = kZip64Version;
        std::uint16_t needed = kZip64Version;
        std::uint8_t old[kZip64EndRecordSize];
        // With zip64 set, directoryLimit is the offset of the old zip64 end record. If it cannot
        // be read, the default versions stand.
        if (end_.zip64 && source_->ReadAt(end_.directoryLimit, old, sizeof old) == sizeof old) {
            madeBy = LZipGet16(old + 12);
            needed = std::max<std::uint16_t>(LZipGet16(old + 14), kZip64Version);
        }
        const std::uint64_t recordAt = out_.Position();
        LZipPut32(record, kZip64EndRecordSignature);
        // The stored size leaves out the signature and the size field itself: 56 - 12 = 44.
        LZipPut64(record + 4, kZip64EndRecordSize - 12);
        LZipPut16(record + 12, madeBy);
        LZipPut16(record + 14, needed);
        // Entries on this disk and entries in total are the same, since Run refuses split
        // archives. The disk numbers stay 0 from the initializer.
        LZipPut64(record + 24, count);
        LZipPut64(record + 32, count);
        LZipPut64(record + 40, directorySize);
        LZipPut64(record + 48, directoryStart);
        std::uint8_t locator[kZip64EndLocatorSize] = {};
        LZipPut32(locator, kZip64EndLocatorSignature);
        LZipPut64(locator + 8, recordAt);
        // The total number of disks.
        LZipPut32(locator + 16, 1);
        if (!out_.Append(record, sizeof record) || !out_.Append(locator, sizeof locator)) return false;
    }
    std::uint8_t record[kZipEndRecordSize] = {};
    LZipPut32(record, kZipEndRecordSignature);
    // Saturated fields send the reader to the zip64 record, which was written above under the same
    // limits.
    const std::uint32_t count16 = count >= kSaturated16 ? kSaturated16 : static_cast<std::uint32_t>(count);
    LZipPut16(record + 8, count16);
    LZipPut16(record + 10, count16);
    LZipPut32(record + 12, directorySize >= kZipSaturated32 ? kZipSaturated32 : static_cast<std::uint32_t>(directorySize));
    LZipPut32(record + 16, directoryStart >= kZipSaturated32 ? kZipSaturated32 : static_cast<std::uint32_t>(directoryStart));
    LZipPut16(record + 20, static_cast<std::uint32_t>(comment.size()));
    return out_.Append(record, sizeof record) && out_.Append(comment);
}

// Closes the gaps of dropped entries as it goes: with entries at 0, 100 and 300 and the second one
// dropped, the third is written at 100.
LTaskResult Copier::CopyEntries(std::vector<LZipCopyEntry>& entries, const LZipEntrySpans& spans) {
    const std::uint64_t directoryOffset = end_.directoryOffset;
    // The entries by where their data lies (the order of the spans).
    const std::uint64_t prefix = entries.empty() ? directoryOffset : entries[spans.IndexAt(0)].localHeaderOffset;
    // Bytes in front of the first entry, such as a self-extracting stub, are kept. Without entries
    // that is everything before the directory.
    if (prefix > source_->Size() || !CopyRange(0, prefix)) return LTaskResult::Failed;
    std::uint64_t bytesSincePoll = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        LZipCopyEntry& entry = entries[spans.IndexAt(i)];
        const std::uint64_t spanEnd = spans.LimitOf(spans.IndexAt(i));
        // Counted before the copy, so a single entry of 200 MiB leads to a poll ahead of its own
        // data. Dropped entries count too.
        bytesSincePoll += spanEnd - entry.localHeaderOffset;
        if ((i + 1) % kPollEntries == 0 || bytesSincePoll >= kPollBytes) {
            bytesSincePoll = 0;
            if (Poll()) return LTaskResult::Cancelled;
            ShowProgress(entry.localHeaderOffset);
        }
        // Skipped before the local header is looked at, so an entry with a damaged header can
        // still be dropped.
        if (entry.dropped) continue;
        if (!CopyLocalEntry(entry, spanEnd)) return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

// Checks every local header before the first byte is written. The old offsets remain right because
// the range is copied from position 0, which needs an output that starts empty.
LTaskResult Copier::CopyUnchangedEntries(std::vector<LZipCopyEntry>& entries, const LZipEntrySpans& spans) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        LZipCopyEntry& entry = entries[spans.IndexAt(i)];
        std::uint64_t dataStart = 0;
        if (!CheckLocalEntry(entry, spans.LimitOf(spans.IndexAt(i)), dataStart)) return LTaskResult::Failed;
        entry.newOffset = entry.localHeaderOffset;
    }
    const std::uint64_t directoryOffset = end_.directoryOffset;
    // Copied in pieces so that cancel and progress get a turn: 150 MiB go over as 64, 64 and 22.
    for (std::uint64_t at = 0; at < directoryOffset;) {
        const std::uint64_t piece = std::min(directoryOffset - at, kPollBytes);
        if (!out_.AppendFrom(in_, at, piece)) return LTaskResult::Failed;
        at += piece;
        if (Poll()) return LTaskResult::Cancelled;
        ShowProgress(at);
    }
    return LTaskResult::Done;
}

// Compares the sum of the header lengths with the directory's size. If the headers add up to 130
// bytes and the directory states 136, something else lies in it or an entry is not in the list,
// and the headers are written one by one.
bool Copier::DirectoryCopiesWhole(const std::vector<LZipCopyEntry>& entries) const {
    std::uint64_t length = 0;
    std::uint64_t first = end_.directoryOffset;
    for (const LZipCopyEntry& entry : entries) {
        length += entry.centralHeaderLength;
        first = std::min(first, entry.centralHeaderAt);
    }
    return first == end_.directoryOffset && length == end_.directorySize;
}

void Copier::ShowProgress(std::uint64_t at) {
    // An archive whose directory starts at 0 has nothing to measure, and the division would be by
    // zero.
    if (progress_ != nullptr && end_.directoryOffset > 0)
        progress_->SetProgress(std::min(1.0, static_cast<double>(at) / static_cast<double>(end_.directoryOffset)));
}

LTaskResult Copier::Run(std::vector<LZipCopyEntry>& entries) {
    LZipFileSource source(in_);
    source_ = &source;
    entries_ = std::make_unique<InputWindow>(in_, source.Size());
    directory_ = std::make_unique<InputWindow>(in_, source.Size());
    // Parts of a split archive are refused, since offsets are taken as positions in this one file.
    if (!LZipReadEndInfo(source, end_) || end_.thisDisk != 0 || end_.directoryDisk != 0) return LTaskResult::Failed;
    LZipEntrySpans spans;
    spans.Reserve(entries.size());
    for (const LZipCopyEntry& entry : entries) {
        if (entry.diskNumber != 0) return LTaskResult::Failed;
        // Added in list order, so the indexes the spans answer are indexes into entries; the list
        // must not be reordered during the copy.
        spans.Add(entry.localHeaderOffset, entry.compressedSize);
    }
    const std::uint64_t directoryOffset = end_.directoryOffset;
    // Checked before any output, so overlapping entries are refused without a partial copy.
    if (!spans.Check(directoryOffset, source.Size())) {
        refusal = spans.FoundPastEnd() ? kZipEntryPastEndText : kZipOverlappingEntriesText;
        return LTaskResult::Failed;
    }

    if (Poll()) return LTaskResult::Cancelled;
    const bool unchanged = std::none_of(entries.begin(), entries.end(), [](const LZipCopyEntry& entry) {
        return entry.dropped || entry.newName != nullptr;
    });
    if (unchanged) {
        const LTaskResult copied = CopyUnchangedEntries(entries, spans);
        if (copied != LTaskResult::Done) return copied;
    } else {
        const LTaskResult copied = CopyEntries(entries, spans);
        if (copied != LTaskResult::Done) return copied;
    }
    if (added_ != nullptr) {
        // The data of new entries goes between the kept entries and the directory.
        const LTaskResult written = added_->Write(out_);
        if (written != LTaskResult::Done) return written;
    }
    // Must be taken after the new entries' data and before the first central header.
    const std::uint64_t directoryStart = out_.Position();
    std::uint64_t kept = 0;
    if (unchanged && DirectoryCopiesWhole(entries)) {
        // The stored headers can go over as they are because no offset changed.
        if (!out_.AppendFrom(in_, end_.directoryOffset, end_.directorySize)) return LTaskResult::Failed;
        kept = entries.size();
    } else {
        for (const LZipCopyEntry& entry : entries) {
            if (entry.dropped) continue;
            if (!WriteCentralHeader(entry)) return LTaskResult::Failed;
            ++kept;
        }
    }
    if (added_ != nullptr) {
        // Their headers follow the kept ones, also when the old directory went over whole.
        if (!out_.Append(added_->CentralHeaders())) return LTaskResult::Failed;
        kept += added_->Count();
    }
    // The output is buffered: without the flush its last bytes would be missing from the file.
    if (!WriteEndRecords(directoryStart, kept) || !out_.Flush()) return LTaskResult::Failed;
    if (progress_ != nullptr) progress_->SetProgress(1.0);
    return LTaskResult::Done;
}

}  // namespace

LZipCopyEntry LZipCopyEntryOf(const LZipDirectoryEntry& entry) {
    LZipCopyEntry copy;
    copy.localHeaderOffset = entry.localHeaderOffset;
    copy.compressedSize = entry.compressedSize;
    copy.centralHeaderAt = entry.headerPosition;
    // Assumes that name, extra field and comment have the lengths stored in the archive;
    // ReadCentralHeader fails the copy if they do not.
    copy.centralHeaderLength =
        static_cast<std::uint32_t>(kZipCentralHeaderSize + entry.name.size() + entry.extra.size() + entry.comment.size());
    copy.diskNumber = entry.diskNumber;
    return copy;
}

LTaskResult LZipCopyArchiveEntries(const char* archivePath, int outFd, std::vector<LZipCopyEntry>& entries,
                                   LWaitable* progress, std::string* refusal, LZipNewEntries* added) {
    // The shared lock is held until the copy ends, which keeps out writers that take the exclusive
    // one.
    int in = LZipOpenArchiveFile(archivePath, false);
    if (in < 0) return LTaskResult::Failed;
    Copier copier(in, outFd, progress, added);
    LTaskResult result = copier.Run(entries);
    close(in);
    // Set after success as well, to an empty string, so an old text does not linger.
    if (refusal != nullptr) *refusal = copier.refusal;
    return result;
}

LTaskResult LZipCopyArchiveEdited(const char* archivePath, int outFd, const LZipEntryEdits& edits, LWaitable* progress,
                                  const LZipDirectory* directory, std::string* refusal, LZipNewEntries* added) {
    LZipDirectory own;
    if (directory == nullptr) {
        LZipDirectoryReport report;
        if (!LZipReadCentralDirectory(own, archivePath, &report)) return LTaskResult::Failed;
        // A copy keeps only the entries that were read: one of a damaged
        // directory would lose the others for good.
        if (report.damaged) {
            if (refusal != nullptr) *refusal = LZipDescribeDamage(report);
            return LTaskResult::Failed;
        }
        directory = &own;
    }
    // A change writes '/' for the '\' of stored names (LZipNameRepair).
    LZipEntryEdits repairs;
    // Must outlive the copy, since newName below points into the maps of edits and repairs.
    LZipPlanNameRepairs(*directory, edits, repairs);
    std::vector<LZipCopyEntry> entries;
    entries.reserve(directory->Count());
    for (std::size_t i = directory->Count(); i-- > 0;) {  // the archive's order
        const LZipDirectoryEntry& entry = directory->At(i);
        LZipCopyEntry& copy = entries.emplace_back(LZipCopyEntryOf(entry));
        // Goes by name, so every entry that shares a dropped name goes.
        copy.dropped = !edits.drop.empty() && edits.drop.count(entry.name) != 0;
        const std::array<const LZipEntryEdits*, 2> namings = {&edits, &repairs};
        for (const LZipEntryEdits* names : namings) {
            // The caller's edits come first in the array, so a requested new name wins over a
            // repair.
            if (names->rename.empty() || copy.newName != nullptr) continue;
            auto renamed = names->rename.find(entry.name);
            if (renamed != names->rename.end()) copy.newName = &renamed->second;
        }
    }
    return LZipCopyArchiveEntries(archivePath, outFd, entries, progress, refusal, added);
}

namespace {

// Puts the copy the writer makes in place of the archive, when it is complete.
template <typename Write>
LTaskResult Replace(const char* archivePath, LWaitable* progress, Write write) {
    LReplacementFile replacement;
    if (!replacement.Create(archivePath)) return LTaskResult::Failed;
    // A copy that fails or is cancelled returns before Commit and is not put in place.
    LTaskResult result = write(replacement.Descriptor());
    if (result != LTaskResult::Done) return result;
    // The last chance to cancel; a signal that comes later no longer stops the replacement.
    if (progress != nullptr && progress->IsSignalled()) return LTaskResult::Cancelled;
    return replacement.Commit() ? LTaskResult::Done : LTaskResult::Failed;
}

}  // namespace

LTaskResult LZipRewriteArchive(const char* archivePath, const LZipEntryEdits& edits, LWaitable* progress,
                               const LZipDirectory* directory, std::string* refusal) {
    return Replace(archivePath, progress, [&](int fd) {
        return LZipCopyArchiveEdited(archivePath, fd, edits, progress, directory, refusal);
    });
}

// Takes a list the caller has already marked. Unlike LZipRewriteArchive it plans no name repairs,
// and the strings that newName points at must live until it returns.
LTaskResult LZipRewriteArchiveEntries(const char* archivePath, std::vector<LZipCopyEntry>& entries, LWaitable* progress,
                                      std::string* refusal) {
    return Replace(archivePath, progress, [&](int fd) {
        return LZipCopyArchiveEntries(archivePath, fd, entries, progress, refusal);
    });
}
