/*
 * Checks where the program's and the user's folders lie, and how the program finds its own
 * executable, resources and version. The folder tests steer the getters through HOME and the XDG
 * variables, and compare both the path and, for private folders, the mode on disk. Several bundle
 * tests pass a made-up proc folder whose self/exe link names the executable, so an installation
 * can be imitated without running from it.
 */
#include "foundation/files/LStandardFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LBundle.h"
#include "foundation/files/LBundleVersion.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LFolders.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

TEST(StandardFolders, ProgramFoldersAreInsideTheXdgFoldersAndPrivate) {
    const std::string home = TestHome();
    const struct {
        const char* what;
        // The getters share one signature, so a table of function pointers can run them all
        // through the same checks.
        bool (*get)(LShortString&);
        std::string expected;
    } cases[] = {
        {"caches", GetCachesFolder, home + "/cache/tessary"},
        {"app support", GetAppSupportFolder, home + "/data/Tessary"},
        {"shared", GetSharedFolder, home + "/data/Tessary/Shared"},
        {"logs", GetLogFolder, home + "/state/tessary"},
        {"components", GetComponentsFolder, home + "/data/Orvel Software/Components"},
    };
    for (const auto& c : cases) {
        LShortString path;
        EXPECT_TRUE(c.get(path)) << c.what;
        EXPECT_EQ(std::string(path.text), c.expected) << c.what;
        // Reading the mode from the disk also shows that the getter made the folder and did not
        // just compose its path.
        EXPECT_EQ(ModeOf(c.expected), 0700u) << c.what;
    }
}

TEST(StandardFolders, DefaultsWhenTheVariablesAreUnsetOrRelative) {
    ScopedTempDir fakeHome;
    // The defaults are built from HOME, so it has to point to a temporary folder before a getter
    // makes anything.
    ScopedEnv home("HOME", fakeHome.path().c_str());
    ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
    // A null value stands for an unset variable; the relative values around it have to lead to the
    // defaults in the same way.
    ScopedEnv cache("XDG_CACHE_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    ScopedEnv state("XDG_STATE_HOME", "relative/state");
    LShortString path;
    EXPECT_TRUE(GetLogFolder(path));
    EXPECT_EQ(std::string(path.text), fakeHome / ".local/state/tessary");
    EXPECT_EQ(ModeOf(fakeHome / ".local/state/tessary"), 0700u);
    // False tells that the folder is not there, but the path is filled in all the same, as the
    // next line checks.
    EXPECT_FALSE(GetConfigFolder(path));  // not made here
    EXPECT_EQ(std::string(path.text), fakeHome / ".config");
    EXPECT_TRUE(GetCachesFolder(path));
    EXPECT_EQ(std::string(path.text), fakeHome / ".cache/tessary");
    EXPECT_EQ(ModeOf(fakeHome / ".cache"), 0700u);
    EXPECT_TRUE(GetAppSupportFolder(path));
    EXPECT_EQ(std::string(path.text), fakeHome / ".local/share/Tessary");
    EXPECT_TRUE(GetDataFolder(path));
    EXPECT_EQ(std::string(path.text), fakeHome / ".local/share");
    GetTrashFolder(path);
    EXPECT_EQ(std::string(path.text), fakeHome / ".local/share/Trash");
}

TEST(StandardFolders, UserFoldersFromUserDirsOrFallback) {
    ScopedTempDir fakeHome, config;
    ScopedEnv home("HOME", fakeHome.path().c_str());
    ScopedEnv configHome("XDG_CONFIG_HOME", config.path().c_str());
    // The four entries cover $HOME at the start, an escaped quote, a relative path and a trailing
    // slash. The relative music folder is ignored and becomes Music in the home folder; "$HOME/"
    // loses its slash and gives the home folder itself.
    WriteFile(config / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\n"
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_DOCUMENTS_DIR=\"/srv/docs/with \\\"quote\\\"\"\n"
              "XDG_MUSIC_DIR=\"relative/ignored\"\n"
              "XDG_VIDEOS_DIR=\"$HOME/\"\n");
    const struct {
        bool (*get)(LShortString&);
        std::string expected;
        // The getter's result, true when the folder is there afterwards. Pictures has no entry, so
        // the fallback is made in the empty home folder; Schreibtisch comes from the file and is
        // not made.
        bool made;
    } cases[] = {
        {GetDesktopFolder, fakeHome / "Schreibtisch", false},
        {GetDocumentsFolder, "/srv/docs/with \"quote\"", false},
        {GetMusicFolder, fakeHome / "Music", true},
        {GetMoviesFolder, fakeHome.path(), true},
        {GetPicturesFolder, fakeHome / "Pictures", true},
    };
    for (const auto& c : cases) {
        LShortString path;
        EXPECT_EQ(c.get(path), c.made) << c.expected;
        EXPECT_EQ(std::string(path.text), c.expected);
    }
}

TEST(StandardFolders, PathsThatDoNotFitAreNotCut) {
    // The base has 4,091 bytes and "/tessary" adds 8, which gives 4,099. That is more than an
    // LShortString holds, so the getter has to fail and empty the path.
    std::string longBase = "/" + std::string(4090, 'c');
    ScopedEnv cache("XDG_CACHE_HOME", longBase.c_str());
    LShortString path("stale");
    EXPECT_FALSE(GetCachesFolder(path));
    EXPECT_STREQ(path.text, "");
}

TEST(Bundle, PathsFollowTheExecutable) {
    LShortString exe, prefix, bin, resources, library;
    ASSERT_TRUE(LGetExecutablePath(exe));
    ASSERT_TRUE(LGetBundlePath(prefix));
    PathGetFolder(bin, exe.text);
    // rfind with position 0 only matches at the very start, so this asks whether the folder begins
    // with the prefix. The added slash keeps a longer name such as /opt/ab from passing for
    // /opt/a.
    EXPECT_EQ(std::string(bin.text).rfind(std::string(prefix.text) + "/", 0), 0u);
    ASSERT_TRUE(LGetResourcesPath(resources));
    EXPECT_EQ(std::string(resources.text), LSourceResourcesPath()) << "a test runs from the build folder";
    ASSERT_TRUE(LGetBundleLibraryPath(library));
    EXPECT_EQ(std::string(library.text), std::string(prefix.text) + "/lib/tessary");
}

TEST(Bundle, ExecutablePathFromAProcFolder) {
    ScopedTempDir proc;
    MakeFolders(proc / "self");
    // The longest target a link holds, 4,095 bytes, is taken whole.
    const std::string longest = "/opt/tessary/bin/" + std::string(4078, 'x');
    LShortString exe("stale");
    // The folder part has 17 bytes and the x's 4,078, together 4,095. Nothing exists at that path:
    // the text of the link is what counts, not the file it names.
    ASSERT_EQ(symlink(longest.c_str(), (proc / "self/exe").c_str()), 0);
    EXPECT_TRUE(LGetExecutablePath(exe, proc.path().c_str()));
    EXPECT_EQ(std::string(exe.text), longest);
    EXPECT_FALSE(LGetExecutablePath(exe, (proc / "missing").c_str()));
}

TEST(Bundle, ResourcesBesideTheProgramElseTheSourceTree) {
    ScopedTempDir proc, prefix;
    MakeFolders(proc / "self");
    MakeFolders(prefix / "bin");
    ASSERT_EQ(symlink((prefix / "bin/tessary").c_str(), (proc / "self/exe").c_str()), 0);
    LShortString resources("stale");
    ASSERT_TRUE(LGetResourcesPath(resources, proc.path().c_str()));
    EXPECT_STREQ(resources.text, LSourceResourcesPath()) << "nothing installed: the source tree's folder";

    // The folder alone is enough to change the answer, and the second call has to notice it, so
    // the first result must not be remembered.
    MakeFolders(prefix / "share/tessary");
    ASSERT_TRUE(LGetResourcesPath(resources, proc.path().c_str()));
    EXPECT_EQ(std::string(resources.text), prefix / "share/tessary");

    EXPECT_TRUE(LGetResourcesPath(resources, (proc / "missing").c_str())) << "no executable: the source tree's folder";
    EXPECT_STREQ(resources.text, LSourceResourcesPath());
}

TEST(Bundle, VersionText) {
    // A leading V or Version is passed over, numbers after the second are ignored, and a missing
    // minor number counts as 0: "V 2.5.1" gives 2 and 5, "12" gives 12 and 0. Empty and null texts
    // are refused.
    const struct {
        const char* text;
        bool ok;
        int major;
        int minor;
    } cases[] = {
        {"3.14", true, 3, 14},
        {"V 2.5.1", true, 2, 5},
        {"Version 7.0", true, 7, 0},
        {"12", true, 12, 0},
        {"", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    for (const auto& c : cases) {
        // -1 occurs in none of the expected values, so a number that was not written is noticed.
        int major = -1, minor = -1;
        EXPECT_EQ(LParseBundleVersion(c.text, &major, &minor), c.ok) << (c.text ? c.text : "null");
        if (c.ok) {
            EXPECT_EQ(major, c.major);
            EXPECT_EQ(minor, c.minor);
        }
    }
    int major = -1, minor = -1;
    // A null path asks for the program's own version. Only a lower bound is checked, so a new
    // version number needs no change here.
    EXPECT_TRUE(LGetBundleVersion(nullptr, &major, &minor));
    EXPECT_GE(major, 1);
    EXPECT_FALSE(LGetBundleVersion("/opt/other", &major, &minor));
}
