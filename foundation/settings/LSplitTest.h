#pragma once
// Split-test variables: choices made once per user at random (on or off) and
// kept for good in the settings value "Software"/"SVar", which holds the codes
// of every variable drawn so far, in the order they were drawn, without
// separators.
//
// The code of a four-character name is the name when on, and the name with
// its fourth character raised by 12 when off; any other name is followed by
// "on" or "off". Two-code variables take both codes from the caller.
//
// A query that finds no code draws one and appends it. The query holds an
// inter-process lock from reading "SVar" to writing it, so processes that
// draw at the same time all keep their codes and agree on each state.

#include <cstdint>

#include "foundation/text/LString.h"

// The recorded state of the variable (true: on); drawn and recorded first
// when there is none.
bool SplitTestVariable(const char* name);
bool LSplitTestVariable(const char* name);
// True when "SVar" holds the on-code, false when it holds the off-code (the
// on-code is looked for first); otherwise draws, appends the code and answers.
bool SplitTestTwoCodes(const char* onCode, const char* offCode);
bool LSplitTestVariant(const char* onCode, const char* offCode);

// Looks for a code of the name in the recorded text. The text splits into
// codes at each upper-case letter that follows a character that is not one.
// A code decides when it is the name's own on- or off-code (which may span
// several pieces of the split when the name has upper-case letters inside);
// a four-character code also when its first three characters are the name's;
// a longer one ending in "on" or "ff" when the characters before "on" or
// "off" begin the name. The first code that decides gives the state.
bool SplitTestLookup(const char* name, const char* recorded, bool* state);
// Draws a bit, appends the name's code to the recorded text, stores the text
// as "Software"/"SVar" and answers the bit.
bool SplitTestDraw(const char* name, LString& recorded);
// A fresh 31-bit random word.
std::int32_t SplitTestRandomWord();
// A 32-bit hash of the machine's host name (0 when it has none).
std::uint32_t HostNameHash();

// Test hook: random words come from this function (null: SplitTestRandomWord
// again); the process's cached word is dropped.
void LSetSplitTestRandomSourceForTesting(std::int32_t (*source)());
