#pragma once
// The properties text of one item, made from the tool's technical listing of
// the archive ("l -slt").

#include <string_view>

#include "foundation/text/LString.h"

// itemPath is the item's full name inside the archive; a folder's ends in
// '/'. notZip: the archive is not a ".zip".
//   - A folder: its files and sub-folders at any depth are counted and their
//     sizes added (for a zip archive the packed sizes).
//   - A file of a zip archive: its record as the tool printed it, from its
//     path up to the "Version" line; false when no record names it.
//   - Any other file: name, folder, size, time, CRC, encryption, method and
//     block; when no record names it (compared without regard to case) the
//     text is left as it was and the answer is true.
// False when the text is not a technical listing.
bool L7ZipFormatItemProperties(LString& text, std::string_view technicalListing, const char* itemPath, bool notZip);
