// The program's arguments once the main window exists: a lone archive and
// the argument forms of the desktop's services ("-zip", "-EmZip", "-unzip",
// "-extract", ...), compared without regard to case. The command words,
// and the forms that end the program when there is no display, never reach
// the window: the program's entry runs them without one.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/MainDialog.h"
#include "app/headless/LCommandWords.h"
#include "app/headless/LStartupForms.h"
#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"

namespace {

void Failed() { LNoteCommandWordStatus(LCommandWordStatus::Failed); }

bool Is(const char* argument, const char* form) { return strcasecmp(argument, form) == 0; }

}  // namespace

// ---- Start-up arguments ------------------------------------------------------------

void MainDialog::ProcessStartupArguments(char** argv, int argc) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return;
    startedWithArguments = true;
    if (argc == 2) {
        // A lone option is a mode of the program, taken before the window.
        if (argv[1][0] == '-') return;
        // Judged by what the archive classes read, not by the short list of
        // known types: .deb, .cab, .tbz2, numbered parts and the like open.
        if (LIsReadableArchiveFile(argv[1])) {
            OpenArchiveAtStartup(argv[1]);
            return;
        }
        LMessageBoxParams box;
        box.Init(view, "The file is either corrupt or not supported by Tessary.", "Not Supported");
        LMessageBox(box);
        // Only a program started for this file alone ends with it; a running
        // window keeps its archive.
        if (startedForOneDocument) RequestClose();
        return;
    }
    if (argv[2] == nullptr || argv[2][0] == 0) return;
    LShortString operand(argv[2]);
    LMakeOptionPathAbsolute(operand);
    const char* form = argv[1];
    if (Is(form, "-zip")) {
        ZipListedFiles(operand.c_str(), true);
    } else if (Is(form, "-EmZip")) {
        // The Send by E-mail command on the new archive, with its message
        // in the information bar.
        if (ZipListedFiles(operand.c_str(), true)) EmailArchive();
    } else if (Is(form, "-unzip")) {
        OpenArchive(operand.c_str(), true);
    } else if (Is(form, "-extract") || Is(form, "-extractip")) {
        ExtractAtStartup(operand.c_str(), Is(form, "-extract"));
        RequestClose();
    } else if (Is(form, "-compress")) {
        if (!ZipListedFiles(operand.c_str(), true)) Failed();
        RequestClose();
    } else if (Is(form, "-add")) {
        if (argc < 4 || argv[3] == nullptr || !OpenArchive(operand.c_str(), false)) {
            Failed();
        } else {
            LShortString list(argv[3]);
            LMakeOptionPathAbsolute(list);
            if (!ZipListedFiles(list.c_str(), false)) Failed();
        }
        RequestClose();
    }
}

void MainDialog::ExtractAtStartup(const char* path, bool intoArchiveFolder) {
    LShortString target;
    LStartupExtractTarget(path, intoArchiveFolder, target);
    if (!OpenArchive(path, true) || !LExtractArchiveInto(*archive, target.c_str())) Failed();
}

void MainDialog::OpenDocument(const char* path) {
    if (!path || !LFileExists(path)) return;
    char empty[] = "";
    char* argv[] = {empty, const_cast<char*>(path), nullptr};
    ProcessStartupArguments(argv, 2);
}

// ---- The listed files of the desktop's services --------------------------------------

bool MainDialog::ZipListedFiles(const char* listFile, bool createNew) {
    if (!archive || !archive->IsEditable() || listFile == nullptr) return false;
    // The list is the caller's file: read, never deleted.
    std::vector<std::string> paths;
    std::string reason;
    if (!LReadListFile(listFile, paths, reason)) {
        LMessageBoxParams box;
        box.Init(view, ("Nothing was added: " + reason).c_str(), "Error");
        LMessageBox(box);
        return false;
    }
    if (createNew) {
        LShortString path;
        if (!LListedFilesArchivePath(paths, path)) {
            LMessageBoxParams box;
            box.Init(view, "The archive could not be created.\r\nNo free name is left for it.",
                     "Error setting up the archive");
            LMessageBox(box);
            return false;
        }
        // A folder that cannot take the archive: another place, or the
        // window's work ends here.
        if (!ChooseWritableArchivePath(path)) {
            RequestClose();
            return false;
        }
        archive->errorText.Set("");
        if (!LoadArchiveFile(path.c_str(), false)) {
            LString message;
            message.Format("The archive could not be created.\r\n%s", lastError.c_str());
            LMessageBoxParams box;
            box.Init(view, message.c_str(), "Error setting up the archive");
            LMessageBox(box);
            return false;
        }
    }
    return AddListedPaths(paths);
}
