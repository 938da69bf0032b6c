#pragma once
// The file choosers: a folder chooser, the open panel and the save panel,
// each run modally over a framework window. Paths travel as zero-terminated
// UTF-8 in 4,096-byte buffers; a chosen path that does not fit is never cut:
// the choice is refused (the open panel leaves that item out).
//
// The panels themselves are shown by the installed LFilePanelRunner: the
// desktop layer installs one that shows a file dialog; tests install one that
// answers by script. Without one every panel answers as if cancelled.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LStringList.h"
#include "ui/framework/LNativeTypes.h"

enum class LFilePanelKind { kChooseFolder, kOpen, kSave };

// One entry of a panel's type pop-up.
struct LFilePanelGroup {
    std::string name;
    std::vector<std::string> types;  // extensions without "."; empty: every file
};

// What a panel is to show, and what the user chose.
struct LFilePanelRequest {
    LFilePanelKind kind = LFilePanelKind::kOpen;
    LNativeView* parent = nullptr;    // the panel is modal over this view's window
    std::string title;
    std::string prompt;               // the accept button's text; empty: the panel's own
    std::string startFolder;          // an existing folder, or empty: the panel's own choice
    std::string name;                 // save panel: the proposed name
    bool multipleSelection = false;
    bool filesSelectable = true;
    bool foldersSelectable = false;
    bool canCreateFolders = true;
    std::string typeLabel;            // the pop-up's label
    std::vector<LFilePanelGroup> groups;  // the type pop-up; empty: none, every file allowed
    std::int32_t selectedGroup = 0;   // from 1: in, the entry shown first; out, the entry chosen
    std::vector<std::string> chosen;  // out: the chosen paths (absolute)
};

class LFilePanelRunner {
public:
    virtual ~LFilePanelRunner() = default;
    // Shows the panel modally; true with request.chosen filled when the user
    // accepted, false when cancelled.
    virtual bool RunFilePanel(LFilePanelRequest& request) = 0;
};

// Installs a runner (null: none, every panel is cancelled) and answers the
// one it replaces; the caller keeps ownership.
LFilePanelRunner* LSetFilePanelRunner(LFilePanelRunner* runner);

// A folder chooser: one folder, files not selectable, folder creation per
// *canCreateFolders (allowed when null), the accept button `prompt` or
// "Choose". It starts in the preferred folder when that exists, else in the
// path's folder when that exists, else in the Documents folder. On OK the
// chosen folder goes into pathBuffer. Answers whether OK was pressed.
bool LShowChooseFolderPanel(LNativeView* parent, char* pathBuffer, const char* title, const bool* canCreateFolders,
                            const char* prompt, const char* preferredStart);

// An open panel for several items, files selectable and folders per the
// flag, starting in folderBuffer when that names a folder. With a filter that
// yields a group and a type, the type pop-up is shown, starting at *group
// when it is at least 1, else at the group holding the default extension,
// else at the first. On OK: folderBuffer receives the folder of the first chosen
// item ("/" for an item at the root), the list is emptied and receives every
// chosen path, and *group the chosen entry. Answers whether OK was pressed.
bool LShowOpenPanelWithTypes(LNativeView* parent, LStringList* result, const char* title, char* folderBuffer,
                             const char* filter, const char* defaultExtension, const char* prompt,
                             std::int32_t* group, bool canChooseFolders);
bool LShowOpenFilesPanelWithTypes(LNativeView* parent, LStringList* result, const char* title, char* folderBuffer,
                                  const char* filter, const char* defaultExtension, const char* prompt,
                                  std::int32_t* group);

// An open panel for one file, starting in folderBuffer when that names a
// folder, with the type pop-up as LShowOpenPanelWithTypes. On OK the chosen
// path goes into chosenPath, its folder into folderBuffer (when that is another
// buffer; "/" for a file at the root) and the chosen entry into *group.
// Cancelled, or a path that does not fit: false, nothing changed.
bool LGetOpenFileName(LNativeView* owner, char* chosenPath, const char* title, char* folderBuffer, const char* filter,
                      const char* defaultExtension, const char* prompt, std::int32_t* group);
// LShowSavePanel without asking for the chosen pop-up entry.
bool LGetSaveFileName(LNativeView* owner, char* pathBuffer, const char* title, char* folderBuffer, const char* filter,
                      const char* defaultExtension);

// A save panel. It starts in the folder of pathBuffer (when the path is set)
// or else folderBuffer, when that names a folder; it proposes the path's name
// without its extension ("Untitled" without one) followed by the default
// extension. *group receives the chosen pop-up entry (0 without a pop-up).
// A chosen name without an extension, or, when the filter has at most one
// type, with another extension than the default, is questioned: "Repeat
// Selection" shows the panel again, "Cancel" answers false, the third button
// takes the name as it is. Accepting copies the path into pathBuffer and its
// folder into folderBuffer and answers true.
bool LShowSavePanel(LNativeView* parent, char* pathBuffer, const char* title, char* folderBuffer, const char* filter,
                    const char* defaultExtension, std::int32_t* group);
// LShowSavePanel without a filter, starting in the path's folder when it
// exists, else on the Desktop.
bool LShowSavePanelNearFile(LNativeView* parent, char* pathBuffer, const char* title, const char* defaultExtension);

// What kind of item a path names (links not followed).
enum class LFileType {
    kUnknown,
    kRegular,
    kDirectory,
    kSymbolicLink,
    kCharacterSpecial,
    kBlockSpecial,
    kSocket,
    kPipe
};
// kUnknown when the item cannot be read.
LFileType LGetFileType(const char* path);
