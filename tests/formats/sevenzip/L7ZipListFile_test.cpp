/*
 * Checks the file that hands entry names to the 7z tool, first by itself and then through real
 * runs of the tool. The first test looks at the file on disk: its path, mode, exact bytes and
 * removal. The second takes one archive through add, rename, delete, extract and list, each step
 * working on what the one before left, so their order matters. For the first four steps a list is
 * created, filled, closed and only then passed by path, and its object stays alive until the tool
 * has ended, because its destructor removes the file.
 */
#include "formats/sevenzip/L7ZipListFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/sevenzip/L7ZipCommandLine.h"
#include "formats/sevenzip/L7ZipListing.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

namespace {

// Wait is called only if the tool started; the verdict is asked for either way, so a failed start
// also reaches the caller as an outcome.
L7ZipOutcome RunWithList(int code, const std::string& archive, const std::vector<std::string>& extra,
                         const std::string& folder, bool listFlag) {
    L7ZipCommandLine tool;
    LWaitHandler nobody;
    if (tool.Run(code, "/usr/bin/7zz", archive, extra, "", listFlag, folder)) tool.Wait(nobody);
    return tool.Verdict(code != k7ZipList).outcome;
}

}  // namespace

TEST(SevenZipListFile, IsPrivateUniqueQuotedAndRemoved) {
    ScopedTempDir dir;
    std::string kept;
    {
        L7ZipListFile first, second;
        ASSERT_TRUE(first.Create(dir.path()));
        ASSERT_TRUE(second.Create(dir.path()));
        EXPECT_NE(first.Path(), second.Path());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(first.Path().rfind(dir.path() + "/tessary7zfilelist-", 0), 0u);
        struct stat info {};
        ASSERT_EQ(stat(first.Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_TRUE(first.Add("sub/with space é.txt"));
        EXPECT_TRUE(first.Add(" lead"));
        // The explicit length 3 keeps the NUL inside the last name; without it the string would
        // end at "a", a harmless name.
        for (const std::string& bad :
             {std::string(), std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3)}) {
            EXPECT_FALSE(first.Add(bad));
        }
        EXPECT_TRUE(first.Close());
        // The exact match also proves that the refused names left nothing in the file.
        EXPECT_EQ(ReadFile(first.Path()), "\"sub/with space é.txt\"\n\" lead\"\n");
        kept = first.Path();
    }
    EXPECT_NE(access(kept.c_str(), F_OK), 0);
    L7ZipListFile inCaches;
    ASSERT_TRUE(inCaches.Create(""));
    EXPECT_NE(inCaches.Path().find("/tessary/tessary7zfilelist-"), std::string::npos);
}

TEST(SevenZipListFile, CarriesAnyNameToTheTool) {
    ScopedTempDir dir;
    const std::string tree = dir / "tree";
    ASSERT_EQ(RunTool({"mkdir", "-p", tree + "/dir é"}).exitCode, 0);
    const std::vector<std::string> names = {" lead", "trail ", "a\"b.txt", "#hash", ";semi", "dir é/ü x.txt", "-dash"};
    // Each file holds its own original name, so the extracted text tells which entry it came from
    // even after a rename.
    for (const std::string& name : names) ASSERT_TRUE(WriteFile(tree + "/" + name, name));
    const std::string archive = dir / "x.7z";
    {
        L7ZipListFile list;
        ASSERT_TRUE(list.Create(dir.path()));
        for (const std::string& name : names) ASSERT_TRUE(list.Add(name));
        ASSERT_TRUE(list.Close());
        ASSERT_EQ(RunWithList(k7ZipAdd, archive, {list.Path()}, tree, true), L7ZipOutcome::Ok);
    }
    {
        L7ZipListFile renames;
        ASSERT_TRUE(renames.Create(dir.path()));
        // Old and new names alternate: "trail " becomes "new name ", then a"b.txt becomes c"d.txt.
        for (const char* name : {"trail ", "new name ", "a\"b.txt", "c\"d.txt"}) ASSERT_TRUE(renames.Add(name));
        ASSERT_TRUE(renames.Close());
        ASSERT_EQ(RunWithList(k7ZipRename, archive, {renames.Path()}, dir.path(), false), L7ZipOutcome::Ok);
    }
    {
        L7ZipListFile gone;
        ASSERT_TRUE(gone.Create(dir.path()));
        ASSERT_TRUE(gone.Add("#hash"));
        ASSERT_TRUE(gone.Close());
        ASSERT_EQ(RunWithList(k7ZipDelete, archive, {gone.Path()}, dir.path(), true), L7ZipOutcome::Ok);
    }
    L7ZipListFile wanted;
    ASSERT_TRUE(wanted.Create(dir.path()));
    // "dir é" was never added by itself, yet naming it must bring out the file below it.
    for (const char* name : {" lead", "new name ", "c\"d.txt", ";semi", "dir é", "-dash"})
        ASSERT_TRUE(wanted.Add(name));
    ASSERT_TRUE(wanted.Close());
    const std::string out = dir / "out";
    ASSERT_EQ(RunWithList(k7ZipExtract, archive, L7ZipExtractArguments(out, wanted.Path(), "", k7ZipOverwriteAll),
                          dir.path(), false),
              L7ZipOutcome::Ok);
    EXPECT_EQ(ReadFile(out + "/ lead"), " lead");
    EXPECT_EQ(ReadFile(out + "/new name "), "trail ");
    EXPECT_EQ(ReadFile(out + "/c\"d.txt"), "a\"b.txt");
    EXPECT_EQ(ReadFile(out + "/;semi"), ";semi");
    EXPECT_EQ(ReadFile(out + "/dir é/ü x.txt"), "dir é/ü x.txt");
    EXPECT_EQ(ReadFile(out + "/-dash"), "-dash");
    // The deleted entry is gone, the others are there under their names.
    L7ZipCommandLine tool;
    LWaitHandler nobody;
    ASSERT_TRUE(tool.Run(k7ZipList, "/usr/bin/7zz", archive, {}, "", false));
    tool.Wait(nobody);
    L7ZipListing listing;
    ASSERT_TRUE(L7ZipReadListing(tool.GetOutput(), listing));
    std::vector<std::string> listed;
    for (const L7ZipEntry& entry : listing.entries) listed.push_back(entry.path);
    std::sort(listed.begin(), listed.end());
    // Seven names went in, two were renamed and one deleted, which leaves six, here in byte order:
    // blank, dash, semicolon, then letters.
    EXPECT_EQ(listed, (std::vector<std::string>{" lead", "-dash", ";semi", "c\"d.txt", "dir é/ü x.txt", "new name "}));
}
