// The list files of "-zip", "-compress" and "-add" in the main window: the
// files are gathered in "Scanning for Files ...", checked for room and for
// the 4 GB warning before anything is added, and a new archive goes only to
// a folder that takes it (the user picks another, or the window closes).
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"

namespace tessary::test {
namespace {

class ListedFiles : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        const std::pair<const char*, const char*> settings[] = {{"RightClickUseName", "1"}, {"RightClickUsePath", "1"},
                                                                {"DontShowAddSuccess", "1"}, {"HiddenFiles", "0"},
                                                                {"HideExtensions", "0"}};
        for (const auto& [name, value] : settings) SettingsWriteStringCurrentUser("Settings", name, value);
    }
    // A list file of the paths (tab-separated).
    std::string List(const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& path : paths) text += (text.empty() ? "" : "\t") + path;
        const std::string list = dir / "list.txt";
        EXPECT_TRUE(WriteFile(list, text));
        return list;
    }
    // The files an archive holds (folders left out), sorted.
    static std::vector<std::string> Listed(const std::string& archive) {
        std::vector<std::string> names;
        const std::string text = RunTool({"unzip", "-Z1", archive}).output;
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            if (text[end - 1] != '/') names.push_back(text.substr(at, end - at));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The steps run in the Part's order, and the Ignore Files settings reach
// inside the listed folder.
TEST_F(ListedFiles, TheFilesAreScannedCheckedAndAddedInThatOrder) {
    SettingsWriteStringCurrentUser("Settings", "HiddenFiles", "1");
    ASSERT_TRUE(WriteFile(source + "/docs/.hidden", "h"));
    MainDialog& main = Start();
    ScriptedAnswerer answerer;
    ProgressTaskRecorder tasks;
    ASSERT_TRUE(main.ZipListedFiles(List({source + "/docs", source + "/top.txt"}).c_str(), true));
    EXPECT_EQ(Listed(source + "/src.zip"),
              (std::vector<std::string>{"docs/a.txt", "docs/sub/b.txt", "top.txt"}));
    const auto at = [&](const char* title) {
        return std::find(tasks.titles.begin(), tasks.titles.end(), title) - tasks.titles.begin();
    };
    EXPECT_LT(at("Scanning for Files ..."), at("Calculating")) << ::testing::PrintToString(tasks.titles);
    EXPECT_LT(at("Calculating"), at("Adding Files ..."));
    EXPECT_LT(at("Adding Files ..."), static_cast<long>(tasks.titles.size()));
    EXPECT_TRUE(answerer.boxes().empty());
}

// More than 4,000,000,000 bytes asks first; "Cancel" adds nothing. A sparse
// file larger than the volume gets "No Space" with the list files' own text.
TEST_F(ListedFiles, TheSizeWarningAndTheSpaceCheckComeBeforeTheAdd) {
    struct statvfs volume {};
    ASSERT_EQ(statvfs(dir.path().c_str(), &volume), 0);
    // The space check wants room for the 4 GB file twice (the copy made beside).
    if (static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize < 9000000000ULL)
        GTEST_SKIP() << "the space check needs 9 GB free";
    const std::string big = dir / "big.bin";
    const struct {
        const char* name;
        off_t size;
        std::vector<int> answers;
        std::vector<std::string> headlines;
    } cases[] = {
        {"over 4 GB", 4000000001, {2}, {"File Size Warning"}},
        // "Disk Space Not Enough": "No" (no temporary files deleted).
        {"no room", static_cast<off_t>(1) << 43, {2, 1}, {"Disk Space Not Enough", "No Space"}},
    };
    MainDialog& main = Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(big, ""));
        ASSERT_EQ(truncate(big.c_str(), c.size), 0);
        ScriptedAnswerer answerer;
        for (int answer : c.answers) answerer.AnswerBox(answer);
        ProgressTaskRecorder tasks;
        EXPECT_FALSE(main.ZipListedFiles(List({big}).c_str(), true));
        std::vector<std::string> headlines;
        for (const auto& box : answerer.boxes()) headlines.push_back(box.headline);
        EXPECT_EQ(headlines, c.headlines);
        if (headlines.size() == 2) {
            EXPECT_EQ(answerer.boxes()[1].text, "Files cannot be added. There is not enough space on the current drive.");
        }
        EXPECT_EQ(std::count(tasks.titles.begin(), tasks.titles.end(), "Adding Files ..."), 0)
            << ::testing::PrintToString(tasks.titles);
        unlink((dir / "big.zip").c_str());
    }
}

// A folder that cannot take the new archive: the save panel is offered
// until the user picks one that does; cancelling it closes the window.
TEST_F(ListedFiles, ANewArchiveGoesOnlyWhereItCanBeWritten) {
    SettingsWriteStringCurrentUser("Settings", "RightClickUsePath", "0");
    SettingsWriteStringCurrentUser("Settings", "DefaultSavePath", (dir / "no-such-folder").c_str());
    MainDialog& main = Start();
    {
        ScriptedAnswerer answerer;
        answerer.AnswerBox(1);  // "Invalid Location"
        ScriptedPanelRunner panels;
        panels.Choose({dir / "chosen.zip"});
        ASSERT_TRUE(main.ZipListedFiles(List({source + "/top.txt"}).c_str(), true));
        ASSERT_EQ(panels.requests().size(), 1u);
        EXPECT_EQ(panels.requests()[0].title, "Change Archive Location");
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].headline, "Invalid Location");
        EXPECT_EQ(Listed(dir / "chosen.zip"), std::vector<std::string>{"top.txt"});
    }
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);
    ScriptedPanelRunner panels;
    panels.Cancel();
    EXPECT_FALSE(main.ZipListedFiles(List({source + "/zeta.bin"}).c_str(), true));
    EXPECT_TRUE(panels.ScriptDone());
    EXPECT_TRUE(WaitFor([&] { return main.shutDown; }));
    EXPECT_FALSE(PathExists(dir / "no-such-folder"));
}

}  // namespace
}  // namespace tessary::test
