#pragma once
// The settings store: text values addressed by a section path and a value
// name ("LastSplitSize" under "Settings"), kept in the program's preferences
// domain "com.orvelsoftware.tessary".
//
// A key is "section/name", or "sectionname" when the section already ends in
// "/" (so "Software" and "Software/" address the same values). Values are
// always text; numbers are stored as decimal text ("%d", "%lld", "%.16f").
// A section created through SettingsEnsureParents has, for each ancestor path
// ("a/", then "a/b/" for "a/b/c"), a marker value stored under the ancestor
// path itself whose text is the ancestor's last element.
//
// Every write and delete is on disk when the call returns; reads see the
// writes of other processes at once. Texts are NUL-terminated UTF-8.

#include <cstddef>
#include <cstdint>

#include "foundation/text/LString.h"

// Whose preferences: only the current user's exist.
enum class LSettingsUser { Current };
inline constexpr LSettingsUser kSettingsCurrentUser = LSettingsUser::Current;

// The program's own preferences domain.
inline constexpr const char* kSettingsDomain = "com.orvelsoftware.tessary";

// Buffer sizes: keys (519 bytes of text), values and names (4,095 bytes).
inline constexpr std::size_t kSettingsKeySize = 520;
inline constexpr std::size_t kSettingsTextSize = kLShortStringSize;

// Writes the key of section and name into out (kSettingsKeySize bytes), cut
// at 519 bytes on a character boundary; answers false when it was cut. The
// operations below refuse a key that does not fit instead of using a cut one.
bool SettingsMakeKey(char* out, const char* section, const char* name);

// Copies the value to out (kSettingsTextSize bytes; at most 4,095 bytes, cut on
// a character boundary) and answers true; when the key holds no value copies
// the default (a null default gives "") and answers false. An empty text is a
// value.
bool SettingsReadString(LSettingsUser user, const char* section, const char* name, const char* defaultValue,
                        char* out);
bool SettingsReadStringCurrentUser(const char* section, const char* name, const char* defaultValue, char* out);
// The same into a growable string, without a length limit.
bool SettingsReadValue(LSettingsUser user, const char* section, const char* name, const char* defaultValue,
                       LStringLongTemplate<char>* out);

// Sets the value (a null value is stored as ""). Answers false when it could
// not be stored (no home folder, a key too long, a file that cannot be read or
// written).
bool SettingsWriteString(LSettingsUser user, const char* section, const char* name, const char* value);
bool SettingsWriteStringCurrentUser(const char* section, const char* name, const char* value);
// Sets a value in another program's domain: "com.orvelsoftware.<application>"
// lower-cased. An application name that is empty or holds "/" is refused.
bool SettingsWriteStringOtherApp(LSettingsUser user, const char* application, const char* section,
                                 const char* name, const char* value);

// Removes the value. Answers false only when a change could not be stored.
bool SettingsDeleteValue(LSettingsUser user, const char* section, const char* name);
// Removes the value and its enciphered twin ("__" + name), current user.
bool SettingsDeleteValueAndEncrypted(const char* section, const char* name);
// Removes every value whose key begins, without regard to case, with the
// section followed by "/" (its marker and all subsections included), in one
// write. A section whose prefix exceeds 4,095 bytes is refused (nothing deleted).
bool SettingsDeleteKey(LSettingsUser user, const char* section);

// True when the full key (already joined, e.g. a marker key "a/b/") holds a value.
bool SettingsValueExists(LSettingsUser user, const char* key);
// The last element of a key path into out (kSettingsTextSize bytes): one
// trailing "/" is ignored, then the text after the last "/" (the whole path
// when it has none).
void SettingsKeyLastElement(char* out, const char* path);
// Creates the missing section markers of every ancestor of the path (leading
// "/" skipped; a run of "/" separates like one: "a//b/c" gives "a/" and
// "a//b/"; the last element gets none). Always true.
bool SettingsEnsureParents(LSettingsUser user, const char* path);

// The next first-level name below prefix (compared without regard to case)
// that sorts after "after" (strcasecmp; an empty "after" starts), into out
// (kSettingsTextSize bytes). Names equal without regard to case count once.
// Answers false when there is none.
bool SettingsEnumSubkeys(LSettingsUser user, const char* prefix, const char* after, char* out);
// The first value name directly below section/subname (or section alone when
// subname is empty; one trailing "/" of the prefix is ignored) at or after
// *index in the domain's key order, into out (kSettingsTextSize bytes, a
// trailing "/" of a marker removed). *index is left at that key; the next call
// starts from *index + 1. Answers false at the end.
bool SettingsEnumValues(LSettingsUser user, char* out, int* index, const char* section, const char* subname);

// Typed readers of the current user's values: an absent or empty text gives
// the default. Int: strtol base 10, truncated to 32 bits. Int64: leading bytes
// up to 32 skipped, optional sign, saturating. Double: strtod in the "C" locale
// whatever the process locale.
int SettingsReadInt(const char* section, const char* name, int defaultValue);
std::int64_t SettingsReadInt64(const char* section, const char* name, std::int64_t defaultValue);
double SettingsReadDouble(const char* section, const char* name, double defaultValue);

// Walks the subkeys of a section in ascending order without regard to case:
//   LSettingsSubkeyIterator it(kSettingsCurrentUser, "Accounts");
//   while (it.Next()) use(it.Name(), it.ChildPath());
class LSettingsSubkeyIterator {
public:
    LSettingsSubkeyIterator(LSettingsUser user, const char* section);
    // Moves to the next subkey; false (and an empty child path) at the end.
    bool Next();
    const char* Name() const { return name_; }
    // "section/name/": the section path of the current subkey.
    const char* ChildPath() const { return childPath_.c_str(); }

private:
    LSettingsUser user_;
    LStringLongTemplate<char> section_;
    char name_[kSettingsTextSize] = {};
    LStringLongTemplate<char> childPath_;
};
