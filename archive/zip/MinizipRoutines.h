#pragma once
// Adding files to zip archives and reading single entries out of them,
// through the minizip table (MinizipApi.h).
//
// Every routine loads the table first and answers false when minizip is not
// available. Encrypted entries are written and read in minizip's raw mode
// with the zip engine's own traditional encryption (LZipCrypto.h), so that
// unzip, zip and 7-Zip read what is written here and the other way round.
//
// Archives are changed on a copy beside them, which replaces the archive only
// when every addition succeeded; on failure the archive stays as it was.
// Entries are extracted below the destination folder only (names are
// normalised, no link is followed), each into a temporary file that takes the
// entry's name only once the whole entry was read and its CRC matched.
//
// The zip class does not call these: it lists, extracts, adds and tests
// passwords with the program's own zip engine (LZipDirectory, LZipExtractor,
// LZipNewEntries, LZipPasswords), which reads and writes every archive these
// routines can and needs no downloaded component. They stay as the library
// over the minizip component, for a component that is installed; nothing in
// the program reaches them today.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// What the archive classes hand to the routines.
struct MinizipOptions {
    char level = '7';        // '0'-'9'; any other character: minizip's default level
    std::uint8_t flag = 0;   // the caller's flag byte (set for folder additions)
    bool hasPassword = false;
    std::string password;
};

// Answers of an extraction besides minizip's own UNZ_ codes.
inline constexpr int kMinizipOk = 0;
inline constexpr int kMinizipWriteError = -1;          // the destination could not be created or written
inline constexpr int kMinizipNoMemory = -104;          // no read buffer could be had
inline constexpr int kMinizipWrongPassword = -200;     // no password, or the check byte did not match
inline constexpr int kMinizipUnsupportedMethod = 81;   // a compression method that cannot be read
inline constexpr int kMinizipRefusedName = -201;       // the entry's name leads out of the destination
inline constexpr int kMinizipBeyondStatedSize = -202;  // the data unpacks to more than the entry states
inline constexpr int kMinizipOverlap = -203;           // the entry's data runs into another entry

// The 24 bytes of an empty zip file: an end record with every field zero and
// two more zero bytes.
inline constexpr std::size_t kEmptyZipFileSize = 24;

// Creates the empty zip file at the path; never replaces an existing file
// (false then, as when it cannot be created).
bool CreateEmptyZipFile(const char* path);

// Adds the file or folder `name` (a path relative to the source folder, or an
// absolute one) to the archive, creating the archive when it does not exist.
// A folder adds every file below it (".DS_Store" files left out, links to
// folders not descended into), named by their path relative to the source
// folder; a folder tree without files adds one entry "name/". A single file
// is named by its path below the folder named like the archive file (where
// the archive classes stage what they add), else by its path relative to the
// source folder. The archive itself is never added.
bool MinizipAddToArchive(const MinizipOptions& options, const char* archivePath, const char* sourceFolder,
                         const char* name);
// MinizipAddToArchive with the level character, flag and password (null or
// "": none).
bool MinizipAddFile(const char* archivePath, const char* name, const char* sourceFolder, std::uint8_t flag,
                    char level, const char* password);
// The same at level '7'.
bool MinizipAddFileToFolder(const char* archivePath, const char* name, const char* sourceFolder, std::uint8_t flag,
                            const char* password);

// Extracts the entry of that name (compared as minizip does) to the
// destination folder joined with its normalised name, with the password when
// the options carry one, and gives the file the entry's time. False (and the
// code in error when asked) when the archive cannot be opened, the entry is
// not there (nothing is created), the name is refused, or the extraction
// failed; a file that was at the destination before then stays unchanged.
bool MinizipExtractEntry(const MinizipOptions& options, const char* archivePath, const char* destinationFolder,
                         const char* entryName, int* error = nullptr);
bool MinizipExtractEntryWithPassword(const char* archivePath, const char* entryName, const char* destinationFolder,
                                     const char* password, int* error = nullptr);

// Tests a password: reads the whole entry, decrypting and checking its CRC,
// and writes nothing anywhere. True when the entry reads correctly.
bool MinizipTestExtract(const char* archivePath, const char* entryName, const char* password);

struct MinizipListEntry {
    std::string name;  // growable: one of these is kept per entry
    std::uint64_t size = 0;
    std::uint64_t sizeAgain = 0;
};
// The archive's entries in the order of its directory; false at the first
// failing call (the list holds what was read). An empty archive, which
// minizip cannot open, gives an empty list.
bool MinizipListEntries(std::vector<MinizipListEntry>& list, const char* archivePath);
