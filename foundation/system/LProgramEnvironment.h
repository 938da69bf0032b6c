#pragma once
// Facts about the running program: its arguments, its locale, whether it runs
// as root, and the split of a command line into its first word and the rest.

#include <cstddef>

template <typename C> class LStringLongTemplate;

// Builds the process-wide argument array from main's arguments: the same
// arguments without a second one that starts with "-psn" (a process serial
// number a desktop launcher may add); such an argument at any other position
// stays. Called first thing by main; a later call replaces the array.
void LFilterProgramArguments(int count, char** arguments);
// The filtered arguments, null-terminated (an array holding only the null
// before LFilterProgramArguments ran), and their count.
char** LProgramArguments();
int LProgramArgumentCount();

// The locale name of the user's environment: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, or "" when none is set; at most size - 1 bytes (a name
// that does not fit gives "").
void LProgramLocaleName(char* out, std::size_t size);
// On the first call sets the whole process locale (LC_ALL) to the user's
// locale name and remembers what the C library then answers for the category;
// every call returns that text ("" when the library refused the locale).
const char* LSetProgramLocale(int category);

// True when the real user id is 0 or the environment's USER is "root".
bool LIsRunningAsRoot();

// Splits a command line into its first word (inside double quotes when the
// line starts with one, else up to the first blank) and the rest of the line
// after one separator. `first` holds `firstSize` bytes. Answers false for an
// empty line, and for a first word that does not fit (nothing is cut: a cut
// path could name another program); both outputs are then empty.
bool LSplitFirstArgument(char* first, std::size_t firstSize, LStringLongTemplate<char>* rest, const char* line);
