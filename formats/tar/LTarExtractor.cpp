#include "formats/tar/LTarExtractor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <unordered_set>

#include "archive/LExtractOverwrite.h"
#include "archive/LOverwriteQuestion.h"
#include "formats/tar/LTarListing.h"
#include "formats/tar/LTarReader.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFolders.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kWriteFailedText = "The disk is full or you do not have write permission to the folder.";
constexpr std::size_t kStatusWidth = 58;
// A large entry polls cancel after this many bytes written.
constexpr std::uint64_t kCancelPollBytes = 16u << 20;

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
        : progress_(progress), job_(job), question_(job.options.overwriteMode, LExtractOverwriteTexts(), job.owner) {
        for (const std::string& name : job.names) {
            const std::string listed = LTarListedName(name);
            if (!listed.empty()) wanted_.insert(Lower(listed));
        }
        base_ = LTarListedName(job.baseFolder);
    }

    int Run() {
        progress_.SetStatusText("Extracting Archive", 0);
        progress_.SetDeterminate();
        if (!job_.everything && wanted_.empty()) return kWorkerDone;
        std::string openError;
        std::unique_ptr<LTarSource> source = LOpenTarSource(job_.archivePath.c_str(), openError);
        if (!source) {
            job_.errorText = openError;
            return kWorkerFailed;
        }
        LCreateFolderRecursive(job_.destination.c_str());
        if (const int error = destination_.Open(job_.destination.c_str())) {
            LString text;
            LDescribeExtractFailure(text, job_.destination.c_str(), error);
            job_.errorText = IsVolumeError(error) ? kWriteFailedText : text.c_str();
            return kWorkerFailed;
        }
        LTarReader reader(*source);
        reader_ = &reader;
        const std::uint64_t total = job_.everything ? job_.entryCount : wanted_.size();
        LTarEntry entry;
        LTarReader::Step step;
        while ((step = reader.Next(entry)) == LTarReader::Step::Entry) {
            if (progress_.IsSignalled()) return kWorkerCancelled;
            const Step done = Extract(entry);
            if (done == Step::Cancel) return kWorkerCancelled;
            if (done == Step::Fail) return kWorkerFailed;
            progress_.SetProgress(total > 0 ? std::min(1.0, static_cast<double>(seen_) / static_cast<double>(total))
                                            : reader.Fraction());
        }
        if (step == LTarReader::Step::Failed) {
            job_.errorText = reader.ErrorText();
            progress_.ReportError(job_.errorText.c_str());
            return kWorkerFailed;
        }
        progress_.SetProgress(1.0);
        return kWorkerDone;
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
            job_.errorText = kWriteFailedText;
            progress_.ReportError(kWriteFailedText);
            return Step::Fail;
        }
        LString text;
        LDescribeExtractFailure(text, name.c_str(), error);
        Report(text.c_str());
        return Step::Next;
    }

    Step Extract(const LTarEntry& entry) {
        bool storedAsFolder = false;
        const std::string listed = LTarListedName(entry.name, &storedAsFolder);
        if (listed.empty() || !IsWanted(listed)) return Step::Next;
        ++seen_;
        char status[kLShortStringSize];
        LShortenWithEllipsis(status, sizeof status, listed.c_str(), kStatusWidth);
        progress_.SetStatusText(status, 1);

        std::string target = listed;
        if (!job_.everything && !base_.empty() && target.size() > base_.size() &&
            target.compare(0, base_.size(), base_) == 0 && target[base_.size()] == '/') {
            target.erase(0, base_.size() + 1);
        }
        std::string relative;
        const LEntryNameVerdict verdict = LNormalizeEntryName(target.c_str(), relative);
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

        std::string linkTarget;
        if (entry.kind == LTarEntryKind::HardLink) {
            // Only an entry this run put below the destination may get a second name.
            const std::string stored = LTarListedName(entry.linkName);
            if (LNormalizeEntryName(stored.c_str(), linkTarget) != LEntryNameVerdict::Ok ||
                extracted_.count(linkTarget) == 0) {
                Refuse(listed, ("it is a hard link to \"" + entry.linkName + "\", which was not extracted").c_str());
                return Step::Next;
            }
        }

        struct stat existing {};
        const int statError = destination_.StatEntry(relative.c_str(), &existing);
        if (statError != 0 && statError != ENOENT) return Failure(listed, statError);
        const bool exists = statError == 0;
        if (exists && S_ISDIR(existing.st_mode)) return Failure(listed, EISDIR);
        if (exists) {
            switch (AskExtractOverwrite(question_, job_.owner, job_.destination.c_str(), relative.c_str(), &existing,
                                        entry.modificationTime)) {
                case LExtractAnswer::Cancel: return Step::Cancel;
                case LExtractAnswer::Skip:
                case LExtractAnswer::Refused: return Step::Next;
                case LExtractAnswer::Extract: break;
            }
        }

        int error = 0;
        if (entry.kind == LTarEntryKind::SymbolicLink) {
            error = destination_.CreateSymbolicLink(relative.c_str(), entry.linkName.c_str(), exists);
        } else if (entry.kind == LTarEntryKind::HardLink) {
            error = destination_.CreateHardLink(linkTarget.c_str(), relative.c_str(), exists);
        } else {
            bool written = false;
            const Step step = WriteFile(entry, listed, relative, exists, written);
            if (!written) return step;
        }
        if (error != 0) return Failure(listed, error);
        extracted_.insert(relative);
        ++job_.written;
        return Step::Next;
    }

    // Writes a file entry; written tells whether it took its place.
    Step WriteFile(const LTarEntry& entry, const std::string& listed, const std::string& relative, bool exists,
                   bool& written) {
        LExtractedFile file;
        if (const int error = file.Begin(destination_, relative.c_str())) return Failure(listed, error);
        int writeError = 0;
        bool cancelled = false;
        std::uint64_t sincePoll = 0;
        const bool read = reader_->ReadData([&](const std::uint8_t* data, std::size_t size) {
            if ((writeError = file.Write(data, size)) != 0) return false;
            sincePoll += size;
            if (sincePoll >= kCancelPollBytes) {
                sincePoll = 0;
                cancelled = progress_.IsSignalled();
            }
            return !cancelled;
        });
        if (!read) {
            file.Abort();
            if (cancelled) return Step::Cancel;
            if (writeError != 0) return Failure(listed, writeError);
            job_.errorText = reader_->ErrorText();
            progress_.ReportError(job_.errorText.c_str());
            return Step::Fail;
        }
        // The stored permissions, without set-id and sticky bits, as the
        // file-creation mask lets them (an archive that stores none keeps the
        // usual ones).
        if ((entry.mode & 0777) != 0) fchmod(file.Descriptor(), static_cast<mode_t>(entry.mode & 0777) & ~LProcessUmask());
        if (const int error = file.Commit(entry.modificationTime, exists)) return Failure(listed, error);
        written = true;
        return Step::Next;
    }

    LWaitable& progress_;
    LTarExtractJob& job_;
    LOverwriteQuestion question_;
    LExtractDestination destination_;
    LTarReader* reader_ = nullptr;
    std::unordered_set<std::string> wanted_;     // chosen names, lower case
    std::unordered_set<std::string> extracted_;  // relative names this run wrote
    std::string base_;
    std::uint64_t seen_ = 0;
};

}  // namespace

int LTarExtractWorker(LWaitable& progress, LTarExtractJob& job) {
    PreventSleepBegin(&job);
    job.errorText.clear();
    job.problems.clear();
    job.written = 0;
    TarExtraction extraction(progress, job);
    const int code = extraction.Run();
    PreventSleepEnd();
    return code;
}
