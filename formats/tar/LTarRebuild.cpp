#include "formats/tar/LTarRebuild.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/sevenzip/L7ZipCommandLine.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/threads/LWaitable.h"

namespace {

// The names at the top of the tree, one a line: the tool takes each with
// everything below it. Dotted: the one name ".", which the tool stores as
// "./" with everything below it under "./".
bool WriteListFile(const std::string& tree, const std::string& listFile, bool dotted) {
    std::vector<std::string> names;
    DIR* dir = opendir(tree.c_str());
    if (dir == nullptr) return false;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    if (dotted) names = {"."};
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    const int fd = open(listFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = LWriteAll(fd, text.data(), text.size());
    return close(fd) == 0 && written;
}

LToolCommand ToolCommand(const std::vector<std::string>& argv, const std::string& folder) {
    LToolCommand command(argv);
    command.workingFolder = folder;
    // One look at the time zone file instead of one per stored time.
    if (std::getenv("TZ") == nullptr) command.environment.emplace_back("TZ", ":/etc/localtime");
    return command;
}

// One run of the tool to its end: LTaskResult::Done when it reported success.
LTaskResult RunTool(LWaitable& progress, const LToolCommand& command, std::string& errorText) {
    L7ZipCommandLine tool;
    if (tool.Start(command)) tool.Wait(progress);
    const L7ZipVerdict verdict = tool.Verdict(true);
    if (verdict.outcome == L7ZipOutcome::Cancelled) return LTaskResult::Cancelled;
    if (verdict.outcome != L7ZipOutcome::Ok) {
        errorText = "The archive could not be rebuilt. " + verdict.message;
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

// The name of the tar inside a compressed archive ("x.tar" for x.tgz and x.tar.gz).
std::string InnerTarName(const std::string& archivePath) {
    LShortString fileName;
    PathGetFileName(fileName, archivePath.c_str());
    LShortString title;
    PathGetFileNameNoExt(title, fileName.c_str());
    std::string inner = title.IsEmpty() ? "archive" : title.c_str();
    if (inner.size() < 4 || strcasecmp(inner.c_str() + inner.size() - 4, ".tar") != 0) inner += ".tar";
    return inner;
}

}  // namespace

LTaskResult LTarRebuildArchive(LWaitable& progress, LTarRebuildJob& job) {
    job.errorText.clear();
    struct stat before {};
    const bool existed = stat(job.archivePath.c_str(), &before) == 0;

    // The list file and the temporary tar in a private folder inside the
    // scratch folder; the new archive in one beside the archive.
    LSiblingTemporaryFolder scratch;
    LSiblingTemporaryFolder staging;
    if (!scratch.Create((job.scratchFolder + "/list").c_str()) || !staging.Create(job.archivePath.c_str())) {
        job.errorText = "The archive could not be rebuilt: no private folder could be made.";
        return LTaskResult::Failed;
    }
    LShortString fileName;
    PathGetFileName(fileName, job.archivePath.c_str());
    const std::string staged = std::string(staging.Path()) + "/" + fileName.c_str();
    const std::string tar = job.gzip ? std::string(scratch.Path()) + "/" + InnerTarName(job.archivePath) : staged;

    LTaskResult code = LTaskResult::Done;
    if (job.writeTar) {
        code = job.writeTar(progress, tar, job.errorText);
    } else {
        const std::string listFile = std::string(scratch.Path()) + "/list.txt";
        if (!WriteListFile(job.tree, listFile, job.dotted)) {
            job.errorText = "The archive could not be rebuilt: the list of its items could not be written.";
            return LTaskResult::Failed;
        }
        std::vector<std::string> pack = {job.toolPath, "a", "-ttar", "-snl", "-spd", "-y", "-scsUTF-8"};
        // The names as listed, "./" and all.
        if (job.dotted) pack.emplace_back("-spf");
        pack.insert(pack.end(), {tar, "@" + listFile});
        code = RunTool(progress, ToolCommand(pack, job.tree), job.errorText);
    }
    if (code == LTaskResult::Done && job.gzip) {
        code = RunTool(progress, ToolCommand({job.toolPath, "a", "-tgzip", "-y", "-spd", staged, "--", tar}, ""),
                       job.errorText);
    }
    if (code != LTaskResult::Done) return code;

    // The new archive takes the old one's place (and mode) in one step,
    // unless the old one changed while it was rebuilt.
    switch (LCommitStagedFile(staged.c_str(), job.archivePath.c_str(), existed ? &before : nullptr)) {
        case LStagedCommit::Done: break;
        case LStagedCommit::TargetChanged:
            job.errorText = "The archive could not be rebuilt: it was changed by another program meanwhile.";
            return LTaskResult::Failed;
        case LStagedCommit::Failed:
            job.errorText = "The archive could not be rebuilt: the new archive could not take its place.";
            return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}
