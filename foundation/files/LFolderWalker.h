#pragma once
// The one walk over a folder tree on disk, for everything that gathers files
// to add to an archive, counts them or lists them.
//
// The policy says how the walk treats what it meets: whether it descends
// through links to folders (by default never: a link is reported as itself),
// which file names it passes over (".DS_Store"), which file it never reports
// (the archive being written, also when reached through a link), the order of
// a folder's entries, the longest path it accepts, and the progress interface
// it polls for cancel before each entry (and, when asked, advances: each entry
// of a folder gets an equal share of that folder's part of the bar).
//
// Each entry goes to onEntry, a folder before its contents; after a folder's
// contents onFolderDone is told. A folder that cannot be read counts as
// empty. The walked folder itself is not reported.

#include <cstddef>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/threads/LTaskResult.h"

class LWaitable;

struct LFolderWalkEntry {
    std::string path;       // the walked folder joined with the relative path
    std::string relative;   // the path below the walked folder ("sub/a.txt")
    std::string name;       // the last part of the path
    struct stat status;     // the entry itself (a link is not followed)
    bool isFolder = false;  // a folder the walk descends into (a link only when links are followed)
    bool isLink = false;
    int depth = 0;  // 0 for the walked folder's own entries
};

// What the walk does after a callback.
enum class LFolderWalkStep {
    Continue,
    SkipContents,  // for a folder: its contents are not walked (onFolderDone still comes)
    Stop,          // the walk ends and answers Failed
};

enum class LFolderWalkOrder {
    AsListed,  // as the file system lists a folder
    ByName,    // byte order of the names
};

struct LFolderWalkPolicy {
    bool followLinksToFolders = false;
    std::vector<std::string> skipNames;    // files and links of these names are passed over
    const struct stat* exclude = nullptr;  // this file is never reported (compared through links)
    LFolderWalkOrder order = LFolderWalkOrder::AsListed;
    LWaitable* progress = nullptr;  // polled for cancel before each entry (may be null)
    bool reportProgress = false;    // advance progress by each entry's share
    std::size_t maxPathBytes = 0;   // a longer path fails the walk; 0: no limit
};

class LFolderWalker {
public:
    using Callback = std::function<LFolderWalkStep(const LFolderWalkEntry&)>;

    explicit LFolderWalker(LFolderWalkPolicy policy) : policy_(std::move(policy)) {}

    Callback onEntry;
    Callback onFolderDone;

    // Walks the folder (a link naming it is followed). Done; Cancelled when
    // the progress was cancelled; Failed when the folder is not a folder, a
    // path is too long, the tree is deeper than kLMaxTreeDepth or a callback
    // stopped the walk.
    LTaskResult Walk(const char* folder);

private:
    LTaskResult WalkFolder(const std::string& folder, const std::string& relative, int depth, double start, double span,
                           std::vector<struct stat>& ancestors);

    LFolderWalkPolicy policy_;
};
