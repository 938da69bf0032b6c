#pragma once
// The storage record of an archive file that a tool works on, and small
// routines the archive classes share.
//
// Tools are given the archive file where it lies: argument vectors carry
// UTF-8 bytes, so a path that is not plain ASCII needs no detour, and an
// archive is never moved away from where the user keeps it (after a crash it
// would otherwise be left in the caches folder, whose clean-up deletes old
// files). LTempStorage keeps the record the tool callers use; its storage
// path is always the given path and nothing is ever moved.

#include "archive/LArchiveItem.h"
#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"

class LTempStorage {
public:
    explicit LTempStorage(const char* path);
    LTempStorage(const LTempStorage&) = delete;
    LTempStorage& operator=(const LTempStorage&) = delete;

    // The path the tool is given; "" when the given path did not fit 4,095
    // bytes (the tool must then not run).
    const char* StoragePath() const { return storagePath.c_str(); }
    bool IsValid() const { return valid_; }
    // Brings the file back to the given path after the tool run: as it never
    // left, there is nothing to do; true when the file is there.
    bool Restore();

    LShortString givenPath;
    LStringList names;
    LShortString marker{"?"};
    LShortString storagePath;
    bool moved = false;  // always false: the file stays where it is

private:
    bool valid_ = false;
};

// True when the text is empty or made of well-formed sequences: bytes below
// 0x80 alone; a lead byte 0xC0-0xDF with one continuation byte, 0xE0-0xEF
// two, 0xF0-0xF7 three, 0xF8-0xFB four, 0xFC-0xFD five. A single continuation
// byte must lie in 0x80-0xBF; for longer sequences the bitwise AND of the
// continuation bytes must. A null text counts as empty.
bool IsUtf8Text(const char* text);

// Deletes every item of the list and leaves the head null.
void LFreeItemList(LArchiveItem*& head);
