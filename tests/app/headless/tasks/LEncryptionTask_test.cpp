// The encryption worker on real zip and 7z archives made by the peers:
// adding, changing and removing a password, each checked with the peers'
// own tests, and each cancelled part way, which must leave the archive
// protected as it was.

#include "app/headless/tasks/LEncryptionTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

enum class Change { Add, ChangePassword, Remove };

struct Fixture {
    ScopedTempDir dir;
    std::string archive;

    // The archive "a<extension>" of two files, with the password when given.
    Fixture(const std::string& extension, const std::string& password) {
        MakeFolders(dir / "src/docs");
        EXPECT_TRUE(WriteFile(dir / "src/one.txt", "the first file\n"));
        EXPECT_TRUE(WriteFile(dir / "src/docs/two.txt", std::string(2000, 'x')));
        archive = dir / ("a" + extension);
        std::vector<std::string> argv;
        if (extension == ".zip") {
            argv = {"zip", "-q", "-r"};
            if (!password.empty()) argv.insert(argv.end(), {"-P", password});
        } else {
            argv = {"7zz", "a", "-bso0", "-bsp0"};
            if (!password.empty()) argv.push_back("-p" + password);
        }
        argv.insert(argv.end(), {archive, "one.txt", "docs"});
        EXPECT_EQ(RunTool(argv, dir / "src").exitCode, 0);
    }

    // The archive object as the Encryption Manager has it: read, and with
    // its current password checked.
    std::unique_ptr<LArchiveBase> Open(const std::string& password) {
        LShortString extension;
        PathGetExtension(extension, archive.c_str());
        std::unique_ptr<LArchiveBase> opened(CreateArchiveForExtension(extension.c_str(), archive.c_str()));
        EXPECT_TRUE(opened->SetArchivePath(archive.c_str()));
        opened->password.Set(password.c_str());
        EXPECT_EQ(opened->ReadContents(archive.c_str(), nullptr), LArchiveResult::Done) << opened->errorText.c_str();
        if (!password.empty()) {
            EXPECT_TRUE(opened->CheckPassword(password.c_str()));
        }
        return opened;
    }

    // True when the peer tests the archive fine with the password ("" none).
    bool PeerAccepts(const std::string& password) const {
        if (archive.size() > 4 && archive.compare(archive.size() - 4, 4, ".zip") == 0) {
            // unzip asks for a missing password on the terminal: "-P" with a
            // password nobody uses stands for none.
            return RunTool({"unzip", "-tq", "-P", password.empty() ? "no-such-password" : password, archive})
                       .exitCode == 0 &&
                   (!password.empty() || RunTool({"unzip", "-tq", archive}).exitCode == 0);
        }
        return RunTool({"7zz", "t", "-bso0", "-bsp0", "-p" + (password.empty() ? std::string("x") : password), archive})
                   .exitCode == 0 &&
               (!password.empty() || RunTool({"7zz", "t", "-p", archive}).exitCode == 0);
    }
};

// Cancels at the first poll (with atFirstPoll) or at the first poll after
// the archive file was replaced: for a change, between the old password's
// removal and the new one's addition.
class CancelWhenReplaced final : public LWaitable {
public:
    CancelWhenReplaced(const std::string& path, bool atFirstPoll) : path_(path) {
        stat(path.c_str(), &before_);
        if (atFirstPoll) inner.Cancel();
    }
    bool IsSignalled() override { return Check(), inner.IsSignalled(); }
    int WaitForStop(int ms) override { return Check(), inner.WaitForStop(ms); }
    int WaitForStopOrSignal(const LSignalObject& signal, int ms) override {
        return Check(), inner.WaitForStopOrSignal(signal, ms);
    }
    int WaitForStopOrFds(LPollSet* set, int ms) override { return Check(), inner.WaitForStopOrFds(set, ms); }
    void ReportError(const char* text) override { inner.ReportError(text); }
    void SetStatusText(const char* text, int line) override { inner.SetStatusText(text, line); }
    void SetProgress(double fraction) override { inner.SetProgress(fraction); }
    void SetIndeterminate() override { inner.SetIndeterminate(); }
    void SetDeterminate() override { inner.SetDeterminate(); }

    LHeadlessProgress inner;

private:
    void Check() {
        struct stat now;
        if (stat(path_.c_str(), &now) == 0 && now.st_ino != before_.st_ino) inner.Cancel();
    }
    std::string path_;
    struct stat before_ {};
};

struct Case {
    const char* extension;
    Change change;
    const char* oldPassword;
    const char* newPassword;
    int outcome;
};

const Case kCases[] = {
    {".zip", Change::Add, "", "n3w pass", kEncryptionAdded},
    {".zip", Change::ChangePassword, "0ld/pass", "n3w pass", kEncryptionRemoved | kEncryptionAdded},
    {".zip", Change::Remove, "0ld/pass", "", kEncryptionRemoved},
    {".7z", Change::Add, "", "n3w pass", kEncryptionAdded},
    {".7z", Change::ChangePassword, "0ld/pass", "n3w pass", kEncryptionRemoved | kEncryptionAdded},
    {".7z", Change::Remove, "0ld/pass", "", kEncryptionRemoved},
};

std::string Label(const Case& c) {
    const char* names[] = {"add", "change", "remove"};
    return std::string(c.extension) + " " + names[static_cast<int>(c.change)];
}

}  // namespace

TEST(EncryptionTask, AddsChangesAndRemovesPasswordsThePeersAccept) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(Label(c));
        Fixture fixture(c.extension, c.oldPassword);
        ASSERT_TRUE(fixture.PeerAccepts(c.oldPassword));
        std::unique_ptr<LArchiveBase> archive = fixture.Open(c.oldPassword);
        int outcome = -1;
        LEncryptionRecord record;
        record.archive = archive.get();
        record.oldPassword.Set(c.oldPassword);
        record.newPassword.Set(c.newPassword);
        record.outcome = &outcome;
        LHeadlessProgress progress;
        ASSERT_EQ(LEncryptionWorker(progress, &record), LTaskResult::Done) << archive->errorText.c_str();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(progress.StatusHistory(0).front(), kEncryptionDefaultStatus);
        EXPECT_TRUE(fixture.PeerAccepts(c.newPassword));
        // A password that is not the archive's fails (a plain archive takes any).
        if (*c.oldPassword != 0 && *c.newPassword != 0) {
            EXPECT_FALSE(fixture.PeerAccepts(c.oldPassword));
        }
        EXPECT_EQ(archive->HasPassword(), *c.newPassword != 0);
        EXPECT_STREQ(archive->password.c_str(), c.newPassword);
    }
}

// Cancelled at the first poll, and right after the archive was first
// replaced (a change: between the old password's removal and the new one's
// addition): the archive keeps the password it had, with what it held.
TEST(EncryptionTask, ACancelLeavesTheArchiveProtectedAsItWas) {
    for (const Case& c : kCases) {
        for (bool atFirstPoll : {true, false}) {
            SCOPED_TRACE(Label(c) + (atFirstPoll ? ", cancelled at once" : ", cancelled after the first step"));
            Fixture fixture(c.extension, c.oldPassword);
            std::unique_ptr<LArchiveBase> archive = fixture.Open(c.oldPassword);
            LEncryptionRecord record;
            record.archive = archive.get();
            record.oldPassword.Set(c.oldPassword);
            record.newPassword.Set(c.newPassword);
            CancelWhenReplaced progress(fixture.archive, atFirstPoll);
            EXPECT_EQ(LEncryptionWorker(progress, &record), LTaskResult::Cancelled) << archive->errorText.c_str();
            EXPECT_EQ(progress.inner.StatusText(0), "Canceling ...");
            EXPECT_TRUE(fixture.PeerAccepts(c.oldPassword));
            if (*c.oldPassword != 0 && *c.newPassword != 0) {
                EXPECT_FALSE(fixture.PeerAccepts(c.newPassword));
            }
            EXPECT_EQ(RunTool({"7zz", "x", "-y", "-bso0", "-bsp0", std::string("-p") + c.oldPassword,
                               "-o" + (fixture.dir / "out"), fixture.archive})
                          .exitCode,
                      0);
            EXPECT_EQ(TreeContents(fixture.dir / "out"), TreeContents(fixture.dir / "src"));
            EXPECT_EQ(archive->HasPassword(), *c.oldPassword != 0);
        }
    }
}

// The task runs under the caller's title; zip archives lose their password
// by the rebuilding route as well.
TEST(EncryptionTask, RunsUnderItsTitleAndRebuildsAZipWithoutPassword) {
    Fixture fixture(".zip", "0ld/pass");
    std::unique_ptr<LArchiveBase> archive = fixture.Open("0ld/pass");
    ProgressTaskRecorder tasks;
    int outcome = 0;
    LEncryptionRecord record;
    record.archive = archive.get();
    record.oldPassword.Set("0ld/pass");
    record.outcome = &outcome;
    record.useDummy = true;
    record.statusText = "Removing the password ...";
    ASSERT_EQ(RunEncryptionTask(nullptr, "Decrypt", record), LTaskResult::Done) << archive->errorText.c_str();
    EXPECT_EQ(tasks.titles.front(), "Decrypt");
    EXPECT_EQ(tasks.progress.StatusHistory(0).front(), "Removing the password ...");
    EXPECT_EQ(outcome, kEncryptionRemoved);
    EXPECT_TRUE(fixture.PeerAccepts(""));
    EXPECT_FALSE(archive->HasPassword());
    EXPECT_EQ(FolderEntries(fixture.dir.path()), (std::set<std::string>{"a.zip", "src"}))
        << ::testing::PrintToString(FolderEntries(fixture.dir.path()));
}
