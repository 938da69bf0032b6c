/*
 * Drives the on-demand installation of helper programs from download to finished files, with a
 * local source in place of the server. Each test makes a zip with the real zip tool, and the
 * source hands it out together with a digest. The install then checks and unpacks it and moves the
 * component into the components folder. The fixture redirects the lookup of system tools, so that
 * the components count as missing, and clears the installed files and shared settings after each
 * test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/codecs/LSha256.h"
#include "foundation/components/LComponentInstall.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LInterProcessLock.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SharedSettings.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LTaskResult.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace {

using namespace tessary::test;

// A component server standing in for the network: it hands out a zip made
// by the test, with the digest its manifest would list.
class LocalSource final : public LComponentSource {
public:
    std::string zip;
    // Set only to make the digest check fail.
    std::string listedDigest;  // empty: the zip's real digest
    int fetches = 0;

    bool IsConfigured() override { return true; }
    LTaskResult FetchComponent(LWaitable&, const char*, const char* zipPath, std::string& sha256) override {
        // Counted before the copy, so failed attempts are included.
        ++fetches;
        if (!WriteFile(zipPath, ReadFile(zip))) return LTaskResult::Failed;
        if (listedDigest.empty()) {
            // Computed when the file is handed out, so a zip damaged after it was made still has a
            // matching digest.
            LSha256OfFile(zip.c_str(), sha256);
        } else {
            sha256 = listedDigest;
        }
        return LTaskResult::Done;
    }
    bool FetchVersion(const char*, double& version) override {
        version = 1.5;
        return true;
    }
};

class ComponentInstallTest : public testing::Test {
protected:
    void SetUp() override {
        // The system's tools are looked for in a folder that holds only the
        // unzip tool the install uses: all others are missing.
        MakeFolders(systemRoot_ / "usr/bin");
        ASSERT_EQ(symlink("/usr/bin/unzip", (systemRoot_ / "usr/bin/unzip").c_str()), 0);
        LSetComponentRootForTesting(systemRoot_.path().c_str());
        // The source that was set before is kept, because TearDown has to put it back.
        previous_ = LSetComponentSource(&source_);
        ASSERT_TRUE(GetComponentsFolder(components_));
    }
    void TearDown() override {
        LSetComponentSource(previous_);
        LSetComponentRootForTesting(nullptr);
        // A component or version left behind would make the next test find it already present and
        // skip the download.
        LDeleteFolderTree(components_.c_str());
        LShortString shared;
        if (SharedSettingsPath(shared)) unlink(shared.c_str());
    }
    // Zips the files (name, contents, mode; a mode of 0 makes a link to
    // /etc/passwd) as they are named, in the folder (default: the test's).
    std::string MakeZip(const std::vector<std::tuple<std::string, std::string, mode_t>>& files,
                        const ScopedTempDir* folder = nullptr) {
        const ScopedTempDir& work = folder ? *folder : work_;
        // With -y a link is stored as a link; without it zip would pack the contents of the file
        // it points to.
        std::vector<std::string> argv = {"zip", "-q", "-y", "-r", work / "component.zip"};
        for (const auto& [name, contents, mode] : files) {
            std::string path = work / name;
            // Creates the parent folders of names such as "7za3x64/notes/readme.txt".
            MakeFolders(path.substr(0, path.rfind('/')));
            if (mode == 0) {
                EXPECT_EQ(symlink("/etc/passwd", path.c_str()), 0);
            } else {
                EXPECT_TRUE(WriteFile(path, contents));
                // Sets the exact mode whatever the umask is, since the zip carries it to the
                // install.
                chmod(path.c_str(), mode);
            }
            argv.push_back(name);
        }
        // The tool runs inside the work folder, so the relative names become the entry names in
        // the zip.
        EXPECT_EQ(RunTool(argv, work.path()).exitCode, 0);
        return work / "component.zip";
    }
    std::string Installed(const std::string& name) { return std::string(components_.c_str()) + "/" + name; }

    ScopedTempDir systemRoot_, work_;
    LocalSource source_;
    LComponentSource* previous_ = nullptr;
    LShortString components_;
};

TEST_F(ComponentInstallTest, AMissingToolIsDownloadedInsideAProgressTask) {
    // Mode 0700 differs on purpose from the 0755 expected later: the install sets the mode itself
    // and does not keep the zip's.
    source_.zip = MakeZip({{"arj", "#!/bin/sh\necho arj\n", 0700}});
    ProgressTaskRecorder recorder;
    LShortString path;
    ASSERT_TRUE(LEnsureComponent("arj", path, nullptr));
    EXPECT_EQ(std::string(path.c_str()), Installed("arj"));
    EXPECT_EQ(ModeOf(Installed("arj")), 0755u);
    EXPECT_EQ(recorder.titles, std::vector<std::string> {"Install-on-Demand"});
    EXPECT_EQ(recorder.widths, std::vector<int> {338});
    EXPECT_EQ(recorder.progress.StatusText(0), "Download install-on-demand");
    EXPECT_EQ(recorder.progress.StatusText(1), "arj");
    char version[kSettingsTextSize];
    ASSERT_TRUE(SharedSettingsRead(kComponentVersionsSection, "arj", nullptr, version));
    // The source reports 1.5, which is stored as text with two decimals.
    EXPECT_STREQ(version, "1.50");
    // Only the component is left: no zip, no staging folder.
    EXPECT_EQ(FolderEntries(components_.c_str()), std::set<std::string> {"arj"});
    // Present now: no second download.
    ASSERT_TRUE(LEnsureComponent("arj", path, nullptr));
    // The second call found the installed file, so the source was asked only once.
    EXPECT_EQ(source_.fetches, 1);
}

TEST_F(ComponentInstallTest, AFolderComponentGetsProgramAndFileModes) {
    // The modes in the zip are too open: 0777 has to become 0755 for the program, and 0666 has to
    // become 0644 for the text file.
    source_.zip = MakeZip({{"7za3x64/7zz", "#!/bin/sh\n", 0777}, {"7za3x64/notes/readme.txt", "text", 0666}});
    LHeadlessProgress progress;
    LShortString path;
    ASSERT_EQ(DownloadAndInstallComponent(progress, "7za3x64", path), LTaskResult::Done);
    // For a folder component the returned path is that of the program inside it, not of the
    // folder.
    EXPECT_EQ(std::string(path.c_str()), Installed("7za3x64/7zz"));
    EXPECT_EQ(ModeOf(Installed("7za3x64")), 0755u);
    EXPECT_EQ(ModeOf(Installed("7za3x64/7zz")), 0755u);
    EXPECT_EQ(ModeOf(Installed("7za3x64/notes")), 0755u);
    EXPECT_EQ(ModeOf(Installed("7za3x64/notes/readme.txt")), 0644u);
}

TEST_F(ComponentInstallTest, NothingIsInstalledFromABadDownload) {
    struct Case {
        const char* name;
        std::vector<std::tuple<std::string, std::string, mode_t>> files;
        std::string listedDigest;
        // Damage done to the zip after it is made (the manifest lists the
        // damaged file's digest): its end cut off, or a byte of a file's
        // data changed, which only the unzip run itself finds.
        enum { kWhole, kCut, kChangedData } damage = kWhole;
    };
    const Case cases[] = {
        {"a digest other than the manifest's", {{"arj", "tampered", 0755}}, std::string(64, '0')},
        {"a link in place of the program", {{"arj", "", 0}}, ""},
        {"a link inside the component's folder", {{"arj/arj", "x", 0755}, {"arj/escape", "", 0}}, ""},
        {"a zip without the component", {{"other", "x", 0755}}, ""},
        {"a zip cut short", {{"arj", std::string(4000, 'a'), 0755}}, "", Case::kCut},
        {"a zip whose data was changed", {{"arj", "#!/bin/sh\necho arj\n", 0755}}, "", Case::kChangedData},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh folder. "arj" is a file in some cases and a folder in another,
        // and zip would add to an archive that is already there.
        ScopedTempDir work;
        source_.zip = MakeZip(c.files, &work);
        source_.listedDigest = c.listedDigest;
        if (c.damage != Case::kWhole) {
            std::string bytes = ReadFile(source_.zip);
            if (c.damage == Case::kCut) {
                // A zip has its directory at the end, so cutting it in half removes the list of
                // entries.
                bytes.resize(bytes.size() / 2);
            } else {
                // The text can be found only if zip stored it uncompressed; the assertion stops
                // the test if it did not.
                const std::size_t at = bytes.find("echo arj");
                ASSERT_NE(at, std::string::npos) << "stored as made";
                // The size stays the same and the digest is taken from the changed file, so only
                // the entry's checksum disagrees.
                bytes[at] = 'E';
            }
            ASSERT_TRUE(WriteFile(source_.zip, bytes));
        }
        LHeadlessProgress progress;
        LShortString path;
        EXPECT_EQ(DownloadAndInstallComponent(progress, "arj", path), LTaskResult::Failed) << c.name;
        EXPECT_EQ(progress.Errors(), std::vector<std::string> {"Error downloading component arj"}) << c.name;
        // The folder must be empty after each failure, with neither a zip nor unpacked parts left
        // in it.
        EXPECT_TRUE(FolderEntries(components_.c_str()).empty()) << c.name;
    }
}

TEST_F(ComponentInstallTest, AnotherProcessDownloadingIsWaitedForInCancellableSlices) {
    source_.zip = MakeZip({{"arj", "#!/bin/sh\n", 0755}});
    LInterProcessLock other;
    // A second lock object of the same name stands in for the other process.
    ASSERT_TRUE(other.Create(kComponentDownloadLockName));
    ASSERT_TRUE(other.TryAcquire());
    {
        LHeadlessProgress progress;
        // The lock is never released in this block, so only the cancel can end the wait. No fetch
        // may have started by then.
        progress.CancelAfterPolls(3);
        LShortString path;
        EXPECT_EQ(DownloadAndInstallComponent(progress, "arj", path), LTaskResult::Cancelled);
        EXPECT_EQ(source_.fetches, 0);
    }
    LHeadlessProgress progress;
    std::thread holder([&] {
        // Let go once the download is seen waiting.
        while (progress.PollCount() < 2) std::this_thread::yield();
        other.Release();
    });
    LShortString path;
    EXPECT_EQ(DownloadAndInstallComponent(progress, "arj", path), LTaskResult::Done);
    // The thread uses the lock and the progress object by reference, so it has to end before they
    // go out of scope.
    holder.join();
    // Only the second attempt reached the source.
    EXPECT_EQ(source_.fetches, 1);
}

TEST_F(ComponentInstallTest, WithoutAServerTheMessageNamesThePackage) {
    // Null means that no server is set up. TearDown still restores the source saved in SetUp.
    LSetComponentSource(nullptr);
    ProgressTaskRecorder recorder;
    LShortString path;
    LString message;
    EXPECT_FALSE(LEnsureComponent("arj", path, nullptr, &message));
    // No progress task may appear when there is nothing to download from; the caller gets only the
    // message.
    EXPECT_TRUE(recorder.titles.empty());
    EXPECT_NE(std::string(message.c_str()).find("Install the Debian package arj"), std::string::npos);
}

}  // namespace
