/*
 * Checks the path functions, mostly as tables of input and expected text. Apart from the tests for
 * unique names and the current directory, they work on text alone and need nothing on disk. Slash
 * and backslash both count as separators, and results go into an LShortString, which holds at most
 * 4095 bytes; the tests for overlong input fix what remains in it when a result does not fit.
 * Several tests pass the destination's own text as input, which the functions must allow.
 */
#include "foundation/files/LPath.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// A path operation of the shape (dest, one input).
using OneInput = bool (*)(LShortString&, const char*);

// Holding the function in the row lets one table and one loop cover four operations; the first
// field only labels a failure.
struct SplitCase {
    const char* what;
    OneInput operation;
    const char* path;
    const char* expected;
};

}  // namespace

TEST(PathText, SplittingTable) {
    // A part that is absent comes back as empty text with success, not as a failure. The folder of
    // "/x" keeps its slash, because without it the root would turn into an empty path.
    const SplitCase cases[] = {
        {"folder of a nested path", PathGetFolder, "/a/b/c.zip", "/a/b"},
        {"folder of a file in the root", PathGetFolder, "/x", "/"},
        {"folder of a bare name", PathGetFolder, "name.txt", ""},
        {"folder with backslashes", PathGetFolder, "C:\\dir\\f.txt", "C:\\dir"},
        {"folder of a trailing separator", PathGetFolder, "/a/b/", "/a/b"},
        {"root of a Unix path", PathGetRoot, "/Users/x/y", "/Users"},
        {"root of a drive path", PathGetRoot, "C:\\x", "C:"},
        {"root without further separator", PathGetRoot, "/Users", "/Users"},
        {"file name", PathGetFileName, "/a/b/c.tar.gz", "c.tar.gz"},
        {"file name after a backslash", PathGetFileName, "a\\b", "b"},
        {"file name of a folder path", PathGetFileName, "/a/b/", ""},
        {"extension", PathGetExtension, "/a/b/c.tar.gz", ".gz"},
        {"extension only in a folder name", PathGetExtension, "/a.b/c", ""},
        {"extension of a dot file", PathGetExtension, "/h/.profile", ".profile"},
        {"no extension", PathGetExtension, "README", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that an operation which forgets to write an empty result is
        // noticed.
        LShortString out("stale");
        EXPECT_TRUE(c.operation(out, c.path)) << c.what;
        EXPECT_STREQ(out.text, c.expected) << c.what;
    }
}

TEST(PathText, FileNameWithoutExtension) {
    // The number is the position of the dot within the file name: in "archive.tar.gz" the last dot
    // is at 11. Zero means nothing was cut, which includes ".hidden", where the leading dot does
    // not start an extension. PathGetExtension differs here and returns ".profile" whole.
    const struct {
        const char* path;
        const char* name;
        int cut;
    } cases[] = {
        {"/a/archive.tar.gz", "archive.tar", 11},
        {"/a/archive", "archive", 0},
        {"/a/.hidden", ".hidden", 0},
        {"x.y\\file.zip", "file", 4},
        {"/a.b/c", "c", 0},
    };
    for (const auto& c : cases) {
        LShortString out;
        EXPECT_EQ(PathGetFileNameNoExt(out, c.path), c.cut) << c.path;
        EXPECT_STREQ(out.text, c.name) << c.path;
    }
    LShortString out("stale");
    std::string tooLong = "/a/" + std::string(4200, 'n') + ".zip";
    // A name that does not fit gives -1, distinct from the 0 for no extension, and the old text is
    // cleared.
    EXPECT_EQ(PathGetFileNameNoExt(out, tooLong.c_str()), -1);
    EXPECT_STREQ(out.text, "");
}

TEST(PathText, JoinTable) {
    // A separator is added only when the folder is not empty and does not already end in one. An
    // empty name still gets it, so "/a" becomes "/a/".
    const struct {
        const char* folder;
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"/a/", "b", ".zip", "/a/b.zip"},
        {"/a", "b", nullptr, "/a/b"},
        {"", "b", nullptr, "b"},
        {"C:\\dir\\", "f", ".txt", "C:\\dir\\f.txt"},
        {"/a", "", nullptr, "/a/"},
    };
    for (const auto& c : cases) {
        LShortString out;
        EXPECT_TRUE(PathJoin(out, c.folder, c.name, c.extension)) << c.expected;
        EXPECT_STREQ(out.text, c.expected);
    }
}

TEST(PathText, JoinIntoItsOwnFolder) {
    LShortString path("/tmp/work");
    // Source and destination are the same memory here, so the folder must not be lost while the
    // result is written.
    EXPECT_TRUE(PathJoin(path, path.text, "item", ".txt"));
    EXPECT_STREQ(path.text, "/tmp/work/item.txt");
}

TEST(PathText, JoinThatDoesNotFitIsReported) {
    std::string longFolder(4200, 'f');
    LShortString out;
    EXPECT_FALSE(PathJoin(out, longFolder.c_str(), "name", nullptr));
    // The overlong folder is cut to 4094 bytes to leave room for the separator, and 4094 + 1 fills
    // the string before the name gets a turn.
    EXPECT_EQ(std::string(out.text), std::string(4094, 'f') + "/");

    // Folder and separator take 4087 bytes, which leaves 8 for the name: "abcdefgh" fits and
    // "ijkl" is dropped.
    std::string folder(4086, 'g');
    EXPECT_FALSE(PathJoin(out, folder.c_str(), "abcdefghijkl", nullptr));
    EXPECT_EQ(std::string(out.text), folder + "/abcdefgh");
    EXPECT_EQ(out.size(), 4095u);

    // Exactly 4095 bytes still fits.
    EXPECT_TRUE(PathJoin(out, folder.c_str(), "abcdefgh", nullptr));

    // A cut never leaves half a UTF-8 character behind.
    EXPECT_FALSE(PathJoin(out, std::string(4092, 'h').c_str(), "\xC3\xA9\xC3\xA9", nullptr));
    // After 4092 + 1 bytes two are left, just enough for the first two-byte character; the second
    // is dropped whole.
    EXPECT_EQ(std::string(out.text), std::string(4092, 'h') + "/\xC3\xA9");
}

TEST(PathText, ReplaceExtension) {
    // Only the last extension is replaced, a dot in a folder name does not count, and an empty
    // extension removes the old one.
    const struct {
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"/a/b.zip", ".lck", "/a/b.lck"},
        {"/a/b", ".lck", "/a/b.lck"},
        {"/a.d/b", ".lck", "/a.d/b.lck"},
        {"/a/b.tar.gz", "", "/a/b.tar"},
    };
    for (const auto& c : cases) {
        LShortString out;
        EXPECT_TRUE(PathReplaceExtension(out, c.path, c.extension));
        EXPECT_STREQ(out.text, c.expected);
    }
    LShortString self("/x/y.zip");
    EXPECT_TRUE(PathReplaceExtension(self, self.text, ".7z"));
    EXPECT_STREQ(self.text, "/x/y.7z");
}

TEST(PathText, RelativeToFolder) {
    // The match has to end at a separator: "/a/bc/d" begins with the text "/a/b" but lies in
    // another folder. The folder itself does not count as inside.
    const struct {
        const char* folder;
        const char* path;
        bool inside;
        const char* rest;
    } cases[] = {
        {"/a/b", "/a/b/c/d.txt", true, "c/d.txt"},
        {"/a/b/", "/a/b/c", true, "c"},
        {"/a/b", "\\a\\b\\c", true, "c"},
        {"/a/b", "/a/bc/d", false, ""},
        {"/a/b", "/a/b", false, ""},
        {"/a/b", "/a", false, ""},
    };
    for (const auto& c : cases) {
        LShortString out;
        EXPECT_EQ(PathGetRelativeToFolder(out, c.folder, c.path), c.inside) << c.path;
        // The output is compared only on success, so callers should go by the answer and not by
        // the text.
        if (c.inside) {
            EXPECT_STREQ(out.text, c.rest) << c.path;
        }
    }
}

TEST(PathText, MakeRelative) {
    // The base is a folder with or without its final separator. Common parts are counted in whole
    // names: "/Users/ab/" and "/Users/ac/x" share only "/Users/", not the letter "a". Each base
    // folder left over adds one "../", so q and r in "/p/q/r/" give "../../z".
    const struct {
        const char* base;
        const char* file;
        const char* expected;
    } cases[] = {
        {"/Users/a/", "/Users/b/c.txt", "../b/c.txt"},
        {"/Users/a", "/Users/b/c.txt", "../b/c.txt"},
        {"/Users/a/", "/Users/a/x/y", "x/y"},
        {"/Users/ab/", "/Users/ac/x", "../ac/x"},
        {"/p/q/r/", "/p/z", "../../z"},
        {"/x//y/", "/x//z", "../z"},
    };
    for (const auto& c : cases) {
        LShortString out;
        EXPECT_TRUE(PathMakeRelative(out, c.base, c.file));
        EXPECT_STREQ(out.text, c.expected) << c.base << " -> " << c.file;
    }
}

TEST(PathText, ResolveRelative) {
    // A path that starts with a separator or a drive replaces the base. Otherwise leading steps
    // are worked off one by one: for "./../.\c" on "/a/b/", "./" changes nothing, "../" leads to
    // "/a/", ".\" again changes nothing, and "c" gives "/a/c". At "/" there is nothing to go up
    // to, so the ".." stays in the text.
    const struct {
        const char* base;
        const char* relative;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"/Users/ab/cd/", "../../c", nullptr, "/Users/c"},
        {"/Users/ab/cd/", "./d", nullptr, "/Users/ab/cd/d"},
        {"/Users/ab/cd/", "/e", nullptr, "/e"},
        {"/Users/ab/cd/", "C:\\e", nullptr, "C:\\e"},
        {"/Users/ab/cd/", "f", ".zip", "/Users/ab/cd/f.zip"},
        // Going up from a folder with a one-byte name leaves just that folder.
        {"/Users/a/b", "../x", nullptr, "/Users/a/x"},
        {"/Users", "../x", nullptr, "/x"},
        {"/", "../x", nullptr, "/../x"},
        {"/a/b/", "./../.\\c", nullptr, "/a/c"},
        {"/a/b/", ".hidden", nullptr, "/a/b/.hidden"},
    };
    for (const auto& c : cases) {
        LShortString out;
        EXPECT_TRUE(PathResolveRelative(out, c.base, c.relative, c.extension));
        EXPECT_STREQ(out.text, c.expected) << c.base << " + " << c.relative;
    }
    // The last name of the base counts as a folder even without a separator, so "../" removes "c"
    // and the result is "/a/b/d".
    LShortString self("/a/b/c");
    EXPECT_TRUE(PathResolveRelative(self, self.text, "../d"));
    EXPECT_STREQ(self.text, "/a/b/d");
}

TEST(PathText, MakeUniqueCountsPastExistingEntries) {
    ScopedTempDir dir;
    LShortString out;
    // While the plain name is free it is used without a number.
    ASSERT_TRUE(PathMakeUnique(out, dir.path().c_str(), "x", ".zip"));
    EXPECT_EQ(std::string(out.text), dir / "x.zip");

    ASSERT_TRUE(WriteFile(dir / "x.zip", "1"));
    ASSERT_TRUE(WriteFile(dir / "x_0.zip", "2"));
    // A dangling link is an entry too: writing through it would land elsewhere.
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "x_1.zip").c_str()), 0);
    // Numbering starts at _0, and x.zip, x_0.zip and the link x_1.zip are all taken, so x_2.zip is
    // the first free name.
    ASSERT_TRUE(PathMakeUnique(out, dir.path().c_str(), "x", ".zip"));
    EXPECT_EQ(std::string(out.text), dir / "x_2.zip");
}

TEST(PathText, CurrentDirectoryRoundTrip) {
    ScopedTempDir dir;
    LShortString before, now;
    ASSERT_TRUE(LGetCurrentDirectory(before));
    ASSERT_TRUE(LSetCurrentDirectory(dir.path().c_str()));
    ASSERT_TRUE(LGetCurrentDirectory(now));
    EXPECT_EQ(std::string(now.text), dir.path());
    EXPECT_FALSE(LSetCurrentDirectory((dir / "missing").c_str()));
    // The current directory belongs to the whole process, so it is set back before the temporary
    // folder goes away.
    EXPECT_TRUE(LSetCurrentDirectory(before.text));
}

TEST(PathText, FileNameIntoARecordsNameField) {
    // The function takes the whole record and fills its name field, even for a type local to this
    // test. The pointer in front would show a write that landed at the start of the record
    // instead.
    struct Record {
        Record* next = nullptr;
        LShortString name;
    } record;
    EXPECT_TRUE(PathGetFileNameInto(record, "/a/b\\c.txt"));
    EXPECT_STREQ(record.name.c_str(), "c.txt");
    EXPECT_EQ(record.next, nullptr);
}
