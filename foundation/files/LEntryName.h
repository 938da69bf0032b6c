#pragma once
// Making an entry name stored in an archive safe to use below a destination
// folder.
//
// Archives are hostile input: a stored name may climb out of the destination
// ("../x", "a/../../x"), name an absolute place ("/etc/x", "C:\x") or be
// empty once cleaned. Every extractor passes each stored name through
// LNormalizeEntryName before it creates anything, and reports a refused entry
// by name (LDescribeEntryRefusal) while the others still extract.

#include <string>

#include "foundation/text/LString.h"

// Options of LNormalizeEntryName.
inline constexpr unsigned kEntryNameBackslashSeparates = 1;  // '\' separates parts too (names from DOS tools)

enum class LEntryNameVerdict {
    Ok,
    Empty,            // nothing is left once separators and "." parts are dropped
    ParentReference,  // a ".." part
    DriveLetter,      // starts with a drive such as "C:"
    TooLong,          // the cleaned path is longer than the system takes (4,095 bytes)
    NameTooLong,      // one of its parts is longer than a name may be (255 bytes)
};

// Cleans the stored name into a relative path below the destination: leading
// separators are stripped, empty and "." parts dropped, '\' turned into '/'
// when the option asks. The result never is empty, absolute or holds "..".
// isFolder (may be null) tells whether the stored name ended in a separator.
// On refusal `normalized` is emptied.
LEntryNameVerdict LNormalizeEntryName(const char* name, LShortString& normalized, unsigned options = 0,
                                      bool* isFolder = nullptr);
// The same into a growable text.
LEntryNameVerdict LNormalizeEntryName(const char* name, std::string& normalized, unsigned options = 0,
                                      bool* isFolder = nullptr);

// The longest cleaned name of the long form (the system's path limit less
// its terminator).
inline constexpr std::size_t kLEntryNameMaxLength = 4095;
// The longest part (the name of one folder entry) the system takes.
inline constexpr std::size_t kLEntryNameMaxPart = 255;

// True when the text is already in the form LNormalizeEntryName gives (in
// the long form: up to kLEntryNameMaxLength bytes).
bool LIsNormalizedEntryName(const char* name);

// The reason for a verdict, as a phrase ("its path leads out of the
// destination folder"); "" for Ok.
const char* LEntryNameVerdictText(LEntryNameVerdict verdict);

// "\"<name>\" was not extracted: <reason>." for a refused name.
void LDescribeEntryRefusal(LString& text, const char* name, LEntryNameVerdict verdict);

// True when a symbolic link placed at the entry (a normalised name) with
// this target leads to a place below the destination: the target is
// relative, and its ".." parts come first and climb no higher than the
// link's own folder. A ".." after a name is refused as well, since the name
// may itself be a link that leads elsewhere.
bool LLinkTargetStaysBelow(const char* entry, const char* target);

