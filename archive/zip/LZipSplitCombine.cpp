// Joining the parts of a split zip archive into one ordinary zip file.
//
// The parts are read as one byte stream (LZipVolumeSet). Everything before
// the central directory (the split marker, the local headers and the entry
// data) is copied unchanged, so every local header lands at the start of its
// part in the output plus its offset inside that part. The central directory
// is then read record by record from where the end record says it lies, and
// written anew with those offsets and disk 0, followed by new end records.
// Nothing inside entry data is ever looked at or changed.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipSplit.h"
#include "archive/zip/LZipSplitRecords.h"
#include "archive/zip/LZipVolumes.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr std::size_t kCombineCopyBlock = 1 << 20;
constexpr std::size_t kTitleLimit = 160;
constexpr std::size_t kCancelPollInterval = 256;


// Identifies the files of the set as they are now: a combined file made from
// them is reused only while this stays the same.
std::string VolumeStamp(const char* archivePath) {
    // One line per file, in the form path|device:inode:size:seconds.nanoseconds. If a file cannot
    // be examined the whole stamp is empty, which CombineSplitParts treats as "do not reuse".
    std::string stamp;
    for (const std::string& path : LZipCollectVolumePaths(archivePath)) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return std::string();
        stamp += path;
        stamp += '|' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
                 std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
                 std::to_string(st.st_mtim.tv_nsec) + '\n';
    }
    return stamp;
}

// Builds the new central directory while the old one is read.
class CombinedDirectory final : public LZipEntrySink {
public:
    CombinedDirectory(LZipVolumeSet& volumes, LWaitable* progress) : volumes_(volumes), progress_(progress) {}

    bool OnEntry(const LZipDirectoryEntry& entry) override {
        // Polls for cancel once in 256 entries. The separate flag lets CombineSplitParts tell a
        // cancel from a corrupt directory, since both end with false.
        if (++seen_ % kCancelPollInterval == 0 && progress_ && progress_->IsSignalled()) {
            cancelled = true;
            return false;
        }
        // A stored offset counts from the start of the entry's part, so the part's place in the
        // joined stream is added. With parts of 65,536 bytes, offset 100 on disk 2 becomes 131,072
        // + 100 = 131,172. The new header names disk 0 because the output is one file.
        std::uint64_t diskStart = 0;
        if (!volumes_.DiskStart(entry.diskNumber, diskStart) ||
            !LZipAppendCentralHeader(bytes, entry, diskStart + entry.localHeaderOffset, 0)) {
            corrupt = true;
            return false;
        }
        // The entry's local header must begin inside its part: a part cut
        // short (or otherwise damaged) moves or loses the headers it held.
        std::uint32_t disk = 0;
        std::uint64_t inDisk = 0;
        std::uint8_t signature[4] = {};
        // Locate shows which part really holds the computed position. If a part of 65,536 bytes
        // was cut to 60,000, a header stored at 62,000 falls 2,000 bytes into the next part and
        // the disk numbers differ. The signature test catches headers that moved without leaving
        // their part.
        if (!volumes_.Locate(diskStart + entry.localHeaderOffset, disk, inDisk) || disk != entry.diskNumber ||
            volumes_.ReadAt(diskStart + entry.localHeaderOffset, signature, sizeof signature) != sizeof signature ||
            LZipGet32(signature) != kZipLocalHeaderSignature) {
            damagedDisk = entry.diskNumber;
            corrupt = true;
            return false;
        }
        // The lowest header position marks the end of the entry data; CombineSplitParts copies the
        // stream up to there.
        firstHeader = std::min(firstHeader, entry.headerPosition);
        ++count;
        return true;
    }
    // Drops what was gathered so far, because entries delivered again would otherwise appear twice
    // in the new directory. seen_ runs on, as it just paces the cancel polling.
    void OnRestart() override {
        bytes.clear();
        count = 0;
        firstHeader = UINT64_MAX;
        damagedDisk.reset();
    }

    std::string bytes;
    std::uint64_t count = 0;
    std::uint64_t firstHeader = UINT64_MAX;  // where the old directory begins in the stream
    bool corrupt = false;
    bool cancelled = false;
    std::optional<std::uint32_t> damagedDisk;  // the part found damaged

private:
    LZipVolumeSet& volumes_;
    LWaitable* progress_;
    std::uint64_t seen_ = 0;
};

// The output: a new private file in the caches folder, or the caller's file
// replaced only when complete.
class CombinedOutput {
public:
    // Covers the early returns of CombineSplitParts: an unfinished temporary file is closed and
    // deleted when the object goes out of scope.
    ~CombinedOutput() { Discard(); }

    bool CreateTemporary(const char* archivePath) {
        LShortString caches, title, pattern;
        if (!GetCachesFolder(caches) || PathGetFileNameNoExt(title, archivePath) < 0) return false;
        // The title is shortened so that the random part and the suffix still fit in a file name:
        // 160 + 15 bytes makes 175.
        title.text[Utf8CutLength(title.c_str(), title.size(), kTitleLimit)] = 0;
        if (!pattern.Format("%s/%s.XXXXXX.tempzip", caches.c_str(), title.c_str())) return false;
        // The 8 is the length of ".tempzip"; mkstemps expects the six X characters directly before
        // a suffix of that length.
        fd_ = mkstemps(pattern.text, 8);
        if (fd_ < 0) return false;
        fcntl(fd_, F_SETFD, FD_CLOEXEC);
        // Path and flag are set before the lock is tried, so that Discard also removes the file
        // when locking fails.
        path_.Set(pattern.c_str());
        temporary_ = true;
        return FlockWithRetry(fd_, LOCK_EX, 1000) == 0;
    }
    bool CreateReplacing(const char* target) {
        if (!replacement_.Create(target)) return false;
        path_.Set(target);
        return true;
    }
    int Descriptor() const { return temporary_ ? fd_ : replacement_.Descriptor(); }
    const char* Path() const { return path_.c_str(); }

    bool Commit() {
        if (!temporary_) return replacement_.Commit();
        // close can report a late write error, so its result decides whether the file counts as
        // complete. fd_ is cleared either way, which keeps Discard from closing the number a
        // second time; after a failed close, Discard deletes the file.
        bool closed = close(fd_) == 0;
        fd_ = -1;
        committed_ = closed;
        return closed;
    }
    void Discard() {
        if (!temporary_) {
            replacement_.Discard();
            return;
        }
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        if (!committed_ && !path_.IsEmpty()) unlink(path_.c_str());
    }

private:
    LReplacementFile replacement_;
    int fd_ = -1;
    bool temporary_ = false;
    bool committed_ = false;
    LShortString path_;
};

}  // namespace

// Deletes the combined file if this object owns it, and clears the stamp so that a later call
// cannot match it.
void LZipArchive::DiscardCombinedFile() {
    if (ownsCombinedTemporaryFile && !combinedTemporaryFile.IsEmpty()) unlink(combinedTemporaryFile.c_str());
    combinedTemporaryFile.Set("");
    ownsCombinedTemporaryFile = false;
    combinedSourceStamp_.clear();
}

// On entry outputPath is the target when useOutput is true; otherwise it receives the path of a
// temporary file that this object owns and may hand out again. The whole directory is read and
// checked before any output is created, so a missing or damaged part leaves no new file behind.
bool LZipArchive::CombineSplitParts(LWaitable* progress, const char* archivePath, LShortString& outputPath,
                                    LShortString& error, bool useOutput) {
    error.Set("");
    // Taken before the parts are read: if one changes while it is being copied, the next call sees
    // a different stamp and combines afresh.
    std::string stamp = VolumeStamp(archivePath);
    // The empty stamp has to be ruled out explicitly, since two failed stamps would compare equal.
    if (!useOutput && ownsCombinedTemporaryFile && !stamp.empty() && stamp == combinedSourceStamp_ &&
        LFileExists(combinedTemporaryFile.c_str())) {
        outputPath.Set(combinedTemporaryFile.c_str());
        return true;
    }

    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo end;
    // The last disk's number is 0 for an ordinary zip file, which has nothing to combine and is
    // refused.
    if (!LZipReadEndOfCentralDirectory(archivePath, record, &end) || end.thisDisk == 0) {
        error.Set(kZipSplitCorruptText);
        return false;
    }
    std::vector<std::string> parts;
    LShortString base;
    if (!LZipSplitPartBase(base, archivePath)) {
        error.Set(kZipSplitCorruptText);
        return false;
    }
    // Disk numbers start at 0, so the last one equals the count of numbered parts: 3 means .z01 to
    // .z03 and then the .zip. With the .zip appended last, parts[d] is the file of disk d.
    for (std::uint32_t n = 1; n <= end.thisDisk; ++n) {
        LShortString part;
        if (!FindSplitPart(part, base.c_str(), n)) {
            error.Format("Part %d of the mulitpart archive is missing. Please place it in the same folder as the "
                         "primary zip file and try again.",
                         n);
            return false;
        }
        parts.emplace_back(part.c_str());
    }
    parts.emplace_back(archivePath);
    // Opens each part once just to prove it can be read, while the error can still name the file.
    for (const std::string& part : parts) {
        int fd = LZipOpenArchiveFile(part.c_str(), false);
        if (fd < 0) {
            error.Format("Failed to open \"%s\" for read operations", part.c_str());
            return false;
        }
        close(fd);
    }

    if (progress) {
        progress->SetStatusText("Combining...", 0);
        progress->SetStatusText("Combining split archive into a single file...", 1);
        progress->SetDeterminate();
        progress->SetProgress(0);
    }
    PreventSleepBegin(this);
    // Ends the sleep prevention on every return path below.
    struct SleepEnd {
        ~SleepEnd() { PreventSleepEnd(); }
    } sleepEnd;

    LZipVolumeSet volumes;
    if (!volumes.Open(archivePath, end.thisDisk)) {
        error.Set(kZipSplitCorruptText);
        return false;
    }
    CombinedDirectory directory(volumes, progress);
    LTaskResult read = LZipReadCentralDirectoryInto(directory, archivePath);
    // The special causes are tested before the general result, because OnEntry stops the reading
    // for each of them and the message would otherwise just say that the file is corrupt.
    if (directory.cancelled) {
        error.Set(kZipSplitCanceledText);
        return false;
    }
    if (directory.damagedDisk && *directory.damagedDisk < parts.size()) {
        const std::string& part = parts[*directory.damagedDisk];
        // Disk numbers count from 0 and the message from 1: disk 2 is reported as part 3, the .z03
        // file. Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
        // path.
        error.Format("Part %u of the multipart archive is damaged: \"%s\". Please replace it with an intact copy "
                     "and try again.",
                     *directory.damagedDisk + 1, part.substr(part.rfind('/') + 1).c_str());
        return false;
    }
    if (read != LTaskResult::Done || directory.corrupt) {
        error.Set(kZipSplitCorruptText);
        return false;
    }
    // With no entries firstHeader is still UINT64_MAX, so the end of the data is worked out from
    // the end record instead. The result is then held to the size of the set, which bounds the
    // copy loop.
    std::uint64_t dataEnd = directory.firstHeader;
    if (directory.count == 0) {
        std::uint64_t directoryDisk = 0, lastDisk = 0;
        volumes.DiskStart(end.directoryDisk, directoryDisk);
        volumes.DiskStart(volumes.DiskCount() - 1, lastDisk);
        dataEnd = std::min(directoryDisk + end.directoryOffset, lastDisk + end.directoryLimit);
    }
    dataEnd = std::min(dataEnd, volumes.Size());

    CombinedOutput output;
    if (!(useOutput ? output.CreateReplacing(outputPath.c_str()) : output.CreateTemporary(archivePath))) {
        error.Set(kZipSplitOpenForWriteText);
        return false;
    }
    int out = output.Descriptor();
    auto buffer = std::make_unique_for_overwrite<char[]>(kCombineCopyBlock);
    // Measured against the whole set, directory included, so the copy does not overshoot 1; the
    // final 1.0 is reported after the commit.
    const double total = static_cast<double>(volumes.Size());
    for (std::uint64_t at = 0; at < dataEnd;) {
        if (progress && progress->IsSignalled()) {
            error.Set(kZipSplitCanceledText);
            return false;
        }
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kCombineCopyBlock, dataEnd - at));
        std::size_t got = volumes.ReadAt(at, buffer.get(), want);
        // dataEnd lies within the set, so fewer bytes than asked for is a failure and not the
        // normal end.
        if (got != want) {
            std::uint32_t disk = 0;
            std::uint64_t inDisk = 0;
            volumes.Locate(at + got, disk, inDisk);
            error.Format("Failed to open \"%s\" for read operations", parts[std::min<std::size_t>(disk, parts.size() - 1)]);
            return false;
        }
        if (!LWriteAll(out, buffer.get(), want)) {
            error.Format("Failed to write \"%s\".", output.Path());
            return false;
        }
        at += want;
        if (progress) progress->SetProgress(static_cast<double>(at) / total);
    }

    if (progress) progress->SetStatusText("Adjusting file headers...", 1);
    // The last point where a cancel is honoured; from here the records are written and committed
    // without polling.
    if (progress && progress->IsSignalled()) {
        error.Set(kZipSplitCanceledText);
        return false;
    }
    // Both disk numbers stay 0, as for any single file. The sizes must be taken before the end
    // records are appended to the same string: with dataEnd 1,000 and 200 bytes of headers, the
    // directory starts at 1,000 and the end records at 1,200.
    LZipEndFields fields;
    fields.entriesOnThisDisk = fields.totalEntries = directory.count;
    fields.directorySize = directory.bytes.size();
    fields.directoryOffset = dataEnd;
    fields.recordsOffset = dataEnd + directory.bytes.size();
    // A set that used zip64 end records keeps them, even if the joined values would fit without.
    fields.forceZip64 = end.zip64;
    fields.comment = LZipReadArchiveComment(archivePath, end);
    LZipAppendEndRecords(directory.bytes, fields);
    // Commit runs only if the write succeeded, so a partial file is not put in place.
    if (!LWriteAll(out, directory.bytes.data(), directory.bytes.size()) || !output.Commit()) {
        error.Format("Failed to write \"%s\".", output.Path());
        return false;
    }
    if (progress) progress->SetProgress(1.0);

    outputPath.Set(output.Path());
    if (!useOutput) {
        // Must come before the new path is stored, or it would delete the file just made.
        // Ownership then passes to this object; the output's destructor leaves a committed
        // temporary file alone.
        DiscardCombinedFile();
        combinedTemporaryFile.Set(output.Path());
        ownsCombinedTemporaryFile = true;
        combinedSourceStamp_ = stamp;
    }
    return true;
}
