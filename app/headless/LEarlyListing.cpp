#include "app/headless/LEarlyListing.h"

#include <poll.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <string>

#include "app/headless/LArchiveAccess.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/system/LProgramEnvironment.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LThreadOwner.h"
#include "formats/factory/LArchiveFactory.h"
#include "app/headless/LCommandLineDocuments.h"

namespace {

// How long the open waits for the worker without a progress window. A read
// that ends within it would only make the window flash up, and making and
// painting the window would hold the first frame back longer than the wait;
// short enough not to be taken for a hang.
constexpr int kQuietWaitMs = 100;

// Whether workers wait before they read, and how many have ended (for
// tests).
std::atomic<bool> theHold{false};
std::atomic<int> theEnded{0};

// What tells a file's contents apart from the same file changed since.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

bool StampOf(const char* path, FileStamp& stamp) {
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    return true;
}

// The worker: the archive made, its contents read and its folder records
// built, as the window's open would do them, with nobody to ask.
class EarlyReader final : public LThreadOwner {
public:
    explicit EarlyReader(std::string path) : path_(std::move(path)) {}
    ~EarlyReader() override {
        progress_.Cancel();
        SignalStopAndWait();
    }

    void Run() override {
        // The archive's own progress tasks report here, never to a window.
        LProgressTaskWorkerScope scope(progress_);
        listed_ = Read();
    }

    // Asks the worker to stop at its next check.
    void Cancel() { progress_.Cancel(); }
    bool Done() { return finished.IsSet(); }
    const std::string& Path() const { return path_; }

    // After the thread has been joined.
    bool listed_ = false;
    FileStamp stamp_;
    std::unique_ptr<LArchiveBase> archive_;
    QXFolderRecords records_;
    QXFolderTotals totals_;
    std::unique_ptr<QXFolderRecordsRest> rest_;  // after the records: stopped before they go

protected:
    void ThreadEnded() override {
        LThreadOwner::ThreadEnded();
        ++theEnded;
    }

private:
    bool Read() {
        // Held by a test: until let go, or a cancel ends the worker.
        while (theHold.load()) {
            if (progress_.WaitForStop(5) == 1) return false;
        }
        const char* path = path_.c_str();
        if (!StampOf(path, stamp_) || !LIsReadableArchiveFile(path)) return false;
        LShortString reason;
        std::unique_ptr<LArchiveBase> made = LMakeArchiveFor(path, nullptr, reason);
        // The program's own zip engine reads without running a tool or
        // asking anything; every other class is read by the open itself.
        const char* className = made ? made->GetClassName() : nullptr;
        if (className == nullptr || std::strcmp(className, "LZipArchive") != 0) return false;
        if (made->NeedsPasswordToList(path)) return false;
        if (made->ReadContents(path, nullptr) != LArchiveResult::Done) return false;
        // The window shows the root first: the records below it are filled
        // on meanwhile.
        if (QXBuildFolderRecords(&progress_, made->items, records_, totals_, made->listedItemCount, &rest_) !=
            LTaskResult::Done)
            return false;
        archive_ = std::move(made);
        return true;
    }

    std::string path_;
    LHeadlessProgress progress_;
};

// The one early listing of the program (main thread only).
std::unique_ptr<EarlyReader> theReader;

}  // namespace

void QXStartEarlyListing(const char* path) {
    QXDropEarlyListing();
    if (path == nullptr || path[0] != '/') return;
    theReader = std::make_unique<EarlyReader>(path);
    theReader->Start(0);
}

void QXStartEarlyListingForArguments() {
    std::vector<std::string> documents;
    if (LCommandLineDocuments(&documents) && documents.size() == 1) QXStartEarlyListing(documents[0].c_str());
}

QXEarlyOpen QXTakeEarlyListing(const char* path, void* ownerView, const std::function<void()>& beforeWaiting) {
    QXEarlyOpen early;
    // Taken or not, the listing is the first open's only.
    std::unique_ptr<EarlyReader> reader = std::move(theReader);
    if (!reader || path == nullptr || reader->Path() != path) return early;
    if (!reader->Done()) {
        if (beforeWaiting) beforeWaiting();
        pollfd ended{reader->finished.ReadFd(), POLLIN, 0};
        LPollRetrying(&ended, 1, kQuietWaitMs);
    }
    if (!reader->Done()) {
        char status[kLShortStringSize];
        LShortenWithEllipsis(status, sizeof status, path, 50);
        const LTaskResult waited = LRunProgressTask(ownerView, "Reading Contents ...", 0, [&](LWaitable& progress) {
            progress.SetStatusText(status, 0);
            while (!reader->Done()) {
                if (progress.WaitForStopOrSignal(reader->finished, 100) == 1) {
                    reader->Cancel();
                    return LTaskResult::Cancelled;
                }
            }
            return LTaskResult::Done;
        });
        if (waited == LTaskResult::Cancelled) {
            early.state = QXEarlyOpen::State::Cancelled;
            return early;
        }
    }
    // Joined: what the worker read is this thread's now.
    reader->SignalStopAndWait();
    FileStamp now;
    if (!reader->listed_ || !StampOf(path, now) || !(now == reader->stamp_)) return early;
    early.state = QXEarlyOpen::State::Listed;
    early.archive = std::move(reader->archive_);
    early.records = std::move(reader->records_);
    early.totals = reader->totals_;
    early.rest = std::move(reader->rest_);
    return early;
}

void QXDropEarlyListing() { theReader.reset(); }

bool QXEarlyListingPending() { return theReader != nullptr; }

void QXHoldEarlyListings(bool hold) { theHold = hold; }

int QXEarlyListingsEnded() { return theEnded.load(); }
