#pragma once
// Names and paths of archive items: shortened for status lines, free copy
// names, names a user may give an entry, and paths joined from parts.

#include <cstddef>
#include <string>

#include "foundation/text/LString.h"

// The path fitted into `width` bytes (at least 3) for a status line: a path
// shorter than 2 bytes gives ""; a path of at most `width` bytes is copied;
// otherwise its file name (with the trailing '/' of a folder path) is kept
// whole behind ".../", preceded by as much of the path's start as fits up to
// a '/' ("a/b/.../name.txt"); a file name too long for that keeps its first
// width - 3 bytes followed by "...". Cuts never split a UTF-8 character.
void LShortenPathMiddle(LShortString& destination, const char* path, std::size_t width);

// The first free copy name of the path: "<title> - Copy<extension>" in the
// same folder while the counter is below 2, else "<title> - Copy (<counter>)
// <extension>"; the counter goes up by one for every name tried, until no
// file of that name exists. False when a name does not fit 4,095 bytes.
bool LMakeCopyName(LShortString& destination, const char* path, unsigned long& counter);

// True when the text can be an entry's new name: it does not start with a
// blank or end early, passes the file-name check (LCheckFileName) and holds
// none of '"', '*', '/', ':', '<', '>', '?', '\' and '|'.
bool IsValidEntryName(const char* name);

// The base followed by each non-empty part with exactly one '/' between them
// (a trailing '/' or '\' of the text so far and a leading one of the part are
// dropped). False when the result does not fit 4,095 bytes (it is cut then).
bool PathJoinParts(LShortString& destination, const char* base, const char* part1, const char* part2,
                   const char* part3);

// ---- Entry names inside an archive ('/' between folders) ----

// The name with every backslash read as '/'.
std::string LEntryWithSlashes(std::string name);
// The name without leading and trailing '/'.
std::string LEntryTrimSlashes(const std::string& name);
// Two names inside the archive joined with one '/' (either may be empty).
std::string LEntryJoin(const std::string& folder, const std::string& name);
// The item's full name inside the archive, without a trailing '/': its folder
// joined with its name (folder entries of a listing have no name); "" for null.
class LArchiveItem;
std::string LEntryPathOfItem(const LArchiveItem* item);
// What follows the last '/' of the name (the whole name without one).
std::string LEntryLastPart(const std::string& name);
