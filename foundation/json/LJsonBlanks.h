#pragma once
// What both JSON readers skip between tokens: every byte from 1 to 32 (the
// blanks JSON allows, and the other control bytes, which no valid text
// holds between tokens).

// Moves p past the blanks at it.
inline void LJsonSkipBlanks(const char*& p) {
    while (static_cast<unsigned char>(*p) >= 1 && static_cast<unsigned char>(*p) <= 32) ++p;
}
