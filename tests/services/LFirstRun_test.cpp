// The first-run step's version bookkeeping, the test for a new install, the
// referral reply and the copy of the program into an install prefix.
#include <gtest/gtest.h>

#include <filesystem>

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/settings/Settings.h"
#include "services/LFirstRun.h"
#include "services/LFirstRunThread.h"
#include "services/core/LRelatedPrograms.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeHttpServer.h"
#include "foundation/files/LStandardFolders.h"
#include "net/endpoints/LNetTestMode.h"
#include <utime.h>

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
    // A copy that fails (the target has a plain file where the library
    // folder must go, a failure as real for root as for anyone) changes
    // nothing of the installed program and leaves nothing beside it.
    std::filesystem::remove_all(to / "lib");
    ASSERT_TRUE(WriteFile(to / "lib", "a plain file"));
    EXPECT_FALSE(LCopyProgramIntoPrefix(from.path().c_str(), to.path().c_str()));
    EXPECT_EQ(ReadFile(to / "bin/tessary"), "#!/bin/sh\necho old\n");
    EXPECT_EQ(FolderEntries(to / "share"), std::set<std::string>{"tessary"});
    EXPECT_EQ(FolderEntries(to / "bin"), std::set<std::string>{"tessary"});
    EXPECT_EQ(ReadFile(to / "lib"), "a plain file");
    std::filesystem::remove(to / "lib");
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

// An installation in the install prefix that is the same version as this
// program or newer is kept as it is and becomes the application path. (An
// older one, or one without a version file, is copied over: the run of
// "-installer" by an unprivileged user shows that, installer_xvfb.)
TEST(InstalledCopy, ASameOrNewerInstallationIsKept) {
    for (const char* version : {"12.00", "12.01", "99.00"}) {
        ScopedTempDir prefix;
        MakeProgramTree(prefix.path(), version);
        ASSERT_TRUE(WriteFile(prefix / "share/tessary/version", std::string(version) + "\n"));
        LSetApplicationsFolderForTesting(prefix.path().c_str());
        EXPECT_TRUE(InstallIntoApplications()) << version;
        EXPECT_EQ(std::string(LApplicationPath()), prefix.path()) << version;
        EXPECT_EQ(ReadFile(prefix / "bin/tessary"), "#!/bin/sh\necho " + std::string(version) + "\n") << version;
        EXPECT_EQ(ReadFile(prefix / "share/tessary/version"), std::string(version) + "\n") << version;
        LSetApplicationsFolderForTesting(nullptr);
    }
}

// The desktop entry of an installed program: written once into the prefix's
// (or, for the user's own prefix, the user's) applications folder, starting
// the prefix's program; a prefix without the program's resources (a build
// folder) gets none, and an entry that is there is left as it is.
TEST(InstalledCopy, TheDesktopEntryStartsTheInstalledProgram) {
    ScopedTempDir home;
    ScopedEnv data("XDG_DATA_HOME", (home / "data").c_str());
    struct Case {
        const char* what;
        const char* prefix;   // below the test's folder
        bool installed;       // with share/tessary
        bool userPrefix;      // the user's own install prefix
        const char* entries;  // where the entry goes, below the test's folder ("": none)
    } cases[] = {
        {"a build folder", "build", false, false, ""},
        {"a shared prefix", "usr local", true, false, "usr local/share/applications"},
        {"the user's prefix", "home/.local", true, true, "data/applications"},
    };
    for (const Case& c : cases) {
        const std::string prefix = home / c.prefix;
        MakeProgramTree(prefix, "x");
        if (!c.installed) std::filesystem::remove_all(prefix + "/share/tessary");
        LSetUserInstallPrefixForTesting(c.userPrefix ? prefix.c_str() : (home / "elsewhere").c_str());
        AddApplicationToDock(prefix.c_str());
        LSetUserInstallPrefixForTesting(nullptr);
        if (*c.entries == 0) {
            EXPECT_FALSE(std::filesystem::exists(prefix + "/share/applications")) << c.what;
            EXPECT_FALSE(std::filesystem::exists(home / "data/applications")) << c.what;
            continue;
        }
        const std::string entry = home / (std::string(c.entries) + "/tessary.desktop");
        const std::string text = ReadFile(entry);
        const std::string program = prefix + "/bin/tessary";
        const std::string exec = "\"" + program + "\"";
        EXPECT_NE(text.find("\nExec=" + exec + " %F\n"), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(RunTool({"desktop-file-validate", entry}).exitCode, 0) << c.what;
        // Written once: a later start leaves the entry as the user has it.
        ASSERT_TRUE(WriteFile(entry, text + "NoDisplay=true\n"));
        LSetUserInstallPrefixForTesting(c.userPrefix ? prefix.c_str() : (home / "elsewhere").c_str());
        AddApplicationToDock(prefix.c_str());
        LSetUserInstallPrefixForTesting(nullptr);
        EXPECT_EQ(ReadFile(entry), text + "NoDisplay=true\n") << c.what;
        std::filesystem::remove(entry);
    }
}

// The first-run thread makes the installation id before the referral
// request, which carries it and the installer download found in the
// desktop's downloads folder.
TEST(FirstRunThread, MakesTheInstallIdAndFindsTheDownloadInTheDesktopsFolder) {
    LNetEnableTestMode(nullptr);
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    server.SetDefault(HttpReply::WithLength(200, "refdata=r1"));
    ScopedEnv referral("TESSARY_ENDPOINT_REFERRAL", server.HostPort().c_str());
    LShortString home, config;
    ASSERT_TRUE(LGetHomeFolder(home));
    GetConfigFolder(config);
    MakeFolders(config.c_str());
    const std::string userDirs = std::string(config.c_str()) + "/user-dirs.dirs";
    struct Case {
        const char* userDirs;  // the user-dirs file ("": none)
        const char* folder;    // where the download is, below the home folder
        const char* iid;       // the id before the run ("": none)
    } cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n", "Fetched", ""},
        {"", "Downloads", ""},
        {"", "Downloads", "Kept1234567"},
    };
    for (const Case& c : cases) {
        if (*c.userDirs) {
            ASSERT_TRUE(WriteFile(userDirs, c.userDirs));
        } else {
            unlink(userDirs.c_str());
        }
        const std::string folder = std::string(home.c_str()) + "/" + c.folder;
        MakeFolders(folder);
        const std::string download = folder + "/tessary.zip";
        ASSERT_TRUE(WriteFile(download, "installer"));
        // Newer than the program that runs.
        const utimbuf later{std::time(nullptr) + 3600, std::time(nullptr) + 3600};
        ASSERT_EQ(utime(download.c_str(), &later), 0);
        SettingsWriteStringCurrentUser("Software", "IID", c.iid);
        SettingsDeleteValue(kSettingsCurrentUser, "Software", "RefData");
        const std::size_t before = server.Requests().size();
        LFirstRunThread thread;
        thread.Run();
        char iid[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Software", "IID", "", iid);
        ASSERT_EQ(std::strlen(iid), 11u) << c.folder;
        if (*c.iid) {
            EXPECT_STREQ(iid, c.iid) << "a set id is kept";
        }
        for (const char* ch = iid; *ch; ++ch) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*ch))) << iid;
        ASSERT_EQ(server.Requests().size(), before + 1) << c.folder;
        const std::string request = server.Requests().back();
        EXPECT_NE(request.find(std::string("&iid=") + iid), std::string::npos) << request;
        EXPECT_NE(request.find("&download=tessary.zip&"), std::string::npos) << c.folder << "\n" << request;
        unlink(download.c_str());
    }
    unlink(userDirs.c_str());
    SettingsDeleteValue(kSettingsCurrentUser, "Software", "RefData");
}

}  // namespace
