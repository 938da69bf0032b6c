#pragma once
// Where this process makes entries of its own that a kill would leave behind
// (the hidden ".tessary-*" staging files and folders beside a target, the
// unfinished files of an extraction below its destination), noted in a
// record of the process in the program's state folder ("Staging" in
// GetLogFolder). A process that ends normally takes its record away; the
// next start of the program finds the records of processes that were killed
// and removes what they left in those folders (entries of processes that
// still run are never touched).

enum class LStagingPlace {
    Beside,  // hidden entries in the folder itself (beside a target)
    Below,   // hidden entries in the folder and every folder below it
    Made,    // a folder the process made for its output: as Below, and the
             // folders in it that are empty then go, the folder last
};

// Notes the folder (absolute) and what the process may leave in it.
void LNoteStagingFolder(const char* folder, LStagingPlace place);

// Removes what killed processes left in the folders of their records, then
// the records.
void LSweepStagingLeftovers();
