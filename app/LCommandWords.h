#pragma once
// The command words: "ZIP", "UNZIP", "EXTRACT", "CONVERT", "ENCRYPT",
// "DECRYPT", "SPLIT", "MERGE" and "EMAIL", in any case. A start with one of
// them as argument 1 runs that work without a window (and without a display),
// never in an instance that already runs.

// True when the argument is one of the words.
bool LIsCommandWord(const char* argument);

// True when argument 1 of the kept command line is one of the words.
bool LStartsWithCommandWord();
