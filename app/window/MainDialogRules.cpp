/*
 * Turns plain values, such as a path, a cell text or a byte count, into what the main window shows
 * or accepts, and keeps no state but one number format read from the locale. The archive type is
 * judged by its extension, taken with PathGetExtension. LCompareFileListTexts and LFileListSortKey
 * apply the same ordering steps in two forms, so a change to one must be made in the other, or
 * rows sort differently by key than by comparison. The formatters work on a copy of the shared
 * number format, because each sets its own decimals.
 */
#include "app/window/MainDialogRules.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"
#include "foundation/text/LNaturalCompare.h"
#include "foundation/text/LNumberFormat.h"
#include "foundation/time/LDateTime.h"

namespace {

bool IsOneOf(const char* extension, std::initializer_list<const char*> list) {
    for (const char* candidate : list) {
        if (strcasecmp(extension, candidate) == 0) return true;
    }
    return false;
}

// The length test comes first, so the three digit positions exist when they are read. ".001"
// passes, ".01" and ".0001" do not.
bool IsNumberedPartExtension(const char* extension) {
    return std::strlen(extension) == 4 && extension[0] == '.' && std::isdigit(static_cast<unsigned char>(extension[1])) &&
           std::isdigit(static_cast<unsigned char>(extension[2])) &&
           std::isdigit(static_cast<unsigned char>(extension[3]));
}

// Lowers byte by byte; the cast keeps tolower defined for bytes above 127, which a signed char
// would pass as negative numbers.
std::string Lower(const char* text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Reading stops at the first character that is no digit, so "45%" gives 45. A text without a
// leading number gives 0.
unsigned long long LeadingNumber(const char* text) { return std::strtoull(text, nullptr, 10); }

// The user's separators, read once: every row of the file list writes
// its figures with them.
const LNumberFormat& LocaleNumberFormat() {
    static const LNumberFormat format = [] {
        LNumberFormat made;
        made.InitFromLocale();
        return made;
    }();
    return format;
}

}  // namespace

LHiddenSizeColumns LFileListHiddenColumns(const char* path) {
    LShortString extension;
    PathGetExtension(extension, path);
    const char* ext = extension.c_str();
    LHiddenSizeColumns hidden;
    if (IsOneOf(ext, {".rar", ".cab"})) {
        hidden.compressed = hidden.originalSize = hidden.percent = true;
        return hidden;
    }
    bool sevenZip = false;
    for (const char* candidate : k7ZipExtensions) sevenZip = sevenZip || strcasecmp(ext, candidate) == 0;
    // These types keep only the original size column.
    if (IsNumberedPartExtension(ext) || sevenZip || IsOneOf(ext, {".iso", ".img", ".tar.gz", ".tgz"})) {
        hidden.compressed = hidden.percent = true;
        return hidden;
    }
    if (strcasecmp(ext, ".gz") == 0) {
        // A lone gzip stream knows its packed size, not the size unpacked.
        if (LIsSingleGzipPath(ext, path)) {
            hidden.originalSize = hidden.percent = true;
        } else {
            hidden.compressed = hidden.percent = true;
        }
    }
    // An extension matched by none of the tests, such as ".zip", hides nothing.
    return hidden;
}

// The write position never passes the read position, so one buffer is enough: "1,234 KB" becomes
// "1234".
void KeepDigits(char* text) {
    char* out = text;
    for (const char* in = text; *in != 0; ++in) {
        if (*in >= '0' && *in <= '9') *out++ = *in;
    }
    *out = 0;
}

int LCompareFileListTexts(int column, bool ascending, const char* a, const char* b) {
    int order = 0;
    if (column == 0) {
        order = Sign(std::strcoll(Lower(a).c_str(), Lower(b).c_str()));
    } else if (column >= 1 && column <= 3) {
        const std::size_t lengthA = std::strlen(a), lengthB = std::strlen(b);
        if (lengthA != lengthB) {
            // Whole numbers written in one format grow longer as they grow larger, so "999 KB"
            // comes before "1,024 KB" without being parsed.
            order = lengthA < lengthB ? -1 : 1;
        } else if (column == 3) {
            const unsigned long long x = LeadingNumber(a), y = LeadingNumber(b);
            order = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            // KeepDigits edits in place, so it works on copies. Without it, the number in "1,234
            // KB" would be read as 1, up to the separator.
            char digitsA[kLShortStringSize] = {}, digitsB[kLShortStringSize] = {};
            std::strncpy(digitsA, a, sizeof digitsA - 1);
            std::strncpy(digitsB, b, sizeof digitsB - 1);
            KeepDigits(digitsA);
            KeepDigits(digitsB);
            const unsigned long long x = LeadingNumber(digitsA), y = LeadingNumber(digitsB);
            order = x < y ? -1 : (x > y ? 1 : 0);
        }
    } else {
        order = Sign(NaturalCompare(a, b));
    }
    return ascending ? order : -order;
}

bool LFileListSortKey(int column, const char* text, LListViewSortKey& key) {
    if (column == 0) {
        // strxfrm's bytes compare as strcoll compares the texts.
        const std::string lower = Lower(text);
        // The first call only measures. The second needs room for a terminating zero, which is
        // then cut off so that it does not become part of the key.
        const std::size_t length = std::strxfrm(nullptr, lower.c_str(), 0);
        key.bytes.resize(length + 1);
        std::strxfrm(key.bytes.data(), lower.c_str(), length + 1);
        key.bytes.resize(length);
        return true;
    }
    if (column < 1 || column > 3) return false;
    // Length first, number second: the same precedence as in LCompareFileListTexts.
    key.numbers[0] = std::strlen(text);
    if (column == 3) {
        key.numbers[1] = LeadingNumber(text);
    } else {
        char digits[kLShortStringSize] = {};
        std::strncpy(digits, text, sizeof digits - 1);
        KeepDigits(digits);
        key.numbers[1] = LeadingNumber(digits);
    }
    return true;
}

bool LIsValidFolderName(const char* name) {
    if (name == nullptr || name[0] == 0) return false;
    // A "/" inside a name would also split it into two levels when TreeItemOfPath walks a path.
    return std::strpbrk(name, "\\/:*?<>|") == nullptr;
}

bool LArchiveRootRenameName(const char* typed, LShortString& fileName) {
    if (std::strcmp(typed, ".zip") == 0) return false;
    LShortString extension;
    PathGetExtension(extension, typed);
    // "photos.7z" is kept as typed, "photos" becomes "photos.zip" and "photos.rar" becomes
    // "photos.rar.zip".
    if (IsOneOf(extension.c_str(), {".zip", ".7z", ".arj", ".lzh", ".tar", ".tgz", ".wim"})) {
        return fileName.Set(typed);
    }
    return fileName.Format("%s.zip", typed);
}

bool LIsEmptyNewZipArchive(const char* path) {
    struct stat info {};
    if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 24) return false;
    LShortString extension;
    PathGetExtension(extension, path);
    return std::strcmp(extension.c_str(), ".zip") == 0;
}

LStatusFigures LComputeStatusFigures(std::uint64_t archiveSize, std::uint64_t totalSize, const char* path) {
    LStatusFigures figures;
    const double size = static_cast<double>(archiveSize);
    // Tested from the largest unit down: 1536 bytes give 1.5 KB, while 1023 stay in Bytes.
    if (archiveSize >= (1ULL << 30)) {
        figures.sizeValue = size / static_cast<double>(1ULL << 30);
        figures.unit.Set("GB");
    } else if (archiveSize >= (1ULL << 20)) {
        figures.sizeValue = size / static_cast<double>(1ULL << 20);
        figures.unit.Set("MB");
    } else if (archiveSize >= 1024) {
        figures.sizeValue = size / 1024.0;
        figures.unit.Set("KB");
    } else {
        figures.sizeValue = size;
        figures.unit.Set("Bytes");
    }
    LShortString extension;
    PathGetExtension(extension, path);
    if (IsOneOf(extension.c_str(), {".iso", ".img", ".tar"})) {
        figures.ratio.Set("NA");
        return figures;
    }
    // A total of 0 would divide by zero, so it counts as 0 percent. A ratio above 200 is then
    // shown as 100, while 150 stands.
    double ratio = totalSize == 0 ? 0.0 : size / static_cast<double>(totalSize) * 100.0;
    if (ratio > 200.0) ratio = 100.0;
    LNumberFormat format = LocaleNumberFormat();
    format.decimals = 2;
    LString number;
    // The ratio is passed as whole hundredths to match the two decimals, rounded by the added
    // half: 1 byte of 3 gives 3333.
    format.Format(static_cast<std::int64_t>(ratio * 100.0 + 0.5), &number, "%", false);
    figures.ratio.Set(number.c_str());
    return figures;
}

void LFormatKilobytes(std::uint64_t bytes, LShortString& text) {
    LNumberFormat format = LocaleNumberFormat();
    format.decimals = 0;
    LString number;
    // The division drops the remainder, so 1023 bytes count as 0 KB and 1536 as 1 KB.
    format.Format(static_cast<std::int64_t>(bytes / 1024), &number, " KB", false);
    text.Set(number.c_str());
}

void LFormatFileListDate(std::int64_t time, LShortString& text) {
    char buffer[kLShortStringSize] = {};
    LDateTime(static_cast<std::time_t>(time)).FormatShort(buffer, sizeof buffer);
    if (std::strstr(buffer, "--") != nullptr || std::strstr(buffer, ":-") != nullptr ||
        std::strstr(buffer, "1970-01-01") != nullptr) {
        buffer[0] = 0;
    }
    text.Set(buffer);
}
