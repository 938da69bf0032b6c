#pragma once
// A pasteboard in memory for the clipboard and drag tests: items with their
// flavors in order, a count of clears, and the paste locations a receiver of
// promised files named (with a hook that plays the source program).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/framework/LPasteboard.h"

namespace tessary::test {

class FakePasteboard final : public LPasteboard {
public:
    using Item = std::vector<std::pair<std::string, std::string>>;  // (type, data), best first

    std::vector<Item> items;
    int clears = 0;
    bool unreadable = false;     // every read fails
    bool refuseLocation = false;
    std::vector<std::string> pasteLocations;
    std::function<void(const std::string& folder)> onPasteLocation;

    bool GetItemCount(std::uint64_t* count) override {
        if (unreadable) return false;
        *count = items.size();
        return true;
    }
    bool GetItemFlavors(std::uint64_t index, std::vector<std::string>* types) override {
        if (unreadable || index < 1 || index > items.size()) return false;
        types->clear();
        for (const auto& flavor : items[index - 1]) types->push_back(flavor.first);
        return true;
    }
    bool CopyItemFlavorData(std::uint64_t index, const std::string& type, std::string* data) override {
        if (unreadable || index < 1 || index > items.size()) return false;
        for (const auto& flavor : items[index - 1]) {
            if (flavor.first == type) {
                *data = flavor.second;
                return true;
            }
        }
        return false;
    }
    bool Clear() override {
        ++clears;
        items.clear();
        return true;
    }
    bool PutItemFlavor(std::uint64_t index, const std::string& type, const std::string& data) override {
        if (index < 1) return false;
        if (items.size() < index) items.resize(index);
        for (auto& flavor : items[index - 1]) {
            if (flavor.first == type) {
                flavor.second = data;
                return true;
            }
        }
        items[index - 1].emplace_back(type, data);
        return true;
    }
    bool SetPasteLocation(const char* folder) override {
        if (refuseLocation) return false;
        pasteLocations.emplace_back(folder);
        if (onPasteLocation) onPasteLocation(folder);
        return true;
    }
};

}  // namespace tessary::test
