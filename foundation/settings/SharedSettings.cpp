/*
 * Reads and changes values in one XML file that several programs share. A read parses the whole
 * file on each call, while a change holds an exclusive lock over loading, editing and replacing
 * it. SharedSettingsSetValue edits the tree it has just loaded, so the other values survive;
 * SharedSettingsWrite puts the caller's tree in place of whatever the file held. Both end in
 * WriteLocked, which expects the lock to be held already.
 */
#include "foundation/settings/SharedSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LHeldFileLock.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/xml/LXmlLoadFile.h"
#include "foundation/xml/LXmlWriter.h"

namespace {

// The lock needs a file of its own: each write replaces the settings file by rename, so a lock on
// that file would stay with the old one and not stop the next writer.
constexpr const char* kLockFileName = "SharedSettings.lock";

bool LockPath(LShortString& out) {
    LShortString folder;
    return GetSharedFolder(folder) && PathJoin(out, folder.text, kLockFileName);
}

// A name the reader gives back as it was written: not empty, no markup
// keyword, none of the characters that end or quote a name.
bool IsElementName(const char* name) {
    if (!name || !*name || name[0] == '!' || name[0] == '?') return false;
    if (std::strlen(name) >= LXmlParser::kNameSize) return false;
    for (const char* at = name; *at; ++at) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would
        // otherwise compare as negative and be refused as blanks.
        if (static_cast<unsigned char>(*at) <= ' ' || std::strchr("/=>\"'&<", *at)) return false;
    }
    return true;
}

// The first top-level element of the section (text nodes are nameless).
LXmlElement* FindSection(const LXmlElement& root, const char* section) {
    for (LXmlElement* node = root.firstChild; node; node = node->next) {
        if (node->name && std::strcmp(node->name, section) == 0) return node;
    }
    return nullptr;
}

// The caller passes in the result of its own search, as sections are looked up with FindSection
// and values with LXmlFindChild. A new element goes after the parent's other children and takes
// over its preserveSpace.
LXmlElement* FindOrAppend(LXmlElement* parent, LXmlElement* found, const char* name) {
    if (found) return found;
    auto* node = new LXmlElement;
    node->SetName(name);
    node->preserveSpace = parent->preserveSpace;
    parent->AppendChild(node);
    return node;
}

// Loads the file for a change (the lock is held): a missing file gives an
// empty tree; a file that cannot be read is not to be written over.
bool LoadForChange(LXmlElement& root, const char* path) {
    struct stat st;
    // Only ENOENT counts as a missing file. After any other error, such as a denied folder, the
    // change is refused, as writing an empty tree with one new value would lose the rest.
    if (stat(path, &st) != 0) return errno == ENOENT;
    LWaitHandler nobody;
    char error[LXmlParser::kErrorSize] = {};
    return LXmlLoadFile(&root, &nobody, path, error) == LTaskResult::Done;
}

bool WriteLocked(const LXmlElement& root, const char* path) {
    LString text;
    LXmlWriter::WriteDocument(&root, text);
    LReplacementFile file;
    // The text goes to the replacement first; until Commit succeeds, path still names the old
    // contents.
    if (!file.Create(path, 0666)) return false;
    if (!LWriteAll(file.Descriptor(), text.c_str(), text.length)) return false;
    return file.Commit();
}

}  // namespace

bool SharedSettingsPath(LShortString& out) {
    LShortString folder;
    if (!GetSharedFolder(folder) || !PathJoin(out, folder.text, kSharedSettingsFileName)) {
        out.text[0] = 0;
        return false;
    }
    return true;
}

bool SharedSettingsRead(const char* section, const char* name, const char* defaultValue, char* out) {
    LShortString path;
    const char* value = nullptr;
    LXmlElement root;
    root.preserveSpace = 1;
    if (section && name && SharedSettingsPath(path)) {
        LWaitHandler nobody;
        char error[LXmlParser::kErrorSize] = {};
        if (LXmlLoadFile(&root, &nobody, path.text, error) == LTaskResult::Done) {
            LXmlElement* sectionNode = FindSection(root, section);
            LXmlElement* valueNode = sectionNode ? LXmlFindChild(sectionNode, name) : nullptr;
            value = valueNode ? valueNode->Attribute("value") : nullptr;
        }
    }
    // The value may point into the tree, so it is copied while root still exists. An attribute
    // that is present but empty gives "" and true, not the default.
    Utf8SafeCopy(out, value ? value : (defaultValue ? defaultValue : ""), kLShortStringSize);
    return value != nullptr;
}

int SharedSettingsReadInt(const char* section, const char* name, int defaultValue) {
    char text[kLShortStringSize];
    SharedSettingsRead(section, name, "", text);
    // With "" passed as the default, an empty text covers both a missing and an empty value. Text
    // without leading digits is not treated as missing: "12abc" gives 12 and "abc" gives 0.
    if (!text[0]) return defaultValue;
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

bool SharedSettingsWrite(const LXmlElement* root) {
    LShortString path, lockPath;
    if (!root || !SharedSettingsPath(path) || !LockPath(lockPath)) return false;
    LHeldFileLock lock(lockPath.text, LOCK_EX, true);
    return lock.Held() && WriteLocked(*root, path.text);
}

bool SharedSettingsSetValue(const char* section, const char* name, const char* value) {
    // A name that did not read back as written would not be found by the next call, which would
    // then append a second element, so such names are refused before anything is locked or loaded.
    if (!IsElementName(section) || !IsElementName(name)) return false;
    LShortString path, lockPath;
    if (!SharedSettingsPath(path) || !LockPath(lockPath)) return false;
    // Held until the function returns. If it covered only the write, two programs could load the
    // same tree and the later one would drop the value the earlier one had set.
    LHeldFileLock lock(lockPath.text, LOCK_EX, true);
    if (!lock.Held()) return false;

    LXmlElement root;
    root.preserveSpace = 1;
    if (!LoadForChange(root, path.text)) return false;
    LXmlElement* sectionNode = FindOrAppend(&root, FindSection(root, section), section);
    LXmlElement* valueNode = FindOrAppend(sectionNode, LXmlFindChild(sectionNode, name), name);
    valueNode->SetAttribute("value", value ? value : "");
    return WriteLocked(root, path.text);
}
