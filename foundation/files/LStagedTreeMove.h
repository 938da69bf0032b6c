#pragma once
// Moving everything a tool extracted into a private staging folder to the
// same places below an extraction's destination.
//
// Tool-driven extractors let the tool write into a fresh staging folder
// inside the destination (so that a rename moves a result into place) and
// then call LMoveStagedTree. The staging tree is walked through descriptors,
// never following a link; the destination side is reached below the
// LExtractDestination's descriptor one component at a time with O_NOFOLLOW:
//
//   - an entry whose place is free is renamed there whole (a folder with all
//     it holds: one rename however large the tree), never replacing anything;
//   - a staged folder whose place holds a folder is merged into it;
//   - a staged file or link whose place holds a file or link is a conflict:
//     the decider replaces it (one atomic rename), keeps it, or stops;
//   - a folder where a file is staged, a file or link where a folder is
//     staged, and anything that is neither file, folder nor link fail for
//     that entry (reported to the decider) while the others go on.
// Across file systems (a mount point inside the destination) entries are
// copied through LExtractDestination::MoveIn.

#include <sys/stat.h>

class LExtractDestination;

class LStagedTreeDecider {
public:
    enum class Choice { Replace, Keep, Stop };
    virtual ~LStagedTreeDecider() = default;
    // A staged file or link (relative: its '/'-separated name below the
    // staging folder, which is also its name below the destination) meets an
    // existing file or link.
    virtual Choice OnConflict(const char* relative, const struct stat& staged, const struct stat& existing) = 0;
    // The entry could not be placed (an errno value for LDescribeExtractFailure).
    virtual void OnFailure(const char* relative, int error) = 0;
    // Asked every few entries; true stops the move.
    virtual bool ShouldStop() = 0;
};

// Answers 0 when every entry was dealt with, ECANCELED when the decider
// stopped the move, or the errno of a staging folder that cannot be read.
// What was not moved stays in the staging folder for the caller to delete.
//
// stagedBase (normalised, may be null or empty) moves only what lies below
// that folder of the staging tree, to the same places below the destination
// ("a/b" of the base "docs" is staged at "docs/a/b" and lands at "a/b"). The
// base is reached one component at a time, never through a link; a base the
// tool did not make moves nothing, and one that is no folder is reported to
// the decider.
int LMoveStagedTree(LExtractDestination& destination, const char* stagingFolder, LStagedTreeDecider& decider,
                    const char* stagedBase = nullptr);
