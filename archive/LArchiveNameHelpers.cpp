/*
 * Shortens, checks, joins and splits names and paths. The functions with a destination fill a
 * bounded LShortString, while the LEntry functions return a std::string and build on one another:
 * LEntryPathOfItem calls LEntryJoin, which unifies the separators and trims both sides before it
 * joins them. LMakeCopyName tries one name after another against the file system and leaves its
 * caller's counter ready for the next call.
 */
#include "archive/LArchiveNameHelpers.h"

#include <algorithm>

#include <cstring>
#include <string>
#include <string_view>

#include "archive/LArchiveItem.h"
#include "foundation/files/LFileName.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/text/LFormat.h"

namespace {

// The longest prefix of at most `limit` bytes that does not end inside a
// UTF-8 character.
std::size_t Utf8CutLength(std::string_view text, std::size_t limit) {
    if (limit >= text.size()) return text.size();
    // text[cut] is the first byte left out; while it continues a character, the cut moves back to
    // that character's start. In "a" followed by a two-byte character, a limit of 2 becomes 1.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace

void LShortenPathMiddle(LShortString& destination, const char* path, std::size_t width) {
    const std::string_view text(path ? path : "");
    // Keeps width - 3 below from wrapping around.
    if (width < 3) width = 3;
    if (text.size() < 2) {
        destination.Set("");
        return;
    }
    if (text.size() <= width) {
        destination.Set(text);
        return;
    }
    // The file name, with the trailing '/' of a folder path.
    std::size_t end = text.size();
    if (text[end - 1] == '/') --end;
    // The search starts before a trailing '/', so "a/b/docs/" gives the name "docs/" and not an
    // empty one.
    const std::size_t slash = text.rfind('/', end == 0 ? 0 : end - 1);
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = text.substr(nameStart);
    std::string out;
    if (name.size() + 4 <= width && nameStart > 0) {
        // Room for the start: up to a '/' that leaves space for ".../" and the name.
        const std::size_t room = width - name.size() - 4;
        // "/home/user/docs/a.txt" at width 16 leaves room for 16 - 5 - 4 = 7 bytes; the last '/'
        // among them ends "/home/", and the result is "/home/.../a.txt", 15 bytes. With no '/' in
        // that room the result starts with ".../".
        std::size_t headEnd = 0;
        for (std::size_t i = 0; i < room && i < nameStart; ++i)
            if (text[i] == '/') headEnd = i + 1;
        out.assign(text.substr(0, headEnd));
        out.append(".../");
        out.append(name);
    } else {
        out.assign(name.substr(0, Utf8CutLength(name, width - 3)));
        out.append("...");
    }
    destination.Set(out);
}

bool LMakeCopyName(LShortString& destination, const char* path, unsigned long& counter) {
    LShortString folder;
    LShortString title;
    LShortString extension;
    if (!PathGetFolder(folder, path) || PathGetFileNameNoExt(title, path) < 0 || !PathGetExtension(extension, path))
        return false;
    // An extension-less name keeps no extension: PathGetFileNameNoExt then
    // gives the whole name.
    for (;;) {
        LShortString name;
        // For "a.txt" and a counter of 1 the names are "a - Copy.txt", then "a - Copy (2).txt"; if
        // the second is free, the counter is left at 3.
        bool fits = counter < 2 ? LFormatInto(name.text, sizeof name.text, "%s - Copy", title.c_str())
                                : LFormatInto(name.text, sizeof name.text, "%s - Copy (%lu)", title.c_str(), counter);
        ++counter;
        if (!fits || !PathJoin(destination, folder.c_str(), name.c_str(), extension.c_str())) return false;
        if (!LFileExists(destination.c_str())) return true;
        if (counter == 0) return false;  // every number was taken
    }
}

bool IsValidEntryName(const char* name) {
    if (name == nullptr || name[0] == 0 || name[0] == ' ') return false;
    if (!LCheckFileName(name, nullptr)) return false;
    // Refusing both separators keeps the name a single part of a path.
    return std::strpbrk(name, "\"*/:<>?\\|") == nullptr;
}

bool PathJoinParts(LShortString& destination, const char* base, const char* part1, const char* part2,
                   const char* part3) {
    constexpr std::size_t kMaxLength = kLShortStringSize - 1;
    std::string out(base ? base : "");
    // An oversized base already counts as not fitting, even if trimming its end shortens it later.
    bool fits = out.size() <= kMaxLength;
    for (const char* part : {part1, part2, part3}) {
        if (part == nullptr || *part == 0) continue;
        std::string_view piece(part);
        while (!piece.empty() && PathIsSeparator(piece.front())) piece.remove_prefix(1);
        while (!out.empty() && PathIsSeparator(out.back())) out.pop_back();
        // Trimming turns a base of "/" into an empty text, so its first byte is asked again: "/"
        // and "a" give "/a", while "" and "a" give "a".
        if (!out.empty() || (base && PathIsSeparator(base[0]))) out.push_back('/');
        out.append(piece);
    }
    if (out.size() > kMaxLength) fits = false;
    destination.Set(out);
    return fits;
}

std::string LEntryWithSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string LEntryTrimSlashes(const std::string& name) {
    const std::size_t first = name.find_first_not_of('/');
    // A name of slashes alone has no first byte to keep, and substr would throw on npos.
    if (first == std::string::npos) return std::string();
    return name.substr(first, name.find_last_not_of('/') - first + 1);
}

std::string LEntryJoin(const std::string& folder, const std::string& name) {
    // Backslashes are turned first so that the trim sees them too: "\dir\" becomes "/dir/", then
    // "dir".
    const std::string a = LEntryTrimSlashes(LEntryWithSlashes(folder));
    const std::string b = LEntryTrimSlashes(LEntryWithSlashes(name));
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "/" + b;
}

std::string LEntryPathOfItem(const LArchiveItem* item) {
    return item == nullptr ? std::string() : LEntryJoin(item->folder.c_str(), item->name.c_str());
}

std::string LEntryLastPart(const std::string& name) {
    // A name ending in '/' gives "", so a folder name has to be trimmed first to get its last
    // part.
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}
