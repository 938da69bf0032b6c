/*
 * Builds the properties text of one archive item from the technical listing.
 * L7ZipFormatItemProperties parses the listing and then picks one of three formatters: a path
 * ending in '/' gets folder totals, a zip file its printed record, and another file a fixed set of
 * fields. Entries supply the parsed values, and the record at the same index supplies the printed
 * ones.
 */
#include "formats/sevenzip/L7ZipProperties.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "formats/sevenzip/L7ZipListing.h"
#include "foundation/files/LPath.h"
#include "foundation/time/LDateTime.h"

namespace {

// The arguments must follow the order name, files, folders, bytes, and the three numbers must be
// unsigned long to match %lu.
constexpr const char* k7ZipFolderFormat =
    "Folder:  %s\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - -\r\nSub Files:  %lu\r\nSub Folders:  "
    "%lu\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - -\r\nFolder Size:  %lu Bytes\r\n";
constexpr const char* k7ZipFileFormat =
    "File Name:  %s\r\nRelative Path:  %s\r\n\nUncompressed Size:  %s Bytes\r\nModified Time:  %s\r\n\nCRC:  "
    "0x%s\r\nEncrypted:  %s\r\nMethod:  %s\r\nBlock:  %s\r\n";

// Gives the value a terminating zero for %s. The temporary lives until the end of the Format call
// that uses its c_str().
std::string Text(std::string_view value) { return std::string(value); }

void FormatFolder(LString& text, const L7ZipListing& listing, std::string_view folder, bool notZip) {
    unsigned long files = 0, folders = 0, bytes = 0;
    for (const L7ZipEntry& entry : listing.entries) {
        // folder keeps its final '/', so "docs/" does not match "docs2/a". The folder's own entry,
        // "docs" or "docs/", is no longer than the prefix and is not counted.
        if (entry.path.size() <= folder.size() || entry.path.compare(0, folder.size(), folder) != 0) continue;
        if (entry.isFolder) {
            ++folders;
        } else {
            ++files;
        }
        // A size missing from the listing was read as 0 and adds nothing.
        bytes += notZip ? entry.size : entry.packedSize;
    }
    std::string name(folder.substr(0, folder.size() - 1));
    text.Format(k7ZipFolderFormat, name.c_str(), files, folders, bytes);
}

// The zip record as printed, from the path to the "Version" line.
void FormatZipRecord(LString& text, const L7ZipRecord& record) {
    std::string body = record.Find("Path") ? *record.Find("Path") : std::string();
    body += '\n';
    bool afterPath = false;
    for (const L7ZipProperty& property : record.properties) {
        if (property.key == "Version") break;
        if (afterPath) body += property.key + " = " + property.value + "\n";
        // Set after the line above, so the path is not repeated as a "Path = " line. Path a.txt,
        // Size 5 and Version 20 give "a.txt\nSize = 5\n".
        if (property.key == "Path") afterPath = true;
    }
    text = body.c_str();
}

void FormatFile(LString& text, const L7ZipEntry& entry, const L7ZipRecord& record, const char* itemPath) {
    LShortString fileName, folder;
    // Name and folder come from the caller's path, whose case may differ from the listed one.
    PathGetFileName(fileName, itemPath);
    PathGetFolder(folder, itemPath);
    std::string relative = folder.IsEmpty() ? std::string() : std::string(folder.c_str()) + "/";
    char when[64] = "";
    LDateTime(entry.modified).FormatDateTime(when, sizeof when);
    const std::string size = std::to_string(entry.size);
    text.Format(k7ZipFileFormat, fileName.c_str(), relative.c_str(), size.c_str(), when, Text(record.Value("CRC")).c_str(),
                Text(record.Value("Encrypted")).c_str(), Text(record.Value("Method")).c_str(),
                Text(record.Value("Block")).c_str());
}

}  // namespace

bool L7ZipFormatItemProperties(LString& text, std::string_view technicalListing, const char* itemPath, bool notZip) {
    L7ZipListing listing;
    // The listing can be read successfully and still have no entry section, so both are checked.
    // itemPath must not be null, because the string_view below measures it.
    if (!L7ZipReadTechnicalListing(technicalListing, listing) || !listing.hasEntrySection) return false;
    std::string_view path(itemPath);
    if (!path.empty() && path.back() == '/') {
        FormatFolder(text, listing, path, notZip);
        return true;
    }
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const L7ZipEntry& entry = listing.entries[i];
        if (!notZip) {
            // Zip paths must match exactly, case included. In both branches the first match in
            // listing order is used.
            if (entry.path != path) continue;
            FormatZipRecord(text, listing.records[i]);
            return true;
        }
        if (strcasecmp(entry.path.c_str(), itemPath) != 0) continue;
        FormatFile(text, entry, listing.records[i], itemPath);
        return true;
    }
    return notZip;
}
