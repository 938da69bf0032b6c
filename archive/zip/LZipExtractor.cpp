#include "archive/zip/LZipExtractor.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>

#include <minizip/unzip.h>

#include "archive/LArchiveNameHelpers.h"
#include "archive/LExtractOverwrite.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipDosTime.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipEntryReader.h"
#include "archive/zip/LZipVolumes.h"
#include "archive/zip/MinizipRoutines.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFolders.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LFormat.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr std::size_t kStatusWidth = 58;
// A large entry polls cancel after this many bytes written.
constexpr std::uint64_t kCancelPollBytes = 16u << 20;

// Write failures that no later entry can escape.
bool IsVolumeError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM ||
           error == EIO;
}

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

enum class Step { Next, Cancel, Fail };

using NameTable = std::unordered_map<std::string, std::size_t, TransparentHash, std::equal_to<>>;

// Keeps the entries to extract while the directory is read: every entry, or
// those whose names (or folders) are in the table. Nothing is kept of the
// others, so picking a few entries of a large archive costs little more
// than reading its directory.
class ChoosingSink final : public LZipEntrySink {
public:
    explicit ChoosingSink(const NameTable* wanted, std::size_t wantedCount)
        : found(wantedCount, false), wanted_(wanted) {
        // Only names and folders of a length that some wanted name has are
        // looked up: most entries then cost no lookup at all.
        if (wanted_ != nullptr)
            for (const auto& [name, index] : *wanted_)
                if (name.size() < kMaxNameLength) wantedLengths_[name.size()] = true;
    }

    bool OnEntry(const LZipDirectoryEntry& entry) override {
        if (seen++ == 0) firstHeader = entry.headerPosition;
        if (wanted_ == nullptr) {
            chosen.push_back(entry);
            return true;
        }
        name_.assign(entry.name, 0, entry.name.find('\0'));
        std::replace(name_.begin(), name_.end(), '\\', '/');
        std::string_view key(name_);
        while (!key.empty() && key.back() == '/') key.remove_suffix(1);
        auto match = Find(key);
        // An entry below a chosen folder comes with it.
        for (std::size_t slash = key.find('/'); match == wanted_->end() && slash != std::string_view::npos;
             slash = key.find('/', slash + 1))
            match = Find(key.substr(0, slash));
        if (match == wanted_->end()) return true;
        found[match->second] = true;
        chosen.push_back(entry);
        return true;
    }
    void OnRestart() override {
        chosen.clear();
        std::fill(found.begin(), found.end(), false);
        seen = 0;
    }

    std::vector<LZipDirectoryEntry> chosen;  // in the archive's order
    std::vector<bool> found;                 // per wanted name
    std::uint64_t seen = 0;
    std::uint64_t firstHeader = 0;

private:
    static constexpr std::size_t kMaxNameLength = 65536;  // stored names have 16-bit lengths

    NameTable::const_iterator Find(std::string_view key) const {
        return key.size() < kMaxNameLength && wantedLengths_[key.size()] ? wanted_->find(key) : wanted_->end();
    }

    const NameTable* wanted_;
    std::vector<bool> wantedLengths_ = std::vector<bool>(kMaxNameLength, false);
    std::string name_;
};

// The archive's bytes, across the parts of a split archive, with a reader
// of entries that knows how many bytes lie in front of the archive proper
// (a self-extracting stub) that its offsets do not count.
struct ArchiveBytes {
    LZipVolumeSet volumes;
    std::unique_ptr<LZipEntryReader> reader;

    // firstHeader: where the directory's first header was found.
    bool Open(const char* archivePath, std::uint64_t firstHeader) {
        std::uint8_t record[kZipEndRecordSize];
        LZipEndInfo end;
        if (!LZipReadEndOfCentralDirectory(archivePath, record, &end)) return false;
        if (!volumes.Open(archivePath, end.thisDisk)) return false;
        std::uint64_t leadingBytes = 0;
        std::uint64_t directoryStart = 0;
        if (end.thisDisk == 0 && volumes.DiskStart(end.directoryDisk, directoryStart)) {
            const std::uint64_t stated = directoryStart + end.directoryOffset;
            if (firstHeader > stated) leadingBytes = firstHeader - stated;
        }
        reader = std::make_unique<LZipEntryReader>(volumes, leadingBytes);
        return true;
    }
};

class ZipExtraction {
public:
    ZipExtraction(LWaitable& progress, const LZipExtractJob& job, LZipExtractOutcome& outcome)
        : progress_(progress),
          job_(job),
          outcome_(outcome),
          question_(job.overwriteMode, LExtractOverwriteTexts(), job.ownerView) {}

    LTaskResult Run() {
        NameTable wanted;
        for (std::size_t n = 0; !job_.everyEntry && n < job_.names.size(); ++n) {
            std::string name = job_.names[n];
            std::replace(name.begin(), name.end(), '\\', '/');
            while (!name.empty() && name.back() == '/') name.pop_back();
            wanted.emplace(std::move(name), n);
        }
        ChoosingSink sink(job_.everyEntry ? nullptr : &wanted, job_.names.size());
        if (LZipReadCentralDirectoryInto(sink, job_.archivePath.c_str()) != LTaskResult::Done || sink.seen == 0)
            return LTaskResult::Failed;
        if (!bytes_.Open(job_.archivePath.c_str(), sink.firstHeader)) return LTaskResult::Failed;
        LCreateFolderRecursive(job_.destinationFolder.c_str());
        if (int error = destination_.Open(job_.destinationFolder.c_str())) {
            LString text;
            LDescribeExtractFailure(text, job_.destinationFolder.c_str(), error);
            outcome_.errorText.Set(IsVolumeError(error) ? kZipWriteFailedText : text.c_str());
            return LTaskResult::Failed;
        }
        for (std::size_t n = 0; !job_.everyEntry && n < job_.names.size(); ++n) {
            if (sink.found[n]) continue;
            LString text;
            text.Format("\"%s\" was not found in the archive.", job_.names[n].c_str());
            Problem(text.c_str(), true);
        }
        const std::vector<LZipDirectoryEntry>& chosen = sink.chosen;
        progress_.SetStatusText(kZipExtractingStatus, 0);
        const double count = static_cast<double>(chosen.size());
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            progress_.SetProgress(static_cast<double>(i) / count);
            Step step = ExtractEntry(chosen[i]);
            if (step == Step::Cancel) return LTaskResult::Cancelled;
            if (step == Step::Fail) return LTaskResult::Failed;
            if (progress_.IsSignalled()) return LTaskResult::Cancelled;
        }
        progress_.SetProgress(1.0);
        return failed_ ? LTaskResult::Failed : LTaskResult::Done;
    }

private:
    void Problem(const char* text, bool fails) {
        outcome_.problems.emplace_back(text);
        if (outcome_.errorText.IsEmpty()) outcome_.errorText.Set(text);
        progress_.ReportError(text);
        if (fails) failed_ = true;
    }

    void EntryFailure(const char* name, int error) {
        LString text;
        LDescribeExtractFailure(text, name, error);
        Problem(text.c_str(), false);
    }

    Step VolumeFailure() {
        outcome_.errorText = kZipWriteFailedText;
        return Step::Fail;
    }

    // Makes a name below the job's base folder relative to it; false for the
    // base folder itself, which is the destination.
    bool BelowBaseFolder(LShortString& relative) const {
        if (job_.everyEntry || job_.baseFolder.empty()) return true;
        LShortString base;
        if (LNormalizeEntryName(job_.baseFolder.c_str(), base, kEntryNameBackslashSeparates, nullptr) !=
            LEntryNameVerdict::Ok)
            return true;
        const std::string_view name(relative.c_str());
        const std::string_view folder(base.c_str());
        if (name == folder) return false;
        if (name.size() > folder.size() && name.substr(0, folder.size()) == folder && name[folder.size()] == '/')
            relative.Set(std::string(name.substr(folder.size() + 1)));
        return true;
    }

    Step ExtractEntry(const LZipDirectoryEntry& entry) {
        const std::string name = LZipEntryNameWithSlashes(entry);
        LShortenPathMiddle(status_, name.c_str(), kStatusWidth);
        progress_.SetStatusText(status_.c_str(), 1);

        LShortString relative;
        bool isFolder = false;
        LEntryNameVerdict verdict =
            LNormalizeEntryName(entry.name.c_str(), relative, kEntryNameBackslashSeparates, &isFolder);
        if (verdict != LEntryNameVerdict::Ok || name.size() != entry.name.size()) {
            if (verdict == LEntryNameVerdict::Ok) verdict = LEntryNameVerdict::Empty;  // a zero byte in the name
            LString text;
            LDescribeEntryRefusal(text, name.c_str(), verdict);
            Problem(text.c_str(), false);
            return Step::Next;
        }
        if (!BelowBaseFolder(relative)) return Step::Next;  // the base folder's own entry
        if (isFolder) {
            if (int error = destination_.CreateFolder(relative.c_str())) {
                if (IsVolumeError(error)) return VolumeFailure();
                EntryFailure(name.c_str(), error);
            }
            return Step::Next;
        }

        const std::time_t entryTime = DosDateTimeToTime(entry.DosDate(), entry.DosTime());
        struct stat existing {};
        const int statError = destination_.StatEntry(relative.c_str(), &existing);
        const bool exists = statError == 0;
        if (statError != 0 && statError != ENOENT) {
            EntryFailure(name.c_str(), statError);
            return Step::Next;
        }
        if (exists && S_ISDIR(existing.st_mode)) {
            EntryFailure(name.c_str(), EISDIR);
            return Step::Next;
        }
        if (exists) {
            switch (question_.Decide(name.c_str(), existing.st_mtime, entryTime)) {
                case LOverwriteAnswer::Overwrite: break;
                case LOverwriteAnswer::Skip: return Step::Next;
                case LOverwriteAnswer::Cancel: return Step::Cancel;
            }
        }

        LExtractedFile file;
        if (int error = file.Begin(destination_, relative.c_str())) {
            if (IsVolumeError(error)) return VolumeFailure();
            EntryFailure(name.c_str(), error);
            return Step::Next;
        }
        int writeError = 0;
        bool cancelled = false;
        std::uint64_t sincePoll = 0;
        const LZipDataWriter write = [&](const std::uint8_t* data, std::size_t length) {
            writeError = file.Write(data, length);
            if (writeError != 0) return false;
            sincePoll += length;
            if (sincePoll >= kCancelPollBytes) {
                sincePoll = 0;
                cancelled = progress_.IsSignalled();
            }
            return !cancelled;
        };
        const char* password = job_.password.empty() ? nullptr : job_.password.c_str();
        const int code = bytes_.reader->Read(entry, password, write);
        if (code != kMinizipOk) {
            file.Abort();
            return ReadFailure(entry, name.c_str(), code, cancelled, writeError);
        }
        if (int error = file.Commit(entryTime, exists)) {
            if (IsVolumeError(error)) return VolumeFailure();
            EntryFailure(name.c_str(), error);
        }
        return Step::Next;
    }

    Step ReadFailure(const LZipDirectoryEntry& entry, const char* name, int code, bool cancelled, int writeError) {
        if (cancelled) return Step::Cancel;
        if (code == kMinizipWriteError) {
            if (IsVolumeError(writeError)) return VolumeFailure();
            EntryFailure(name, writeError);
            return Step::Next;
        }
        // With the traditional cipher a wrong password passes the check byte
        // once in 256 tries; the data then fails to inflate or to match its CRC.
        if (code == kMinizipWrongPassword ||
            (entry.IsEncrypted() && (code == UNZ_CRCERROR || code == UNZ_BADZIPFILE))) {
            outcome_.errorText = kZipWrongPasswordText;
            outcome_.passwordRejected = true;
            return Step::Fail;
        }
        if (code == kMinizipUnsupportedMethod) {
            LString text;
            text.Format("\"%s\" was not extracted: %s", name, kZipUnsupportedMethodText);
            outcome_.problems.emplace_back(text.c_str());
            progress_.ReportError(text.c_str());
            if (outcome_.errorText.IsEmpty()) outcome_.errorText = kZipUnsupportedMethodText;
            failed_ = true;
            return Step::Next;
        }
        LString text;
        text.Format("\"%s\" was not extracted: its data in the archive is damaged.", name);
        Problem(text.c_str(), true);
        return Step::Next;
    }

    LWaitable& progress_;
    const LZipExtractJob& job_;
    LZipExtractOutcome& outcome_;
    LOverwriteQuestion question_;
    ArchiveBytes bytes_;
    LExtractDestination destination_;
    LShortString status_;
    bool failed_ = false;
};

}  // namespace

LTaskResult LZipExtractWorker(LWaitable& progress, const LZipExtractJob& job, LZipExtractOutcome& outcome) {
    PreventSleepBegin(&job);
    ZipExtraction extraction(progress, job, outcome);
    const LTaskResult code = extraction.Run();
    PreventSleepEnd();
    return code;
}

LTaskResult LZipTestPassword(LWaitable* progress, const char* archivePath, const char* password) {
    LZipDirectory directory;
    if (!LZipReadCentralDirectory(directory, archivePath)) return LTaskResult::Failed;
    // The smallest encrypted entry that holds data: its CRC settles the
    // question without reading a large entry, and an empty entry would
    // leave only the check byte, which a wrong password passes once in 256.
    const LZipDirectoryEntry* chosen = nullptr;
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        const LZipDirectoryEntry& entry = directory.At(i);
        if (!entry.IsEncrypted()) continue;
        if (chosen == nullptr || (chosen->uncompressedSize == 0 && entry.uncompressedSize > 0) ||
            (entry.uncompressedSize > 0 && entry.uncompressedSize < chosen->uncompressedSize))
            chosen = &entry;
    }
    if (chosen == nullptr) return LTaskResult::Done;
    if (password == nullptr || *password == 0) return LTaskResult::Failed;
    ArchiveBytes bytes;
    if (!bytes.Open(archivePath, directory.At(directory.Count() - 1).headerPosition)) return LTaskResult::Failed;
    bool cancelled = false;
    std::uint64_t sincePoll = 0;
    const int code = bytes.reader->Read(*chosen, password, [&](const std::uint8_t*, std::size_t length) {
        sincePoll += length;
        if (progress != nullptr && sincePoll >= kCancelPollBytes) {
            sincePoll = 0;
            cancelled = progress->IsSignalled();
        }
        return !cancelled;
    });
    if (cancelled) return LTaskResult::Cancelled;
    return code == kMinizipOk ? LTaskResult::Done : LTaskResult::Failed;
}
