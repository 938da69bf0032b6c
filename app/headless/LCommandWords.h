#pragma once
// The command words: "ZIP", "UNZIP", "EXTRACT", "CONVERT", "ENCRYPT",
// "DECRYPT", "SPLIT", "MERGE" and "EMAIL", in any case. A start with one of
// them as argument 1 runs that work without a window (and without a display),
// never in an instance that already runs.
//
// Here too: the option parser the words read their options with, the lines
// they print, and the process's exit status after a word.

#include <cstdint>

#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"

// True when the argument is one of the words.
bool LIsCommandWord(const char* argument);

// True when argument 1 of the kept command line is one of the words.
bool LStartsWithCommandWord();

// True for the arguments that must run in this process rather than be handed
// to a running instance: a command word, "-extract", "-extractip",
// "-compress" or "-add" as argument 1.
bool LMustRunInThisProcess(char** argv, int argc);

// ---- The option parser (options compared without regard to case) ----

// The argument after the first argument equal to the option (an option in
// the last place counts as absent); false, and out empty, when there is none.
bool GetOptionValue(char** argv, int argc, const char* option, LShortString& out);
// The arguments after the first argument equal to the option, up to the end
// or the first argument that begins with '-'; false, and list empty, when
// the option is absent.
bool GetOptionValues(char** argv, int argc, const char* option, LStringList& list);
// The third character of the first argument that is three characters long
// with 'c' or 'C' as its second ("-cx" gives 'x'); 'n' when there is none.
char GetCompressionOption(char** argv, int argc);
// True when any argument equals the option.
bool HasOption(char** argv, int argc, const char* option);

// Path options are taken relative to the working folder: the path made
// absolute in place (an empty path stays empty).
void LMakeOptionPathAbsolute(LShortString& path);
void LMakeOptionPathsAbsolute(LStringList& paths);

// ---- What a word prints and how the process ends ----

// Formats like printf and writes the text and a line end to standard output
// at once (a script reading the lines sees each as it happens).
void LConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How a word ended, as the process's exit status.
enum class LCommandWordStatus : int {
    Done = 0,     // every archive of the word was done
    Failed = 1,   // an archive failed or was skipped, or the word stopped early
    Usage = 2,    // an unknown word or options missing: nothing was done
};

// Notes how (part of) a word ended; the worst noted status stays.
void LNoteCommandWordStatus(LCommandWordStatus status);
// The exit status for the notes so far (0 without any).
int LCommandWordExitStatus();
// Forgets the notes (before a word runs).
void LResetCommandWordStatus();
