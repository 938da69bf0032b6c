#pragma once
// Extracting files and folders of a disc image: the workers of the
// "Extracting" task of the image archives.
//
// The files come straight out of the image, extent by extent (see
// LImageNode), and are written strictly below the destination through
// LExtractDestination and LExtractedFile: every name is normalised, a name
// that climbs out of the destination is asked about ("Suspicious Path") and
// never written, no symbolic link on the way is followed, and a file is
// written under a temporary name and takes its place only once every byte
// was read and written, so a damaged image, a full disk or a cancel never
// costs the file that was there. An existing file is kept, replaced or asked
// about by the overwrite mode (AskExtractOverwrite).
//
// A file that cannot be extracted (its data cannot be read, its target
// cannot be made) is reported by name and the others still extract; the
// run then fails. A full or read-only disk ends the run at once.

#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "foundation/threads/LTaskResult.h"

class LImageNode;
class LWaitable;

struct LImageExtractJob {
    std::string imagePath;    // the image the tree was read from
    const LImageNode* root = nullptr;  // the tree ("Label" root)
    std::string destination;  // made (with its parents) when missing
    // The full names to extract ('/' between folders); a folder takes
    // everything below it. Unused by the extract-all worker.
    std::vector<std::string> names;
    LExtractOptions options;
    void* owner = nullptr;    // the window questions belong to

    // The first problem, and every problem in order.
    std::string errorText;
    std::vector<std::string> problems;
    bool outOfSpace = false;  // the run stopped: the disk had no room left (LIsOutOfSpaceError)
};

// Every folder and file of the tree.
LTaskResult ExtractAllImageItemsWorker(LWaitable& progress, LImageExtractJob& job);
// The named items (folders with everything below them); a name the tree
// does not hold is reported and fails the run.
LTaskResult ExtractSelectedImageItemsWorker(LWaitable& progress, LImageExtractJob& job);
