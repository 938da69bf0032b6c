// Drags as the framework reads them: flavors, the flavor choice of a drop
// target, dropped file paths, and promised files (driven by a fake source).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "foundation/threads/LWaitable.h"
#include "tests/support/FakePasteboard.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/StringListValues.h"
#include "tests/support/TestEnvironment.h"
#include "ui/framework/LDragDrop.h"
#include "ui/framework/LDropFlavors.h"
#include "ui/framework/LDropTarget.h"
#include "ui/framework/LPromisedFiles.h"

using namespace tessary::test;

namespace {

FakePasteboard::Item FileItem(const std::string& url) { return {{kLFileUrlType, url}}; }

class FlavorTarget final : public LDropTarget {
public:
    explicit FlavorTarget(std::uint32_t flavor) : LDropTarget(nullptr, flavor) {}
};

// The waits between the passes of the file wait return at once.
class QuickSink final : public LSilentWaitable {
public:
    // Counts the calls of WaitForStop, which lets a test measure how long a wait would have lasted
    // without spending the time.
    int passes = 0;
    // The pass at which the wait is told to stop. The count is raised before it is compared, so it
    // is at least 1 and the default 0 never stops the wait.
    int cancelAtPass = 0;
    bool IsSignalled() override { return false; }
    int WaitForStop(int) override { return ++passes == cancelAtPass ? 1 : 0; }
    int WaitForStopOrSignal(const LSignalObject&, int) override { return 2; }
    int WaitForStopOrFds(LPollSet*, int) override { return 2; }
};

// A drag of promised files from a source that writes `names` into the
// folder it is given (none: the source never delivers).
class PromisedFiles : public ::testing::Test {
protected:
    // What is remembered about promised drags outlives a test, so it is dropped before and after
    // each one. Without that, a drag number used earlier could be answered from memory.
    void SetUp() override {
        LDropForgetPromisedFiles();
        LSetFileRevealer([this](const char* item) {
            revealed.emplace_back(item);
            return true;
        });
    }
    void TearDown() override {
        // The revealer captures `this`, so it must be taken out before the fixture is destroyed.
        LSetFileRevealer({});
        LDropForgetPromisedFiles();
    }

    // Prepares the shared board and returns a drag pointing at it. A later call replaces the items
    // and the callback for earlier drags too, as they all use the same board. The number tells
    // drags apart: a test takes a new one when it wants the user to be asked afresh.
    LDragInfo Drag(std::uint64_t number, std::vector<std::string> names) {
        // With no names there is still one item carrying the promise types. Such a drag is
        // recognized as promised, yet nothing is ever written for it.
        board.items.assign(names.empty() ? 1 : names.size(),
                           {{kLPromisedDragItemType, "item"}, {kLPromisedFileUrlType, "promise"}});
        // The names are captured by copy because the callback runs after this function has
        // returned. Each file contains its own name, so a test can recognize it after it has been
        // renamed.
        board.onPasteLocation = [names](const std::string& folder) {
            for (const std::string& name : names) WriteFile(folder + "/" + name, name);
        };
        LDragInfo drag;
        drag.pasteboard = &board;
        drag.drag = number;
        return drag;
    }

    FakePasteboard board;
    QuickSink sink;
    ProgressTaskRecorder tasks{sink};
    ScriptedAnswerer answers;
    std::vector<std::string> revealed;
};

}  // namespace

TEST(DropFlavors, TypesKeepTheirCodesAndNewTypesCountUp) {
    EXPECT_EQ(LDropFlavorToType(kLFlavorNone), "");
    EXPECT_EQ(LDropFlavorToType(kLFlavorFiles), kLFileUrlType);
    EXPECT_EQ(LDropTypeToFlavor(kLFileUrlType), kLFlavorFiles);

    // The registry is shared by the whole process, so the test uses type names of its own. The
    // first code is not fixed; what counts is that the next new type gets the following one and
    // that asking again gives the same code.
    const std::uint32_t first = LDropTypeToFlavor("application/x-flavor-test-a");
    const std::uint32_t second = LDropTypeToFlavor("application/x-flavor-test-b");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(LDropTypeToFlavor("application/x-flavor-test-a"), first);
    EXPECT_EQ(LDropFlavorToType(second), "application/x-flavor-test-b");

    // Registering a type that already has a counted code replaces that code, and the new one works
    // in both directions.
    LDropRegisterFlavor("application/x-flavor-test-a", LFourCC("TeSt"));
    EXPECT_EQ(LDropTypeToFlavor("application/x-flavor-test-a"), LFourCC("TeSt"));
    EXPECT_EQ(LDropFlavorToType(LFourCC("TeSt")), "application/x-flavor-test-a");
    EXPECT_EQ(LDropFlavorToType(LFourCC("none")), "");
    // A type registered with no flavor gets a code when it is asked for.
    LDropRegisterFlavor("application/x-flavor-test-c", kLFlavorNone);
    EXPECT_NE(LDropTypeToFlavor("application/x-flavor-test-c"), kLFlavorNone);
}

TEST(DropTarget, ChoosesTheFirstAcceptedFlavorItemByItem) {
    FakePasteboard board;
    // The first item has no accepted type for either of the first two targets. The second offers
    // both HTML and a file, so each target must find its own flavor there.
    board.items = {{{"text/plain", "a"}}, {{"text/html", "<b>"}, {kLFileUrlType, "file:///x"}}};
    FlavorTarget files(kLFlavorFiles);
    EXPECT_FALSE(files.ChooseFlavor()) << "no pasteboard yet";
    files.pasteboard = &board;
    ASSERT_TRUE(files.ChooseFlavor());
    EXPECT_EQ(files.detectedFlavor, kLFlavorFiles);
    // Item indexes count from 1, which leaves 0 for "nothing chosen", the value after Reset.
    EXPECT_EQ(files.itemIndex, 2u);

    FlavorTarget html(LDropTypeToFlavor("text/html"));
    html.pasteboard = &board;
    ASSERT_TRUE(html.ChooseFlavor());
    EXPECT_EQ(html.itemIndex, 2u);

    FlavorTarget png(LDropTypeToFlavor("image/png"));
    png.pasteboard = &board;
    EXPECT_FALSE(png.ChooseFlavor());
    EXPECT_EQ(png.detectedFlavor, kLFlavorNone);
    board.unreadable = true;
    // This target had already chosen a flavor from the same board, so a false answer shows that
    // the board is read again and the old choice is not reused.
    EXPECT_FALSE(files.ChooseFlavor());

    // A path is added first so that Reset has a list to empty.
    files.files.Add("/x");
    files.Reset();
    EXPECT_EQ(files.pasteboard, nullptr);
    EXPECT_EQ(files.files.count, 0u);
    EXPECT_EQ(files.itemIndex, 0u);
}

TEST(DropFiles, PathsComeInItemOrderOrSortedAtTheDrop) {
    FakePasteboard board;
    board.items = {FileItem("file:///b/Zeta%20one"), {{"text/plain", "no file"}}, FileItem("file:///a/alpha"),
                   FileItem("http://example.com/x"), FileItem("file:///c/" + std::string(4200, 'x')),
                   FileItem("file:///a/Beta")};
    LDragInfo drag;
    drag.pasteboard = &board;
    drag.drag = 1;

    LStringList gathered;
    EXPECT_EQ(LDropGatherFiles(drag, &gathered), LTaskResult::Done);
    // Three entries drop out: the item with text only, the http URL, and the path of more than
    // 4,200 bytes. The escaped space of the first URL is decoded.
    EXPECT_EQ(StringsOf(gathered), (std::vector<std::string>{"/b/Zeta one", "/a/alpha", "/a/Beta"}));

    LStringList dropped;
    LDropCollectFiles(drag, &dropped);
    // The sorting ignores case: by plain byte values "Beta" would come before "alpha", as 'B' is
    // 66 and 'a' is 97.
    EXPECT_EQ(StringsOf(dropped), (std::vector<std::string>{"/a/alpha", "/a/Beta", "/b/Zeta one"}));

    LDropFileEnumerator walk(drag);
    std::vector<std::string> walked;
    // Current is read only while the index is below the count. The walk follows the item order of
    // the gathered list, not the sorted order of the drop.
    for (; walk.Index() < walk.Count(); walk.Next()) walked.emplace_back(walk.Current());
    EXPECT_EQ(walked, StringsOf(gathered));
}

TEST_F(PromisedFiles, TheUserIsAskedOncePerDragAndTheFilesStayInThePasteFolder) {
    const LDragInfo drag = Drag(101, {"one.jpg", "two.jpg"});
    // Answers are queued before the call because the questions are asked inside it. They are
    // button numbers counted from 1, in the order of the button lists checked below.
    answers.AnswerBox(1);  // "Copy"
    answers.AnswerBox(2);  // do not show them
    LStringList files;
    ASSERT_EQ(LDropReceivePromisedFiles(drag, &files), LTaskResult::Done);
    ASSERT_EQ(board.pasteLocations.size(), 1u);
    const std::string folder = board.pasteLocations[0];
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(StringsOf(files).size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // folder as prefix.
    for (const std::string& file : StringsOf(files)) EXPECT_EQ(file.rfind(folder + "/", 0), 0u) << file;
    EXPECT_EQ(tasks.titles, std::vector<std::string>{"Getting Files From Source Application"});
    ASSERT_EQ(answers.boxes().size(), 2u);
    EXPECT_EQ(answers.boxes()[0].headline, "Source Application Destination Folder");
    EXPECT_EQ(answers.boxes()[0].text,
              "The source application will copy the files to this folder:\r\n\"" + folder +
                  "\"\r\n\r\nClick \"Copy\" to proceed. You may optionally choose to move them to a different folder. "
                  "Click \"Move to folder\" to select the location for this.");
    EXPECT_EQ(answers.boxes()[0].buttons, (std::vector<std::string>{"Copy", "Cancel", "Move to folder..."}));
    EXPECT_EQ(answers.boxes()[1].headline, "Successful Copy From Source Application");
    EXPECT_EQ(answers.boxes()[1].buttons, (std::vector<std::string>{"Show in Finder", "Cancel"}));
    EXPECT_TRUE(revealed.empty());

    // The drop of the same drag lists the files without asking again.
    LStringList atDrop;
    // No answer is left in the script here, so the result has to come from what was remembered
    // under the drag's number.
    EXPECT_EQ(LDropReceivePromisedFiles(drag, &atDrop), LTaskResult::Done);
    EXPECT_EQ(StringsOf(atDrop), StringsOf(files));
    EXPECT_EQ(answers.boxes().size(), 2u);
    EXPECT_EQ(board.pasteLocations.size(), 1u);

    // A received file went away: the user is asked again.
    std::remove(files[0]);
    answers.AnswerBox(2);  // "Cancel"
    LStringList again;
    EXPECT_EQ(LDropReceivePromisedFiles(drag, &again), LTaskResult::Cancelled);
    EXPECT_EQ(answers.boxes().size(), 3u);
    // Just one of the two files had been removed, so the folder still had content when the drag
    // was refused. It goes together with that content.
    EXPECT_FALSE(PathExists(folder)) << "a refused drag leaves no paste folder";
    EXPECT_EQ(LDropReceivePromisedFiles(drag, &again), LTaskResult::Failed)
        << "a refused drag is not asked about again";
    EXPECT_EQ(answers.boxes().size(), 3u);
    EXPECT_TRUE(answers.ScriptDone());
}

TEST_F(PromisedFiles, MovingToAFolderOfTheUsersChoice) {
    ScopedTempDir root;
    MakeFolders(root / "target");
    // The user's file takes the name of the promised one, so the move has to find a free name
    // instead of overwriting it.
    ASSERT_TRUE(WriteFile(root / "target/one.jpg", "the user's own"));
    ScriptedPanelRunner panels;
    // Panels and questions have separate scripts that are used up in turn: the question is
    // answered 3, the panel is cancelled, the question is answered 3 again, the panel gives the
    // target, and the last box is answered 1.
    panels.Cancel();                    // the first chooser is cancelled: the question comes back
    panels.Choose({root / "target"});
    answers.AnswerBox(3);
    answers.AnswerBox(3);
    answers.AnswerBox(1);               // show them
    const LDragInfo drag = Drag(102, {"one.jpg"});
    LStringList files;
    ASSERT_EQ(LDropReceivePromisedFiles(drag, &files), LTaskResult::Done);
    EXPECT_EQ(StringsOf(files), std::vector<std::string>{root / "target/one_0.jpg"});
    EXPECT_EQ(ReadFile(root / "target/one.jpg"), "the user's own");
    // The fake source writes the promised name as the content, so "one.jpg" proves that this is
    // the delivered file under its new name.
    EXPECT_EQ(ReadFile(root / "target/one_0.jpg"), "one.jpg");
    EXPECT_FALSE(PathExists(board.pasteLocations.at(0))) << "the emptied paste folder is removed";
    ASSERT_EQ(panels.requests().size(), 2u);
    EXPECT_EQ(panels.requests()[0].title, "Select Destination Folder");
    EXPECT_EQ(panels.requests()[0].startFolder, board.pasteLocations[0]) << "nothing chosen before";
    char stored[kLShortStringSize];
    // The chosen folder is kept in the settings once the files have been moved.
    ASSERT_TRUE(SettingsReadStringCurrentUser("Settings", "PasteboardPromisedFilesDestinationFolder", "", stored));
    EXPECT_EQ(stored, root / "target");
    EXPECT_EQ(revealed, std::vector<std::string>{root / "target/one.jpg"});
    // The destination question twice and the closing message once.
    EXPECT_EQ(answers.boxes().size(), 3u);
    EXPECT_TRUE(panels.ScriptDone() && answers.ScriptDone());
}

TEST_F(PromisedFiles, FilesThatNeverComeEndTheWaitAndTheDrag) {
    const LDragInfo drag = Drag(103, {});
    answers.AnswerBox(1);
    LStringList files;
    EXPECT_EQ(LDropReceivePromisedFiles(drag, &files), LTaskResult::Failed);
    EXPECT_EQ(files.count, 0u);
    // Each pass stands for one idle second. As no file appears, the wait runs through the whole
    // limit, and the sink makes that instant.
    EXPECT_EQ(sink.passes, kLPromisedFilesIdleLimitSeconds);
    EXPECT_FALSE(PathExists(board.pasteLocations.at(0)));
    EXPECT_EQ(LDropReceivePromisedFiles(drag, &files), LTaskResult::Failed);
    EXPECT_EQ(answers.boxes().size(), 1u) << "not asked again";

    // Cancelling the wait refuses the drag as well.
    sink.passes = 0;
    // The count was reset to 0, so the first wait raises it to 1 and reports the stop.
    sink.cancelAtPass = 1;
    answers.AnswerBox(1);
    // A new number is needed because drag 103 is already refused and would fail before any wait.
    EXPECT_EQ(LDropReceivePromisedFiles(Drag(104, {}), &files), LTaskResult::Cancelled);
    EXPECT_FALSE(PathExists(board.pasteLocations.at(1)));
}

TEST_F(PromisedFiles, DragsWithoutPromisesOrThatCannotBeReadAreNotPromisedDrags) {
    LDragInfo drag = Drag(105, {"x"});
    drag.pasteboard = nullptr;
    LStringList files;
    EXPECT_EQ(LDropReceivePromisedFiles(drag, &files), LTaskResult::Failed);

    // A plain file URL carries no promise, so the same drag number now fails for want of promised
    // items.
    board.items = {FileItem("file:///x")};
    drag.pasteboard = &board;
    EXPECT_EQ(LDropReceivePromisedFiles(drag, &files), LTaskResult::Failed);

    drag = Drag(106, {"x"});
    // The board refuses the paste folder, and the attempt must end before the user is asked
    // anything. The empty list of boxes below covers the two earlier attempts as well.
    board.refuseLocation = true;
    EXPECT_EQ(LDropReceivePromisedFiles(drag, &files), LTaskResult::Failed);
    EXPECT_TRUE(answers.boxes().empty());

    // Gathering the files of a promised drag receives them.
    board.refuseLocation = false;
    // The refused attempt was number 106, so a fresh number lets the question be asked.
    drag = Drag(107, {"p.jpg"});
    answers.AnswerBox(1);
    answers.AnswerBox(2);
    EXPECT_EQ(LDropGatherFiles(drag, &files), LTaskResult::Done);
    ASSERT_EQ(files.count, 1u);
    EXPECT_NE(std::string(files[0]).find("/p.jpg"), std::string::npos);
}
