#pragma once
// Listing an archive through the 7-Zip tool into an archive's item list: the
// worker of the "Reading Contents ..." task, and the reading of the listing.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "archive/LArchiveItem.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// At most this many entries are listed; the rest are left out.
inline constexpr std::size_t k7ZipMaxListedEntries = 250000;

struct L7ZipListJob {
    // What to list.
    std::string archivePath;
    std::string toolPath;
    std::string password;            // empty: none known
    LArchiveItem** items = nullptr;  // the list to fill (the archive's item-list head)
    void* owner = nullptr;           // the archive's owner window
    std::size_t maxEntries = k7ZipMaxListedEntries;

    // What the listing found.
    bool hasPassword = false;   // entries are encrypted ("7zAES" method, or a zip entry "Encrypted = +")
    bool oneRun = false;        // solid, or a tar, gzip or bzip2 archive: extract in one run
    bool editable = true;       // cleared for a cut-off listing, and for a ".zip" that is not a zip archive
    bool limitReached = false;  // more than maxEntries entries: the first maxEntries are listed
    bool multiVolume = false;   // opened through numbered parts
    std::string type;           // the innermost archive's "Type" ("7z", "zip", "tar", ...)
    bool askedForPassword = false;  // the tool asked for a password (the archive's names are encrypted)
    bool leftOutHidden = false;     // entries were left out because the user hides hidden files
    // Names of entries that no extraction may write as they are: they climb
    // out with ".." or name a drive ("C:"), listed or not.
    std::vector<std::string> unsafeNames;
    // Why the listing failed (the tool's own message where it gave one), or
    // what it left out (names longer than 4,095 bytes).
    std::string errorText;
    // L7ZipListCompressedTar: the file's contents are no tar archive.
    bool notTar = false;
    // Entries stored under "./" (as `tar cf x.tar .` stores them) are shown
    // without it, as the tar class shows them, and the entry "." itself not
    // at all: the shown names of those entries, and whether every entry was
    // stored so.
    std::unordered_set<std::string> dottedNames;
    bool allDotted = false;
};

// The task's worker: lists the archive (for a ".zip" also its technical
// listing, for the encryption and zip flags) into *job.items. Answers
// Done, Cancelled (the tool was ended and reaped) or Failed (job.errorText
// says why). Sleep is prevented meanwhile.
LTaskResult L7ZipListContents(LWaitable& progress, L7ZipListJob& job);

// The worker for a tar in a gzip, bzip2 or xz stream, or a plain tar: our
// own tar reader lists it in one pass, decompressing as it reads (a plain
// tar's member data is seeked past), with no file written and no tool run. The items, flags and left-out names are those the tool's
// listing of the unpacked tar gives. Failed with notTar set when the
// stream holds no tar archive (the caller then lists it as the stream it is).
LTaskResult L7ZipListCompressedTar(LWaitable& progress, L7ZipListJob& job);

// The worker for a 7z archive our own header reader knows: the items and
// flags the tool's plain listing gives, with no tool run. Failed (with no
// text) when the reader cannot read the archive's headers as the tool shows
// them: the caller then lists it through the tool.
LTaskResult L7ZipListWithHeaderReader(LWaitable& progress, L7ZipListJob& job);

// Reads the output of a plain listing into *job.items and the job's flags.
// False when the output is no listing the program can read. A cancel reported
// by progress (null: none) stops the reading and answers true; the caller
// handles the cancel.
bool L7ZipParseListing(LWaitable* progress, L7ZipListJob& job, std::string_view output);

// The full name under which the listing shows an entry stored under the
// path: without a leading "./" (and the normalising of the tar class, for
// such names), '\' read as '/', no '/' at either end of its folder and
// name. Items whose stored name differs keep it (LArchiveItem::storedName).
std::string L7ZipShownPath(std::string_view stored);

// True when a plain listing shows an archive without entries.
bool L7ZipIsEmptyListing(std::string_view output);
