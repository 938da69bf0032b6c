/*
 * Pure text tests for the URL helpers, with no network involved: resolving a redirect against its
 * base, taking a URL apart for a request, and cutting up paths, tokens, hex numbers and query
 * strings. The larger tests walk a table and print the failing input; the smaller ones check a
 * chain of calls in which outputs are reused.
 */
#include <gtest/gtest.h>

#include "net/http/LHttpUrl.h"

namespace {

TEST(ResolveRedirectUrl, ReferencesResolveAsUris) {
    struct Case {
        const char* base;
        const char* location;
        const char* expected;
    };
    // A relative reference replaces what follows the base's last slash: "y" on /b/c gives /b/y,
    // but on /b/c/ gives /b/c/y. Surplus ".." steps stop at the root, an empty reference returns
    // the base with its query, and a fragment is dropped.
    const Case cases[] = {
        {"http://h/b/c", "/x", "http://h/x"},
        {"http://h/b/c", "y", "http://h/b/y"},
        {"http://h/b/c", "./y", "http://h/b/y"},
        {"http://h/b/c", "../y", "http://h/y"},
        {"http://h/b/c", "../../../y", "http://h/y"},
        {"http://h/b/c/", "y", "http://h/b/c/y"},
        {"http://h/b/c", "?q=1", "http://h/b/c?q=1"},
        {"http://h/b/c?old", "", "http://h/b/c?old"},
        {"http://h/b/c", "//other:8080/p", "http://other:8080/p"},
        {"http://h/b/c", "https://e.org/z#frag", "https://e.org/z"},
        {"http://h:81", "y", "http://h:81/y"},
        {"https://h/a/b", "/x/./y/../z", "https://h/x/z"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(ResolveRedirectUrl(out, c.base, c.location)) << c.base << " + " << c.location;
        EXPECT_EQ(out, c.expected) << c.base << " + " << c.location;
    }
    std::string out;
    // A base without scheme and host gives nothing to resolve against, so the call reports false.
    EXPECT_FALSE(ResolveRedirectUrl(out, "/relative/base", "y"));
}

TEST(ParseHttpUrl, SchemeHostPortAndTarget) {
    struct Case {
        const char* url;
        bool ok;
        bool tls;
        const char* host;
        int port;
        // The port appears here when it is not the scheme's default: 8443 is kept, while 443 for
        // https and 80 for http are not written.
        const char* hostHeader;
        const char* target;
    };
    // Ports must lie in 1 to 65535, so 0 and 65536 both fail. A URL without a scheme counts as
    // plain http, and a target that starts with a query gets a slash in front: "?q" becomes "/?q".
    // Blanks and line ends are refused because the target goes into the request line, where they
    // would end it early.
    const Case cases[] = {
        {"https://example.org:8443/p?x=1", true, true, "example.org", 8443, "example.org:8443", "/p?x=1"},
        {"HTTPS://example.org", true, true, "example.org", 443, "example.org", "/"},
        {"http://example.org?q", true, false, "example.org", 80, "example.org", "/?q"},
        {"http://example.org/a#frag", true, false, "example.org", 80, "example.org", "/a"},
        {"example.org/plain", true, false, "example.org", 80, "example.org", "/plain"},
        {"http://example.org:0/", false, false, "", 0, "", ""},
        {"http://example.org:65536/", false, false, "", 0, "", ""},
        {"http://example.org:8x/", false, false, "", 0, "", ""},
        {"http:///path", false, false, "", 0, "", ""},
        {"http://example.org/a b", false, false, "", 0, "", ""},
        {"http://example.org/a\r\nX-Injected: 1", false, false, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        LHttpUrl url;
        ASSERT_EQ(ParseHttpUrl(c.url, url), c.ok) << c.url;
        // For refused URLs the remaining columns are mere fillers.
        if (!c.ok) continue;
        EXPECT_EQ(url.tls, c.tls) << c.url;
        EXPECT_EQ(url.host, c.host) << c.url;
        EXPECT_EQ(url.port, c.port) << c.url;
        EXPECT_EQ(url.hostHeader, c.hostHeader) << c.url;
        EXPECT_EQ(url.target, c.target) << c.url;
    }
}

TEST(UrlTexts, SplittingTokensAndNumbers) {
    LShortString host;
    char path[16];
    SplitUrlHostPath("http://example.org:81/a/b", host, path, sizeof path);
    EXPECT_STREQ(host.c_str(), "example.org:81");
    EXPECT_STREQ(path, "/a/b");
    // The host starts after the later "//", so "a" is passed over and "b" is taken.
    SplitUrlHostPath("http://a//b/c", host, path, sizeof path);
    EXPECT_STREQ(host.c_str(), "b");
    EXPECT_STREQ(path, "/c");
    SplitUrlHostPath("host-only", host, path, sizeof path);
    EXPECT_STREQ(host.c_str(), "host-only");
    EXPECT_STREQ(path, "");
    // The path buffer holds 16 bytes, so 15 characters and the terminator remain: a slash, ten
    // digits and "abcd".
    SplitUrlHostPath("http://h/0123456789abcdefghij", host, path, sizeof path);
    EXPECT_STREQ(path, "/0123456789abcd");

    // Each call moves the cursor past the delimiter it found. When the delimiter is absent, as in
    // the third call, the token is the rest of the text and the cursor stops at the terminator.
    const char* cursor = "key: value\r\nnext";
    LShortString token;
    TakeTokenUntil(cursor, ": ", token);
    EXPECT_STREQ(token.c_str(), "key");
    TakeTokenUntil(cursor, "\r\n", token);
    EXPECT_STREQ(token.c_str(), "value");
    TakeTokenUntil(cursor, "\r\n", token);
    EXPECT_STREQ(token.c_str(), "next");
    EXPECT_STREQ(cursor, "");

    // Parsing stops at the first character that is no hex digit, so "ff;ext" gives 255. Text
    // without any leading digit gives 0, which the return value alone cannot tell from a real
    // zero.
    EXPECT_EQ(ParseHexNumber("1aF"), 0x1afu);
    EXPECT_EQ(ParseHexNumber("ff;ext"), 0xffu);
    EXPECT_EQ(ParseHexNumber(""), 0u);
    EXPECT_EQ(ParseHexNumber("g1"), 0u);

    std::string parent;
    EXPECT_TRUE(UrlParentPath(parent, "http://h/b/c"));
    EXPECT_EQ(parent, "http://h/b");
    // A trailing slash does not count as a level of its own, so the parent of /b/ is the host and
    // not /b.
    EXPECT_TRUE(UrlParentPath(parent, "http://h/b/"));
    EXPECT_EQ(parent, "http://h");
    // A bare host still succeeds, with an empty parent.
    EXPECT_TRUE(UrlParentPath(parent, "http://h"));
    EXPECT_EQ(parent, "");
    EXPECT_FALSE(UrlParentPath(parent, "http://h//"));
}

TEST(ParseQueryString, PairsDecodedInOrder) {
    LStringMap map;
    ParseQueryString(map, "b=x+y%21&a=1&=skipped&a=2&flag");
    std::vector<std::pair<std::string, std::string>> pairs;
    for (LStringMapNode* node = map.First(); node; node = LStringMap::Next(node)) {
        // A key without a value may have a null value pointer; it is compared as empty text.
        pairs.emplace_back(node->key.c_str(), node->value ? node->value->c_str() : "");
    }
    // The map walks in key order, and equal keys keep their order of arrival, so a=1 comes before
    // a=2. The pair with an empty key is dropped, "+" becomes a blank and %21 becomes "!".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "1"}, {"a", "2"}, {"b", "x y!"}, {"flag", ""}};
    EXPECT_EQ(pairs, expected);
}

}  // namespace
