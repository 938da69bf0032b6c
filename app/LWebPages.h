#pragma once
// The web pages the main window's Help menu and commands open in the default
// browser. Hosts come from the endpoint table; paths and query keys are the
// pages' own.

#include <cstdint>

// Percent-encodes text into a 260-byte buffer: ASCII letters, digits and
// "!-._~" as they are, every other byte as "%" and two upper-case hex digits.
// Writing stops at 259 characters; an escape that does not fit whole is left
// out.
void UrlEncode(const char* text, char* encodedOut);

// Opens the page of a Help-menu command (9005-9010, 9012, 9014, 9015, 9030,
// 9031); false for another command. 9007 is the suggestion page without text.
bool LOpenWebPageForCommand(std::int32_t command);
// The product's questions-and-answers page.
bool LOpenFaqPage();
// The suggestion page, with the suggestion's text when it is not empty.
bool LOpenSuggestionPage(const char* text);
// The page about one of the maker's sibling programs ("vidmorrow",
// "tonevault", "lumbrant", "cd-ripper"); false when the web host is not
// configured.
bool LOpenSiblingProgramPage(const char* page);
