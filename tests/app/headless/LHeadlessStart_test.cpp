// A run without a window: a command word runs as the whole run, marked like
// a window's run (its minutes recorded, the crash marker gone at its end),
// and no page of a window's session opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/headless/LCommandWords.h"
#include "app/headless/LHeadlessStart.h"
#include "foundation/settings/LSettingsDomain.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "services/core/crash/LCrashDetection.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"

namespace {

std::string Setting(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", name, "", value);
    return value;
}

// The settings file as it stands: a write replaces it by another file.
struct FileStamp {
    ino_t inode = 0;
    struct timespec modified = {};
    bool operator==(const FileStamp& other) const {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};
FileStamp SettingsFileStamp() {
    struct stat st = {};
    const std::string path = LSettingsDomain::Folder() + "/" + kSettingsDomain + ".conf";
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim};
}

class HeadlessStart : public ::testing::Test {
protected:
    void TearDown() override { LFilterProgramArguments(0, nullptr); }

    void UseArguments(std::vector<std::string> texts) {
        texts_ = std::move(texts);
        argv_.clear();
        for (std::string& text : texts_) argv_.push_back(text.data());
        argv_.push_back(nullptr);
        LFilterProgramArguments(static_cast<int>(texts_.size()), argv_.data());
    }

    tessary::test::ScopedTempDir folder;

private:
    std::vector<std::string> texts_;
    std::vector<char*> argv_;
};

TEST_F(HeadlessStart, ACommandWordIsTheWholeRunAndIsRecordedLikeOne) {
    tessary::test::MakeFolders(folder / "tree");
    std::ofstream(folder / "tree/a.txt") << "text\n";
    ASSERT_EQ(std::system(("cd '" + folder.path() + "' && zip -qr a.zip tree").c_str()), 0);
    UseArguments({"/usr/bin/tessary", "unzip", "-a", folder / "a.zip", "-d", folder / "out"});
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "FirstRun");
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "FirstRunDurationSeconds");
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "MinutesRunSinceLastInstall");
    tessary::test::UrlOpenRecorder pages;

    ASSERT_TRUE(LRunsWithoutWindow());
    EXPECT_EQ(LRunWithoutWindow(), 0);
    EXPECT_TRUE(tessary::test::PathExists(folder / "out/tree/a.txt"));
    // The first run is marked; a run of under a second adds nothing a
    // reader would see, and so writes no setting, then or in a later run.
    EXPECT_EQ(Setting("FirstRun"), "1");
    EXPECT_EQ(SettingsReadInt("Settings", "FirstRunDurationSeconds", 0), 0);
    EXPECT_EQ(SettingsReadInt("Settings", "MinutesRunSinceLastInstall", 0), 0);
    const FileStamp before = SettingsFileStamp();
    EXPECT_EQ(LRunWithoutWindow(), 0);
    EXPECT_TRUE(SettingsFileStamp() == before) << "a second short run rewrote the settings";
    EXPECT_TRUE(pages.opened().empty());
    LShortString marker;
    ASSERT_TRUE(LGetRunMarkerPath(marker));
    EXPECT_FALSE(tessary::test::PathExists(marker.c_str()));

    // A failing word's status is the run's.
    UseArguments({"/usr/bin/tessary", "UNZIP", "-a", folder / "missing.zip", "-d", folder / "out2"});
    EXPECT_EQ(LRunWithoutWindow(), 1);
    // Without a word, a form that ends the program runs here only when there
    // is no display.
    UseArguments({"/usr/bin/tessary", "a.zip"});
    EXPECT_FALSE(LRunsWithoutWindow());
    LResetCommandWordStatus();
}

TEST(HeadlessRunTime, RecordsTheFirstRunsSecondsOnceAndAddsTheRoundedMinutes) {
    struct Case {
        const char* firstSeconds;  // stored before ("": none)
        const char* minutes;       // stored before ("": none)
        std::int64_t seconds;      // the run's
        const char* firstAfter;
        const char* minutesAfter;
    } cases[] = {
        {"", "", 0, "", ""},          // nothing to record: nothing written
        {"", "", 29, "29", ""},       // under half a minute adds no minute
        {"", "", 30, "30", "1"},
        {"12", "4", 89, "12", "5"},   // the first run's seconds are kept
        {"0", "7", 150, "150", "10"}, // a first run of no whole second is replaced
        {"3", "", 0, "3", ""},
    };
    for (const Case& c : cases) {
        for (const auto& [name, value] : {std::pair{"FirstRunDurationSeconds", c.firstSeconds},
                                          std::pair{"MinutesRunSinceLastInstall", c.minutes}}) {
            if (*value) SettingsWriteStringCurrentUser("Settings", name, value);
            else SettingsDeleteValue(kSettingsCurrentUser, "Settings", name);
        }
        LRecordRunWithoutWindow(c.seconds);
        EXPECT_EQ(Setting("FirstRunDurationSeconds"), c.firstAfter) << c.seconds << " s";
        EXPECT_EQ(Setting("MinutesRunSinceLastInstall"), c.minutesAfter) << c.seconds << " s";
    }
}

}  // namespace
