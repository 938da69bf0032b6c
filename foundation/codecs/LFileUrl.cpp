/*
 * Converts between absolute paths and file URLs, and between URLs and the text of a URI list.
 * Encoding works byte by byte, so a path in any encoding survives the way there and back. The list
 * functions only join and split lines: they neither check nor decode the URLs, which is left to
 * the path functions.
 */
#include "foundation/codecs/LFileUrl.h"

#include <strings.h>

#include "foundation/text/LNumberText.h"

namespace {

bool IsKept(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The size test comes first because strncasecmp would otherwise read past the end of a view,
    // which need not end in zero.
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

std::string LFileUrlFromPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char byte : path) {
        // Unsigned, because a negative char would give a negative index into kHex. The bytes C3 A9
        // become "%C3%A9".
        const auto c = static_cast<unsigned char>(byte);
        if (IsKept(c)) {
            url += byte;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

bool LFileUrlToPath(std::string_view url, std::string* path) {
    std::string_view rest;
    if (StartsWithNoCase(url, "file://localhost/")) {
        rest = url.substr(16);
    } else if (StartsWithNoCase(url, "file:///")) {
        rest = url.substr(7);
    } else if (StartsWithNoCase(url, "file:/") && !StartsWithNoCase(url, "file://")) {
        rest = url.substr(5);
    } else {
        return false;
    }
    std::string decoded;
    decoded.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Both digits must lie inside the text; "%4" at the end and "%4z" are copied as they
        // stand. Decoding runs once: "%2541" becomes "%41".
        const int high = rest[i] == '%' && i + 2 < rest.size() ? LHexDigitValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? LHexDigitValue(rest[i + 2]) : -1;
        if (low < 0) {
            decoded += rest[i];
            continue;
        }
        const char byte = static_cast<char>(high << 4 | low);
        // A zero byte would cut the path short in C calls. *path is still untouched here.
        if (byte == 0) return false;
        decoded += byte;
        i += 2;
    }
    *path = std::move(decoded);
    return true;
}

std::string LUriListCompose(const std::vector<std::string>& urls) {
    std::string list;
    for (const std::string& url : urls) {
        // A URL must hold no line break and not start with "#", or parsing gives back a different
        // list.
        list += url;
        list += "\r\n";
    }
    return list;
}

std::vector<std::string> LUriListParse(std::string_view text) {
    std::vector<std::string> urls;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a final LF, end is npos and the line is all the remaining text.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        urls.emplace_back(line);
    }
    return urls;
}
