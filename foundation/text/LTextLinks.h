#pragma once
// Web and mail addresses in running text, as a text view with automatic link
// detection shows them: a word that starts with "http://", "https://",
// "mailto:" or "www." (without regard to case) is a link up to the next
// blank, control character, '<', '>' or '"'. Punctuation that ends a
// sentence or closes a bracket at its end (".,;:!?)]}'") is not part of it.
// A bare scheme ("http://" alone) or "www." alone is no link.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct LTextLink {
    std::size_t start = 0;   // in UTF-16 units of the text
    std::size_t length = 0;
    std::string url;         // UTF-8; "www." addresses get "http://" in front
    bool operator==(const LTextLink&) const = default;
};

std::vector<LTextLink> LFindTextLinks(std::u16string_view text);
