#pragma once
// A library of the program (in lib/tessary beside it) that the entry loads
// only for a start that needs it, and the entry function it exports.

// The entry's signature: the process's arguments; answers its exit status.
using LProgramLibraryEntry = int (*)(int argc, char** argv);

// Loads the library of that file name from the program's library folder
// (globally, so that later libraries bind to it too) and answers its entry
// function of that name. The library stays loaded until the process ends.
// Null when it cannot be found, loaded or has no such entry; the cause is
// then written to standard error.
LProgramLibraryEntry LLoadProgramLibraryEntry(const char* library, const char* entry);
