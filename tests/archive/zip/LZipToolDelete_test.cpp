/*
 * Checks the deletion of single entries and whole folders from an archive, together with the
 * escaping that turns a name into a zip pattern. Each deletion case works on a new copy of one
 * base archive, and a recorder captures the commands run meanwhile. The test then compares the
 * return value, the remaining names and the recorded arguments with what the case expects.
 */
#include "archive/zip/LZipToolDelete.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFolders.h"
#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// Several pairs differ only if special characters are taken literally, such as x[1]/ and x1/, or
// q*.txt and qq.txt. Deleting one must leave the other.
const std::vector<std::string> kTree = {"-dash/",  "-dash/c.txt", "-y[2].txt", "a/",         "a/b/",
                                        "a/b/x.txt", "b/",        "b/keep.txt", "x1/",       "x1/b.txt",
                                        "x[1]/",   "x[1]/a.txt",  "y2.txt",    ".gitignore", "q*.txt",
                                        "qq.txt"};

std::vector<std::string> Without(std::vector<std::string> names, const std::vector<std::string>& gone) {
    std::vector<std::string> kept;
    for (const std::string& name : names)
        if (std::find(gone.begin(), gone.end(), name) == gone.end()) kept.push_back(name);
    // Sorting lets the expected names be compared directly with the listing, independent of the
    // order in kTree.
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace

// Brackets, stars, question marks and backslashes each gain a backslash, so a*b?.txt becomes
// a\*b\?.txt. A dash matters only at the start, where ./ keeps it from looking like an option.
TEST(ZipTool, PatternsEscapeWildcardsAndLeadingDashes) {
    const struct {
        const char* name;
        const char* pattern;
    } cases[] = {
        {"a.txt", "a.txt"},          {"x[1]", "x\\[1\\]"},     {"-y.txt", "./-y.txt"},
        {"a*b?.txt", "a\\*b\\?.txt"}, {"back\\slash", "back\\\\slash"}, {"dir/with space", "dir/with space"},
    };
    for (const auto& c : cases) EXPECT_EQ(LZipToolPattern(c.name), c.pattern) << c.name;
}

TEST(ZipTool, DeletesExactlyTheNamedEntryOrFolder) {
    ScopedTempDir dir;
    std::vector<StoredEntry> entries;
    for (const std::string& name : kTree) entries.push_back({name, name.back() == '/' ? "" : "data of " + name});
    ASSERT_TRUE(WriteStoredZip(dir / "base.zip", entries));
    const struct {
        bool folder;
        const char* name;
        bool deleted;
        // For a miss this list is empty, so all of kTree must remain.
        std::vector<std::string> gone;
    } cases[] = {
        {false, "-y[2].txt", true, {"-y[2].txt"}},
        {false, "q*.txt", true, {"q*.txt"}},
        {false, ".gitignore", true, {".gitignore"}},
        {false, "not-there.txt", false, {}},
        {true, "x[1]", true, {"x[1]/", "x[1]/a.txt"}},
        {true, "-dash", true, {"-dash/", "-dash/c.txt"}},
        {true, "a/b", true, {"a/b/", "a/b/x.txt"}},
        {true, "a\\b\\", true, {"a/b/", "a/b/x.txt"}},
        {true, "c/b", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "work.zip";
        // Rereading the base gives both a fresh work file and the bytes for the unchanged check.
        const std::string before = ReadFile(dir / "base.zip");
        ASSERT_TRUE(WriteFile(path, before));
        std::vector<std::vector<std::string>> runs;
        bool deleted = false;
        {
            ToolRunRecorder recorder;
            deleted = c.folder ? ZipToolDeleteFolder(path.c_str(), c.name, "secret")
                               : ZipToolDeleteEntry(path.c_str(), c.name, "secret");
            // Copied inside the block, as the recorder doesn't outlive it.
            runs = recorder.runs();
        }
        EXPECT_EQ(deleted, c.deleted);
        std::vector<std::string> all = kTree;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(ZipinfoNames(path), Without(all, c.gone));
        if (!c.deleted) {
            EXPECT_EQ(ReadFile(path), before);
        }
        // Even a miss costs exactly one run. The assertion stops the test before runs[0] is read
        // from an empty list.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0][0], "/usr/bin/zip");
        for (const std::string& argument : runs[0]) EXPECT_EQ(argument.find("secret"), std::string::npos);
    }
}
