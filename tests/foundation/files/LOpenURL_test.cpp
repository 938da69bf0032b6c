/*
 * Checks how texts are turned into something to open, without opening anything on the desktop.
 * Most tests swap in an opener that only records its calls; the last one keeps the default opener
 * and puts a script named xdg-open on the PATH instead.
 */
#include "foundation/files/LOpenURL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// Records what would have been opened, for its lifetime.
class OpenRecorder {
public:
    // The opener holds a pointer to this object, so the object must stay where it is until the
    // destructor puts the previous opener back.
    OpenRecorder() {
        previous_ = LSetUrlOpener([this](const char* target, bool isFile) {
            opened.emplace_back(target, isFile);
            return true;
        });
    }
    ~OpenRecorder() { LSetUrlOpener(previous_); }
    std::vector<std::pair<std::string, bool>> opened;

private:
    LUrlOpener previous_;
};

}  // namespace

TEST(OpenUrl, TextsBecomeFilesOrUrls) {
    const struct {
        std::string text;
        std::string target;
        bool isFile;
    } cases[] = {
        {"host/x", "http://host/x", false},
        {"https://example.org/a?b=c", "https://example.org/a?b=c", false},
        {"/Users/a/f.txt", "/Users/a/f.txt", true},
        {"file:///home/u/a b.zip", "/home/u/a b.zip", true},
        // A URL that merely mentions a file URL stays a URL.
        {"https://h/?next=file:///etc/passwd", "https://h/?next=file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        // A new recorder for each row, so that exactly one call is expected every time.
        OpenRecorder recorder;
        EXPECT_TRUE(OpenURL(c.text.c_str())) << c.text;
        ASSERT_EQ(recorder.opened.size(), 1u) << c.text;
        EXPECT_EQ(recorder.opened[0].first, c.target);
        EXPECT_EQ(recorder.opened[0].second, c.isFile) << c.text;
    }
    OpenRecorder recorder;
    EXPECT_FALSE(OpenURL(""));
    EXPECT_FALSE(OpenURL(nullptr));
    // A text of 9010 bytes is refused as a whole; a shortened URL would lead somewhere else.
    EXPECT_FALSE(OpenURL(("https://h/" + std::string(9000, 'x')).c_str()));
    EXPECT_TRUE(recorder.opened.empty());
}

TEST(OpenUrl, ContainingFolder) {
    ScopedTempDir dir;
    WriteFile(dir / "f.txt", "x");
    OpenRecorder recorder;
    EXPECT_TRUE(LOpenContainingFolder((dir / "f.txt").c_str()));
    // A folder path opens that folder itself, not its parent.
    EXPECT_TRUE(LOpenContainingFolder(dir.path().c_str()));
    EXPECT_FALSE(LOpenContainingFolder("relative/f.txt"));
    ASSERT_EQ(recorder.opened.size(), 2u);
    EXPECT_EQ(recorder.opened[0].first, dir.path());
    EXPECT_EQ(recorder.opened[1].first, dir.path());
}

TEST(OpenUrl, DefaultRunsXdgOpenWithTheTarget) {
    ScopedTempDir bin;
    std::string record = bin / "record";
    // The script writes down how many arguments it got and the first of them.
    WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record + "'\nexit 0\n");
    chmod((bin / "xdg-open").c_str(), 0755);
    ScopedEnv path("PATH", bin.path().c_str());
    bool opened = OpenURL("example.org/$(touch x) \"q\"");
    // Put back before the checks, so that only the call under test sees the reduced PATH.
    path.Restore();
    EXPECT_TRUE(opened);
    // The count of 1 and the unchanged $(touch x) show that the target arrives as a single
    // argument and no shell has interpreted its spaces, quotes or dollar sign.
    EXPECT_EQ(ReadFile(record), "1\nhttp://example.org/$(touch x) \"q\"\n");
}
