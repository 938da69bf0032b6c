#pragma once
// Trimming of the texts users type into forms: blanks (' ' only) off both
// ends. Tabs, line ends and blanks inside the text stay.

#include <string>

// Removes the trailing, then the leading blanks in place.
void LTrimSpaces(std::string& text);
// The text without its leading and trailing blanks.
std::string LTrimSpaces(const char* text);
