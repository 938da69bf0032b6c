#pragma once
// Which archive class serves a file, decided by its first bytes where they
// tell what it holds and by its extension where they do not (a tar without
// a magic, whether a gzip file holds a tar, a file not yet made), and the
// small routines that reason about archive types by extension.

#include <cstdint>

#include "foundation/text/LString.h"

class LArchiveBase;

// A new archive object for the extension (with its dot, as PathGetExtension
// gives it; ".tar.gz" is accepted too) and the archive's full path; never
// null, owned by the caller. A file whose first bytes show a kind the
// extension's class does not read gets the class of that kind (a 7z archive
// named ".zip" the 7-Zip class, an xz tarball named ".tgz" too), so that it
// opens, extracts and changes as what it is. It has no path yet: the caller checks its ready
// flag (when false, reports its errorText and deletes it), then calls
// SetArchivePath and ReadContents.
LArchiveBase* CreateArchiveForExtension(const char* extension, const char* path);

// True when a ".gz" path is a single gzip-compressed file rather than a
// tarball: its name does not end in ".tar.gz" (without regard to case). A
// path too short to end so is a single file too.
bool LIsSingleGzipPath(const char* extension, const char* path);

// For a path whose extension is four characters ending in three digits
// (".003"): the path without that extension when that file exists, else that
// path followed by ".001" when that exists; otherwise the path is left alone.
void NormalizeNumberedPartPath(LShortString& path);

// The extensions that the 7-Zip tool serves (the first nine of its list).
inline constexpr const char* k7ZipExtensions[] = {".7z", ".bz2", ".dmg", ".jar", ".nco",
                                                  ".tar", ".cpio", ".deb", ".qcow2"};

// The known archive types: extension, description, icon number and whether
// the type is associated with the program by default (every type but ".jar").
// The archive code reads only the extensions; the file-association options
// read the rest.
struct LArchiveTypeRow {
    const char* extension;
    const char* description;
    std::int32_t number;
    std::int32_t flag;
};
inline constexpr LArchiveTypeRow ArchiveTypeTable[] = {
    {".zip", "ZIP Archive File", 0, 1},     {".rar", "RAR Archive File", 0, 1},
    {".dmg", "Disc Image File", 0, 1},      {".tar", "TAR Archive File", 0, 1},
    {".tgz", "TGZ Archive File", 0, 1},     {".gz", "TAR.GZ Archive File", 0, 1},
    {".7z", "7-Zip Archive File", 0, 1},    {".iso", "Disc Image File", 0, 1},
    {".img", "Disc Image File", 0, 1},      {".bz2", "BZ2 Archive File", 0, 1},
    {".wim", "Windows Imaging Format", 0, 1}, {".xz", "XZ Archive File", 0, 1},
    {".z", "Z Archive File", 0, 1},         {".zipx", "ZIPX Archive File", 0, 1},
    {".bkz", "BKZ Archive File", 0, 1},     {".jar", "ZIP Archive File", 0, 0},
    {".nco", "ZIP Archive File", 0, 1},     {".apk", "APK Archive File", 0, 1},
    {".zab", "ZAB Archive File", 0, 1},     {".arj", "ARJ Archive File", 0, 1},
    {".lzh", "LZH Archive File", 0, 1},     {".pkpass", "APK Archive File", 0, 1},
    {".gzip", "GZ Archive", 0, 1},          {".cpio", "CPIO File", 0, 1},
};

// True when the extension equals (without regard to case) one of the table's
// extensions.
bool LIsKnownArchiveType(const char* extension);

// True when an archive class here reads the file: its first bytes are a kind
// the classes read, else its extension is one the factory gives a class of its
// own (the known types, the 7-Zip tool's, ".cab", numbered parts). A file
// given to the program from outside is judged by this, never by the known
// types alone.
bool LIsReadableArchiveFile(const char* path);
