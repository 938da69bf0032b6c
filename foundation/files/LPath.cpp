/*
 * Takes paths apart as string views and assembles each result in a PathBuilder, a local buffer
 * that records whether anything was cut. Store then copies the text to dest and turns that record
 * into the answer, so dest may overlap the sources of these operations. The splitting functions
 * share LastSeparator and FileNamePart. Most functions work on text alone; PathMakeUnique also
 * asks the disk which names are taken, and PathMakeAbsolute and the directory functions use the
 * process's working folder.
 */
#include "foundation/files/LPath.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxPath = kLShortStringSize - 1;  // 4,095 bytes of text

// Builds a path of at most 4,095 bytes and remembers whether anything was cut.
// A cut never leaves half a UTF-8 character at the end.
class PathBuilder {
public:
    // length_ never exceeds kMaxPath, so the subtraction cannot wrap. Once the buffer is full,
    // further non-empty parts add nothing but still set cut_.
    void Append(std::string_view part) {
        if (part.empty()) return;
        if (part.size() > kMaxPath - length_) {
            part = part.substr(0, kMaxPath - length_);
            cut_ = true;
        }
        std::memcpy(text_ + length_, part.data(), part.size());
        length_ += part.size();
    }
    void Append(const char* part) { Append(std::string_view(part ? part : "")); }
    void AppendChar(char c) { Append(std::string_view(&c, 1)); }
    std::size_t Length() const { return length_; }
    char Last() const { return length_ ? text_[length_ - 1] : 0; }
    void Truncate(std::size_t length) { length_ = length < length_ ? length : length_; }
    void MarkCut() { cut_ = true; }

    // Writes the text into dest (which may be one of the sources: the text was
    // copied here first); answers whether nothing was cut.
    bool Store(LShortString& dest) {
        if (cut_) TrimPartialCharacter();
        // At most 4,095 bytes are copied, which leaves room for the terminating zero.
        std::memcpy(dest.text, text_, length_);
        dest.text[length_] = 0;
        return !cut_;
    }

private:
    // Steps back over continuation bytes to the last lead byte and compares the length it
    // announces with the bytes present. If only C3 of the pair C3 A9 fitted, it announces 2 but 1
    // is there, so it is dropped; a complete character stays.
    void TrimPartialCharacter() {
        std::size_t lead = length_;
        while (lead > 0 && (static_cast<unsigned char>(text_[lead - 1]) & 0xC0) == 0x80) --lead;
        if (lead == 0) return;
        unsigned char c = static_cast<unsigned char>(text_[lead - 1]);
        std::size_t announced = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (length_ - (lead - 1) < announced) length_ = lead - 1;
    }

    char text_[kLShortStringSize];
    std::size_t length_ = 0;
    bool cut_ = false;
};

std::string_view View(const char* text) { return std::string_view(text ? text : ""); }

// Index of the last separator, or npos.
std::size_t LastSeparator(std::string_view path) {
    // i is one past the byte tested, so the unsigned index can count down to 0 without wrapping.
    for (std::size_t i = path.size(); i > 0; --i)
        if (PathIsSeparator(path[i - 1])) return i - 1;
    return std::string_view::npos;
}

std::string_view FileNamePart(std::string_view path) {
    std::size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

bool StorePart(LShortString& dest, std::string_view part) {
    PathBuilder b;
    b.Append(part);
    return b.Store(dest);
}

// 1 an entry of that name exists (a dangling link too), 0 none, -1 unknown.
int EntryState(const char* path) {
    struct stat st;
    if (lstat(path, &st) == 0) return 1;
    // Errors other than ENOENT, such as a folder that may not be searched, leave the question open
    // and must not pass for a free name.
    return errno == ENOENT ? 0 : -1;
}

}  // namespace

bool PathJoin(LShortString& dest, const char* folder, const char* name, const char* extension) {
    PathBuilder b;
    std::string_view f = View(folder);
    // One byte is kept back for the '/'. The folder is shortened before Append sees it, so the cut
    // has to be marked by hand.
    if (f.size() > kMaxPath - 1) {
        f = f.substr(0, kMaxPath - 1);
        b.MarkCut();
    }
    b.Append(f);
    if (b.Length() > 0 && !PathIsSeparator(b.Last())) b.AppendChar('/');
    b.Append(name);
    b.Append(extension);
    return b.Store(dest);
}

bool PathGetFolder(LShortString& dest, const char* path) {
    std::string_view p = View(path);
    std::size_t sep = LastSeparator(p);
    if (sep == std::string_view::npos) return StorePart(dest, "");
    // The general case would give an empty text for "/x", losing the root.
    if (sep == 0) return StorePart(dest, "/");
    return StorePart(dest, p.substr(0, sep));
}

bool PathGetRoot(LShortString& dest, const char* path) {
    std::string_view p = View(path);
    // Starting at index 2 steps over a leading "/" or "C:", and over both slashes of "//srv/x",
    // which gives "//srv".
    for (std::size_t i = 2; i < p.size(); ++i)
        if (PathIsSeparator(p[i])) return StorePart(dest, p.substr(0, i));
    return StorePart(dest, p);
}

bool PathGetFileName(LShortString& dest, const char* path) { return StorePart(dest, FileNamePart(View(path))); }

// The dot is sought in the file name alone, so "/a.d/x" has no extension. For ".profile" the whole
// name is the extension, although PathGetFileNameNoExt also keeps it whole: joining the two
// results would double it.
bool PathGetExtension(LShortString& dest, const char* path) {
    std::string_view name = FileNamePart(View(path));
    std::size_t dot = name.rfind('.');
    return StorePart(dest, dot == std::string_view::npos ? std::string_view() : name.substr(dot));
}

int PathGetFileNameNoExt(LShortString& dest, const char* path) {
    std::string_view name = FileNamePart(View(path));
    std::size_t dot = name.rfind('.');
    int cut = 0;
    // "a.tar.gz" becomes "a.tar" and answers 5. Since a dot at index 0 is not cut, 0 can stand for
    // "nothing cut".
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
        cut = static_cast<int>(dot);
    }
    if (!StorePart(dest, name)) {
        dest.text[0] = 0;
        return -1;
    }
    return cut;
}

bool PathReplaceExtension(LShortString& dest, const char* path, const char* extension) {
    std::string_view p = View(path);
    std::size_t nameStart = LastSeparator(p);
    nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    // The dot's index is relative to nameStart, which is added back below. A dot in a folder name
    // is not considered: "/a.d/x" with ".txt" becomes "/a.d/x.txt".
    std::size_t dot = p.substr(nameStart).rfind('.');
    PathBuilder b;
    b.Append(dot == std::string_view::npos ? p : p.substr(0, nameStart + dot));
    b.Append(extension);
    return b.Store(dest);
}

bool PathGetRelativeToFolder(LShortString& dest, const char* folder, const char* path) {
    std::string_view f = View(folder), p = View(path);
    if (p.size() < f.size()) return false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        bool same = f[i] == p[i] || (PathIsSeparator(f[i]) && PathIsSeparator(p[i]));
        if (!same) return false;
    }
    std::string_view rest = p.substr(f.size());
    // A folder without a closing separator must be followed by one in the path, or "/a/b" would
    // seem to contain "/a/bc". A folder that ends in one has already matched it.
    if (f.empty() || !PathIsSeparator(f.back())) {
        if (rest.empty() || !PathIsSeparator(rest.front())) return false;
        rest.remove_prefix(1);
    }
    if (rest.empty()) return false;
    return StorePart(dest, rest);
}

// For base "/a/b" and file "/a/c/x" the texts agree on "/a/", so mark is 3; "b" adds one "../" and
// the result is "../c/x". Only '/' separates here.
bool PathMakeRelative(LShortString& dest, const char* baseFolder, const char* file) {
    std::string_view base = View(baseFolder), target = View(file);
    // The common part ends after the last '/' (and any run of '/' after it)
    // up to which both texts agree.
    std::size_t agree = 0;
    while (agree < base.size() && agree < target.size() && base[agree] == target[agree]) ++agree;
    // Going back to the last shared '/' keeps names whole: "/a/bc" and "/a/bd" agree on "/a/b" but
    // share only "/a/".
    std::size_t mark = 0;
    for (std::size_t i = 0; i < agree; ++i)
        if (base[i] == '/') mark = i + 1;
    // Folders of the base below the common part: every run of name bytes ends
    // a folder (the base counts as ending in '/').
    PathBuilder b;
    bool inName = false;
    for (std::size_t i = mark; i < base.size(); ++i) {
        if (base[i] == '/') {
            if (inName) b.Append("../");
            inName = false;
        } else {
            inName = true;
        }
    }
    // A base that does not end in '/' still has its last folder to leave.
    if (inName) b.Append("../");
    std::string_view rest = target.substr(mark);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    b.Append(rest);
    return b.Store(dest);
}

bool PathResolveRelative(LShortString& dest, const char* baseFolder, const char* relative, const char* extension) {
    std::string_view rel = View(relative);
    std::size_t firstSep = 0;
    while (firstSep < rel.size() && !PathIsSeparator(rel[firstSep])) ++firstSep;
    // "C:\x" counts as absolute; "a/b:c" does not, because its ':' comes after the first
    // separator.
    bool absolute = (!rel.empty() && PathIsSeparator(rel.front())) ||
                    rel.substr(0, firstSep).find(':') != std::string_view::npos;
    if (absolute) {
        PathBuilder b;
        b.Append(rel);
        b.Append(extension);
        return b.Store(dest);
    }

    std::string_view base = View(baseFolder);
    bool baseCut = base.size() > kMaxPath;
    if (baseCut) base = base.substr(0, kMaxPath);
    // Only leading parts are resolved. From base "/a/b/", "../c" first trims the base to "/a/b",
    // then to "/a", and gives "/a/c".
    while (!rel.empty() && rel.front() == '.') {
        if (rel.size() >= 2 && PathIsSeparator(rel[1])) {
            rel.remove_prefix(2);
            continue;
        }
        if (rel.size() >= 3 && rel[1] == '.' && PathIsSeparator(rel[2])) {
            // Take the last folder off the base; trailing separators do not
            // count as a folder. The root ("/", "C:") cannot be left.
            std::string_view up = base;
            while (up.size() > 1 && PathIsSeparator(up.back())) up.remove_suffix(1);
            std::size_t sep = LastSeparator(up);
            if (sep == std::string_view::npos) {
                if (up.empty() || up.back() == ':') break;
                up = std::string_view();
            } else if (sep == 0) {
                // At the root the loop ends and the remaining "../" stays in the text: base "/a"
                // with "../../x" gives "/../x".
                if (up.size() == 1) break;
                up = up.substr(0, 1);
            } else {
                up = up.substr(0, sep);
            }
            base = up;
            rel.remove_prefix(3);
            continue;
        }
        break;
    }
    // Joined like PathJoin, from the views (which may point into dest).
    PathBuilder b;
    // The shortened base alone would fit, so the loss is recorded here, even if "../" steps have
    // made room since.
    if (baseCut) b.MarkCut();
    b.Append(base);
    if (b.Length() > 0 && !PathIsSeparator(b.Last())) b.AppendChar('/');
    b.Append(rel);
    b.Append(extension);
    return b.Store(dest);
}

// With "a.txt" taken, the next candidates are "a_0.txt" and "a_1.txt". Each is built from the
// original name, so suffixes do not pile up.
bool PathMakeUnique(LShortString& dest, const char* folder, const char* name, const char* extension) {
    LShortString candidate;
    if (!PathJoin(candidate, folder, name, extension)) return false;
    LShortString numbered;
    for (unsigned counter = 0;; ++counter) {
        int state = EntryState(candidate.text);
        if (state < 0) return false;
        if (state == 0) break;
        // Stops before the counter could wrap to 0 and repeat names already tried.
        if (counter == UINT_MAX) return false;
        if (!numbered.Format("%s_%u", name ? name : "", counter)) return false;
        if (!PathJoin(candidate, folder, numbered.text, extension)) return false;
    }
    // dest is written only on success; until then folder and name may point into it.
    dest = candidate.text;
    return true;
}

bool PathMakeAbsolute(LShortString& dest, const char* path) {
    if (path == nullptr || *path == 0) return false;
    if (*path == '/') return dest.Set(path);
    LShortString folder;
    if (!LGetCurrentDirectory(folder)) return false;
    std::string_view rest(path);
    while (rest.size() >= 2 && rest[0] == '.' && rest[1] == '/') {
        rest.remove_prefix(2);
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    }
    // "." alone means the working folder itself. A leading "../" is not resolved but kept after
    // the folder.
    if (rest == ".") rest = std::string_view();
    std::string absolute(folder.c_str());
    if (!rest.empty()) {
        // The working folder may be "/", which needs no second slash.
        if (absolute.back() != '/') absolute += '/';
        absolute.append(rest);
    }
    return dest.Set(std::string_view(absolute));
}

bool LGetCurrentDirectory(LShortString& dest) {
    if (!getcwd(dest.text, sizeof dest.text)) {
        // getcwd leaves the buffer's contents undefined when it fails.
        dest.text[0] = 0;
        return false;
    }
    return true;
}

bool LSetCurrentDirectory(const char* path) { return path && *path && chdir(path) == 0; }
