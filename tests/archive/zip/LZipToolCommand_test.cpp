/*
 * Checks how entry names become zip patterns, how entries and folders are deleted, how an archive
 * path is split and how an archive is unpacked. The deletion test writes one base archive, copies
 * it afresh for each case, records the tool runs and compares the names that remain with kTree
 * minus the expected losses. The unpacking test calls Init before RunUnzip and sends two archives
 * into the same destination, a plain one and then one that carries a symbolic link.
 */
#include "archive/zip/LZipToolCommand.h"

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

// Names are picked so that a sloppy match hits a neighbour: q*.txt read as a wildcard also takes
// qq.txt, x[1] read as a character class takes x1, and a/b matched by its last part alone takes
// b/.
const std::vector<std::string> kTree = {"-dash/",  "-dash/c.txt", "-y[2].txt", "a/",         "a/b/",
                                        "a/b/x.txt", "b/",        "b/keep.txt", "x1/",       "x1/b.txt",
                                        "x[1]/",   "x[1]/a.txt",  "y2.txt",    ".gitignore", "q*.txt",
                                        "qq.txt"};

std::vector<std::string> Without(std::vector<std::string> names, const std::vector<std::string>& gone) {
    std::vector<std::string> kept;
    for (const std::string& name : names)
        if (std::find(gone.begin(), gone.end(), name) == gone.end()) kept.push_back(name);
    // Byte order makes the result comparable with ZipinfoNames, whatever order the caller's list
    // had.
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace

// An unescaped [1] would match the single character 1, so x[1] has to become x\[1\]. A leading
// dash gets ./ in front because zip would otherwise read the name as an option. Slashes and spaces
// stay as they are.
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
    // A trailing slash marks a folder entry, which carries no data; b/keep.txt, for example, holds
    // "data of b/keep.txt".
    for (const std::string& name : kTree) entries.push_back({name, name.back() == '/' ? "" : "data of " + name});
    ASSERT_TRUE(WriteStoredZip(dir / "base.zip", entries));
    const struct {
        bool folder;
        const char* name;
        bool deleted;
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
        // Each case starts from the untouched base bytes, so one deletion can't hide the result of
        // the next.
        const std::string before = ReadFile(dir / "base.zip");
        ASSERT_TRUE(WriteFile(path, before));
        std::vector<std::vector<std::string>> runs;
        bool deleted = false;
        {
            ToolRunRecorder recorder;
            deleted = c.folder ? ZipToolDeleteFolder(path.c_str(), c.name, "secret")
                               : ZipToolDeleteEntry(path.c_str(), c.name, "secret");
            // The runs are copied out here because the recorder is gone at the closing brace.
            runs = recorder.runs();
        }
        EXPECT_EQ(deleted, c.deleted);
        std::vector<std::string> all = kTree;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(ZipinfoNames(path), Without(all, c.gone));
        // A deletion that finds nothing must leave the archive identical byte for byte, not just
        // with the same names.
        if (!c.deleted) {
            EXPECT_EQ(ReadFile(path), before);
        }
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0][0], "/usr/bin/zip");
        // The password must not appear in the arguments, since other processes can see a command
        // line.
        for (const std::string& argument : runs[0]) EXPECT_EQ(argument.find("secret"), std::string::npos);
    }
}

// Init keeps the path as given and cuts the folder at the last separator, slash or backslash. The
// root keeps its slash, so /c.zip gives /, while a bare c.zip gives an empty folder.
TEST(ZipTool, RecordKeepsTheArchiveFolder) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {{"/a/b/c.zip", "/a/b"}, {"/c.zip", "/"}, {"c.zip", ""}, {"x\\y.zip", "x"}};
    for (const auto& c : cases) {
        LZipToolCommand record;
        record.Init(c.path);
        EXPECT_STREQ(record.archivePath.c_str(), c.path);
        EXPECT_STREQ(record.archiveFolder.c_str(), c.folder) << c.path;
        EXPECT_EQ(record.level, '7');
    }
}

TEST(ZipTool, UnzipUnpacksWithoutLeavingTheDestination) {
    ScopedTempDir dir;
    // This folder must exist, or a write through the link below would fail for want of a target
    // and prove nothing.
    ASSERT_EQ(mkdir((dir / "outside").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "dest").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(dir / "dest/old.txt", "old"));
    ASSERT_TRUE(WriteStoredZip(dir / "plain.zip", {{"top.txt", "top"}, {"f/", ""}, {"f/g/inner.txt", "inner"},
                                                   {"old.txt", "new"}, {"../up.txt", "up"}}));
    LZipToolCommand record;
    record.Init((dir / "plain.zip").c_str());
    record.RunUnzip((dir / "dest").c_str());
    EXPECT_EQ(ReadFile(dir / "dest/top.txt"), "top");
    EXPECT_EQ(ReadFile(dir / "dest/f/g/inner.txt"), "inner");
    EXPECT_EQ(ReadFile(dir / "dest/old.txt"), "new");
    // From dest, the entry ../up.txt would land here, next to the archive.
    EXPECT_FALSE(LFileExists((dir / "up.txt").c_str()));

    // A link placed by the archive is never written through.
    ASSERT_EQ(RunTool({"python3", "-c",
                       "import sys, zipfile, stat\n"
                       "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                       "i = zipfile.ZipInfo('link'); i.create_system = 3; i.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
                       "z.writestr(i, sys.argv[2])\n"
                       "z.writestr('link/evil.txt', 'pwned')\n",
                       dir / "evil.zip", dir / "outside"})
                  .exitCode,
              0);
    LZipToolCommand evil;
    evil.Init((dir / "evil.zip").c_str());
    EXPECT_FALSE(evil.RunUnzip((dir / "dest").c_str()));
    EXPECT_FALSE(LFileExists((dir / "outside/evil.txt").c_str()));
    // No staging folder is left behind.
    LDirectoryIteratorAll it;
    // A result of 0 from rfind means that the name starts with .unzip-, so any other value passes.
    for (bool more = it.Open((dir / "dest").c_str(), "*"); more; more = it.Next())
        EXPECT_NE(std::string(it.Name()).rfind(".unzip-", 0), 0u) << it.Name();
}
