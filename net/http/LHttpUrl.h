#pragma once
// URL texts for the HTTP clients: splitting, redirect targets, query strings.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/containers/LStringMap.h"
#include "foundation/text/LString.h"

// Copies the text before the first occurrence of separator (at most 259
// bytes) into out and moves the cursor past the separator; without one, the
// whole text, and the cursor moves to its end.
void TakeTokenUntil(const char*& cursor, const char* separator, LShortString& out);

// Skips everything up to the last "//" before the first single '/' (the
// scheme), so host runs from there up to that '/' (at most 259 bytes) and
// path is the rest from the '/' (at most pathSize - 1 bytes; "" without one).
void SplitUrlHostPath(const char* url, LShortString& host, char* path, std::size_t pathSize);

// A URL taken apart for a request: "https" (any case) selects TLS and port
// 443, anything else plain TCP and 80; an explicit ":port" replaces that.
// The host runs up to the first of '/', ':' and '?'. target is what follows
// the host: it always starts with '/' ("?x" becomes "/?x", nothing "/").
struct LHttpUrl {
    bool tls = false;
    std::string host;  // without the port
    std::uint16_t port = 0;
    std::string hostHeader;  // host, with ":port" when one was written
    std::string target;      // path and query
};
// False for a URL no request may be made from: an empty host, a bad port,
// or blanks or control bytes anywhere (they would split the request line).
bool ParseHttpUrl(const char* url, LHttpUrl& out);
// True when the URL's scheme is "https" (any case).
bool IsHttpsUrl(const char* url);

// The URL without its last path element: one trailing '/' is ignored. A
// trailing "//", or a URL without '/', gives nothing and false; when the
// last '/' is part of the scheme's "//" the parent is empty (true).
bool UrlParentPath(std::string& out, const char* url);

// The target of a redirect: location resolved against the request's URL as
// a URI reference (RFC 3986): an absolute URL is taken as it is, "//host/p"
// keeps the scheme, "/p" keeps scheme and host, and a relative path is
// merged with the base's folder and its "." and ".." segments removed
// ("/b/c" with "y" gives "/b/y", with "../y" gives "/y"). A fragment is
// dropped. False when the base is not an absolute URL.
bool ResolveRedirectUrl(std::string& out, const char* baseUrl, const char* location);

// The value of the leading hexadecimal digits (up to the first other
// character) as 32 bits; 0 for an empty text.
std::uint32_t ParseHexNumber(const char* text);

// Splits "a=1&b=x+y" into pairs at '&' ('=' separates key and value; both
// URL-decoded) and inserts each into the map, equal keys after earlier ones;
// pairs with an empty key are skipped.
void ParseQueryString(LStringMap& map, const char* text);
