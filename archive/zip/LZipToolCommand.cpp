/*
 * Deletes entries from zip archives and unpacks archives by running the system's zip and unzip
 * tools. A deletion fills an LZipToolCommand, turns the name into a pattern that zip takes
 * literally, and clears the record once the tool succeeds. Unpacking goes through a temporary
 * staging folder, from which the entries are moved one by one into the destination by
 * LExtractDestination. Failures are reported as a plain false, without a reason.
 */
#include "archive/zip/LZipToolCommand.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

constexpr const char* kZipTool = "/usr/bin/zip";
constexpr const char* kUnzipTool = "/usr/bin/unzip";

bool Run(LToolCommand command, LWaitable* progress) {
    command.captureOutput = true;
    LWaitHandler nobody;
    LToolResult result = LRunTool(command, progress ? *progress : static_cast<LWaitable&>(nobody));
    return result.ExitedWith(0);
}

// zip -d, with its temporary archive beside the archive.
bool RunZipDelete(LZipToolCommand& record, const std::string& pattern, LWaitable* progress) {
    // The folder is empty when the archive path has no separator, meaning the current folder.
    const char* temporaryFolder = record.archiveFolder.IsEmpty() ? "." : record.archiveFolder.c_str();
    LToolCommand command{kZipTool, "-q", "-b", temporaryFolder, "-d", record.archivePath.c_str(), "--", pattern};
    if (!Run(command, progress)) return false;
    // Reached only on success; after a failure the record keeps its values.
    record.Init(nullptr);
    return true;
}

// Moves everything below the staged folder into the destination, folders
// first, each entry under the extraction rules.
bool MoveTreeIn(LExtractDestination& destination, const std::string& staging, const std::string& relative,
                int depth) {
    // Bounds the recursion; a tree nested deeper makes the whole move report failure.
    if (depth > kLMaxTreeDepth) return false;
    std::string folder = relative.empty() ? staging : staging + "/" + relative;
    LDirectoryIteratorAll it;
    if (!it.OpenFolderNoFollow(folder.c_str())) return false;
    // Failures are remembered while the loop goes on, so one bad entry does not hold back the
    // others. In the lines below the call stands left of "&& ok" so that it runs even after an
    // earlier failure.
    bool ok = true;
    std::vector<std::string> subfolders;
    do {
        if (it.IsDotEntry()) continue;
        std::string name = relative.empty() ? std::string(it.Name()) : relative + "/" + it.Name();
        struct stat st;
        if (!it.EntryStatus(&st)) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // The folder is made before the recursion moves its contents; it is queued even if
            // that fails.
            ok = destination.CreateFolder(name.c_str()) == 0 && ok;
            subfolders.push_back(name);
        } else {
            ok = destination.MoveIn(staging.c_str(), name.c_str(), name.c_str(), true) == 0 && ok;
        }
    } while (it.Next());
    for (const std::string& sub : subfolders) ok = MoveTreeIn(destination, staging, sub, depth + 1) && ok;
    return ok;
}

}  // namespace

// Resets every field set here to its default before looking at the path, so callers must fill in
// names and password afterwards. A null path leaves an empty record.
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
    // Finds the last separator of either kind. "/a/b.zip" gives the folder "/a", "/b.zip" gives
    // "/", and "b.zip" leaves it empty.
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') last = p;
    if (last == nullptr) return;
    if (last == path)
        archiveFolder = "/";
    else
        archiveFolder.Set(std::string_view(path, static_cast<std::size_t>(last - path)));
}

std::string LZipToolPattern(const char* name) {
    std::string pattern;
    if (name == nullptr) return pattern;
    if (name[0] == '-') pattern = "./";
    // A backslash goes before each wildcard character so that zip matches it literally: a[1]*.txt
    // becomes a\[1\]\*.txt.
    for (const char* p = name; *p; ++p) {
        if (std::strchr("[]*?\\", *p)) pattern += '\\';
        pattern += *p;
    }
    return pattern;
}

bool ZipToolDeleteEntry(const char* archivePath, const char* entryName, const char* password, LWaitable* progress) {
    if (archivePath == nullptr || entryName == nullptr || *entryName == 0) return false;
    LZipToolCommand record;
    record.Init(archivePath);
    record.entryName = entryName;
    record.password = password ? password : "";
    return RunZipDelete(record, LZipToolPattern(entryName), progress);
}

bool ZipToolDeleteFolder(const char* archivePath, const char* folderName, const char* password, LWaitable* progress) {
    if (archivePath == nullptr || folderName == nullptr) return false;
    std::string folder = folderName;
    for (char& c : folder)
        if (c == '\\') c = '/';
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return false;
    LZipToolCommand record;
    record.Init(archivePath);
    record.folderPath.Set(std::string_view(folder));
    record.password = password ? password : "";
    return RunZipDelete(record, LZipToolPattern(folder.c_str()) + "/*", progress);
}

bool LZipToolCommand::RunUnzip(const char* destinationFolder, LWaitable* progress) {
    LExtractDestination destination;
    if (destinationFolder == nullptr || destination.Open(destinationFolder) != 0) return false;
    LShortString staging;
    // Staging lies inside the destination folder, under a unique name that mkdtemp fills in.
    if (!PathJoin(staging, destinationFolder, ".unzip-XXXXXX") || mkdtemp(staging.text) == nullptr) return false;
    // With -o unzip overwrites without asking, so it does not stop at a prompt.
    LToolCommand command{kUnzipTool, "-o", "-q", archivePath.c_str(), "-d", staging.c_str()};
    // Nothing is moved unless unzip exits with 0. The staging folder is removed in either case,
    // but a move that fails midway leaves the entries already moved in the destination.
    bool ok = Run(command, progress) && MoveTreeIn(destination, staging.c_str(), std::string(), 0);
    LDeleteFolderTreeForce(staging.c_str());
    return ok;
}
