#pragma once
// The two long runs of the rar archive class, each the work of a progress
// task: listing the entries ("Reading Contents ...") and extracting them
// ("Extracting"). Both answer a task result, and leave their
// message in the archive's error text.

#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LRarArchive;
class LWaitable;

struct LRarListingContext {
    LShortString archivePath;
    LShortString libraryPassword;
    LArchiveItem** items = nullptr;  // the list the entries go into
    LRarArchive* archive = nullptr;
    bool encryptedEntrySeen = false;
    void* owner = nullptr;
};

struct LRarExtractionContext {
    LShortString archivePath;
    LShortString destination;
    LShortString password;
    LExtractOptions options;
    // Full names of the entries to extract (a folder brings what it holds),
    // compared without regard to case; null: every entry.
    const std::vector<std::string>* names = nullptr;
    LRarArchive* archive = nullptr;
    void* owner = nullptr;
};

LTaskResult RarListEntries(LWaitable& progress, LRarListingContext& context);
LTaskResult RarExtractEntries(LWaitable& progress, LRarExtractionContext& context);

// The listing's message about missing volumes, written into the archive's
// error text, with the archive's file name.
void RarMissingPartsText(LRarListingContext& context, bool newNumbering, const char* archiveFileName);

// The texts shared by the rar operations.
extern const char* const kRarCorruptText;
extern const char* const kRarEncryptedText;
