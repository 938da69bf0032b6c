#pragma once
// What the 7-Zip tool reports, said in the program's own words.
//
// The tool prints terse lines of its own ("ERROR: CRC Failed : a.txt",
// "Open ERROR: Cannot open the file as [7z] archive", "ERRORS:" followed by
// "Unexpected end of archive", "System ERROR:" followed by "errno=28 : No
// space left on device"). The user is told in sentences what is wrong with
// the archive, an entry or a file; the tool's own lines go to the program
// log with the run (the tool runner's report of a failed run).

#include <cstddef>
#include <string>
#include <string_view>

// The end of a sentence about one entry ("\"a.txt\" was not extracted: ...")
// for the tool's reason about it ("CRC Failed", "Data Error", ...).
std::string L7ZipEntryReasonWords(std::string_view reason);

// How much of an entry's name a message shows (the middle of a longer one is
// left out): enough to tell entries apart, short enough that the reason shows.
inline constexpr std::size_t k7ZipShownNameWidth = 160;

// The whole sentence about an entry left out ("\"a.txt\" was not extracted:
// <reason>."), its name shortened in the middle when long.
std::string L7ZipEntryNotExtractedText(const std::string& name, const std::string& reasonWords);

// Sentences, one a line, for what the tool reported on standard error (and,
// when that is empty, in the summary of standard output); empty when it
// reported nothing that is known.
std::string L7ZipRunWords(std::string_view errorOutput, std::string_view output);

// The number after "errno=" in one of the tool's lines; 0 when there is none.
int L7ZipErrnoIn(std::string_view text);

// Whether the name after a reason ("Data Error : #0") is the tool's mark for
// a block of the archive's packed data ('#' and the block's number) rather
// than an entry's name: the tool says so of an error in a block outside any
// entry's data, such as its end, when every entry from it passed its check.
// An entry may be named like that too: the extraction, which can look for
// what the run wrote, tells the two apart; L7ZipRunWords takes it for a block.
bool L7ZipIsBlockMark(std::string_view name);

// What the user is told of such an error in a block.
extern const char kL7ZipBlockDamageText[];
