/*
 * Moves text and file paths to and from the installed pasteboard, choosing among the flavors its
 * items offer. One shared record holds the pasteboard and the item number that SetText writes to.
 * Operations fetch the pasteboard through Get, which synchronizes it first; without one, writes do
 * nothing and reads come back empty. Reading rests on FindFlavorData, which searches the items in
 * order and uses CopyItemFlavorData both to test and to copy.
 */
#include "ui/framework/LClipboard.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "foundation/codecs/LFileUrl.h"
#include "foundation/text/LUtf.h"
#include "ui/framework/LPasteboard.h"

namespace {

struct ClipboardRecord {
    LPasteboard* pasteboard = nullptr;
    std::uint64_t nextItem = 1;  // the item the next flavors are put on
};

ClipboardRecord theClipboard;

// Text up to its first zero byte.
std::string UpToZero(const std::string& data) { return data.substr(0, std::strlen(data.c_str())); }

// UTF-16 units in host order up to the first zero unit.
std::u16string Utf16Units(const std::string& data) {
    // Halving the size drops an odd last byte: 5 bytes give 2 units.
    std::u16string units(data.size() / 2, u'\0');
    std::memcpy(units.data(), data.data(), units.size() * 2);
    return units.substr(0, units.find(u'\0'));
}

void AppendUtf16(LWideString* out, char32_t c) {
    if (c > 0xFFFF) {
        // Characters above 0xFFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
        // splits into 0xD83D and 0xDE00.
        out->AppendChar(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out->AppendChar(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        out->AppendChar(static_cast<char16_t>(c));
    }
}

// Keeps the buffer for reuse; a string without one has no place for the closing zero.
void EmptyWide(LWideString* text) {
    text->length = 0;
    if (text->data) text->data[0] = 0;
}

}  // namespace

bool LPasteboardTypeConformsTo(const std::string& type, const char* to) {
    return to && strcasecmp(type.c_str(), to) == 0;
}

LPasteboard* LSetClipboardPasteboard(LPasteboard* pasteboard) {
    LPasteboard* previous = theClipboard.pasteboard;
    // A new pasteboard starts again at item 1. The previous one is returned, so a caller can put
    // it back.
    theClipboard = ClipboardRecord{pasteboard, 1};
    return previous;
}

LPasteboard* LClipboard::Get() {
    if (theClipboard.pasteboard) theClipboard.pasteboard->Synchronize();
    return theClipboard.pasteboard;
}

void LClipboard::Clear(LClipboardScope* scope) {
    // One scope clears at most once, so several writes sharing it do not wipe each other. A failed
    // clear leaves the flag unset and can be tried again.
    if (scope->cleared) return;
    LPasteboard* pasteboard = Get();
    if (pasteboard && pasteboard->Clear()) {
        theClipboard.nextItem = 1;
        scope->cleared = true;
    }
}

void LClipboard::SetText(const char* text) {
    LPasteboard* pasteboard = Get();
    if (!pasteboard || !text) return;
    // Both flavors go on the same item with the same bytes: one text offered under two types.
    pasteboard->PutItemFlavor(theClipboard.nextItem, kLUtf8TextType, text);
    pasteboard->PutItemFlavor(theClipboard.nextItem, kLClassicTextType, text);
}

void LClipboard::GetText(LString* text) {
    *text = "";
    LPasteboard* pasteboard = Get();
    std::string data;
    if (!pasteboard) return;
    // Each flavor is sought in all items before the next is tried, so UTF-8 text in item 2 wins
    // over classic text in item 1.
    if (FindFlavorData(pasteboard, kLUtf8TextType, &data) || FindFlavorData(pasteboard, kLClassicTextType, &data)) {
        *text = UpToZero(data).c_str();
    } else if (FindFlavorData(pasteboard, kLUtf16TextType, &data)) {
        *text = Utf16ToUtf8String(Utf16Units(data)).c_str();
    }
}

void LClipboard::GetWideText(LWideString* text) {
    EmptyWide(text);
    LPasteboard* pasteboard = Get();
    std::string data;
    if (!pasteboard) return;
    // UTF-16 comes first here because its units can be taken over without conversion.
    if (FindFlavorData(pasteboard, kLUtf16TextType, &data)) {
        for (char16_t unit : Utf16Units(data)) text->AppendChar(unit);
    } else if (FindFlavorData(pasteboard, kLUtf8TextType, &data)) {
        const std::string utf8 = UpToZero(data);
        for (std::size_t at = 0; at < utf8.size();) AppendUtf16(text, Utf8DecodeNext(utf8.c_str(), &at));
    } else if (FindFlavorData(pasteboard, kLClassicTextType, &data)) {
        // The unsigned cast keeps high bytes from being sign-extended: 0xE9 becomes 0x00E9, not
        // 0xFFE9.
        for (char byte : UpToZero(data)) text->AppendChar(static_cast<unsigned char>(byte));
    }
}

bool LClipboard::CopyItemFlavorData(LPasteboard* pasteboard, std::uint64_t index, const char* type,
                                    std::string* data, bool testOnly) {
    std::vector<std::string> flavors;
    if (!pasteboard || !type || !*type || !pasteboard->GetItemFlavors(index, &flavors)) return false;
    for (const std::string& flavor : flavors) {
        if (!LPasteboardTypeConformsTo(flavor, type)) continue;
        if (testOnly) return true;
        // Asks with the item's own spelling of the type, since the match ignored case. Test calls
        // have returned by now, so they may pass null data.
        return pasteboard->CopyItemFlavorData(index, flavor, data);
    }
    return false;
}

bool LClipboard::FindFlavorData(LPasteboard* pasteboard, const char* type, std::string* buffer) {
    std::uint64_t count = 0;
    if (!pasteboard || !pasteboard->GetItemCount(&count)) return false;
    for (std::uint64_t index = 1; index <= count; ++index) {
        if (!CopyItemFlavorData(pasteboard, index, type, nullptr, true)) continue;
        if (!buffer) return true;
        // The first item with the flavor decides: if its copy fails, later items are not tried.
        return CopyItemFlavorData(pasteboard, index, type, buffer, false);
    }
    return false;
}

bool LClipboard::HasFlavor(const char* type) { return FindFlavorData(Get(), type, nullptr); }

bool LClipboardHasText() {
    return LClipboard::HasFlavor(kLClassicTextType) || LClipboard::HasFlavor(kLUtf8TextType) ||
           LClipboard::HasFlavor(kLUtf16TextType);
}

bool LClipboardHasFiles() { return LClipboard::HasFlavor(kLFileUrlType); }

void LClipboardSetFiles(const LStringList& paths) {
    LClipboardScope scope;
    LClipboard::Clear(&scope);
    LPasteboard* pasteboard = LClipboard::Get();
    if (!pasteboard) return;
    for (std::uint64_t i = 0; i < paths.count; ++i) {
        // Pasteboard items count from 1, the list from 0; each path gets an item of its own.
        pasteboard->PutItemFlavor(i + 1, kLFileUrlType, LFileUrlFromPath(paths[i]));
    }
}

void LClipboardGetFiles(LStringList* paths) {
    paths->Clear();
    LPasteboard* pasteboard = LClipboard::Get();
    std::uint64_t count = 0;
    if (!pasteboard || !pasteboard->GetItemCount(&count)) return;
    for (std::uint64_t index = 1; index <= count; ++index) {
        std::string url, path;
        // The first item without a file URL ends the list, while a URL that does not convert, or
        // whose path is too long, is merely skipped.
        if (!LClipboard::CopyItemFlavorData(pasteboard, index, kLFileUrlType, &url, false)) break;
        if (LFileUrlToPath(UpToZero(url), &path) && path.size() < kLShortStringSize) paths->Add(path.c_str());
    }
}
