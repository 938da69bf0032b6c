// The program's arguments once the main window exists: a lone archive and
// the argument forms of the desktop's services ("-zip", "-EmZip", "-unzip",
// "-extract", ...), compared without regard to case. The command words,
// and the forms that end the program when there is no display, never reach
// the window: the program's entry runs them without one.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/headless/LSaveLocation.h"
#include "app/headless/LCommandWords.h"
#include "app/headless/LGatheredFiles.h"
#include "app/headless/LStartupForms.h"
#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LModalRun.h"
#include "ui/framework/LFilePanels.h"

namespace {

void Failed() { LNoteCommandWordStatus(LCommandWordStatus::Failed); }

bool IsForm(const char* argument, const char* form) { return strcasecmp(argument, form) == 0; }

}  // namespace

// ---- Start-up arguments ------------------------------------------------------------

void MainDialog::ProcessStartupArguments(char** argv, int argc) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return;
    startedWithArguments = true;
    // A form without what it works on is refused as it is without a
    // display, and in a box, and the program ends.
    std::string refusal;
    if (LRefuseIncompleteStartupForm(argv, argc, refusal)) {
        LWindowShowError(this, refusal.c_str());
        RequestClose();
        return;
    }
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
        // window keeps its archive, and one that another start handed a
        // document to meanwhile stays for it.
        if (startedForOneDocument && heldDocuments.empty()) RequestClose();
        return;
    }
    if (argv[2] == nullptr || argv[2][0] == 0) return;
    LShortString operand(argv[2]);
    LMakeOptionPathAbsolute(operand);
    const char* form = argv[1];
    if (IsForm(form, "-zip")) {
        ZipListedFiles(operand.c_str(), true);
    } else if (IsForm(form, "-EmZip")) {
        // The Send by E-mail command on the new archive, with its message
        // in the information bar.
        if (ZipListedFiles(operand.c_str(), true)) EmailArchive();
    } else if (IsForm(form, "-unzip")) {
        OpenArchive(operand.c_str(), true);
    } else if (IsForm(form, "-extract") || IsForm(form, "-extractip")) {
        ExtractAtStartup(operand.c_str(), IsForm(form, "-extract"));
        RequestClose();
    } else if (IsForm(form, "-compress")) {
        if (!ZipListedFiles(operand.c_str(), true)) Failed();
        RequestClose();
    } else if (IsForm(form, "-add")) {
        if (!OpenArchive(operand.c_str(), false)) {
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

bool MainDialog::ReadyForInstanceRequests() {
    // The open in progress asks again once it ends; so does a rename typed
    // in the tree and not yet made, which would otherwise look for its
    // folder in the archive handed over.
    if (opening || pendingRename_.waiting) return false;
    // A pop-up menu or a drag runs a loop of its own, where commands pass:
    // the archive must not change under the user's gesture. Looked at again
    // shortly, as neither says when it ends.
    if (LMenuOrDragRunning()) {
        SetTimer(kInstanceRequestsTimer, 250);
        return false;
    }
    return true;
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
        LShortString named;
        if (!LListedFilesArchivePath(paths, named)) {
            LMessageBoxParams box;
            box.Init(view, "The archive could not be created.\r\nThe listed files have no folder to name it after.",
                     "Error setting up the archive");
            LMessageBox(box);
            return false;
        }
        // Until the folder takes the archive, the user chooses another
        // place; without one the window closes.
        char path[kLShortStringSize] = {};
        std::snprintf(path, sizeof path, "%s", named.c_str());
        while (!LValidateSaveLocation(view, path, true)) {
            static const char kZipFilter[] = "Zip file (*.zip)\0*.zip\0";
            char folder[kLShortStringSize] = {};
            if (!LGetSaveFileName(view, path, "Change Archive Location", folder, kZipFilter, "zip")) {
                RequestClose();
                return false;
            }
        }
        archive->errorText.Set("");
        if (!LoadArchiveFile(path, false)) {
            LString message;
            message.Format("The archive could not be created.\r\n%s", lastError.c_str());
            LMessageBoxParams box;
            box.Init(view, message.c_str(), "Error setting up the archive");
            LMessageBox(box);
            return false;
        }
    }
    const LTaskResult added = LAddListedFiles(
        view, *archive, paths,
        [this](const LStringList& files, std::uint64_t& total) {
            switch (CheckSpaceForFiles(files, total)) {
            case LSpaceCheck::GoOn: return LTaskResult::Done;
            case LSpaceCheck::Cancelled: return LTaskResult::Cancelled;
            case LSpaceCheck::NoSpace: break;
            }
            return LTaskResult::Failed;
        },
        reason);
    if (added == LTaskResult::Failed && reason != kLListedFilesNoSpaceText) {
        LMessageBoxParams box;
        box.Init(view, "Error adding files to archive.", "Error");
        box.informativeText = reason.c_str();
        LMessageBox(box);
    }
    const LShortString archivePath = currentArchivePath;
    if (LFileExists(archivePath.c_str())) OpenArchive(archivePath.c_str(), true);
    return added == LTaskResult::Done;
}
