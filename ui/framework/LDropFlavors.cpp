/*
 * Keeps one process-wide list that pairs pasteboard types with codes and is searched in both
 * directions. LDropTypeToFlavor adds types as it meets them, so their codes can be turned back
 * later.
 */
#include "ui/framework/LDropFlavors.h"

#include <forward_list>

#include "ui/framework/LPasteboard.h"

namespace {

struct Entry {
    std::string type;
    std::uint32_t flavor;
};

// Newest first, as types are met; files are known from the start, so that a
// file drop is always 'hfs '.
std::forward_list<Entry>& Registry() {
    static std::forward_list<Entry> registry{Entry{kLFileUrlType, kLFlavorFiles}};
    return registry;
}

std::uint32_t theNextFlavor = 1;

Entry* Find(const std::string& type) {
    for (Entry& entry : Registry()) {
        if (entry.type == type) return &entry;
    }
    return nullptr;
}

}  // namespace

void LDropRegisterFlavor(const std::string& type, std::uint32_t flavor) {
    // Changing the code in place keeps each type in the list once.
    if (Entry* entry = Find(type)) {
        entry->flavor = flavor;
    } else {
        Registry().push_front(Entry{type, flavor});
    }
}

std::string LDropFlavorToType(std::uint32_t flavor) {
    if (flavor == kLFlavorNone) return std::string();
    if (flavor == kLFlavorFiles) {
        // Puts the file-URL type back under this code in case it was registered under another.
        LDropRegisterFlavor(kLFileUrlType, kLFlavorFiles);
        return kLFileUrlType;
    }
    // When two types share a code, the one added last is found first.
    for (const Entry& entry : Registry()) {
        if (entry.flavor == flavor) return entry.type;
    }
    return std::string();
}

std::uint32_t LDropTypeToFlavor(const std::string& type) {
    // An entry with code 0 is treated like an unknown type and its code is replaced by the next
    // number.
    if (const Entry* entry = Find(type); entry && entry->flavor != kLFlavorNone) return entry->flavor;
    const std::uint32_t flavor = theNextFlavor++;
    LDropRegisterFlavor(type, flavor);
    return flavor;
}
