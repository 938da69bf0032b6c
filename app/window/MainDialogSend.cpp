// Handing the archive or files to other programs: sending by e-mail, the
// disc burner, the sibling converters, and the offer of a converter when
// media files are added.
#include <stdlib.h>
#include <strings.h>

#include <string>
#include <vector>

#include "app/dialogs/LConverterOffer.h"
#include "app/LSiblingInstall.h"
#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/settings/LSplitTest.h"
#include "net/dialogs/EmailArchiveDlg.h"
#include "services/LRelatedProgramLaunch.h"
#include "platform/cocoa/controls/LListViewFunctions.h"

namespace {

// Appends each file's extension to the list unless it is there already.
void NoteExtensions(const std::vector<std::string>& files, std::vector<std::string>* handled) {
    // A caller that does not need the extensions passes null.
    if (handled == nullptr) return;
    for (const std::string& file : files) {
        LShortString extension;
        PathGetExtension(extension, file.c_str());
        bool known = false;
        // The list grows while the loop runs, so repeats within one batch are caught too: "a.MP4"
        // and "b.mp4" add a single entry.
        for (const std::string& seen : *handled) known = known || strcasecmp(seen.c_str(), extension.c_str()) == 0;
        if (!known) handled->emplace_back(extension.c_str());
    }
}

void ShowArchiveMissing(void* owner, const char* path) {
    LString text;
    text.Format("The archive is missing at the following location: \"%s\".", path);
    LMessageBoxParams box;
    box.Init(owner, text.c_str(), "Archive Missing");
    LMessageBox(box);
}

}  // namespace

void MainDialog::EmailArchive() {
    if (!IsArchiveLoaded()) {
        ShowToolHint(3043);
        return;
    }
    // An archive can be loaded and its file gone from disk since, so the path is checked again
    // before the mail form opens.
    if (!LFileExists(currentArchivePath.c_str())) {
        ShowArchiveMissing(view, currentArchivePath.c_str());
        return;
    }
    const bool newForm = LSplitTestVariant("TESSARYNewemaildlgon", "TESSARYNewemaildlgoff");
    // "Sent" only once a server took it; a message the mail program composed
    // waits there for the user's Send.
    switch (SendArchiveByEmail(view, archive.get(), newForm)) {
    case LEmailSendOutcome::Sent:
        infoBar.Show("Email sent successfully.", nullptr, -1, nullptr, -1, nullptr, -1, 3098);
        break;
    case LEmailSendOutcome::Composed:
        infoBar.Show(kEmailComposedInMailProgram, nullptr, -1, nullptr, -1, nullptr, -1, 3098);
        break;
    // Ends without a word in the info bar, since nothing was handed over.
    case LEmailSendOutcome::NotSent:
        break;
    }
}

void MainDialog::BurnArchive() {
    if (!IsArchiveLoaded()) {
        ShowToolHint(3039);
        return;
    }
    std::vector<std::string> files;
    // A multi-volume zip is burned as all its volumes. If no volume names are known, the archive's
    // own path is used, so the burner gets at least one file.
    if (strcasecmp(currentArchiveExtension.c_str(), ".zip") == 0 && archive->multiVolume &&
        archive->volumeNames.count > 0) {
        for (std::uint64_t i = 0; i < archive->volumeNames.count; ++i) files.emplace_back(archive->volumeNames[i]);
    } else {
        files.emplace_back(currentArchivePath.c_str());
    }
    // Stays an empty text when the tree has no root.
    char label[kLShortStringSize] = {};
    LTreeNode* root = LTreeViewGetRoot(this, kMainFolderTree);
    if (root != nullptr) LTreeViewGetItemText(this, kMainFolderTree, root, label);
    LSiblingRun run;
    run.programName = "Flintdisc";
    run.files = files;
    run.arguments = LBurnerArguments(label, files);
    RunSibling(run);
}

// Returns true only when the program was started. The note tells what became of the user's files
// when it was not: with a note even a cancel is reported, without one a cancel ends silently.
bool MainDialog::RunSibling(LSiblingRun& run, const char* note) {
    LRunSiblingTask task(run.programName.c_str());
    // The task keeps a pointer to the caller's run, which must therefore live until DoModal
    // returns.
    task.argument = &run;
    task.DoModal(view);
    if (task.result == LTaskResult::Done) return true;
    if (task.result == LTaskResult::Cancelled && !note) return false;
    std::string installed;
    LString text;
    // Both texts take the program name as their one argument. The lookup also fills the installed
    // path, which the title below depends on, so it has to come first.
    text.Format(LFindRelatedProgram(run.programName.c_str(), installed) ? "%s could not be started."
                                                                        : "%s is not installed on this computer.",
                run.programName.c_str());
    const char* title = installed.empty() ? "Program Not Installed" : "Program Not Started";
    // While an add is in progress, the message is held back for TellNoticesAfterAdd. Text and note
    // are stored apart because it is not yet known whether the add will succeed, and the note may
    // claim that it did.
    if (note && *note && addSession_ != nullptr) {
        noticesAfterAdd_.push_back({text.c_str(), note, title});
        return false;
    }
    if (note && *note) text.AppendFormat(" %s", note);
    LMessageBoxParams box;
    box.Init(view, text.c_str(), title);
    LMessageBox(box);
    return false;
}

// Shows the messages RunSibling held back during an add. The note is joined on only if the files
// were really added; otherwise the user reads just that the program did not start.
void MainDialog::TellNoticesAfterAdd(bool added) {
    std::vector<SiblingNotice> notices;
    // The list is emptied before the first box opens, so each notice is shown once and one pushed
    // while a box is open cannot disturb the loop.
    notices.swap(noticesAfterAdd_);
    for (const SiblingNotice& notice : notices) {
        const std::string text = added ? notice.text + " " + notice.note : notice.text;
        LMessageBoxParams box;
        box.Init(view, text.c_str(), notice.title.c_str());
        LMessageBox(box);
    }
}

// The same files go into the run and into its argument text. The result is that of RunSibling:
// false means that the files were not handed over.
bool MainDialog::RunConverter(const char* programName, const std::vector<std::string>& files, const char* note) {
    LSiblingRun run;
    run.programName = programName;
    run.files = files;
    run.arguments = LConverterArguments(files);
    run.referral = "co";
    return RunSibling(run, note);
}

// These three drop the result, as RunSibling has already told the user about a failed start.
void MainDialog::RunVidmorrow(const std::vector<std::string>& files) { RunConverter("Vidmorrow", files); }
void MainDialog::RunLumbrant(const std::vector<std::string>& files) { RunConverter("Lumbrant", files); }
void MainDialog::RunTonevault(const std::vector<std::string>& files) { RunConverter("Tonevault", files); }

void MainDialog::RunSiblingProgram(std::int32_t id) {
    // File > Launch: the program by itself, with no argument text.
    const char* program = nullptr;
    // Two commands start the same program, and an unknown id starts nothing.
    switch (id) {
    case 3095:
    case 3100:
        program = "Flintdisc";
        break;
    case 3101:
        program = "Paperune";
        break;
    case 3102:
        program = "Lumbrant";
        break;
    case 3103:
        program = "Vidmorrow";
        break;
    case 3104:
        program = "Tonevault";
        break;
    default:
        return;
    }
    LSiblingRun run;
    run.programName = program;
    run.referral = "co";
    RunSibling(run);
}

// Splits the files between the converters and the add. On return toAdd holds what is still to be
// added, and the result is true if at least one converter took its group. The two lists must not
// be the same object, since toAdd is cleared before files is read.
bool MainDialog::OfferConverters(const std::vector<std::string>& files, std::vector<std::string>& toAdd,
                                 std::vector<std::string>* handled) {
    toAdd.clear();
    if (files.empty()) return false;
    const LConverterGroups groups = LSortForConverterOffers(files);
    // With no offer allowed, the files pass through unchanged and in their given order.
    if (!groups.anyAllowed) {
        toAdd = files;
        return false;
    }
    toAdd = groups.others;
    bool taken = false;
    // Holds references into the groups, so no file list is copied; the groups outlive the offers.
    struct Offer {
        const std::vector<std::string>& files;
        LConverterKind kind;
        const char* program;
    };
    const Offer offers[] = {{groups.images, LConverterKind::kImage, "Lumbrant"},
                            {groups.sounds, LConverterKind::kSound, "Tonevault"},
                            {groups.videos, LConverterKind::kVideo, "Vidmorrow"}};
    for (const Offer& offer : offers) {
        // An empty group asks no question. For the others the converter is started only after a
        // yes.
        if (offer.files.empty()) continue;
        // A converter that does not start leaves its files in the add: the
        // user's files are never dropped.
        if (LConverterOfferDialog::Ask(view, offer.kind) &&
            RunConverter(offer.program, offer.files, "The files were added without conversion.")) {
            NoteExtensions(offer.files, handled);
            taken = true;
        } else {
            toAdd.insert(toAdd.end(), offer.files.begin(), offer.files.end());
        }
    }
    // Disc tracks (".cda") get no offer and are added like any other file.
    toAdd.insert(toAdd.end(), groups.discTracks.begin(), groups.discTracks.end());
    // True does not mean that toAdd is empty. With two images accepted and one sound refused, the
    // result is true and the sound is still to be added.
    return taken;
}

// Runs in three steps: collect the selected names, extract them, then start the converter that
// belongs to the command with the paths of the extracted copies.
void MainDialog::CompressSelectedWith(std::int32_t id) {
    if (!archive || !archiveValid) return;
    // The selected files of the list, extracted into a private folder, go
    // to the converter; without a selection it starts with none.
    const QXFolderInfo* shown = ShownFolder();
    LStringList names(16);
    std::vector<std::string> files;
    if (shown != nullptr) {
        LListViewSelectedRowsIterator rows;
        rows.Begin(this, kMainFileList);
        // Next gives a negative value after the last selected row, which ends the loop.
        for (bool more = rows.HasItems(); more; more = rows.Next() >= 0) {
            const int row = rows.GetRow();
            if (row < 0) break;
            const QXFolderEntry* entry = EntryOfRow(row);
            LShortString full;
            // Folders are left out, as are names that cannot be joined to the shown folder's path.
            if (entry != nullptr && !entry->isFolder && PathJoin(full, shown->path.c_str(), entry->name.c_str())) names.Add(full.c_str());
        }
        rows.End();
    }
    LShortString destination;
    // mkdtemp creates the folder and writes its real name over the six X in the same buffer, so
    // from here on destination holds the path to extract into. A fresh name for each run keeps
    // copies from separate runs apart.
    if (names.count > 0 && !archive->temporaryFolder.IsEmpty() &&
        PathJoin(destination, archive->temporaryFolder.c_str(), "convertXXXXXX") && mkdtemp(destination.text) != nullptr) {
        LExtractOptions options;
        // If the extraction does not finish, no converter is started with part of the selection.
        if (archive->ExtractFiles(currentArchivePath.c_str(), destination.c_str(), &names, options) !=
            LArchiveResult::Done)
            return;
        for (std::uint64_t i = 0; i < names.count; ++i) {
            LShortString extracted;
            // Only copies found on disk are passed on. The folder is not removed here, because the
            // converter is given paths into it.
            if (PathJoin(extracted, destination.c_str(), names[i]) && LFileExists(extracted.c_str()))
                files.emplace_back(extracted.c_str());
        }
    }
    if (id == 3125) RunVidmorrow(files);
    if (id == 3126) RunLumbrant(files);
    if (id == 3127) RunTonevault(files);
}
