#pragma once
// LPasteboard: data offered by one program to another, as on the clipboard or
// in a drag. A pasteboard holds items, numbered from 1; each item offers its
// data under one or more flavor types, best first. Flavor types are MIME
// types on this system.
//
// The desktop layer makes pasteboards of the system clipboard and of drags;
// tests use fakes. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

// Flavor types the framework knows.
inline constexpr char kLFileUrlType[] = "text/uri-list";                 // one file URL per item
inline constexpr char kLUtf8TextType[] = "text/plain;charset=utf-8";
inline constexpr char kLUtf16TextType[] = "text/plain;charset=utf-16";  // read only: units in host order
inline constexpr char kLClassicTextType[] = "text/plain";                // 8-bit text, taken as it is
// Promised files (a drag whose source writes the files only once they are dropped).
inline constexpr char kLPromisedFileUrlType[] = "com.apple.pasteboard.promised-file-url";
inline constexpr char kLPromisedDragItemType[] = "com.apple.UXCollectionView.draggingitem";

class LPasteboard {
public:
    virtual ~LPasteboard() = default;

    // Brings the pasteboard up to date with what its owner offers now.
    virtual void Synchronize() {}
    // False when the pasteboard cannot be read.
    virtual bool GetItemCount(std::uint64_t* count) = 0;
    // The flavor types of item `index` (from 1), best first; false when there
    // is no such item.
    virtual bool GetItemFlavors(std::uint64_t index, std::vector<std::string>* types) = 0;
    // The data of item `index` under exactly that type; false when missing.
    virtual bool CopyItemFlavorData(std::uint64_t index, const std::string& type, std::string* data) = 0;

    // Writing (the clipboard). Empties the pasteboard: this program owns it.
    virtual bool Clear() { return false; }
    // Offers the data under the type on item `index` (from 1); items up to
    // the index are made when missing.
    virtual bool PutItemFlavor(std::uint64_t, const std::string&, const std::string&) { return false; }

    // Promised files: the folder the source is to write them into.
    virtual bool SetPasteLocation(const char*) { return false; }
};

// Whether a flavor type conforms to another: the same MIME type, compared
// without regard to case.
bool LPasteboardTypeConformsTo(const std::string& type, const char* to);
