#include "formats/factory/LArchiveFactory.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "archive/gzip/LGZipArchive.h"
#include "archive/gzip/LGZipStream.h"
#include "archive/zip/LZipArchive.h"
#include "formats/factory/LArchiveContent.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "formats/arj/LArjArchive.h"
#include "formats/dmg/LDMGArchive.h"
#include "formats/iso/LISOArchive.h"
#include "formats/rar/LRarArchive.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "formats/tar/LTarArchive.h"

namespace {

// Formats that only the 7-Zip tool reads here: xz streams, tars in xz or
// bzip2 streams by their short names, and Windows images. The zip class
// could only fail on them.
constexpr const char* kOther7ZipExtensions[] = {".xz", ".txz", ".tbz", ".tbz2", ".wim"};

bool IsOneOf(const char* extension, const char* const* list, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (strcasecmp(extension, list[i]) == 0) return true;
    }
    return false;
}

// ".001" to ".999" (and any first character before three digits).
bool IsNumberedPartExtension(const char* extension) {
    if (std::strlen(extension) != 4) return false;
    for (int i = 1; i < 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(extension[i]))) return false;
    }
    return true;
}

LArchiveBase* New7Zip() {
    auto* archive = new L7ZipArchive();
    archive->editable = true;
    return archive;
}

LArchiveBase* NewZip() {
    auto* archive = new LZipArchive();
    archive->extension = ".zip";
    archive->editable = true;
    return archive;
}

LArchiveBase* NewTar() {
    auto* archive = new LTarArchive();
    archive->editable = true;
    archive->addingToolName = "7zip";
    return archive;
}

LArchiveBase* NewSingleGzip() {
    auto* archive = new LGZipArchive();
    archive->editable = false;
    return archive;
}

// True when the gzip file's data begins with a tar header.
bool GzipHoldsTar(const char* path) {
    LGZipStream stream;
    std::string error;
    if (!stream.Open(path, error)) return false;
    char block[512];
    std::size_t got = 0;
    while (got < sizeof block) {
        const long n = stream.Read(block + got, sizeof block - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got == sizeof block && std::memcmp(block + 257, "ustar", 5) == 0;
}

// The object of the class that reads what the file holds, by its first
// bytes; null for kinds that do not decide a class.
LArchiveBase* ForContent(LArchiveContent content, const char* path) {
    switch (content) {
        case LArchiveContent::Zip: return NewZip();
        case LArchiveContent::Gzip: return GzipHoldsTar(path) ? NewTar() : NewSingleGzip();
        case LArchiveContent::Rar: {
            auto* archive = new LRarArchive();
            archive->editable = false;
            return archive;
        }
        case LArchiveContent::Arj: return new LArjArchive();
        case LArchiveContent::Iso: {
            auto* archive = new LISOArchive();
            archive->editable = false;
            return archive;
        }
        case LArchiveContent::Bzip2:
        case LArchiveContent::Xz:
        case LArchiveContent::SevenZip:
        case LArchiveContent::Cab:
        case LArchiveContent::Tar: return New7Zip();
        case LArchiveContent::Unknown: break;
    }
    return nullptr;
}

// The object of the class chosen by the extension, unless the file's first
// bytes show a kind that class does not read: the file is then read by the
// class of what it holds (a 7z archive named ".zip" by the 7-Zip class).
// Kinds nothing here recognises are left to the extension's class.
// The object also learns the format its bytes show where the name promises
// another, so that what the window says of it and offers for it follow the
// bytes (a 7z named ".zip" is no zip to split).
LArchiveBase* Checked(LArchiveBase* archive, const char* extension, const char* path,
                      std::initializer_list<LArchiveContent> reads) {
    const LArchiveContent content = LDetectArchiveContent(path);
    if (!archive->ready || content == LArchiveContent::Unknown) return archive;
    LArchiveBase* chosen = archive;
    if (std::find(reads.begin(), reads.end(), content) == reads.end()) {
        if (LArchiveBase* byContent = ForContent(content, path)) {
            delete archive;
            chosen = byContent;
        }
    }
    const LArchiveContent promised = LArchiveContentOfExtension(extension);
    if (promised != LArchiveContent::Unknown && promised != content) {
        const bool tarball = content == LArchiveContent::Gzip && dynamic_cast<LTarArchive*>(chosen) != nullptr;
        chosen->formatExtension = tarball ? ".tgz" : LArchiveContentExtension(content);
    }
    return chosen;
}

}  // namespace

bool LIsSingleGzipPath(const char* extension, const char* path) {
    if (extension == nullptr || path == nullptr || strcasecmp(extension, ".gz") != 0) return false;
    // Only the name's ending tells a tarball: a length rule would send a
    // plain gzip with a short path to the tar reader, which cannot read it.
    const std::size_t length = std::strlen(path);
    return length < 7 || strcasecmp(path + length - 7, ".tar.gz") != 0;
}

LArchiveBase* CreateArchiveForExtension(const char* extension, const char* path) {
    if (extension == nullptr) extension = "";
    if (path == nullptr) path = "";

    if (strcasecmp(extension, ".rar") == 0) {
        auto* archive = new LRarArchive();
        archive->editable = false;
        return Checked(archive, extension, path, {LArchiveContent::Rar});
    }
    if (strcasecmp(extension, ".dmg") == 0) {
        auto* archive = new LDMGArchive();
        archive->editable = false;
        return archive;
    }
    // The 7-Zip tool reads all these kinds whatever the name says (".jar"
    // files are zips).
    const std::initializer_list<LArchiveContent> sevenZipReads = {
        LArchiveContent::SevenZip, LArchiveContent::Bzip2, LArchiveContent::Xz,  LArchiveContent::Tar,
        LArchiveContent::Cab,      LArchiveContent::Gzip,  LArchiveContent::Rar, LArchiveContent::Iso,
        LArchiveContent::Arj,      LArchiveContent::Zip};
    if (IsNumberedPartExtension(extension) || IsOneOf(extension, k7ZipExtensions, std::size(k7ZipExtensions)) ||
        IsOneOf(extension, kOther7ZipExtensions, std::size(kOther7ZipExtensions))) {
        return Checked(New7Zip(), extension, path, sevenZipReads);
    }
    if (strcasecmp(extension, ".tar.gz") == 0 || strcasecmp(extension, ".tgz") == 0 ||
        strcasecmp(extension, ".gz") == 0) {
        // Whether a gzip file holds a tar or one file, its name tells.
        if (LIsSingleGzipPath(extension, path)) return Checked(NewSingleGzip(), extension, path, {LArchiveContent::Gzip});
        return Checked(NewTar(), extension, path, {LArchiveContent::Gzip, LArchiveContent::Tar});
    }
    if (strcasecmp(extension, ".cab") == 0) return Checked(New7Zip(), extension, path, sevenZipReads);
    if (strcasecmp(extension, ".arj") == 0) return Checked(new LArjArchive(), extension, path, {LArchiveContent::Arj});
    if (strcasecmp(extension, ".iso") == 0 || strcasecmp(extension, ".img") == 0) {
        auto* archive = new LISOArchive();
        archive->editable = false;
        return Checked(archive, extension, path, {LArchiveContent::Iso});
    }
    return Checked(NewZip(), extension, path, {LArchiveContent::Zip});
}

void NormalizeNumberedPartPath(LShortString& path) {
    LShortString extension;
    if (!PathGetExtension(extension, path.c_str()) || !IsNumberedPartExtension(extension.c_str())) return;
    LShortString stripped;
    if (!stripped.Set(std::string_view(path.c_str(), path.size() - 4))) return;
    if (LFileExists(stripped.c_str())) {
        path = stripped;
        return;
    }
    LShortString first;
    if (first.Format("%s.001", stripped.c_str()) && LFileExists(first.c_str())) path = first;
}

bool LIsKnownArchiveType(const char* extension) {
    if (extension == nullptr) return false;
    for (const LArchiveTypeRow& row : ArchiveTypeTable) {
        if (strncasecmp(extension, row.extension, 260) == 0) return true;
    }
    return false;
}

bool LIsReadableArchiveFile(const char* path) {
    if (path == nullptr || path[0] == 0) return false;
    if (LDetectArchiveContent(path) != LArchiveContent::Unknown) return true;
    LShortString extension;
    if (!PathGetExtension(extension, path) || extension.IsEmpty()) return false;
    const char* ext = extension.c_str();
    return LIsKnownArchiveType(ext) || IsNumberedPartExtension(ext) || strcasecmp(ext, ".cab") == 0 ||
           IsOneOf(ext, k7ZipExtensions, std::size(k7ZipExtensions)) ||
           IsOneOf(ext, kOther7ZipExtensions, std::size(kOther7ZipExtensions));
}
