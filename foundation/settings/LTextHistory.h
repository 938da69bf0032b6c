#pragma once
// A history of texts typed into a box, kept in the settings store under a
// section: "Count" (the number of entries) and "Item 1" to "Item 9", newest
// first; "Item 0" holds the text the box showed when it was last saved.
//
// Saving a text moves it to the front: the entries before its old place
// shift down by one, an older copy of it disappears, and the oldest entry
// falls off beyond nine. An empty text saves nothing. "Count" is only ever
// read as far as the history can hold: a stored count that is negative, not a
// number or beyond nine counts as the entries that can exist.

#include <string>
#include <vector>

inline constexpr int kLTextHistorySize = 9;

// The number of entries "Count" stands for, 0 to 9.
int LTextHistoryCount(const char* section);
// The entries (empty ones kept) and the saved text.
void LTextHistoryLoad(const char* section, std::vector<std::string>* entries, std::string* current);
void LTextHistorySave(const char* section, const char* text);
