// The one scan of the files a user hands to an add: the "Ignore Files"
// settings at every depth, paths too long or missing reported rather than
// dropped, the archive itself left out, cancel part-way.
#include "archive/LFileScan.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"

namespace tessary::test {
namespace {

// Strips root from the front of each path and keeps a path that lies elsewhere whole, so a stray
// entry shows up in a comparison. The list's order is kept, which makes the comparisons below
// check the order of the scan too.
std::vector<std::string> Listed(const LStringList& list, const std::string& root) {
    std::vector<std::string> listed;
    for (std::uint64_t i = 0; i < list.count; ++i) {
        std::string path = list[i];
        if (path.compare(0, root.size(), root) == 0) path = path.substr(root.size());
        listed.push_back(path);
    }
    return listed;
}

// Gives each test its own tree, with hidden names at the top, inside a folder and two folders
// down, plus an empty folder that only a scan listing folders can show.
class FileScan : public ::testing::Test {
protected:
    void SetUp() override {
        MakeFolders(dir / "src/tree/in");
        // The files below .hiddendir have ordinary names, so only the hidden folder above them can
        // be the reason to leave them out.
        MakeFolders(dir / "src/tree/.hiddendir/deeper");
        MakeFolders(dir / "src/tree/empty");
        ASSERT_TRUE(WriteFile(dir / "src/one.txt", "1"));
        ASSERT_TRUE(WriteFile(dir / "src/.toplevel", "t"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/visible.txt", "v"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/.hidden", "h"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/in/.deephidden", "d"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/in/kept.txt", "k"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/.hiddendir/inner.txt", "i"));
        ASSERT_TRUE(WriteFile(dir / "src/tree/.hiddendir/deeper/x.txt", "x"));
        // The capital letters check that the extension is matched without regard to case.
        ASSERT_TRUE(WriteFile(dir / "src/tree/thumbs.DB", "db"));
        // This file is in none of the expected lists, not even the one with both settings off.
        ASSERT_TRUE(WriteFile(dir / "src/tree/.DS_Store", "ds"));
        // The slash at the end belongs to root, so that Listed returns names such as "tree/in"
        // without a leading slash.
        root = dir / "src/";
        // missing.txt is never created, which makes it the one path that the scan must report as
        // missing.
        for (const char* path : {"one.txt", ".toplevel", "tree", "missing.txt"}) paths.Add((root + path).c_str());
    }

    ScopedTempDir dir;
    std::string root;
    LStringList paths{8};
};

// The paths handed in keep their order, while the contents of a folder come sorted by name.
// Ignoring hidden files drops .toplevel as well, though the user named it directly, and prunes
// .hiddendir with everything below it.
TEST_F(FileScan, AppliesTheIgnoreSettingsAtEveryDepth) {
    const struct {
        const char* label;
        LIgnoreFiles ignore;
        std::vector<std::string> files;
    } cases[] = {
        {"both off", {false, false},
         {"one.txt", ".toplevel", "tree/.hidden", "tree/.hiddendir/deeper/x.txt", "tree/.hiddendir/inner.txt",
          "tree/in/.deephidden", "tree/in/kept.txt", "tree/thumbs.DB", "tree/visible.txt"}},
        {"hidden", {true, false}, {"one.txt", "tree/in/kept.txt", "tree/thumbs.DB", "tree/visible.txt"}},
        {"db", {false, true},
         {"one.txt", ".toplevel", "tree/.hidden", "tree/.hiddendir/deeper/x.txt", "tree/.hiddendir/inner.txt",
          "tree/in/.deephidden", "tree/in/kept.txt", "tree/visible.txt"}},
    };
    for (const auto& c : cases) {
        // Fresh lists for each case, since entries left from the case before would break the exact
        // comparisons.
        LStringList files(8), missing;
        LHeadlessProgress progress;
        LFileScanRequest request;
        request.paths = &paths;
        request.ignore = c.ignore;
        request.files = &files;
        request.missing = &missing;
        // The result is Done in spite of the missing path: it is reported in its own list and does
        // not end the scan.
        ASSERT_EQ(LScanFiles(progress, request), LTaskResult::Done) << c.label;
        EXPECT_EQ(progress.StatusText(0), "Scanning Files...");
        EXPECT_EQ(Listed(files, root), c.files) << c.label;
        EXPECT_EQ(request.fileCount, c.files.size()) << c.label;
        EXPECT_EQ(Listed(missing, root), std::vector<std::string>{"missing.txt"}) << c.label;
    }
}

// A folder comes before what it holds, the reverse of the order LCollectFolderTree gives. The
// empty folder appears too, which a list of files alone would lose.
TEST_F(FileScan, ListsFoldersBeforeTheirContentsWhenAsked) {
    LStringList one;
    one.Add((root + "tree").c_str());
    LStringList files(8);
    LHeadlessProgress progress;
    LFileScanRequest request;
    request.paths = &one;
    request.ignore = {true, true};
    request.listFolders = true;
    request.files = &files;
    ASSERT_EQ(LScanFiles(progress, request), LTaskResult::Done);
    EXPECT_EQ(Listed(files, root), (std::vector<std::string>{"tree", "tree/empty", "tree/in", "tree/in/kept.txt",
                                                             "tree/visible.txt"}));
    // Folders are listed but not counted: of the five entries only kept.txt and visible.txt are
    // files, with one byte each.
    EXPECT_EQ(request.fileCount, 2u);
    EXPECT_EQ(request.byteCount, 2u);
}

TEST_F(FileScan, NamesPathsTooLongInsteadOfDroppingThem) {
    // Deep in folders whose names the system takes, one name that makes its
    // path exactly as long as the scan takes, one a byte longer, and a folder
    // a byte too long.
    std::string folder = root + "tree/";
    while (kLFileScanMaxPath - folder.size() > 250) folder += std::string(200, 'p') + "/";
    // The loop above stops with at most 250 bytes left, so the longest name made here, room + 1,
    // has at most 251 bytes and stays under the usual limit of 255 for one name.
    const std::size_t room = kLFileScanMaxPath - folder.size();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteFile(folder + std::string(room, 'L'), "l"));
    ASSERT_TRUE(WriteFile(folder + std::string(room + 1, 'M'), "m"));
    // "i/" takes two bytes and the name room - 1, together room + 1: one byte over the limit, like
    // the file of M's.
    MakeFolders(folder + "i/" + std::string(room - 1, 'D'));
    LStringList one;
    one.Add((root + "tree").c_str());
    LStringList files(8), tooLong;
    LHeadlessProgress progress;
    LFileScanRequest request;
    request.paths = &one;
    request.files = &files;
    request.tooLong = &tooLong;
    ASSERT_EQ(LScanFiles(progress, request), LTaskResult::Done);
    // Find gives -1 for a path that is not in the list. The path of exactly the greatest length
    // must be taken, so the limit itself is still allowed.
    EXPECT_NE(files.Find((folder + std::string(room, 'L')).c_str()), -1);
    // Listed strips the deep folder here instead of root, which leaves just the parts that made
    // the paths too long. Both a file and a folder are reported.
    EXPECT_EQ(Listed(tooLong, folder),
              (std::vector<std::string>{std::string(room + 1, 'M'), "i/" + std::string(room - 1, 'D')}));

    // The user hears of them: asked to go on without them, or told that
    // nothing can be added.
    LStringList single;
    single.Add(tooLong[0]);
    // A single path is named in the question, cut after 95 bytes and closed with "...", whereas
    // several are only counted.
    const std::string named = "\"" + std::string(single[0]).substr(0, 95) + "...\" file";
    const struct {
        const LStringList* tooLong;
        // False means that nothing else is left to add. The box then only informs, and the result
        // is false even though button 1 is pressed.
        bool othersTaken;
        int answer;
        bool goOn;
        std::string text;  // a part of the text shown
    } cases[] = {
        {&tooLong, true, 2, false, "Would you like to skip 2 Files, and continue processing?"},
        {&single, true, 1, true, "Would you like to skip " + named},
        {&single, false, 1, false,
         "The file could not be added to archive because the resulting path will be too long."},
        {&tooLong, false, 1, false,
         "Not a single file could be added to archive because the resulting path will be too long."},
    };
    // Only button 1 with other files taken lets the add go on; button 2 stops it.
    for (const auto& c : cases) {
        ScriptedAnswerer answers;
        answers.AnswerBox(c.answer);
        EXPECT_EQ(LConfirmSkippingLongPaths(nullptr, *c.tooLong, c.othersTaken), c.goOn) << c.text;
        ASSERT_EQ(answers.boxes().size(), 1u) << c.text;
        EXPECT_EQ(answers.boxes()[0].headline, "Destination Path Too Long");
        EXPECT_NE(answers.boxes()[0].text.find(c.text), std::string::npos) << answers.boxes()[0].text;
    }
    // With no path too long there is nothing to ask: the result is true at once and no box is
    // shown.
    ScriptedAnswerer silent;
    EXPECT_TRUE(LConfirmSkippingLongPaths(nullptr, LStringList(), true));
    EXPECT_TRUE(silent.boxes().empty());
}

TEST_F(FileScan, LeavesOutTheArchiveAndEndsOnCancel) {
    const std::string archive = root + "tree/in/self.zip";
    ASSERT_TRUE(WriteFile(archive, "PK"));
    // The link reaches the archive under another name, so leaving out only the archive's own path
    // would not be enough.
    ASSERT_EQ(symlink(archive.c_str(), (root + "tree/link.zip").c_str()), 0);
    LStringList files(8);
    LHeadlessProgress progress;
    LFileScanRequest request(archive.c_str());
    request.paths = &paths;
    request.files = &files;
    ASSERT_EQ(LScanFiles(progress, request), LTaskResult::Done);
    // No other file in the tree has ".zip" in its name, so a match could only be the archive or
    // the link to it.
    for (std::uint64_t i = 0; i < files.count; ++i) EXPECT_EQ(std::string(files[i]).find(".zip"), std::string::npos);

    LStringList cut(8);
    LHeadlessProgress cancelled;
    // The cancel comes at a poll during the scan rather than before it, so the scan has to stop
    // part-way.
    cancelled.CancelAfterPolls(3);
    // The other fields keep their values, so both scans cover the same tree and the shorter list
    // can be measured against the full one.
    request.files = &cut;
    EXPECT_EQ(LScanFiles(cancelled, request), LTaskResult::Cancelled);
    EXPECT_LT(cut.count, files.count);
}

TEST(IgnoreFiles, ReadsTheSettingsAndTestsPaths) {
    // Both values are removed first, so that the check below sees the default for a missing
    // setting, which is to include hidden files.
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "HiddenFiles");
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "HideExtensions");
    EXPECT_TRUE(LIgnoreFiles::FromSettings().Includes("/a/.hidden"));
    SettingsWriteStringCurrentUser("Settings", "HiddenFiles", "1");
    SettingsWriteStringCurrentUser("Settings", "HideExtensions", "0");
    LIgnoreFiles ignore = LIgnoreFiles::FromSettings();
    EXPECT_FALSE(ignore.Includes("/a/.hidden"));
    // The second argument switches off the test for hidden names only; further down, x.DB is still
    // left out with it set to false.
    EXPECT_TRUE(ignore.Includes("/a/.hidden", false));
    EXPECT_TRUE(ignore.Includes("/a/x.DB"));
    // Not only "1" turns a setting on: "yes" does as well, while "0" above left it off.
    SettingsWriteStringCurrentUser("Settings", "HideExtensions", "yes");
    ignore = LIgnoreFiles::FromSettings();
    EXPECT_FALSE(ignore.Includes("/a/x.DB", false));
    // The whole extension has to match, so ".dbx" is not taken for ".db".
    EXPECT_TRUE(ignore.Includes("/a/x.dbx"));
    // The settings outlive this test, so they are removed again for whatever runs after it.
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "HiddenFiles");
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "HideExtensions");
}

}  // namespace
}  // namespace tessary::test
