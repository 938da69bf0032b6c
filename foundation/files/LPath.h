#pragma once
// Path text operations on 4,096-byte path buffers.
//
// Paths are UTF-8 texts of at most 4,095 bytes. When a path is taken apart both
// '/' and '\' count as separators; joining always writes '/'.
//
// Every operation that writes a path answers whether the whole result fitted.
// A result that had to be cut is still written (cut at a UTF-8 character
// boundary) so it can be shown, but it names a different file: callers must not
// act on it. The file-system operations of this folder check these answers and
// fail instead of touching a cut path.

#include "foundation/text/LString.h"

// True for '/' and '\'.
inline bool PathIsSeparator(char c) { return c == '/' || c == '\\'; }

// folder + '/' (unless the folder is empty or already ends in a separator) +
// name + extension. At most 258 bytes of the folder are taken. dest may be the
// folder itself. Null texts count as empty.
bool PathJoin(LShortString& dest, const char* folder, const char* name, const char* extension = nullptr);

// Everything before the last separator; "/" for a path whose only separator
// is its first byte; "" for a path without separator.
bool PathGetFolder(LShortString& dest, const char* path);

// The first component: the bytes up to the first separator found at index 2
// or later, without it ("/Users" of "/Users/x", "C:" of "C:\x"); the whole
// path when there is none.
bool PathGetRoot(LShortString& dest, const char* path);

// The part after the last separator.
bool PathGetFileName(LShortString& dest, const char* path);

// PathGetFileName into the name field of a record whose first field is
// something else (an item of a list: its link, then its name).
template <typename Record>
bool PathGetFileNameInto(Record& record, const char* path) {
    return PathGetFileName(record.name, path);
}

// From the last '.' after the last separator to the end, the '.' included;
// "" when there is none.
bool PathGetExtension(LShortString& dest, const char* path);

// The file name with everything from its last '.' cut off; a name whose only
// '.' is its first byte keeps it. Answers the index of the cut in the name, or
// 0 when nothing was cut; -1 (and an empty dest) when the name does not fit.
int PathGetFileNameNoExt(LShortString& dest, const char* path);

// The path with everything from the last '.' of its file name replaced by the
// extension (appended when the name has no '.'). dest may be the path itself.
bool PathReplaceExtension(LShortString& dest, const char* path, const char* extension);

// True and the rest of the path after the folder and its separator when the
// path lies inside the folder (byte compare; either separator matches either
// separator). False when it does not, or when the path is the folder itself.
bool PathGetRelativeToFolder(LShortString& dest, const char* folder, const char* path);

// The relative path from the base folder to the file: "../" for every folder
// of the base below the part both share, then the rest of the file path.
bool PathMakeRelative(LShortString& dest, const char* baseFolder, const char* file);

// The relative path resolved against the base folder, with the extension
// appended. A relative path that starts with a separator, or has a ':' before
// its first separator, is absolute and used unchanged. Leading "./" parts are
// skipped and each leading "../" takes the last folder off the base.
bool PathResolveRelative(LShortString& dest, const char* baseFolder, const char* relative,
                         const char* extension = nullptr);

// PathJoin of folder, name and extension; while an entry of that name exists
// (a dangling link counts), the name becomes "%s_%u" of the name and a counter
// 0, 1, 2 ... Answers false when no free name fits.
bool PathMakeUnique(LShortString& dest, const char* folder, const char* name, const char* extension = nullptr);

// The path made absolute against the process's working folder (leading "./"
// parts dropped); an absolute path is taken as it is. False (and dest left)
// for an empty path, an unreadable working folder, or a result that does not
// fit.
bool PathMakeAbsolute(LShortString& dest, const char* path);

// The process's working folder; false (and an empty dest) when it cannot be
// read or does not fit.
bool LGetCurrentDirectory(LShortString& dest);
bool LSetCurrentDirectory(const char* path);
