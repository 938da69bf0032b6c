#pragma once
// INI-format files of the framework, kept in memory and written out when they
// change is finished (at the latest when the program exits).
//
// Each file is one object in a program-wide list that a mutex guards.
// Sections and their entries keep the order in which they were first set.
// The text is, for each section, "[name]" CR LF, one "key=value" CR LF per
// entry and one empty line (CR LF). Names, keys and values are cut at 4,095
// bytes.
//
// Saving takes an exclusive lock on the lock file "<path>.lock" beside the
// file, waiting at most a second, and replaces the file by rename; a file
// that could not be locked or written stays dirty and is tried again at the
// next save.

#include <cstdint>

#include "foundation/text/LString.h"

struct LIniEntry {
    LIniEntry* next = nullptr;
    LShortString key;
    LShortString value;
};

struct LIniSection {
    LIniSection* next = nullptr;
    LShortString name;
    LIniEntry* entries = nullptr;
};

struct LIniFile {
    LIniFile* next = nullptr;
    LShortString path;
    bool dirty = false;
    std::int64_t modifiedTime = 0;  // seconds, when last written
    std::int64_t size = 0;          // bytes, when last written
    LIniSection* sections = nullptr;
};

// The object of the file at the path, added (empty, clean) on first use.
// Null for an empty path or one longer than 4,095 bytes.
LIniFile* LIniFileForPath(const char* path);
// Sets the entry's value, adding the section and the entry at the end when
// they are new; marks the object dirty.
void LIniFileSetValue(LIniFile* file, const char* section, const char* key, const char* value);
// The file's text as it is written.
void LIniFileText(const LIniFile* file, LString& out);
// Writes the object to its path (see above). True when written; the object is
// then clean and knows the file's modification time and size.
bool LIniFileSave(LIniFile* file);
// Saves every dirty object and frees them all. Runs by itself when the program
// exits; later calls of LIniFileForPath start a new list.
void LIniFileDestroyList();
