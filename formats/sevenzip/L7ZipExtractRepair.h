#pragma once
// Making good what the 7-Zip tool left in an extraction's private staging
// folder, before anything is moved to the destination.
//
// When single entries fail, the tool still writes every other entry and
// names each failure on standard error ("ERROR: CRC Failed : a/b.bin",
// "ERROR: Cannot open output file : errno=20 : Not a directory :
// <folder>/link/x"), so the entries it wrote cleanly can be placed and the
// failed ones reported by name. Links it treats its own way: a link with an
// absolute target is made to point into the folder it extracts to (which is
// deleted afterwards, so every such link would be broken), and a link it
// deems dangerous is left as an empty file ("ERROR: Dangerous link path was
// ignored : <name> : <target>"). The routines here read those lines, take
// the failed entries away, and give every link the target the archive
// stores, made by us once the tool has ended, so the tool never writes
// through a link: a symbolic link whose relative target would lead out of
// the destination is refused, as is a hard link to an entry outside it.

#include <string>
#include <string_view>
#include <vector>

#include "formats/sevenzip/L7ZipListing.h"

class LExtractDestination;

// One entry the tool did not write cleanly.
struct L7ZipEntryError {
    std::string name;    // its path below the output folder ('/'-separated, cleaned)
    std::string reason;  // the tool's words
    // A link the tool refused to make; `rest` is what follows the message
    // ("<name> : <target>"), read against the archive's listing.
    bool refusedLink = false;
    std::string rest;
    // Not an entry: a block of the archive's packed data ("Data Error : #0"
    // names no entry the run wrote). The entries the tool wrote from it
    // passed their checks; failed ones are named on lines of their own.
    bool block = false;
};

// Reads the error lines of a failed extraction run that wrote into
// outputFolder (the path as given to the tool). False when a line concerns
// no single entry (the archive cannot be opened, its headers are damaged, a
// password is wrong, ...): nothing the run wrote can be trusted then. With
// archiveErrors given, the lines of an "ERRORS:" block (what the tool says
// about the archive as a whole) go there instead.
bool L7ZipReadEntryErrors(std::string_view errorOutput, const std::string& outputFolder,
                          std::vector<L7ZipEntryError>& errors,
                          std::vector<std::string>* archiveErrors = nullptr);

// A file the tool could not write because the disk took no more (full, over
// its quota, read-only, failing) or the file grew past what the system lets
// it be. The tool says so with the errno only and stops there ("System
// ERROR:" then "errno=28 : No space left on device", or "ERROR: errno=27 :
// File too large"); run with "-bb1" it names each entry on standard output as
// it starts writing it ("- a/b.bin"), so the last one named is the one that
// failed, and every entry before it was written whole. A file it could not
// even create names itself ("ERROR: Cannot open output file : errno=28 : No
// space left on device : <folder>/a/b.bin"), and the tool goes on; so does a
// folder ("ERROR: Cannot create folder : errno=28 : ... : <folder>/a"), after
// which every file inside it fails to open with errno 2: those follow from
// the folder and are not failures of their own.
struct L7ZipWriteFailure {
    std::string name;  // its path below the output folder ('/'-separated, cleaned)
    int error = 0;     // the errno the tool reports
};

// Reads the write failures of a failed extraction run that wrote into
// outputFolder (the path as given to the tool) with "-bb1". True when there
// is at least one and every error line of the run is one of them; false
// otherwise (failures is then empty).
bool L7ZipReadWriteFailures(std::string_view errorOutput, std::string_view output, const std::string& outputFolder,
                            std::vector<L7ZipWriteFailure>& failures);

// What the archive stores for a link entry.
struct L7ZipStoredLink {
    std::string name;    // the entry's path as listed
    std::string target;  // as stored; empty when the listing does not show it (7z: the entry's data)
    bool hard = false;
};
// The link entries of a technical listing (tar: "Symbolic Link" and "Hard
// Link"; 7z, zip, wim: a mode starting with 'l').
std::vector<L7ZipStoredLink> L7ZipStoredLinks(const L7ZipListing& technicalListing);

// Resolves each refused link of errors against the stored links: its name
// and target. False when one of them names no link the listing shows.
bool L7ZipResolveRefusedLinks(std::vector<L7ZipEntryError>& errors, const std::vector<L7ZipStoredLink>& links,
                              std::vector<L7ZipStoredLink>& resolved);

// Makes the link below the folder (no link on the way followed), in place
// of the empty file the tool left there: a symbolic link when anyTarget is
// set or its target stays below the folder, a hard link when its target is a
// file below the folder. 0; EPERM when the link would lead out of the
// folder; or the errno of the failure.
int L7ZipMakeLink(LExtractDestination& folder, const L7ZipStoredLink& link, bool anyTarget);

// True when a symbolic link at linkName ('/'-separated below the
// destination) with that relative target stays below the destination.
bool L7ZipLinkStaysInside(std::string_view linkName, std::string_view target);

// What stands on the way of an entry the tool could not write for "Not a
// directory": a symbolic link (or the empty file the tool left for a link
// it refused) in place of one of its folders.
enum class L7ZipLinkOnTheWay {
    None,      // no link: the entry failed for another reason
    Kept,      // a link that stays inside the destination; nothing is written through it
    LeadsOut,  // a link that is refused; the entry belongs in a plain folder of its name
};
// Looks along the entry's path below the open folder (no link followed) for
// the first link; link gets its name. A stored target decides for a link
// the tool refused (one of refused); the target the tool gave decides for
// one it made (an absolute one always leads out).
L7ZipLinkOnTheWay L7ZipFindLinkOnTheWay(int folder, const std::string& entryName,
                                        const std::vector<L7ZipStoredLink>& refused, std::string& link);

// Walks the staging folder (the path given to the tool, any depth, links
// never followed) and gives every link the tool pointed into it the
// absolute target it stores ("<staging>/usr/lib/x" becomes "/usr/lib/x").
// 0, or the errno of a folder that could not be walked.
int L7ZipRestoreAbsoluteLinks(const std::string& stagingFolder);
