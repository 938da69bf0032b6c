/*
 * Finds links in UTF-16 text and compares position, length and address.
 */
#include "foundation/text/LTextLinks.h"

#include <gtest/gtest.h>

TEST(TextLinks, FindsWebAndMailAddressesInRunningText) {
    struct Case {
        std::u16string text;
        std::vector<LTextLink> links;
    } cases[] = {
        {u"see https://example.org/a?b=1. Then", {{4, 25, "https://example.org/a?b=1"}}},
        {u"(www.example.org/x), or HTTP://E.ORG", {{1, 17, "http://www.example.org/x"}, {24, 12, "HTTP://E.ORG"}}},
        {u"write to mailto:me@example.org!", {{9, 21, "mailto:me@example.org"}}},
        {u"<https://a.b/c>\"https://d.e\"", {{1, 13, "https://a.b/c"}, {16, 11, "https://d.e"}}},
        {u"caf\u00E9 http://\u00E9t\u00E9.fr/\u00E4", {{5, 15, "http://\xC3\xA9t\xC3\xA9.fr/\xC3\xA4"}}},
        {u"no link: http:// www. xhttp://a.b nowww.a.b", {}},
        {u"line\u2028https://a.b\u2029next", {{5, 11, "https://a.b"}}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LFindTextLinks(c.text), c.links) << c.links.size();
    }
}
