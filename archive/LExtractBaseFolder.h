#pragma once
// Extracting named entries relative to a folder inside the archive
// (LExtractOptions::baseFolder): with the base "docs", "docs/a/b.txt" lands at
// <destination>/a/b.txt, the base folder's own entry is the destination
// itself, and an entry outside the base is not extracted at all.
//
// Every extractor maps its names through this one class. Readers that write
// each entry themselves call Locate on the entry's normalised name; tool-driven
// extractors hand the tool only the names the base covers (Covers) and move the
// base's staged folder into the destination (LStagedExtraction::MoveIn).
//
// The base is cleaned like an entry name (LNormalizeEntryName): one that
// climbs out ("../x") or names a drive is refused, and the extraction then
// writes nothing (Refusal gives its message). An empty base, or one that is
// empty once cleaned ("/", "."), means "no base": names keep their full paths.

#include <string>
#include <string_view>

#include "foundation/files/LEntryName.h"
#include "foundation/text/LString.h"

class LExtractBaseFolder {
public:
    enum class Place {
        Below,    // below the base: placed at its relative name
        Base,     // the base folder itself: the destination
        Outside,  // not in the base: not extracted
    };

    // options: LNormalizeEntryName's (kEntryNameBackslashSeparates for
    // formats whose names may use '\'). A null or empty base means none.
    explicit LExtractBaseFolder(const char* baseFolder, unsigned options = 0);

    bool IsSet() const { return !name_.empty(); }
    // False when the base was refused; nothing may be extracted then.
    bool IsUsable() const { return verdict_ == LEntryNameVerdict::Ok || verdict_ == LEntryNameVerdict::Empty; }
    // "\"<base>\" was not extracted: <reason>." for a refused base.
    std::string Refusal() const;
    // The cleaned base ('/' between folders; empty when none).
    const std::string& Name() const { return name_; }

    // Where the entry with the normalised name goes; relative gets its name
    // below the destination (the full name when no base is set, empty for
    // the base itself and for an entry outside it).
    Place Locate(std::string_view normalizedName, std::string& relative) const;
    // True when a stored name (cleaned here) is the base, below it, or when
    // no base is set; a name that cannot be cleaned is covered only then.
    bool Covers(const std::string& storedName) const;

private:
    std::string stored_;
    std::string name_;
    unsigned options_;
    LEntryNameVerdict verdict_ = LEntryNameVerdict::Empty;
};
