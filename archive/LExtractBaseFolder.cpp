/*
 * Cleans the base folder once, on construction, and then compares entry names with it; a refused
 * base makes every later lookup answer "outside".
 */
#include "archive/LExtractBaseFolder.h"

LExtractBaseFolder::LExtractBaseFolder(const char* baseFolder, unsigned options)
    : stored_(baseFolder != nullptr ? baseFolder : ""), options_(options) {
    // An empty base skips the cleaning and keeps the verdict Empty, which counts as usable.
    if (!stored_.empty()) verdict_ = LNormalizeEntryName(stored_.c_str(), name_, options_);
}

std::string LExtractBaseFolder::Refusal() const {
    if (IsUsable()) return std::string();
    LString text;
    LDescribeEntryRefusal(text, stored_.c_str(), verdict_);
    return text.c_str();
}

LExtractBaseFolder::Place LExtractBaseFolder::Locate(std::string_view normalizedName, std::string& relative) const {
    relative.clear();
    if (!IsUsable()) return Place::Outside;
    if (name_.empty()) {
        relative.assign(normalizedName);
        return Place::Below;
    }
    if (normalizedName == name_) return Place::Base;
    // The slash after the prefix is required: with base "docs", "docs/a" is below it and gives
    // "a", while "docs2/a" is outside.
    if (normalizedName.size() > name_.size() && normalizedName.compare(0, name_.size(), name_) == 0 &&
        normalizedName[name_.size()] == '/') {
        relative.assign(normalizedName.substr(name_.size() + 1));
        return Place::Below;
    }
    return Place::Outside;
}

bool LExtractBaseFolder::Covers(const std::string& storedName) const {
    if (!IsUsable()) return false;
    if (name_.empty()) return true;
    std::string normalized;
    // Locate expects a normalised name, so the stored one is cleaned with the same options as the
    // base.
    if (LNormalizeEntryName(storedName.c_str(), normalized, options_) != LEntryNameVerdict::Ok) return false;
    std::string relative;
    return Locate(normalized, relative) != Place::Outside;
}
