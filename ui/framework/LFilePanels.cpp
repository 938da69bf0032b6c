/*
 * Runs the folder, open and save choosers by filling a request, passing it through Run to the
 * installed runner and copying the answer into the caller's buffers. The filter is parsed first,
 * so the request carries ready groups and a valid first entry. Path and folder buffers hold
 * kLShortStringSize bytes; they are read for the start folder and name before the panel runs and
 * written only after acceptance. The save panel adds a loop: an unexpected extension is
 * questioned, and the answer may show the panel again.
 */
#include "ui/framework/LFilePanels.h"

#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/text/LString.h"
#include "foundation/text/LUtf.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "ui/framework/LFileDialogFilter.h"
#include "ui/framework/LWindow.h"

namespace {

// Borrowed, not owned: a runner must stay alive while it is installed here.
LFilePanelRunner* theRunner = nullptr;

// stat follows links, so a link to a folder counts as a folder. Null, empty and unreadable paths
// answer false.
bool IsFolder(const char* path) {
    struct stat status {};
    return path && *path && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Strictly less, because the terminating zero needs a byte too: with 4,096 bytes a path of 4,095
// fits and one of 4,096 does not.
bool Fits(const std::string& path) { return path.size() < kLShortStringSize; }

void CopyPath(char* outBuffer, const std::string& path) { Utf8SafeCopy(outBuffer, path.c_str(), kLShortStringSize); }

// The folder of a path: everything before its last separator, "/" for an
// item at the root.
std::string FolderOf(const char* path) {
    LShortString folder;
    PathGetFolder(folder, path);
    return folder.c_str();
}

// Brings the parent's window up, keeps the main menu disabled while the
// panel runs, and runs it.
bool Run(LFilePanelRequest& request) {
    if (LWindow* window = LGetWindowForView(request.parent)) {
        if (!LWindowIsVisible(window) || !LWindowIsActive(window)) window->ShowWindow(true);
    }
    if (!theRunner) return false;
    // Begin and End must stay paired: a return between them would leave the menu disabled.
    LMainMenuBeginDisable();
    const bool accepted = theRunner->RunFilePanel(request);
    LMainMenuEndDisable();
    // An acceptance without a path counts as a cancel, so callers can take chosen.front() once Run
    // answers true.
    return accepted && !request.chosen.empty();
}

// The type pop-up of a filter: the groups and the entry shown first.
struct ParsedFilter {
    std::vector<std::string> fileTypes;
    std::int32_t defaultGroup = 0;
    bool hasControl = false;
    std::vector<LFilePanelGroup> groups;
    const char* label = "";
};

ParsedFilter ParseForPanel(const char* filter, const char* defaultExtension, std::int32_t wantedGroup,
                           bool isSavePanel) {
    ParsedFilter parsed;
    std::vector<int> typeIndices;
    std::vector<std::string> groupNames;
    double widest = 0;
    LParseFileDialogFilter(&parsed.fileTypes, &typeIndices, &groupNames, defaultExtension, &parsed.defaultGroup,
                           &widest, filter);
    // A wanted group of 1 or more beats the default extension: asked for 2 with the extension in
    // group 1, entry 2 is shown first. With neither, 0 goes in and the control turns it into 1.
    const std::int32_t first = wantedGroup >= 1 ? wantedGroup : parsed.defaultGroup;
    LSavePanelFileTypesControl control(groupNames, parsed.fileTypes, typeIndices, first, widest, isSavePanel);
    if (!control.IsValid()) return parsed;
    parsed.hasControl = true;
    parsed.label = control.Label();
    for (std::size_t i = 0; i < groupNames.size(); ++i) {
        parsed.groups.push_back(LFilePanelGroup{groupNames[i], control.TypesOfItem(static_cast<int>(i))});
    }
    parsed.defaultGroup = control.GetSelectedGroup();
    return parsed;
}

enum class Verdict { kAccept, kRepeat, kCancel };

// The questions about the extension of a chosen name.
Verdict CheckExtension(LNativeView* parent, const std::string& chosen, const char* defaultExtension,
                       std::size_t fileTypeCount) {
    // Without a default extension there is nothing to compare with, and a name lacking an
    // extension passes unasked too.
    if (!defaultExtension || !*defaultExtension) return Verdict::kAccept;
    LShortString extension;
    PathGetExtension(extension, chosen.c_str());
    LMessageBoxParams params;
    if (extension.IsEmpty()) {
        params.Init(parent,
                    "You provided a file without an extension. Would you like to repeat the selection so you could "
                    "add one?",
                    "Selection Has No File Extension");
        params.button3.Set("Proceed Without An Extension");
    } else {
        if (fileTypeCount > 1) return Verdict::kAccept;
        // The chosen extension carries its dot. It is dropped when the default has none, so "ZIP"
        // meets "zip" and ".ZIP" meets ".zip"; case does not count.
        const char* chosenExtension = *defaultExtension == '.' ? extension.c_str() : extension.c_str() + 1;
        if (strcasecmp(chosenExtension, defaultExtension) == 0) return Verdict::kAccept;
        LShortString text, useText;
        text.Format("You provided a file with \"%s\" extension while the default is \"%s\". Would you like to "
                    "repeat the selection?",
                    extension.c_str(), defaultExtension);
        params.Init(parent, text.c_str(), "Selection Has Different File Extension");
        useText.Format("Use %s", extension.c_str());
        params.button3.Set(useText.c_str());
    }
    params.button1.Set("Repeat Selection");
    params.button2.Set("Cancel");
    // Button 3 means taking the name in both questions. An answer other than 1 or 3 cancels, so
    // the file is never accepted by default.
    switch (LMessageBox(params)) {
        case 1: return Verdict::kRepeat;
        case 3: return Verdict::kAccept;
        default: return Verdict::kCancel;
    }
}

// The request of an open panel (one file, files, or files and folders): its
// title, prompt, start folder and the type groups of the filter, the default
// group being the caller's as the filter's parser adjusts it.
struct OpenPanel {
    // parsed is filled before the body runs, which copies from it. A null group is passed on as 0
    // and leaves the choice to the default extension.
    OpenPanel(LNativeView* parent, const char* title, const char* folder, const char* filter,
              const char* defaultExtension, const char* prompt, const std::int32_t* group)
        : parsed(ParseForPanel(filter, defaultExtension, group ? *group : 0, false)) {
        request.kind = LFilePanelKind::kOpen;
        request.parent = parent;
        request.title = title ? title : "";
        request.prompt = prompt ? prompt : "";
        if (IsFolder(folder)) request.startFolder = folder;
        if (parsed.hasControl) {
            request.groups = parsed.groups;
            request.typeLabel = parsed.label;
            request.selectedGroup = parsed.defaultGroup;
        }
    }
    // The group the user left chosen, when the panel showed the types.
    void StoreGroup(std::int32_t* group) const {
        // Without the pop-up the request's group is no choice of the user, so the caller's number
        // stays.
        if (group && parsed.hasControl) *group = request.selectedGroup;
    }

    const ParsedFilter parsed;
    LFilePanelRequest request;
};

}  // namespace

LFilePanelRunner* LSetFilePanelRunner(LFilePanelRunner* runner) {
    LFilePanelRunner* previous = theRunner;
    theRunner = runner;
    return previous;
}

bool LShowChooseFolderPanel(LNativeView* parent, char* pathBuffer, const char* title, const bool* canCreateFolders,
                            const char* prompt, const char* preferredStart) {
    LFilePanelRequest request;
    request.kind = LFilePanelKind::kChooseFolder;
    request.parent = parent;
    request.title = title ? title : "";
    request.prompt = prompt && *prompt ? prompt : "Choose";
    request.filesSelectable = false;
    request.foldersSelectable = true;
    request.canCreateFolders = canCreateFolders ? *canCreateFolders : true;
    if (IsFolder(preferredStart)) {
        request.startFolder = preferredStart;
    } else if (IsFolder(pathBuffer)) {
        request.startFolder = pathBuffer;
    } else {
        LShortString documents;
        GetSpecialFolder(documents, LSpecialFolderKind::Documents, "Documents");
        request.startFolder = documents.c_str();
    }
    // The order matters: chosen may be empty until Run has answered true. On refusal pathBuffer is
    // left as it was.
    if (!Run(request) || !Fits(request.chosen.front())) return false;
    CopyPath(pathBuffer, request.chosen.front());
    return true;
}

bool LShowOpenPanelWithTypes(LNativeView* parent, LStringList* result, const char* title, char* folderBuffer,
                             const char* filter, const char* defaultExtension, const char* prompt,
                             std::int32_t* group, bool canChooseFolders) {
    OpenPanel panel(parent, title, folderBuffer, filter, defaultExtension, prompt, group);
    panel.request.multipleSelection = true;
    panel.request.foldersSelectable = canChooseFolders;
    if (!Run(panel.request)) return false;
    if (folderBuffer) CopyPath(folderBuffer, FolderOf(panel.request.chosen.front().c_str()));
    // Emptied only now, so a cancelled panel leaves the caller's list intact.
    result->Clear();
    for (const std::string& path : panel.request.chosen) {
        if (Fits(path)) result->Add(path.c_str());
    }
    panel.StoreGroup(group);
    return true;
}

bool LShowOpenFilesPanelWithTypes(LNativeView* parent, LStringList* result, const char* title, char* folderBuffer,
                                  const char* filter, const char* defaultExtension, const char* prompt,
                                  std::int32_t* group) {
    return LShowOpenPanelWithTypes(parent, result, title, folderBuffer, filter, defaultExtension, prompt, group, false);
}

bool LGetOpenFileName(LNativeView* owner, char* chosenPath, const char* title, char* folderBuffer, const char* filter,
                      const char* defaultExtension, const char* prompt, std::int32_t* group) {
    OpenPanel panel(owner, title, folderBuffer, filter, defaultExtension, prompt, group);
    if (!Run(panel.request)) return false;
    const std::string& path = panel.request.chosen.front();
    // A path cut to the buffer would name another item: the choice is refused.
    if (!Fits(path) || !chosenPath) return false;
    CopyPath(chosenPath, path);
    // With one buffer for both, writing the folder would overwrite the path just stored.
    if (folderBuffer && folderBuffer != chosenPath) CopyPath(folderBuffer, FolderOf(path.c_str()));
    panel.StoreGroup(group);
    return true;
}

bool LGetSaveFileName(LNativeView* owner, char* pathBuffer, const char* title, char* folderBuffer, const char* filter,
                      const char* defaultExtension) {
    // Takes the entry number, which this function has no use for; it is written and never read.
    std::int32_t scratch = -1;
    return LShowSavePanel(owner, pathBuffer, title, folderBuffer, filter, defaultExtension, &scratch);
}

bool LShowSavePanel(LNativeView* parent, char* pathBuffer, const char* title, char* folderBuffer, const char* filter,
                    const char* defaultExtension, std::int32_t* group) {
    const char* extension = defaultExtension ? defaultExtension : "";
    // Each round builds a new request from the caller's buffers, which change only on acceptance.
    // A repeat therefore proposes the same folder and name again, not the ones just chosen.
    for (;;) {
        LFilePanelRequest request;
        request.kind = LFilePanelKind::kSave;
        request.parent = parent;
        request.title = title ? title : "";

        std::string startFolder = folderBuffer ? folderBuffer : "";
        if (pathBuffer && *pathBuffer) {
            const std::string pathFolder = FolderOf(pathBuffer);
            if (!pathFolder.empty()) startFolder = pathFolder;
        }
        if (IsFolder(startFolder.c_str())) request.startFolder = startFolder;

        // The wanted group is 0: *group is only an output here, and the default extension picks
        // the first entry.
        const ParsedFilter parsed = ParseForPanel(filter, extension, 0, true);
        if (parsed.hasControl) {
            request.groups = parsed.groups;
            request.typeLabel = parsed.label;
            request.selectedGroup = parsed.defaultGroup;
        }

        LShortString name;
        if (!pathBuffer || !*pathBuffer || PathGetFileNameNoExt(name, pathBuffer) < 0 || name.IsEmpty()) name.Set("Untitled");
        request.name = name.c_str();
        // The dot is added only if missing: from "/work/report.txt" both "pdf" and ".pdf" propose
        // "report.pdf".
        if (*extension) {
            if (*extension != '.') request.name += '.';
            request.name += extension;
        }

        const bool accepted = Run(request);
        // Stored before the answer is looked at, so a cancelled panel changes *group as well.
        if (group) *group = parsed.hasControl ? request.selectedGroup : 0;
        if (!accepted) return false;
        const std::string chosen = request.chosen.front();
        if (!Fits(chosen)) return false;
        // The count covers the extensions of all groups: "*.zip;*.rar" makes 2, so a different
        // extension passes, while a missing one is still questioned.
        switch (CheckExtension(parent, chosen, extension, parsed.fileTypes.size())) {
            // continue restarts the for loop; the break below leaves just the switch and goes on
            // to the copies.
            case Verdict::kRepeat: continue;
            case Verdict::kCancel: return false;
            case Verdict::kAccept: break;
        }
        CopyPath(pathBuffer, chosen);
        if (folderBuffer) CopyPath(folderBuffer, FolderOf(chosen.c_str()));
        return true;
    }
}

bool LShowSavePanelNearFile(LNativeView* parent, char* pathBuffer, const char* title, const char* defaultExtension) {
    // A local buffer, since LShowSavePanel also writes the accepted folder back; that result is
    // dropped here.
    char folder[kLShortStringSize] = {};
    const std::string pathFolder = pathBuffer && *pathBuffer ? FolderOf(pathBuffer) : std::string();
    if (IsFolder(pathFolder.c_str())) {
        CopyPath(folder, pathFolder);
    } else {
        LShortString desktop;
        GetSpecialFolder(desktop, LSpecialFolderKind::Desktop, "Desktop");
        CopyPath(folder, desktop.c_str());
    }
    std::int32_t group = 0;
    // With a null filter there is no pop-up and the type count is 0, so an extension other than a
    // given default is questioned.
    return LShowSavePanel(parent, pathBuffer, title, folder, nullptr, defaultExtension, &group);
}

LFileType LGetFileType(const char* path) {
    struct stat status {};
    // lstat looks at the link itself, so a link to a folder is kSymbolicLink here though IsFolder
    // calls it a folder.
    if (!path || lstat(path, &status) != 0) return LFileType::kUnknown;
    // The mask strips the permission bits: octal 100644, a plain file, becomes 100000, which is
    // S_IFREG.
    switch (status.st_mode & S_IFMT) {
        case S_IFREG: return LFileType::kRegular;
        case S_IFDIR: return LFileType::kDirectory;
        case S_IFLNK: return LFileType::kSymbolicLink;
        case S_IFCHR: return LFileType::kCharacterSpecial;
        case S_IFBLK: return LFileType::kBlockSpecial;
        case S_IFSOCK: return LFileType::kSocket;
        case S_IFIFO: return LFileType::kPipe;
        default: return LFileType::kUnknown;
    }
}
