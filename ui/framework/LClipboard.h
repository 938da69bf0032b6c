#pragma once
// The system clipboard: text in three flavors, lists of files, and reading
// the data of a pasteboard item's first flavor that conforms to a type (also
// used for drag pasteboards).
//
// Text is put as UTF-8 under the UTF-8 type and under the classic plain-text
// type (8-bit text that other programs read as UTF-8 on this system). Files
// are put one item per file under the file-URL type, each as a percent-
// encoded "file://" URL, so that file managers paste them; the desktop layer
// offers them to other programs as one URI list.
//
// The clipboard is the pasteboard installed with LSetClipboardPasteboard (the
// desktop layer installs the system clipboard at start-up). Without one every
// operation does nothing or answers false or empty. Main thread only.

#include <cstdint>
#include <string>

#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"
#include "foundation/text/LWideString.h"

class LPasteboard;

// A copy operation: the clipboard is cleared once however many puts follow.
struct LClipboardScope {
    bool cleared = false;
};

class LClipboard {
public:
    // The clipboard's pasteboard, synchronised; null without one.
    static LPasteboard* Get();
    // Clears the clipboard unless the scope already did; the next put goes to item 1.
    static void Clear(LClipboardScope* scope);
    // Puts the text on the current item (callers clear first through a scope).
    static void SetText(const char* text);
    // The clipboard's text: UTF-8 text up to its first zero byte, else the
    // classic text as it is, else UTF-16 text converted; empty without text.
    static void GetText(LString* text);
    // The same as 16-bit units: UTF-16 text, else UTF-8 converted, else the
    // classic text one byte a unit.
    static void GetWideText(LWideString* text);
    // The data of item `index` (from 1) under its first flavor that conforms
    // to the type. With testOnly nothing is copied and the answer says whether
    // such a flavor exists. False for an empty type or a missing item.
    static bool CopyItemFlavorData(LPasteboard* pasteboard, std::uint64_t index, const char* type,
                                   std::string* data, bool testOnly);
    // The first item with a conforming flavor decides: its data goes to the
    // buffer (when given) and the answer is true.
    static bool FindFlavorData(LPasteboard* pasteboard, const char* type, std::string* buffer);
    static bool HasFlavor(const char* type);
};

bool LClipboardHasText();
bool LClipboardHasFiles();
// Clears the clipboard and puts the paths, one item each, in list order.
void LClipboardSetFiles(const LStringList& paths);
// Empties the list and adds the local path of each item's file URL, in item
// order, stopping at the first item without one. A URL that names no local
// path (another host, a "%00") and a path longer than 4,095 bytes are left out.
void LClipboardGetFiles(LStringList* paths);

// Installs the clipboard's pasteboard (null: none) and answers the one it
// replaces; the caller keeps ownership.
LPasteboard* LSetClipboardPasteboard(LPasteboard* pasteboard);
