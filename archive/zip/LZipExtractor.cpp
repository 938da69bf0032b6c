#include "archive/zip/LZipExtractor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

#include <minizip/unzip.h>

#include "archive/LArchiveNameHelpers.h"
#include "archive/LExtractBaseFolder.h"
#include "archive/LExtractOverwrite.h"
#include "archive/LExtractProblems.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipDosTime.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipEntryReader.h"
#include "archive/zip/LZipEntrySpans.h"
#include "archive/zip/LZipVolumes.h"
#include "archive/zip/MinizipRoutines.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LFolders.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LFormat.h"
#include "foundation/threads/LOrderedPool.h"
#include "foundation/threads/LProgressPacer.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kOverlapText =
    "The archive's entries overlap one another, as in a zip bomb: nothing more is extracted from it.";
constexpr const char* kEmptyArchiveText = "The archive holds no entries.";
constexpr const char* kNoPasswordText = "\"%s\" was not extracted: it is encrypted, and no password was given.";
constexpr const char* kBeyondSizeText =
    "\"%s\" was not extracted: its data unpacks to more than the size the archive states.";
constexpr const char* kDamagedEntryText = "\"%s\" was not extracted: its data in the archive is damaged.";
constexpr const char* kCutShortText = "\"%s\" is cut short: the archive ends inside it.";

constexpr std::size_t kStatusWidth = 58;
// Names in problem texts are shortened to this: a stored name may be 65,535
// bytes long, and the reason must still show.
constexpr std::size_t kShownNameWidth = 100;
// A large entry polls cancel after this many bytes written.
constexpr std::uint64_t kCancelPollBytes = 16u << 20;
// Files go to the threads in batches of consecutive entries of one folder,
// closed at this many entries or once they hold this many stored bytes: a
// thread then makes a folder's small files by itself, instead of waiting
// for the others on that folder's names, and is woken once for all of
// them. A large entry makes a batch of its own.
constexpr std::size_t kBatchEntries = 128;
constexpr std::uint64_t kBatchBytes = 256u << 10;
// At most this many batches a thread are handed over ahead of the oldest
// one not yet taken back.
constexpr std::size_t kBatchesAheadPerThread = 2;
// How often the extraction's thread looks for cancel while it waits for a thread.
constexpr int kCancelPollMs = 50;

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
        places.push_back({entry.diskNumber, entry.localHeaderOffset, entry.compressedSize});
        if (wanted_ == nullptr) {
            Choose(entry);
            return true;
        }
        name_.assign(entry.name, 0, entry.name.find('\0'));
        std::replace(name_.begin(), name_.end(), '\\', '/');
        std::string_view key(name_);
        while (!key.empty() && key.back() == '/') key.remove_suffix(1);
        // An entry below a chosen folder comes with it. Every chosen name it
        // lies below is found through it: a folder without an entry of its
        // own, chosen together with a folder that holds it, is there too.
        bool chosen = false;
        auto mark = [&](std::string_view name) {
            auto match = Find(name);
            if (match == wanted_->end()) return;
            found[match->second] = true;
            chosen = true;
        };
        mark(key);
        for (std::size_t slash = key.find('/'); slash != std::string_view::npos; slash = key.find('/', slash + 1))
            mark(key.substr(0, slash));
        if (chosen) Choose(entry);
        return true;
    }
    // The directory's count: room for every entry at once.
    void OnExpectedCount(std::uint64_t count) override {
        places.reserve(static_cast<std::size_t>(count));
        if (wanted_ == nullptr) {
            chosen.reserve(static_cast<std::size_t>(count));
            chosenPlace.reserve(static_cast<std::size_t>(count));
        }
    }
    void OnRestart() override {
        chosen.clear();
        chosenPlace.clear();
        places.clear();
        std::fill(found.begin(), found.end(), false);
        seen = 0;
    }

    // Where an entry's local header lies, as its directory entry says.
    struct Place {
        std::uint32_t disk = 0;
        std::uint64_t offset = 0;
        std::uint64_t compressedSize = 0;
    };

    std::vector<LZipDirectoryEntry> chosen;  // in the archive's order
    std::vector<std::size_t> chosenPlace;    // for each chosen entry, its index in places
    std::vector<Place> places;               // of every entry, in the archive's order
    std::vector<bool> found;                 // per wanted name
    std::uint64_t seen = 0;
    std::uint64_t firstHeader = 0;

private:
    static constexpr std::size_t kMaxNameLength = 65536;  // stored names have 16-bit lengths

    void Choose(const LZipDirectoryEntry& entry) {
        chosen.push_back(entry);
        chosenPlace.push_back(places.size() - 1);
    }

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
    std::uint64_t leadingBytes = 0;

    // firstHeader: where the directory's first header was found; truncated:
    // the archive has no end record, and its offsets are the file's own.
    bool Open(const char* archivePath, std::uint64_t firstHeader, bool truncated) {
        leadingBytes = 0;
        if (truncated) {
            if (!volumes.Open(archivePath, 0)) return false;
            reader = std::make_unique<LZipEntryReader>(volumes, 0);
            return true;
        }
        std::uint8_t record[kZipEndRecordSize];
        LZipEndInfo end;
        if (!LZipReadEndOfCentralDirectory(archivePath, record, &end)) return false;
        if (!volumes.Open(archivePath, end.thisDisk)) return false;
        leadingBytes = 0;
        std::uint64_t directoryStart = 0;
        if (end.thisDisk == 0 && volumes.DiskStart(end.directoryDisk, directoryStart)) {
            const std::uint64_t stated = directoryStart + end.directoryOffset;
            if (firstHeader > stated) leadingBytes = firstHeader - stated;
        }
        reader = std::make_unique<LZipEntryReader>(volumes, leadingBytes);
        return true;
    }

    // Where the local header at the offset of the disk lies in the byte
    // stream; false for a disk that is not there.
    bool StreamPosition(std::uint32_t disk, std::uint64_t offset, std::uint64_t& position) const {
        std::uint64_t diskStart = 0;
        if (!volumes.DiskStart(disk, diskStart)) return false;
        position = diskStart + leadingBytes + offset;
        return position >= diskStart;  // no wrap-around
    }
};

// What the user is told when the archive's end record cannot be read.
std::string DescribeUnreadable(const std::string& archivePath) {
    struct stat info {};
    if (stat(archivePath.c_str(), &info) != 0)
        return "The archive cannot be opened: " + std::string(std::strerror(errno)) + ".";
    return kZipUnreadableText;
}

class ZipExtraction {
public:
    ZipExtraction(LWaitable& progress, const LZipExtractJob& job, LZipExtractOutcome& outcome)
        : progress_(progress),
          job_(job),
          outcome_(outcome),
          question_(job.overwriteMode, LExtractOverwriteTexts(), job.ownerView),
          base_(job.everyEntry ? nullptr : job.baseFolder.c_str(), kEntryNameBackslashSeparates) {}

    LTaskResult Run() {
        const LTaskResult result = Extract();
        // A run that stopped has its reason in the text already; otherwise
        // the text names what was left out.
        if (outcome_.errorText.IsEmpty() && problems_.Any())
            outcome_.errorText.Set(std::string_view(problems_.Summary(kLExtractOthersLead)));
        return result;
    }

private:
    LTaskResult Extract() {
        if (!base_.IsUsable()) {
            outcome_.errorText.Set(std::string_view(base_.Refusal()));
            return LTaskResult::Failed;
        }
        NameTable wanted;
        for (std::size_t n = 0; !job_.everyEntry && n < job_.names.size(); ++n) {
            std::string name = job_.names[n];
            std::replace(name.begin(), name.end(), '\\', '/');
            while (!name.empty() && name.back() == '/') name.pop_back();
            wanted.emplace(std::move(name), n);
        }
        ChoosingSink sink(job_.everyEntry ? nullptr : &wanted, job_.names.size());
        LZipDirectoryReport report;
        if (LZipReadCentralDirectoryInto(sink, job_.archivePath.c_str(), &report) != LTaskResult::Done) {
            outcome_.errorText.Set(std::string_view(DescribeUnreadable(job_.archivePath)));
            return LTaskResult::Failed;
        }
        if (sink.seen == 0) {
            if (report.truncated)
                outcome_.errorText.Set(std::string_view(LZipDescribeDamage(report)));
            else
                outcome_.errorText = report.stated > 0 ? kZipUnreadableText : kEmptyArchiveText;
            return LTaskResult::Failed;
        }
        if (!bytes_.Open(job_.archivePath.c_str(), sink.firstHeader, report.truncated)) {
            outcome_.errorText = kZipUnreadableText;
            return LTaskResult::Failed;
        }
        // Entries that share bytes are refused before anything is written.
        if (!CheckSpans(sink)) {
            outcome_.errorText = kOverlapText;
            return LTaskResult::Failed;
        }
        LCreateFolderRecursive(job_.destinationFolder.c_str());
        if (int error = destination_.Open(job_.destinationFolder.c_str())) {
            LString text;
            LDescribeExtractFailure(text, job_.destinationFolder.c_str(), error);
            outcome_.errorText.Set(IsVolumeError(error) ? kZipWriteFailedText : text.c_str());
            outcome_.writeFailed = IsVolumeError(error);
            outcome_.outOfSpace = LIsOutOfSpaceError(error);
            return LTaskResult::Failed;
        }
        // A directory that holds fewer entries than it states has lost some;
        // one that holds more has them all extracted, with a warning.
        // A truncated one may have lost any number of entries after the cut.
        if (report.damaged)
            Problem("", LZipDescribeDamage(report).c_str(), report.read < report.stated || report.truncated);
        for (std::size_t n = 0; !job_.everyEntry && n < job_.names.size(); ++n) {
            if (sink.found[n]) continue;
            LString text;
            text.Format("\"%s\" was not found in the archive.", job_.names[n].c_str());
            Problem(job_.names[n], text.c_str(), true);
        }
        const std::vector<LZipDirectoryEntry>& chosen = sink.chosen;
        StartThreads(sink, report.truncated);
        progress_.SetStatusText(kZipExtractingStatus, 0);
        entriesTotal_ = chosen.size();
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            // The bar and the entry's name show at most every 50 ms.
            showProgress_ = pacer_.Due();
            if (showProgress_) ShowDone();
            entriesBegun_ = i + 1;
            Step step = Step::Next;
            if (std::find(cutShort_.begin(), cutShort_.end(), sink.chosenPlace[i]) != cutShort_.end())
                EntryProblem(chosen[i].name, kCutShortText);
            else
                step = ExtractEntry(chosen[i], spans_.LimitOf(sink.chosenPlace[i]));
            if (step == Step::Next) step = stopStep_;
            if (step == Step::Next && progress_.IsSignalled()) step = Step::Cancel;
            while (step == Step::Next && batches_.size() > batchesAhead_) step = RetireOldest();
            if (step != Step::Next) return Abandon(step);
        }
        if (Step step = Drain(); step != Step::Next) return Abandon(step);
        progress_.SetProgress(1.0);
        return failed_ ? LTaskResult::Failed : LTaskResult::Done;
    }

    // The bar shows the entries done: those begun here less the files still
    // out on the threads (or gathered for them), never going back.
    void ShowDone() {
        const std::size_t done = entriesBegun_ - std::min(entriesBegun_, jobs_.size());
        if (done < entriesShown_) return;
        entriesShown_ = done;
        progress_.SetProgress(static_cast<double>(done) / static_cast<double>(entriesTotal_));
    }

    // One file entry written on a thread of the pool: its hidden file made,
    // filled and renamed to the entry's name there; the outcome is acted on
    // by the extraction's thread in the archive's order (Outcome).
    struct Job {
        const LZipDirectoryEntry* entry = nullptr;
        std::string name;
        std::string relative;
        std::uint64_t limit = 0;
        std::time_t time = 0;
        LExtractedFile file;  // prepared (LExtractedFile::PrepareNew)
        int createError = 0;
        int code = kMinizipOk;
        int writeError = 0;
        int commitError = 0;
        bool cancelled = false;
    };

    // Threads for a run of more than one batch, each reading the archive
    // through its own descriptors; none on a single processor, where the
    // entries are written one after the other on this thread.
    void StartThreads(const ChoosingSink& sink, bool truncated) {
        const int cores = LAvailableCores();
        std::uint64_t bytes = 0;
        for (const LZipDirectoryEntry& entry : sink.chosen) bytes += entry.compressedSize;
        if (cores < 2 || sink.chosen.size() < 2 || (sink.chosen.size() <= kBatchEntries && bytes <= kBatchBytes))
            return;
        for (int n = 0; n < cores; ++n) {
            auto bytesOfThread = std::make_unique<ArchiveBytes>();
            if (!bytesOfThread->Open(job_.archivePath.c_str(), sink.firstHeader, truncated)) break;
            threadBytes_.push_back(std::move(bytesOfThread));
        }
        if (threadBytes_.size() < 2) return;
        pool_ = std::make_unique<LOrderedPool>(static_cast<int>(threadBytes_.size()));
        if (pool_->Threads() < 2) {
            pool_.reset();
            return;
        }
        batchesAhead_ = kBatchesAheadPerThread * static_cast<std::size_t>(pool_->Threads());
    }

    // Runs on a thread of the pool: only the job and the thread's own
    // reader are touched, and the shared stop flag read.
    void WriteOnThread(Job& job, ArchiveBytes& bytes) {
        if (stopThreads_.load()) {
            job.cancelled = true;
            return;
        }
        if ((job.createError = job.file.Create()) != 0) return;
        std::uint64_t sincePoll = 0;
        const LZipDataWriter write = [&](const std::uint8_t* data, std::size_t length) {
            job.writeError = job.file.Write(data, length);
            if (job.writeError != 0) return false;
            sincePoll += length;
            if (sincePoll >= kCancelPollBytes) {
                sincePoll = 0;
                job.cancelled = stopThreads_.load();
            }
            return !job.cancelled;
        };
        const char* password = job_.password.empty() ? nullptr : job_.password.c_str();
        job.code = bytes.reader->Read(*job.entry, password, write, job.limit);
        // A run that stopped meanwhile puts nothing more in place.
        if (job.code == kMinizipOk && stopThreads_.load()) job.cancelled = true;
        if (job.code != kMinizipOk || job.cancelled) {
            job.file.Abort();
            return;
        }
        job.commitError = job.file.Commit(job.time, false);
    }

    // Runs a batch on a thread of the pool, in order. A file the volume
    // refused ends the batch: the run stops there, and the files after it
    // are not begun.
    void WriteBatchOnThread(const std::vector<Job*>& batch, ArchiveBytes& bytes) {
        bool volumeFailed = false;
        for (Job* job : batch) {
            if (volumeFailed) {
                job->cancelled = true;
                continue;
            }
            WriteOnThread(*job, bytes);
            volumeFailed = IsVolumeError(job->createError) || IsVolumeError(job->writeError) ||
                           IsVolumeError(job->commitError);
        }
    }

    // Adds the prepared file entry to the batch being gathered, which goes
    // to the pool once it is full or the next file lies in another folder.
    void Submit(std::unique_ptr<Job> job) {
        const std::size_t slash = job->relative.rfind('/');
        const std::string_view folder(job->relative.data(), slash == std::string::npos ? 0 : slash);
        if (!gathered_.empty() && folder != gatheredFolder_) HandOver();
        if (gathered_.empty()) gatheredFolder_.assign(folder);
        gatheredBytes_ += job->entry->compressedSize;
        gathered_.push_back(job.get());
        inFlight_.insert(job->relative);
        jobs_.push_back(std::move(job));
        if (gathered_.size() >= kBatchEntries || gatheredBytes_ >= kBatchBytes) HandOver();
    }

    // The batch being gathered goes to the pool.
    void HandOver() {
        if (gathered_.empty()) return;
        batches_.push_back(gathered_.size());
        pool_->Submit([this, batch = std::move(gathered_)](int thread) {
            WriteBatchOnThread(batch, *threadBytes_[thread]);
        });
        gathered_.clear();
        gatheredBytes_ = 0;
    }

    // Whether the entry's name, or a folder on its way, is that of a file
    // still being written on a thread.
    bool Claimed(const std::string& relative) const {
        if (inFlight_.empty()) return false;
        if (inFlight_.find(std::string_view(relative)) != inFlight_.end()) return true;
        for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
            if (inFlight_.find(std::string_view(relative).substr(0, slash)) != inFlight_.end()) return true;
        return false;
    }

    // Takes the oldest batch back (the one being gathered goes first when
    // none is out) and acts on the outcome of each of its files as if it
    // had been written right here. Once the run stops, later outcomes are
    // not reported.
    Step RetireOldest() {
        if (batches_.empty()) HandOver();
        while (!pool_->WaitOldest(kCancelPollMs))
            if (progress_.IsSignalled()) stopThreads_.store(true);
        const std::size_t count = batches_.front();
        batches_.pop_front();
        for (std::size_t n = 0; n < count; ++n) {
            std::unique_ptr<Job> job = std::move(jobs_.front());
            jobs_.pop_front();
            inFlight_.erase(job->relative);
            if (stopStep_ != Step::Next) continue;
            retiring_ = true;
            const Step step = Outcome(*job);
            retiring_ = false;
            if (step != Step::Next) {
                stopStep_ = step;
                stopThreads_.store(true);
            }
        }
        if (pacer_.Due()) ShowDone();
        return stopStep_;
    }

    // Every job taken back, in order.
    Step Drain() {
        while (!jobs_.empty())
            if (Step step = RetireOldest(); step != Step::Next) return step;
        return stopStep_;
    }

    // The run ends: jobs still out stop at their next look, and their
    // unfinished files are taken away.
    LTaskResult Abandon(Step step) {
        stopThreads_.store(true);
        // A batch still being gathered made no file yet.
        for (std::size_t n = 0; n < gathered_.size(); ++n) jobs_.pop_back();
        gathered_.clear();
        for (; !batches_.empty(); batches_.pop_front()) {
            pool_->WaitOldest(-1);
            for (std::size_t n = 0; n < batches_.front(); ++n) jobs_.pop_front();
        }
        return step == Step::Cancel ? LTaskResult::Cancelled : LTaskResult::Failed;
    }

    Step Outcome(Job& job) {
        if (job.createError != 0) return WriteFailure(job.name, job.createError);
        if (job.code != kMinizipOk || job.cancelled)
            return ReadFailure(*job.entry, job.name, job.code, job.cancelled, job.writeError, job.limit);
        if (job.commitError != 0) return WriteFailure(job.name, job.commitError);
        destination_.NoteFileWritten(job.relative.c_str());
        return Step::Next;
    }

    // A file that could not be made or written: the disk's failure, or the
    // entry's place refused (a link or a file on its way, its name taken).
    Step WriteFailure(const std::string& name, int error) {
        if (IsVolumeError(error)) return VolumeFull(name, error);
        if (IsPlacementRefusal(error)) {
            EntryFailure(name, error);
            return Step::Next;
        }
        outcome_.writeFailed = true;
        DescribeFailure(name, error);
        return Step::Next;
    }

    // The errors by which the destination refuses an entry's place.
    static bool IsPlacementRefusal(int error) {
        return error == ELOOP || error == EXDEV || error == ENOTDIR || error == EEXIST || error == EISDIR ||
               error == EINVAL || error == ENAMETOOLONG || error == kLExtractLinkLeadsOut ||
               error == kLExtractNameCollides;
    }

    // The spans of all entries (chosen or not: a chosen entry may quote any
    // other), the central directory beginning where its first header was met.
    bool CheckSpans(const ChoosingSink& sink) {
        spans_.Reserve(sink.places.size());
        for (const ChoosingSink::Place& place : sink.places) {
            std::uint64_t start = 0;
            // A disk that is not there: the entry's reader reports it as damaged.
            if (!bytes_.StreamPosition(place.disk, place.offset, start)) start = bytes_.volumes.Size();
            spans_.Add(start, place.compressedSize);
        }
        directoryStart_ = sink.firstHeader;
        return spans_.Check(sink.firstHeader, bytes_.volumes.Size(), &cutShort_);
    }

    // One entry left out (name "" for the archive as a whole); fails makes
    // the run answer failed.
    void Problem(const std::string& name, const char* text, bool fails) {
        // Problems are told in the archive's order: the entries handed to
        // the threads before this one first. A run they stop tells no more.
        if (!retiring_ && Drain() != Step::Next) return;
        problems_.Add(name, text);
        outcome_.problems.emplace_back(text);
        if (job_.ownerView == nullptr) progress_.ReportError(text);
        if (fails) failed_ = true;
    }

    static std::string Shown(const std::string& name) { return LEntryNameShown(name, kShownNameWidth); }

    // The entry refused where it belongs.
    void EntryFailure(const std::string& name, int error) {
        outcome_.entryRefused = true;
        DescribeFailure(name, error);
    }

    void DescribeFailure(const std::string& name, int error) {
        LString text;
        LDescribeExtractFailure(text, Shown(name).c_str(), error);
        Problem(name, text.c_str(), true);
    }

    void EntryProblem(const std::string& name, const char* format) {
        LString text;
        text.Format(format, Shown(name).c_str());
        Problem(name, text.c_str(), true);
    }

    Step Stop(const char* text) {
        // The entries handed to the threads before this one are told first.
        if (!retiring_)
            if (Step step = Drain(); step != Step::Next) return step;
        outcome_.errorText = text;
        return Step::Fail;
    }

    // The volume took no more: the run ends, naming the entry that failed.
    Step VolumeFull(const std::string& name, int error) {
        if (!retiring_)
            if (Step step = Drain(); step != Step::Next) return step;
        outcome_.writeFailed = true;
        outcome_.outOfSpace = LIsOutOfSpaceError(error);
        LString text;
        LDescribeVolumeFailure(text, Shown(name).c_str());
        return Stop(text.c_str());
    }

    Step ExtractEntry(const LZipDirectoryEntry& entry, std::uint64_t limit) {
        const std::string name = LZipEntryNameWithSlashes(entry);
        if (showProgress_) {
            LShortenPathMiddle(status_, name.c_str(), kStatusWidth);
            progress_.SetStatusText(status_.c_str(), 1);
        }

        // Any path the system takes: names of up to 255 bytes, 4,095 in all.
        std::string relative;
        bool isFolder = false;
        LEntryNameVerdict verdict =
            LNormalizeEntryName(entry.name.c_str(), relative, kEntryNameBackslashSeparates, &isFolder);
        if (verdict != LEntryNameVerdict::Ok || name.size() != entry.name.size()) {
            if (verdict == LEntryNameVerdict::Ok) verdict = LEntryNameVerdict::Empty;  // a zero byte in the name
            LString text;
            LDescribeEntryRefusal(text, Shown(name).c_str(), verdict);
            outcome_.entryRefused = true;
            Problem(name, text.c_str(), true);
            return Step::Next;
        }
        // Below a base folder an entry lands relative to it; the base's own
        // entry is the destination, and entries outside it are left out.
        std::string placed;
        if (base_.Locate(relative.c_str(), placed) != LExtractBaseFolder::Place::Below) return Step::Next;
        relative = placed;
        // A name a file still being written has (or runs through) waits for
        // that file: an entry then meets what the ones before it made.
        if (Claimed(relative))
            if (Step step = Drain(); step != Step::Next) return step;
        if (isFolder) {
            if (int error = destination_.CreateFolder(relative.c_str())) return WriteFailure(name, error);
            return Step::Next;
        }

        const std::time_t entryTime = DosDateTimeToTime(entry.DosDate(), entry.DosTime());
        // A file whose name is free needs no overwrite question: nothing of
        // the user's is there to lose. Any name taken (or any other trouble)
        // goes the careful way below.
        const bool plainFile = !IsSymbolicLink(entry) && !(entry.IsEncrypted() && job_.password.empty());
        if (plainFile && pool_) {
            auto job = std::make_unique<Job>();
            if (job->file.PrepareNew(destination_, relative.c_str()) == 0) {
                job->entry = &entry;
                job->name = name;
                job->relative = relative;
                job->limit = limit;
                job->time = entryTime;
                Submit(std::move(job));
                return Step::Next;
            }
        } else if (plainFile) {
            LExtractedFile file;
            if (file.BeginNew(destination_, relative.c_str()) == 0)
                return WriteFile(entry, name, file, entryTime, false, limit);
        }
        // The careful way meets the files of the entries before this one.
        if (Step step = Drain(); step != Step::Next) return step;
        struct stat existing {};
        const int statError = destination_.StatEntry(relative.c_str(), &existing);
        const bool exists = statError == 0;
        if (statError != 0 && statError != ENOENT) {
            EntryFailure(name, statError);
            return Step::Next;
        }
        if (exists && S_ISDIR(existing.st_mode)) {
            EntryFailure(name, EISDIR);
            return Step::Next;
        }
        // Without a password an encrypted entry is left out, and the plain
        // entries after it still extract.
        if (entry.IsEncrypted() && job_.password.empty()) {
            EntryProblem(name, kNoPasswordText);
            return Step::Next;
        }
        if (exists) {
            switch (question_.Decide(name.c_str(), existing.st_mtime, entryTime)) {
                case LOverwriteAnswer::Overwrite: break;
                case LOverwriteAnswer::Skip: return Step::Next;
                case LOverwriteAnswer::Cancel: return Step::Cancel;
            }
        }

        if (IsSymbolicLink(entry)) return ExtractLink(entry, name, relative.c_str(), exists, limit);

        LExtractedFile file;
        if (int error = file.Begin(destination_, relative.c_str())) return WriteFailure(name, error);
        return WriteFile(entry, name, file, entryTime, exists, limit);
    }

    // Writes the entry's data into the begun file and commits it (over an
    // existing file only when replace is set).
    Step WriteFile(const LZipDirectoryEntry& entry, const std::string& name, LExtractedFile& file,
                   std::time_t entryTime, bool replace, std::uint64_t limit) {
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
        const int code = bytes_.reader->Read(entry, password, write, limit);
        if (code != kMinizipOk) {
            file.Abort();
            return ReadFailure(entry, name, code, cancelled, writeError, limit);
        }
        if (int error = file.Commit(entryTime, replace)) return WriteFailure(name, error);
        return Step::Next;
    }

    // An entry written on a Unix system with the mode of a symbolic link,
    // whose data is the link's target.
    static bool IsSymbolicLink(const LZipDirectoryEntry& entry) {
        return (entry.VersionMadeBy() >> 8) == kZipHostUnix && ((entry.ExternalAttributes() >> 16) & S_IFMT) == S_IFLNK;
    }

    // Makes the link (never followed) through the destination, which refuses
    // a target that leads out of it.
    Step ExtractLink(const LZipDirectoryEntry& entry, const std::string& name, const char* relative, bool exists,
                     std::uint64_t limit) {
        std::string target;
        int writeError = 0;
        const LZipDataWriter write = [&](const std::uint8_t* data, std::size_t length) {
            if (target.size() + length > kLEntryNameMaxLength) {
                writeError = ENAMETOOLONG;
                return false;
            }
            target.append(reinterpret_cast<const char*>(data), length);
            return true;
        };
        const char* password = job_.password.empty() ? nullptr : job_.password.c_str();
        const int code = bytes_.reader->Read(entry, password, write, limit);
        if (code != kMinizipOk) return ReadFailure(entry, name, code, false, writeError, limit);
        if (target.find('\0') != std::string::npos) target.clear();  // refused below as empty
        if (int error = destination_.CreateSymbolicLink(relative, target.c_str(), exists)) {
            if (IsVolumeError(error)) {
                outcome_.writeFailed = true;
                outcome_.outOfSpace = LIsOutOfSpaceError(error);
                return Stop(kZipWriteFailedText);
            }
            EntryFailure(name, error);
        }
        return Step::Next;
    }

    Step ReadFailure(const LZipDirectoryEntry& entry, const std::string& name, int code, bool cancelled,
                     int writeError, std::uint64_t limit) {
        if (cancelled) return Step::Cancel;
        switch (code) {
            case kMinizipWriteError: return WriteFailure(name, writeError);
            case kMinizipOverlap:
                // The local header told what the directory did not: this
                // entry's data runs into the next one. The last entry's
                // running into the directory shares bytes with no other
                // entry: the copy was cut inside it and its directory put
                // after the cut.
                if (limit >= directoryStart_) {
                    EntryProblem(name, kCutShortText);
                    return Step::Next;
                }
                return Stop(kOverlapText);
            case kMinizipBeyondStatedSize:
                EntryProblem(name, kBeyondSizeText);
                return Step::Next;
            case kMinizipUnsupportedMethod: {
                LString text;
                text.Format("\"%s\" was not extracted: %s", Shown(name).c_str(), kZipUnsupportedMethodText);
                Problem(name, text.c_str(), true);
                return Step::Next;
            }
            default: break;
        }
        // With the traditional cipher a wrong password passes the check byte
        // once in 256 tries; the data then fails to inflate or to match its CRC.
        if (code == kMinizipWrongPassword ||
            (entry.IsEncrypted() && (code == UNZ_CRCERROR || code == UNZ_BADZIPFILE))) {
            outcome_.passwordRejected = true;
            return Stop(kZipWrongPasswordText);
        }
        EntryProblem(name, kDamagedEntryText);
        return Step::Next;
    }

    LWaitable& progress_;
    LProgressPacer pacer_;
    std::size_t entriesTotal_ = 0;
    std::size_t entriesBegun_ = 0;  // entries taken up, in the archive's order
    std::size_t entriesShown_ = 0;  // entries done as the bar last showed them
    bool showProgress_ = true;
    const LZipExtractJob& job_;
    LZipExtractOutcome& outcome_;
    LOverwriteQuestion question_;
    LExtractBaseFolder base_;
    ArchiveBytes bytes_;
    LZipEntrySpans spans_;
    std::vector<std::size_t> cutShort_;  // the entry the archive was cut inside (LZipEntrySpans::Check)
    std::uint64_t directoryStart_ = 0;   // where the central directory begins in the byte stream
    LExtractDestination destination_;
    LExtractProblems problems_;
    LShortString status_;
    bool failed_ = false;

    // Writing on several threads (StartThreads): the jobs handed over, in
    // the archive's order, and the names of their files; the batches out
    // (their sizes, oldest first) and the one being gathered, the last jobs.
    std::vector<std::unique_ptr<ArchiveBytes>> threadBytes_;  // one reader per thread
    std::deque<std::unique_ptr<Job>> jobs_;
    std::unordered_set<std::string, TransparentHash, std::equal_to<>> inFlight_;
    std::deque<std::size_t> batches_;
    std::size_t batchesAhead_ = 0;
    std::vector<Job*> gathered_;
    std::string gatheredFolder_;
    std::uint64_t gatheredBytes_ = 0;
    std::atomic<bool> stopThreads_{false};
    Step stopStep_ = Step::Next;  // why the run stops, once an outcome stopped it
    bool retiring_ = false;       // an outcome is being acted on
    // Last: its threads end before anything they use goes away.
    std::unique_ptr<LOrderedPool> pool_;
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
    LZipDirectoryReport report;
    if (!LZipReadCentralDirectory(directory, archivePath, &report)) return LTaskResult::Failed;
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
    if (!bytes.Open(archivePath, directory.At(directory.Count() - 1).headerPosition, report.truncated))
        return LTaskResult::Failed;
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
