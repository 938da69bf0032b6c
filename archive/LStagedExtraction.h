#pragma once
// Extracting through a tool that is not trusted to write into the
// destination itself: the tool writes into a private staging folder made
// inside the destination ("Tessary - <title>.temp", 0700), and the results
// are then moved to their places below the destination under the entry-path
// rules (LMoveStagedTree): a free place takes the entry by one rename, an
// existing file is decided by the extraction's overwrite question. The
// staging folder goes away with the object, so a failed or cancelled run
// leaves no partial file in the destination and replaces nothing.

#include <string>

#include "foundation/files/LExtractDestination.h"
#include "foundation/text/LString.h"

class LExtractBaseFolder;
class LExtractProblems;
class LOverwriteQuestion;
class LWaitable;

class LStagedExtraction {
public:
    LStagedExtraction() = default;
    ~LStagedExtraction();
    LStagedExtraction(const LStagedExtraction&) = delete;
    LStagedExtraction& operator=(const LStagedExtraction&) = delete;

    // Makes the destination when missing, opens it and makes the staging
    // folder in it. False with errorText set when either cannot be made.
    bool Prepare(const char* destination, const char* title, std::string& errorText);
    const char* StagingFolder() const { return staging_.c_str(); }
    const char* DestinationPath() const { return destinationPath_.c_str(); }
    LExtractDestination& Destination() { return destination_; }

    // Moves what the tool staged to its places. A conflict asks the question
    // (the owner's window); entries that cannot be placed go to problems.
    // 0, or ECANCELED when the user cancelled at a question or progress was
    // cancelled. With a base folder set, only what the tool staged below it
    // is placed, relative to it; the rest goes with the staging folder.
    int MoveIn(LWaitable& progress, LOverwriteQuestion& question, void* owner, LExtractProblems& problems,
               const LExtractBaseFolder* base = nullptr);

    // Deletes the staging folder with what is left in it.
    void Remove();

private:
    LExtractDestination destination_;
    LShortString destinationPath_;
    LShortString staging_;
};
