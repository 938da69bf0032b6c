/*
 * Decompresses a gzip file into one target file. The job carries the inputs in and errorText and
 * outOfSpace out. The order matters: archive, item name, destination and any existing file are
 * checked before the first byte is written, and Commit puts the result in place only once Read has
 * reported the end of the data. Failures pass through Fail, which both stores the text in the job
 * and reports it to the progress object.
 */
#include "archive/gzip/LGZipExtractor.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "archive/LExtractOverwrite.h"
#include "archive/LOverwriteQuestion.h"
#include "archive/gzip/LGZipStream.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LPath.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

// One read fills at most this much, so it is also the most data handled between two checks for a
// cancel.
constexpr std::size_t kChunk = 256 * 1024;
constexpr const char* kWriteFailedText = "The disk is full or you do not have write permission to the folder.";

// Ties sleep prevention to a scope, so every return of the worker ends it again.
class SleepPrevented {
public:
    explicit SleepPrevented(const void* reference) { PreventSleepBegin(reference); }
    ~SleepPrevented() { PreventSleepEnd(); }
    SleepPrevented(const SleepPrevented&) = delete;
    SleepPrevented& operator=(const SleepPrevented&) = delete;
};

LTaskResult Fail(LWaitable& progress, LGZipExtractJob& job, const std::string& text) {
    job.errorText = text;
    progress.ReportError(text.c_str());
    return LTaskResult::Failed;
}

// A full or read-only disk, an exceeded quota and an I/O error share one general text; other
// errors, such as EISDIR, are described with the item's name.
LTaskResult WriteFailure(LWaitable& progress, LGZipExtractJob& job, int error) {
    job.outOfSpace = LIsOutOfSpaceError(error);
    if (error == ENOSPC || error == EDQUOT || error == EROFS || error == EIO) {
        return Fail(progress, job, kWriteFailedText);
    }
    LString text;
    LDescribeExtractFailure(text, job.itemName.c_str(), error);
    return Fail(progress, job, text.c_str());
}

}  // namespace

std::string LGZipItemName(const char* archivePath) {
    LShortString fileName;
    PathGetFileName(fileName, archivePath ? archivePath : "");
    LShortString title;
    // A name with nothing to strip (".gz") must not become the archive's own
    // name, or the file would replace the archive beside it.
    if (PathGetFileNameNoExt(title, fileName.c_str()) <= 0 || title.IsEmpty()) {
        return std::string(fileName.c_str()) + ".out";
    }
    return title.c_str();
}

LTaskResult LGZipExtractWorker(LWaitable& progress, LGZipExtractJob& job) {
    SleepPrevented sleep(&job);
    job.errorText.clear();
    job.outOfSpace = false;
    char heading[kLShortStringSize];
    LShortenWithEllipsis(heading, sizeof heading, job.archivePath.c_str(), 50);
    progress.SetStatusText(heading, 0);
    progress.SetDeterminate();

    LGZipStream stream;
    std::string openError;
    if (!stream.Open(job.archivePath.c_str(), openError)) return Fail(progress, job, openError);
    struct stat archive {};
    // When the archive's time cannot be read, kLExtractKeepTime goes to Commit in its place.
    const std::int64_t time = stat(job.archivePath.c_str(), &archive) == 0 ? archive.st_mtime : kLExtractKeepTime;

    LShortString relative;
    const LEntryNameVerdict verdict = LNormalizeEntryName(job.itemName.c_str(), relative);
    if (verdict != LEntryNameVerdict::Ok) {
        LString text;
        LDescribeEntryRefusal(text, job.itemName.c_str(), verdict);
        return Fail(progress, job, text.c_str());
    }
    // The result is not looked at here: if the folder could not be made, Open below fails and
    // supplies the error.
    LCreateFolderRecursive(job.destination.c_str());
    LExtractDestination destination;
    if (const int error = destination.Open(job.destination.c_str())) return WriteFailure(progress, job, error);

    struct stat existing {};
    const int statError = destination.StatEntry(relative.c_str(), &existing);
    // ENOENT means the place is free. After another error the state of the target is unknown, so
    // the run stops rather than risk a file it could not see.
    if (statError != 0 && statError != ENOENT) return WriteFailure(progress, job, statError);
    const bool exists = statError == 0;
    // A folder in the way is never offered for overwriting.
    if (exists && S_ISDIR(existing.st_mode)) return WriteFailure(progress, job, EISDIR);
    if (exists) {
        LOverwriteQuestion question(job.options.overwriteMode, LExtractOverwriteTexts(), job.owner);
        switch (AskExtractOverwrite(question, job.owner, job.destination.c_str(), relative.c_str(), &existing,
                                    static_cast<std::time_t>(archive.st_mtime))) {
            case LExtractAnswer::Cancel: return LTaskResult::Cancelled;
            // Both answers leave the existing file alone and end the run before anything is
            // written.
            case LExtractAnswer::Skip:
            case LExtractAnswer::Refused: return LTaskResult::Done;
            case LExtractAnswer::Extract: break;
        }
    }

    char status[kLShortStringSize];
    LShortenWithEllipsis(status, sizeof status, relative.c_str(), 58);
    progress.SetStatusText(status, 1);
    LExtractedFile file;
    if (const int error = file.Begin(destination, relative.c_str())) return WriteFailure(progress, job, error);
    std::vector<char> buffer(kChunk);
    for (;;) {
        if (progress.IsSignalled()) return LTaskResult::Cancelled;  // the file is removed with the object
        const long got = stream.Read(buffer.data(), buffer.size());
        // A cut or damaged stream gives -1 and leaves before Commit; 0 comes only at the end of
        // the data.
        if (got < 0) return Fail(progress, job, stream.ErrorText());
        if (got == 0) break;
        if (const int error = file.Write(buffer.data(), static_cast<std::size_t>(got))) {
            return WriteFailure(progress, job, error);
        }
        progress.SetProgress(stream.Fraction());
    }
    // Here exists is true only after the question was answered with Extract, so it tells Commit of
    // a file whose replacement was agreed.
    if (const int error = file.Commit(time, exists)) return WriteFailure(progress, job, error);
    progress.SetProgress(1.0);
    return LTaskResult::Done;
}
