#pragma once
// Documents named on the command line ("tessary a.zip b.7z", as the desktop
// starts the program for files it opens with it) are opened like documents
// the desktop hands over, not as an argument list.

#include <string>
#include <vector>

// When every argument of the kept command line after the program's path is a
// document (not an option, not a command word), takes them: fills documents
// with their absolute paths, in order, leaves only the program's path on the
// kept command line and answers true. Otherwise changes nothing and answers
// false (also for no arguments, or a path that does not fit 4,095 bytes when
// made absolute).
bool LTakeCommandLineDocuments(std::vector<std::string>* documents);

// The same documents, with the kept command line left as it is.
bool LCommandLineDocuments(std::vector<std::string>* documents);
