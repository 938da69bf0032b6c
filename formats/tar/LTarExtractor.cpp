#include "formats/tar/LTarExtractor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <unordered_set>

#include "archive/LExtractBaseFolder.h"
#include "archive/LExtractOverwrite.h"
#include "archive/LOverwriteQuestion.h"
#include "formats/tar/LTarListing.h"
#include "formats/tar/LTarReader.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LFolders.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kWriteFailedText = "The disk is full or you do not have write permission to the folder.";
constexpr std::size_t kStatusWidth = 58;
// Cancel is polled and the progress shown once per this many entries, and
// for every entry of at least kLargeEntry bytes.
constexpr std::uint64_t kExtractReportInterval = 32;
constexpr std::uint64_t kLargeEntry = 1u << 20;

// Write failures that no later entry can escape.
bool IsVolumeError(int error) { return error == ENOSPC || error == EDQUOT || error == EROFS || error == EIO; }

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

enum class Step { Next, Cancel, Fail };

class TarExtraction {
public:
    TarExtraction(LWaitable& progress, LTarExtractJob& job)
        : progress_(progress),
          job_(job),
          question_(job.options.overwriteMode, LExtractOverwriteTexts(), job.owner),
          base_(job.everything ? nullptr : job.baseFolder.c_str(), kEntryNameBackslashSeparates) {
        for (const std::string& name : job.names) {
            const std::string listed = LTarListedName(name);
            if (!listed.empty()) wanted_.insert(Lower(listed));
        }
    }

    LTaskResult Run() {
        progress_.SetStatusText("Extracting Archive", 0);
        progress_.SetDeterminate();
        if (!job_.everything && wanted_.empty()) return LTaskResult::Done;
        if (!base_.IsUsable()) {
            job_.errorText = base_.Refusal();
            return LTaskResult::Failed;
        }
        std::string openError;
        std::unique_ptr<LTarSource> source = LOpenTarSource(job_.archivePath.c_str(), openError);
        if (!source) {
            job_.errorText = openError;
            return LTaskResult::Failed;
        }
        LCreateFolderRecursive(job_.destination.c_str());
        if (const int error = destination_.Open(job_.destination.c_str())) {
            LString text;
            LDescribeExtractFailure(text, job_.destination.c_str(), error);
            job_.errorText = IsVolumeError(error) ? kWriteFailedText : text.c_str();
            return LTaskResult::Failed;
        }
        LTarReader reader(*source);
        reader_ = &reader;
        const std::uint64_t total = job_.everything ? job_.entryCount : wanted_.size();
        LTarEntry entry;
        LTarReader::Step step;
        std::uint64_t entries = 0;
        while ((step = reader.Next(entry)) == LTarReader::Step::Entry) {
            // Cancel and the progress are looked at every few entries (and
            // for every large one): an archive of small files holds them by
            // the hundred thousand.
            const bool report = entries++ % kExtractReportInterval == 0 || entry.size >= kLargeEntry;
            if (report && progress_.IsSignalled()) return LTaskResult::Cancelled;
            const Step done = Extract(entry, report);
            if (done == Step::Cancel) return LTaskResult::Cancelled;
            if (done == Step::Fail) return LTaskResult::Failed;
            if (report) {
                progress_.SetProgress(total > 0 ? std::min(1.0, static_cast<double>(seen_) / static_cast<double>(total))
                                                : reader.Fraction());
            }
        }
        if (progress_.IsSignalled()) return LTaskResult::Cancelled;
        if (step == LTarReader::Step::Failed) {
            job_.errorText = reader.ErrorText();
            progress_.ReportError(job_.errorText.c_str());
            return LTaskResult::Failed;
        }
        progress_.SetProgress(1.0);
        return LTaskResult::Done;
    }

private:
    // A chosen entry, or one below a chosen folder.
    bool IsWanted(const std::string& listed) const {
        if (job_.everything) return true;
        std::string key = Lower(listed);
        for (;;) {
            if (wanted_.count(key) != 0) return true;
            const std::size_t slash = key.rfind('/');
            if (slash == std::string::npos) return false;
            key.resize(slash);
        }
    }

    void Report(const std::string& text) {
        job_.problems.push_back(text);
        if (job_.errorText.empty()) job_.errorText = text;
        progress_.ReportError(text.c_str());
    }

    void Refuse(const std::string& name, const char* reason) { Report("\"" + name + "\" was not extracted: " + reason + "."); }

    // An entry that could not be written: the run fails when no later entry
    // could be written either.
    Step Failure(const std::string& name, int error) {
        if (IsVolumeError(error)) {
            job_.outOfSpace = LIsOutOfSpaceError(error);
            LString text;
            LDescribeVolumeFailure(text, name.c_str());
            job_.errorText = text.c_str();
            progress_.ReportError(text.c_str());
            return Step::Fail;
        }
        LString text;
        LDescribeExtractFailure(text, name.c_str(), error);
        Report(text.c_str());
        return Step::Next;
    }

    // A listed name below the job's base folder made relative to it; false
    // for the base folder itself (the destination) and for names outside it.
    bool PlaceBelowBase(std::string& relative) const {
        std::string placed;
        if (base_.Locate(relative, placed) != LExtractBaseFolder::Place::Below) return false;
        relative = std::move(placed);
        return true;
    }

    Step Extract(const LTarEntry& entry, bool report) {
        const std::string listed = LTarListedName(entry.name);
        if (listed.empty() || !IsWanted(listed)) return Step::Next;
        ++seen_;
        if (report) {
            char status[kLShortStringSize];
            LShortenWithEllipsis(status, sizeof status, listed.c_str(), kStatusWidth);
            progress_.SetStatusText(status, 1);
        }

        std::string relative;
        const LEntryNameVerdict verdict = LNormalizeEntryName(listed.c_str(), relative);
        if (verdict == LEntryNameVerdict::Ok && !PlaceBelowBase(relative)) return Step::Next;
        // A name that cannot be cleaned belongs to a base folder only when it
        // starts with the base's name; it is then asked about or refused.
        if (verdict != LEntryNameVerdict::Ok && base_.IsSet() && listed.rfind(base_.Name() + "/", 0) != 0) {
            return Step::Next;
        }
        if (verdict == LEntryNameVerdict::ParentReference && job_.askAboutSuspicious) {
            // Asked about, never written: nothing goes outside the destination.
            switch (AskExtractOverwrite(question_, job_.owner, job_.destination.c_str(), listed.c_str(), nullptr,
                                        entry.modificationTime)) {
                case LExtractAnswer::Cancel: return Step::Cancel;
                case LExtractAnswer::Skip: return Step::Next;
                case LExtractAnswer::Extract:
                case LExtractAnswer::Refused: break;
            }
        }
        if (verdict != LEntryNameVerdict::Ok) {
            Refuse(listed, LEntryNameVerdictText(verdict));
            return Step::Next;
        }

        switch (entry.kind) {
            case LTarEntryKind::Folder:
                if (const int error = destination_.CreateFolder(relative.c_str())) return Failure(listed, error);
                ++job_.written;
                return Step::Next;
            case LTarEntryKind::Sparse:
                Refuse(listed, "it is a sparse file, which is not supported");
                return Step::Next;
            case LTarEntryKind::Special:
                Refuse(listed, "it is neither a file, a folder nor a link");
                return Step::Next;
            case LTarEntryKind::File:
            case LTarEntryKind::SymbolicLink:
            case LTarEntryKind::HardLink: break;
        }

        if (entry.kind == LTarEntryKind::File) return WriteFile(entry, listed, relative);

        std::string linkTarget;
        if (entry.kind == LTarEntryKind::HardLink) {
            // Only an entry this run put below the destination may get a second name.
            const std::string stored = LTarListedName(entry.linkName);
            if (LNormalizeEntryName(stored.c_str(), linkTarget) != LEntryNameVerdict::Ok ||
                !PlaceBelowBase(linkTarget) || extracted_.count(linkTarget) == 0) {
                Refuse(listed, ("it is a hard link to \"" + entry.linkName + "\", which was not extracted").c_str());
                return Step::Next;
            }
        }

        bool replace = false;
        struct stat existing {};
        if (destination_.StatEntry(relative.c_str(), &existing) != ENOENT) {
            const Step decided = DecideAboutExisting(entry, listed, relative, replace);
            if (!replace) return decided;
        }
        const int error = entry.kind == LTarEntryKind::SymbolicLink
                              ? destination_.CreateSymbolicLink(relative.c_str(), entry.linkName.c_str(), replace)
                              : destination_.CreateHardLink(linkTarget.c_str(), relative.c_str(), replace);
        if (error != 0) return Failure(listed, error);
        extracted_.insert(relative);
        ++job_.written;
        return Step::Next;
    }

    // What the overwrite mode (or the user) says about an existing entry in
    // the way of the entry: Next with replace set, or the step to take.
    Step DecideAboutExisting(const LTarEntry& entry, const std::string& listed, const std::string& relative,
                             bool& replace) {
        replace = false;
        struct stat existing {};
        const int statError = destination_.StatEntry(relative.c_str(), &existing);
        if (statError != 0) return Failure(listed, statError);
        if (S_ISDIR(existing.st_mode)) return Failure(listed, EISDIR);
        switch (AskExtractOverwrite(question_, job_.owner, job_.destination.c_str(), relative.c_str(), &existing,
                                    entry.modificationTime)) {
            case LExtractAnswer::Cancel: return Step::Cancel;
            case LExtractAnswer::Skip:
            case LExtractAnswer::Refused: return Step::Next;
            case LExtractAnswer::Extract: break;
        }
        replace = true;
        return Step::Next;
    }

    // Writes a file entry: in place when its name is free, else beside the
    // existing file and over it at the end, when the overwrite mode lets it.
    Step WriteFile(const LTarEntry& entry, const std::string& listed, const std::string& relative) {
        // The stored permissions, without set-id and sticky bits, as the
        // file-creation mask lets them (an archive that stores none gets the
        // usual ones).
        const mode_t mode = (entry.mode & 0777) != 0 ? static_cast<mode_t>(entry.mode & 0777) : 0666;
        LExtractedFile file;
        int error = file.BeginNew(destination_, relative.c_str(), mode);
        bool replace = false;
        if (error == EEXIST) {
            const Step decided = DecideAboutExisting(entry, listed, relative, replace);
            if (!replace) return decided;
            error = file.Begin(destination_, relative.c_str(), mode);
        }
        if (error != 0) return Failure(listed, error);
        int writeError = 0;
        bool cancelled = false;
        const bool read = reader_->CopyData(file.Descriptor(), [&] {
            cancelled = progress_.IsSignalled();
            return !cancelled;
        }, writeError);
        if (!read) {
            file.Abort();
            if (cancelled) return Step::Cancel;
            if (writeError != 0) return Failure(listed, writeError);
            job_.errorText = reader_->ErrorText();
            progress_.ReportError(job_.errorText.c_str());
            return Step::Fail;
        }
        if (const int committed = file.Commit(entry.modificationTime, replace)) return Failure(listed, committed);
        extracted_.insert(relative);
        ++job_.written;
        return Step::Next;
    }

    LWaitable& progress_;
    LTarExtractJob& job_;
    LOverwriteQuestion question_;
    LExtractDestination destination_;
    LTarReader* reader_ = nullptr;
    std::unordered_set<std::string> wanted_;     // chosen names, lower case
    std::unordered_set<std::string> extracted_;  // relative names this run wrote
    LExtractBaseFolder base_;
    std::uint64_t seen_ = 0;
};

}  // namespace

LTaskResult LTarExtractWorker(LWaitable& progress, LTarExtractJob& job) {
    PreventSleepBegin(&job);
    job.errorText.clear();
    job.problems.clear();
    job.written = 0;
    TarExtraction extraction(progress, job);
    const LTaskResult code = extraction.Run();
    PreventSleepEnd();
    return code;
}
