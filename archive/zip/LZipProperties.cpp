/*
 * Builds the properties text of an archive item from the central directory. A name ending in a
 * slash is counted as a folder by prefix; any other name is looked up as an entry, and if none has
 * it, it is counted as a folder by exact match. Both folder routes gather their numbers in one
 * pass over the directory and share one text layout. Nothing is read from the entries' data.
 */
#include "archive/zip/LZipProperties.h"

#include <string>

#include "archive/zip/LZipDosTime.h"
#include "foundation/files/LPath.h"
#include "foundation/text/LUtf.h"
#include "foundation/time/LDateTime.h"

namespace {

// The folder part of an entry name: everything before its last '/' (the
// trailing '/' of a folder entry ends its folder part).
std::string FolderPart(const std::string& name) {
    // "a/b.txt" gives "a" and "b.txt" gives an empty string. The folder entry "a/b/" gives "a/b",
    // so it belongs to its own folder and not to "a".
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

const char* EncodingName(std::uint8_t encoding) {
    switch (encoding) {
        case 0: return "UTF8";
        case 1: return "IBM437";
        default: return "Not UTF-8 (shown as Mac OS Roman, extracted as stored)";
    }
}

// How the program reads the entry's name, which is what its properties name:
// UTF-8 where the bytes are UTF-8 (whatever the flag says, as they are shown
// so), IBM437 for plain ASCII without the flag (the same text in either),
// and bytes that are no UTF-8 are shown as Mac OS Roman and written out
// unchanged, never read as IBM437.
std::uint8_t NameEncoding(const LZipDirectoryEntry& entry, const std::string& name) {
    // Tested before the flag, so an entry flagged as UTF-8 whose bytes are not still gets 2. Of
    // the well-formed names, only plain ASCII without the flag gets 1.
    if (!Utf8IsWellFormed(name.c_str())) return 2;
    return entry.IsUtf8() || !IsAsciiString(name.c_str()) ? 0 : 1;
}

void FolderText(LString& text, const char* folderName, const LZipFolderStatistics& s) {
    // The folder's own entry, "docs/" for "docs", is among the counted folders and is no subfolder
    // of itself. The test for 0 keeps the unsigned difference from wrapping.
    std::uint64_t subFolders = s.folders > 0 ? s.folders - 1 : 0;
    text.Format(
        "Folder:  %s\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - -\r\nSub Files:  %lu\r\nSub Folders:  "
        "%lu\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - -\r\nCompressed Size:  %llu\r\nUncompressed "
        "Size:  %llu\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - -\r\nName Encoding:  %s",
        folderName, s.files, subFolders, s.compressedTotal, s.uncompressedTotal, EncodingName(s.nameEncoding));
}

}  // namespace

// Adds to the statistics without clearing them, so the caller passes a fresh struct. With the
// prefix "a/", "a/b/c.txt" counts at any depth; with the exact folder "a", only "a/" and names
// such as "a/c.txt" do.
void LZipGetFolderStatistics(LZipFolderStatistics& statistics, const LZipDirectory& directory, const char* folder,
                             bool prefixMode) {
    std::string wanted = folder ? folder : "";
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        const LZipDirectoryEntry& entry = directory.At(i);
        std::string name = LZipEntryNameWithSlashes(entry);
        bool counted = prefixMode ? name.compare(0, wanted.size(), wanted) == 0 : FolderPart(name) == wanted;
        if (!counted) continue;
        if (!name.empty() && name.back() == '/') {
            ++statistics.folders;
        } else {
            ++statistics.files;
            statistics.compressedTotal += entry.compressedSize;
            statistics.uncompressedTotal += entry.uncompressedSize;
        }
        // Set for every counted entry, so the last one decides what the folder text shows.
        statistics.nameEncoding = NameEncoding(entry, name);
    }
}

const char* LZipMethodName(std::uint16_t method) {
    switch (method) {
        case 0: return "Store (No compression)";
        case 1: return "Shrunk";
        case 2:
        case 3:
        case 4:
        case 5: return "Reduce";
        case 6: return "Implode";
        case 7: return "Tokenize";
        case 8: return "Deflate";
        case 9: return "Deflate64";
        case 10: return "old IBM TERSE";
        case 12: return "BZIP2";
        case 14: return "LZMA";
        case 18: return "new IBM TERSE";
        case 19: return "IBM LZ77";
        case 97: return "WavPack";
        case 98: return "PPMd";
        default: return "Unknown";
    }
}

void LZipBuildPropertiesText(LZipDirectory& directory, const char* itemName, LString& text) {
    std::string name = itemName ? itemName : "";
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) {
        LZipFolderStatistics statistics;
        // The trailing slash stays on for the count, so that "docs/" does not take in
        // "docs2/x.txt"; it is removed afterwards for display only.
        LZipGetFolderStatistics(statistics, directory, name.c_str(), true);
        name.pop_back();
        FolderText(text, name.c_str(), statistics);
        return;
    }
    if (!directory.IsEmpty() && LZipFindEntry(directory, name.c_str())) {
        // Current() is the entry that the successful LZipFindEntry selected, which is why the
        // directory is not const and why the search must come first.
        const LZipDirectoryEntry& entry = *directory.Current();
        std::string stored = LZipEntryNameWithSlashes(entry);
        std::string folder = FolderPart(stored);
        LShortString fileName;
        PathGetFileName(fileName, stored.c_str());
        // FolderPart drops the slash, so it is put back; an entry at the top level shows an empty
        // path.
        std::string relative = folder.empty() ? std::string() : folder + "/";
        char when[64];
        LDateTime(DosDateTimeToTime(entry.DosDate(), entry.DosTime())).FormatDateTime(when, sizeof when);
        text.Format(
            "File Name:  %s\r\nRelative Path:  %s\r\n\nCompressed Size:  %llu Bytes\r\nUncompressed Size:  %llu "
            "Bytes\r\nModified Time:  %s\r\n\nCRC:  0x%X\r\nMethod:  %s\r\nEncrypted:  %s\r\nName Encoding:  %s",
            fileName.c_str(), relative.c_str(), entry.compressedSize, entry.uncompressedSize, when, entry.Crc(),
            LZipMethodName(entry.Method()), entry.IsEncrypted() ? "Yes" : "No",
            EncodingName(NameEncoding(entry, stored)));
        return;
    }
    LZipFolderStatistics statistics;
    // No entry has this name: "docs" without a slash counts only what lies directly in it, and an
    // empty name counts the files at the top level.
    LZipGetFolderStatistics(statistics, directory, name.c_str(), false);
    FolderText(text, name.c_str(), statistics);
}
