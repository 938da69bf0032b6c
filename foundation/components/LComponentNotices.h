#pragma once
// The notices that the licences of the external tools and libraries ask the
// program to show. Each is registered once at start-up (before main, from a
// static initialiser) and the About box shows them all, joined.
//
// The registry is one program-wide list, newest first. The texts are not
// copied: they are string literals or live as long as the program.

#include "foundation/text/LString.h"

struct LComponentNotice {
    LComponentNotice* next = nullptr;
    const char* first = nullptr;   // may be null
    const char* second = nullptr;  // may be null
};

// Adds a notice at the head of the list and answers it.
LComponentNotice* LRegisterComponentNotice(const char* first, const char* second);
// Appends every notice's first text to a and its second text to b, newest
// first, with a line of equals signs between two texts of the same kind.
// Empty texts add nothing, not even a separator.
void LJoinComponentNotices(LString& a, LString& b);
