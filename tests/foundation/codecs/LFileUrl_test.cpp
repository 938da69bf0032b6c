/*
 * Tests the conversion between local paths and file URLs, and the URI lists that carry several
 * such URLs. Paths are escaped byte by byte and must survive the way back; URLs that name no local
 * path are refused. Lists are composed in one strict form but parsed more leniently.
 */
#include "foundation/codecs/LFileUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FileUrl, PathsMakeUrlsThatReadBackAsTheSamePath) {
    // The slash stays plain, while a non-ASCII letter is escaped as its separate UTF-8 bytes, here
    // %C3%A4.
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"/home/a/b.zip", "file:///home/a/b.zip"},
        {"/home/a/my file.zip", "file:///home/a/my%20file.zip"},
        {"/tmp/a+b.txt", "file:///tmp/a%2Bb.txt"},
        {"/tmp/\xC3\xA4pfel #1%.txt", "file:///tmp/%C3%A4pfel%20%231%25.txt"},
        {"/", "file:///"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LFileUrlFromPath(c.path), c.url);
        std::string path;
        ASSERT_TRUE(LFileUrlToPath(c.url, &path)) << c.url;
        EXPECT_EQ(path, c.path);
    }
}

TEST(FileUrl, DecodesOnlyValidPairsAndRefusesWhatIsNotALocalPath) {
    // An escape needs two hex digits; otherwise the "%" and what follows stay as they are, so
    // "%4z1" is kept whole.
    struct Case {
        const char* url;
        bool ok;
        const char* path;
    } cases[] = {
        {"file:///a%20b", true, "/a b"},
        {"file://localhost/a%20b", true, "/a b"},
        {"FILE://LOCALHOST/x", true, "/x"},
        {"file:/x/y", true, "/x/y"},
        {"file:///a+b", true, "/a+b"},          // "+" is no blank in a path
        {"file:///100%", true, "/100%"},         // an unpaired "%" stays
        {"file:///a%2", true, "/a%2"},
        {"file:///a%zz", true, "/a%zz"},
        {"file:///a%4z1", true, "/a%4z1"},
        {"file:///a%00b", false, ""},            // no zero byte in a path
        {"file://server/share/x", false, ""},
        {"http://localhost/x", false, ""},
        {"file:relative", false, ""},
        {"/plain/path", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // The preset text shows that a refused URL leaves the caller's string alone.
        std::string path = "unchanged";
        EXPECT_EQ(LFileUrlToPath(c.url, &path), c.ok) << c.url;
        EXPECT_EQ(path, c.ok ? c.path : "unchanged") << c.url;
    }
}

TEST(FileUrl, UriListsKeepTheirOrderAndSkipCommentsAndBlankLines) {
    const std::vector<std::string> urls = {"file:///a", "file:///b%20c"};
    EXPECT_EQ(LUriListCompose(urls), "file:///a\r\nfile:///b%20c\r\n");
    EXPECT_EQ(LUriListParse(LUriListCompose(urls)), urls);
    // Lines may end in LF alone, and the last one needs no line end.
    EXPECT_EQ(LUriListParse("# comment\nfile:///a\n\r\n\nfile:///b%20c"), urls);
    EXPECT_TRUE(LUriListParse("").empty());
}
