#pragma once
// The program's files in an install prefix: copying them from one prefix
// into another, the version a prefix records, and the text files written
// there. Nothing here needs a window: the installer's "-installinto" run
// copies without one.

#include <string>
#include <sys/types.h>

#include "foundation/text/LString.h"

// Copies the program's files from the prefix `from` into the prefix `to`
// (bin/tessary, lib/tessary, share/tessary and the version file). Each item
// is copied beside its place first and put there only when every item was
// copied: a failure leaves the earlier installation as it was and no partial
// folder. The running user must be allowed to write there.
bool LCopyProgramIntoPrefix(const char* from, const char* to);
// The version text recorded in a prefix ("" when none).
bool LReadPrefixVersion(const char* prefix, LShortString& version);
// Writes the text as the whole file at the path, beside it first and in its
// place only when complete, with the mode.
bool LWriteTextFileReplacing(const std::string& path, const std::string& text, mode_t mode);
