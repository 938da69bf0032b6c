#include "foundation/files/LZipToolCommand.h"

#include <sys/stat.h>

#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/files/LStagedTreeMove.h"
#include "foundation/process/LRunShellCommand.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

constexpr const char* kUnzipTool = "/usr/bin/unzip";

// unzip runs with -o: whatever it staged replaces what stands in the
// destination; a failed entry fails the run, the others are still placed.
class ReplaceEverything final : public LStagedTreeDecider {
public:
    Choice OnConflict(const char*, const struct stat&, const struct stat&) override { return Choice::Replace; }
    void OnFailure(const char*, int) override { failed = true; }
    bool ShouldStop() override { return false; }
    bool failed = false;
};

}  // namespace

void LZipToolCommand::Init(const char* path, int) {
    entryName = "";
    folderPath = "";
    workingFolder = "";
    level = '7';
    noExclusions = false;
    entriesToDelete.Clear();
    foldersToDelete.Clear();
    password = "";
    archivePath = path ? path : "";
    archiveFolder = "";
    if (path == nullptr || *path == 0) return;
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') last = p;
    if (last == nullptr) return;
    if (last == path)
        archiveFolder = "/";
    else
        archiveFolder.Set(std::string_view(path, static_cast<std::size_t>(last - path)));
}

bool LZipToolCommand::RunUnzip(const char* destinationFolder, LWaitable* progress) {
    LExtractDestination destination;
    if (destinationFolder == nullptr || destination.Open(destinationFolder) != 0) return false;
    // A hidden folder named for this process: what a killed run left there
    // is cleared by the next one made in the destination.
    LShortString inside;
    LSiblingTemporaryFolder staging;
    if (!PathJoin(inside, destinationFolder, "x") || !staging.Create(inside.c_str())) return false;
    LToolCommand command{kUnzipTool, "-o", "-q", archivePath.c_str(), "-d", staging.Path()};
    command.captureOutput = true;
    LWaitHandler nobody;
    LToolProcess process;
    bool ok = LRunShellCommandReadOutput(process, command) &&
              process.Wait(progress ? *progress : static_cast<LWaitable&>(nobody)).ExitedWith(0);
    if (ok) {
        ReplaceEverything decider;
        ok = LMoveStagedTree(destination, staging.Path(), decider) == 0 && !decider.failed;
    }
    return ok;
}
