/*
 * Pure text work on URLs, with no I/O and no shared state, so the functions can be called in any
 * order. Results go to the caller's out parameters. ParseHttpUrl yields the pieces a request is
 * built from and refuses texts that must not reach a request line. ResolveRedirectUrl cuts both of
 * its texts into UrlParts with SplitReference, picks each part from the location or the base,
 * cleans the path with RemoveDotSegments and joins the parts again.
 */
#include "net/http/LHttpUrl.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/text/LNumberText.h"

void TakeTokenUntil(const char*& cursor, const char* separator, LShortString& out) {
    // An empty separator counts as not found: strstr would match it at the cursor itself, and a
    // caller's loop would never advance.
    const char* found = (separator && *separator) ? std::strstr(cursor, separator) : nullptr;
    if (found == nullptr) {
        out.Set(cursor);
        // The cursor rests on the final NUL, so a caller can loop while *cursor is not 0. "a;b"
        // with ";" gives "a", then "b", then stops.
        cursor += std::strlen(cursor);
        return;
    }
    out.Set(std::string_view(cursor, static_cast<std::size_t>(found - cursor)));
    cursor = found + std::strlen(separator);
}

void SplitUrlHostPath(const char* url, LShortString& host, char* path, std::size_t pathSize) {
    const char* start = url;
    const char* p = url;
    while (*p) {
        if (p[0] == '/' && p[1] == '/') {
            p += 2;
            start = p;
            continue;
        }
        if (*p == '/') break;
        ++p;
    }
    host.Set(std::string_view(start, static_cast<std::size_t>(p - start)));
    // Must come before the subtraction below, since pathSize - 1 would wrap to a huge count for 0.
    if (pathSize == 0) return;
    std::size_t n = std::min(std::strlen(p), pathSize - 1);
    std::memcpy(path, p, n);
    path[n] = 0;
}

bool IsHttpsUrl(const char* url) { return url != nullptr && strncasecmp(url, "https://", 8) == 0; }

bool ParseHttpUrl(const char* url, LHttpUrl& out) {
    out = LHttpUrl();
    if (url == nullptr) return false;
    for (const char* c = url; *c; ++c) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed; they would
        // then count as control bytes and be refused.
        if (static_cast<unsigned char>(*c) <= 0x20 || *c == 0x7f) return false;
    }
    const char* rest = url;
    const char* scheme = std::strstr(url, "://");
    if (scheme != nullptr) {
        // The length test is needed beside the prefix test, or a scheme such as "httpsx" would
        // select TLS as well.
        out.tls = static_cast<std::size_t>(scheme - url) == 5 && strncasecmp(url, "https", 5) == 0;
        rest = scheme + 3;
    }
    std::size_t hostLength = std::strcspn(rest, "/:?#");
    out.host.assign(rest, hostLength);
    if (out.host.empty()) return false;
    rest += hostLength;
    int port = out.tls ? 443 : 80;
    out.hostHeader = out.host;
    if (*rest == ':') {
        std::size_t digits = std::strcspn(rest + 1, "/?#");
        // Five digits at most keep the sum far inside an int (99999), so the range test after the
        // loop sees the true value. ":8080" builds up as 8, 80, 808, 8080.
        if (digits == 0 || digits > 5) return false;
        port = 0;
        for (std::size_t i = 1; i <= digits; ++i) {
            if (rest[i] < '0' || rest[i] > '9') return false;
            port = port * 10 + (rest[i] - '0');
        }
        if (port == 0 || port > 65535) return false;
        // The port is copied as written, not as parsed: ":0080" connects to 80 but stays ":0080"
        // in the Host header.
        out.hostHeader.append(rest, digits + 1);
        rest += digits + 1;
    }
    out.port = static_cast<std::uint16_t>(port);
    // The fragment is the client's own and never sent.
    std::string target(rest, std::strcspn(rest, "#"));
    if (target.empty() || target[0] != '/') target = "/" + target;
    out.target = target;
    return true;
}

bool UrlParentPath(std::string& out, const char* url) {
    // At most the first 259 bytes take part; a null url acts as an empty text and ends in false.
    out.assign(url ? url : "", 0, 259);
    std::size_t n = out.size();
    if (n >= 2 && out[n - 1] == '/' && out[n - 2] == '/') {
        out.clear();
        return false;
    }
    if (n >= 1 && out[n - 1] == '/') out.pop_back();
    std::size_t slash = out.rfind('/');
    if (slash == std::string::npos) {
        out.clear();
        return false;
    }
    if (slash > 0 && out[slash - 1] == '/') {
        out.clear();  // only the scheme's "//" is left: no parent
        return true;
    }
    out.resize(slash);
    return true;
}

namespace {

// RFC 3986 section 5.2.4.
std::string RemoveDotSegments(const std::string& path) {
    std::vector<std::string> kept;
    std::size_t i = 0;
    bool absolute = !path.empty() && path[0] == '/';
    if (absolute) i = 1;
    bool endsInFolder = false;
    // The loop includes i == size so that a trailing '/' yields one last empty segment: "/a/"
    // keeps "a" and "", which join to "/a/" again.
    while (i <= path.size()) {
        std::size_t slash = path.find('/', i);
        if (slash == std::string::npos) slash = path.size();
        std::string segment = path.substr(i, slash - i);
        bool last = slash == path.size();
        if (segment == ".") {
            endsInFolder = last;
        } else if (segment == "..") {
            // A ".." with nothing left to remove is dropped, so a path can't climb above its root:
            // "/../y" gives "/y".
            if (!kept.empty()) kept.pop_back();
            endsInFolder = last;
        } else {
            kept.push_back(segment);
            endsInFolder = false;
        }
        i = slash + 1;
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k > 0) result += '/';
        result += kept[k];
    }
    // A path ending in "." or ".." names a folder and keeps its slash: "/b/c/.." gives "/b/". The
    // test on the last character stops "/.." from becoming "//".
    if (endsInFolder && (result.empty() || result.back() != '/')) result += '/';
    return result;
}

// A URI reference in pieces, without its fragment. The two flags tell a part that is missing from
// one that is empty: "/p?" has a query, although an empty one, and keeps its '?' when joined.
struct UrlParts {
    std::string scheme, authority, path, query;
    bool hasAuthority = false, hasQuery = false;
};

bool SplitReference(const std::string& text, UrlParts& parts, bool requireScheme) {
    // The fragment goes first, so a ':', '/' or '?' inside it can't be taken for a delimiter.
    // Flags are only ever set here, so parts must come in fresh.
    std::string rest = text.substr(0, text.find('#'));
    std::size_t colon = rest.find(':');
    std::size_t firstDelimiter = rest.find_first_of("/?");
    // A colon ends a scheme only when it stands before any '/' or '?'; "a/b:c" is a plain path. A
    // prefix that breaks the scheme's spelling, as in "1a:b", also stays in the path.
    if (colon != std::string::npos && colon > 0 && (firstDelimiter == std::string::npos || colon < firstDelimiter)) {
        bool valid = std::isalpha(static_cast<unsigned char>(rest[0])) != 0;
        for (std::size_t i = 1; i < colon && valid; ++i) {
            unsigned char c = static_cast<unsigned char>(rest[i]);
            valid = std::isalnum(c) || c == '+' || c == '-' || c == '.';
        }
        if (valid) {
            parts.scheme = rest.substr(0, colon);
            rest.erase(0, colon + 1);
        }
    }
    if (requireScheme && parts.scheme.empty()) return false;
    if (rest.compare(0, 2, "//") == 0) {
        parts.hasAuthority = true;
        std::size_t end = rest.find_first_of("/?", 2);
        parts.authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest.erase(0, end == std::string::npos ? rest.size() : end);
    }
    std::size_t question = rest.find('?');
    if (question != std::string::npos) {
        parts.hasQuery = true;
        parts.query = rest.substr(question + 1);
        rest.resize(question);
    }
    parts.path = rest;
    return true;
}

}  // namespace

bool ResolveRedirectUrl(std::string& out, const char* baseUrl, const char* location) {
    // out is emptied before the inputs are read, so neither baseUrl nor location may point into
    // it.
    out.clear();
    UrlParts base;
    if (baseUrl == nullptr || !SplitReference(baseUrl, base, true) || !base.hasAuthority) return false;
    UrlParts reference;
    SplitReference(location ? location : "", reference, false);
    UrlParts target;
    if (!reference.scheme.empty()) {
        target = reference;
        target.path = RemoveDotSegments(reference.path);
    } else {
        target.scheme = base.scheme;
        if (reference.hasAuthority) {
            target.hasAuthority = true;
            target.authority = reference.authority;
            target.path = RemoveDotSegments(reference.path);
            target.query = reference.query;
            target.hasQuery = reference.hasQuery;
        } else {
            target.hasAuthority = true;
            target.authority = base.authority;
            if (reference.path.empty()) {
                target.path = base.path;
                target.hasQuery = reference.hasQuery || base.hasQuery;
                target.query = reference.hasQuery ? reference.query : base.query;
            } else {
                if (reference.path[0] == '/') {
                    target.path = RemoveDotSegments(reference.path);
                } else {
                    std::string merged;
                    if (base.path.empty()) {
                        merged = "/" + reference.path;
                    } else {
                        merged = base.path.substr(0, base.path.rfind('/') + 1) + reference.path;
                    }
                    target.path = RemoveDotSegments(merged);
                }
                target.query = reference.query;
                target.hasQuery = reference.hasQuery;
            }
        }
    }
    out = target.scheme + ":";
    if (target.hasAuthority) out += "//" + target.authority;
    out += target.path;
    if (target.hasQuery) out += "?" + target.query;
    return true;
}

std::uint32_t ParseHexNumber(const char* text) {
    std::uint32_t value = 0;
    for (const char* c = text; c && *c; ++c) {
        int digit = LHexDigitValue(*c);
        if (digit < 0) break;
        // Unsigned arithmetic wraps, so beyond eight digits the last eight count: "123456789"
        // gives 0x23456789. "1F" gives 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

void ParseQueryString(LStringMap& map, const char* text) {
    const char* p = text ? text : "";
    while (*p) {
        LString key;
        std::size_t used = LUrlDecodeUntilAny(&key, p, "=&");
        p += used;
        // Allocated before the key is judged, because the value has to be decoded in any case to
        // move past it. The map gets the pointer for a usable key; otherwise it is deleted below.
        // "a&b=1" stores "a" with an empty value.
        LString* value = new LString;
        if (*p == '=') {
            ++p;
            p += LUrlDecodeUntil(value, p, '&');
        }
        if (!key.IsEmpty()) {
            map.Add(key.c_str(), value);
        } else {
            delete value;
        }
        // Whatever a decoder left before the next '&' (a cut escape) is skipped.
        while (*p && *p != '&') ++p;
        // Stepping over the '&' guarantees progress even when nothing was decoded, as between the
        // two in "a&&b".
        if (*p == '&') ++p;
    }
}
