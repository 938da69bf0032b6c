/*
 * Extracts by way of a temporary staging folder, so that entries reach their final place only by a
 * move at the end. Prepare() opens the destination and creates the staging folder, and must
 * succeed before MoveIn(), which merges the staged tree into the destination with Decider
 * answering conflicts. What is left in staging goes when Remove() runs, at the latest from the
 * destructor or the next Prepare().
 */
#include "archive/LStagedExtraction.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "archive/LExtractBaseFolder.h"
#include "archive/LExtractOverwrite.h"
#include "archive/LExtractProblems.h"
#include "archive/LOverwriteQuestion.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LNumberedPath.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LStagedTreeMove.h"
#include "foundation/threads/LWaitable.h"

namespace {

// Attempts at a free staging folder name when another run takes each one first.
constexpr int kStagingAttempts = 20;

// Holds references and a bare path pointer, so it must not outlive the MoveIn() call that builds
// it.
class Decider final : public LStagedTreeDecider {
public:
    Decider(LWaitable& progress, LOverwriteQuestion& question, void* owner, const char* destination,
            LExtractProblems& problems)
        : progress_(progress), question_(question), owner_(owner), destination_(destination), problems_(problems) {}

    Choice OnConflict(const char* relative, const struct stat& staged, const struct stat& existing) override {
        // The staged file's modification time stands for the entry's, so it has to be set before
        // the move for the "only if newer" mode to compare the right dates.
        switch (AskExtractOverwrite(question_, owner_, destination_, relative, &existing, staged.st_mtime)) {
            case LExtractAnswer::Extract: return Choice::Replace;
            case LExtractAnswer::Cancel: return Choice::Stop;
            // A refused entry is handled like a skipped one: the existing file stays.
            case LExtractAnswer::Skip:
            case LExtractAnswer::Refused: break;
        }
        return Choice::Keep;
    }
    void OnFailure(const char* relative, int error) override {
        LString text;
        LDescribeExtractFailure(text, relative, error);
        problems_.Add(relative, text.c_str());
    }
    bool ShouldStop() override { return progress_.IsSignalled(); }

private:
    LWaitable& progress_;
    LOverwriteQuestion& question_;
    void* owner_;
    const char* destination_;
    LExtractProblems& problems_;
};

}  // namespace

LStagedExtraction::~LStagedExtraction() { Remove(); }

void LStagedExtraction::Remove() {
    // The test keeps the forced delete from being given an empty path, and clearing the path
    // afterwards makes a second call do nothing.
    if (!staging_.IsEmpty()) LDeleteFolderTreeForce(staging_.c_str());
    staging_.Set("");
}

bool LStagedExtraction::Prepare(const char* destination, const char* title, std::string& errorText) {
    Remove();
    if (destination == nullptr || !destinationPath_.Set(destination) || destinationPath_.IsEmpty()) {
        errorText = "File extraction failed: the destination folder's path is too long.";
        return false;
    }
    // The result of creating the folder is not looked at, because Open() below reports a
    // destination that still cannot be used.
    if (!LFolderExists(destination)) LCreateFolderRecursive(destination);
    if (const int error = destination_.Open(destination)) {
        LString text;
        text.Format("File extraction failed. The destination folder %s cannot be used: %s", destination,
                    std::strerror(error));
        errorText = text.c_str();
        return false;
    }
    std::string name = "Tessary - ";
    name += title != nullptr ? title : "";
    LShortString candidate;
    for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
        if (!LMakeUniqueNumberedPath(candidate, destination, name.c_str(), ".temp")) break;
        // The free name is only a guess until mkdir() succeeds: another run may take it in
        // between, which gives EEXIST and a new try with a fresh name. Any other error is noted
        // and ends the loop.
        if (mkdir(candidate.c_str(), 0700) == 0) {
            // Set only once this object has created the folder, so Remove() does not delete one
            // that another run made.
            staging_ = candidate;
            return true;
        }
        if (errno != EEXIST) {
            LNoteWriteError(errno);
            break;
        }
    }
    LString text;
    text.Format("File extraction failed. Cannot create temporary folder  %s", candidate.c_str());
    errorText = text.c_str();
    return false;
}

int LStagedExtraction::MoveIn(LWaitable& progress, LOverwriteQuestion& question, void* owner,
                              LExtractProblems& problems, const LExtractBaseFolder* base) {
    Decider decider(progress, question, owner, destinationPath_.c_str(), problems);
    const int moved =
        LMoveStagedTree(destination_, staging_.c_str(), decider, base != nullptr ? base->Name().c_str() : nullptr);
    // Only a cancel is passed on as a result. Any other failure is added to problems and the
    // answer is still 0, so a caller has to look at problems to know whether everything arrived.
    if (moved == ECANCELED) return ECANCELED;
    if (moved != 0) {
        LString text;
        LDescribeExtractFailure(text, staging_.c_str(), moved);
        problems.Add(text.c_str());
    }
    return 0;
}
