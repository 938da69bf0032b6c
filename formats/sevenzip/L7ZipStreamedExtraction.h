#pragma once
// Extracting a whole 7z archive whose entries are all plain files and
// folders into a place where none of its names exists yet: the tool only
// decodes ("e -so": every file's data back to back, in the archive's order)
// and the files are made by us, on a few threads.
//
// Our own header reader gives every entry's name, size, CRC, time and mode;
// the stream is cut by those sizes and each file's CRC is checked as its
// bytes pass. Every name goes through the entry-path check
// (LExtractDestination): a file is written under a hidden name in its folder
// and takes its own name only once it is whole and its CRC matched
// (LExtractedFile), and nothing is ever written through a link.
//
// The road is taken only where it is plainly right: every entry a file or a
// folder with a normal name, no name twice, data not encrypted, CRCs stored,
// and no top-level name of the archive present in the destination (so no
// file of the user's can be met, and no overwrite question can arise). Every
// other extraction goes through the staging folder as before.
//
// A cancel, or a run of the tool that fails for the archive as a whole,
// takes away every file and folder this run made, so the destination is as
// it was. Entries that fail one by one (damaged data) are reported as the
// staged road reports them, and the others stay.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "foundation/threads/LTaskResult.h"

class LWaitable;
struct L7ZipExtractJob;

struct L7ZipStreamPlan {
    struct Entry {
        std::string name;  // normalised, '/' between folders
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        bool folder = false;
        bool hasData = false;
        bool hasMode = false;
        mode_t mode = 0;  // permission bits
        bool hasTime = false;
        std::int64_t seconds = 0;
        long nanoseconds = 0;
    };
    std::vector<Entry> entries;        // in the archive's order
    std::vector<std::string> folders;  // every folder the extraction makes, sorted
};

// True when the job can take the streamed road; plan then holds what it needs.
bool L7ZipPlanStreamedExtraction(const L7ZipExtractJob& job, L7ZipStreamPlan& plan);

// Runs the streamed extraction of the plan: Done, Cancelled or Failed, with
// the job's errorText set as the staged road sets it.
LTaskResult L7ZipExtractStreamed(LWaitable& progress, L7ZipExtractJob& job, const L7ZipStreamPlan& plan);
