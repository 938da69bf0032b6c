/*
 * Keeps INI files in memory as linked lists, from file to sections to entries, and writes each one
 * out whole. A caller gets an object by its path, sets values in it, which marks it dirty, and
 * then saves it; no file's text is read back here. One mutex in the list guards the objects, and
 * the helpers expect it to be held already. Destroying the list saves what is still dirty and
 * frees the objects, so pointers handed out before are dead afterwards.
 */
#include "foundation/settings/LIniFile.h"

#include <cstring>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LHeldFileLock.h"
#include "foundation/files/LReplacementFile.h"

namespace {

// How long a save waits for another process's lock.
constexpr int kLockWaitMs = 1000;

bool SaveLocked(LIniFile* file);
void FreeObject(LIniFile* file);

struct IniList {
    std::mutex mutex;
    LIniFile* first = nullptr;

    // Saves the dirty objects and frees all (the mutex is held).
    void SaveAndFreeAll() {
        while (LIniFile* file = first) {
            // Unlinked before it is freed, so the list head never points at freed memory.
            first = file->next;
            if (file->dirty) SaveLocked(file);
            FreeObject(file);
        }
    }
    ~IniList() {
        std::lock_guard<std::mutex> guard(mutex);
        SaveAndFreeAll();
    }
};

IniList& List() {
    static IniList list;
    return list;
}

void FreeObject(LIniFile* file) {
    for (LIniSection* section = file->sections; section;) {
        for (LIniEntry* entry = section->entries; entry;) {
            LIniEntry* nextEntry = entry->next;
            delete entry;
            entry = nextEntry;
        }
        LIniSection* nextSection = section->next;
        delete section;
        section = nextSection;
    }
    delete file;
}

// The caller holds the list mutex. The lock is on a file of its own because the rename gives the
// path a new inode, and a lock on the old one would no longer keep others out. Each early return
// leaves dirty set.
bool SaveLocked(LIniFile* file) {
    const std::string lockPath = std::string(file->path.text) + ".lock";
    LHeldFileLock lock(lockPath.c_str(), LOCK_EX, true, kLockWaitMs);
    if (!lock.Held()) return false;
    LString text;
    LIniFileText(file, text);
    LReplacementFile replacement;
    if (!replacement.Create(file->path.text, 0666)) return false;
    if (!LWriteAll(replacement.Descriptor(), text.c_str(), text.length)) return false;
    if (!replacement.Commit()) return false;
    struct stat st;
    if (stat(file->path.text, &st) == 0) {
        file->modifiedTime = st.st_mtime;
        file->size = st.st_size;
    }
    file->dirty = false;
    return true;
}

}  // namespace

LIniFile* LIniFileForPath(const char* path) {
    // A path that would be cut is refused, since the shortened text would name another file.
    if (!path || !*path || std::strlen(path) >= kLShortStringSize) return nullptr;
    IniList& list = List();
    std::lock_guard<std::mutex> guard(list.mutex);
    for (LIniFile* file = list.first; file; file = file->next) {
        if (std::strcmp(file->path.text, path) == 0) return file;
    }
    auto* file = new LIniFile;
    file->path.Set(path);
    file->next = list.first;
    list.first = file;
    return file;
}

void LIniFileSetValue(LIniFile* file, const char* section, const char* key, const char* value) {
    if (!file) return;
    std::lock_guard<std::mutex> guard(List().mutex);
    // Cut to the stored length before the search, so an overlong name finds its earlier entry
    // instead of adding another.
    const LShortString sectionName(section ? section : ""), keyName(key ? key : "");
    // Walks the links rather than the nodes: it stops at the match or at the null link at the end,
    // so appending needs no special case for an empty list.
    LIniSection** sectionAt = &file->sections;
    while (*sectionAt && std::strcmp((*sectionAt)->name.text, sectionName.text) != 0) sectionAt = &(*sectionAt)->next;
    if (!*sectionAt) {
        *sectionAt = new LIniSection;
        (*sectionAt)->name = sectionName;
    }
    LIniEntry** entryAt = &(*sectionAt)->entries;
    while (*entryAt && std::strcmp((*entryAt)->key.text, keyName.text) != 0) entryAt = &(*entryAt)->next;
    if (!*entryAt) {
        *entryAt = new LIniEntry;
        (*entryAt)->key = keyName;
    }
    (*entryAt)->value.Set(value ? value : "");
    file->dirty = true;
}

// Takes no lock, because SaveLocked calls it with the mutex held and a std::mutex cannot be locked
// twice by one thread.
void LIniFileText(const LIniFile* file, LString& out) {
    out.Empty();
    for (const LIniSection* section = file->sections; section; section = section->next) {
        out.AppendFormat("[%s]\r\n", section->name.text);
        for (const LIniEntry* entry = section->entries; entry; entry = entry->next) {
            out.AppendFormat("%s=%s\r\n", entry->key.text, entry->value.text);
        }
        out.Append("\r\n");
    }
}

bool LIniFileSave(LIniFile* file) {
    if (!file) return false;
    std::lock_guard<std::mutex> guard(List().mutex);
    return SaveLocked(file);
}

void LIniFileDestroyList() {
    IniList& list = List();
    std::lock_guard<std::mutex> guard(list.mutex);
    list.SaveAndFreeAll();
}
