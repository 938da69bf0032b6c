/*
 * Runs the start-up options that extract an archive or add listed files to one.
 * LRunStartupFormWithoutWindow recognises the option, lets LRefuseIncompleteStartupForm turn away
 * one that lacks operands, makes the operands absolute and passes them to RunExtractForm or
 * RunListedFilesForm. Those two return nothing: a failure leaves as a printed line and a noted
 * status, so the caller gets true for failed work as well.
 */
#include "app/headless/LStartupForms.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/headless/LArchiveAccess.h"
#include "app/headless/LCommandWords.h"
#include "app/headless/LGatheredFiles.h"
#include "app/headless/LHeadlessWork.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LNumberedPath.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"

namespace {

// The text goes through "%s" so that a percent sign in a file name is printed and not read as a
// format.
void Fail(const std::string& line) {
    LConsolePrintf("%s", line.c_str());
    LNoteCommandWordStatus(LCommandWordStatus::Failed);
}

void RunExtractForm(const char* path, bool intoArchiveFolder) {
    std::string reason;
    std::unique_ptr<LArchiveBase> archive = LOpenArchiveForWork(path, "", reason);
    LShortString target;
    LStartupExtractTarget(path, intoArchiveFolder, target);
    // A failed open and a failed extraction end in the same line. The archive is tested first
    // because LExtractArchiveInto takes a reference and needs an object.
    if (!archive || !LExtractArchiveInto(*archive, target.c_str())) Fail(std::string("Failed to extract ") + path + ".");
}

// With a null intoArchive a new archive is made at a place derived from the listed paths;
// otherwise the named one is opened and must be editable. Both branches leave archive and
// archivePath set for the shared adding step below.
void RunListedFilesForm(const char* listFile, const char* intoArchive) {
    std::vector<std::string> paths;
    std::string reason;
    if (!LReadListFile(listFile, paths, reason)) {
        Fail("Nothing was added: " + reason);
        return;
    }
    std::unique_ptr<LArchiveBase> archive;
    LShortString archivePath;
    if (intoArchive != nullptr) {
        archivePath.Set(intoArchive);
        archive = LOpenArchiveForWork(intoArchive, "", reason);
        // The archive did open in this case, so the refusal below needs a reason of its own.
        if (archive && !archive->IsEditable()) reason = "The archive cannot be changed.";
        if (!archive || !archive->IsEditable()) {
            Fail(std::string("Nothing was added to ") + intoArchive + ": " + reason);
            return;
        }
    } else {
        LShortString folder, made;
        // The order counts: the path is chosen, its folder is taken from it, and the folder is
        // tested before an archive is made there.
        if (!LListedFilesArchivePath(paths, archivePath) || !PathGetFolder(folder, archivePath.c_str()) ||
            !LDirectoryIsWritable(folder.c_str())) {
            Fail(std::string("The archive could not be created. The folder cannot be written to: ") + folder.c_str());
            return;
        }
        archive = LMakeArchiveFor(archivePath.c_str(), nullptr, made);
        if (!archive) {
            Fail(std::string("The archive could not be created. ") + made.c_str());
            return;
        }
    }
    // A copy, so that the space check keeps measuring beside this path even if the add changes the
    // archive object.
    const LShortString target = archive->path;
    const LTaskResult added = LAddListedFiles(
        nullptr, *archive, paths,
        [&target](const LStringList& files, std::uint64_t& total) {
            return LCheckSpaceForGatheredFiles(nullptr, files, target.c_str(), total);
        },
        reason);
    // A cancelled add is reported and cleaned up like a failed one; only Done leaves quietly.
    if (added != LTaskResult::Done) {
        LTellArchiveReason(*archive);
        // A new archive made at a free name is this run's own: it goes again.
        if (intoArchive == nullptr) unlink(archivePath.c_str());
        Fail(std::string("Nothing was added to ") + archivePath.c_str() + ": " + reason);
    }
}

}  // namespace

// Answers the lower-case literal from the list and not argv[1] itself, so callers can compare with
// strcmp: "-EXTRACT" gives "-extract".
const char* LEndingStartupForm(char** argv, int argc) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return nullptr;
    for (const char* form : {"-extract", "-extractip", "-compress", "-add"}) {
        if (strcasecmp(argv[1], form) == 0) return form;
    }
    return nullptr;
}

// For "/a/photos.zip" the target is the folder "/a", or "photos" inside it when intoArchiveFolder
// is set.
void LStartupExtractTarget(const char* path, bool intoArchiveFolder, LShortString& target) {
    PathGetFolder(target, path);
    if (intoArchiveFolder) {
        LShortString title, folder = target;
        PathGetFileNameNoExt(title, path);
        PathJoin(target, folder.c_str(), title.c_str());
    }
}

bool LExtractArchiveInto(LArchiveBase& archive, const char* target) {
    LMadeFolder made;
    if (!made.Make(target)) {
        std::fprintf(stderr, "%s cannot be made: %s\n", target, std::strerror(errno));
        return false;
    }
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAsk;
    // Any other result, a cancelled extraction included, goes on to the reason and the folder's
    // removal.
    if (archive.ExtractAll(archive.path.c_str(), target, options) == LArchiveResult::Done) return true;
    LTellArchiveReason(archive);
    // A folder made for this extraction goes again; one that was there
    // stays with what it held.
    made.RemoveWhenMade();
    return false;
}

// Collects the whole file before splitting it, so a path may cross the border between two reads.
// The paths are cleared first, so nothing of an earlier list remains after a failure.
bool LReadListFile(const char* listFile, std::vector<std::string>& paths, std::string& reason) {
    paths.clear();
    std::string text;
    FILE* file = listFile != nullptr ? std::fopen(listFile, "rb") : nullptr;
    if (file == nullptr) {
        reason = std::string("the list file ") + (listFile ? listFile : "") + " cannot be read: " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    // fread gives 0 at the end of the file and on an error alike. The stream's flag tells them
    // apart and must be read before fclose.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        // The fclose may have changed errno, so the message uses a fixed input error.
        reason = std::string("the list file ") + listFile + " cannot be read: " + std::strerror(EIO);
        return false;
    }
    // The comparison includes text.size() so that the piece after the last tab is taken too. For
    // "a", tab, "b" (3 characters) the pieces start at 0 and 2; then start becomes 4 and the loop
    // ends.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t tab = text.find('\t', start);
        if (tab == std::string::npos) tab = text.size();
        // Only tabs separate paths. Line ends are cut from both ends of a piece, while one in the
        // middle stays part of the name.
        std::string path = text.substr(start, tab - start);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        while (!path.empty() && (path.front() == '\n' || path.front() == '\r')) path.erase(0, 1);
        // Tested before the path is made absolute, and only for an exact "..": a piece such as
        // "../a" is kept.
        if (!path.empty() && path != "..") {
            LShortString absolute(path.c_str());
            LMakeOptionPathAbsolute(absolute);
            paths.emplace_back(absolute.c_str());
        }
        start = tab + 1;
    }
    if (paths.empty()) {
        reason = std::string("the list file ") + listFile + " names no files.";
        return false;
    }
    return true;
}

// Name and folder are chosen by two independent settings. Only the value "0" selects the stored
// defaults; an absent setting follows the listed files, with the first path's folder standing for
// all of them.
bool LListedFilesArchivePath(const std::vector<std::string>& paths, LShortString& path) {
    if (paths.empty()) return false;
    LShortString baseFolder;
    PathGetFolder(baseFolder, paths[0].c_str());
    char setting[kSettingsTextSize] = {};
    LShortString name;
    SettingsReadStringCurrentUser("Settings", "RightClickUseName", "", setting);
    if (std::strcmp(setting, "0") == 0) {
        SettingsReadStringCurrentUser("Settings", "DefaultSaveName", "MyZip", setting);
        // Covers a setting that is stored but empty, which would otherwise leave the archive
        // without a name.
        name.Set(setting[0] != 0 ? setting : "MyZip");
    } else if (paths.size() == 1) {
        // A folder keeps its full name, so "photos.old" is not cut to "photos"; a file loses its
        // extension.
        if (LFolderExists(paths[0].c_str())) {
            PathGetFileName(name, paths[0].c_str());
        } else {
            PathGetFileNameNoExt(name, paths[0].c_str());
        }
    } else {
        PathGetFileName(name, baseFolder.c_str());
        if (name.IsEmpty()) {
            name.Set("MyZip");
            LShortString candidate;
            // Tries names until one is free in the base folder. If "MyZip.zip" and "MyZip(1).zip"
            // exist, the name goes from "MyZip" to "MyZip(1)" to "MyZip(2)" and stays there.
            for (int number = 1; PathJoin(candidate, baseFolder.c_str(), name.c_str(), ".zip") &&
                                 LFileExists(candidate.c_str());
                 ++number) {
                name.Format("MyZip(%d)", number);
            }
        }
    }
    LShortString folder;
    SettingsReadStringCurrentUser("Settings", "RightClickUsePath", "", setting);
    if (std::strcmp(setting, "0") == 0) {
        SettingsReadStringCurrentUser("Settings", "DefaultSavePath", "", setting);
        folder.Set(setting);
    } else {
        folder = baseFolder;
    }
    // Reached when "DefaultSavePath" is empty or the first listed path has no folder part.
    if (folder.IsEmpty()) GetDocumentsFolder(folder);
    return LMakeUniqueNumberedPath(path, folder.c_str(), name.c_str(), ".zip");
}

bool LRefuseIncompleteStartupForm(char** argv, int argc, std::string& reason) {
    const char* form = LEndingStartupForm(argv, argc);
    if (form == nullptr) return false;
    // The count is tested first so that argv is not read past its end; a null or empty operand
    // counts as missing too.
    const auto missing = [&](int index) { return argc <= index || argv[index] == nullptr || argv[index][0] == 0; };
    // The option as the user typed it, whatever its case.
    const std::string typed = argv[1];
    if (missing(2)) {
        reason = typed + " needs " +
                 (std::strcmp(form, "-compress") == 0 ? "a list file."
                  : std::strcmp(form, "-add") == 0    ? "an archive and a list file."
                                                      : "an archive.");
    } else if (std::strcmp(form, "-add") == 0 && missing(3)) {
        LShortString archive(argv[2]);
        LMakeOptionPathAbsolute(archive);
        reason = typed + " needs a list file after the archive " + archive.c_str() + ".";
    } else {
        return false;
    }
    std::fprintf(stderr, "%s\n", reason.c_str());
    std::fflush(stderr);
    LNoteCommandWordStatus(LCommandWordStatus::Usage);
    return true;
}

bool LRunStartupFormWithoutWindow(char** argv, int argc) {
    const char* form = LEndingStartupForm(argv, argc);
    if (form == nullptr) return false;
    LUnattendedWork unattended;
    std::string reason;
    if (LRefuseIncompleteStartupForm(argv, argc, reason)) return true;
    // argv[2] needs no test of its own, since the refusal above has ruled out a missing operand;
    // the same goes for argv[3] under "-add".
    LShortString operand(argv[2]);
    LMakeOptionPathAbsolute(operand);
    if (std::strcmp(form, "-extract") == 0 || std::strcmp(form, "-extractip") == 0) {
        RunExtractForm(operand.c_str(), std::strcmp(form, "-extract") == 0);
    } else if (std::strcmp(form, "-compress") == 0) {
        RunListedFilesForm(operand.c_str(), nullptr);
    } else {
        LShortString list(argv[3]);
        LMakeOptionPathAbsolute(list);
        // The operands change places: "-add" names the archive first, while RunListedFilesForm
        // takes the list first.
        RunListedFilesForm(list.c_str(), operand.c_str());
    }
    LUnattendedWork::TellInterruption();
    return true;
}
