/*
 * Turns a section and a name into one flat key and passes reads, writes and deletes to the
 * preferences domain that holds the values. Sections exist only as key prefixes, so deleting or
 * listing one means matching prefixes over the domain's keys. Text reads go through
 * SettingsReadValue, and the number readers parse what it returns. Keys that are too long are
 * refused before they reach the domain, because a cut key could name a different value.
 */
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsRunRecord.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <strings.h>

#include "foundation/settings/LSettingsDomain.h"
#include "foundation/text/LNumberText.h"
#include "foundation/text/LTextSearch.h"
#include "foundation/text/LUtf.h"

namespace {

// The buffer sizes include the terminating zero, the limits do not: 520 bytes hold a key of 519.
constexpr std::size_t kMaxKeyLength = kSettingsKeySize - 1;
constexpr std::size_t kMaxTextLength = kSettingsTextSize - 1;

const char* OrEmpty(const char* text) { return text ? text : ""; }

bool EndsWithSlash(std::string_view text) { return !text.empty() && text.back() == '/'; }

// "section/name", or "sectionname" when the section ends in "/".
std::string JoinKey(const char* section, const char* name) {
    // "Software" and "SVar" give "Software/SVar", and "a/" with "b" gives "a/b". A null or empty
    // section gives a key that begins with "/".
    std::string key = OrEmpty(section);
    if (!EndsWithSlash(key)) key += '/';
    key += OrEmpty(name);
    return key;
}

LSettingsDomain& OwnDomain() { return LSettingsDomain::ForId(kSettingsDomain); }

// Copies text into a kSettingsTextSize buffer, cut on a character boundary.
void CopyText(char* out, const char* text) { Utf8SafeCopy(out, OrEmpty(text), kSettingsTextSize); }

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    // The size is tested first so that a text shorter than the prefix is never compared.
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Created at the first use and kept for the life of the process, so it must not be freed by a
// caller.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// The current user's text of a typed value; false when absent or empty.
bool ReadNumberText(const char* section, const char* name, LStringLongTemplate<char>* text) {
    SettingsReadValue(kSettingsCurrentUser, section, name, "", text);
    return !text->IsEmpty();
}

}  // namespace

bool SettingsMakeKey(char* out, const char* section, const char* name) {
    return Utf8SafeCopy(out, JoinKey(section, name).c_str(), kSettingsKeySize);
}

bool SettingsReadValue(LSettingsUser, const char* section, const char* name, const char* defaultValue,
                       LStringLongTemplate<char>* out) {
    std::string key = JoinKey(section, name);
    std::string value;
    // A key that is too long is treated like an absent one: the domain is not asked and the
    // default is used.
    if (key.size() <= kMaxKeyLength && OwnDomain().Read(key, &value)) {
        *out = value.c_str();
        return true;
    }
    *out = OrEmpty(defaultValue);
    return false;
}

// Reads the full text first and cuts it afterwards, so the answer is true even when out received
// only the beginning of the value.
bool SettingsReadString(LSettingsUser user, const char* section, const char* name, const char* defaultValue,
                        char* out) {
    LStringLongTemplate<char> value;
    bool found = SettingsReadValue(user, section, name, defaultValue, &value);
    CopyText(out, value.c_str());
    return found;
}

bool SettingsReadStringCurrentUser(const char* section, const char* name, const char* defaultValue, char* out) {
    return SettingsReadString(kSettingsCurrentUser, section, name, defaultValue, out);
}

bool SettingsWriteString(LSettingsUser, const char* section, const char* name, const char* value) {
    std::string key = JoinKey(section, name);
    if (key.size() > kMaxKeyLength) return false;
    return OwnDomain().Write(key, OrEmpty(value));
}

bool SettingsWriteStringCurrentUser(const char* section, const char* name, const char* value) {
    return SettingsWriteString(kSettingsCurrentUser, section, name, value);
}

// Follows the same key rules as SettingsWriteString but hands the value to the domain's
// WriteRunRecord instead of Write.
bool SettingsWriteRunRecord(const char* section, const char* name, const char* value) {
    std::string key = JoinKey(section, name);
    if (key.size() > kMaxKeyLength) return false;
    return OwnDomain().WriteRunRecord(key, OrEmpty(value));
}

bool SettingsWriteStringOtherApp(LSettingsUser, const char* application, const char* section, const char* name,
                                 const char* value) {
    // The name becomes part of a file name: nothing may lead out of the folder.
    if (!application || !*application || std::strchr(application, '/')) return false;
    std::string domain = std::string("com.orvelsoftware.") + application;
    // Spellings of the application name that differ only in ASCII case reach the same domain.
    for (char& c : domain) c = LAsciiToLower(c);
    std::string key = JoinKey(section, name);
    if (key.size() > kMaxKeyLength) return false;
    return LSettingsDomain::ForId(domain).Write(key, OrEmpty(value));
}

bool SettingsDeleteValue(LSettingsUser, const char* section, const char* name) {
    std::string key = JoinKey(section, name);
    if (key.size() > kMaxKeyLength) return true;  // such a key never holds a value
    return OwnDomain().Delete(key);
}

// Deletes "Key" and then "__Key" in the same section. Both deletions are tried even if the first
// one fails, and the answer is true only when both succeed.
bool SettingsDeleteValueAndEncrypted(const char* section, const char* name) {
    bool plain = SettingsDeleteValue(kSettingsCurrentUser, section, name);
    std::string enciphered = std::string("__") + OrEmpty(name);
    // The plain value has already been deleted when an over-long name is refused here.
    if (enciphered.size() > kMaxTextLength) return false;
    return SettingsDeleteValue(kSettingsCurrentUser, section, enciphered.c_str()) && plain;
}

bool SettingsDeleteKey(LSettingsUser, const char* section) {
    std::string prefix = OrEmpty(section);
    // The closing "/" limits the match to this section: "Acc" becomes "Acc/", which leaves the
    // keys of "Accounts/" alone.
    if (!EndsWithSlash(prefix)) prefix += '/';
    // A cut prefix would also match the keys of sibling sections.
    if (prefix.size() > kMaxTextLength) return false;
    // Deleting nothing counts as success; only a negative result is a failure.
    return OwnDomain().DeleteMatching([&](const std::string& key) { return StartsWithNoCase(key, prefix); }) >= 0;
}

bool SettingsValueExists(LSettingsUser, const char* key) { return key && OwnDomain().Contains(key); }

// "a/b/" gives "b", "a" gives "a" and "/" gives an empty text. The trailing "/" must go before the
// search, or the search would find that one and leave nothing.
void SettingsKeyLastElement(char* out, const char* path) {
    std::string_view text = OrEmpty(path);
    if (EndsWithSlash(text)) text.remove_suffix(1);
    std::size_t slash = text.rfind('/');
    if (slash != std::string_view::npos) text.remove_prefix(slash + 1);
    // The view may end before the terminator of path, so it is copied into a string that ends
    // where the view does.
    CopyText(out, std::string(text).c_str());
}

// For "a/b/c" this stores "a" under "a/" and "b" under "a/b/". A path that ends in "/" gets a
// marker for its last element too.
bool SettingsEnsureParents(LSettingsUser user, const char* path) {
    const char* start = OrEmpty(path);
    while (*start == '/') ++start;
    for (const char* p = start; *p; ++p) {
        // The first "/" of a run ends an ancestor; "a//b" has the ancestor "a/".
        if (*p != '/' || p[-1] == '/') continue;
        std::string ancestor(start, p + 1);
        // A marker that is already there keeps its text.
        if (SettingsValueExists(user, ancestor.c_str())) continue;
        char last[kSettingsTextSize];
        SettingsKeyLastElement(last, ancestor.c_str());
        // The ancestor ends in "/", so JoinKey adds no separator and the marker is stored under
        // the ancestor path itself.
        SettingsWriteString(user, ancestor.c_str(), "", last);
    }
    return true;
}

// Scans all keys on each call and keeps the smallest name above "after", so no position has to be
// remembered between calls. With the keys "Acc/b/x", "Acc/A/y" and "Acc/a/z" and the prefix
// "Acc/", the first call gives "A" and the next one, after "A", gives "b".
bool SettingsEnumSubkeys(LSettingsUser, const char* prefix, const char* after, char* out) {
    // This clears out before after is read, so the two must not be the same buffer.
    out[0] = 0;
    std::string_view wanted = OrEmpty(prefix);
    const char* previous = OrEmpty(after);
    for (const std::string& key : OwnDomain().Keys()) {
        if (!StartsWithNoCase(key, wanted)) continue;
        // Without a further "/" find answers npos, the count becomes huge and substr stops at the
        // end of the key; values directly below the prefix are therefore listed as names too.
        std::string name = key.substr(wanted.size(), key.find('/', wanted.size()) - wanted.size());
        // Compare the name as it would be returned, so that a name cut to the
        // buffer is not found again after itself.
        char candidate[kSettingsTextSize];
        CopyText(candidate, name.c_str());
        if (!candidate[0] || strcasecmp(candidate, previous) == 0) continue;
        // Of names that differ only in case the first in key order is kept, because an equal
        // candidate does not replace out.
        if ((!*previous || strcasecmp(candidate, previous) > 0) && (!out[0] || strcasecmp(out, candidate) > 0))
            std::memcpy(out, candidate, kSettingsTextSize);
    }
    return out[0] != 0;
}

// The caller must add 1 to *index between calls, otherwise the same key is found again. The index
// counts positions in the whole domain, not within the section.
bool SettingsEnumValues(LSettingsUser, char* out, int* index, const char* section, const char* subname) {
    out[0] = 0;
    std::string prefix = (subname && *subname) ? JoinKey(section, subname) : std::string(OrEmpty(section));
    if (EndsWithSlash(prefix)) prefix.pop_back();
    if (prefix.empty() || prefix.size() > kMaxKeyLength || *index < 0) return false;
    std::vector<std::string> keys = OwnDomain().Keys();
    for (; static_cast<std::size_t>(*index) < keys.size(); ++*index) {
        const std::string& key = keys[static_cast<std::size_t>(*index)];
        // The length test comes first: it skips the section's own marker and makes reading
        // key[prefix.size()] valid. The "/" test keeps "Acc" from matching "Accounts/x".
        if (key.size() <= prefix.size() + 1 || !StartsWithNoCase(key, prefix) || key[prefix.size()] != '/') continue;
        std::string leaf = key.substr(prefix.size() + 1);
        std::size_t slash = leaf.find('/');
        // Below "a", the key "a/b/x" lies deeper and is skipped, while the marker "a/b/" has its
        // only "/" at the end and is returned as "b".
        if (slash != std::string::npos && slash != leaf.size() - 1) continue;
        if (slash != std::string::npos) leaf.pop_back();
        // A key such as "a//" leaves nothing once its last "/" is removed.
        if (leaf.empty()) continue;
        CopyText(out, leaf.c_str());
        return true;
    }
    return false;
}

// The default replaces only an absent or empty text: "abc" gives 0 and "12abc" gives 12. Where
// long has 64 bits, 4294967297 is cut to 1.
int SettingsReadInt(const char* section, const char* name, int defaultValue) {
    LStringLongTemplate<char> text;
    if (!ReadNumberText(section, name, &text)) return defaultValue;
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::int64_t SettingsReadInt64(const char* section, const char* name, std::int64_t defaultValue) {
    LStringLongTemplate<char> text;
    if (!ReadNumberText(section, name, &text)) return defaultValue;
    // As with SettingsReadInt, a text that is present but holds no number does not bring back the
    // default.
    return StrToInt64(text.c_str());
}

double SettingsReadDouble(const char* section, const char* name, double defaultValue) {
    LStringLongTemplate<char> text;
    if (!ReadNumberText(section, name, &text)) return defaultValue;
    // The text was written with "%.16f" in the "C" locale: read it the same
    // way, whatever decimal separator the process locale has.
    return strtod_l(text.c_str(), nullptr, CLocale());
}

// name_ starts empty, which makes the first Next begin with the lowest name.
LSettingsSubkeyIterator::LSettingsSubkeyIterator(LSettingsUser user, const char* section)
    : user_(user), section_(OrEmpty(section)) {}

bool LSettingsSubkeyIterator::Next() {
    LStringLongTemplate<char> prefix = section_;
    if (!EndsWithSlash(prefix.view())) prefix.AppendChar('/');
    // A separate buffer is needed because SettingsEnumSubkeys clears its output first, and name_
    // is passed in as the name to continue after.
    char next[kSettingsTextSize];
    if (!SettingsEnumSubkeys(user_, prefix.c_str(), name_, next)) {
        // name_ keeps the last name found, so another call continues after it and does not start
        // over.
        childPath_.Empty();
        return false;
    }
    std::memcpy(name_, next, sizeof name_);
    childPath_ = prefix;
    childPath_.Append(name_);
    childPath_.AppendChar('/');
    return true;
}
