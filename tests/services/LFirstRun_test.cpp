// The first-run step's version bookkeeping, the test for a new install, the
// referral reply and the copy of the program into an install prefix.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/settings/Settings.h"
#include "services/LFirstRun.h"
#include "services/LFirstRunThread.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

std::string Setting(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", name, "", value);
    return value;
}

bool Has(const char* name) {
    char value[kSettingsTextSize] = {};
    return SettingsReadStringCurrentUser("Settings", name, nullptr, value);
}

class Bookkeeping : public testing::Test {
protected:
    void SetUp() override { SettingsDeleteKey(kSettingsCurrentUser, "Settings"); }
    void TearDown() override { SettingsDeleteKey(kSettingsCurrentUser, "Settings"); }
};

TEST_F(Bookkeeping, AFirstInstallAndAnUpgrade) {
    EXPECT_TRUE(IsNewInstall());
    SettingsWriteStringCurrentUser("Settings", "Thanks", "1");
    SettingsWriteStringCurrentUser("Settings", "__OSCheck", "x");
    const std::time_t before = std::time(nullptr);
    UpdateVersionBookkeeping();
    EXPECT_EQ(Setting("CurrentVersion"), "12.00");
    EXPECT_EQ(Setting("OSCheckRequired"), "1");
    EXPECT_EQ(Setting("RunsSinceLastInstall"), "0");
    EXPECT_FALSE(Has("PreviousVersion"));
    EXPECT_FALSE(Has("Thanks"));
    EXPECT_FALSE(Has("__OSCheck"));
    const long installed = std::stol(Setting("InstallDate"));
    EXPECT_GE(installed, static_cast<long>(before));
    EXPECT_EQ(Setting("InstallDateFirst"), Setting("InstallDate"));
    // The same version again: no new install (the program is older than
    // the install date).
    EXPECT_FALSE(IsNewInstall());

    // An upgrade from 11.50.
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "OSCheckRequired");
    SettingsWriteStringCurrentUser("Settings", "CurrentVersion", "11.50");
    SettingsWriteStringCurrentUser("Settings", "InstallDateFirst", "1000");
    SettingsWriteStringCurrentUser("Settings", "RunsSinceLastInstall", "17");
    EXPECT_TRUE(IsNewInstall());
    UpdateVersionBookkeeping();
    EXPECT_EQ(Setting("PreviousVersion"), "11.50");
    EXPECT_EQ(Setting("CurrentVersion"), "12.00");
    EXPECT_EQ(Setting("InstallDateFirst"), "1000");
    EXPECT_EQ(Setting("RunsSinceLastInstall"), "0");
    EXPECT_FALSE(Has("OSCheckRequired"));
    EXPECT_FALSE(IsNewInstall());
}

TEST_F(Bookkeeping, AProgramNewerThanTheInstallDateInstallsAgain) {
    UpdateVersionBookkeeping();
    SettingsWriteStringCurrentUser("Settings", "InstallDate", "1000");
    EXPECT_TRUE(IsNewInstall());
}

TEST(ReferralReply, DecodesRefdataAndKeepsTheCountry) {
    SettingsDeleteValue(kSettingsCurrentUser, "Software", "RefData");
    SettingsDeleteValue(kSettingsCurrentUser, "Software", "InstCountry");
    EXPECT_FALSE(StoreReferralReply("HTTP/1.1 404 Not Found\r\n\r\nrefdata=x"));
    ASSERT_TRUE(StoreReferralReply("HTTP/1.1 200 OK\r\n\r\nrefdata=a%20b+c&country=D%20E&x=1"));
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Software", "RefData", "", value);
    EXPECT_STREQ(value, "a b c");
    SettingsReadStringCurrentUser("Software", "InstCountry", "", value);
    EXPECT_STREQ(value, "D%20E");
}

// A prefix laid out as an installed program.
void MakeProgramTree(const std::string& prefix, const std::string& text) {
    MakeFolders(prefix + "/bin");
    MakeFolders(prefix + "/share/tessary/pictures");
    MakeFolders(prefix + "/lib/tessary");
    ASSERT_TRUE(WriteFile(prefix + "/bin/tessary", "#!/bin/sh\necho " + text + "\n"));
    chmod((prefix + "/bin/tessary").c_str(), 0755);
    ASSERT_TRUE(WriteFile(prefix + "/share/tessary/pictures/a.png", text));
    ASSERT_TRUE(WriteFile(prefix + "/lib/tessary/libx.so", text));
}

TEST(ProgramCopy, IntoAPrefixWholeOrNotAtAll) {
    ScopedTempDir from, to;
    MakeProgramTree(from.path(), "new");
    MakeProgramTree(to.path(), "old");
    // A copy that fails (an unreadable file of the new program) changes
    // nothing of the installed one and leaves nothing beside it.
    const std::string blocked = from / "share/tessary/pictures/a.png";
    if (getuid() != 0) {
        chmod(blocked.c_str(), 0);
        EXPECT_FALSE(LCopyProgramIntoPrefix(from.path().c_str(), to.path().c_str()));
        chmod(blocked.c_str(), 0644);
        EXPECT_EQ(ReadFile(to / "bin/tessary"), "#!/bin/sh\necho old\n");
        EXPECT_EQ(FolderEntries(to / "share"), std::set<std::string>{"tessary"});
    }
    // A source without the program is no program.
    ScopedTempDir empty;
    EXPECT_FALSE(LCopyProgramIntoPrefix(empty.path().c_str(), to.path().c_str()));
    EXPECT_EQ(ReadFile(to / "share/tessary/pictures/a.png"), "old");

    ASSERT_TRUE(LCopyProgramIntoPrefix(from.path().c_str(), to.path().c_str()));
    EXPECT_EQ(ReadFile(to / "bin/tessary"), "#!/bin/sh\necho new\n");
    EXPECT_EQ(ReadFile(to / "share/tessary/pictures/a.png"), "new");
    EXPECT_EQ(ReadFile(to / "lib/tessary/libx.so"), "new");
    EXPECT_EQ(FolderEntries(to / "bin"), std::set<std::string>{"tessary"});
    EXPECT_EQ(FolderEntries(to / "share"), std::set<std::string>{"tessary"});
    LShortString version;
    ASSERT_TRUE(LReadPrefixVersion(to.path().c_str(), version));
    EXPECT_STREQ(version.c_str(), "12.00");
}

}  // namespace
