#include "app/headless/LHeadlessWork.h"

#include <ftw.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "archive/LArchiveBase.h"
#include "app/headless/LCommandWords.h"
#include "app/headless/LGatheredFiles.h"
#include "archive/LFileScan.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStagingRecord.h"

bool LMadeFolder::Make(const char* path) {
    // The highest missing folder of the path is the one that goes again,
    // with everything below it.
    made_ = false;
    LShortString missing, parent;
    missing.Set(path);
    struct stat status {};
    while (!missing.IsEmpty() && lstat(missing.c_str(), &status) != 0 && errno == ENOENT) {
        path_.Set(missing.c_str());
        made_ = true;
        if (!PathGetFolder(parent, missing.c_str()) || std::strcmp(parent.c_str(), missing.c_str()) == 0) break;
        missing.Set(parent.c_str());
    }
    // A kill leaves the made folder to the next start, which takes it away
    // when nothing but what the run had begun is in it.
    if (made_) LNoteStagingFolder(path_.c_str(), LStagingPlace::Made);
    if (LCreateFolderRecursive(path)) return true;
    // The create's reason, before the look that follows changes errno.
    const int error = errno;
    if (LFolderExists(path)) return true;
    RemoveWhenMade();
    errno = error;
    return false;
}

void LMadeFolder::RemoveWhenMade() {
    if (made_) LDeleteFolderTree(path_.c_str());
    made_ = false;
}

void LMadeFolder::RemoveWhenMadeAndHoldsNoFile() {
    if (!made_) return;
    const bool holdsFile =
        nftw(path_.c_str(),
             [](const char*, const struct stat*, int kind, struct FTW*) { return kind == FTW_D || kind == FTW_DP ? 0 : 1; },
             16, FTW_PHYS) != 0;
    if (holdsFile) {
        made_ = false;
        return;
    }
    RemoveWhenMade();
}

bool LAddToArchive(void* ownerView, LArchiveBase& archive, const std::vector<std::string>& paths,
                   const std::vector<std::string>& leaveOut) {
    // One scan under the "Ignore Files" settings, at every depth, as in the
    // window's adds; paths too long to take are named, never passed over.
    LGatheredFiles gathered;
    if (LScanGatheredFiles(ownerView, paths, archive.path.c_str(), gathered, leaveOut) != LTaskResult::Done) {
        archive.errorText.Set("The files to add could not be gathered.");
        return false;
    }
    if (!LConfirmSkippingLongPaths(ownerView, gathered.tooLong,
                                   gathered.files.count > 0 || !gathered.folders.empty())) {
        archive.errorText.Format("A path is too long to be added: %s", gathered.tooLong[0]);
        return false;
    }
    return LAddGatheredFiles(ownerView, archive, gathered);
}

void LTellArchiveReason(const LArchiveBase& archive) {
    const std::vector<std::string> told = LTakeToldErrors();
    const std::string_view reason = archive.errorText.c_str();
    if (reason.empty()) return;
    // An engine that tells each entry it refused as it comes sums them up in
    // its reason: the first one's line, then the others' names or their
    // count. Lines told already are not said again.
    for (const std::string& line : told) {
        if (reason == line || (reason.starts_with(line) && reason[line.size()] == ' ')) return;
    }
    std::fprintf(stderr, "%s\n", archive.errorText.c_str());
}

LUnattendedWork::LUnattendedWork()
    : answerer_(LSetInteractionAnswerer(nullptr)), runner_(LSetProgressTaskRunner(this)) {}

LTaskResult LUnattendedWork::RunProgressTask(void*, const char*, int, const LProgressWork& work) {
    // After an interruption nothing more is begun.
    if (Interrupted()) return LTaskResult::Cancelled;
    return work(signals_.Waitable());
}

bool LUnattendedWork::Interrupted() { return LInterruptSignalReceived() != 0; }

void LUnattendedWork::TellInterruption() {
    if (!Interrupted()) return;
    LConsolePrintf("Interrupted by %s: the work was stopped.", LInterruptSignalName(LInterruptSignalReceived()));
    LNoteCommandWordStatus(LCommandWordStatus::Failed);
}

LUnattendedWork::~LUnattendedWork() {
    LSetProgressTaskRunner(runner_);
    LSetInteractionAnswerer(answerer_);
}
