#pragma once
// The question an extractor asks about one entry before writing it: whether
// its path is suspicious, and what to do with a file that exists already.
// The extractors of every format share it.

#include <sys/stat.h>

#include <ctime>

#include "archive/LOverwriteQuestion.h"

enum class LExtractAnswer {
    Extract,  // write the entry (over the existing file, if any)
    Skip,     // leave the entry out
    Cancel,   // stop the whole extraction
    Refused,  // the user asked for a suspicious entry to be extracted; it is not, and is reported
};

// The one set of texts of the overwrite question ("Overwrite File?"; buttons
// "Overwrite File", "Cancel", "Skip File"; check box "Do this for all
// conflicts"), for every extractor.
const LOverwriteQuestionTexts& LExtractOverwriteTexts();

// True when the entry name climbs with a ".." part ('/' or '\' separated).
bool LIsSuspiciousEntryName(const char* entryName);

// Asks the "Suspicious Path" question about the target: 1 "Extract",
// 2 "Cancel", 3 "Skip" (the button Return presses).
int AskSuspiciousPath(void* owner, const char* target);

// Decides about the entry entryName below destination.
//   - A suspicious name first asks the "Suspicious Path" question; "Cancel"
//     cancels, "Skip" skips, and "Extract" gives Refused: nothing is ever
//     written outside the destination, the caller reports the entry instead.
//   - No existing file (existing null): Extract.
//   - Otherwise the question's mode decides (skip, only when the archive's
//     time is newer than the existing file's, ask, overwrite); asking shows
//     the full target path and both dates, and a ticked "Do this for all
//     conflicts" answers every later conflict of the question's run alike.
LExtractAnswer AskExtractOverwrite(LOverwriteQuestion& question, void* owner, const char* destination,
                                   const char* entryName, const struct stat* existing, std::time_t archiveTime);
