// What a word prints when it ends, as an ordinary user sees it (run as
// "nobody" when the test runs as root): every failure names the file and
// the cause, and every archive made gets its outcome line.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

constexpr uid_t kNobody = 65534;

// A folder every user may enter, its contents the ordinary user's, with a
// home of that user's own.
class UserFolder {
public:
    UserFolder() : root_("/tmp") {
        chmod(root_.path().c_str(), 0755);
        MakeFolders(Home() + "/run");
        chmod((Home() + "/run").c_str(), 0700);
    }
    ~UserFolder() {
        for (const std::string& mount : mounts_) umount2(mount.c_str(), MNT_DETACH);
    }
    std::string At(const std::string& name) const { return root_ / name; }
    std::string Home() const { return root_ / "home"; }
    // Hands everything made so far to the ordinary user.
    void HandOver() const {
        if (geteuid() == 0) RunTool({"chown", "-R", std::to_string(kNobody) + ":" + std::to_string(kNobody), root_.path()});
    }
    // The program's settings of the ordinary user: written through the
    // settings code with the user's folder in place of the test's.
    void WriteSetting(const char* section, const char* name, const char* value) const {
        ScopedEnv config("XDG_CONFIG_HOME", (Home() + "/.config").c_str());
        EXPECT_TRUE(SettingsWriteStringCurrentUser(section, name, value));
    }
    // A small volume of its own at the path (root only): false when it
    // cannot be had.
    bool MountSmallVolume(const std::string& path) {
        MakeFolders(path);
        if (mount("tessary-full", path.c_str(), "tmpfs", 0, "size=256k") != 0) return false;
        mounts_.push_back(path);
        return true;
    }
    // Runs the program in the folder as the ordinary user, without a
    // display, in the user's home.
    ToolRun Run(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv;
        if (geteuid() == 0) {
            argv = {"setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                    "--clear-groups"};
        }
        const std::string home = Home();
        argv.insert(argv.end(), {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                 "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                 "XDG_CACHE_HOME=" + home + "/.cache", "XDG_DATA_HOME=" + home + "/.local/share",
                                 "XDG_STATE_HOME=" + home + "/.local/state", "XDG_RUNTIME_DIR=" + home + "/run",
                                 TESSARY_PROGRAM});
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunTool(argv, root_.path());
    }

private:
    ScopedTempDir root_;
    std::vector<std::string> mounts_;
};

struct Outcome {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> said;     // each somewhere in standard output or error
    std::vector<std::string> notSaid;  // none of these anywhere
};

void Check(const UserFolder& user, const Outcome& c) {
    SCOPED_TRACE(c.what);
    const ToolRun run = user.Run(c.arguments);
    const std::string all = run.output + run.errorOutput;
    EXPECT_EQ(run.exitCode, c.exitCode) << all;
    for (const std::string& words : c.said) EXPECT_NE(all.find(words), std::string::npos) << words << "\n" << all;
    for (const std::string& words : c.notSaid) EXPECT_EQ(all.find(words), std::string::npos) << words << "\n" << all;
}

TEST(WordOutcomes, EachEndingNamesTheFileAndTheCause) {
    UserFolder user;
    MakeFolders(user.At("tree/sub"));
    ASSERT_TRUE(WriteFile(user.At("tree/a.txt"), "a\n"));
    ASSERT_TRUE(WriteFile(user.At("tree/sub/b.bin"), Noise(300000, 4)));
    ASSERT_EQ(RunTool({"zip", "-qr0", "good.zip", "tree"}, user.At("")).exitCode, 0);
    ASSERT_EQ(RunTool({"zip", "-qr", "-P", "right", "locked.zip", "tree"}, user.At("")).exitCode, 0);
    ASSERT_EQ(RunTool({"7zz", "a", "-bso0", "-pright", "locked.7z", "tree"}, user.At("")).exitCode, 0);
    ASSERT_EQ(RunTool({"7zz", "a", "-bso0", "s.7z", "tree"}, user.At("")).exitCode, 0);
    ASSERT_TRUE(WriteFile(user.At(".hidden-a"), "a\n"));
    ASSERT_TRUE(WriteFile(user.At(".hidden-b"), "b\n"));
    ASSERT_TRUE(WriteFile(user.At("notes.db"), "db\n"));
    MakeFolders(user.At("ro"));
    MakeFolders(user.At("parts"));
    user.WriteSetting("Settings", "HiddenFiles", "1");
    user.WriteSetting("Settings", "HideExtensions", "1");
    user.HandOver();
    ASSERT_EQ(chmod(user.At("ro").c_str(), 0555), 0);

    const std::vector<Outcome> outcomes = {
        {"UNZIP into a folder the user may not write",
         {"UNZIP", "-a", "good.zip", "-d", "ro/x"},
         1,
         {user.At("ro/x") + " cannot be made: Permission denied", "Failed to extract " + user.At("good.zip") + "."},
         {"No such file or directory"}},
        {"UNZIP of an encrypted zip without a password",
         {"UNZIP", "-a", "locked.zip", "-d", "out-zip"},
         1,
         {"needs a password", "Failed to extract " + user.At("locked.zip") + "."},
         {"The password is not the archive's."}},
        {"UNZIP of a 7z of encrypted entries without a password",
         {"UNZIP", "-a", "locked.7z", "-d", "out-7z"},
         1,
         {"needs a password", "Failed to extract " + user.At("locked.7z") + "."},
         {"The password is not the archive's."}},
        {"SPLIT into a folder the user may not write",
         {"SPLIT", "-a", "good.zip", "-s", "ro/set.zip", "-z", "65536"},
         1,
         {"Split Process Error", "\"" + user.At("ro") + "\": Permission denied"},
         {".tessary-"}},
        {"CONVERT into a folder that cannot be made",
         {"CONVERT", "-a", "s.7z", "-d", "ro/zips"},
         1,
         {user.At("ro/zips") + " cannot be made: Permission denied", "Failed to convert " + user.At("s.7z")},
         {}},
        {"ZIP of hidden files only",
         {"ZIP", "-a", "hidden.zip", "-f", ".hidden-a", ".hidden-b"},
         1,
         {"Left out by Ignore Files (Hidden files when creating an archive): " + user.At(".hidden-a"),
          "Left out by Ignore Files (Hidden files when creating an archive): " + user.At(".hidden-b"),
          "no archive was made"},
         {}},
        {"ZIP of a database file only",
         {"ZIP", "-a", "db.zip", "-f", "notes.db"},
         1,
         {"Left out by Ignore Files (Files with these extensions (.db)): " + user.At("notes.db")},
         {}},
        {"ZIP of a new archive", {"ZIP", "-a", "new.zip", "-f", "tree"}, 0, {"Made " + user.At("new.zip") + ".\n"}, {}},
        {"ZIP replacing it",
         {"ZIP", "-a", "new.zip", "-f", "tree", "-o"},
         0,
         {"Replaced " + user.At("new.zip") + ".\n"},
         {"Deleting existing archive", "Done."}},
        {"SPLIT",
         {"SPLIT", "-a", "good.zip", "-s", "parts/set.zip", "-z", "65536"},
         0,
         {"Split " + user.At("good.zip") + " into " + user.At("parts/set.zip") + ".\n"},
         {}},
        {"CONVERT into a folder it makes",
         {"CONVERT", "-a", "s.7z", "-d", "zips/made"},
         0,
         {"Converted " + user.At("s.7z") + " to " + user.At("zips/made/s.zip") + ".\n"},
         {}},
    };
    for (const Outcome& outcome : outcomes) Check(user, outcome);

    // The failures left nothing behind, in the folder or anywhere else.
    chmod(user.At("ro").c_str(), 0755);
    EXPECT_TRUE(FolderEntries(user.At("ro")).empty());
    for (const char* name : {"out-zip", "out-7z", "hidden.zip", "db.zip"}) EXPECT_FALSE(PathExists(user.At(name))) << name;
    EXPECT_FALSE(PathExists(user.Home() + "/Documents"));
    EXPECT_EQ(RunTool({"unzip", "-tq", "zips/made/s.zip"}, user.At("")).exitCode, 0);
    // The zip tool's join loses stored entries that span parts (its own
    // split sets too): 7-Zip reads the set as it is.
    const ToolRun tested = RunTool({"7zz", "t", "-bd", "parts/set.zip"}, user.At(""));
    EXPECT_EQ(tested.exitCode, 0) << tested.output << tested.errorOutput;
}

// A split on a volume that fills: the disk is named full, the set's own name
// is given (not the private folder it was written in, which is gone), and
// nothing of the set is left.
TEST(WordOutcomes, ASplitOnAFullDiskSaysSo) {
    if (geteuid() != 0) GTEST_SKIP() << "a small volume of the test's own needs root to be mounted";
    UserFolder user;
    ASSERT_TRUE(WriteFile(user.At("big.bin"), Noise(600000, 9)));
    ASSERT_EQ(RunTool({"zip", "-q0", "big.zip", "big.bin"}, user.At("")).exitCode, 0);
    ASSERT_TRUE(user.MountSmallVolume(user.At("full")));
    user.HandOver();
    Check(user, {"SPLIT on a full disk",
                 {"SPLIT", "-a", "big.zip", "-s", "full/set.zip", "-z", "65536"},
                 1,
                 {"Split Process Error", user.At("full/set.zip"), "the disk is full"},
                 {".tessary-"}});
    EXPECT_TRUE(FolderEntries(user.At("full")).empty());
}

}  // namespace
