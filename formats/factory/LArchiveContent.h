#pragma once
// What a file holds by its first bytes, for the factory's check that a file's
// contents are what the class chosen by its extension reads.

#include <cstdint>

enum class LArchiveContent : std::int32_t {
    Unknown,  // nothing recognised (also an unreadable or missing file)
    Zip,
    Gzip,
    Bzip2,
    Xz,
    SevenZip,
    Rar,
    Arj,
    Tar,
    Iso,
    Cab,
};

// The kind of the file at the path, by its signature bytes.
LArchiveContent LDetectArchiveContent(const char* path);

// How a message names the kind ("a bzip2-compressed file"); "" for Unknown.
const char* LDescribeArchiveContent(LArchiveContent content);

// The extension that names the kind (".7z", ".tar"); "" for Unknown.
const char* LArchiveContentExtension(LArchiveContent content);

// The kind a file name's extension promises (".jar" a zip, ".tgz" gzip);
// Unknown for extensions that promise no one kind (".dmg", ".001").
LArchiveContent LArchiveContentOfExtension(const char* extension);
