// A run without a window: a command word runs as the whole run, marked like
// a window's run (its minutes recorded, the crash marker gone at its end),
// and no page of a window's session opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless/LCommandWords.h"
#include "app/headless/LHeadlessStart.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "services/crash/LCrashDetection.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"

namespace {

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
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "MinutesRunSinceLastInstall");
    tessary::test::UrlOpenRecorder pages;

    ASSERT_TRUE(LRunsWithoutWindow());
    EXPECT_EQ(LRunWithoutWindow(), 0);
    EXPECT_TRUE(tessary::test::PathExists(folder / "out/tree/a.txt"));
    char minutes[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "MinutesRunSinceLastInstall", "", minutes);
    EXPECT_STREQ(minutes, "0");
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

}  // namespace
