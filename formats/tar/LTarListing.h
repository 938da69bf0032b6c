#pragma once
// Listing a tar archive (plain or compressed) into an item list in one
// streaming pass, the properties text of one of its items, and the names
// under which its entries are shown and chosen.

#include <cstdint>
#include <string>

#include "archive/LArchiveItem.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// The name an entry is shown and chosen by: '\' becomes '/', leading '/'
// and empty or "." parts are dropped ("./a//b" gives "a/b"); ".." parts stay,
// so that such names can be shown and refused by name. isFolder (may be
// null) tells whether the stored name ended in '/'. "" for the archive's own
// root ("./").
std::string LTarListedName(const std::string& stored, bool* isFolder = nullptr);

struct LTarListing {
    LArchiveItem* items = nullptr;  // sorted; the caller takes them (LArchiveItemList::Clear otherwise)
    std::uint64_t entryCount = 0;   // entries met, listed or not
    bool longNames = false;         // names that do not fit an item were left out
    bool notTar = false;            // the file holds no tar archive at all
    std::string errorText;          // why the listing failed, or what it left out
};

// The worker of the "Reading Contents ..." task: 0 done, 1 cancelled, 2
// failed (listing.errorText says why). Sleep is prevented meanwhile. An
// entry is an item named by LTarListedName, with time, size and packed size
// from its header; a folder is one by its type or a trailing '/'. Entries in
// hidden folders are left out when the user hides hidden files.
LTaskResult LTarListContents(LWaitable& progress, const char* archivePath, LTarListing& listing);

// What is wrong with the tar archive (plain or compressed) at the path, in
// the reader's words ("The archive is damaged: ..."), read through to its
// end, and the entry whose data the archive ends inside when that is what is
// wrong; empty when it reads whole or holds no tar archive at all. For
// telling the user why a tool could not read it.
struct LTarDamage {
    std::string text;
    std::string cutEntry;
};
LTarDamage LTarFindDamage(const char* archivePath);

// The properties text of the item (its full name; a folder's ends in '/'),
// read from the archive again; false when the archive cannot be read.
bool LTarFormatItemProperties(const char* archivePath, const char* itemPath, LString& text);
