/*
 * Drives the dialog loop that follows a failed save, with its choices answered by script instead
 * of by a user. ScriptedHandler feeds choice ids to LHandleSaveFailure, which acts on them and
 * returns a result code, while recorders capture the progress tasks, cursors and revealed folders
 * on the way. The usage counters live in the settings, which outlast a single call, so tests set
 * the values they compare before acting. The trash and cache tests work on real files in the
 * folders that the program itself looks up.
 */
#include "foundation/interaction/LLowDiskSpace.h"

#include "foundation/interaction/LProgressCursor.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LOpenURL.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// A value that was not stored reads as "", the default passed here, so a missing value and an
// empty one look the same to the tests.
std::string Usage(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("UsageStats", name, "", value);
    return value;
}

// Answers the choice dialog by script and records how often it was shown.
class ScriptedHandler : public LSaveFailureHandler {
public:
    // The answers are used from the front, one for each showing of the dialog. Once they run out
    // the handler answers -1, the cancel id, so a loop that asks more often than expected still
    // ends and the surplus shows up in the count.
    ScriptedHandler(std::deque<int> answers) : LSaveFailureHandler(nullptr, "/home/user/archive.zip"),
                                               answers_(std::move(answers)) {}
    int ShowChoices() override {
        ++shown;
        if (answers_.empty()) return -1;
        int id = answers_.front();
        answers_.pop_front();
        return id;
    }
    int shown = 0;

private:
    std::deque<int> answers_;
};

// A user trash with a file, a read-only folder and a link leading out.
struct TrashFixture {
    std::string trash;
    ScopedTempDir outside;

    // The empty part comes first because mkdir does not create parents: the trash folder must
    // exist before its two subfolders.
    TrashFixture() {
        LShortString folder;
        GetTrashFolder(folder);
        trash = folder.text;
        for (const char* part : {"", "/files", "/info"}) mkdir((trash + part).c_str(), 0700);
        WriteFile(trash + "/files/old.txt", "x");
        WriteFile(trash + "/info/old.txt.trashinfo", "[Trash Info]\n");
        mkdir((trash + "/files/folder").c_str(), 0755);
        WriteFile(trash + "/files/folder/inner", "y");
        // The inner file has to be written before the folder loses its write permission. From then
        // on an ordinary user cannot delete that file without first changing the folder's mode,
        // which emptying the trash has to cope with.
        chmod((trash + "/files/folder").c_str(), 0555);
        WriteFile(outside / "precious", "keep");
        // The link points to a folder holding a file that must survive. Deleting through the link
        // instead of removing the link itself would destroy it.
        symlink(outside.path().c_str(), (trash + "/files/link").c_str());
        WriteFile(trash + "/directorysizes", "");
    }
};

}  // namespace

TEST(LowDiskSpace, ChoicesInOrder) {
    // The ids are listed in display order, which is not numeric: 304 stands second, and the cancel
    // id -1 comes last.
    const int ids[] = {300, 304, 301, 302, 303, -1};
    for (int i = 0; i < kSaveFailureChoiceCount; ++i) EXPECT_EQ(kSaveFailureChoices[i].id, ids[i]);
    EXPECT_STREQ(kSaveFailureChoices[3].choice, "Explore your hard drive");
    EXPECT_STREQ(kSaveFailureChoices[5].description, "Close this dialog and do not save");
    LSaveFailureHandler plain(nullptr, "/x");
    EXPECT_STREQ(plain.title.text, "Save Failed");
    EXPECT_STREQ(plain.message.text, "Save failed due to insufficient free space.");
}

TEST(LowDiskSpace, AnswersOfTheDialog) {
    const struct {
        const char* what;
        std::deque<int> answers;
        // 0 means the save is given up, 1 that it should be tried again, and 3 that another
        // location is wanted. Choice 302 yields no result of its own: the dialog comes back, so
        // {302, 303} shows it twice and returns 1.
        int result;
        int shown;
        const char* reason;  // LastFailedReason afterwards ("" untouched)
    } cases[] = {
        {"cancel", {-1}, 0, 1, "NoFreeSpace"},
        {"another location", {301}, 3, 1, ""},
        {"try again", {303}, 1, 1, ""},
        {"unknown id", {999}, 0, 1, ""},
        {"explore, then try again", {302, 303}, 1, 2, ""},
    };
    for (const auto& c : cases) {
        // Clearing the reason first makes "" afterwards mean that nothing was written. This tells
        // cancel, which stores a reason, from an unknown id, which also returns 0 but stores none.
        SettingsWriteStringCurrentUser("UsageStats", "LastFailedReason", "");
        ProgressTaskRecorder runner;
        std::vector<std::string> revealed;
        LSetFileRevealer([&](const char* item) {
            revealed.emplace_back(item);
            return true;
        });
        ScriptedHandler handler(c.answers);
        EXPECT_EQ(LHandleSaveFailure(handler), c.result) << c.what;
        // The revealer refers to the local list of this loop pass, so it must be removed before
        // the list goes out of scope.
        LSetFileRevealer(nullptr);
        EXPECT_EQ(handler.shown, c.shown) << c.what;
        EXPECT_EQ(Usage("LastFailedReason"), c.reason) << c.what;
        if (c.answers.front() == 302) {
            EXPECT_EQ(revealed, std::vector<std::string>{"/home"}) << c.what;
        }
        EXPECT_TRUE(runner.titles.empty()) << c.what;
    }
}

// Records the cursor pictures the work asks for while the object lives.
std::vector<int> theShownCursors;
std::vector<int> ShownCursors() { return theShownCursors; }
// The callback captures nothing and writes to the global list, which the constructor clears so
// that numbers from an earlier recorder do not count. The destructor puts the previous callback
// back. Copying is deleted because each copy would restore it once more.
class CursorRecorder {
public:
    CursorRecorder() : previous_(LSetProgressCursorShower([](int number) { theShownCursors.push_back(number); })) {
        theShownCursors.clear();
    }
    ~CursorRecorder() { LSetProgressCursorShower(previous_); }
    CursorRecorder(const CursorRecorder&) = delete;
    CursorRecorder& operator=(const CursorRecorder&) = delete;

private:
    LProgressCursorShower previous_;
};

// The counter is kept as text and goes from "4" to "5" when the trash has been emptied. The result
// is 1, the same as for trying again, since space may now be free.
TEST(LowDiskSpace, EmptyTheTrash) {
    TrashFixture fixture;
    CursorRecorder cursors;
    SettingsWriteStringCurrentUser("UsageStats", "LowDiskSpc", "4");
    ProgressTaskRecorder runner;
    ScriptedHandler handler({300});
    EXPECT_EQ(LHandleSaveFailure(handler), 1);
    EXPECT_EQ(runner.titles, std::vector<std::string>{"Emptying Trash"});
    EXPECT_EQ(runner.widths, std::vector<int>{338});
    EXPECT_TRUE(runner.progress.IsIndeterminate());
    EXPECT_EQ(runner.progress.StatusText(0), "Emptying the Trash folder...");
    EXPECT_EQ(ShownCursors(), std::vector<int>{350}) << "the busy cursor while the trash is emptied";
    for (const char* gone : {"/files/old.txt", "/files/folder", "/files/link", "/info/old.txt.trashinfo",
                             "/directorysizes"})
        EXPECT_FALSE(PathExists(fixture.trash + gone)) << gone;
    // The contents go but the "files" folder itself stays.
    EXPECT_TRUE(PathExists(fixture.trash + "/files"));
    EXPECT_EQ(ReadFile(fixture.outside / "precious"), "keep");
    EXPECT_EQ(Usage("LowDiskSpc"), "5");
    EXPECT_EQ(Usage("LastFailed"), "LowDiskSpc");
    EXPECT_EQ(Usage("LastFailedReason"), "EmptyRecycleBin");
}

// The progress is cancelled before any work starts, so the old file stays. The handler still
// returns 1 and stores the reason, so the save is tried again; just the counter remains at "4".
TEST(LowDiskSpace, CancelledTrashEmptyingIsNotCounted) {
    TrashFixture fixture;
    SettingsWriteStringCurrentUser("UsageStats", "LowDiskSpc", "4");
    ProgressTaskRecorder runner;
    runner.progress.Cancel();
    EXPECT_FALSE(LEmptyTrash(nullptr));
    EXPECT_TRUE(PathExists(fixture.trash + "/files/old.txt"));
    ScriptedHandler handler({300});
    EXPECT_EQ(LHandleSaveFailure(handler), 1);
    EXPECT_EQ(Usage("LowDiskSpc"), "4");
    EXPECT_EQ(Usage("LastFailedReason"), "EmptyRecycleBin");
}

TEST(LowDiskSpace, DeleteTemporaryFiles) {
    LShortString caches;
    ASSERT_TRUE(GetCachesFolder(caches));
    std::string old = std::string(caches.text) + "/stale.tmp", fresh = std::string(caches.text) + "/fresh.tmp";
    WriteFile(old, "x");
    WriteFile(fresh, "y");
    // 40 days is 3,456,000 seconds. The time is set after the file is written, because writing
    // would reset it to now, and it fills both the access and the modification entry. The fresh
    // file keeps its current time and must survive.
    time_t longAgo = std::time(nullptr) - 40 * 86400;
    timespec times[2] = {{longAgo, 0}, {longAgo, 0}};
    utimensat(AT_FDCWD, old.c_str(), times, 0);
    SettingsWriteStringCurrentUser("UsageStats", "LowDiskSpc", "1");

    ProgressTaskRecorder runner;
    ScriptedHandler handler({304});
    EXPECT_EQ(LHandleSaveFailure(handler), 2);
    EXPECT_EQ(runner.titles, std::vector<std::string>{"Deleting Temporary Files"});
    EXPECT_FALSE(PathExists(old));
    EXPECT_TRUE(PathExists(fresh));
    EXPECT_EQ(Usage("LowDiskSpc"), "2");
}
