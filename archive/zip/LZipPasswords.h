#pragma once
// Putting a password on a zip archive and taking it off with the zipcloak
// tool (LZipArchive::AddPassword and RemovePassword use these).
//
// zipcloak reads the password only from a terminal, twice when encrypting
// ("Enter password:", "Verify password:"), once when decrypting. The tool
// runner gives it a pseudo-terminal and answers both prompts there, so the
// password never appears in an argument vector. Its own line reader takes at
// most 80 bytes and the terminal would act on control characters, so
// passwords that break either rule are refused before the tool runs.

#include <cstdint>

#include "foundation/process/LToolCommand.h"
#include "foundation/text/LString.h"

// The longest password zipcloak reads.
inline constexpr std::size_t kZipcloakPasswordLimit = 80;

// How long a zipcloak run may take, in milliseconds: 60,000, or for an
// archive larger than 300,004,999 bytes its size divided by 5,000.
std::int64_t ZipcloakTimeBudget(const char* path);

// True when zipcloak can take the password; otherwise false with the reason.
bool LZipcloakAcceptsPassword(const char* password, LShortString& error);

// The command of one run: the tool with "-d" when decrypting, "-b" and the
// staging folder (where it keeps its temporary file), and the archive, on a
// pseudo-terminal whose prompts the password answers.
LToolCommand LZipcloakCommand(const char* toolPath, const char* stagingFolder, const char* archivePath,
                              const char* password, bool decrypt);

enum class LZipcloakVerdict { Done, Failed, WrongPassword };

// Judges a run that ended by itself, by its output (prompts left out) and its
// exit status. Failed and WrongPassword leave the reason in error:
// decrypting with a wrong password (zipcloak then only copies the entries and
// still exits 0) gives "The password entered is not valid for this archive.";
// a "zipcloak error:" gives the tool's own text from there on.
LZipcloakVerdict LZipcloakJudge(const LToolResult& result, bool decrypt, LShortString& error);
