#include "archive/zip/LZipEntryRewriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "archive/LTempStorage.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipRecords.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileRange.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr std::uint32_t kSaturated32 = 0xFFFFFFFFu;
constexpr std::uint16_t kSaturated16 = 0xFFFF;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kUnicodePathExtraId = 0x7075;
constexpr std::uint16_t kZip64Version = 45;
// Cancel is polled every this many entries or bytes copied.
constexpr std::size_t kPollEntries = 256;
constexpr std::uint64_t kPollBytes = 64ull << 20;
// Data up to this size goes through the output buffer; larger data is
// copied file to file.
constexpr std::uint64_t kBufferedCopyLimit = 256 * 1024;
constexpr std::size_t kFlushSize = 1 << 20;

// Buffered output that knows its position.
class Output {
public:
    explicit Output(int fd) : fd_(fd) {}
    std::uint64_t Position() const { return position_; }
    bool Append(const void* data, std::size_t length) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + length);
        position_ += length;
        return buffer_.size() < kFlushSize || Flush();
    }
    bool Append(const std::string& text) { return Append(text.data(), text.size()); }
    // Reads the range of the input straight into the output.
    bool AppendFrom(int in, std::uint64_t offset, std::uint64_t length) {
        if (length <= kBufferedCopyLimit) {
            std::size_t at = buffer_.size();
            buffer_.resize(at + static_cast<std::size_t>(length));
            std::size_t done = 0;
            while (done < length) {
                ssize_t n = pread(in, buffer_.data() + at + done, static_cast<std::size_t>(length) - done,
                                  static_cast<off_t>(offset + done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                done += static_cast<std::size_t>(n);
            }
            position_ += length;
            return buffer_.size() < kFlushSize || Flush();
        }
        if (!Flush() || !LCopyFileRange(in, offset, fd_, length)) return false;
        position_ += length;
        return true;
    }
    bool Flush() {
        bool ok = LWriteAll(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

private:
    int fd_;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// The extra field without the blocks of the id (a malformed tail is kept).
std::string WithoutExtraBlocks(const std::string& extra, std::uint16_t id) {
    std::string kept;
    std::size_t at = 0;
    while (extra.size() - at >= 4) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(extra.data() + at);
        std::size_t size = LZipGet16(p + 2);
        if (size > extra.size() - at - 4) break;
        if (LZipGet16(p) != id) kept.append(extra, at, 4 + size);
        at += 4 + size;
    }
    kept.append(extra, at, std::string::npos);
    return kept;
}

bool HasNonAscii(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The flags of an entry that takes the new name: names that need it are
// marked as UTF-8.
std::uint16_t FlagsForName(std::uint16_t flags, const std::string& name) {
    if (HasNonAscii(name) && IsUtf8Text(name.c_str())) flags |= kZipFlagUtf8;
    return flags;
}

struct PlannedEntry {
    const LZipDirectoryEntry* entry = nullptr;
    const std::string* newName = nullptr;  // null: keeps its name
    bool dropped = false;
    std::uint64_t newOffset = 0;
};

class Copier {
public:
    Copier(int in, int out, LWaitable* progress) : in_(in), out_(out), progress_(progress) {}

    LTaskResult Run(const char* archivePath, const LZipEntryEdits& edits);

private:
    bool Poll() { return progress_ != nullptr && progress_->IsSignalled(); }
    bool CopyLocalEntry(PlannedEntry& planned, std::uint64_t spanEnd);
    bool WriteCentralHeader(const PlannedEntry& planned);
    bool WriteEndRecords(std::uint64_t directoryStart, std::uint64_t count);

    int in_;
    Output out_;
    LWaitable* progress_;
    LZipFileSource* source_ = nullptr;
    LZipEndInfo end_;
};

bool Copier::CopyLocalEntry(PlannedEntry& planned, std::uint64_t spanEnd) {
    const LZipDirectoryEntry& entry = *planned.entry;
    const std::uint64_t offset = entry.localHeaderOffset;
    std::uint8_t fixed[kZipLocalHeaderSize];
    if (source_->ReadAt(offset, fixed, sizeof fixed) != sizeof fixed || LZipGet32(fixed) != kZipLocalHeaderSignature)
        return false;
    const std::size_t nameLength = LZipGet16(fixed + 26);
    const std::size_t extraLength = LZipGet16(fixed + 28);
    const std::uint64_t dataStart = offset + kZipLocalHeaderSize + nameLength + extraLength;
    if (dataStart > spanEnd || spanEnd - dataStart < entry.compressedSize) return false;
    planned.newOffset = out_.Position();
    if (planned.newName == nullptr) return out_.AppendFrom(in_, offset, spanEnd - offset);

    std::string extra(extraLength, '\0');
    if (source_->ReadAt(offset + kZipLocalHeaderSize + nameLength, extra.data(), extraLength) != extraLength)
        return false;
    extra = WithoutExtraBlocks(extra, kUnicodePathExtraId);
    const std::string& name = *planned.newName;
    LZipPut16(fixed + 6, FlagsForName(LZipGet16(fixed + 6), name));
    LZipPut16(fixed + 26, static_cast<std::uint32_t>(name.size()));
    LZipPut16(fixed + 28, static_cast<std::uint32_t>(extra.size()));
    return out_.Append(fixed, sizeof fixed) && out_.Append(name) && out_.Append(extra) &&
           out_.AppendFrom(in_, dataStart, spanEnd - dataStart);
}

bool Copier::WriteCentralHeader(const PlannedEntry& planned) {
    const LZipDirectoryEntry& entry = *planned.entry;
    std::uint8_t header[kZipCentralHeaderSize];
    std::memcpy(header, entry.header, sizeof header);
    std::string name = planned.newName ? *planned.newName : entry.name;
    std::string extra = planned.newName ? WithoutExtraBlocks(entry.extra, kUnicodePathExtraId) : entry.extra;
    if (planned.newName) LZipPut16(header + 8, FlagsForName(LZipGet16(header + 8), name));

    const bool uncompressedSaturated = LZipGet32(header + 24) == kSaturated32;
    const bool compressedSaturated = LZipGet32(header + 20) == kSaturated32;
    const bool offsetWasSaturated = LZipGet32(header + 42) == kSaturated32;
    const bool diskSaturated = LZipGet16(header + 34) == kSaturated16;
    const bool offsetSaturated = offsetWasSaturated || planned.newOffset >= kSaturated32;
    if (offsetSaturated) {
        // The zip64 block is written anew with the new offset, the other
        // values as they were.
        std::string block;
        auto put64 = [&block](std::uint64_t value) {
            std::uint8_t bytes[8];
            LZipPut64(bytes, value);
            block.append(reinterpret_cast<const char*>(bytes), 8);
        };
        if (uncompressedSaturated) put64(entry.uncompressedSize);
        if (compressedSaturated) put64(entry.compressedSize);
        put64(planned.newOffset);
        if (diskSaturated) {
            std::uint8_t bytes[4];
            LZipPut32(bytes, entry.diskNumber);
            block.append(reinterpret_cast<const char*>(bytes), 4);
        }
        std::uint8_t head[4];
        LZipPut16(head, kZip64ExtraId);
        LZipPut16(head + 2, static_cast<std::uint32_t>(block.size()));
        extra = std::string(reinterpret_cast<const char*>(head), 4) + block + WithoutExtraBlocks(extra, kZip64ExtraId);
        LZipPut32(header + 42, kSaturated32);
        if (LZipGet16(header + 6) < kZip64Version) LZipPut16(header + 6, kZip64Version);
    } else {
        LZipPut32(header + 42, static_cast<std::uint32_t>(planned.newOffset));
    }
    if (name.size() > 0xFFFF || extra.size() > 0xFFFF) return false;
    LZipPut16(header + 28, static_cast<std::uint32_t>(name.size()));
    LZipPut16(header + 30, static_cast<std::uint32_t>(extra.size()));
    return out_.Append(header, sizeof header) && out_.Append(name) && out_.Append(extra) && out_.Append(entry.comment);
}

bool Copier::WriteEndRecords(std::uint64_t directoryStart, std::uint64_t count) {
    const std::uint64_t directorySize = out_.Position() - directoryStart;
    std::uint8_t oldEnd[kZipEndRecordSize];
    if (source_->ReadAt(end_.recordOffset, oldEnd, sizeof oldEnd) != sizeof oldEnd) return false;
    std::string comment(LZipGet16(oldEnd + 20), '\0');
    comment.resize(source_->ReadAt(end_.recordOffset + kZipEndRecordSize, comment.data(), comment.size()));

    const bool zip64 = end_.zip64 || count >= kSaturated16 || directorySize >= kSaturated32 ||
                       directoryStart >= kSaturated32;
    if (zip64) {
        std::uint8_t record[kZip64EndRecordSize] = {};
        std::uint16_t madeBy = kZip64Version;
        std::uint16_t needed = kZip64Version;
        std::uint8_t old[kZip64EndRecordSize];
        if (end_.zip64 && source_->ReadAt(end_.directoryLimit, old, sizeof old) == sizeof old) {
            madeBy = LZipGet16(old + 12);
            needed = std::max<std::uint16_t>(LZipGet16(old + 14), kZip64Version);
        }
        const std::uint64_t recordAt = out_.Position();
        LZipPut32(record, kZip64EndRecordSignature);
        LZipPut64(record + 4, kZip64EndRecordSize - 12);
        LZipPut16(record + 12, madeBy);
        LZipPut16(record + 14, needed);
        LZipPut64(record + 24, count);
        LZipPut64(record + 32, count);
        LZipPut64(record + 40, directorySize);
        LZipPut64(record + 48, directoryStart);
        std::uint8_t locator[kZip64EndLocatorSize] = {};
        LZipPut32(locator, kZip64EndLocatorSignature);
        LZipPut64(locator + 8, recordAt);
        LZipPut32(locator + 16, 1);
        if (!out_.Append(record, sizeof record) || !out_.Append(locator, sizeof locator)) return false;
    }
    std::uint8_t record[kZipEndRecordSize] = {};
    LZipPut32(record, kZipEndRecordSignature);
    const std::uint32_t count16 = count >= kSaturated16 ? kSaturated16 : static_cast<std::uint32_t>(count);
    LZipPut16(record + 8, count16);
    LZipPut16(record + 10, count16);
    LZipPut32(record + 12, directorySize >= kSaturated32 ? kSaturated32 : static_cast<std::uint32_t>(directorySize));
    LZipPut32(record + 16, directoryStart >= kSaturated32 ? kSaturated32 : static_cast<std::uint32_t>(directoryStart));
    LZipPut16(record + 20, static_cast<std::uint32_t>(comment.size()));
    return out_.Append(record, sizeof record) && out_.Append(comment);
}

LTaskResult Copier::Run(const char* archivePath, const LZipEntryEdits& edits) {
    LZipFileSource source(in_);
    source_ = &source;
    if (!LZipReadEndInfo(source, end_) || end_.thisDisk != 0 || end_.directoryDisk != 0) return LTaskResult::Failed;
    LZipDirectory directory;
    if (!LZipReadCentralDirectory(directory, archivePath)) return LTaskResult::Failed;

    // The entries in the archive's order, and by where their data lies.
    std::vector<PlannedEntry> planned(directory.Count());
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        PlannedEntry& p = planned[i];
        p.entry = &directory.At(directory.Count() - 1 - i);
        if (p.entry->diskNumber != 0) return LTaskResult::Failed;
        p.dropped = edits.drop.count(p.entry->name) != 0;
        auto renamed = edits.rename.find(p.entry->name);
        if (renamed != edits.rename.end()) p.newName = &renamed->second;
    }
    std::vector<PlannedEntry*> byOffset;
    for (PlannedEntry& p : planned) byOffset.push_back(&p);
    std::sort(byOffset.begin(), byOffset.end(), [](const PlannedEntry* a, const PlannedEntry* b) {
        return a->entry->localHeaderOffset < b->entry->localHeaderOffset;
    });
    const std::uint64_t directoryOffset = end_.directoryOffset;
    for (std::size_t i = 0; i < byOffset.size(); ++i) {
        std::uint64_t offset = byOffset[i]->entry->localHeaderOffset;
        std::uint64_t next = i + 1 < byOffset.size() ? byOffset[i + 1]->entry->localHeaderOffset : directoryOffset;
        if (next < offset + kZipLocalHeaderSize)
            return LTaskResult::Failed;  // overlapping entries, or data past the directory
    }

    if (Poll()) return LTaskResult::Cancelled;
    const std::uint64_t prefix = byOffset.empty() ? directoryOffset : byOffset.front()->entry->localHeaderOffset;
    if (prefix > source.Size() || !out_.AppendFrom(in_, 0, prefix)) return LTaskResult::Failed;
    std::uint64_t bytesSincePoll = 0;
    for (std::size_t i = 0; i < byOffset.size(); ++i) {
        PlannedEntry& p = *byOffset[i];
        std::uint64_t spanEnd = i + 1 < byOffset.size() ? byOffset[i + 1]->entry->localHeaderOffset : directoryOffset;
        bytesSincePoll += spanEnd - p.entry->localHeaderOffset;
        if ((i + 1) % kPollEntries == 0 || bytesSincePoll >= kPollBytes) {
            bytesSincePoll = 0;
            if (Poll()) return LTaskResult::Cancelled;
        }
        if (p.dropped) continue;
        if (!CopyLocalEntry(p, spanEnd)) return LTaskResult::Failed;
    }
    const std::uint64_t directoryStart = out_.Position();
    std::uint64_t kept = 0;
    for (const PlannedEntry& p : planned) {
        if (p.dropped) continue;
        if (!WriteCentralHeader(p)) return LTaskResult::Failed;
        ++kept;
    }
    if (!WriteEndRecords(directoryStart, kept) || !out_.Flush()) return LTaskResult::Failed;
    return LTaskResult::Done;
}

}  // namespace

LTaskResult LZipCopyArchiveEdited(const char* archivePath, int outFd, const LZipEntryEdits& edits,
                                  LWaitable* progress) {
    int in = LZipOpenArchiveFile(archivePath, false);
    if (in < 0) return LTaskResult::Failed;
    Copier copier(in, outFd, progress);
    LTaskResult result = copier.Run(archivePath, edits);
    close(in);
    return result;
}

LTaskResult LZipRewriteArchive(const char* archivePath, const LZipEntryEdits& edits, LWaitable* progress) {
    LReplacementFile replacement;
    if (!replacement.Create(archivePath)) return LTaskResult::Failed;
    LTaskResult result = LZipCopyArchiveEdited(archivePath, replacement.Descriptor(), edits, progress);
    if (result != LTaskResult::Done) return result;
    if (progress != nullptr && progress->IsSignalled()) return LTaskResult::Cancelled;
    return replacement.Commit() ? LTaskResult::Done : LTaskResult::Failed;
}
