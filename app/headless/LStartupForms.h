#pragma once
// The desktop's start-up forms that do their work and end: "-extract archive"
// (into a folder named after it, beside it), "-extractip archive" (beside
// it), "-compress listfile" (a new archive of the listed files) and "-add
// archive listfile" (the listed files into the archive). The main window
// runs them with a display; without one they run here, with nobody to ask.
//
// A list file holds paths separated by tabs (line ends around them are
// ignored); it is the caller's file and stays.

#include <string>
#include <vector>

#include "foundation/text/LString.h"

class LArchiveBase;

// The form of argv[1] ("-extract", "-extractip", "-compress", "-add"; in
// any case), or null.
const char* LEndingStartupForm(char** argv, int argc);

// The folder "-extract" (into the archive's own folder) or "-extractip"
// extracts the archive at the path into.
void LStartupExtractTarget(const char* path, bool intoArchiveFolder, LShortString& target);

// Extracts every entry of the read archive into the target, asking about
// files that exist; a folder made for it goes again when it fails. False
// with the reason on standard error.
bool LExtractArchiveInto(LArchiveBase& archive, const char* target);

// The paths of the list file, made absolute ("" and ".." left out); false
// with the reason when it cannot be read or names nothing.
bool LReadListFile(const char* listFile, std::vector<std::string>& paths, std::string& reason);

// Where a new archive of the listed paths goes: named after the one listed
// item or their folder (or the settings' "DefaultSaveName"), in their
// folder (or the settings' "DefaultSavePath", else the documents folder),
// numbered so that no file is replaced.
bool LListedFilesArchivePath(const std::vector<std::string>& paths, LShortString& path);

// A form that lacks what it works on ("-compress" alone, "-add" with an
// archive and no list file) is refused alike with or without a window: the
// reason in one line on standard error, naming the option as it was typed,
// and the status of missing options noted. True when it was refused; reason
// then holds the text (a window shows it in a box too).
bool LRefuseIncompleteStartupForm(char** argv, int argc, std::string& reason);

// Runs the form of argv without a window; false when argv names none. A
// failure prints its line and is noted for the exit status.
bool LRunStartupFormWithoutWindow(char** argv, int argc);
