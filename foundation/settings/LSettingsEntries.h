#pragma once
// The values of one settings domain and their text form on disk.
//
// Keys keep their insertion order: a new key is appended, an overwrite keeps
// the key's place, a delete removes it. Keys are kept byte for byte (no case
// folding, "//" and a trailing "/" preserved).
//
// File form: UTF-8 text, first line "# Tessary settings 1", then one key=value
// per line. In keys and values "\" is written "\\", LF "\n", CR "\r" and every
// other control byte "\xHH"; in keys "=" is written "\=". Lines that do not
// parse (comments, a missing "=", unknown escapes, an escaped zero byte, an
// empty key) are ignored; when a key appears twice its last value wins and it
// keeps its first place.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class LSettingsEntries {
public:
    using Item = std::pair<std::string, std::string>;

    // The value of key, or null when absent.
    const std::string* Find(const std::string& key) const;
    // Sets key to value; answers false when it held that value already.
    bool Set(const std::string& key, const std::string& value);
    // Removes key; answers false when it was absent.
    bool Erase(const std::string& key);
    // Keys and values in their order.
    const std::vector<Item>& Items() const { return items_; }
    std::size_t Size() const { return items_.size(); }

    std::string ToText() const;
    static LSettingsEntries FromText(std::string_view text);

private:
    void Reindex(std::size_t from);

    std::vector<Item> items_;
    std::unordered_map<std::string, std::size_t> index_;
};
