/*
 * Maps component names to places on the system through a fixed table and tests whether something
 * usable is there. ResolveComponentPath is the core: it finds the table entry, tries the system's
 * or the program's own place, then a copy installed on demand. LEnsureComponent adds a download
 * when that fails and a message for the user when the download does not help. The test root, an
 * empty string in normal use, shifts the places of tools and bundle libraries.
 */
#include "foundation/components/LComponents.h"

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/components/LComponentInstall.h"
#include "foundation/files/LBundle.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/threads/LTaskResult.h"

namespace {

enum class ComponentKind {
    Tool,           // an executable at a fixed path
    Library,        // a shared object found by dlopen's search
    BundleLibrary,  // a shared object installed with the program
};

struct Component {
    const char* name;
    std::size_t prefixLength;  // > 0: any name beginning with that many bytes of `name`, any case
    ComponentKind kind;
    const char* location;      // tool path, library name, or file name in the bundle's library folder
    const char* description;
    const char* package;       // null for the program's own files
};

// FindComponent takes the first match, so an entry with a prefix hides later entries whose names
// begin the same way. The component's name here is also its file or folder name among the
// downloaded components.
const Component kComponents[] = {
    {"7za3x64", 0, ComponentKind::Tool, "/usr/bin/7zz", "The 7-Zip tool", "7zip"},
    {"minizip2x64", 0, ComponentKind::Library, "libminizip.so.1", "The minizip library", "libminizip1"},
    {"zlib", 4, ComponentKind::Library, "libz.so.1", "The zlib library", "zlib1g"},
    {"zipcloak3x64", 0, ComponentKind::Tool, "/usr/bin/zipcloak", "The zipcloak tool", "zip"},
    {"par2", 0, ComponentKind::Tool, "/usr/bin/par2", "The par2 tool", "par2"},
    {"infozip", 7, ComponentKind::Tool, "/usr/bin/unzip", "The unzip tool", "unzip"},
    {"dmg2img", 0, ComponentKind::Tool, "/usr/bin/dmg2img", "The disk-image converter", "dmg2img"},
    {"arj", 0, ComponentKind::Tool, "/usr/bin/arj", "The arj tool", "arj"},
    {"libunrarx64", 0, ComponentKind::BundleLibrary, "libunrarx64.so", "The rar library", nullptr},
    // The rar loader asks for the library by its file name.
    {"libunrarx64.dylib", 0, ComponentKind::BundleLibrary, "libunrarx64.so", "The rar library", nullptr},
};

std::string& TestRoot() {
    // Being a local static, it is constructed on first use, whichever static initialiser asks
    // first.
    static std::string root;
    return root;
}

const Component* FindComponent(const char* name) {
    if (name == nullptr) return nullptr;
    for (const Component& component : kComponents) {
        // "zlib" with length 4 matches "ZLIB1" as well as "zlib"; "par2" with length 0 matches
        // exactly "par2", in that case only.
        if (component.prefixLength > 0 ? strncasecmp(name, component.name, component.prefixLength) == 0
                                       : std::string(name) == component.name) {
            return &component;
        }
    }
    return nullptr;
}

// The component's place; false when it cannot be formed.
bool ComponentPlace(const Component& component, LShortString& path) {
    switch (component.kind) {
        case ComponentKind::Tool:
            // With the root "/tmp/r", "/usr/bin/par2" becomes "/tmp/r/usr/bin/par2"; with an empty
            // root it stays as it is.
            return path.Set((TestRoot() + component.location).c_str());
        case ComponentKind::Library:
            // A bare library name, not a path: the loader searches for it, so the test root has no
            // effect on libraries.
            return path.Set(component.location);
        case ComponentKind::BundleLibrary: {
            LShortString folder;
            if (!TestRoot().empty()) {
                if (!folder.Set((TestRoot() + "/lib/tessary").c_str())) return false;
            } else if (!LGetBundleLibraryPath(folder)) {
                return false;
            }
            return PathJoin(path, folder.c_str(), component.location);
        }
    }
    return false;
}

bool IsPresent(const Component& component, const char* place) {
    struct stat info {};
    switch (component.kind) {
        case ComponentKind::Tool:
            // stat follows links, so a tool that the system provides as a link to the real program
            // counts; FindDownloaded uses lstat and does not accept links.
            return stat(place, &info) == 0 && S_ISREG(info.st_mode) && access(place, X_OK) == 0;
        case ComponentKind::BundleLibrary:
            return stat(place, &info) == 0 && S_ISREG(info.st_mode);
        case ComponentKind::Library: {
            // Asking the dynamic loader itself finds the library wherever the
            // system keeps it.
            void* handle = dlopen(place, RTLD_LAZY | RTLD_LOCAL);
            // The handle serves only as proof that the library loads, and is closed again at once;
            // whoever uses the library has to open it by the answered path.
            if (handle == nullptr) return false;
            dlclose(handle);
            return true;
        }
    }
    return false;
}

// A component installed on demand: <components>/<name> as a file, or a
// folder holding the file named like the system's (e.g. "7za3x64/7zz").
// Looked up without creating the components folder.
bool FindDownloaded(const Component& component, LShortString& path) {
    // Libraries that belong to the program are not installed on demand, so a file of that name in
    // the components folder is ignored.
    if (component.kind == ComponentKind::BundleLibrary) return false;
    LShortString data, folder, item;
    if (!GetDataFolder(data) || !PathJoin(folder, data.c_str(), "Orvel Software/Components") ||
        !PathJoin(item, folder.c_str(), component.name)) {
        return false;
    }
    struct stat info {};
    if (lstat(item.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) {
        // For "/usr/bin/7zz" the inner name is "7zz"; "libz.so.1" has no slash and is used whole.
        const char* slash = std::strrchr(component.location, '/');
        LShortString inner;
        if (!PathJoin(inner, item.c_str(), slash ? slash + 1 : component.location)) return false;
        item = inner.c_str();
        // info now describes the inner file, so the checks below hold for it and not for the
        // folder.
        if (lstat(item.c_str(), &info) != 0) return false;
    }
    if (!S_ISREG(info.st_mode)) return false;
    // Only tools need the execute permission; a library is accepted as any regular file.
    if (component.kind == ComponentKind::Tool && access(item.c_str(), X_OK) != 0) return false;
    path = item.c_str();
    return true;
}

}  // namespace

bool ResolveComponentPath(const char* name, LShortString& path) {
    // Cleared first, so an unknown name leaves an empty path and not the caller's old content.
    path.Set("");
    const Component* component = FindComponent(name);
    if (component == nullptr) return false;
    if (!ComponentPlace(*component, path)) {
        path.Set("");
        return false;
    }
    // The system's copy wins over a downloaded one, which is looked for only when the first is
    // absent.
    if (IsPresent(*component, path.c_str())) return true;
    LShortString downloaded;
    // On this failure path still holds the place that was tried first, so callers must go by the
    // answer and not by whether path is empty.
    if (!FindDownloaded(*component, downloaded)) return false;
    path = downloaded.c_str();
    return true;
}

bool LGetComponentPath(const char* name, LShortString& path) {
    return ResolveComponentPath(name, path);
}

// Answers true with path filled when the component is present or could be installed. A download
// that failed or was cancelled, or no configured source, ends at the message, which is optional.
bool LEnsureComponent(const char* name, LShortString& path, void* owner, LString* message) {
    if (ResolveComponentPath(name, path)) return true;
    const Component* component = FindComponent(name);
    LComponentSource* source = LGetComponentSource();
    if (component != nullptr && component->kind != ComponentKind::BundleLibrary && source != nullptr &&
        source->IsConfigured()) {
        // The download uses the table's spelling: a request for "ZLIB1" fetches and installs
        // "zlib", the name under which FindDownloaded looks later.
        std::string canonical = component->name;
        // The task writes to path and reads canonical by reference, so both must outlive it; this
        // relies on the task being over when LRunProgressTask returns.
        LTaskResult result = LRunProgressTask(owner, "Install-on-Demand", 338, [&](LWaitable& progress) {
            return DownloadAndInstallComponent(progress, canonical.c_str(), path);
        });
        if (result == LTaskResult::Done && ResolveComponentPath(name, path)) return true;
    }
    if (message != nullptr) LComponentMissingMessage(name, *message);
    return false;
}

void LComponentMissingMessage(const char* name, LString& message) {
    const Component* component = FindComponent(name);
    if (component == nullptr) {
        // A null name is replaced, because "%s" needs a valid string.
        message.Format("The component \"%s\" is not available on this system.", name ? name : "");
        return;
    }
    LShortString place;
    // If the place cannot be formed, the message names the bare location from the table instead.
    if (!ComponentPlace(*component, place)) place.Set(component->location);
    // No package means the file came with the program, so the advice is to reinstall it and not to
    // install a package.
    if (component->package == nullptr) {
        message.Format("%s (%s) is missing. Please reinstall Tessary.", component->description, place.c_str());
    } else {
        message.Format("%s (%s) is not installed. Install the Debian package %s.", component->description,
                       place.c_str(), component->package);
    }
}

void LSetComponentRootForTesting(const char* root) {
    // Null or "" brings back the real places.
    TestRoot() = root ? root : "";
}
