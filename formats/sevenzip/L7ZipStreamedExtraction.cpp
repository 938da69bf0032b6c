#include "formats/sevenzip/L7ZipStreamedExtraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "archive/LExtractBaseFolder.h"
#include "archive/LExtractProblems.h"
#include "formats/sevenzip/L7ZipCommandLine.h"
#include "formats/sevenzip/L7ZipExtractJob.h"
#include "formats/sevenzip/L7ZipExtractRepair.h"
#include "formats/sevenzip/L7ZipHeaderReader.h"
#include "formats/sevenzip/L7ZipToolWords.h"
#include "foundation/codecs/LCrc32.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LPath.h"
#include "foundation/text/LFormat.h"
#include "foundation/threads/LOrderedPool.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr std::uint32_t kDirectoryAttribute = 0x10;
constexpr std::uint32_t kReadOnlyAttribute = 0x01;
constexpr std::uint32_t kReparsePointAttribute = 0x400;
constexpr std::uint32_t kUnixExtensionAttribute = 0x8000;
// A file larger than this is written by the reading thread as its bytes come.
constexpr std::uint64_t kWholeFileLimit = 4u << 20;
// A batch for a writing thread: whole files of one folder, up to these.
constexpr std::size_t kBatchFiles = 128;
constexpr std::size_t kBatchBytes = 1u << 20;
// Batches handed over and not yet given back, per thread, and their bytes.
constexpr std::size_t kBatchesAheadPerThread = 4;
constexpr std::size_t kBytesAhead = 64u << 20;
// The longest a batch waits for more files.
constexpr std::chrono::milliseconds kBatchWait{20};
// What the tool's lines name an output folder with: nothing (it writes to
// its standard output), so no line holds it.
const std::string kNoOutputFolder = "\x01";

std::string ParentOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// The tool stores a name byte that is not UTF-8 as a character of
// U+EF80..U+EFFF (0xEF00 plus the byte) and writes the byte back when it
// makes the file; our reader gives that character. Such names are left to
// the tool, which extracts the bytes the archive stands for.
bool HoldsEscapedByte(const std::string& name) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const auto next = static_cast<unsigned char>(name[i + 1]);
        if (lead == 0xEE && (next == 0xBE || next == 0xBF)) return true;
    }
    return false;
}

std::string TopOf(const std::string& name) { return name.substr(0, name.find('/')); }

// One whole file, made on a writing thread.
struct FileJob {
    const L7ZipStreamPlan::Entry* entry = nullptr;
    std::string data;
    LExtractedFile file;  // prepared on the reading thread (LExtractedFile::PrepareNew)
    int error = 0;
    bool done = false;  // written (or failed) on its thread
};

struct Batch {
    std::vector<std::unique_ptr<FileJob>> files;
    std::size_t bytes = 0;
};

// Fills the begun file with its data, gives it the entry's time and then its name.
int FillFile(LExtractedFile& file, const L7ZipStreamPlan::Entry& entry, const std::string& data) {
    if (int error = file.Write(data.data(), data.size())) return error;
    if (entry.hasTime) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(entry.seconds), entry.nanoseconds}};
        if (futimens(file.Descriptor(), times) != 0) return errno;
    }
    return file.Commit(kLExtractKeepTime, false);
}

// Makes the file below the destination with its data, on this thread.
int WriteFile(LExtractDestination& destination, const L7ZipStreamPlan::Entry& entry, const std::string& data) {
    LExtractedFile file;
    if (int error = file.BeginNew(destination, entry.name.c_str(), entry.hasMode ? entry.mode : 0666)) return error;
    return FillFile(file, entry, data);
}

class StreamedRun {
public:
    StreamedRun(LWaitable& progress, L7ZipExtractJob& job, const L7ZipStreamPlan& plan)
        : progress_(progress), job_(job), plan_(plan),
          problems_(job.owner == nullptr ? LExtractProblems(progress) : LExtractProblems()),
          written_(plan.entries.size(), 0) {}

    ~StreamedRun() { StopThreads(); }

    LTaskResult Run() {
        if (!LFolderExists(job_.destination.c_str())) LCreateFolderRecursive(job_.destination.c_str());
        if (const int error = destination_.Open(job_.destination.c_str())) {
            LString text;
            text.Format("File extraction failed. The destination folder %s cannot be used: %s",
                        job_.destination.c_str(), std::strerror(error));
            job_.errorText = text.c_str();
            return LTaskResult::Failed;
        }
        const int cores = LAvailableCores();
        if (cores > 1) {
            pool_ = std::make_unique<LOrderedPool>(cores);
            if (pool_->Threads() < 2) pool_.reset();
        }

        L7ZipCommandLine tool;
        const bool started =
            tool.Run(k7ZipExtractToOutput, job_.toolPath, job_.archivePath, {}, job_.password, false);
        bool streamOk = started;
        while (started) {
            const bool running = tool.Poll(progress_);
            const std::string& output = tool.GetOutput();
            std::size_t used = 0;
            if (!Consume(output.data(), output.size(), used)) streamOk = false;
            tool.DiscardOutput(used);
            // A batch the tool is slow to fill goes to the threads as it is.
            if (pool_ && batch_ && !stop_.load() && std::chrono::steady_clock::now() - batchBegun_ > kBatchWait)
                Submit();
            if (!streamOk || volumeFailed_) {
                tool.Abort();
                break;
            }
            if (!running) break;
        }
        // What the stream still owes: entries without data at its end.
        std::size_t unused = 0;
        if (streamOk && !Consume(nullptr, 0, unused)) streamOk = false;
        const bool finished = FinishBatches();
        const L7ZipVerdict verdict = tool.Verdict(false);
        if (!finished || (!volumeFailed_ && verdict.outcome == L7ZipOutcome::Cancelled)) {
            TakeAwayWhatWasMade();
            return LTaskResult::Cancelled;
        }
        // A disk that took no more ends the run: what was written whole
        // before stays, and the file that failed is named.
        if (volumeFailed_) {
            SetFolderTimesAndModes();
            return Result();
        }
        const bool whole = next_ == plan_.entries.size() && !current_.active;
        if (streamOk && whole && verdict.outcome != L7ZipOutcome::Failed && tool.GetOutput().empty()) {
            SetFolderTimesAndModes();
            if (verdict.outcome == L7ZipOutcome::Warning) {
                job_.errorText = verdict.message;
                progress_.ReportError(verdict.message.c_str());
            }
            return Result();
        }
        // The tool failed: entries that failed one by one are reported, and
        // the others stay; any other failure takes away what this run made.
        std::vector<L7ZipEntryError> errors;
        if (!started || verdict.outcome != L7ZipOutcome::Failed ||
            !L7ZipReadEntryErrors(tool.GetErrorOutput(), kNoOutputFolder, errors) || errors.empty()) {
            TakeAwayWhatWasMade();
            job_.errorText = verdict.outcome == L7ZipOutcome::Failed || !started
                                 ? verdict.message
                                 : std::string("File extraction failed. The 7-Zip tool's output does not match the archive.");
            return LTaskResult::Failed;
        }
        if (std::any_of(errors.begin(), errors.end(), [](const L7ZipEntryError& e) { return e.block; }))
            problems_.Add(kL7ZipBlockDamageText);
        // The folders and empty files after the damage are made as the tool makes them.
        for (std::size_t i = next_; i < plan_.entries.size(); ++i) {
            const L7ZipStreamPlan::Entry& entry = plan_.entries[i];
            if (entry.hasData) continue;
            if (entry.folder) {
                if (int error = destination_.CreateFolder(entry.name.c_str())) ReportFailure(i, error);
            } else {
                Placed(i, WriteFile(destination_, entry, std::string()));
            }
        }
        std::unordered_map<std::string, std::string> reasons;
        for (const L7ZipEntryError& error : errors) reasons[error.name] = error.reason;
        for (std::size_t i = 0; i < plan_.entries.size(); ++i) {
            const L7ZipStreamPlan::Entry& entry = plan_.entries[i];
            if (entry.folder || !entry.hasData || written_[i] != 0) continue;
            const auto reason = reasons.find(entry.name);
            EntryProblem(entry.name,
                         reason != reasons.end() ? L7ZipEntryReasonWords(reason->second) : "its data cannot be read");
        }
        SetFolderTimesAndModes();
        return Result();
    }

private:
    struct Current {
        bool active = false;
        std::size_t index = 0;
        std::uint64_t got = 0;
        std::uint32_t crc = 0;
        std::unique_ptr<FileJob> job;  // a small file, gathered whole
        LExtractedFile file;           // a large one, written as it comes
        int error = 0;
    };

    LTaskResult Result() {
        if (problems_.Any()) {
            job_.errorText = problems_.Summary(kLExtractOthersLead);
            return LTaskResult::Failed;
        }
        return LTaskResult::Done;
    }

    void EntryProblem(const std::string& name, const std::string& reason) {
        problems_.Add(name, L7ZipEntryNotExtractedText(name, reason).c_str());
    }

    // An entry that could not be made. A volume that took no more (or a
    // file larger than the system lets it be) ends the run: only the first
    // such file is named.
    void ReportFailure(std::size_t index, int error) {
        const std::string& name = plan_.entries[index].name;
        written_[index] = kReported;
        const bool volume = LIsOutOfSpaceError(error) || error == EFBIG;
        if (volume && volumeFailed_) return;
        LShortString shown;
        LShortenPathMiddle(shown, name.c_str(), k7ZipShownNameWidth);
        LString text;
        if (volume && error != EFBIG) {
            LDescribeVolumeFailure(text, shown.c_str());
        } else {
            LDescribeExtractFailure(text, shown.c_str(), error);
        }
        problems_.Add(name, text.c_str());
        if (volume) {
            volumeFailed_ = true;
            stop_.store(true);
            job_.writeFailed = true;
            if (LIsOutOfSpaceError(error)) job_.outOfSpace = true;
        }
    }

    // Cuts the stream into the entries' data. False when the stream holds
    // more than the entries (the tool and the headers disagree). With no
    // data (end of stream), only the entries without data that are next are
    // made.
    bool Consume(const char* data, std::size_t size, std::size_t& used) {
        used = 0;
        for (;;) {
            if (!current_.active) {
                if (!progress_.IsSignalled()) {
                    while (next_ < plan_.entries.size() && !plan_.entries[next_].hasData) MakeWithoutData(next_++);
                }
                if (used == size) return true;
                if (next_ == plan_.entries.size()) return false;
                Begin(next_++);
            }
            const L7ZipStreamPlan::Entry& entry = plan_.entries[current_.index];
            if (current_.got == entry.size) {
                End();
                continue;
            }
            const std::size_t take =
                static_cast<std::size_t>(std::min<std::uint64_t>(entry.size - current_.got, size - used));
            if (take == 0) return true;  // the rest of the entry comes later
            const char* bytes = data + used;
            current_.crc = LCrc32(current_.crc, reinterpret_cast<const std::uint8_t*>(bytes), take);
            if (current_.job) {
                current_.job->data.append(bytes, take);
            } else if (current_.error == 0) {
                current_.error = current_.file.Write(bytes, take);
            }
            current_.got += take;
            used += take;
        }
    }

    void Begin(std::size_t index) {
        const L7ZipStreamPlan::Entry& entry = plan_.entries[index];
        current_.active = true;
        current_.index = index;
        current_.got = 0;
        current_.crc = 0;
        current_.error = 0;
        const mode_t mode = entry.hasMode ? entry.mode : 0666;
        if (entry.size <= kWholeFileLimit) {
            current_.job = std::make_unique<FileJob>();
            current_.job->entry = &entry;
            current_.job->data.reserve(static_cast<std::size_t>(entry.size));
        } else {
            current_.error = current_.file.BeginNew(destination_, entry.name.c_str(), mode);
        }
    }

    void End() {
        const std::size_t index = current_.index;
        const L7ZipStreamPlan::Entry& entry = plan_.entries[index];
        current_.active = false;
        if (current_.crc != entry.crc) {
            current_.job.reset();
            current_.file.Abort();
            EntryProblem(entry.name, L7ZipEntryReasonWords("CRC Failed"));
            written_[index] = kReported;
            return;
        }
        if (current_.job) {
            Hand(std::move(current_.job));
            return;
        }
        int error = current_.error;
        if (error == 0 && entry.hasTime) {
            const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(entry.seconds), entry.nanoseconds}};
            if (futimens(current_.file.Descriptor(), times) != 0) error = errno;
        }
        if (error == 0) error = current_.file.Commit(kLExtractKeepTime, false);
        current_.file.Abort();
        Placed(index, error);
    }

    void MakeWithoutData(std::size_t index) {
        const L7ZipStreamPlan::Entry& entry = plan_.entries[index];
        if (entry.folder) {
            if (int error = destination_.CreateFolder(entry.name.c_str())) ReportFailure(index, error);
            return;
        }
        auto job = std::make_unique<FileJob>();
        job->entry = &entry;
        Hand(std::move(job));
    }

    void Placed(std::size_t index, int error) {
        if (error != 0) {
            ReportFailure(index, error);
            return;
        }
        written_[index] = kPlaced;
    }

    // A whole file, ready to be written: into the batch of its folder.
    void Hand(std::unique_ptr<FileJob> job) {
        if (stop_.load()) return;
        if (!pool_) {
            job->error = WriteFile(destination_, *job->entry, job->data);
            Placed(static_cast<std::size_t>(job->entry - plan_.entries.data()), job->error);
            return;
        }
        // The checks and the folders here; the file itself on a thread.
        const L7ZipStreamPlan::Entry& entry = *job->entry;
        if (int error = job->file.PrepareNew(destination_, entry.name.c_str(), entry.hasMode ? entry.mode : 0666)) {
            Placed(static_cast<std::size_t>(job->entry - plan_.entries.data()), error);
            return;
        }
        const std::string folder = ParentOf(job->entry->name);
        if (batch_ && (folder != batchFolder_ || batch_->files.size() >= kBatchFiles || batch_->bytes >= kBatchBytes))
            Submit();
        if (!batch_) {
            batch_ = std::make_unique<Batch>();
            batchFolder_ = folder;
            batchBegun_ = std::chrono::steady_clock::now();
        }
        batch_->bytes += job->data.size();
        batch_->files.push_back(std::move(job));
    }

    void Submit() {
        if (!batch_) return;
        Batch* batch = batch_.get();
        bytesAhead_ += batch->bytes;
        batches_.push_back(std::move(batch_));
        pool_->Submit([this, batch](int) {
            for (auto& job : batch->files) {
                if (stop_.load()) break;
                job->error = job->file.Create();
                if (job->error == 0) job->error = FillFile(job->file, *job->entry, job->data);
                job->done = true;
                std::string().swap(job->data);
            }
        });
        const std::size_t limit = kBatchesAheadPerThread * static_cast<std::size_t>(pool_->Threads());
        while (!batches_.empty() && (batches_.size() > limit || bytesAhead_ > kBytesAhead)) RetireOldest();
    }

    void RetireOldest() {
        pool_->WaitOldest(-1);
        std::unique_ptr<Batch> batch = std::move(batches_.front());
        batches_.pop_front();
        bytesAhead_ -= batch->bytes;
        for (auto& job : batch->files) {
            if (!job->done) continue;
            if (job->error == 0) destination_.NoteFileWritten(job->entry->name.c_str());
            Placed(static_cast<std::size_t>(job->entry - plan_.entries.data()), job->error);
        }
    }

    // Hands over the last batch and waits for all. False when cancelled.
    bool FinishBatches() {
        if (progress_.IsSignalled()) stop_.store(true);
        if (pool_) {
            if (!stop_.load()) Submit();
            batch_.reset();
            while (!batches_.empty()) RetireOldest();
        }
        current_.job.reset();
        current_.file.Abort();
        return !progress_.IsSignalled();
    }

    void StopThreads() {
        stop_.store(true);
        if (pool_) {
            while (!batches_.empty()) RetireOldest();
        }
    }

    // Folders get their times and modes once everything in them is there,
    // the deepest first.
    void SetFolderTimesAndModes() {
        const mode_t mask = LProcessUmask();
        for (auto it = plan_.entries.rbegin(); it != plan_.entries.rend(); ++it) {
            if (!it->folder || (!it->hasTime && !it->hasMode)) continue;
            int parent = -1;
            LShortString leaf;
            if (destination_.OpenParent(it->name.c_str(), false, &parent, leaf) != 0) continue;
            struct stat info {};
            if (fstatat(parent, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
                if (it->hasMode) fchmodat(parent, leaf.c_str(), it->mode & 0777 & ~mask, 0);
                if (it->hasTime) {
                    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(it->seconds), it->nanoseconds}};
                    utimensat(parent, leaf.c_str(), times, AT_SYMLINK_NOFOLLOW);
                }
            }
            close(parent);
        }
    }

    // The destination as it was: no top-level name of the archive was
    // there, so every file and folder below them is this run's.
    void TakeAwayWhatWasMade() {
        for (std::size_t i = 0; i < written_.size(); ++i) {
            if (written_[i] == kPlaced) LDeleteEntryBelow(destination_.Descriptor(), plan_.entries[i].name, false);
        }
        for (auto it = plan_.folders.rbegin(); it != plan_.folders.rend(); ++it) {
            int parent = -1;
            LShortString leaf;
            if (destination_.OpenParent(it->c_str(), false, &parent, leaf) != 0) continue;
            unlinkat(parent, leaf.c_str(), AT_REMOVEDIR);
            close(parent);
        }
    }

    LWaitable& progress_;
    L7ZipExtractJob& job_;
    const L7ZipStreamPlan& plan_;
    LExtractProblems problems_;
    LExtractDestination destination_;
    std::unique_ptr<LOrderedPool> pool_;
    std::atomic<bool> stop_{false};  // the threads write no more (cancel, a full volume)
    bool volumeFailed_ = false;
    std::unique_ptr<Batch> batch_;
    std::string batchFolder_;
    std::chrono::steady_clock::time_point batchBegun_;
    std::deque<std::unique_ptr<Batch>> batches_;
    std::size_t bytesAhead_ = 0;
    Current current_;
    std::size_t next_ = 0;
    static constexpr char kPlaced = 1;
    static constexpr char kReported = 2;
    std::vector<char> written_;  // by entry: its file was placed, or its failure reported
};

}  // namespace

bool L7ZipPlanStreamedExtraction(const L7ZipExtractJob& job, L7ZipStreamPlan& plan) {
    plan = L7ZipStreamPlan();
    if (!job.everything || !job.unsafeNames.empty() || job.options.throughTemporaryFolder) return false;
    if (!L7ZipHasSignature(job.archivePath.c_str())) return false;
    L7ZipHeaderReader reader;
    if (!reader.Open(job.archivePath.c_str()) || reader.Encrypted()) return false;
    plan.entries.reserve(reader.EntryCount());
    std::unordered_set<std::string> files, folders, tops;
    L7ZipEntry row;
    L7ZipEntryDetails details;
    for (;;) {
        const L7ZipHeaderReader::Step step = reader.Next(row, &details);
        if (step == L7ZipHeaderReader::Step::End) break;
        if (step != L7ZipHeaderReader::Step::Entry) return false;
        L7ZipStreamPlan::Entry entry;
        std::string normalized;
        if (LNormalizeEntryName(row.path.c_str(), normalized) != LEntryNameVerdict::Ok || normalized != row.path)
            return false;
        if (HoldsEscapedByte(row.path)) return false;
        entry.name = row.path;
        entry.folder = row.isFolder;
        entry.size = row.size;
        entry.hasData = details.hasData;
        if (entry.hasData && !details.hasCrc) return false;
        entry.crc = details.crc;
        const std::uint32_t attributes = details.hasAttributes ? details.attributes : 0;
        if ((attributes & kReparsePointAttribute) != 0) return false;
        if ((attributes & kUnixExtensionAttribute) != 0) {
            const mode_t mode = attributes >> 16;
            if ((mode & S_IFMT) != 0 && !(entry.folder ? S_ISDIR(mode) : S_ISREG(mode))) return false;
            if ((mode & 07000) != 0) return false;
            entry.hasMode = true;
            entry.mode = mode & 0777;
        } else if ((attributes & kReadOnlyAttribute) != 0) {
            return false;  // made read-only by the tool's own rules
        }
        if (((attributes & kDirectoryAttribute) != 0) != entry.folder) return false;
        entry.hasTime = details.hasTime;
        entry.seconds = details.seconds;
        entry.nanoseconds = details.nanoseconds;
        // No name twice, and no file where a folder is.
        if (entry.folder ? files.count(entry.name) != 0 || !folders.insert(entry.name).second
                         : folders.count(entry.name) != 0 || !files.insert(entry.name).second) {
            return false;
        }
        for (std::string up = ParentOf(entry.name); !up.empty(); up = ParentOf(up)) {
            if (files.count(up) != 0) return false;
            if (!folders.insert(up).second) break;
        }
        tops.insert(TopOf(entry.name));
        plan.entries.push_back(std::move(entry));
    }
    for (const auto& entry : plan.entries) {
        if (!entry.folder && folders.count(entry.name) != 0) return false;
    }
    // Nothing of the archive's may be there yet.
    for (const std::string& top : tops) {
        LShortString path;
        struct stat info {};
        if (!PathJoin(path, job.destination.c_str(), top.c_str())) return false;
        if (lstat(path.c_str(), &info) == 0 || errno != ENOENT) return false;
    }
    plan.folders.assign(folders.begin(), folders.end());
    std::sort(plan.folders.begin(), plan.folders.end());
    return true;
}

LTaskResult L7ZipExtractStreamed(LWaitable& progress, L7ZipExtractJob& job, const L7ZipStreamPlan& plan) {
    StreamedRun run(progress, job, plan);
    return run.Run();
}
