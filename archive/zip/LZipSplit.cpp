#include "archive/zip/LZipSplit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/LArchiveBase.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipSplitRecords.h"
#include "archive/zip/LZipVolumes.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/threads/LWaitable.h"

bool OpenNextSplitPart(int& fd, LShortString& path, const char* folder, const char* title,
                       std::uint16_t& partNumber, std::uint64_t& bytesInPart) {
    if (fd >= 0) close(fd);
    fd = -1;
    if (partNumber == 0xFFFF) return false;
    ++partNumber;
    if (!path.Format("%s/%s.z%02u", folder, title, static_cast<unsigned>(partNumber))) return false;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    // O_EXCL: the name was just freed, so anything there now was put there
    // by someone else (a link planted meanwhile is never followed).
    int opened = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (opened < 0) return false;
    if (FlockWithRetry(opened, LOCK_EX, 1000) != 0 || lseek(opened, 0, SEEK_END) < 0) {
        close(opened);
        unlink(path.c_str());
        return false;
    }
    fd = opened;
    bytesInPart = 0;
    return true;
}

void ReportSplitProgress(LWaitable* progress, int partNumber, std::uint64_t done, std::uint64_t total,
                         int partsTotal) {
    if (progress == nullptr || total == 0) return;
    progress->SetProgress(static_cast<double>(done) / static_cast<double>(total));
    LShortString line;
    line.Format("Writing part %d of %d.", partNumber, partsTotal);
    progress->SetStatusText(line.c_str(), 1);
}

std::vector<std::string> LZipExistingSplitParts(const char* folder, const char* title) {
    std::vector<std::string> found;
    const std::string prefix = std::string(title) + ".z";
    LDirectoryIteratorAll it;
    for (bool more = it.Open(folder, "*"); more; more = it.Next()) {
        const std::string name = it.Name();
        if (name.size() < prefix.size() + 2 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        found.push_back(std::string(folder) + "/" + name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

constexpr std::size_t kSplitCopyBlock = 1 << 20;
// The first four bytes of a split archive, and of one that fitted one part.
constexpr std::uint32_t kSplitMarker = 0x08074b50;
constexpr std::uint32_t kSinglePartMarker = 0x30304b50;


bool SameFileAs(const struct stat& source, const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && LSameFile(source, st);
}

// The parts of one run: made one after the other in a private folder beside
// the archive, and given their names only when the run is finished. A failed
// or cancelled run deletes them with the folder; what a killed run left there
// goes with the next private folder made beside the archive.
class PartWriter {
public:
    PartWriter(LWaitable* progress, const char* folder, const char* title, std::uint64_t partSize,
               std::uint64_t total, const struct stat& source)
        : progress_(progress), folder_(folder), title_(title), partSize_(partSize), total_(total), source_(source) {
        partsTotal_ = static_cast<int>(std::min<std::uint64_t>((total + partSize - 1) / partSize, 0xFFFF));
    }
    ~PartWriter() { Abandon(); }
    PartWriter(const PartWriter&) = delete;
    PartWriter& operator=(const PartWriter&) = delete;

    bool NextPart() {
        if (fd_ >= 0 && fsync(fd_) != 0) {
            Fail(SetName());
            return false;
        }
        // A part that is the source itself would lose the source's name.
        LShortString next;
        if (next.Format("%s/%s.z%02u", folder_, title_, partNumber_ + 1u) && SameFileAs(source_, next.c_str())) {
            error_ = "The archive cannot be split into parts of its own name.";
            return false;
        }
        if ((staging_.Path()[0] == 0 && !MakeStaging()) ||
            !OpenNextSplitPart(fd_, path_, staging_.Path(), title_, partNumber_, inPart_)) {
            return Fail(nullptr);
        }
        created_.emplace_back(path_.c_str());
        return true;
    }

    // Makes room for `size` bytes that must stay together, in a new part
    // when the current one cannot take them.
    bool Reserve(std::uint64_t size) {
        if (size > partSize_) {
            error_ = "The part size is too small for the headers of this archive.";
            return false;
        }
        return inPart_ + size <= partSize_ || NextPart();
    }
    // Writes bytes that may be cut between parts.
    bool Write(const char* data, std::size_t size) {
        while (size > 0) {
            if (inPart_ >= partSize_ && !NextPart()) return false;
            std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(size, partSize_ - inPart_));
            if (!LWriteAll(fd_, data, now)) return Fail(SetName());
            inPart_ += now;
            done_ += now;
            data += now;
            size -= now;
        }
        int shown = std::max(partsTotal_, static_cast<int>(partNumber_));
        ReportSplitProgress(progress_, partNumber_, std::min(done_, total_), total_, shown);
        return true;
    }
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }

    std::uint32_t Disk() const { return partNumber_ - 1u; }
    std::uint64_t InPart() const { return inPart_; }
    const char* Error() const { return error_.c_str(); }

    // Marks a set that stayed in one part, gives the last part the set's
    // name inside the private folder, and answers that path: the finished set
    // as a reader finds it, before any of it takes a name beside the archive.
    bool Close(LShortString& stagedLast) {
        if (partNumber_ == 1) {
            std::uint8_t marker[4];
            LZipPut32(marker, kSinglePartMarker);
            if (pwrite(fd_, marker, sizeof marker, 0) != static_cast<ssize_t>(sizeof marker)) return Fail(SetName());
        }
        if (fsync(fd_) != 0) return Fail(SetName());
        close(fd_);
        fd_ = -1;
        if (!stagedLast.Format("%s/%s.zip", staging_.Path(), title_) || rename(path_.c_str(), stagedLast.c_str()) != 0)
            return Fail(SetName());
        created_.back() = stagedLast.c_str();
        return true;
    }

    // Gives the parts their names beside the archive: the parts before the
    // last first, with no pause between the steps; the archive's own name
    // changes last, so until then it is the file it was. A step that fails
    // takes back the names given so far.
    bool Finish(const char* lastPath) {
        std::vector<std::string> placed;
        auto failed = [&](const char* path) {
            for (const std::string& part : placed) unlink(part.c_str());
            return Fail(path);
        };
        for (std::size_t i = 0; i + 1 < created_.size(); ++i) {
            LShortString named;
            if (!named.Format("%s/%s.z%02u", folder_, title_, static_cast<unsigned>(i + 1)) ||
                LCommitStagedFile(created_[i].c_str(), named.c_str()) != LStagedCommit::Done) {
                return failed(named.c_str());
            }
            placed.emplace_back(named.c_str());
        }
        if (LCommitStagedFile(created_.back().c_str(), lastPath) != LStagedCommit::Done) return failed(lastPath);
        created_.clear();
        return true;
    }

    void Abandon() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        for (const std::string& made : created_) unlink(made.c_str());
        created_.clear();
    }

private:
    bool MakeStaging() {
        LShortString besideArchive;
        return besideArchive.Format("%s/%s.zip", folder_, title_) && staging_.Create(besideArchive.c_str());
    }
    // Says what failed in the user's terms: the set beside the archive (the
    // private folder a part was written in goes with the failure) and why;
    // with no name, the set could not be begun in its folder.
    bool Fail(const char* path) {
        const int error = errno;
        LNoteWriteError(error);
        const char* cause = LIsOutOfSpaceError(error) ? "the disk is full" : std::strerror(error);
        if (path == nullptr) {
            error_.Format("%s in \"%s\": %s.", kZipSplitOpenForWriteText, folder_, cause);
        } else {
            error_.Format("Failed to write \"%s\": %s.", path, cause);
        }
        return false;
    }
    // The split set's name beside the archive: its last part's.
    const char* SetName() {
        setName_.Format("%s/%s.zip", folder_, title_);
        return setName_.c_str();
    }

    LWaitable* progress_;
    const char* folder_;
    const char* title_;
    std::uint64_t partSize_;
    std::uint64_t total_;
    struct stat source_;
    std::uint64_t done_ = 0;
    int partsTotal_ = 1;
    int fd_ = -1;
    LShortString path_;
    std::uint16_t partNumber_ = 0;
    std::uint64_t inPart_ = 0;
    std::vector<std::string> created_;  // in the private folder
    LShortString error_;
    LShortString setName_;
    LSiblingTemporaryFolder staging_;   // holds the parts until Finish
};

// True when the split set whose last file is lastPath has a whole central
// directory with the entries of the source's, in the same order, each with
// its local header (of the same name) where the directory says.
bool SetHoldsDirectory(const char* lastPath, const LZipDirectory& source) {
    LZipDirectory written;
    LZipDirectoryReport report;
    if (!LZipReadCentralDirectory(written, lastPath, &report) || report.damaged || written.Count() != source.Count())
        return false;
    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo end;
    LZipVolumeSet set;
    if (!LZipReadEndOfCentralDirectory(lastPath, record, &end) || !set.Open(lastPath, end.thisDisk)) return false;
    for (std::size_t i = 0; i < source.Count(); ++i) {
        const LZipDirectoryEntry& was = source.At(i);
        const LZipDirectoryEntry& now = written.At(i);
        if (was.name != now.name || was.Crc() != now.Crc() || was.compressedSize != now.compressedSize ||
            was.uncompressedSize != now.uncompressedSize) {
            return false;
        }
        std::uint64_t position = 0;
        LZipRecord local;
        if (!set.DiskStart(now.diskNumber, position)) return false;
        position += now.localHeaderOffset;
        if (!LZipReadRecord(set, position, local) || local.signature != kZipLocalHeaderSignature ||
            local.name != now.name) {
            return false;
        }
    }
    return true;
}

// One local header with everything up to the next one (or the central
// directory): its data, data descriptor and whatever else lies there.
struct Span {
    std::uint64_t start = 0;
    std::uint64_t headerSize = 0;
    std::uint64_t end = 0;
    std::uint32_t newDisk = 0;
    std::uint64_t newOffset = 0;
};

}  // namespace

LTaskResult LZipWriteSplitArchive(LWaitable* progress, const char* sourcePath, const char* folder, const char* title,
                                  std::uint64_t partSize, LShortString& errorText) {
    errorText.Set("");
    if (progress) progress->SetStatusText("Creating Split Zip...", 0);
    if (partSize < kZipMinimumSplitPartSize || partSize > kZipMaximumSplitPartSize) {
        errorText.Set("The part size must be between 64 KB and 4 GB.");
        return LTaskResult::Failed;
    }
    LShortString lastPath;
    if (!lastPath.Format("%s/%s.zip", folder, title)) {
        errorText.Set(kZipSplitOpenForWriteText);
        return LTaskResult::Failed;
    }
    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo end;
    if (!LZipReadEndOfCentralDirectory(sourcePath, record, &end)) {
        errorText.Set(kZipSplitCorruptText);
        return LTaskResult::Failed;
    }
    if (end.thisDisk != 0) {
        errorText.Set("The archive is split into parts already.");
        return LTaskResult::Failed;
    }
    LZipDirectory directory;
    if (!LZipReadCentralDirectory(directory, sourcePath)) {
        errorText.Set(kZipSplitCorruptText);
        return LTaskResult::Failed;
    }
    int fd = LZipOpenArchiveFile(sourcePath, false);
    if (fd < 0) {
        errorText.Format("Failed to open \"%s\" for read operations", sourcePath);
        return LTaskResult::Failed;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    struct stat sourceStat;
    fstat(fd, &sourceStat);
    LZipFileSource source(fd);

    // The spans of the local headers, in file order.
    std::vector<Span> spans;
    std::uint64_t directoryStart = source.Size();
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        const LZipDirectoryEntry& entry = directory.At(i);
        directoryStart = std::min(directoryStart, entry.headerPosition);
        Span span;
        span.start = entry.localHeaderOffset;
        spans.push_back(span);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    spans.erase(std::unique(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start == b.start; }),
                spans.end());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        Span& span = spans[i];
        span.end = i + 1 < spans.size() ? spans[i + 1].start : directoryStart;
        std::uint64_t position = span.start;
        LZipRecord local;
        if (span.start >= directoryStart || !LZipReadRecord(source, position, local) ||
            local.signature != kZipLocalHeaderSignature || position > span.end) {
            errorText.Set(kZipSplitCorruptText);
            return LTaskResult::Failed;
        }
        span.headerSize = position - span.start;
    }

    PreventSleepBegin(nullptr);
    struct SleepEnd {
        ~SleepEnd() { PreventSleepEnd(); }
    } sleepEnd;

    PartWriter parts(progress, folder, title, partSize, source.Size(), sourceStat);
    auto failed = [&]() {
        errorText.Set(parts.Error());
        return LTaskResult::Failed;
    };
    auto cancelled = [&]() {
        errorText.Set(kZipSplitCanceledText);
        return LTaskResult::Cancelled;
    };
    if (!parts.NextPart()) return failed();
    std::uint8_t marker[4];
    LZipPut32(marker, kSplitMarker);
    if (!parts.Write(reinterpret_cast<const char*>(marker), sizeof marker)) return failed();

    auto buffer = std::make_unique_for_overwrite<char[]>(kSplitCopyBlock);
    for (Span& span : spans) {
        if (progress && progress->IsSignalled()) return cancelled();
        if (!parts.Reserve(span.headerSize)) return failed();
        span.newDisk = parts.Disk();
        span.newOffset = parts.InPart();
        for (std::uint64_t at = span.start; at < span.end;) {
            std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kSplitCopyBlock, span.end - at));
            // The header goes out in one piece, where Reserve made room.
            if (at == span.start) want = static_cast<std::size_t>(span.headerSize);
            if (source.ReadAt(at, buffer.get(), want) != want) {
                errorText.Format("Failed to open \"%s\" for read operations", sourcePath);
                return LTaskResult::Failed;
            }
            if (!parts.Write(buffer.get(), want)) return failed();
            at += want;
            if (at < span.end && progress && progress->IsSignalled()) return cancelled();
        }
    }

    LZipEndFields fields;
    fields.totalEntries = directory.Count();
    fields.forceZip64 = end.zip64;
    fields.comment = LZipReadArchiveComment(sourcePath, end);
    std::string header;
    bool first = true;
    for (std::size_t i = directory.Count(); i-- > 0;) {  // the archive's order
        const LZipDirectoryEntry& entry = directory.At(i);
        auto span = std::lower_bound(spans.begin(), spans.end(), entry.localHeaderOffset,
                                     [](const Span& s, std::uint64_t offset) { return s.start < offset; });
        header.clear();
        if (!LZipAppendCentralHeader(header, entry, span->newOffset, span->newDisk)) {
            errorText.Set(kZipSplitCorruptText);
            return LTaskResult::Failed;
        }
        std::uint32_t diskBefore = parts.Disk();
        if (!parts.Reserve(header.size())) return failed();
        if (first || parts.Disk() != diskBefore) fields.entriesOnThisDisk = 0;
        if (first) {
            fields.directoryDisk = parts.Disk();
            fields.directoryOffset = parts.InPart();
            first = false;
        }
        if (!parts.Write(header)) return failed();
        fields.directorySize += header.size();
        ++fields.entriesOnThisDisk;
        if (i % 256 == 0 && progress && progress->IsSignalled()) return cancelled();
    }

    std::uint32_t diskBefore = parts.Disk();
    if (!parts.Reserve(LZipEndRecordsSize(fields))) return failed();
    if (parts.Disk() != diskBefore) fields.entriesOnThisDisk = 0;
    if (first) {
        fields.directoryDisk = parts.Disk();
        fields.directoryOffset = parts.InPart();
    }
    fields.thisDisk = parts.Disk();
    fields.recordsOffset = parts.InPart();
    std::string tail;
    LZipAppendEndRecords(tail, fields);
    if (!parts.Write(tail)) return failed();
    if (progress && progress->IsSignalled()) return cancelled();
    LShortString stagedLast;
    if (!parts.Close(stagedLast)) return failed();
    // The set is read back as a reader reads it before it takes the
    // archive's place: a set that does not hold the source's entries is
    // never handed over.
    if (!SetHoldsDirectory(stagedLast.c_str(), directory)) {
        errorText.Set("The split archive could not be verified after writing.");
        return LTaskResult::Failed;
    }
    if (!parts.Finish(lastPath.c_str())) return failed();
    if (progress) progress->SetProgress(1.0);
    return LTaskResult::Done;
}
