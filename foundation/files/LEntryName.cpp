/*
 * Rewrites stored entry names as relative paths with single slashes and refuses those that climb
 * up, name a drive, are empty or are too long. The string form of LNormalizeEntryName does the
 * work; the LShortString form adds the limit of its buffer, and LIsNormalizedEntryName compares a
 * name with its own normal form. A refusal travels as a verdict, which LDescribeEntryRefusal puts
 * into words. LLinkTargetStaysBelow judges link targets separately, by counting folder levels.
 */
#include "foundation/files/LEntryName.h"

#include <cctype>
#include <string>
#include <string_view>

namespace {

bool IsSeparator(char c, unsigned options) {
    return c == '/' || (c == '\\' && (options & kEntryNameBackslashSeparates) != 0);
}

}  // namespace

LEntryNameVerdict LNormalizeEntryName(const char* name, std::string& out, unsigned options, bool* isFolder) {
    // name must not point into out, which is emptied before name is read.
    out.clear();
    if (isFolder != nullptr) *isFolder = false;
    if (name == nullptr) return LEntryNameVerdict::Empty;
    const std::string_view stored(name);
    // This is read from the stored name because the trailing separator is lost below, and it is
    // set even when the name is refused later.
    if (isFolder != nullptr && !stored.empty()) *isFolder = IsSeparator(stored.back(), options);

    bool firstPart = true;
    std::size_t i = 0;
    // For example, a//./b/ becomes a/b, and /x/y loses its leading slash and becomes x/y.
    while (i < stored.size()) {
        while (i < stored.size() && IsSeparator(stored[i], options)) ++i;
        const std::size_t start = i;
        while (i < stored.size() && !IsSeparator(stored[i], options)) ++i;
        const std::string_view part = stored.substr(start, i - start);
        if (part.empty() || part == ".") continue;
        // A parent reference is refused wherever it stands, even in a/../b, which would end up
        // inside again.
        if (part == "..") {
            out.clear();
            return LEntryNameVerdict::ParentReference;
        }
        // "C:" as the first part names a drive, an absolute place.
        if (firstPart && part.size() == 2 && part[1] == ':' && std::isalpha(static_cast<unsigned char>(part[0]))) {
            out.clear();
            return LEntryNameVerdict::DriveLetter;
        }
        // A name the system cannot hold is refused by itself, so that the
        // other entries still extract.
        if (part.size() > kLEntryNameMaxPart) {
            out.clear();
            return LEntryNameVerdict::NameTooLong;
        }
        // Only a kept part ends the drive check: ./C:/x is refused, while a/C:/x is accepted.
        firstPart = false;
        if (!out.empty()) out += '/';
        out.append(part);
    }
    if (out.empty()) return LEntryNameVerdict::Empty;
    if (out.size() > kLEntryNameMaxLength) {
        out.clear();
        return LEntryNameVerdict::TooLong;
    }
    return LEntryNameVerdict::Ok;
}

LEntryNameVerdict LNormalizeEntryName(const char* name, LShortString& normalized, unsigned options, bool* isFolder) {
    normalized.Set("");
    std::string out;
    const LEntryNameVerdict verdict = LNormalizeEntryName(name, out, options, isFolder);
    if (verdict != LEntryNameVerdict::Ok) return verdict;
    // The length must stay below the buffer size to leave room for the terminating zero.
    if (out.size() >= kLShortStringSize) return LEntryNameVerdict::TooLong;
    normalized.Set(out);
    return LEntryNameVerdict::Ok;
}

bool LIsNormalizedEntryName(const char* name) {
    std::string normalized;
    return name != nullptr && LNormalizeEntryName(name, normalized) == LEntryNameVerdict::Ok && normalized == name;
}

const char* LEntryNameVerdictText(LEntryNameVerdict verdict) {
    switch (verdict) {
        case LEntryNameVerdict::Ok: return "";
        case LEntryNameVerdict::Empty: return "its name is empty";
        case LEntryNameVerdict::ParentReference: return "its path leads out of the destination folder";
        case LEntryNameVerdict::DriveLetter: return "its path names a drive";
        case LEntryNameVerdict::TooLong: return "its path is too long";
        case LEntryNameVerdict::NameTooLong: return "its name is too long";
    }
    // Reached only by a value outside the listed verdicts.
    return "";
}

void LDescribeEntryRefusal(LString& text, const char* name, LEntryNameVerdict verdict) {
    text.Format("\"%s\" was not extracted: %s.", name ? name : "", LEntryNameVerdictText(verdict));
}

bool LLinkTargetStaysBelow(const char* entry, const char* target) {
    if (entry == nullptr || target == nullptr || *target == 0 || *target == '/') return false;
    // The count equals the real depth only for a normalized entry, as a doubled slash would count
    // twice.
    std::size_t depth = 0;  // the folders above the link's own, up to the destination
    for (const char* c = entry; *c; ++c)
        if (*c == '/' && c[1] != 0) ++depth;
    bool named = false;
    std::string_view rest(target);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // After a named part, which may itself be a link, a step up could start from somewhere
            // else and the count would no longer hold. For the entry a/b/link the depth is 2, so
            // ../../x passes and ../../../x is refused.
            if (named || depth == 0) return false;
            --depth;
        } else {
            named = true;
        }
    }
    return true;
}

