/*
 * Copies or unpacks components the user does not have yet into the user's components folder, and
 * gives a components tree private modes. The bundle's own path is built first and handed to the
 * general folder installer, which walks the top-level entries and leaves each one's name, kind and
 * way of installing to a helper. Nothing is reported: a step that fails returns early and the loop
 * goes on with the next entry. Setting modes is a separate pass that the install does not start.
 */
#include "app/headless/LBundleComponents.h"

#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/components/LComponentInstall.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LBundle.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"

namespace {

// Relies on Open answering true when it stands on a first entry, as the loop in
// LInstallComponentsFromFolder does too.
bool FolderHasEntries(const char* folder) {
    LDirectoryIterator entries;
    return entries.Open(folder, "*");
}

void InstallEntry(const char* entryPath, const char* sharedFolder) {
    LShortString name;
    if (PathGetFileNameNoExt(name, entryPath) < 0 || std::strcmp(name.text, "arm64") == 0) return;
    std::size_t length = std::strlen(name.text);
    // One letter at most is cut: "toola.zip" gives "toola", then "tool". A bare "a" or "i" becomes
    // empty and is dropped by the next test.
    if (length > 0 && (name.text[length - 1] == 'a' || name.text[length - 1] == 'i')) name.text[--length] = 0;
    if (length == 0) return;
    LShortString installed;
    // A component that already resolves is kept, so a repeated run does not overwrite it.
    if (ResolveComponentPath(name.text, installed)) return;

    LShortString target;
    if (!PathJoin(target, sharedFolder, name.text)) return;
    struct stat status;
    // lstat describes a link itself, so a link to a folder does not enter the folder branch.
    if (lstat(entryPath, &status) != 0) return;
    if (S_ISDIR(status.st_mode)) {
        if (FolderHasEntries(entryPath)) LCopyFolderTree(entryPath, target.text);
        return;
    }
    LShortString extension;
    if (PathGetExtension(extension, entryPath) && strcasecmp(extension.text, ".zip") == 0) {
        InstallDownloadedComponent(name.text, entryPath, false);
        return;
    }
    LCopyFileReplacing(entryPath, target.text);
}

}  // namespace

void InstallComponentsFromBundle() {
    LShortString resources, bundled, bundleComponents;
    if (!LGetResourcesPath(resources) || !PathJoin(bundled, resources.text, "resources") ||
        !PathJoin(bundleComponents, bundled.text, "components"))
        return;
    LInstallComponentsFromFolder(bundleComponents.text);
}

void LInstallComponentsFromFolder(const char* bundleComponents) {
    if (access(bundleComponents, F_OK) != 0) return;
    LShortString sharedFolder;
    if (!GetComponentsFolder(sharedFolder)) return;
    LDirectoryIterator entries;
    if (!entries.Open(bundleComponents, "*")) return;
    // Open already stands on the first entry, so Next comes after the body; a while loop on Next
    // would lose that entry.
    do {
        LShortString entryPath;
        if (entries.EntryPath(entryPath)) InstallEntry(entryPath.text, sharedFolder.text);
    } while (entries.Next());
}

void OpenComponentsFolderPermissions() {
    LShortString folder;
    if (!GetComponentsFolder(folder)) return;
    LSetComponentsTreeModes(folder.text);
}

void LSetComponentsTreeModes(const char* folder) {
    struct stat status;
    if (lstat(folder, &status) != 0 || !S_ISDIR(status.st_mode)) return;
    chmod(folder, 0700);
    LFolderWalker walker{LFolderWalkPolicy{}};
    walker.onEntry = [](const LFolderWalkEntry& entry) {
        // chmod follows links, so going on here would change a file that may lie outside the tree.
        if (entry.isLink) return LFolderWalkStep::Continue;
        if (entry.isFolder) {
            chmod(entry.path.c_str(), 0700);
        } else if (S_ISREG(entry.status.st_mode)) {
            // Any execute bit counts: 0744 becomes 0755, while 0640 becomes 0600.
            chmod(entry.path.c_str(), (entry.status.st_mode & 0111) ? 0755 : 0600);
        }
        return LFolderWalkStep::Continue;
    };
    walker.Walk(folder);
}
