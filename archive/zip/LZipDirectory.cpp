#include "archive/zip/LZipDirectory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <strings.h>
#include <unordered_map>

#include "archive/LArchiveItem.h"
#include "archive/LTempStorage.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipVolumes.h"

void LZipDirectory::Clear() {
    entries_.clear();
    entries_.shrink_to_fit();
    cursor_ = 0;
    lastLocalHeaderZip64 = false;
}

namespace {

constexpr std::uint32_t kZipDigitalSignature = 0x05054b50;
constexpr std::uint32_t kZipSpanningMarker = 0x30304b50;  // "PK00": a split archive that fitted one part
constexpr std::size_t kSitxBlockSize = 128;

// Sequential reads of one region through a large buffer; Need hands out
// contiguous bytes that stay valid until the next call.
class RegionReader {
public:
    RegionReader(LZipSource& source, std::uint64_t start, std::uint64_t end)
        : source_(source), position_(start), end_(end) {}

    std::uint64_t Position() const { return position_; }
    std::uint64_t Left() const { return end_ - position_; }

    const std::uint8_t* Need(std::size_t count) {
        if (count > Left()) return nullptr;
        if (count > bufferFill_ - bufferUsed_) {
            if (!Refill(count)) return nullptr;
        }
        return buffer_.get() + bufferUsed_;
    }
    void Consume(std::size_t count) {
        bufferUsed_ += count;
        position_ += count;
    }

private:
    bool Refill(std::size_t count) {
        std::size_t kept = bufferFill_ - bufferUsed_;
        // Never more than the region needs: most directories are small.
        std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end_ - position_));
        capacity = std::max(capacity, count);
        if (capacity > bufferCapacity_) {
            auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
            if (kept) std::memcpy(bigger.get(), buffer_.get() + bufferUsed_, kept);
            buffer_ = std::move(bigger);
            bufferCapacity_ = capacity;
        } else if (kept) {
            std::memmove(buffer_.get(), buffer_.get() + bufferUsed_, kept);
        }
        bufferUsed_ = 0;
        bufferFill_ = kept;
        std::uint64_t readFrom = position_ + kept;
        std::uint64_t wanted = std::min<std::uint64_t>(bufferCapacity_ - kept, end_ - readFrom);
        std::size_t got = source_.ReadAt(readFrom, buffer_.get() + kept, static_cast<std::size_t>(wanted));
        bufferFill_ += got;
        return bufferFill_ >= count;
    }

    static constexpr std::size_t kChunk = 1 << 20;
    LZipSource& source_;
    std::uint64_t position_;
    std::uint64_t end_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t bufferCapacity_ = 0;
    std::size_t bufferFill_ = 0;
    std::size_t bufferUsed_ = 0;
};

void FillEntry(LZipDirectoryEntry& entry, const std::uint8_t* header, std::uint64_t position) {
    std::memcpy(entry.header, header, kZipCentralHeaderSize);
    const std::uint8_t* variable = header + kZipCentralHeaderSize;
    std::size_t nameLength = LZipGet16(header + 28);
    std::size_t extraLength = LZipGet16(header + 30);
    std::size_t commentLength = LZipGet16(header + 32);
    entry.name.assign(reinterpret_cast<const char*>(variable), nameLength);
    entry.extra.assign(reinterpret_cast<const char*>(variable + nameLength), extraLength);
    entry.comment.assign(reinterpret_cast<const char*>(variable + nameLength + extraLength), commentLength);
    entry.headerPosition = position;
    LZip64Values values;
    values.compressedSize = LZipGet32(header + 20);
    values.uncompressedSize = LZipGet32(header + 24);
    values.diskNumber = LZipGet16(header + 34);
    values.localHeaderOffset = LZipGet32(header + 42);
    LZipApplyZip64Extra(values, variable + nameLength, extraLength, values.uncompressedSize == 0xFFFFFFFFu,
                        values.compressedSize == 0xFFFFFFFFu, values.localHeaderOffset == 0xFFFFFFFFu,
                        values.diskNumber == 0xFFFF);
    entry.compressedSize = values.compressedSize;
    entry.uncompressedSize = values.uncompressedSize;
    entry.localHeaderOffset = values.localHeaderOffset;
    entry.diskNumber = values.diskNumber;
}

void FillEntry(LZipDirectoryEntry& entry, const LZipRecord& record, std::uint64_t position) {
    std::memcpy(entry.header, record.fixed, kZipCentralHeaderSize);
    entry.name = record.name;
    entry.extra = record.extra;
    entry.comment = record.comment;
    entry.headerPosition = position;
    entry.compressedSize = record.compressedSize;
    entry.uncompressedSize = record.uncompressedSize;
    entry.localHeaderOffset = record.localHeaderOffset;
    entry.diskNumber = record.diskNumber;
}

bool CountMatches(std::uint64_t read, const LZipEndInfo& end) {
    if (read == end.totalEntries) return true;
    // Writers without zip64 store the count of a large directory cut to 16
    // bits, or saturated at 0xFFFF.
    return !end.zip64 && (end.totalEntries == (read & 0xFFFF) || (end.totalEntries == 0xFFFF && read >= 0xFFFF));
}

enum class ParseResult { Read, Stopped, Malformed };

// Parses [start, start + size) as a sequence of central headers, handing each
// to the sink. A region of well-formed headers whose number is not the one
// stated is read all the same (the count is what is wrong, or entries are
// missing: the report says so).
ParseResult ParseDirectoryAt(LZipSource& source, std::uint64_t start, const LZipEndInfo& end, LZipEntrySink& sink,
                             std::uint64_t& count) {
    RegionReader reader(source, start, start + end.directorySize);
    LZipDirectoryEntry entry;
    count = 0;
    while (reader.Left() > 0) {
        const std::uint8_t* fixed = reader.Need(4);
        if (!fixed) return ParseResult::Malformed;
        std::uint32_t signature = LZipGet32(fixed);
        if (signature == kZipDigitalSignature) break;
        if (signature != kZipCentralHeaderSignature) return ParseResult::Malformed;
        fixed = reader.Need(kZipCentralHeaderSize);
        if (!fixed) return ParseResult::Malformed;
        std::size_t total = kZipCentralHeaderSize + LZipGet16(fixed + 28) + LZipGet16(fixed + 30) + LZipGet16(fixed + 32);
        std::uint64_t position = reader.Position();
        const std::uint8_t* whole = reader.Need(total);
        if (!whole) return ParseResult::Malformed;
        FillEntry(entry, whole, position);
        reader.Consume(total);
        ++count;
        if (!sink.OnEntry(entry)) return ParseResult::Stopped;
    }
    return ParseResult::Read;
}

// Where the end records begin in the volumes' joined bytes: the directory
// lies before it. False when the volumes cannot say.
bool EndRecordsStart(LZipVolumeSet& volumes, const LZipEndInfo& end, std::uint64_t& at) {
    std::uint64_t lastDiskStart = 0;
    if (!volumes.DiskStart(volumes.DiskCount() - 1, lastDiskStart)) return false;
    at = lastDiskStart + end.directoryLimit;
    return true;
}

// Reads the directory where the end record says it is. An archive with data
// in front of it (a self-extracting stub) has offsets short by the size of
// that data; the directory then ends right where the end record begins.
ParseResult ReadDirectly(LZipVolumeSet& volumes, const LZipEndInfo& end, LZipEntrySink& sink, std::uint64_t& count) {
    std::uint64_t limit = 0, directoryDiskStart = 0;
    if (!EndRecordsStart(volumes, end, limit)) return ParseResult::Malformed;
    if (!volumes.DiskStart(end.directoryDisk, directoryDiskStart)) return ParseResult::Malformed;
    std::uint64_t candidates[2] = {directoryDiskStart + end.directoryOffset, 0};
    int candidateCount = 1;
    if (end.directoryDisk == volumes.DiskCount() - 1 && end.directorySize <= limit &&
        limit - end.directorySize != candidates[0])
        candidates[candidateCount++] = limit - end.directorySize;
    for (int i = 0; i < candidateCount; ++i) {
        std::uint64_t start = candidates[i];
        if (start < directoryDiskStart || start > limit || limit - start < end.directorySize) continue;
        // A directory that does not begin with a central header is not looked
        // at further (unless it is empty).
        std::uint32_t signature = 0;
        if (end.directorySize > 0 &&
            (!LZipPeekUInt32(volumes, start, signature) || signature != kZipCentralHeaderSignature))
            continue;
        ParseResult result = ParseDirectoryAt(volumes, start, end, sink, count);
        if (result != ParseResult::Malformed) return result;
        sink.OnRestart();
        count = 0;
    }
    return ParseResult::Malformed;
}

// The SITx block: "code.zip" at 2, "????SITx" at 65, each followed by a zero byte.
bool IsSitxBlock(const std::uint8_t* block) {
    return std::memcmp(block + 2, "code.zip", 8) == 0 && block[10] == 0 &&
           std::memcmp(block + 65, "????SITx", 8) == 0 && block[73] == 0;
}

// The record walk from the start of the archive's byte stream. It goes on
// past the count the end record states: a count that is too low must not
// hide the entries after it.
ParseResult WalkRecords(LZipVolumeSet& volumes, LZipEntrySink& sink, std::uint64_t& centralHeaders) {
    std::uint64_t position = 0;
    centralHeaders = 0;
    LZipRecord lastLocal;
    std::uint32_t signature = 0;
    if (LZipPeekUInt32(volumes, 0, signature)) {
        if (signature == kZipSitxMarker) {
            std::uint8_t block[kSitxBlockSize];
            if (volumes.ReadAt(0, block, sizeof block) != sizeof block || !IsSitxBlock(block)) return ParseResult::Read;
            position = kSitxBlockSize;
        } else if (signature == kZipDataDescriptorSignature || signature == kZipSpanningMarker) {
            // The marker that opens the first part of a split archive.
            std::uint32_t next = 0;
            if (LZipPeekUInt32(volumes, 4, next) && next == kZipLocalHeaderSignature) position = 4;
        }
    }
    LZipDirectoryEntry entry;
    for (;;) {
        if (!LZipPeekUInt32(volumes, position, signature)) break;
        if (signature == kZip64EndRecordSignature) break;
        if (signature == kZipLocalHeaderSignature) {
            std::uint64_t at = position;
            if (!LZipReadRecord(volumes, at, lastLocal)) break;
        } else if (signature == kZipCentralHeaderSignature) {
            std::uint64_t at = position;
            LZipRecord central;
            if (!LZipReadRecord(volumes, at, central)) break;
            FillEntry(entry, central, position);
            ++centralHeaders;
            if (!sink.OnEntry(entry)) return ParseResult::Stopped;
        }
        if (!LZipSkipRecord(volumes, position, lastLocal)) break;
    }
    return ParseResult::Read;
}

// The central header of an entry known only by its local header. The host
// is taken as Unix for names that are UTF-8 (as this system writes them),
// so that the name is not read in the DOS code page.
void FillEntryFromLocal(LZipDirectoryEntry& entry, const LZipRecord& local, std::uint64_t localOffset,
                        std::uint64_t headerPosition) {
    std::memset(entry.header, 0, sizeof entry.header);
    LZipPut32(entry.header, kZipCentralHeaderSignature);
    const bool folder = !local.name.empty() && (local.name.back() == '/' || local.name.back() == '\\');
    const bool unixHost = IsUtf8Text(local.name.c_str());
    LZipPut16(entry.header + 4, unixHost ? 0x031E : 20);
    std::memcpy(entry.header + 6, local.fixed + 4, 26);  // version needed through the name and extra lengths
    LZipPut16(entry.header + 30, 0);                       // no extra field in the directory
    LZipPut32(entry.header + 16, local.Crc());
    LZipPut32(entry.header + 20, static_cast<std::uint32_t>(std::min<std::uint64_t>(local.compressedSize, 0xFFFFFFFFu)));
    LZipPut32(entry.header + 24,
              static_cast<std::uint32_t>(std::min<std::uint64_t>(local.uncompressedSize, 0xFFFFFFFFu)));
    if (unixHost) LZipPut32(entry.header + 38, LZipUnixAttributesFromDos(folder ? 0x10u : 0u));
    LZipPut32(entry.header + 42, static_cast<std::uint32_t>(std::min<std::uint64_t>(localOffset, 0xFFFFFFFFu)));
    entry.name = local.name;
    entry.extra.clear();
    entry.comment.clear();
    entry.compressedSize = local.compressedSize;
    entry.uncompressedSize = local.uncompressedSize;
    entry.localHeaderOffset = localOffset;
    entry.diskNumber = 0;
    entry.headerPosition = headerPosition;
}

// The sizes and CRC of an entry written with a data descriptor, from the
// descriptor that ends where the next record (found by the forward scan)
// begins: 16 bytes with its signature, 24 with zip64 sizes, else 12.
void TakeDescriptor(LZipSource& source, std::uint64_t dataStart, std::uint64_t next, LZipRecord& local) {
    std::uint8_t bytes[24];
    std::uint32_t signature = 0;
    std::uint64_t at = next;
    bool zip64 = false;
    if (next >= dataStart + 16 && LZipPeekUInt32(source, next - 16, signature) &&
        signature == kZipDataDescriptorSignature) {
        at = next - 16;
    } else if (next >= dataStart + 24 && LZipPeekUInt32(source, next - 24, signature) &&
               signature == kZipDataDescriptorSignature) {
        at = next - 24;
        zip64 = true;
    } else if (next >= dataStart + 12 && source.ReadAt(next - 12, bytes + 4, 12) == 12) {
        local.compressedSize = next - 12 - dataStart;
        LZipPut32(local.fixed + 14, LZipGet32(bytes + 4));
        local.uncompressedSize = LZipGet32(bytes + 12);
        return;
    }
    if (at == next || source.ReadAt(at, bytes, zip64 ? 24 : 16) != (zip64 ? 24u : 16u)) {
        local.compressedSize = next - dataStart;
        return;
    }
    LZipPut32(local.fixed + 14, LZipGet32(bytes + 4));
    local.compressedSize = at - dataStart;
    local.uncompressedSize = zip64 ? LZipGet64(bytes + 16) : LZipGet32(bytes + 12);
}

// The entries of an archive cut before its directory, from its local
// headers. The walk ends at the first place that holds no local header (the
// directory's remains, or the cut); an entry whose data the cut runs through
// is handed on with a size that reaches past the end.
ParseResult RecoverFromLocalHeaders(LZipSource& source, LZipEntrySink& sink, std::uint64_t& count) {
    const std::uint64_t size = source.Size();
    std::uint64_t position = 0;
    std::uint32_t signature = 0;
    if (LZipPeekUInt32(source, 0, signature) &&
        (signature == kZipDataDescriptorSignature || signature == kZipSpanningMarker))
        position = 4;
    LZipDirectoryEntry entry;
    count = 0;
    while (LZipPeekUInt32(source, position, signature) && signature == kZipLocalHeaderSignature) {
        std::uint64_t dataStart = position;
        LZipRecord local;
        if (!LZipReadRecord(source, dataStart, local)) break;  // cut inside the header
        std::uint64_t next = dataStart;
        if ((local.Flags() & kZipFlagDataDescriptor) != 0 && local.compressedSize == 0) {
            if (FindNextZipSignature(source, next))
                TakeDescriptor(source, dataStart, next, local);
            else
                local.compressedSize = size - dataStart + 1;  // no record follows: the cut is in this entry
        } else {
            next = dataStart + local.compressedSize;
            if (next <= size && (local.Flags() & kZipFlagDataDescriptor) != 0) {
                std::uint32_t after = 0;
                next += LZipPeekUInt32(source, next, after) && after == kZipDataDescriptorSignature ? 16 : 12;
            }
        }
        FillEntryFromLocal(entry, local, position, size);
        ++count;
        if (!sink.OnEntry(entry)) return ParseResult::Stopped;
        if (dataStart + local.compressedSize > size || next <= position) break;
        position = next;
    }
    return ParseResult::Read;
}

// Keeps every entry in a directory list.
class DirectorySink final : public LZipEntrySink {
public:
    explicit DirectorySink(LZipDirectory& directory) : directory_(directory) {}
    void OnExpectedCount(std::uint64_t count) override { directory_.Reserve(static_cast<std::size_t>(count)); }
    bool OnEntry(const LZipDirectoryEntry& entry) override {
        directory_.AddInArchiveOrder(LZipDirectoryEntry(entry));
        directory_.lastLocalHeaderZip64 = entry.compressedSize != LZipGet32(entry.header + 20);
        return true;
    }
    void OnRestart() override { directory_.Clear(); }

private:
    LZipDirectory& directory_;
};

}  // namespace

namespace {

// An archive without an end record: read from its local headers when it
// opens with one, else unreadable.
LTaskResult ReadTruncated(LZipEntrySink& sink, const char* archivePath, LZipDirectoryReport* report) {
    LZipVolumeSet volumes;
    std::uint32_t signature = 0, second = 0;
    if (!volumes.Open(archivePath, 0) || !LZipPeekUInt32(volumes, 0, signature)) return LTaskResult::Failed;
    const bool opensWithEntry = signature == kZipLocalHeaderSignature ||
                                ((signature == kZipDataDescriptorSignature || signature == kZipSpanningMarker) &&
                                 LZipPeekUInt32(volumes, 4, second) && second == kZipLocalHeaderSignature);
    if (!opensWithEntry) return LTaskResult::Failed;
    std::uint64_t count = 0;
    if (RecoverFromLocalHeaders(volumes, sink, count) == ParseResult::Stopped) return LTaskResult::Cancelled;
    if (report != nullptr) {
        report->stated = report->read = count;
        report->damaged = report->truncated = true;
    }
    return LTaskResult::Done;
}

}  // namespace

LTaskResult LZipReadCentralDirectoryInto(LZipEntrySink& sink, const char* archivePath, LZipDirectoryReport* report) {
    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo end;
    if (!LZipReadEndOfCentralDirectory(archivePath, record, &end)) return ReadTruncated(sink, archivePath, report);
    LZipVolumeSet volumes;
    if (!volumes.Open(archivePath, end.thisDisk)) return LTaskResult::Failed;
    // The end record's figures are the archive's word only: the directory
    // lies before the end records, and no more headers fit there than that
    // room holds (a forged count would have the sinks make room for billions).
    // Beyond a million, room grows with the headers actually read: forged
    // records at the end of any big file would still ask for several times
    // its size at once.
    constexpr std::uint64_t kExpectedAtMost = 1u << 20;
    std::uint64_t room = 0;
    EndRecordsStart(volumes, end, room);
    sink.OnExpectedCount(std::min<std::uint64_t>(
        {end.totalEntries, std::min(end.directorySize, room) / kZipCentralHeaderSize, kExpectedAtMost}));
    std::uint64_t count = 0;
    ParseResult result = ReadDirectly(volumes, end, sink, count);
    if (result == ParseResult::Malformed) result = WalkRecords(volumes, sink, count);
    if (result == ParseResult::Stopped) return LTaskResult::Cancelled;
    if (report != nullptr) {
        report->stated = end.totalEntries;
        report->read = count;
        report->damaged = !CountMatches(count, end);
    }
    return LTaskResult::Done;
}

LZipListingParts LZipSplitListingName(std::string_view listingName) {
    LZipListingParts parts;
    if (!listingName.empty() && listingName.back() == '/') {
        parts.isFolder = true;
        parts.folder = listingName.substr(0, listingName.size() - 1);
        return parts;
    }
    const std::size_t slash = listingName.rfind('/');
    if (slash == std::string_view::npos) {
        parts.name = listingName;
        return parts;
    }
    const std::size_t folderEnd = slash == 0 || listingName[slash - 1] == '/' ? slash + 1 : slash;
    parts.folder = listingName.substr(0, folderEnd);
    parts.name = listingName.substr(slash + 1);
    return parts;
}

std::string LZipItemPath(const LArchiveItem& item) {
    std::string path = item.folder.c_str();
    const std::string_view name = item.name.c_str();
    if (!path.empty() && !name.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string LZipDescribeDamage(const LZipDirectoryReport& report) {
    if (report.truncated)
        return "The archive is cut short: it ends before its directory, and " + std::to_string(report.read) +
               (report.read == 1 ? " entry was" : " entries were") + " found before the cut.";
    return "The archive is damaged: its directory states " + std::to_string(report.stated) + " entries, and " +
           std::to_string(report.read) + " could be read.";
}

bool LZipReadCentralDirectory(LZipDirectory& directory, const char* archivePath, LZipDirectoryReport* report) {
    directory.Clear();
    DirectorySink sink(directory);
    return LZipReadCentralDirectoryInto(sink, archivePath, report) == LTaskResult::Done;
}

namespace {

std::string_view UpToZero(const std::string& name) {
    return std::string_view(name).substr(0, name.find('\0'));
}

}  // namespace

LZipListingNames::LZipListingNames(const LZipDirectory& directory) : directory_(directory) {
    bool anyBackslash = false;
    for (std::size_t i = 0; i < directory.Count() && !anyBackslash; ++i)
        anyBackslash = directory.At(i).name.find('\\') != std::string::npos;
    if (!anyBackslash) return;
    readAs_.resize(directory.Count());
    for (std::size_t i = 0; i < directory.Count(); ++i) readAs_[i] = LZipEntryNameWithSlashes(directory.At(i));
    // For each name as read, the first stored name that reads so, and
    // whether a different stored name reads the same.
    struct Readers {
        const std::string* first = nullptr;
        bool several = false;
    };
    std::unordered_map<std::string_view, Readers> readers;
    readers.reserve(readAs_.size());
    for (std::size_t i = 0; i < readAs_.size(); ++i) {
        Readers& r = readers[readAs_[i]];
        const std::string& stored = directory.At(i).name;
        if (r.first == nullptr)
            r.first = &stored;
        else if (*r.first != stored)
            r.several = true;
    }
    std::vector<bool> keepsStoredName(readAs_.size(), false);
    for (std::size_t i = 0; i < readAs_.size(); ++i)
        keepsStoredName[i] =
            directory.At(i).name.find('\\') != std::string::npos && readers.find(readAs_[i])->second.several;
    for (std::size_t i = 0; i < readAs_.size(); ++i)
        if (keepsStoredName[i]) readAs_[i] = std::string(UpToZero(directory.At(i).name));
}

std::string_view LZipListingNames::operator[](std::size_t index) const {
    return readAs_.empty() ? UpToZero(directory_.At(index).name) : std::string_view(readAs_[index]);
}

bool LZipGetEntryName(const LZipDirectoryEntry& entry, LShortString& name) {
    std::string text = LZipEntryNameWithSlashes(entry);
    return name.Set(std::string_view(text));
}

std::string LZipEntryNameWithSlashes(const LZipDirectoryEntry& entry) {
    std::string text = entry.name;
    std::replace(text.begin(), text.end(), '\\', '/');
    // A name cannot hold a zero byte: the C texts built from it end there.
    std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

bool LZipFindEntry(LZipDirectory& directory, const char* name) {
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        if (strcasecmp(LZipEntryNameWithSlashes(directory.At(i)).c_str(), name) == 0) {
            directory.SetCursor(i);
            return true;
        }
    }
    return false;
}
