#pragma once
// Property lists in their XML format ("<plist version="1.0">"): the files
// that describe a system's version, a bundle or a launch agent.
//
// A value is a string, an integer, a real, a boolean, a date (kept as its
// text, "2024-01-02T03:04:05Z"), data (decoded from Base64), an array or a
// dictionary (keys in file order). Reading goes through the program's XML
// reader, so nesting is bounded and a malformed file fails instead of
// crashing.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct LPropertyValue {
    enum class Kind { String, Integer, Real, Boolean, Date, Data, Array, Dictionary };

    Kind kind = Kind::String;
    std::string text;                                             // String and Date
    std::int64_t integer = 0;                                     // Integer
    double real = 0;                                              // Real
    bool boolean = false;                                         // Boolean
    std::vector<std::uint8_t> data;                               // Data
    std::vector<LPropertyValue> items;                            // Array
    std::vector<std::pair<std::string, LPropertyValue>> members;  // Dictionary

    // The member of a dictionary with that key, or null.
    const LPropertyValue* Find(std::string_view key) const;
    // The text of a String member, or "" when there is none.
    std::string StringOf(std::string_view key) const;
};

// Parses a whole property-list document; false (and `out` untouched) when it
// is not one.
bool LParsePropertyList(const char* document, LPropertyValue& out);

// Reads and parses the file.
bool LLoadPropertyListFile(const char* path, LPropertyValue& out);
