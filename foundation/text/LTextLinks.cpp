/*
 * Scans UTF-16 text once from left to right, testing the prefixes only where a word can start.
 * After a prefix the link runs to the next ending character, then loses its trailing punctuation.
 * The range is reported in units of the source text, while the address is converted to UTF-8
 * separately.
 */
#include "foundation/text/LTextLinks.h"

#include "foundation/text/LUtf.h"

namespace {

// Kept in lower case, because StartsAt lowers only the text's side of the comparison.
constexpr std::u16string_view kStarts[] = {u"https://", u"http://", u"mailto:", u"www."};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsAt(std::u16string_view text, std::size_t at, std::u16string_view prefix) {
    // Needs at <= text.size(), or the unsigned subtraction wraps; the scanning loop guarantees it.
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[at + i]) != prefix[i]) return false;
    }
    return true;
}

bool EndsLink(char16_t c) {
    return c <= 0x20 || c == 0x7F || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == u'<' || c == u'>' || c == u'"';
}

bool TrailingPunctuation(char16_t c) {
    return std::u16string_view(u".,;:!?)]}'").find(c) != std::u16string_view::npos;
}

bool WordStart(std::u16string_view text, std::size_t at) {
    if (at == 0) return true;
    const char16_t before = text[at - 1];
    return EndsLink(before) || before == u'(' || before == u'[' || before == u'{' || before == u'\'';
}

}  // namespace

std::vector<LTextLink> LFindTextLinks(std::u16string_view text) {
    std::vector<LTextLink> links;
    std::size_t at = 0;
    while (at < text.size()) {
        std::u16string_view prefix;
        if (WordStart(text, at)) {
            for (std::u16string_view start : kStarts) {
                if (StartsAt(text, at, start)) {
                    prefix = start;
                    break;
                }
            }
        }
        if (prefix.empty()) {
            ++at;
            continue;
        }
        std::size_t end = at + prefix.size();
        while (end < text.size() && !EndsLink(text[end])) ++end;
        std::size_t linkEnd = end;
        while (linkEnd > at + prefix.size() && TrailingPunctuation(text[linkEnd - 1])) --linkEnd;
        if (linkEnd > at + prefix.size()) {
            std::string url = Utf16ToUtf8String(text.substr(at, linkEnd - at));
            if (prefix == u"www.") url.insert(0, "http://");
            links.push_back(LTextLink{at, linkEnd - at, std::move(url)});
        }
        // Resuming at the untrimmed end, even after a bare prefix, keeps one word from giving two
        // links.
        at = end;
    }
    return links;
}
