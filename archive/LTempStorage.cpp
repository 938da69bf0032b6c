/*
 * Checks and records the path of an archive, tests text for UTF-8 shape and empties item lists;
 * the file itself is only asked for its existence.
 */
#include "archive/LTempStorage.h"

#include "foundation/files/LFolders.h"

// Null, empty and overlong paths all leave storagePath empty and valid_ false, and Restore then
// answers false without looking at the disk.
LTempStorage::LTempStorage(const char* path) {
    valid_ = path != nullptr && *path != 0 && givenPath.Set(path);
    if (valid_) storagePath = givenPath;
}

bool LTempStorage::Restore() { return valid_ && LFileExists(givenPath.c_str()); }

bool IsUtf8Text(const char* text) {
    if (text == nullptr) return true;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int continuation = 0;
        if (lead >= 0xC0 && lead <= 0xDF)
            continuation = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            continuation = 2;
        else if (lead >= 0xF0 && lead <= 0xF7)
            continuation = 3;
        else if (lead >= 0xF8 && lead <= 0xFB)
            continuation = 4;
        else if (lead >= 0xFC && lead <= 0xFD)
            continuation = 5;
        else
            return false;
        // Starting from 0xFF keeps the first AND neutral: E2 82 AC gives 0xFF & 0x82 & 0xAC =
        // 0x80, which passes.
        unsigned char all = 0xFF;
        for (int i = 0; i < continuation; ++i) {
            if (*p == 0) return false;  // cut off by the end of the text
            all &= *p++;
        }
        if (all < 0x80 || all > 0xBF) return false;
    }
    return true;
}

void LFreeItemList(LArchiveItem*& head) { LArchiveItemList::Clear(head); }
